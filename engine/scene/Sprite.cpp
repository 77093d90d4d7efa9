/*
 * Shows a rectangle of a texture, or a mesh cut from it, either as a node that draws itself or as
 * one quad in a batch's atlas. The factories create a sprite and run one of the prepare methods,
 * which meet in prepareFromTextureRectRotated. From then on renderMode steers the work:
 * refreshGeometry rebuilds a quad, hands a nine-slice to its own method and leaves a polygon mesh
 * alone. Outside a batch emitDrawCommands submits the vertices; inside one, changes mark the quad
 * and refreshTransformRecursive later writes it to the atlas.
 */
#include "engine/scene/Sprite.h"

#include "engine/device/image/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureCache.h"
#include "engine/render/backend/Device.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/TextureBackend.h"
#include "engine/render/backend/VertexLayout.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/PrintLog.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Camera.h"
#include "engine/scene/NodeProgram.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

namespace engine
{

namespace
{

const ByteRGBA spriteOpaqueWhite{255, 255, 255, 255};

SpriteFrame* spriteLookupFrame(const std::string& frameName)
{
  return SpriteFrameCache::singleton()->lookupFrameNamed(frameName);
}

// Gives null when memory or preparation fails. A sprite that comes out of here belongs to the
// release pool, so a caller that keeps it must take a reference; one that fails preparation is
// dropped at once and never reaches the pool.
template <typename Prepare> Sprite* spriteMadeBy(Prepare&& prepare)
{
  Sprite* sprite = new (std::nothrow) Sprite();
  if (sprite == nullptr)
  {
    return nullptr;
  }
  if (!prepare(sprite))
  {
    sprite->dropReference();
    return nullptr;
  }
  sprite->deferRelease();
  return sprite;
}

void spriteColourVertex(TexturedVertex& vertex, const ByteRGBA& colour)
{
  vertex.r = colour.r;
  vertex.g = colour.g;
  vertex.b = colour.b;
  vertex.a = colour.a;
}

void spriteColourQuad(TexturedQuad& target, const ByteRGBA& colour)
{
  spriteColourVertex(target.topLeft, colour);
  spriteColourVertex(target.bottomLeft, colour);
  spriteColourVertex(target.topRight, colour);
  spriteColourVertex(target.bottomRight, colour);
}

void spritePlaceVertex(TexturedVertex& vertex, float x, float y, float z)
{
  vertex.x = x;
  vertex.y = y;
  vertex.z = z;
}

} // namespace

Sprite::Sprite() = default;

Sprite::~Sprite()
{
  releaseSliceArrays();
  if (frame != nullptr)
  {
    frame->dropReference();
    frame = nullptr;
  }
  if (texture != nullptr)
  {
    texture->dropReference();
    texture = nullptr;
  }
}

Sprite* Sprite::make()
{
  return spriteMadeBy([](Sprite* sprite) { return sprite->prepare(); });
}

Sprite* Sprite::makeFromTexture(Texture2D* value)
{
  return spriteMadeBy([value](Sprite* sprite) { return sprite->prepareFromTexture(value); });
}

Sprite* Sprite::makeFromTextureRect(Texture2D* value, const Box2F& region, bool rotated)
{
  return spriteMadeBy([&](Sprite* sprite)
                      { return sprite->prepareFromTextureRectRotated(value, region, rotated); });
}

Sprite* Sprite::makeFromFile(const std::string& file)
{
  return spriteMadeBy([&](Sprite* sprite) { return sprite->prepareFromFile(file); });
}

Sprite* Sprite::makeFromFrame(SpriteFrame* value)
{
  if (value == nullptr)
  {
    return nullptr;
  }
  return spriteMadeBy([value](Sprite* sprite) { return sprite->prepareFromFrame(value); });
}

Sprite* Sprite::makeFromFrameName(const std::string& frameName)
{
  SpriteFrame* found = spriteLookupFrame(frameName);
  // A name with no loaded frame ends here, before a sprite is allocated.
  if (found == nullptr)
  {
    return nullptr;
  }
  return spriteMadeBy([found](Sprite* sprite) { return sprite->prepareFromFrame(found); });
}

std::string Sprite::describe() const
{
  const Texture2D* shown = texture;
  // In a batch the picture comes from the atlas, so the atlas texture is the one reported.
  if (renderMode == SpriteRenderMode::BatchQuad && textureAtlas != nullptr)
  {
    shown = textureAtlas->atlasTexture();
  }
  const void* backendTexture = shown != nullptr ? static_cast<const void*>(shown->gpuTexture()) : nullptr;
  char text[96];
  std::snprintf(text, sizeof text, "<Sprite | Tag = %d, TextureID = %p>", static_cast<int>(tag),
                backendTexture);
  return text;
}

// ---- Preparation ----

bool Sprite::prepare()
{
  // assignTexture replaces the null texture with the shared white one, and the empty region leaves
  // the sprite without a size for now.
  prepareFromTextureRect(nullptr, Box2F());
  return true;
}

bool Sprite::prepareFromTexture(Texture2D* value)
{
  // Regions are given in points, not pixels; a null texture yields an empty one.
  const Extent2F size = value != nullptr ? value->sizeInPoints() : Extent2F();
  return prepareFromTextureRectRotated(value, Box2F(Vector2F(), size), false);
}

bool Sprite::prepareFromTextureRect(Texture2D* value, const Box2F& region)
{
  return prepareFromTextureRectRotated(value, region, false);
}

bool Sprite::prepareFromTextureRectRotated(Texture2D* value, const Box2F& region, bool rotated)
{
  Node::prepare();
  batchNode = nullptr;
  quadRefreshRecursive = false;
  assignNeedsQuadRefresh(false);
  mirroredX = false;
  mirroredY = false;
  assignAnchor(Vector2F(0.5f, 0.5f));
  offsetPosition = Vector2F();
  quad = TexturedQuad{};
  spriteColourQuad(quad, spriteOpaqueWhite);

  // The texture goes in before the region, because the region is divided by the texture's pixel
  // size to get coordinates. assignBatchNode(nullptr) clears the refresh marks, so the two lines
  // that set them come after it.
  assignTexture(value);
  assignTextureRectFull(region, rotated, region.size);
  assignBatchNode(nullptr);

  quadRefreshRecursive = true;
  assignNeedsQuadRefresh(true);
  return true;
}

bool Sprite::prepareFromFile(const std::string& file)
{
  if (file.empty())
  {
    return false;
  }
  // The name is stored before the lookup and so stays set when loading fails. A missing Director
  // or texture cache counts as a failed load.
  fileName = file;
  TextureCache* cache = director != nullptr ? director->readTextureCache() : nullptr;
  Texture2D* loaded = cache != nullptr ? cache->textureForFile(file) : nullptr;
  if (loaded == nullptr)
  {
    return false;
  }
  return prepareFromTextureRect(loaded, Box2F(Vector2F(), loaded->sizeInPoints()));
}

bool Sprite::prepareFromFileRect(const std::string& file, const Box2F& region)
{
  if (file.empty())
  {
    return false;
  }
  fileName = file;
  TextureCache* cache = director != nullptr ? director->readTextureCache() : nullptr;
  Texture2D* loaded = cache != nullptr ? cache->textureForFile(file) : nullptr;
  if (loaded == nullptr)
  {
    return false;
  }
  return prepareFromTextureRect(loaded, region);
}

bool Sprite::prepareFromFrameName(const std::string& frameName)
{
  if (frameName.empty())
  {
    return false;
  }
  fileName = frameName;
  fileKind = 1;
  // A name that is not loaded gives a null frame, which prepareFromFrame answers with false.
  return prepareFromFrame(spriteLookupFrame(frameName));
}

bool Sprite::prepareFromFrame(SpriteFrame* value)
{
  if (value == nullptr)
  {
    return false;
  }
  // This first step uses the trimmed size for everything and puts the anchor back to the centre.
  // assignFrame has to follow it, to bring in the frame's offset, untrimmed size and, where it has
  // them, its mesh, anchor and centre rectangle.
  const bool result = prepareFromTextureRectRotated(value->readTexture(), value->rect, value->rotated);
  assignFrame(value);
  return result;
}

bool Sprite::prepareFromPolygonFile(const PolygonMesh& mesh)
{
  // A negative room asks for the plain copy of the mesh.
  return prepareFromPolygon(mesh, -1);
}

bool Sprite::prepareFromPolygon(const PolygonMesh& mesh, std::int32_t room)
{
  // A room smaller than the mesh would let the copy below write past its arrays.
  if (room >= 0 && (static_cast<std::uint32_t>(room) < mesh.vertexCount ||
                    static_cast<std::uint32_t>(room) < mesh.indexCount))
  {
    printLog("Sprite: a room of %d is too small for a mesh of %u vertices and %u indices",
             static_cast<int>(room), static_cast<unsigned>(mesh.vertexCount),
             static_cast<unsigned>(mesh.indexCount));
    return false;
  }
  TextureCache* cache = director != nullptr ? director->readTextureCache() : nullptr;
  Texture2D* loaded = cache != nullptr ? cache->textureForFile(mesh.fileName) : nullptr;
  if (loaded == nullptr || !prepareFromTexture(loaded))
  {
    return false;
  }
  if (room >= 0)
  {
    polygon.assignCopyWithRoom(mesh, room);
  }
  else
  {
    polygon.assignCopy(mesh);
  }
  // Set only after prepareFromTexture, which ends in assignBatchNode(nullptr) and would turn
  // Polygon back into Quad.
  renderMode = SpriteRenderMode::Polygon;
  // The mesh's rectangle is in pixels and the content extent in points: at a content scale of 2, a
  // mesh of 200 by 100 pixels makes a node of 100 by 50 points.
  const float scale = contentScaleFactor();
  Node::assignContentExtent(Extent2F(mesh.rect.size.width / scale, mesh.rect.size.height / scale));
  return true;
}

void Sprite::assignPolygonMesh(const PolygonMesh& mesh)
{
  // Only arrays of the sprite's own have a known room; a view of the quad would be overrun.
  if (renderMode != SpriteRenderMode::Polygon || !polygon.ownsArrays)
  {
    printLog("Sprite: %s has no polygon of its own to overwrite", describe().c_str());
    return;
  }
  polygon.overwriteVertexData(mesh);
}

// ---- Texture and frame ----

void Sprite::assignTexture(Texture2D* value)
{
  // The type is chosen from the value as passed, before a null is replaced by the white texture. A
  // state whose program already has the right type is kept, along with the uniform values stored
  // in it.
  const backend::ProgramType type = value != nullptr && value->hasAlphaCompanion()
                                        ? backend::ProgramType::AlphaCompanion
                                        : backend::ProgramType::PositionTextureColour;
  if (programState == nullptr || programState->readProgram() == nullptr ||
      programState->readProgram()->readProgramType() != type)
  {
    if (backend::Program* program = backend::Program::standardProgram(type))
    {
      auto* state = new (std::nothrow) backend::ProgramState(program);
      if (state != nullptr)
      {
        assignProgramState(state);
        // The node holds its own reference to the state by now, so the one from new is given up.
        state->dropReference();
      }
    }
  }
  if (value == nullptr)
  {
    value = whiteTexture();
  }
  // A batched sprite draws from the atlas, so its own texture pointer and blend factors are left
  // as they are.
  if (renderMode != SpriteRenderMode::BatchQuad)
  {
    if (value != texture)
    {
      if (value != nullptr)
      {
        // The new texture is held before the old one is dropped, in case releasing the old one
        // would take the new one with it.
        value->addReference();
      }
      if (texture != nullptr)
      {
        texture->dropReference();
      }
      texture = value;
    }
    refreshBlend();
  }
  // A state made above was bound to the texture held at that moment, which was the old one, so the
  // binding is repeated once the pointer has changed.
  bindTextureToProgram();
}

Texture2D* Sprite::whiteTexture() const
{
  TextureCache* cache = director != nullptr ? director->readTextureCache() : nullptr;
  if (cache == nullptr)
  {
    return nullptr;
  }
  // Sprites without a texture share one white texture, built at first need from 2 by 2 pixels of
  // four bytes, 16 bytes in all. The result is null when there is no cache or the image cannot be
  // made; assignTexture then stores null and emitDrawCommands draws nothing.
  if (Texture2D* found = cache->findTexture(whiteTextureKey))
  {
    return found;
  }
  const unsigned char white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                   255, 255, 255, 255, 255, 255, 255, 255};
  auto* image = new (std::nothrow) Image();
  if (image == nullptr)
  {
    return nullptr;
  }
  Texture2D* made = nullptr;
  if (image->loadFromRawRgba(white, sizeof white, 2, 2, 8, false))
  {
    made = cache->textureFromImage(image, whiteTextureKey);
  }
  image->dropReference();
  return made;
}

void Sprite::assignTextureFile(const std::string& file)
{
  TextureCache* cache = director != nullptr ? director->readTextureCache() : nullptr;
  Texture2D* loaded = cache != nullptr ? cache->textureForFile(file) : nullptr;
  assignTexture(loaded);
  // An offset left over from a trimmed frame would shift the whole-file picture, so it is cleared
  // before assignTextureRect computes positions. A file that fails to load leaves the white
  // texture with an empty region.
  unflippedOffset = Vector2F();
  assignTextureRect(loaded != nullptr ? Box2F(Vector2F(), loaded->sizeInPoints()) : Box2F());
}

void Sprite::assignTextureRect(const Box2F& value)
{
  assignTextureRectFull(value, false, value.size);
}

void Sprite::assignTextureRectFull(const Box2F& value, bool rotated, const Extent2F& untrimmedSize)
{
  rectRotated = rotated;
  // Node's setter is called directly because this class's own would rebuild the geometry with the
  // old region. Region, sizes and stretch factor must all be in place before the single refresh at
  // the end.
  Node::assignContentExtent(untrimmedSize);
  untrimmedContentExtent = untrimmedSize;
  assignVertexRect(value);
  refreshStretchFactor();
  refreshGeometry();
}

void Sprite::assignFrameNamed(const std::string& frameName)
{
  if (frameName.empty())
  {
    return;
  }
  assignFrame(spriteLookupFrame(frameName));
}

void Sprite::assignFrame(SpriteFrame* value)
{
  if (value == nullptr)
  {
    // The sprite keeps what it shows rather than losing its image to a name that is not loaded.
    printLog("Sprite: assigning a missing frame is ignored (%s)", describe().c_str());
    return;
  }
  if (value != frame)
  {
    value->addReference();
    if (frame != nullptr)
    {
      frame->dropReference();
    }
    frame = value;
  }
  // Offset, texture and rotation are set before assignTextureRectFull because its refresh reads
  // all three. With the old texture still in place, the region would be divided by the wrong pixel
  // size.
  unflippedOffset = value->readOffset();
  if (value->readTexture() != texture)
  {
    assignTexture(value->readTexture());
  }
  rectRotated = value->rotated;
  assignTextureRectFull(value->rect, value->rotated, value->untrimmedSize);
  if (value->hasPolygonMesh())
  {
    // The mesh is copied after the refresh above, which in Quad mode points polygon at the
    // sprite's own quad. The copy arrives unmirrored and untinted, so mirroring and colour are
    // applied to it again.
    polygon.assignCopy(value->readPolygonMesh());
    renderMode = SpriteRenderMode::Polygon;
    if (mirroredX)
    {
      mirrorVerticesX();
    }
    if (mirroredY)
    {
      mirrorVerticesY();
    }
    refreshColourState();
  }
  if (value->hasAnchor())
  {
    assignAnchor(value->readAnchor());
  }
  if (value->hasCentreRect())
  {
    assignCentreRect(value->centreRect);
  }
}

void Sprite::assignFrameFromAnimation(const std::string& animationName, std::uint32_t index)
{
  if (animationName.empty())
  {
    return;
  }
  const Animation* animation = AnimationCache::singleton()->lookupAnimationNamed(animationName);
  // A missing animation and a missing frame within it end the same way: one log line, and the
  // sprite keeps the frame it has.
  SpriteFrame* shown = animation != nullptr ? animation->readSpriteFrameAt(index) : nullptr;
  if (shown == nullptr)
  {
    printLog("Sprite: animation '%s' has no frame %u", animationName.c_str(), static_cast<unsigned>(index));
    return;
  }
  assignFrame(shown);
}

bool Sprite::isShowingFrame(SpriteFrame* value) const
{
  // Compares what is shown, not which object was assigned: a different frame object with the same
  // region, texture and offset also counts as shown.
  return value != nullptr && value->rect.nearlyEqual(rect) && value->readTexture() == texture &&
         value->readOffset().nearlyEqual(unflippedOffset);
}

SpriteFrame* Sprite::readFrame() const
{
  if (frame != nullptr)
  {
    return frame;
  }
  // With no frame held, one is built from the present state on each call. The sprite keeps points
  // while the new frame is given pixels: at scale 2, a region at (10, 20) of 30 by 40 becomes one
  // at (20, 40) of 60 by 80.
  const float scale = contentScaleFactor();
  return SpriteFrame::makeFromTextureRect(
      texture,
      Box2F(rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale, rect.size.height * scale),
      rectRotated, Vector2F(unflippedOffset.x * scale, unflippedOffset.y * scale),
      Extent2F(untrimmedContentExtent.width * scale, untrimmedContentExtent.height * scale));
}

// ---- Geometry ----

float Sprite::contentScaleFactor() const
{
  const float scale = director != nullptr ? director->readContentScale() : 1.0f;
  // Other methods divide by this factor, so zero or a negative scale is read as 1.
  return scale > 0.0f ? scale : 1.0f;
}

Texture2D* Sprite::coordinateTexture() const
{
  // A batched sprite takes its coordinates from the atlas texture. Without an atlas the result is
  // null, and computeTextureCoords leaves the quad's coordinates untouched.
  if (renderMode == SpriteRenderMode::BatchQuad)
  {
    return textureAtlas != nullptr ? textureAtlas->atlasTexture() : nullptr;
  }
  return texture;
}

void Sprite::assignContentExtent(const Extent2F& value)
{
  Node::assignContentExtent(value);
  // The stretch factor depends on the new extent and the geometry on the stretch factor, which
  // fixes the order of these steps.
  refreshStretchFactor();
  refreshGeometry();
}

void Sprite::refreshGeometry()
{
  switch (renderMode)
  {
  case SpriteRenderMode::Quad:
  case SpriteRenderMode::BatchQuad:
  {
    Box2F placement;
    // A stretched picture is scaled by the stretch factor. An unstretched one keeps its size and
    // is centred in the content box: a content width of 120 against an untrimmed width of 100
    // moves it right by (120 - 100) / 2 = 10.
    if (stretchEnabled)
    {
      placement = Box2F(0.0f, 0.0f, rect.size.width * stretchFactor.x, rect.size.height * stretchFactor.y);
    }
    else
    {
      placement = Box2F((contentExtent.width - untrimmedContentExtent.width) / 2.0f,
                        (contentExtent.height - untrimmedContentExtent.height) / 2.0f, rect.size.width,
                        rect.size.height);
    }
    computeTextureCoords(rect, &quad);
    computeVertexCoords(placement, &quad);
    // polygon becomes a view of the member quad, so emitDrawCommands can take its vertices and
    // indices from polygon whether the sprite is a quad or a mesh.
    polygon.assignQuad(&quad);
    break;
  }
  case SpriteRenderMode::NineSlice:
    refreshNineSliceGeometry();
    break;
  // A mesh keeps the vertices it was given; changes of region or content size do not move them.
  case SpriteRenderMode::Polygon:
    break;
  }
}

// A region's origin is its top-left corner, with v growing downward. At scale 1 in a texture of
// 100 by 200 pixels, a region at (10, 20) of 30 by 40 gives left 0.1, right 0.4, top 0.1 and
// bottom 0.3.
void Sprite::computeTextureCoords(const Box2F& region, TexturedQuad* target)
{
  const Texture2D* source = coordinateTexture();
  if (source == nullptr || target == nullptr)
  {
    return;
  }
  const float width = static_cast<float>(source->pixelWidth());
  const float height = static_cast<float>(source->pixelHeight());
  // A texture without a size would lead to a division by zero, so the quad keeps the coordinates
  // it had.
  if (width <= 0.0f || height <= 0.0f)
  {
    return;
  }
  const float scale = contentScaleFactor();
  const float x = region.origin.x * scale;
  const float y = region.origin.y * scale;
  const float w = region.size.width * scale;
  const float h = region.size.height * scale;
  float left = x / width;
  float top = y / height;
  float right = 0.0f;
  float bottom = 0.0f;
  if (rectRotated)
  {
    // In a turned region the sprite's height runs along u and its width along v: a sprite region
    // of 30 by 40 takes up 40 across and 30 down in the texture. For the same reason mirroring in
    // x swaps top and bottom here, not left and right.
    right = (x + h) / width;
    bottom = (y + w) / height;
    if (mirroredY)
    {
      std::swap(left, right);
    }
    if (mirroredX)
    {
      std::swap(top, bottom);
    }
    // The region is stored turned: the sprite's left edge reads the region's top row.
    target->bottomLeft.u = left;
    target->bottomLeft.v = top;
    target->bottomRight.u = left;
    target->bottomRight.v = bottom;
    target->topLeft.u = right;
    target->topLeft.v = top;
    target->topRight.u = right;
    target->topRight.v = bottom;
    return;
  }
  right = (x + w) / width;
  bottom = (y + h) / height;
  if (mirroredX)
  {
    std::swap(left, right);
  }
  if (mirroredY)
  {
    std::swap(top, bottom);
  }
  target->bottomLeft.u = left;
  target->bottomLeft.v = bottom;
  target->bottomRight.u = right;
  target->bottomRight.v = bottom;
  target->topLeft.u = left;
  target->topLeft.v = top;
  target->topRight.u = right;
  target->topRight.v = top;
}

void Sprite::computeVertexCoords(const Box2F& region, TexturedQuad* target)
{
  // The trimmed region is centred in the untrimmed picture and then moved by the frame's offset,
  // whose sign turns with the mirroring. A region 40 wide in a picture 100 wide with an offset of
  // 5 starts at 5 + (100 - 40) / 2 = 35, or at -5 + 30 = 25 when mirrored.
  offsetPosition.x = (mirroredX ? -unflippedOffset.x : unflippedOffset.x) +
                     (untrimmedContentExtent.width - rect.size.width) / 2.0f;
  offsetPosition.y = (mirroredY ? -unflippedOffset.y : unflippedOffset.y) +
                     (untrimmedContentExtent.height - rect.size.height) / 2.0f;
  if (renderMode == SpriteRenderMode::BatchQuad)
  {
    // A batched sprite needs only the offset from here; refreshBatchedQuad works out its corners
    // through the batch transform.
    assignNeedsQuadRefresh(true);
    return;
  }
  // The trimmed region's offset grows with the image only when the image is stretched; an unstretched
  // image keeps its own size, so its offset must too.
  if (renderMode == SpriteRenderMode::Quad && stretchEnabled)
  {
    offsetPosition.x *= stretchFactor.x;
    offsetPosition.y *= stretchFactor.y;
  }
  if (target == nullptr)
  {
    return;
  }
  const float x1 = offsetPosition.x + region.origin.x;
  const float y1 = offsetPosition.y + region.origin.y;
  const float x2 = x1 + region.size.width;
  const float y2 = y1 + region.size.height;
  spritePlaceVertex(target->bottomLeft, x1, y1, 0.0f);
  spritePlaceVertex(target->bottomRight, x2, y1, 0.0f);
  spritePlaceVertex(target->topLeft, x1, y2, 0.0f);
  spritePlaceVertex(target->topRight, x2, y2, 0.0f);
}

void Sprite::assignMirroredX(bool on)
{
  // This test is more than a saving: a polygon's vertices are flipped from where they stand, so a
  // second call with the same value would flip them back.
  if (mirroredX == on)
  {
    return;
  }
  mirroredX = on;
  mirrorVerticesX();
}

void Sprite::assignMirroredY(bool on)
{
  if (mirroredY == on)
  {
    return;
  }
  mirroredY = on;
  mirrorVerticesY();
}

void Sprite::mirrorVerticesX()
{
  switch (renderMode)
  {
  case SpriteRenderMode::BatchQuad:
    assignNeedsQuadRefresh(true);
    break;
  case SpriteRenderMode::Polygon:
    for (std::uint32_t i = 0; i < polygon.vertexCount; ++i)
    {
      // Reflects the vertex about the middle of the content box: with a width of 100, x = 30 goes
      // to 70, and a second pass brings it back to 30.
      polygon.vertices[i].x = contentExtent.width - polygon.vertices[i].x;
    }
    break;
  default:
    // A quad is rebuilt in full instead of flipped in place, since the texture and offset
    // computations read the mirror flag themselves.
    refreshGeometry();
    break;
  }
}

void Sprite::mirrorVerticesY()
{
  switch (renderMode)
  {
  case SpriteRenderMode::BatchQuad:
    assignNeedsQuadRefresh(true);
    break;
  case SpriteRenderMode::Polygon:
    for (std::uint32_t i = 0; i < polygon.vertexCount; ++i)
    {
      polygon.vertices[i].y = contentExtent.height - polygon.vertices[i].y;
    }
    break;
  default:
    refreshGeometry();
    break;
  }
}

// ---- Colour, blend and program ----

void Sprite::assignOpacityTintsColour(bool on)
{
  if (opacityTintsColour == on)
  {
    return;
  }
  opacityTintsColour = on;
  refreshColourState();
}

void Sprite::refreshColourState()
{
  ByteRGBA colourNow(shownColour.r, shownColour.g, shownColour.b, shownOpacity);
  if (opacityTintsColour)
  {
    // Scales the colour for textures with premultiplied alpha: red 200 at opacity 128 gives 200 *
    // 128 / 255, about 100.4, stored as 100. The alpha value itself stays at the shown opacity.
    const float factor = static_cast<float>(shownOpacity) / 255.0f;
    colourNow.r = static_cast<std::uint8_t>(static_cast<float>(colourNow.r) * factor);
    colourNow.g = static_cast<std::uint8_t>(static_cast<float>(colourNow.g) * factor);
    colourNow.b = static_cast<std::uint8_t>(static_cast<float>(colourNow.b) * factor);
  }
  for (std::uint32_t i = 0; i < polygon.vertexCount; ++i)
  {
    spriteColourVertex(polygon.vertices[i], colourNow);
  }
  // polygon may be a mesh with arrays of its own, so the quad is coloured separately and is ready
  // should the mode change to one that uses it.
  spriteColourQuad(quad, colourNow);
  if (renderMode != SpriteRenderMode::BatchQuad)
  {
    return;
  }
  // An index of -1 means the sprite has no place in the atlas. The mark then leaves the writing to
  // a later refreshBatchedQuad.
  if (atlasIndex != -1 && textureAtlas != nullptr)
  {
    textureAtlas->writeQuad(quad, static_cast<std::uint64_t>(atlasIndex));
  }
  else
  {
    assignNeedsQuadRefresh(true);
  }
}

void Sprite::refreshBlend()
{
  command.pipelineSetup.blend.blendingOn = true;
  // Premultiplied colours already contain their alpha, so the source factor is One; multiplying by
  // alpha again would darken soft edges. The vertex colour has to follow the same rule, which is
  // why opacityTintsColour is switched together with the factors. A null texture is blended as
  // straight alpha.
  if (texture != nullptr && texture->alphaIsPremultiplied())
  {
    blend = BlendFactors{backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha};
    assignOpacityTintsColour(true);
  }
  else
  {
    blend = BlendFactors{backend::BlendFactor::SourceAlpha, backend::BlendFactor::OneMinusSourceAlpha};
    assignOpacityTintsColour(false);
  }
}

const Matrix4F* Sprite::projectionMatrix() const
{
  return director != nullptr ? &director->readTopMatrix(Director::Projection) : nullptr;
}

void Sprite::assignProgramState(backend::ProgramState* state)
{
  // Node's step comes first because it replaces programState, which the lines below read.
  Node::assignProgramState(state);
  command.pipelineSetup.programState = programState;
  // Uniform places belong to one program, so the old ones are cleared even when the new state is
  // null. They must be found again before bindTextureToProgram, which skips a texture whose place
  // is not located.
  mvpLocation = backend::UniformPlace();
  textureLocation = backend::UniformPlace();
  alphaTextureLocation = backend::UniformPlace();
  if (programState == nullptr)
  {
    return;
  }
  mvpLocation = programState->locateStandardUniform(backend::StandardUniform::MvpMatrix);
  textureLocation = programState->locateStandardUniform(backend::StandardUniform::Texture);
  alphaTextureLocation = programState->locateStandardUniform(backend::StandardUniform::Texture1);
  describeVertexLayout();
  bindTextureToProgram();
  const Matrix4F* projection = projectionMatrix();
  if (mvpLocation.isLocated() && projection != nullptr)
  {
    programState->storeUniformValue(mvpLocation, projection->m, sizeof projection->m);
  }
}

void Sprite::describeVertexLayout()
{
  describeTexturedVertexLayout(programState);
}

void Sprite::bindTextureToProgram()
{
  if (programState == nullptr || texture == nullptr || texture->gpuTexture() == nullptr)
  {
    return;
  }
  if (textureLocation.isLocated())
  {
    programState->bindTextureAt(textureLocation, 0, texture->gpuTexture());
  }
  // Slot 0 carries the colour image. Slot 1 is filled only when the texture has a separate alpha
  // image and the program has a place for it.
  const Texture2D* alpha = texture->alphaTexture();
  if (alpha != nullptr && alpha->gpuTexture() != nullptr && alphaTextureLocation.isLocated())
  {
    programState->bindTextureAt(alphaTextureLocation, 1, alpha->gpuTexture());
  }
}

void Sprite::assignShaderSources(const char* vertexSource, const char* fragmentSource)
{
  backend::Device* device = backend::Device::singleton();
  if (device == nullptr || vertexSource == nullptr || fragmentSource == nullptr)
  {
    printLog("Sprite: no graphics device to build a program for %s", describe().c_str());
    return;
  }
  backend::Program* program = device->makeProgram(vertexSource, fragmentSource);
  // When no program comes back, the sprite goes on with the one it has.
  if (program == nullptr)
  {
    return;
  }
  adoptProgramState(this, program);
  program->dropReference();
}

// ---- Drawing ----

void Sprite::emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags)
{
  if (texture == nullptr || texture->gpuTexture() == nullptr || programState == nullptr ||
      renderer == nullptr)
  {
    return;
  }
  const Matrix4F* projection = projectionMatrix();
  // The projection is stored again for every draw because each camera pass puts its own matrix on
  // top of the Director's stack.
  if (mvpLocation.isLocated() && projection != nullptr)
  {
    programState->storeUniformValue(mvpLocation, projection->m, sizeof projection->m);
  }
  const Camera* visiting = Camera::readVisitingCamera();
  // With no visiting camera there is no view to test against, so the sprite counts as visible. For
  // the default camera the test runs again only when the transform or the view projection has
  // changed; otherwise the last answer stands.
  if (visiting == nullptr)
  {
    insideBounds = true;
  }
  else if (visiting != Camera::readDefaultCamera() || (flags & kTransformChanged) != 0 ||
           visiting->isViewProjectionUpdated())
  {
    insideBounds = renderer->isOnScreen(modelView, contentExtent);
  }
  if (!insideBounds)
  {
    return;
  }
  TrianglesCommand::Triangles triangles;
  triangles.vertices = polygon.vertices;
  triangles.indices = polygon.indices;
  triangles.vertexCount = polygon.vertexCount;
  triangles.indexCount = polygon.indexCount;
  // The command is a member handed over by address, so the sprite has to stay alive until the
  // renderer has drawn its queue.
  command.prepare(globalDepth, texture, blend, triangles, modelView, flags);
  renderer->submitCommand(&command);
}

// ---- Transform setters: every one marks the quads for a batch to refresh ----

void Sprite::markQuadsForRefresh()
{
  // quadRefreshRecursive tells that the sprite is already marked, so a run of setter calls between
  // two refreshes costs one test each. Children are marked too, because a batched child's corners
  // are built on its parent's transformToBatch.
  if (quadRefreshRecursive)
  {
    return;
  }
  quadRefreshRecursive = true;
  assignNeedsQuadRefresh(true);
  if (!children.empty())
  {
    assignNeedsQuadRefreshRecursive(true);
  }
}

#define TARVEL_SPRITE_MARKING_SETTER(name, parameters, arguments)                                            \
  void Sprite::name parameters                                                                               \
  {                                                                                                          \
    Node::name arguments;                                                                                    \
    markQuadsForRefresh();                                                                                   \
  }

// Node stores the value first and the mark follows, so the later refresh reads the new transform.
// A further Node setter that moves, turns or hides a sprite needs a line here as well, or a
// batched sprite would keep its old quad in the atlas.
TARVEL_SPRITE_MARKING_SETTER(assignScaleX, (float value), (value))
TARVEL_SPRITE_MARKING_SETTER(assignScaleY, (float value), (value))
TARVEL_SPRITE_MARKING_SETTER(assignScale, (float value), (value))
TARVEL_SPRITE_MARKING_SETTER(assignScaleXY, (float x, float y), (x, y))
TARVEL_SPRITE_MARKING_SETTER(assignPosition, (const Vector2F& value), (value))
TARVEL_SPRITE_MARKING_SETTER(assignPositionXY, (float x, float y), (x, y))
TARVEL_SPRITE_MARKING_SETTER(assignPositionZ, (float z), (z))
TARVEL_SPRITE_MARKING_SETTER(assignSkewX, (float degrees), (degrees))
TARVEL_SPRITE_MARKING_SETTER(assignSkewY, (float degrees), (degrees))
TARVEL_SPRITE_MARKING_SETTER(assignAnchor, (const Vector2F& value), (value))
TARVEL_SPRITE_MARKING_SETTER(assignVisibility, (bool on), (on))
TARVEL_SPRITE_MARKING_SETTER(assignRotation, (float degrees), (degrees))
TARVEL_SPRITE_MARKING_SETTER(assignRotationSkewX, (float degrees), (degrees))
TARVEL_SPRITE_MARKING_SETTER(assignRotationSkewY, (float degrees), (degrees))

#undef TARVEL_SPRITE_MARKING_SETTER

// ---- The sprite inside a batch ----

void Sprite::assignBatchNode(SpriteBatchNode* batch)
{
  // The batch is stored without taking a reference. Null returns the sprite to drawing itself.
  batchNode = batch;
  if (batch != nullptr)
  {
    // Joining a batch overrides any other mode, since the sprite is now written to the atlas as a
    // quad.
    renderMode = SpriteRenderMode::BatchQuad;
    transformToBatch = Matrix4F();
    textureAtlas = batch->readTextureAtlas();
    return;
  }
  // Leaving a batch keeps the nine-slice mode and turns the other modes into a plain quad. The
  // quad may still hold corners in the batch's space, so placeQuadAtRest puts them back in the
  // sprite's own space at the end.
  if (renderMode != SpriteRenderMode::NineSlice)
  {
    renderMode = SpriteRenderMode::Quad;
  }
  atlasIndex = -1;
  textureAtlas = nullptr;
  quadRefreshRecursive = false;
  assignNeedsQuadRefresh(false);
  placeQuadAtRest();
}

void Sprite::placeQuadAtRest()
{
  const float x1 = offsetPosition.x;
  const float y1 = offsetPosition.y;
  const float x2 = x1 + rect.size.width;
  const float y2 = y1 + rect.size.height;
  spritePlaceVertex(quad.bottomLeft, x1, y1, 0.0f);
  spritePlaceVertex(quad.bottomRight, x2, y1, 0.0f);
  spritePlaceVertex(quad.topLeft, x1, y2, 0.0f);
  spritePlaceVertex(quad.topRight, x2, y2, 0.0f);
}

void Sprite::assignNeedsQuadRefreshRecursive(bool on)
{
  quadRefreshRecursive = on;
  assignNeedsQuadRefresh(on);
  for (Node* child : children)
  {
    if (auto* sprite = dynamic_cast<Sprite*>(child))
    {
      sprite->assignNeedsQuadRefreshRecursive(true);
    }
  }
}

void Sprite::markAncestorsReorder()
{
  // A sprite that is already dirty ends the climb here, which keeps repeated reordering cheap but
  // means callers must not set the flag themselves beforehand.
  if (childOrderDirty)
  {
    return;
  }
  childOrderDirty = true;
  // The nested call climbs on from each sprite it reaches, so the ancestors this loop meets
  // afterwards return at once. The batch node itself is not marked.
  for (Node* at = parent; at != nullptr && at != static_cast<Node*>(batchNode); at = at->readParent())
  {
    if (auto* sprite = dynamic_cast<Sprite*>(at))
    {
      sprite->markAncestorsReorder();
    }
  }
}

// A batched sprite keeps only sprites below it: their quads live in the same atlas.
bool Sprite::acceptsBatchedChild(Node* child) const
{
  if (renderMode != SpriteRenderMode::BatchQuad || batchNode == nullptr ||
      dynamic_cast<Sprite*>(child) != nullptr)
  {
    return true;
  }
  printLog("Sprite: %s is not a sprite and cannot join the batched %s", child->describe().c_str(),
           describe().c_str());
  return false;
}

void Sprite::joinBatchAfterAttach(Node* child, bool orderWasDirty)
{
  // Only a child the attachment accepted joins the atlas: a refused one would leave a quad behind.
  if (renderMode != SpriteRenderMode::BatchQuad || batchNode == nullptr || child->readParent() != this)
  {
    return;
  }
  // The static cast relies on acceptsBatchedChild, which turned away anything but a sprite before
  // Node attached the child.
  batchNode->appendSprite(static_cast<Sprite*>(child));
  if (!orderWasDirty)
  {
    // Attaching has just marked the order dirty, and markAncestorsReorder does nothing on a dirty
    // sprite. The flag is lowered so that the call gets past its own test and reaches the
    // ancestors; it raises the flag again.
    childOrderDirty = false;
    markAncestorsReorder();
  }
}

void Sprite::attachChild(Node* child)
{
  if (child == nullptr)
  {
    return;
  }
  // The child keeps its present depth and name. The virtual call brings it through the batch
  // checks of attachChildWithName.
  attachChildWithName(child, child->readLocalDepth(), child->readName());
}

void Sprite::attachChildWithTag(Node* child, std::int32_t depth, std::int32_t childTag)
{
  if (child == nullptr || !acceptsBatchedChild(child))
  {
    return;
  }
  // Read before Node's step, which can change the flag; joinBatchAfterAttach needs to know how it
  // stood earlier.
  const bool orderWasDirty = childOrderDirty;
  Node::attachChildWithTag(child, depth, childTag);
  joinBatchAfterAttach(child, orderWasDirty);
}

void Sprite::attachChildWithName(Node* child, std::int32_t depth, const std::string& childName)
{
  if (child == nullptr || !acceptsBatchedChild(child))
  {
    return;
  }
  const bool orderWasDirty = childOrderDirty;
  Node::attachChildWithName(child, depth, childName);
  joinBatchAfterAttach(child, orderWasDirty);
}

void Sprite::detachChild(Node* child, bool cleanup)
{
  if (child == nullptr)
  {
    return;
  }
  // The quad leaves the atlas while the parent link still holds. The parent test keeps a sprite
  // that belongs elsewhere from losing its quad when it is passed here by mistake.
  if (renderMode == SpriteRenderMode::BatchQuad && batchNode != nullptr && child->readParent() == this)
  {
    if (auto* sprite = dynamic_cast<Sprite*>(child))
    {
      batchNode->removeSprite(sprite);
    }
  }
  Node::detachChild(child, cleanup);
}

void Sprite::detachAllChildren(bool cleanup)
{
  if (renderMode == SpriteRenderMode::BatchQuad && batchNode != nullptr)
  {
    // This has to precede Node's step, after which the list no longer names the children whose
    // quads must go.
    for (Node* child : children)
    {
      if (auto* sprite = dynamic_cast<Sprite*>(child))
      {
        batchNode->removeSprite(sprite);
      }
    }
  }
  Node::detachAllChildren(cleanup);
}

void Sprite::changeChildDepth(Node* child, std::int32_t depth)
{
  if (renderMode == SpriteRenderMode::BatchQuad && batchNode != nullptr && !childOrderDirty)
  {
    // markAncestorsReorder stops short of the batch node, so the batch is marked separately. If
    // this sprite's order was dirty already, both steps are skipped.
    markAncestorsReorder();
    batchNode->childOrderDirty = true;
  }
  Node::changeChildDepth(child, depth);
}

void Sprite::sortChildrenByDepth()
{
  if (!childOrderDirty)
  {
    return;
  }
  std::vector<Node*>& order = children.order();
  std::sort(order.begin(), order.end(),
            [](const Node* a, const Node* b) { return a->sortKey() < b->sortKey(); });
  // Batched sprites share one atlas, so the sort goes down the whole subtree at once; a child
  // whose order is clean returns immediately.
  if (renderMode == SpriteRenderMode::BatchQuad)
  {
    for (Node* child : children)
    {
      child->sortChildrenByDepth();
    }
  }
  childOrderDirty = false;
}

void Sprite::refreshTransformRecursive()
{
  // The sprite's own quad comes before the descent into its children, because each child sprite
  // multiplies by the transformToBatch worked out here.
  if (needsQuadRefresh())
  {
    refreshBatchedQuad();
  }
  Node::refreshTransformRecursive();
}

void Sprite::refreshBatchedQuad()
{
  Node* const batch = batchNode;
  auto* const parentSprite = parent != nullptr && parent != batch ? dynamic_cast<Sprite*>(parent) : nullptr;
  // A hidden sprite keeps its place in the atlas, but its corners collapse into one point and
  // cover no pixels. hiddenInBatch hands this down: a child that is visible itself still collapses
  // when its parent has the flag, so parents have to be refreshed first.
  if (!visible || (parentSprite != nullptr && parentSprite->hiddenInBatch))
  {
    spritePlaceVertex(quad.bottomLeft, 0.0f, 0.0f, 0.0f);
    spritePlaceVertex(quad.bottomRight, 0.0f, 0.0f, 0.0f);
    spritePlaceVertex(quad.topLeft, 0.0f, 0.0f, 0.0f);
    spritePlaceVertex(quad.topRight, 0.0f, 0.0f, 0.0f);
    hiddenInBatch = true;
  }
  else
  {
    hiddenInBatch = false;
    // A sprite directly below the batch needs only its own matrix. Deeper ones put the parent's
    // accumulated matrix in front of theirs, so one product is enough at any depth.
    if (parentSprite == nullptr)
    {
      transformToBatch = readLocalToParentMatrix();
    }
    else
    {
      Matrix4F::product(parentSprite->transformToBatch, readLocalToParentMatrix(), transformToBatch);
    }
    const float x1 = offsetPosition.x;
    const float y1 = offsetPosition.y;
    const float x2 = x1 + rect.size.width;
    const float y2 = y1 + rect.size.height;
    const float* m = transformToBatch.m;
    // Applies the two-dimensional part of the matrix: with no turn or scale and a translation of
    // (10, 20), the corner (3, 4) lands at (13, 24). The z value is not transformed but taken
    // straight from positionZ.
    const auto place = [&](TexturedVertex& vertex, float x, float y)
    { spritePlaceVertex(vertex, m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13], positionZ); };
    place(quad.bottomLeft, x1, y1);
    place(quad.bottomRight, x2, y1);
    place(quad.topLeft, x1, y2);
    place(quad.topRight, x2, y2);
    assignTextureCoords(rect);
  }
  if (textureAtlas != nullptr && atlasIndex >= 0)
  {
    textureAtlas->writeQuad(quad, static_cast<std::uint64_t>(atlasIndex));
  }
  // With both marks cleared, the next setter call can mark the sprite and its children again.
  quadRefreshRecursive = false;
  assignNeedsQuadRefresh(false);
}

// Every textured drawing node of the engine feeds the same 24-byte vertex to its program.
void describeTexturedVertexLayout(backend::ProgramState* state)
{
  if (state == nullptr || state->readProgram() == nullptr)
  {
    return;
  }
  const backend::Program* program = state->readProgram();
  const auto layout = state->readVertexLayout();
  if (!layout)
  {
    return;
  }
  // The offsets mirror TexturedVertex: three position floats from byte 0, four colour bytes from
  // 12 and two coordinate floats from 16, ending at 24. Colour is normalised, so a byte of 255
  // reaches the shader as 1.0. A change to the order of the struct's fields must be repeated here.
  const struct
  {
    const char* name;
    backend::StandardAttribute attribute;
    backend::VertexFormat format;
    std::size_t offset;
    bool normalised;
  } attributes[] = {
      {"a_position", backend::StandardAttribute::Position, backend::VertexFormat::Float3, 0, false},
      {"a_texCoord", backend::StandardAttribute::TexCoord, backend::VertexFormat::Float2, 16, false},
      {"a_color", backend::StandardAttribute::Colour, backend::VertexFormat::UByte4, 12, true},
  };
  for (const auto& attribute : attributes)
  {
    const std::int32_t location = program->locateStandardAttribute(attribute.attribute);
    // A program that does not use an attribute has no location for it; skipping it lets programs
    // with fewer inputs share this layout.
    if (location < 0)
    {
      continue;
    }
    layout->defineAttribute(attribute.name, static_cast<std::uint64_t>(location), attribute.format,
                            attribute.offset, attribute.normalised);
  }
  layout->setStrideBytes(sizeof(TexturedVertex));
}

} // namespace engine

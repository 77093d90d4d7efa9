/*
 * Loads an image into a sprite and works out which part of it may stretch. The prepare methods
 * load through Sprite and then hand over to adoptTextureInsets, which picks between insets
 * recorded on the texture and those of the caller. Both end in assignCapInsets, which stores four
 * distances from the edges of the untrimmed image and derives the centre rectangle from them. The
 * insets depend on untrimmedContentExtent and rect, so the image has to be in place before they
 * are assigned. Switching the slice mode rebuilds the centre rectangle from the stored distances.
 */
#include "engine/widgets/Scale9Sprite.h"
#include "engine/widgets/SpriteShading.h"

#include "engine/render/Texture2D.h"
#include "engine/render/backend/BuiltinShaders.h"
#include "engine/runtime/Director.h"
#include "engine/scene/SpriteFrame.h"

#include <algorithm>
#include <new>

namespace engine::ui
{

Scale9Sprite* Scale9Sprite::make()
{
  auto* sprite = new (std::nothrow) Scale9Sprite();
  if (sprite == nullptr)
    return nullptr;
  if (!sprite->prepare())
  {
    sprite->dropReference();
    return nullptr;
  }
  sprite->deferRelease();
  return sprite;
}

bool Scale9Sprite::prepare()
{
  const bool result = Sprite::prepare();
  adoptTextureInsets(readTexture(), Box2F());
  return result;
}

bool Scale9Sprite::prepareFromFrameName(const std::string& frameName)
{
  // Read before loading, because the centre size is computed from the untrimmed size of the image
  // shown now and loading replaces that size. A sprite with no size and no insets yields an empty
  // box here, which assignCapInsets later turns into thirds of the new image.
  const Box2F insets = readCapInsets();
  const bool result = Sprite::prepareFromFrameName(frameName);
  adoptTextureInsets(readTexture(), insets);
  return result;
}

bool Scale9Sprite::prepareFromFile(const std::string& file)
{
  const Box2F insets = readCapInsets();
  const bool result = Sprite::prepareFromFile(file);
  adoptTextureInsets(readTexture(), insets);
  return result;
}

bool Scale9Sprite::prepareFromFileRect(const std::string& file, const Box2F& region)
{
  const Box2F insets = readCapInsets();
  const bool result = Sprite::prepareFromFileRect(file, region);
  adoptTextureInsets(readTexture(), insets);
  return result;
}

bool Scale9Sprite::prepareFromFileRectInsets(const std::string& file, const Box2F& region,
                                             const Box2F& insets)
{
  // An empty region stands for the whole file.
  const bool result =
      region.nearlyEqual(Box2F()) ? Sprite::prepareFromFile(file) : Sprite::prepareFromFileRect(file, region);
  adoptTextureInsets(readTexture(), insets);
  return result;
}

bool Scale9Sprite::prepareFromFileInsets(const Box2F& insets, const std::string& file)
{
  const bool result = Sprite::prepareFromFile(file);
  adoptTextureInsets(readTexture(), insets);
  return result;
}

bool Scale9Sprite::prepareFromFrameInsets(SpriteFrame* frame, const Box2F& insets)
{
  const bool result = Sprite::prepareFromFrame(frame);
  adoptTextureInsets(readTexture(), insets);
  return result;
}

bool Scale9Sprite::prepareFromFrameNameInsets(const std::string& frameName, const Box2F& insets)
{
  const bool result = Sprite::prepareFromFrameName(frameName);
  adoptTextureInsets(readTexture(), insets);
  return result;
}

bool Scale9Sprite::prepareFromSprite(Sprite* sprite, const Box2F& region, const Box2F& insets)
{
  return prepareFromSpriteRotated(sprite, region, false, insets);
}

bool Scale9Sprite::prepareFromSpriteRotated(Sprite* sprite, const Box2F& region, bool rotated,
                                            const Box2F& insets)
{
  return prepareFromSpriteFull(sprite, region, rotated, Vector2F(), region.size, insets);
}

bool Scale9Sprite::prepareFromSpriteFull(Sprite* sprite, const Box2F& region, bool rotated,
                                         const Vector2F& offset, const Extent2F& untrimmedSize,
                                         const Box2F& insets)
{
  // Without a sprite there is no texture to ask for recorded insets, so the caller's are assigned
  // directly unless recorded ones were adopted before.
  if (sprite == nullptr)
  {
    const bool result = Sprite::prepareFromTextureRectRotated(nullptr, region, rotated);
    if (!patchFlag)
      assignCapInsets(insets);
    return result;
  }
  Texture2D* source = sprite->readTexture();
  Box2F area = region;
  // An empty region stands for the whole texture, measured in points.
  if (area.nearlyEqual(Box2F()) && source != nullptr)
    area = Box2F(Vector2F(), source->sizeInPoints());
  SpriteFrame* made = SpriteFrame::makeFromTextureRect(source, area, rotated, offset, untrimmedSize);
  const bool result = made != nullptr && Sprite::prepareFromFrame(made);
  adoptTextureInsets(source, insets);
  return result;
}

bool Scale9Sprite::updateWithSpriteRotated(Sprite* sprite, const Box2F& region, bool rotated,
                                           const Box2F& insets)
{
  return updateWithSpriteFull(sprite, region, rotated, Vector2F(), region.size, insets);
}

bool Scale9Sprite::updateWithSpriteFull(Sprite* sprite, const Box2F& region, bool rotated,
                                        const Vector2F& offset, const Extent2F& untrimmedSize,
                                        const Box2F& insets)
{
  // A null sprite has no texture to show; refused rather than followed.
  if (sprite == nullptr)
    return false;
  const float c = director != nullptr ? director->readContentScale() : 1.0f;
  SpriteFrame* made = SpriteFrame::makeFromTextureRect(
      sprite->readTexture(),
      Box2F(region.origin.x * c, region.origin.y * c, region.size.width * c, region.size.height * c), rotated,
      Vector2F(offset.x * c, offset.y * c), Extent2F(untrimmedSize.width * c, untrimmedSize.height * c));
  assignFrame(made);
  // Assigned directly and not through adoptTextureInsets, so the caller's insets apply here even
  // if the texture has recorded ones.
  assignCapInsets(insets);
  return true;
}

void Scale9Sprite::assignFrameInsets(SpriteFrame* frame, const Box2F& insets)
{
  assignFrame(frame);
  assignCapInsets(insets);
}

// The reverse of assignCapInsets: with an untrimmed width of 90 and left and right insets of 30
// and 20, the centre is 40 wide. The answer changes if the untrimmed size changes.
Box2F Scale9Sprite::readCapInsets() const
{
  const Extent2F whole = untrimmedContentExtent;
  return Box2F(leftInset, topInset, whole.width - leftInset - rightInset,
               whole.height - topInset - bottomInset);
}

void Scale9Sprite::assignCapInsets(const Box2F& value)
{
  const float W = untrimmedContentExtent.width;
  const float H = untrimmedContentExtent.height;
  Box2F insets = value;
  // An empty box asks for equal thirds: a 90 by 60 image gets the insets (30, 20, 30, 20).
  if (insets.nearlyEqual(Box2F()))
    insets = Box2F(W / 3.0f, H / 3.0f, W / 3.0f, H / 3.0f);
  float x = insets.origin.x;
  float y = insets.origin.y;
  float w = insets.size.width;
  float h = insets.size.height;
  if (x > W)
    x = 0.0f;
  if (y > H)
    y = 0.0f;
  if (w > W)
    w = 1.0f;
  if (h > H)
    h = 1.0f;
  leftInset = x;
  topInset = y;
  rightInset = W - x - w;
  bottomInset = H - y - h;

  // Into the space of the trimmed texture rectangle.
  const float rw = rect.size.width;
  const float rh = rect.size.height;
  // The trimmed rectangle sits centred in the untrimmed image and is then moved by the offset. For
  // a width of 100 trimmed to 80 with no offset, its left edge lies at 10, so an inset at 30
  // becomes 20. The y offset is subtracted because it points up while the insets count from the
  // top.
  const float xt = x - (unflippedOffset.x + (W - rw) * 0.5f);
  const float yt = y - ((H - rh) * 0.5f - unflippedOffset.y);
  // The centre is cut to the trimmed rectangle. With the same sizes, an inset at 5 with a centre
  // width of 50 gives xt = -5, so the centre starts at 0 and ends at 45.
  const Box2F centre(std::max(xt, 0.0f), std::max(yt, 0.0f), std::min(rw, w + xt) - std::max(xt, 0.0f),
                     std::min(rh, h + yt) - std::max(yt, 0.0f));
  // In simple mode the four distances are stored all the same, ready for assignSliceMode to apply
  // them later.
  if (sliceMode == SliceMode::Slice && renderMode != SpriteRenderMode::Polygon)
    assignCentreRect(centre);
}

void Scale9Sprite::adoptTextureInsets(Texture2D* source, const Box2F& insets)
{
  if (source != nullptr && source->hasNinePatchInfo())
  {
    const Box2F recorded = source->frameCapInsets(readFrame());
    if (!recorded.nearlyEqual(Box2F()))
    {
      const Box2F area = rect;
      // The rectangle has to change before the insets are assigned, since assignCapInsets reads
      // it. A rectangle 102 wide at 0 becomes 100 wide, starting at 1.3.
      assignTextureRect(
          Box2F(area.origin.x + 1.3f, area.origin.y + 1.3f, area.size.width - 2.0f, area.size.height - 2.0f));
      patchFlag = true;
      assignCapInsets(recorded);
    }
  }
  if (!patchFlag)
    assignCapInsets(insets);
}

void Scale9Sprite::assignShading(Shading value)
{
  if (value == shading)
    return;
  shading = value;
  if (value == Shading::Normal || value == Shading::Grey)
    assignShaderSources(backend::shaders::textureColourVertex,
                        shadingFragment(texture, value == Shading::Grey));
}

void Scale9Sprite::assignSliceMode(SliceMode value)
{
  if (renderMode == SpriteRenderMode::Polygon || value == sliceMode)
    return;
  sliceMode = value;
  // The mode is stored first because assignCapInsets sets the centre rectangle only in slice mode.
  // Passing the insets just read leaves the distances alone and rebuilds that rectangle. Simple
  // mode makes the whole image the centre, so all of it stretches.
  if (value == SliceMode::Slice)
    assignCapInsets(readCapInsets());
  else if (value == SliceMode::Simple)
    assignCentreRectNormalised(Box2F(0.0f, 0.0f, 1.0f, 1.0f));
}

void Scale9Sprite::assignSliceEnabled(bool on)
{
  if (renderMode == SpriteRenderMode::Polygon)
    return;
  assignSliceMode(on ? SliceMode::Slice : SliceMode::Simple);
  assignStretchEnabled(on);
}

void Scale9Sprite::copyLookTo(Scale9Sprite* other)
{
  if (other == nullptr)
    return;
  // The frame goes first, because loading it resets the insets and can change the size assigned
  // further down.
  other->prepareFromFrameInsets(readFrame(), readCapInsets());
  other->assignSliceMode(sliceMode);
  if (other->renderMode != SpriteRenderMode::Polygon)
  {
    other->assignSliceMode(sliceMode == SliceMode::Slice ? SliceMode::Slice : SliceMode::Simple);
    other->assignStretchEnabled(sliceMode == SliceMode::Slice);
  }
  other->patchFlag = patchFlag;
  // The stored value only: the copy's shader texts stay until its owner sets the shading again.
  other->shading = shading;
  other->assignContentExtent(readContentExtent());
  other->assignPosition(readPosition());
  other->assignScaleXY(readScaleX(), readScaleY());
  other->assignRotation(readRotation());
  other->assignRotationSkewX(readRotationSkewX());
  other->assignRotationSkewY(readRotationSkewY());
  other->assignColour(readColour());
  other->assignOpacity(readOpacity());
  // Makes readCapInsets on the copy measure against the same untrimmed size as here.
  other->untrimmedContentExtent = untrimmedContentExtent;
}

} // namespace engine::ui

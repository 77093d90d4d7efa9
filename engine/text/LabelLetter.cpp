/*
 * Keeps one quad of a page atlas in step with a scene node. The transform pass recomputes the
 * quad's corners and the colour refresh recomputes its vertex colours; both then write the whole
 * quad to the same atlas slot, so each carries the other's latest values along. Neither writes
 * without a valid atlas place, which the label grants or withdraws through assignAtlasPlace.
 */
#include "engine/text/LabelLetter.h"

#include "engine/render/TextureAtlas.h"

#include <new>

namespace engine
{

LabelLetter* LabelLetter::makeEmpty()
{
  auto* letter = new (std::nothrow) LabelLetter();
  if (letter == nullptr)
    return nullptr;
  letter->prepareFromTextureRect(nullptr, Box2F());
  letter->deferRelease();
  return letter;
}

// The qualified visibility call bypasses the override in this class, so letterVisible stays true
// and the quad keeps its alpha.
LabelLetter* LabelLetter::makeFromPage(Texture2D* page, const Box2F& rect, bool rotated)
{
  auto* letter = new (std::nothrow) LabelLetter();
  if (letter == nullptr)
    return nullptr;
  letter->prepareFromTextureRectRotated(page, rect, rotated);
  // The label draws the letter's quad from its page atlas; the sprite itself is never drawn.
  letter->Sprite::assignVisibility(false);
  letter->deferRelease();
  return letter;
}

void LabelLetter::assignAtlasPlace(TextureAtlas* atlas, std::int32_t index)
{
  textureAtlas = atlas;
  atlasIndex = index;
}

bool LabelLetter::holdsAtlasPlace() const
{
  // Only a quad the label placed: writing past the quads in use would add quads to the draw.
  return textureAtlas != nullptr && atlasIndex >= 0 &&
         static_cast<std::uint64_t>(atlasIndex) < textureAtlas->quadCount();
}

void LabelLetter::assignVisibility(bool on)
{
  letterVisible = on;
  refreshColourState();
}

void LabelLetter::refreshTransformRecursive()
{
  if (needsQuadRefresh())
  {
    // The matrix is column-major with its translation in t[12] and t[13]: with t[0] = 2, t[4] = 0
    // and t[12] = 10, a corner at x = 3 lands at 16.
    const float* t = readLocalToParentMatrix().m;
    const float x1 = offsetPosition.x;
    const float y1 = offsetPosition.y;
    const float x2 = x1 + rect.size.width;
    const float y2 = y1 + rect.size.height;
    const auto place = [&](ColourTexVertex& vertex, float x, float y)
    {
      vertex.x = t[12] + x * t[0] + y * t[4];
      vertex.y = t[13] + x * t[1] + y * t[5];
      vertex.z = positionZ;
    };
    place(quad.topLeft, x1, y2);
    place(quad.bottomLeft, x1, y1);
    place(quad.topRight, x2, y2);
    place(quad.bottomRight, x2, y1);
    if (holdsAtlasPlace())
      textureAtlas->writeQuad(quad, static_cast<std::uint64_t>(atlasIndex));
    quadRefreshRecursive = false;
    assignNeedsQuadRefresh(false);
  }
  Node::refreshTransformRecursive();
}

void LabelLetter::refreshColourState()
{
  if (!holdsAtlasPlace())
    return;
  const std::uint8_t alpha = letterVisible ? readShownOpacity() : 0;
  ByteRGBA colour(readShownColour(), alpha);
  if (opacityTintsColour)
  {
    // With alpha 128 a red of 200 becomes 100, the fraction being cut off; a hidden letter has
    // factor 0, so its colour goes to black along with its alpha.
    const float factor = static_cast<float>(alpha) / 255.0f;
    colour.r = static_cast<std::uint8_t>(factor * colour.r);
    colour.g = static_cast<std::uint8_t>(factor * colour.g);
    colour.b = static_cast<std::uint8_t>(factor * colour.b);
  }
  for (ColourTexVertex* vertex : {&quad.topLeft, &quad.bottomLeft, &quad.topRight, &quad.bottomRight})
  {
    vertex->r = colour.r;
    vertex->g = colour.g;
    vertex->b = colour.b;
    vertex->a = colour.a;
  }
  textureAtlas->writeQuad(quad, static_cast<std::uint64_t>(atlasIndex));
}

} // namespace engine

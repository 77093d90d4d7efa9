/*
 * Draws a string as one row of equal cells, choosing each cell from a grid texture by a byte's
 * distance from a first character. Preparation sets up the grid and the first character and then
 * assigns the text. Each assignment asks for atlas room, rewrites the quads, and updates the
 * content size and draw count, in that order. A colour change takes a shorter path that repaints
 * the existing vertices and leaves positions and texture coordinates alone.
 */
#include "engine/text/LabelAtlas.h"

#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/text/Font.h"

#include <cstdio>
#include <new>

namespace engine
{

LabelAtlas* LabelAtlas::make()
{
  // The allocation does not throw, so callers get null when memory runs out.
  auto* label = new (std::nothrow) LabelAtlas;
  if (label != nullptr)
    label->deferRelease();
  return label;
}

bool LabelAtlas::prepareWithText(const std::string& textValue, Texture2D* texture, int itemWidthValue,
                                 int itemHeightValue, int firstCharValue)
{
  if (!prepareWithTileTexture(texture, itemWidthValue, itemHeightValue,
                              static_cast<std::int32_t>(textValue.size())))
    return false;
  // Set before the text is assigned, because refreshAtlasQuads subtracts it from each byte. Only
  // the low eight bits count: 304 becomes 48.
  firstChar = static_cast<std::uint8_t>(firstCharValue & 0xFF);
  assignText(textValue);
  return true;
}

std::string LabelAtlas::describe() const
{
  // The fixed part and the longest int fit in 64 bytes. The text is joined on as a string, so its
  // length has no limit here.
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "<LabelAtlas | Tag = %d, Label = '", readTag());
  return prefix + text + "'>";
}

void LabelAtlas::assignText(const std::string& value)
{
  const std::size_t n = value.size();
  // Room is requested before the quads are written, since refreshAtlasQuads stops at the atlas's
  // capacity.
  if (textureAtlas != nullptr && n > textureAtlas->quadCount())
    textureAtlas->changeCapacity(n);
  text = value;
  refreshAtlasQuads();
  assignContentExtent(
      Extent2F(static_cast<float>(n) * static_cast<float>(itemWidth), static_cast<float>(itemHeight)));
  // The atlas's quad count is not lowered for a shorter text, so the label states its own count.
  quadsToDraw = static_cast<std::int64_t>(n);
}

void LabelAtlas::refreshAtlasQuads()
{
  // itemsPerRow is a divisor below, so zero has to leave here.
  if (itemsPerRow == 0 || textureAtlas == nullptr || textureAtlas->atlasTexture() == nullptr)
    return;
  // Quads past the atlas's storage (its capacity could not grow) are not written.
  const std::size_t n = std::min<std::size_t>(text.size(), textureAtlas->capacity());
  Texture2D* texture = textureAtlas->atlasTexture();
  const float textureWidth = static_cast<float>(texture->pixelWidth());
  const float textureHeight = static_cast<float>(texture->pixelHeight());
  // Item sizes are scaled to texture pixels: a 16-wide item at scale 2 covers 32 pixels, or 0.125
  // of a 256-pixel texture.
  const float s = ignoresContentScale ? 1.0f : fontdetail::readContentScale();
  const float cellWidth = static_cast<float>(itemWidth) * s;
  const float cellHeight = static_cast<float>(itemHeight) * s;
  const ByteRGB colour = readShownColour();
  const std::uint8_t opacity = readShownOpacity();
  ColourTexQuad* quads = textureAtlas->editableQuads();
  for (std::size_t i = 0; i < n; ++i)
  {
    // The arithmetic stays within a byte. With firstChar 48 and four items per row, byte 53 gives
    // 5, which is row 1, column 1; byte 47 wraps round to 255.
    const std::uint8_t a = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[i]) - firstChar);
    const int row = a / itemsPerRow;
    const int column = a % itemsPerRow;
    const float left = static_cast<float>(column) * cellWidth / textureWidth;
    const float right = left + cellWidth / textureWidth;
    const float top = static_cast<float>(row) * cellHeight / textureHeight;
    const float bottom = top + cellHeight / textureHeight;
    const float x0 = static_cast<float>(static_cast<int>(i) * itemWidth);
    const float x1 = static_cast<float>((static_cast<int>(i) + 1) * itemWidth);
    const float y1 = static_cast<float>(itemHeight);
    ColourTexQuad& quad = quads[i];
    const auto place = [&](ColourTexVertex& v, float x, float y, float u, float t)
    {
      v.x = x;
      v.y = y;
      v.z = 0.0f;
      v.u = u;
      v.v = t;
      v.r = colour.r;
      v.g = colour.g;
      v.b = colour.b;
      v.a = opacity;
    };
    // The upper edge, at the larger y, takes the smaller texture coordinate.
    place(quad.topLeft, x0, y1, left, top);
    place(quad.bottomLeft, x0, 0.0f, left, bottom);
    place(quad.topRight, x1, y1, right, top);
    place(quad.bottomRight, x1, 0.0f, right, bottom);
  }
  textureAtlas->assignDirty(true);
  if (n > textureAtlas->quadCount())
    textureAtlas->addToQuadCount(n - textureAtlas->quadCount());
}

void LabelAtlas::refreshColourState()
{
  if (textureAtlas == nullptr)
    return;
  ByteRGB colour = readShownColour();
  const std::uint8_t opacity = readShownOpacity();
  if (opacityTintsColour)
  {
    // The atlas node's own colour already carries the opacity it had when the colour was assigned;
    // start again from the colour as assigned so the current opacity is applied exactly once.
    const Node* up = readParent();
    // White stands for no parent tint, as multiplying by 255 and dividing by 255 changes nothing.
    const ByteRGB parentColour =
        up != nullptr && up->isColourCascading() ? up->readShownColour() : ByteRGB(255, 255, 255);
    // The products are formed as ints and narrowed last: 200 under a white parent at opacity 128
    // gives 100.
    colour.r = static_cast<std::uint8_t>(colourUnmodified.r * parentColour.r / 255 * opacity / 255);
    colour.g = static_cast<std::uint8_t>(colourUnmodified.g * parentColour.g / 255 * opacity / 255);
    colour.b = static_cast<std::uint8_t>(colourUnmodified.b * parentColour.b / 255 * opacity / 255);
  }
  ColourTexQuad* quads = textureAtlas->editableQuads();
  const std::size_t n = std::min<std::size_t>(text.size(), textureAtlas->quadCount());
  for (std::size_t i = 0; i < n; ++i)
    for (ColourTexVertex* v :
         {&quads[i].topLeft, &quads[i].bottomLeft, &quads[i].topRight, &quads[i].bottomRight})
    {
      v->r = colour.r;
      v->g = colour.g;
      v->b = colour.b;
      v->a = opacity;
    }
}

} // namespace engine

#include "engine/scene/AtlasNode.h"

#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"

#include <algorithm>
#include <new>

namespace engine
{

AtlasNode::~AtlasNode()
{
  if (textureAtlas != nullptr)
    textureAtlas->dropReference();
}

bool AtlasNode::prepareWithTileTexture(Texture2D* texture, std::int32_t itemWidthValue,
                                       std::int32_t itemHeightValue, std::int32_t itemsToRender)
{
  itemWidth = itemWidthValue;
  itemHeight = itemHeightValue;
  opacityTintsColour = true;
  blend = {backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha};
  if (textureAtlas != nullptr)
    textureAtlas->dropReference();
  textureAtlas = new (std::nothrow) TextureAtlas;
  if (textureAtlas == nullptr)
    return false;
  textureAtlas->prepare(texture, static_cast<std::uint64_t>(std::max(itemsToRender, 0)));
  Texture2D* atlasTexture = textureAtlas->atlasTexture();
  const bool premultiplied = atlasTexture != nullptr && atlasTexture->alphaIsPremultiplied();
  blend = premultiplied
              ? BlendFactors{backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha}
              : BlendFactors{backend::BlendFactor::SourceAlpha, backend::BlendFactor::OneMinusSourceAlpha};
  opacityTintsColour = premultiplied;
  if (atlasTexture != nullptr && itemWidth > 0 && itemHeight > 0)
  {
    const Extent2F size = ignoresContentScale ? atlasTexture->sizeInPixels() : atlasTexture->sizeInPoints();
    itemsPerRow = static_cast<std::int32_t>(size.width / static_cast<float>(itemWidth));
    itemsPerColumn = static_cast<std::int32_t>(size.height / static_cast<float>(itemHeight));
  }
  quadsToDraw = itemsToRender;
  return true;
}

Texture2D* AtlasNode::readTexture() const
{
  return textureAtlas != nullptr ? textureAtlas->atlasTexture() : nullptr;
}

} // namespace engine

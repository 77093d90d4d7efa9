// A node whose quads come from a texture atlas over a grid of equal cells: it owns the atlas, knows the
// cell size and how many cells fit per row and column. The fixed-grid character label derives from it.
#pragma once

#include "engine/render/BlendFactors.h"
#include "engine/scene/Node.h"

#include <cstdint>

namespace engine
{

class Texture2D;
class TextureAtlas;

class AtlasNode : public Node
{
public:
  AtlasNode() = default;
  ~AtlasNode() override;

  // A new atlas of itemsToRender quads over the texture; the cells per row and column from the
  // texture's size (points, or pixels when content scale is ignored). False when the atlas cannot be
  // had.
  bool prepareWithTileTexture(Texture2D* texture, std::int32_t itemWidth, std::int32_t itemHeight,
                              std::int32_t itemsToRender);
  // Takes effect at the next preparation.
  void assignIgnoresContentScale(bool on) { ignoresContentScale = on; }

  void assignOpacityTintsColour(bool on) override { opacityTintsColour = on; }
  bool isOpacityTintingColour() const override { return opacityTintsColour; }
  // Filled by subclasses; the atlas node itself never calls it.
  virtual void refreshAtlasQuads() {}

  Texture2D* readTexture() const;
  TextureAtlas* readTextureAtlas() const { return textureAtlas; }
  const BlendFactors& readBlend() const { return blend; }
  std::int64_t readQuadsToDraw() const { return quadsToDraw; }

protected:
  std::int32_t itemsPerRow = 0;
  std::int32_t itemsPerColumn = 0;
  std::int32_t itemWidth = 0;
  std::int32_t itemHeight = 0;
  TextureAtlas* textureAtlas = nullptr;
  bool opacityTintsColour = false;
  BlendFactors blend;
  std::int64_t quadsToDraw = 0;
  bool ignoresContentScale = false;
};

} // namespace engine

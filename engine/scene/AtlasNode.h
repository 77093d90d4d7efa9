// A node that draws the first quadsToDraw quads of a texture atlas whose texture is a grid of equal
// cells, with one quad command. Subclasses (the fixed-grid character label) fill the quads; the node
// keeps colour and opacity right for textures with premultiplied alpha.
#pragma once

#include "engine/render/BlendFactors.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/backend/Types.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/Node.h"

#include <cstdint>

namespace engine
{

class Texture2D;
class TextureAtlas;

class AtlasNode : public Node, public TextureProtocol
{
public:
  AtlasNode();
  ~AtlasNode() override;

  // False only when the atlas cannot be allocated. Cell sizes must be positive.
  bool prepareWithTileTexture(Texture2D* texture, std::int32_t itemWidth, std::int32_t itemHeight,
                              std::int32_t itemsToRender);
  // Measure the texture in pixels instead of points from the next preparation on.
  void assignIgnoresContentScale(bool on) { ignoresContentScale = on; }

  void emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags) override;
  void assignOpacity(std::uint8_t value) override;
  const ByteRGB& readColour() const override;
  void assignColour(const ByteRGB& value) override;
  void assignOpacityTintsColour(bool on) override;
  bool isOpacityTintingColour() const override { return opacityTintsColour; }
  // Subclasses write their quads here; the atlas node itself never calls it.
  virtual void refreshAtlasQuads() {}

  Texture2D* readTexture() const override;
  void assignTexture(Texture2D* texture) override;
  void assignBlend(const BlendFactors& value) override { blend = value; }
  const BlendFactors& readBlend() const override { return blend; }

  std::int32_t readItemsPerRow() const { return itemsPerRow; }
  std::int32_t readItemsPerColumn() const { return itemsPerColumn; }
  std::int32_t readItemWidth() const { return itemWidth; }
  std::int32_t readItemHeight() const { return itemHeight; }
  TextureAtlas* readTextureAtlas() const { return textureAtlas; }
  std::int64_t readQuadsToDraw() const { return quadsToDraw; }
  void assignQuadsToDraw(std::int64_t count) { quadsToDraw = count; }
  const QuadCommand& readCommand() const { return command; }

protected:
  // Blend and opacity tinting follow the texture's premultiplied alpha.
  void adoptTextureAlpha();

  std::int32_t itemsPerRow = 0;
  std::int32_t itemsPerColumn = 0;
  std::int32_t itemWidth = 0;
  std::int32_t itemHeight = 0;
  ByteRGB colourUnmodified{255, 255, 255};
  TextureAtlas* textureAtlas = nullptr;
  bool opacityTintsColour = false;
  BlendFactors blend{backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha};
  std::int64_t quadsToDraw = 0;
  bool ignoresContentScale = false;
  QuadCommand command;
  backend::UniformPlace textureLocation;
  backend::UniformPlace mvpLocation;
};

} // namespace engine

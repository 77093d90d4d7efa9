// Window-sized container nodes: Layer fills the scene and is placed by its corner; LayerColor fills
// that rectangle with one colour and opacity through one custom command; LayerGradient shades it from
// a start colour (its node colour) to an end colour along a direction.
#pragma once

#include "engine/foundation/Colour.h"
#include "engine/foundation/Vector3F.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/backend/Types.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/Node.h"

#include <array>

namespace engine
{

class Layer : public Node
{
public:
  Layer();

  // Null when preparation fails; otherwise owed to the release pool.
  static Layer* make();

  std::string describe() const override;
  // The content extent becomes the Director's scene extent.
  bool prepare() override;
};

class LayerColor : public Layer, public BlendProtocol
{
public:
  // One corner's vertex as the colour program reads it: 28 bytes.
  struct CornerVertex
  {
    Vector3F position;
    Color4F colour;
  };
  static_assert(sizeof(CornerVertex) == 28, "the colour program reads 28-byte vertices");

  LayerColor();
  ~LayerColor() override;

  static LayerColor* make();

  bool prepare() override;
  bool prepareWithColour(const ByteRGBA& colour, const Extent2F& size);
  void assignContentExtent(const Extent2F& size) override;
  void emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags) override;
  void refreshColourState() override;

  const BlendFactors& readBlend() const override { return blendFunction; }
  void assignBlend(const BlendFactors& blend) override { blendFunction = blend; }

  const std::array<Vector2F, 4>& readCorners() const { return corners; }
  const std::array<CornerVertex, 4>& readVertices() const { return vertices; }
  const CustomCommand& readDrawCommand() const { return drawCommand; }

protected:
  BlendFactors blendFunction{backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha};
  // (0, 0), (width, 0), (0, height), (width, height).
  std::array<Vector2F, 4> corners{};
  CustomCommand drawCommand;
  std::array<CornerVertex, 4> vertices{};
  backend::UniformPlace mvpPlace;
};

class LayerGradient : public LayerColor
{
public:
  LayerGradient() = default;

  static LayerGradient* make();

  std::string describe() const override;
  bool prepare() override;
  bool prepareWithColours(const ByteRGBA& start, const ByteRGBA& end, const Vector2F& direction);
  void refreshColourState() override;

  void assignStartColour(const ByteRGB& colour) { assignColour(colour); }
  void assignEndColour(const ByteRGB& colour);
  const ByteRGB& readEndColour() const { return endColour; }
  void assignDirection(const Vector2F& value);
  const Vector2F& readDirection() const { return direction; }
  std::uint8_t readStartOpacity() const { return startOpacity; }
  std::uint8_t readEndOpacity() const { return endOpacity; }

private:
  ByteRGB endColour{0, 0, 0};
  std::uint8_t startOpacity = 255;
  std::uint8_t endOpacity = 255;
  Vector2F direction{0.0f, -1.0f};
  bool compressedInterpolation = true;
};

} // namespace engine

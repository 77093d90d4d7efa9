// A node that collects coloured geometry (filled polygons with optional mitred borders, filled
// rectangles and lines) in growable vertex buffers and draws each buffer with one command a frame.
// Geometry stays until eraseAll; the node's shown opacity fades all of it.
#pragma once

#include "engine/foundation/Colour.h"
#include "engine/foundation/Vector2F.h"
#include "engine/render/BlendFactors.h"
#include "engine/render/RenderCommands.h"
#include "engine/scene/Node.h"

#include <cstdint>

namespace engine
{

// The draw program's vertex: the texture coordinate is a distance from the shape's edge line (its
// length is at most 1 inside), (0, 0) for fills and the edge normal for borders.
struct FlatVertex
{
  Vector2F position;
  ByteRGBA colour;
  Vector2F texCoord;
};
static_assert(sizeof(FlatVertex) == 20, "the draw program reads 20-byte vertices");

class DrawNode : public Node
{
public:
  enum Buffer : std::int32_t
  {
    Triangles = 0,
    Lines = 1,
  };

  explicit DrawNode(float lineWidth = 2.0f);
  ~DrawNode() override;

  // Null when preparation fails; otherwise owed to the release pool.
  static DrawNode* make(float lineWidth = 2.0f);

  bool prepare() override;
  void emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags) override;

  void addLine(const Vector2F& from, const Vector2F& to, const Color4F& colour);
  // A convex polygon as a fan, with a band of 2 x borderWidth centred on its edges when the width
  // and the border's alpha are positive. Fewer than 3 points (2 with a border) add nothing.
  void addPolygon(const Vector2F* points, std::int32_t count, const Color4F& fillColour, float borderWidth,
                  const Color4F& borderColour);
  void addFilledRect(const Vector2F& origin, const Vector2F& destination, const Color4F& colour);
  void eraseAll();
  void assignLineWidth(float width) { lineWidth = width; }
  float readLineWidth() const { return lineWidth; }

  const BlendFactors& readBlend() const { return blend; }
  void assignBlend(const BlendFactors& value) { blend = value; }

  std::int32_t readTriangleCapacity() const { return triangleCapacity; }
  std::int32_t readTriangleCount() const { return triangleCount; }
  const FlatVertex* readTriangleVertices() const { return triangleVertices; }
  std::int32_t readLineCapacity() const { return lineCapacity; }
  std::int32_t readLineCount() const { return lineCount; }
  const FlatVertex* readLineVertices() const { return lineVertices; }
  const CustomCommand& readTriangleCommand() const { return triangleCommand; }
  const CustomCommand& readLineCommand() const { return lineCommand; }

private:
  bool prepareProgramStates();
  void describeCommandLayout(CustomCommand& command);
  void assignDrawUniforms(const Matrix4F& modelView, CustomCommand& command);
  // Grows the buffer, when count + n vertices would not fit, by at least its capacity; false when
  // the memory cannot be had.
  bool reserveVertices(Buffer buffer, std::int32_t n);
  void submitBuffer(Renderer* renderer, const Matrix4F& modelView, CustomCommand& command);

  std::int32_t triangleCapacity = 0;
  std::int32_t triangleCount = 0;
  FlatVertex* triangleVertices = nullptr;
  std::int32_t lineCapacity = 0;
  std::int32_t lineCount = 0;
  FlatVertex* lineVertices = nullptr;
  BlendFactors blend{backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha};
  backend::ProgramState* triangleProgramState = nullptr;
  backend::ProgramState* lineProgramState = nullptr;
  CustomCommand triangleCommand;
  CustomCommand lineCommand;
  float lineWidth;
  float defaultLineWidth;
};

} // namespace engine

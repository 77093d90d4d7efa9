/*
 * Builds nodes that cover the scene and draw nothing, one colour or a two-colour gradient. make
 * allocates a node and runs its prepare, which takes the size from the Director; the colour
 * layer's constructor has by then set up program state, vertex layout and indices. Afterwards size
 * changes write the corners, colour changes write the vertex colours, and emitDrawCommands adds
 * the transformed positions and uploads the vertices. The gradient replaces the colour step, so
 * its own fields must be set before the shared preparation runs.
 */
#include "engine/scene/Layer.h"

#include "engine/render/Renderer.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/runtime/Director.h"

#include <cmath>
#include <new>

namespace engine
{

namespace layerdetail
{

// Allocates, prepares, and owes the node to the release pool; null when either step fails.
template <typename T> T* makePrepared()
{
  T* node = new (std::nothrow) T();
  if (node == nullptr)
    return nullptr;
  // prepare runs from here and not from a constructor, because a virtual call inside a base
  // constructor would not reach the derived override.
  if (!node->prepare())
  {
    node->dropReference();
    return nullptr;
  }
  node->deferRelease();
  return node;
}

Extent2F sceneExtent()
{
  const Director* director = Director::singleton();
  return director != nullptr ? director->readSceneExtent() : Extent2F();
}

} // namespace layerdetail

Layer::Layer()
{
  anchorIgnored = true;
  assignAnchor(Vector2F(0.5f, 0.5f));
}

Layer* Layer::make()
{
  return layerdetail::makePrepared<Layer>();
}

std::string Layer::describe() const
{
  return "<Layer | Tag = " + std::to_string(tag) + ">";
}

bool Layer::prepare()
{
  assignContentExtent(layerdetail::sceneExtent());
  return true;
}

LayerColor::LayerColor()
{
  backend::Program* program = backend::Program::standardProgram(backend::ProgramType::PositionColour);
  // The early returns leave the command without this program state; emitDrawCommands tests for it
  // before drawing.
  if (program == nullptr)
    return;
  auto* state = new (std::nothrow) backend::ProgramState(program);
  if (state == nullptr)
    return;
  // The node holds the state; the command only points at it.
  assignProgramState(state);
  // assignProgramState took the node's own reference, so the one from creation can go. The plain
  // pointer in the command stays valid while the node holds the state.
  state->dropReference();
  drawCommand.pipelineSetup.programState = state;
  const std::shared_ptr<backend::VertexLayout>& layout = state->readVertexLayout();
  const std::int32_t position = program->locateAttribute("a_position");
  const std::int32_t colour = program->locateAttribute("a_color");
  if (position >= 0)
    layout->defineAttribute("a_position", static_cast<std::uint64_t>(position), backend::VertexFormat::Float3,
                            0, false);
  if (colour >= 0)
    layout->defineAttribute("a_color", static_cast<std::uint64_t>(colour), backend::VertexFormat::Float4, 12,
                            false);
  // Three position floats fill bytes 0 to 11, which puts the four colour floats at offset 12 and
  // the next vertex at 28.
  layout->setStrideBytes(sizeof(CornerVertex));
  mvpPlace = state->locateUniform("u_MVPMatrix");
  drawCommand.drawKind = CustomCommand::DrawKind::Element;
  drawCommand.primitive = backend::PrimitiveKind::Triangle;
  // Two triangles that share the diagonal between corners 1 and 2 and wind the same way. The
  // numbers rely on the corner order written by assignContentExtent.
  const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  drawCommand.allocateIndexStorage(backend::IndexWidth::U16, 6, backend::BufferUpdate::Static);
  drawCommand.uploadIndices(indices, sizeof indices);
  drawCommand.indexDrawCount = 6;
  drawCommand.allocateVertexStorage(sizeof(CornerVertex), 4, backend::BufferUpdate::Static);
}

LayerColor::~LayerColor() = default;

LayerColor* LayerColor::make()
{
  return layerdetail::makePrepared<LayerColor>();
}

bool LayerColor::prepare()
{
  return prepareWithColour(ByteRGBA(0, 0, 0, 0), layerdetail::sceneExtent());
}

bool LayerColor::prepareWithColour(const ByteRGBA& value, const Extent2F& size)
{
  Node::assignContentExtent(layerdetail::sceneExtent());
  blendFunction = BlendFactors{backend::BlendFactor::SourceAlpha, backend::BlendFactor::OneMinusSourceAlpha};
  colour = shownColour = ByteRGB(value);
  opacity = shownOpacity = value.a;
  corners.fill(Vector2F(0.0f, 0.0f));
  // A virtual call: for a gradient it runs the gradient's version, which reads fields that
  // prepareWithColours has already stored.
  refreshColourState();
  assignContentExtent(size);
  return true;
}

void LayerColor::assignContentExtent(const Extent2F& size)
{
  corners[0] = Vector2F(0.0f, 0.0f);
  corners[1] = Vector2F(size.width, 0.0f);
  corners[2] = Vector2F(0.0f, size.height);
  corners[3] = Vector2F(size.width, size.height);
  Layer::assignContentExtent(size);
}

void LayerColor::refreshColourState()
{
  const Color4F flat(shownColour, static_cast<float>(shownOpacity) / 255.0f);
  for (CornerVertex& vertex : vertices)
    vertex.colour = flat;
}

void LayerColor::emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags)
{
  (void)flags;
  backend::ProgramState* state = drawCommand.pipelineSetup.programState;
  if (renderer == nullptr || state == nullptr)
    return;
  // A layer wholly outside the camera's view draws nothing: a long list of rows with backdrops then
  // costs the rows on screen, as its sprites and labels do.
  if (!renderer->isOnScreen(modelView, contentExtent))
    return;
  drawCommand.setOrderAndBlend(blendFunction, globalDepth);
  renderer->submitCommand(&drawCommand);
  Matrix4F projection;
  if (director != nullptr)
    projection = director->readTopMatrix(Director::Projection);
  // Gets the projection alone, since the corners below already have the model-view applied;
  // multiplying it in here as well would apply it twice.
  state->storeUniformValue(mvpPlace, projection.m, sizeof projection.m);
  // Corners go through the node's own model-view on the CPU: the layer draws in world space.
  for (std::size_t i = 0; i < corners.size(); ++i)
  {
    // Column-major layout with the translation in elements 12 to 14: a pure move by (10, 20) takes
    // the corner (5, 0) to (15, 20).
    const float* m = modelViewMatrix.m;
    const float x = corners[i].x;
    const float y = corners[i].y;
    const float z = positionZ;
    const float px = x * m[0] + y * m[4] + z * m[8] + m[12];
    const float py = x * m[1] + y * m[5] + z * m[9] + m[13];
    const float pz = x * m[2] + y * m[6] + z * m[10] + m[14];
    const float pw = x * m[3] + y * m[7] + z * m[11] + m[15];
    // A w of 0 cannot be divided by; the position is then kept undivided.
    vertices[i].position = pw != 0.0f ? Vector3F(px / pw, py / pw, pz / pw) : Vector3F(px, py, pz);
  }
  drawCommand.uploadVertices(vertices.data(), sizeof(CornerVertex) * vertices.size());
}

LayerGradient* LayerGradient::make()
{
  return layerdetail::makePrepared<LayerGradient>();
}

std::string LayerGradient::describe() const
{
  return "<LayerGradient | Tag = " + std::to_string(tag) + ">";
}

bool LayerGradient::prepare()
{
  return prepareWithColours(ByteRGBA(0, 0, 0, 255), ByteRGBA(0, 0, 0, 255), Vector2F(0.0f, -1.0f));
}

bool LayerGradient::prepareWithColours(const ByteRGBA& start, const ByteRGBA& end, const Vector2F& value)
{
  endColour = ByteRGB(end);
  endOpacity = end.a;
  startOpacity = start.a;
  direction = value;
  compressedInterpolation = true;
  // The start opacity travels in startOpacity, so the node's own opacity begins at 255; passing
  // start.a here would fade both ends by it.
  return prepareWithColour(ByteRGBA(ByteRGB(start), 255), layerdetail::sceneExtent());
}

void LayerGradient::assignEndColour(const ByteRGB& value)
{
  endColour = value;
  refreshColourState();
}

void LayerGradient::assignDirection(const Vector2F& value)
{
  direction = value;
  refreshColourState();
}

void LayerGradient::refreshColourState()
{
  // Paints the corners with the start colour first, which is what remains when the direction has
  // no length and the method returns early.
  LayerColor::refreshColourState();
  const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  if (!(length > 0.0f))
    return;
  Vector2F u(direction.x / length, direction.y / length);
  if (compressedInterpolation)
  {
    // Lengthens the unit direction so that the blend spans the rectangle exactly. For (0, -1) the
    // stretch is 1.414 and t becomes 0, 0, 1, 1: end colour along y = 0, start colour along the
    // opposite edge. Unstretched, t would run from about 0.146 to 0.854.
    const float stretch = 1.4142135f / (std::fabs(u.x) + std::fabs(u.y));
    u = Vector2F(u.x * stretch, u.y * stretch);
  }
  const float alpha = static_cast<float>(shownOpacity) / 255.0f;
  const Color4F s(shownColour, alpha * static_cast<float>(startOpacity) / 255.0f);
  const Color4F e(endColour, alpha * static_cast<float>(endOpacity) / 255.0f);
  const float c = 1.4142135f;
  const float d = 2.828427f;
  const float t[4] = {(u.x + u.y + c) / d, (c - u.x + u.y) / d, (u.x + c - u.y) / d, (c - u.x - u.y) / d};
  for (std::size_t i = 0; i < vertices.size(); ++i)
  {
    vertices[i].colour = Color4F(e.r + (s.r - e.r) * t[i], e.g + (s.g - e.g) * t[i], e.b + (s.b - e.b) * t[i],
                                 e.a + (s.a - e.a) * t[i]);
  }
}

} // namespace engine

/*
 * Collects coloured triangles and lines in two growable arrays, uploads them to vertex storage and
 * submits at most one command per array each time the node is drawn. make runs prepare, which
 * builds the program states and vertex layouts before any geometry is added. The add methods share
 * one pattern: reserve room, write past the current count, upload just that range, then raise the
 * count together with the command's draw count. Those two counts have to stay equal, since one
 * decides whether to draw and the other how much.
 */
#include "engine/scene/DrawNode.h"

#include "engine/render/Renderer.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/PrintLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

namespace engine
{

namespace drawnodedetail
{

// The unit vector, or zero for a zero-length one (coincident points must not make NaN corners).
Vector2F unitOrZero(const Vector2F& v)
{
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  return length > 0.0f ? Vector2F(v.x / length, v.y / length) : Vector2F(0.0f, 0.0f);
}

// Turns the vector a quarter turn without changing its length: (1, 0) becomes (0, 1). With y up,
// an edge of a counter-clockwise polygon turned this way points into the shape, and one of a
// clockwise polygon points out of it.
Vector2F perpendicular(const Vector2F& v)
{
  return Vector2F(-v.y, v.x);
}

} // namespace drawnodedetail

// assignLineWidth changes only the current width; the second copy is what eraseAll goes back to.
DrawNode::DrawNode(float width) : lineWidth(width), defaultLineWidth(width)
{
}

DrawNode::~DrawNode()
{
  // The arrays come from realloc, so free releases them; it accepts the null of an array that was
  // never allocated.
  std::free(triangleVertices);
  std::free(lineVertices);
  triangleVertices = nullptr;
  lineVertices = nullptr;
  if (triangleProgramState != nullptr)
    triangleProgramState->dropReference();
  if (lineProgramState != nullptr)
    lineProgramState->dropReference();
}

DrawNode* DrawNode::make(float width)
{
  DrawNode* node = new (std::nothrow) DrawNode(width);
  if (node == nullptr)
    return nullptr;
  if (!node->prepare())
  {
    // Gives up the creation reference instead of leaving it to the release pool, so a
    // half-prepared node never reaches the caller.
    node->dropReference();
    return nullptr;
  }
  node->deferRelease();
  return node;
}

bool DrawNode::prepare()
{
  blend = BlendFactors{backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha};
  if (!prepareProgramStates())
    return false;
  // Room for 170 whole triangles and 128 lines before the first growth.
  return reserveVertices(Triangles, 512) && reserveVertices(Lines, 256);
}

bool DrawNode::prepareProgramStates()
{
  backend::Program* program = backend::Program::standardProgram(backend::ProgramType::SoftShape);
  if (program == nullptr)
    return false;
  for (Buffer buffer : {Triangles, Lines})
  {
    backend::ProgramState*& state = buffer == Triangles ? triangleProgramState : lineProgramState;
    CustomCommand& command = buffer == Triangles ? triangleCommand : lineCommand;
    // A repeated prepare replaces the state, so the reference on the earlier one is dropped first.
    // If the allocation then fails the member is null, and the destructor does not drop the old
    // state a second time.
    if (state != nullptr)
      state->dropReference();
    state = new (std::nothrow) backend::ProgramState(program);
    if (state == nullptr)
      return false;
    command.pipelineSetup.programState = state;
    command.drawKind = CustomCommand::DrawKind::Array;
    command.primitive = buffer == Triangles ? backend::PrimitiveKind::Triangle : backend::PrimitiveKind::Line;
    describeCommandLayout(command);
  }
  return true;
}

// Describes FlatVertex to the program: 8 bytes of position at 0, 4 colour bytes at 8 and 8 bytes
// of texture coordinate at 12, 20 in all. The offsets are written by hand and must change with the
// struct. The colour is normalised, so byte 255 reads as 1.0 in the program.
void DrawNode::describeCommandLayout(CustomCommand& command)
{
  backend::ProgramState* state = command.pipelineSetup.programState;
  const backend::Program* program = state->readProgram();
  const std::shared_ptr<backend::VertexLayout>& layout = state->readVertexLayout();
  const auto define =
      [&](const char* name, backend::VertexFormat format, std::uint64_t offset, bool normalise)
  {
    const std::int32_t location = program->locateAttribute(name);
    // An attribute the program does not have gets a negative location and is left out of the
    // layout.
    if (location >= 0)
      layout->defineAttribute(name, static_cast<std::uint64_t>(location), format, offset, normalise);
  };
  define("a_position", backend::VertexFormat::Float2, 0, false);
  define("a_texCoord", backend::VertexFormat::Float2, 12, false);
  define("a_color", backend::VertexFormat::UByte4, 8, true);
  layout->setStrideBytes(sizeof(FlatVertex));
}

// Makes room for n more vertices but leaves the count alone; the caller raises it after writing. A
// growth may move the array, so pointers into it, including those from readTriangleVertices and
// readLineVertices, must be taken again afterwards.
bool DrawNode::reserveVertices(Buffer buffer, std::int32_t n)
{
  std::int32_t& capacity = buffer == Triangles ? triangleCapacity : lineCapacity;
  const std::int32_t count = buffer == Triangles ? triangleCount : lineCount;
  FlatVertex*& vertices = buffer == Triangles ? triangleVertices : lineVertices;
  CustomCommand& command = buffer == Triangles ? triangleCommand : lineCommand;
  if (n < 0)
    return false;
  if (static_cast<std::int64_t>(capacity) >= static_cast<std::int64_t>(count) + n)
    return true;
  // At least doubles the capacity, so many small adds cause few reallocations. With 512 slots, 510
  // used and 6 wanted, 516 do not fit and the array grows to 1024; a request for 3000 would grow
  // it to 3512. The sum is 64-bit so that the limit check below sees the true value.
  const std::int64_t grown = static_cast<std::int64_t>(capacity) + std::max(capacity, n);
  // A failed or impossible growth keeps the geometry there is and adds none.
  if (grown > std::numeric_limits<std::int32_t>::max() / static_cast<std::int64_t>(sizeof(FlatVertex)))
  {
    printLog("DrawNode: %lld vertices are more than a buffer can hold", static_cast<long long>(grown));
    return false;
  }
  // The result goes to a temporary because a failed realloc returns null and leaves the old block
  // valid; writing it straight to the member would lose the geometry.
  auto* moved =
      static_cast<FlatVertex*>(std::realloc(vertices, static_cast<std::size_t>(grown) * sizeof(FlatVertex)));
  if (moved == nullptr)
  {
    printLog("DrawNode: no memory for %lld vertices", static_cast<long long>(grown));
    return false;
  }
  vertices = moved;
  capacity = static_cast<std::int32_t>(grown);
  // The storage is set up again at the new size, so the whole array is sent, earlier vertices
  // included. Adds that fit send only their own range.
  command.allocateVertexStorage(sizeof(FlatVertex), static_cast<std::size_t>(capacity),
                                backend::BufferUpdate::Static);
  command.uploadVertices(vertices, static_cast<std::size_t>(capacity) * sizeof(FlatVertex));
  // The draw range covers what was added, not the new room.
  command.vertexDrawStart = 0;
  command.vertexDrawCount = static_cast<std::uint64_t>(count);
  return true;
}

void DrawNode::addLine(const Vector2F& from, const Vector2F& to, const Color4F& colour)
{
  if (!reserveVertices(Lines, 2))
    return;
  const ByteRGBA bytes(colour);
  // Taken after the reservation, which may have moved the array.
  FlatVertex* at = lineVertices + lineCount;
  at[0] = FlatVertex{from, bytes, Vector2F(0.0f, 0.0f)};
  at[1] = FlatVertex{to, bytes, Vector2F(0.0f, 0.0f)};
  lineCommand.uploadVertexRange(at, static_cast<std::size_t>(lineCount) * sizeof(FlatVertex),
                                2 * sizeof(FlatVertex));
  lineCount += 2;
  lineCommand.vertexDrawStart = 0;
  lineCommand.vertexDrawCount = static_cast<std::uint64_t>(lineCount);
}

void DrawNode::addPolygon(const Vector2F* points, std::int32_t count, const Color4F& fillColour,
                          float borderWidth, const Color4F& borderColour)
{
  // A border that is invisible, by width or by alpha, costs no vertices.
  const bool outline = borderWidth > 0.0f && borderColour.a > 0.0f;
  if (points == nullptr || count < (outline ? 2 : 3))
    return;
  const std::int64_t n = count;
  // The fan takes n - 2 triangles and the border two for each of the n edges, 3n - 2 together. A
  // bordered square needs 2 + 8 = 10 triangles, or 30 vertices; two points with a border need 4
  // triangles, all of them border. This total must match what the loops below write.
  const std::int64_t triangles = outline ? 3 * n - 2 : n - 2;
  const std::int64_t needed = 3 * triangles;
  if (needed > std::numeric_limits<std::int32_t>::max() / 2)
  {
    printLog("DrawNode: a polygon of %d points is more than a buffer can hold", count);
    return;
  }
  if (!reserveVertices(Triangles, static_cast<std::int32_t>(needed)))
    return;
  FlatVertex* const start = triangleVertices + triangleCount;
  FlatVertex* at = start;
  const ByteRGBA fill(fillColour);
  const Vector2F none(0.0f, 0.0f);
  // Every fan triangle starts at points[0]: a square gives (0, 1, 2) and (0, 2, 3). With two
  // points the loop does not run.
  for (std::int64_t i = 0; i + 2 < n; ++i)
  {
    *at++ = FlatVertex{points[0], fill, none};
    *at++ = FlatVertex{points[i + 1], fill, none};
    *at++ = FlatVertex{points[i + 2], fill, none};
  }
  if (outline)
  {
    std::vector<Vector2F> offsets(static_cast<std::size_t>(n));
    std::vector<Vector2F> normals(static_cast<std::size_t>(n));
    // Finds for each corner the mitre offset: the vector whose projection on both adjoining edge
    // normals is 1, so that the band keeps its width along both edges. Normals (0, 1) and (-1, 0)
    // give join 1 and offset (-1, 1); for a corner at (10, 0) and borderWidth 2 the band corners
    // are (12, -2) and (8, 2). If one neighbour coincides with the corner, its normal is zero,
    // join is 1 and the offset is the other edge's normal.
    for (std::int64_t i = 0; i < n; ++i)
    {
      const Vector2F& prev = points[(i - 1 + n) % n];
      const Vector2F& cur = points[i];
      const Vector2F& next = points[(i + 1) % n];
      const Vector2F a =
          drawnodedetail::unitOrZero(drawnodedetail::perpendicular(Vector2F(cur.x - prev.x, cur.y - prev.y)));
      const Vector2F b =
          drawnodedetail::unitOrZero(drawnodedetail::perpendicular(Vector2F(next.x - cur.x, next.y - cur.y)));
      const float join = a.dotWith(b) + 1.0f;
      // A corner that turns straight back (two points) has no mitre: the band keeps the edge normal.
      offsets[static_cast<std::size_t>(i)] =
          std::fabs(join) > 1e-6f ? Vector2F((a.x + b.x) / join, (a.y + b.y) / join) : b;
      normals[static_cast<std::size_t>(i)] = b;
    }
    const ByteRGBA border(borderColour);
    // Each edge becomes a quad of two triangles sharing the diagonal innerI to outerJ.
    // Neighbouring quads use the same corner offsets, so they meet without a gap. Which side is
    // called inner depends on the winding, but the band is symmetric. The texture coordinate runs
    // from -normal to normal across it, passing zero on the edge line itself.
    for (std::int64_t i = 0; i < n; ++i)
    {
      const std::int64_t j = (i + 1) % n;
      const Vector2F& offsetI = offsets[static_cast<std::size_t>(i)];
      const Vector2F& offsetJ = offsets[static_cast<std::size_t>(j)];
      const Vector2F& normal = normals[static_cast<std::size_t>(i)];
      const Vector2F inward(-normal.x, -normal.y);
      const Vector2F innerI(points[i].x - offsetI.x * borderWidth, points[i].y - offsetI.y * borderWidth);
      const Vector2F outerI(points[i].x + offsetI.x * borderWidth, points[i].y + offsetI.y * borderWidth);
      const Vector2F innerJ(points[j].x - offsetJ.x * borderWidth, points[j].y - offsetJ.y * borderWidth);
      const Vector2F outerJ(points[j].x + offsetJ.x * borderWidth, points[j].y + offsetJ.y * borderWidth);
      *at++ = FlatVertex{innerI, border, inward};
      *at++ = FlatVertex{innerJ, border, inward};
      *at++ = FlatVertex{outerJ, border, normal};
      *at++ = FlatVertex{innerI, border, inward};
      *at++ = FlatVertex{outerI, border, normal};
      *at++ = FlatVertex{outerJ, border, normal};
    }
  }
  // The byte offset uses the count from before this polygon, so the upload has to come before the
  // increment.
  triangleCommand.uploadVertexRange(start, static_cast<std::size_t>(triangleCount) * sizeof(FlatVertex),
                                    static_cast<std::size_t>(needed) * sizeof(FlatVertex));
  triangleCount += static_cast<std::int32_t>(needed);
  triangleCommand.vertexDrawStart = 0;
  triangleCommand.vertexDrawCount = static_cast<std::uint64_t>(triangleCount);
}

void DrawNode::addFilledRect(const Vector2F& origin, const Vector2F& destination, const Color4F& colour)
{
  // The corners go round the rectangle, not across it, as the fan requires. Swapped origin and
  // destination give the same area.
  const Vector2F corners[4] = {origin, Vector2F(destination.x, origin.y), destination,
                               Vector2F(origin.x, destination.y)};
  addPolygon(corners, 4, colour, 0.0f, Color4F(0.0f, 0.0f, 0.0f, 0.0f));
}

void DrawNode::eraseAll()
{
  // The capacities and arrays stay, so refilling the node needs no allocation until it outgrows
  // them. A width set by assignLineWidth has to be assigned again afterwards.
  triangleCount = 0;
  lineCount = 0;
  triangleCommand.vertexDrawCount = 0;
  lineCommand.vertexDrawCount = 0;
  lineWidth = defaultLineWidth;
}

void DrawNode::assignDrawUniforms(const Matrix4F& modelView, CustomCommand& command)
{
  backend::ProgramState* state = command.pipelineSetup.programState;
  if (state == nullptr)
    return;
  Matrix4F mvp;
  if (director != nullptr)
    mvp = director->readTopMatrix(Director::Projection);
  // Projection times model-view, so a vertex goes through the model-view matrix first.
  mvp = Matrix4F::concatenate(mvp, modelView);
  state->storeUniformValue(state->locateUniform("u_MVPMatrix"), mvp.m, sizeof mvp.m);
  // Maps 0 to 255 onto 0 to 1, so 51 gives 0.2. As a uniform it fades everything without touching
  // the stored vertices.
  const float alpha = static_cast<float>(shownOpacity) / 255.0f;
  state->storeUniformValue(state->locateUniform("u_alpha"), &alpha, sizeof alpha);
}

void DrawNode::submitBuffer(Renderer* renderer, const Matrix4F& modelView, CustomCommand& command)
{
  const bool straightAlpha =
      blend == BlendFactors{backend::BlendFactor::SourceAlpha, backend::BlendFactor::OneMinusSourceAlpha};
  // The program premultiplies its output, so anything but straight alpha blends as premultiplied.
  command.setOrderAndBlend(
      straightAlpha ? blend
                    : BlendFactors{backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha},
      command.globalOrder);
  assignDrawUniforms(modelView, command);
  // One width serves the whole line buffer: the value current at drawing time applies to earlier
  // lines too.
  if (&command == &lineCommand)
    command.lineWidth = lineWidth;
  command.assignGlobalOrder(globalDepth);
  renderer->submitCommand(&command);
}

void DrawNode::emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags)
{
  (void)flags;
  if (renderer == nullptr)
    return;
  // Triangles are submitted before lines, whatever order they were added in, and an empty buffer
  // submits nothing.
  if (triangleCount != 0)
    submitBuffer(renderer, modelView, triangleCommand);
  if (lineCount != 0)
    submitBuffer(renderer, modelView, lineCommand);
}

} // namespace engine

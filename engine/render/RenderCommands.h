// The units of work that drawing nodes hand to the renderer: the command family and the group
// command manager. Nodes own their commands and refill them every frame; the renderer keeps only
// pointers until the queue holding them has been drawn.
#pragma once

#include "engine/foundation/Matrix4F.h"
#include "engine/render/BlendFactors.h"
#include "engine/render/VertexRecords.h"
#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine
{

namespace backend
{
class Buffer;
class TextureBackend;
} // namespace backend

class Renderer;
class Texture2D;

class RenderCommand
{
public:
  enum class Kind : std::int32_t
  {
    Unset = 0,
    Quad = 1,
    Custom = 2,
    Group = 3,
    Mesh = 4,
    Triangles = 5,
    Callback = 6,
    CaptureScreen = 7,
  };

  // The node flag that asks for 3D drawing.
  static constexpr std::uint32_t renderAs3DFlag = 8;

  RenderCommand() = default;
  virtual ~RenderCommand() = default;

  void assignGlobalOrder(float order) { globalOrder = order; }
  // Sets the order; with the 3D flag, the depth in the visiting camera's view (kept when none is
  // visiting) and the 3D mark; otherwise clears both.
  void prepare(float order, const Matrix4F& modelView, std::uint32_t flags);

  Kind type = Kind::Unset;
  float globalOrder = 0.0f;
  bool transparent = true;
  bool skipBatching = false;
  bool is3D = false;
  float depth = 0.0f;
  Matrix4F modelView;
  backend::PipelineSetup pipelineSetup;

protected:
  RenderCommand(const RenderCommand&) = default;
  RenderCommand& operator=(const RenderCommand&) = default;
};

class CustomCommand : public RenderCommand
{
public:
  enum class DrawKind : std::int32_t
  {
    Array = 0,
    Element = 1,
  };

  CustomCommand();
  // Copies every field but the plain callable, holding the buffers too.
  CustomCommand(const CustomCommand& other);
  CustomCommand& operator=(const CustomCommand&) = delete;
  ~CustomCommand() override;

  void setOrderAndBlend(const BlendFactors& blend, float order);
  void allocateVertexStorage(std::size_t vertexSize, std::size_t capacity, backend::BufferUpdate update);
  void allocateIndexStorage(backend::IndexWidth width, std::size_t capacity, backend::BufferUpdate update);
  // Each refuses, with a log line, a write beyond its buffer (or without one).
  void uploadVertices(const void* bytes, std::size_t length);
  void uploadIndices(const void* bytes, std::size_t length);
  void uploadVertexRange(const void* bytes, std::size_t byteOffset, std::size_t length);
  void assignVertexBuffer(backend::Buffer* buffer);
  void assignIndexBuffer(backend::Buffer* buffer, backend::IndexWidth width);

  backend::Buffer* readVertexBuffer() const { return vertexBuffer; }
  backend::Buffer* readIndexBuffer() const { return indexBuffer; }

  std::function<void()> callable;
  std::uint64_t vertexDrawStart = 0;
  std::uint64_t vertexDrawCount = 0;
  std::uint64_t indexDrawOffset = 0;
  std::uint64_t indexDrawCount = 0;
  DrawKind drawKind = DrawKind::Element;
  backend::PrimitiveKind primitive = backend::PrimitiveKind::Triangle;
  backend::IndexWidth indexWidth = backend::IndexWidth::U16;
  float lineWidth = 0.0f;
  std::uint64_t indexSize = 0;
  std::uint64_t vertexCapacity = 0;
  std::uint64_t indexCapacity = 0;
  std::function<void()> beforeCallable;
  std::function<void()> afterCallable;

private:
  backend::Buffer* vertexBuffer = nullptr;
  backend::Buffer* indexBuffer = nullptr;
};

// A custom command drawn among the 3D parts.
class MeshCommand : public CustomCommand
{
public:
  MeshCommand();
  // Sets the order, the visiting camera's depth of the model-view (when one visits) and stores the matrix.
  void prepare(float order, const Matrix4F& modelViewValue);
  void prepare(float order) { assignGlobalOrder(order); }
};

class TrianglesCommand : public RenderCommand
{
public:
  struct Triangles
  {
    const ColourTexVertex* vertices = nullptr;
    const std::uint16_t* indices = nullptr;
    std::uint32_t vertexCount = 0;
    std::uint32_t indexCount = 0;
  };

  TrianglesCommand();

  // The pipeline setup must already name a program state. Recomputes the material id only when
  // texture, program type or blend factors changed.
  void prepare(float order, const Texture2D* texture, const BlendFactors& blend, const Triangles& geometry,
               const Matrix4F& modelViewValue, std::uint32_t flags);

  std::uint32_t materialId = 0;
  Triangles triangles;
  // Set by quad commands: the indices describe runs of at most QuadCommand::maxQuads quads, each run
  // numbering its vertices from 0, so the renderer draws a longer quad list run by run.
  bool indexedAsQuadRuns = false;
  Matrix4F modelView;
  backend::BlendFactor sourceFactor = backend::BlendFactor::One;
  backend::BlendFactor destinationFactor = backend::BlendFactor::Zero;
  std::int64_t programType = static_cast<std::int64_t>(backend::ProgramType::Custom);
  backend::TextureBackend* texture = nullptr;
};

// A triangles command over an array of quads, drawn through the process-wide quad index list.
class QuadCommand : public TrianglesCommand
{
public:
  // The largest quad count the shared 16-bit index list describes: one run of a quad list.
  static constexpr std::uint32_t maxQuads = 65536 / 6;
  // The most quads one command takes: their vertex and index counts must fit 32 bits.
  static constexpr std::uint32_t maxCommandQuads = 0xFFFFFFFFu / 6;

  QuadCommand() = default;
  QuadCommand(const QuadCommand&) = delete;
  QuadCommand& operator=(const QuadCommand&) = delete;
  ~QuadCommand() override;

  // Any number of quads up to maxCommandQuads: beyond maxQuads the index list covers the first run
  // and the renderer draws the quads run by run (more are refused with a log line and draw nothing).
  void prepareQuads(float order, const Texture2D* texture, const BlendFactors& blend,
                    const ColourTexQuad* quads, std::uint32_t quadCount, const Matrix4F& modelViewValue,
                    std::uint32_t flags);

  std::int32_t readIndexCapacity() const { return indexCapacity; }
  static std::int32_t readSharedIndexCapacity();
  static const std::uint16_t* readSharedIndices();
  // The next command makes the shared list anew, as the first one in the process does; the present
  // list lives on for the commands that still point into it. For tests of the list's growth.
  static void startSharedIndicesAfresh();

private:
  bool growSharedIndices(std::int32_t requested);

  std::int32_t indexCapacity = -1;
  // Shared lists this command replaced while earlier commands may still point into them.
  std::vector<std::unique_ptr<std::uint16_t[]>> ownedIndexArrays;
};

// Hands out render-queue ids for group commands, reusing released ids last-in first-out.
class GroupCommandManager : public Ref
{
public:
  explicit GroupCommandManager(Renderer& rendererValue) : renderer(rendererValue) {}

  std::int32_t takeQueueId();
  void releaseQueueId(std::int32_t id) { releasedIds.push_back(id); }

private:
  Renderer& renderer;
  std::vector<std::int32_t> releasedIds;
};

// Opens a render queue of its own, drawn in place when the command executes.
class GroupCommand : public RenderCommand
{
public:
  explicit GroupCommand(Renderer& renderer);
  GroupCommand(const GroupCommand&) = delete;
  GroupCommand& operator=(const GroupCommand&) = delete;
  ~GroupCommand() override;

  // Sets the order, gives the id back and takes one again (the same one).
  void resetWithOrder(float order);
  std::int32_t readQueueId() const { return queueId; }

private:
  GroupCommandManager& manager;
  std::int32_t queueId;
};

class CallbackCommand : public RenderCommand
{
public:
  CallbackCommand() { type = Kind::Callback; }
  void prepare(float order) { assignGlobalOrder(order); }
  void run()
  {
    if (callable)
      callable();
  }

  std::function<void()> callable;
};

class CaptureScreenCallbackCommand : public RenderCommand
{
public:
  using Callable = std::function<void(const unsigned char*, std::int32_t, std::int32_t)>;

  CaptureScreenCallbackCommand() { type = Kind::CaptureScreen; }

  Callable callable;
};

} // namespace engine

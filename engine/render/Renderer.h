// The per-frame collector and executor of render commands: queues sorted by global order and depth,
// triangles merged by material into staging buffers, everything else drawn in place through the
// backend command buffer. Main thread only.
#pragma once

#include "engine/foundation/Colour.h"
#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Matrix4F.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/VertexRecords.h"
#include "engine/render/backend/Types.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine
{

namespace backend
{
class Buffer;
class CommandBuffer;
class DepthStencilState;
class RenderPipeline;
} // namespace backend

// A bit set of the targets a clear touches.
enum class ClearFlag : std::uint32_t
{
  None = 0,
  Colour = 1,
  Depth = 2,
  Stencil = 4,
  All = 7,
};

constexpr ClearFlag operator|(ClearFlag a, ClearFlag b)
{
  return static_cast<ClearFlag>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool hasFlag(ClearFlag set, ClearFlag flag)
{
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

// The commands of one render queue in five parts, drawn in part order.
class DrawQueue
{
public:
  enum class Part : std::int32_t
  {
    BelowZero = 0,
    Opaque3D = 1,
    Transparent3D = 2,
    AtZero = 3,
    AboveZero = 4,
  };

  void push(RenderCommand* command);
  // Global order ascending below and above zero, depth descending (farthest first) for
  // transparent 3D; stable, so equal keys keep submission order.
  void sort();
  void clear();
  const std::vector<RenderCommand*>& part(Part which) const { return parts[static_cast<std::size_t>(which)]; }

private:
  std::array<std::vector<RenderCommand*>, 5> parts;
};

class Renderer
{
public:
  static constexpr std::uint32_t stagingVertexCapacity = 65536;
  static constexpr std::uint32_t stagingIndexCapacity = 98304;

  struct TriangleBatch
  {
    TrianglesCommand* command = nullptr;
    std::uint32_t indexCount = 0;
    std::uint32_t firstIndex = 0;
  };

  struct DepthCullState
  {
    bool depthTest = false;
    bool depthWrite = false;
    backend::FaceCulling cullMode = backend::FaceCulling::None;
  };

  Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer();

  // Takes the first staging-buffer pair, a command buffer and the render pipeline from the device.
  void prepareDevice();

  void openFrame();
  // Queues a clear of the flagged targets at the given global order.
  void clear(ClearFlag flags, const Color4F& colour, float depth, std::uint32_t stencil, float globalOrder);
  // Sorts and executes everything queued, then empties every queue.
  void drawQueuedCommands();
  void closeFrame();

  void submitCommand(RenderCommand* command);
  void enterQueue(std::int32_t queueId) { queueIdStack.push_back(queueId); }
  void leaveQueue();
  std::int32_t makeRenderQueue();
  GroupCommandManager& readGroupCommandManager() { return *groupCommandManager; }

  void enableDepthTest(bool on);
  void enableDepthWrite(bool on) { depthStencilSetup.depthWrite = on; }
  void chooseDepthComparison(backend::CompareRule rule) { depthStencilSetup.depthCompare = rule; }
  bool depthTestEnabled() const { return depthStencilSetup.depthTest; }
  bool depthWriteEnabled() const { return depthStencilSetup.depthWrite; }
  backend::CompareRule depthComparison() const { return depthStencilSetup.depthCompare; }

  void enableStencilTest(bool on);
  void chooseStencilComparison(backend::CompareRule rule, std::uint32_t reference, std::uint32_t readMask);
  void chooseStencilActions(backend::StencilAction stencilFail, backend::StencilAction depthFail,
                            backend::StencilAction pass);
  void assignStencilWriteMask(std::uint32_t mask);
  bool stencilTestEnabled() const { return depthStencilSetup.stencilTest; }
  backend::CompareRule stencilComparison() const { return depthStencilSetup.frontFace.compare; }
  backend::StencilAction stencilFailAction() const { return depthStencilSetup.frontFace.stencilFailAction; }
  backend::StencilAction stencilDepthFailAction() const
  {
    return depthStencilSetup.frontFace.depthFailAction;
  }
  backend::StencilAction stencilPassAction() const { return depthStencilSetup.frontFace.passAction; }
  std::uint32_t stencilReadMask() const { return depthStencilSetup.frontFace.readMask; }
  std::uint32_t stencilWriteMask() const { return depthStencilSetup.frontFace.writeMask; }
  std::uint32_t stencilReference() const { return stencilReferenceValue; }

  void enableScissorTest(bool on) { scissorTest = on; }
  bool scissorTestEnabled() const { return scissorTest; }
  void assignScissorRect(float x, float y, float width, float height);
  const std::array<float, 4>& scissorRect() const { return scissor; }

  void assignViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

  // Whether a node's content rectangle under the model-view may be visible to the visiting camera.
  bool isOnScreen(const Matrix4F& modelView, const Extent2F& contentSize) const;

  const backend::PassSetup& readPassSetup() const { return passSetup; }
  const Color4F& readClearColour() const { return clearColour; }
  std::size_t readStagingPairCount() const { return bufferPool.vertexBuffers.size(); }
  std::int32_t readStagingPairIndex() const { return bufferPool.pairIndex; }
  std::size_t readDepthStencilStateCount() const { return depthStencilStates.size(); }

  // Set directly by the 3D pass code and changed by the renderer around the 3D parts and groups.
  backend::FaceCulling cullMode = backend::FaceCulling::None;
  backend::FrontFaceWinding winding = backend::FrontFaceWinding::CounterClockwise;

  // Draw calls issued and vertices (indices for indexed draws) drawn since last zeroed.
  std::uint32_t drawnBatches = 0;
  std::uint32_t drawnVertices = 0;

private:
  struct BatchBufferPool
  {
    std::int32_t pairIndex = 0;
    std::vector<backend::Buffer*> vertexBuffers;
    std::vector<backend::Buffer*> indexBuffers;

    bool appendPair();
    void release();
  };

  void drawQueue(DrawQueue& queue);
  void executeCommand(RenderCommand* command);
  // A stretch of one triangles command's geometry: the whole of it, or one run of a long quad list.
  struct TrianglesRun
  {
    TrianglesCommand* command = nullptr;
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t indexCount = 0;
  };

  void queueTriangles(TrianglesCommand* command);
  void queueQuadRuns(TrianglesCommand* command);
  void queueRun(const TrianglesRun& run);
  void startNextStagingPair();
  void drawGroup(GroupCommand* command);
  void drawCustom(CustomCommand* command);
  void applyPipeline(const backend::PipelineSetup& pipelineSetup);
  void openPassForDraw();
  void flushTriangles();
  void moveToNextStagingPair();
  void pushDepthCullState();
  void popDepthCullState();
  void runClear(ClearFlag flags, const Color4F& colour, float depth, std::uint32_t stencil);

  backend::RenderPipeline* renderPipeline = nullptr;
  std::array<std::int32_t, 4> viewport = {0, 0, 0, 0};
  std::deque<std::int32_t> queueIdStack;
  // A deque keeps queue references valid when a group command makes a queue while one is drawn.
  std::deque<DrawQueue> queues;
  std::vector<TrianglesRun> queuedTriangles;
  std::vector<ColourTexVertex> vertexStaging;
  std::vector<std::uint16_t> indexStaging;
  backend::Buffer* currentVertexBuffer = nullptr;
  backend::Buffer* currentIndexBuffer = nullptr;
  BatchBufferPool bufferPool;
  backend::CommandBuffer* commandBuffer = nullptr;
  backend::PassSetup passSetup;
  backend::DepthStencilSetup depthStencilSetup;
  std::vector<TriangleBatch> batches;
  std::uint32_t totalVertices = 0;
  std::uint32_t totalIndices = 0;
  std::uint32_t queuedVertices = 0;
  std::uint32_t queuedIndices = 0;
  std::uint32_t filledIndices = 0;
  std::uint32_t filledVertices = 0;
  GroupCommandManager* groupCommandManager = nullptr;
  std::uint32_t stencilReferenceValue = 0;
  std::array<float, 4> scissor = {0, 0, 0, 0};
  bool scissorTest = false;
  std::deque<DepthCullState> stateStack;
  std::unordered_map<backend::DepthStencilSetup, backend::DepthStencilState*, backend::DepthStencilSetupHash>
      depthStencilStates;
  Color4F clearColour;
  // Clears queued since the last draw; freed once the queues holding them have been drawn.
  std::vector<std::unique_ptr<CallbackCommand>> clearCommands;
};

} // namespace engine

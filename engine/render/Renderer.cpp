/*
 * Takes submitted commands into numbered queues, sorts them and turns them into backend draws. A
 * command lands in the queue on top of queueIdStack; drawQueuedCommands draws queue 0, and group
 * commands lead from there into other queues. Triangles commands wait in queuedTriangles until
 * flushTriangles copies them into the current staging buffers and merges neighbours of equal
 * material into batches. A flush uses the pass, depth and cull settings in force when it runs, so
 * waiting triangles must be flushed before another kind of draw or a change of those settings.
 * Without the command buffer made by prepareDevice, queued commands are dropped.
 */
#include "engine/render/Renderer.h"

#include "engine/foundation/Box2F.h"
#include "engine/render/RenderView.h"
#include "engine/render/backend/Buffer.h"
#include "engine/render/backend/CommandBuffer.h"
#include "engine/render/backend/DepthStencilState.h"
#include "engine/render/backend/Device.h"
#include "engine/render/backend/LogLine.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/RenderPipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine
{
namespace
{

constexpr std::size_t initialBatchCapacity = 500;
constexpr std::size_t vertexBytes = sizeof(ColourTexVertex);

} // namespace

// Only commands of global order 0 are split by is3D; a 3D command of order -1 or 2 goes among the
// ordered parts. The part is chosen once, so order, is3D and transparent must be set before
// submission.
void DrawQueue::push(RenderCommand* command)
{
  Part target = Part::AtZero;
  if (command->globalOrder < 0.0f)
    target = Part::BelowZero;
  else if (command->globalOrder > 0.0f)
    target = Part::AboveZero;
  else if (command->is3D)
    target = command->transparent ? Part::Transparent3D : Part::Opaque3D;
  parts[static_cast<std::size_t>(target)].push_back(command);
}

// Parts 0 and 4 go by rising global order, and equal orders keep their submission order. Part 2
// goes by falling depth, so that far surfaces are drawn before the nearer ones that blend over
// them. The other parts are drawn as submitted.
void DrawQueue::sort()
{
  const auto byOrder = [](const RenderCommand* a, const RenderCommand* b)
  { return a->globalOrder < b->globalOrder; };
  std::stable_sort(parts[0].begin(), parts[0].end(), byOrder);
  std::stable_sort(parts[4].begin(), parts[4].end(), byOrder);
  std::stable_sort(parts[2].begin(), parts[2].end(),
                   [](const RenderCommand* a, const RenderCommand* b) { return a->depth > b->depth; });
}

void DrawQueue::clear()
{
  for (auto& part : parts)
    part.clear();
}

// Adds both buffers or neither, so the two vectors stay equally long and one pairIndex serves
// both.
bool Renderer::BatchBufferPool::appendPair()
{
  backend::Device* device = backend::Device::singleton();
  if (!device)
    return false;
  backend::Buffer* vertexBuffer = device->makeBuffer(
      stagingVertexCapacity * vertexBytes, backend::BufferRole::Vertex, backend::BufferUpdate::Dynamic);
  if (!vertexBuffer)
    return false;
  backend::Buffer* indexBuffer =
      device->makeBuffer(stagingIndexCapacity * sizeof(std::uint16_t), backend::BufferRole::Index,
                         backend::BufferUpdate::Dynamic);
  if (!indexBuffer)
  {
    vertexBuffer->dropReference();
    return false;
  }
  vertexBuffers.push_back(vertexBuffer);
  indexBuffers.push_back(indexBuffer);
  return true;
}

void Renderer::BatchBufferPool::release()
{
  for (backend::Buffer* buffer : vertexBuffers)
    buffer->dropReference();
  for (backend::Buffer* buffer : indexBuffers)
    buffer->dropReference();
  vertexBuffers.clear();
  indexBuffers.clear();
  pairIndex = 0;
}

Renderer::Renderer()
    : vertexStaging(stagingVertexCapacity), indexStaging(stagingIndexCapacity), batches(initialBatchCapacity)
{
  // Queue 0 and its id must exist before the first submission: submitCommand reads the top of the
  // stack unchecked.
  queueIdStack.push_back(0);
  queues.emplace_back();
  queuedTriangles.reserve(64);
  groupCommandManager = new GroupCommandManager(*this);
}

Renderer::~Renderer()
{
  groupCommandManager->dropReference();
  if (commandBuffer)
    commandBuffer->dropReference();
  if (renderPipeline)
    renderPipeline->dropReference();
  bufferPool.release();
  for (auto& entry : depthStencilStates)
    entry.second->dropReference();
}

// May be called again: what already exists is kept, and only what is still lacking is made.
void Renderer::prepareDevice()
{
  backend::Device* device = backend::Device::singleton();
  if (!device)
  {
    backend::logLine("Renderer: no graphics device; nothing will be drawn");
    return;
  }
  if (bufferPool.vertexBuffers.empty() && bufferPool.appendPair())
  {
    currentVertexBuffer = bufferPool.vertexBuffers[0];
    currentIndexBuffer = bufferPool.indexBuffers[0];
  }
  if (!commandBuffer)
    commandBuffer = device->makeCommandBuffer();
  if (!renderPipeline)
    renderPipeline = device->makeRenderPipeline();
  if (commandBuffer)
    commandBuffer->assignRenderPipeline(renderPipeline);
}

void Renderer::openFrame()
{
  if (commandBuffer)
    commandBuffer->openFrame();
}

void Renderer::closeFrame()
{
  if (commandBuffer)
    commandBuffer->closeFrame();
  // The end of the frame rewinds to the first pair. drawQueuedCommands leaves the totals alone, so
  // several calls within one frame write to separate ranges of the buffers.
  bufferPool.pairIndex = 0;
  currentVertexBuffer = bufferPool.vertexBuffers.empty() ? nullptr : bufferPool.vertexBuffers[0];
  currentIndexBuffer = bufferPool.indexBuffers.empty() ? nullptr : bufferPool.indexBuffers[0];
  totalVertices = 0;
  totalIndices = 0;
}

void Renderer::clear(ClearFlag flags, const Color4F& colour, float depth, std::uint32_t stencil,
                     float globalOrder)
{
  // A clear takes effect at its global order, not at this call. Queues hold bare pointers, so
  // clearCommands owns the command until drawQueuedCommands has emptied them, and the arguments
  // are captured by value to last as long.
  auto command = std::make_unique<CallbackCommand>();
  command->prepare(globalOrder);
  command->callable = [this, flags, colour, depth, stencil] { runClear(flags, colour, depth, stencil); };
  submitCommand(command.get());
  clearCommands.push_back(std::move(command));
}

void Renderer::runClear(ClearFlag flags, const Color4F& colour, float depth, std::uint32_t stencil)
{
  // A pass opened and closed without a draw carries out the clears alone. The setup is local:
  // passSetup lends its targets, but its own clear flags and tests stay unchanged for later draws.
  backend::PassSetup setup;
  if (hasFlag(flags, ClearFlag::Colour))
  {
    clearColour = colour;
    setup.clearColour[0] = colour.r;
    setup.clearColour[1] = colour.g;
    setup.clearColour[2] = colour.b;
    setup.clearColour[3] = colour.a;
    setup.clearsColour = true;
    setup.colourTarget = passSetup.colourTarget;
  }
  if (hasFlag(flags, ClearFlag::Depth))
  {
    setup.clearDepth = depth;
    setup.clearsDepth = true;
    setup.depthTestEnabled = true;
    setup.depthTarget = passSetup.depthTarget;
  }
  if (hasFlag(flags, ClearFlag::Stencil))
  {
    setup.clearStencil = static_cast<float>(stencil);
    setup.clearsStencil = true;
    setup.stencilTestEnabled = true;
    setup.stencilTarget = passSetup.stencilTarget;
  }
  commandBuffer->openRenderPass(setup);
  commandBuffer->closeRenderPass();
}

void Renderer::submitCommand(RenderCommand* command)
{
  if (!command)
    return;
  const std::int32_t id = queueIdStack.back();
  if (id < 0 || static_cast<std::size_t>(id) >= queues.size())
  {
    backend::logLine("Renderer: no render queue %d; command not queued", id);
    return;
  }
  queues[static_cast<std::size_t>(id)].push(command);
}

void Renderer::leaveQueue()
{
  // Queue 0 stays at the bottom: an unbalanced leave must not empty the stack.
  if (queueIdStack.size() > 1)
    queueIdStack.pop_back();
  else
    backend::logLine("Renderer: leaveQueue without a matching enterQueue");
}

std::int32_t Renderer::makeRenderQueue()
{
  queues.emplace_back();
  return static_cast<std::int32_t>(queues.size() - 1);
}

void Renderer::enableDepthTest(bool on)
{
  // Both records must agree: applyPipeline asks passSetup whether a depth-stencil state is needed
  // and depthStencilSetup which one.
  passSetup.depthTestEnabled = on;
  depthStencilSetup.depthTest = on;
}

void Renderer::enableStencilTest(bool on)
{
  passSetup.stencilTestEnabled = on;
  depthStencilSetup.stencilTest = on;
}

void Renderer::chooseStencilComparison(backend::CompareRule rule, std::uint32_t reference,
                                       std::uint32_t readMask)
{
  for (backend::StencilFaceSetup* face : {&depthStencilSetup.frontFace, &depthStencilSetup.backFace})
  {
    face->compare = rule;
    face->readMask = readMask;
  }
  // The reference is no part of depthStencilSetup, the key of the state cache, so changing it
  // makes no new state object; it is sent with each draw.
  stencilReferenceValue = reference;
}

void Renderer::chooseStencilActions(backend::StencilAction stencilFail, backend::StencilAction depthFail,
                                    backend::StencilAction pass)
{
  for (backend::StencilFaceSetup* face : {&depthStencilSetup.frontFace, &depthStencilSetup.backFace})
  {
    face->stencilFailAction = stencilFail;
    face->depthFailAction = depthFail;
    face->passAction = pass;
  }
}

void Renderer::assignStencilWriteMask(std::uint32_t mask)
{
  depthStencilSetup.frontFace.writeMask = mask;
  depthStencilSetup.backFace.writeMask = mask;
}

void Renderer::assignScissorRect(float x, float y, float width, float height)
{
  // Only stored here and sent by openPassForDraw, so a change also applies to triangles that are
  // queued but not yet flushed.
  scissor = {x, y, width, height};
}

void Renderer::assignViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
  viewport = {x, y, width, height};
}

bool Renderer::isOnScreen(const Matrix4F& modelView, const Extent2F& contentSize) const
{
  const RenderView* view = RenderView::visiting();
  // Without a camera there is nothing to cull against: draw.
  if (!view)
    return true;
  Box2F visible(view->visibleOrigin.x, view->visibleOrigin.y, view->visibleExtent.width,
                view->visibleExtent.height);
  const float hx = contentSize.width * 0.5f;
  const float hy = contentSize.height * 0.5f;
  const float* m = modelView.m;
  Vector3F centre;
  modelView.transformXYZW(hx, hy, 0.0f, 1.0f, centre);
  const Vector2F projected = view->projectToView(centre);
  // The corners lie at plus and minus the half sizes, so the larger sum is the half width of the
  // transformed box, rotated or not. An untransformed 100 by 50 node at camera scale 1 gives 50 *
  // 2.5 = 125 for ex and 25 * 2.5 = 62.5 for ey; the visible rectangle grows by that much on each
  // side before the centre is tested.
  const float ex = std::max(std::fabs(hx * m[0] + hy * m[4]), std::fabs(hx * m[0] - hy * m[4])) * 2.5f /
                   view->cameraScale.x;
  const float ey = std::max(std::fabs(hx * m[1] + hy * m[5]), std::fabs(hx * m[1] - hy * m[5])) * 2.5f /
                   view->cameraScale.y;
  visible.origin.x -= ex;
  visible.origin.y -= ey;
  visible.size.width += 2.0f * ex;
  visible.size.height += 2.0f * ey;
  return visible.holdsPoint(projected);
}

void Renderer::drawQueuedCommands()
{
  // All queues are sorted before the first draw, because drawing queue 0 enters the others through
  // group commands. A queue that no group command leads to is cleared undrawn.
  for (DrawQueue& queue : queues)
    queue.sort();
  if (commandBuffer)
    drawQueue(queues[0]);
  else
    backend::logLine("Renderer: no command buffer; queued commands dropped");
  for (DrawQueue& queue : queues)
    queue.clear();
  queuedTriangles.clear();
  queuedVertices = 0;
  queuedIndices = 0;
  // Every queue was drawn or dropped: no queue points at a clear any more.
  clearCommands.clear();
}

void Renderer::pushDepthCullState()
{
  // Each push needs its pop, which reads the top of the stack unchecked. As a stack, it lets
  // groups nest and each restore its parent's settings.
  stateStack.push_back({depthStencilSetup.depthTest, depthStencilSetup.depthWrite, cullMode});
}

void Renderer::popDepthCullState()
{
  const DepthCullState saved = stateStack.back();
  stateStack.pop_back();
  enableDepthTest(saved.depthTest);
  enableDepthWrite(saved.depthWrite);
  cullMode = saved.cullMode;
}

void Renderer::drawQueue(DrawQueue& queue)
{
  const auto run = [this, &queue](DrawQueue::Part part)
  {
    // Index-based: a command may submit into a queue while this one is drawn.
    const std::vector<RenderCommand*>& commands = queue.part(part);
    for (std::size_t i = 0; i < commands.size(); ++i)
      executeCommand(commands[i]);
    // The part's last triangles must go out before the settings change below, or they would be
    // drawn with those of the next part.
    flushTriangles();
  };
  run(DrawQueue::Part::BelowZero);

  // The 3D parts test and write depth whatever the caller had set. Transparent commands still test
  // against the opaque depths but start with writes off, so that they do not hide one another.
  pushDepthCullState();
  enableDepthTest(true);
  enableDepthWrite(true);
  cullMode = backend::FaceCulling::Back;
  run(DrawQueue::Part::Opaque3D);
  enableDepthWrite(false);
  run(DrawQueue::Part::Transparent3D);
  popDepthCullState();

  run(DrawQueue::Part::AtZero);
  run(DrawQueue::Part::AboveZero);
}

void Renderer::executeCommand(RenderCommand* command)
{
  // Triangles only join the waiting list. Kinds that draw or run code of their own flush it first,
  // which keeps the drawing in queue order and puts earlier triangles into a captured frame;
  // drawGroup does its own flush. Unlisted kinds, Unset and Quad among them, are ignored.
  switch (command->type)
  {
  case RenderCommand::Kind::Custom:
  case RenderCommand::Kind::Mesh:
    flushTriangles();
    drawCustom(static_cast<CustomCommand*>(command));
    break;
  case RenderCommand::Kind::Group:
    drawGroup(static_cast<GroupCommand*>(command));
    break;
  case RenderCommand::Kind::Triangles:
    queueTriangles(static_cast<TrianglesCommand*>(command));
    break;
  case RenderCommand::Kind::Callback:
    flushTriangles();
    static_cast<CallbackCommand*>(command)->run();
    break;
  case RenderCommand::Kind::CaptureScreen:
    flushTriangles();
    commandBuffer->readBackFrame(static_cast<CaptureScreenCallbackCommand*>(command)->callable);
    break;
  default:
    break;
  }
}

void Renderer::moveToNextStagingPair()
{
  ++bufferPool.pairIndex;
  if (static_cast<std::size_t>(bufferPool.pairIndex) >= bufferPool.vertexBuffers.size() &&
      !bufferPool.appendPair())
  {
    // Earlier draws of this frame still read the pairs in use: with no new pair there is nowhere
    // to put more triangles, and flushes drop them until the frame ends.
    currentVertexBuffer = nullptr;
    currentIndexBuffer = nullptr;
    return;
  }
  currentVertexBuffer = bufferPool.vertexBuffers[static_cast<std::size_t>(bufferPool.pairIndex)];
  currentIndexBuffer = bufferPool.indexBuffers[static_cast<std::size_t>(bufferPool.pairIndex)];
}

void Renderer::queueTriangles(TrianglesCommand* command)
{
  const std::uint32_t vertexCount = command->triangles.vertexCount;
  const std::uint32_t indexCount = command->triangles.indexCount;
  if ((indexCount > 0 && !command->triangles.indices) || (vertexCount > 0 && !command->triangles.vertices))
  {
    backend::logLine("Renderer: refused a triangles command without its geometry");
    return;
  }
  // 65536 / 6 gives 10922 quads to a run, so a quad list is split from 10923 quads, or 43692
  // vertices, upwards.
  if (command->indexedAsQuadRuns && vertexCount / 4 > QuadCommand::maxQuads)
  {
    queueQuadRuns(command);
    return;
  }
  // Other geometry is not split, since its indices may name any of its vertices; it has to fit
  // into one empty pair.
  if (vertexCount > stagingVertexCapacity || indexCount > stagingIndexCapacity)
  {
    backend::logLine(
        "Renderer: refused a triangles command of %u vertices and %u indices; a batch holds at most "
        "%u vertices and %u indices",
        vertexCount, indexCount, stagingVertexCapacity, stagingIndexCapacity);
    return;
  }
  // The totals count all that went into the pair this frame, flushed or not, because earlier draws
  // still read those ranges.
  if (totalVertices + vertexCount > stagingVertexCapacity || totalIndices + indexCount > stagingIndexCapacity)
    startNextStagingPair();
  queueRun(TrianglesRun{command, 0, vertexCount, indexCount});
}

void Renderer::queueQuadRuns(TrianglesCommand* command)
{
  // Every run reuses the command's index list, which numbers one run's vertices from 0; runs fill
  // what is left of the staging pair before the next pair is taken.
  const std::uint32_t quads = std::min(command->triangles.vertexCount / 4, command->triangles.indexCount / 6);
  std::uint32_t first = 0;
  while (first < quads)
  {
    // Room is counted in whole quads, and the scarcer of vertices and indices decides. If 5000
    // quads still fit, a list of 12000 puts 5000 here and leaves 7000 for later runs.
    const std::uint32_t room =
        std::min((stagingVertexCapacity - totalVertices) / 4, (stagingIndexCapacity - totalIndices) / 6);
    if (room == 0)
    {
      startNextStagingPair();
      continue;
    }
    const std::uint32_t taken = std::min({quads - first, QuadCommand::maxQuads, room});
    // The vertices move on while the indices start again at 0: a run from quad 5000 copies
    // vertices from 20000 on and reads the index list from its beginning.
    queueRun(TrianglesRun{command, 4 * first, 4 * taken, 6 * taken});
    first += taken;
  }
}

void Renderer::queueRun(const TrianglesRun& run)
{
  // The totals tell how full the pair is, the queued counts how much of that awaits a flush;
  // flushTriangles takes the difference as its write position.
  queuedTriangles.push_back(run);
  queuedVertices += run.vertexCount;
  queuedIndices += run.indexCount;
  totalVertices += run.vertexCount;
  totalIndices += run.indexCount;
}

void Renderer::startNextStagingPair()
{
  // The flush must come first: it writes to the old pair at offsets worked out from the old
  // totals.
  flushTriangles();
  totalVertices = totalIndices = queuedVertices = queuedIndices = 0;
  moveToNextStagingPair();
}

void Renderer::drawGroup(GroupCommand* command)
{
  // Triangles queued before the group must be drawn beneath it, with the outer depth and cull
  // settings.
  flushTriangles();
  const std::int32_t id = command->readQueueId();
  if (id < 0 || static_cast<std::size_t>(id) >= queues.size())
  {
    backend::logLine("Renderer: group command names no render queue (%d)", id);
    return;
  }
  pushDepthCullState();
  enableDepthTest(false);
  enableDepthWrite(false);
  cullMode = backend::FaceCulling::None;
  drawQueue(queues[static_cast<std::size_t>(id)]);
  popDepthCullState();
}

void Renderer::openPassForDraw()
{
  commandBuffer->openRenderPass(passSetup);
  commandBuffer->assignViewport(viewport[0], viewport[1], static_cast<std::uint32_t>(viewport[2]),
                                static_cast<std::uint32_t>(viewport[3]));
  commandBuffer->assignCullMode(cullMode);
  commandBuffer->assignWinding(winding);
  commandBuffer->assignScissorRect(scissorTest, scissor[0], scissor[1], scissor[2], scissor[3]);
}

namespace
{

std::uint64_t bytesOfVertexFormat(backend::VertexFormat format)
{
  switch (format)
  {
  case backend::VertexFormat::Float4:
  case backend::VertexFormat::Int4:
    return 16;
  case backend::VertexFormat::Float3:
  case backend::VertexFormat::Int3:
    return 12;
  case backend::VertexFormat::Float2:
  case backend::VertexFormat::Int2:
  case backend::VertexFormat::UShort4:
    return 8;
  case backend::VertexFormat::Float:
  case backend::VertexFormat::Int:
  case backend::VertexFormat::UShort2:
  case backend::VertexFormat::UByte4:
    return 4;
  }
  // Reached only by a value outside the enumerators. Assuming the largest size makes fewer
  // vertices seem to fit, which errs towards refusing the draw.
  return 16;
}

// The bytes one vertex takes in the buffer: the layout's stride, or, when the layout gives none, the
// end of its farthest attribute; at least one byte, so that every count is weighed against the buffer.
std::uint64_t vertexFootprint(const backend::ProgramState* state)
{
  std::uint64_t footprint = 0;
  const backend::VertexLayout* layout = state != nullptr ? state->readVertexLayout().get() : nullptr;
  if (layout != nullptr)
  {
    footprint = layout->readStride();
    if (footprint == 0)
    {
      for (const auto& [name, attribute] : layout->readAttributes())
      {
        // The farthest end counts, whatever the order of the attributes: Float3 at offset 0,
        // UByte4 at 12 and Float2 at 16 give 24.
        footprint = std::max(footprint, attribute.offset + bytesOfVertexFormat(attribute.format));
      }
    }
  }
  return std::max<std::uint64_t>(footprint, 1);
}

// The GPU would read past the vertex buffer (or from whichever one was bound before).
bool vertexRangeFits(const CustomCommand& command)
{
  if (command.vertexDrawCount == 0)
  {
    return true;
  }
  const backend::Buffer* vertices = command.readVertexBuffer();
  if (!vertices)
  {
    return false;
  }
  const std::uint64_t capacity =
      vertices->readByteSize() / vertexFootprint(command.pipelineSetup.programState);
  // A buffer of 240 bytes at 24 a vertex holds 10: 6 vertices fit from vertex 4 but not from 5.
  // Start plus count could overflow, so the start is compared with a difference, which the first
  // comparison keeps from wrapping below zero.
  return command.vertexDrawCount <= capacity && command.vertexDrawStart <= capacity - command.vertexDrawCount;
}

} // namespace

void Renderer::drawCustom(CustomCommand* command)
{
  const bool element = command->drawKind == CustomCommand::DrawKind::Element;
  if (element)
  {
    // The GPU would read past the index buffer (or use whichever one was bound before).
    const backend::Buffer* indices = command->readIndexBuffer();
    const std::uint64_t size = command->indexWidth == backend::IndexWidth::U16 ? 2 : 4;
    // The count is in indices, the offset in bytes: six 16-bit indices in a 24-byte buffer may
    // start at byte 12 at the latest. The division comes first so that count times size cannot
    // overflow afterwards.
    if (!indices || command->indexDrawCount > indices->readByteSize() / size ||
        command->indexDrawOffset > indices->readByteSize() - command->indexDrawCount * size)
    {
      backend::logLine(
          "Renderer: refused an indexed draw of %llu indices at byte %llu beyond its index buffer",
          static_cast<unsigned long long>(command->indexDrawCount),
          static_cast<unsigned long long>(command->indexDrawOffset));
      return;
    }
  }
  else if (!vertexRangeFits(*command))
  {
    backend::logLine(
        "Renderer: refused a draw of %llu vertices from vertex %llu beyond its vertex buffer of %llu bytes",
        static_cast<unsigned long long>(command->vertexDrawCount),
        static_cast<unsigned long long>(command->vertexDrawStart),
        static_cast<unsigned long long>(
            command->readVertexBuffer() ? command->readVertexBuffer()->readByteSize() : 0));
    return;
  }
  // A refused command calls neither callable. This one runs before the pass opens, so renderer
  // settings it changes apply to this draw, and afterCallable can put them back.
  if (command->beforeCallable)
    command->beforeCallable();
  openPassForDraw();
  applyPipeline(command->pipelineSetup);
  commandBuffer->assignStencilReference(stencilReferenceValue);
  commandBuffer->assignVertexBuffer(command->readVertexBuffer());
  commandBuffer->assignProgramState(command->pipelineSetup.programState);
  commandBuffer->assignLineWidth(command->lineWidth);
  std::uint64_t drawn = 0;
  if (element)
  {
    commandBuffer->assignIndexBuffer(command->readIndexBuffer());
    commandBuffer->drawIndexed(command->primitive, command->indexWidth, command->indexDrawCount,
                               command->indexDrawOffset);
    drawn = command->indexDrawCount;
  }
  else
  {
    commandBuffer->drawVertices(command->primitive, command->vertexDrawStart, command->vertexDrawCount);
    drawn = command->vertexDrawCount;
  }
  drawnVertices += static_cast<std::uint32_t>(drawn);
  drawnBatches += 1;
  commandBuffer->closeRenderPass();
  if (command->afterCallable)
    command->afterCallable();
}

void Renderer::applyPipeline(const backend::PipelineSetup& pipelineSetup)
{
  if (renderPipeline)
    renderPipeline->prepareFor(pipelineSetup, passSetup);
  backend::DepthStencilState* state = nullptr;
  // With both tests off a null state is bound. Otherwise the map shares one state per distinct
  // setup, holding its own reference until the destructor. A state that could not be made is not
  // stored, so the next draw tries again.
  if (passSetup.depthTestEnabled || passSetup.stencilTestEnabled)
  {
    const auto found = depthStencilStates.find(depthStencilSetup);
    if (found != depthStencilStates.end())
    {
      state = found->second;
    }
    else if (backend::Device* device = backend::Device::singleton())
    {
      state = device->makeDepthStencilState(depthStencilSetup);
      if (state)
      {
        state->addReference();
        depthStencilStates.emplace(depthStencilSetup, state);
      }
    }
  }
  commandBuffer->assignDepthStencilState(state);
  commandBuffer->assignRenderPipeline(renderPipeline);
}

void Renderer::flushTriangles()
{
  if (queuedTriangles.empty())
    return;
  if (!currentVertexBuffer || !currentIndexBuffer)
  {
    backend::logLine("Renderer: no staging buffers; %zu triangles commands not drawn",
                     queuedTriangles.size());
    queuedTriangles.clear();
    queuedVertices = queuedIndices = 0;
    return;
  }
  // This flush writes behind the earlier ones: with 100 vertices in total and 40 of them queued,
  // it starts at vertex 60.
  const std::uint32_t vertexOffset = totalVertices - queuedVertices;
  const std::uint32_t indexOffset = totalIndices - queuedIndices;
  std::size_t batchNumber = 0;
  batches[0] = TriangleBatch{nullptr, 0, indexOffset};
  filledVertices = 0;
  filledIndices = 0;
  std::int64_t previousMaterial = -1;
  bool first = true;

  for (const TrianglesRun& run : queuedTriangles)
  {
    TrianglesCommand* const command = run.command;
    const TrianglesCommand::Triangles& geometry = command->triangles;
    ColourTexVertex* vertices = vertexStaging.data() + filledVertices;
    // Empty geometry may have a null pointer, which memcpy must not get even for zero bytes.
    if (run.vertexCount > 0)
      std::memcpy(vertices, geometry.vertices + run.firstVertex, std::size_t(run.vertexCount) * vertexBytes);
    // The matrix is applied here on the CPU, so that commands with different transforms can share
    // one draw.
    for (std::uint32_t i = 0; i < run.vertexCount; ++i)
    {
      Vector3F world;
      command->modelView.transformXYZW(vertices[i].x, vertices[i].y, vertices[i].z, 1.0f, world);
      vertices[i].x = world.x;
      vertices[i].y = world.y;
      vertices[i].z = world.z;
    }
    // A run's indices count from its own first vertex. With vertexOffset 60 and 8 vertices already
    // copied, the shift is 68 and index 2 becomes 70.
    const auto shift = static_cast<std::uint16_t>(vertexOffset + filledVertices);
    std::uint16_t* indices = indexStaging.data() + filledIndices;
    for (std::uint32_t i = 0; i < run.indexCount; ++i)
      indices[i] = static_cast<std::uint16_t>(geometry.indices[i] + shift);
    filledIndices += run.indexCount;
    filledVertices += run.vertexCount;

    const std::int64_t material = command->materialId;
    // Only neighbours merge, which keeps the drawing order: materials 5, 5, 7, 5 make three
    // batches. The command added last supplies the pipeline setup for its whole batch.
    if (!command->skipBatching && (first || material == previousMaterial))
    {
      batches[batchNumber].indexCount += run.indexCount;
      batches[batchNumber].command = command;
    }
    else
    {
      if (!first)
      {
        const TriangleBatch& previous = batches[batchNumber];
        ++batchNumber;
        // Batches lie back to back: one that starts at index 90 with 12 indices puts the next at
        // 102.
        batches[batchNumber].firstIndex = previous.firstIndex + previous.indexCount;
      }
      batches[batchNumber].command = command;
      batches[batchNumber].indexCount = run.indexCount;
    }
    // Keeps a slot free for the batch the next run may open: once slot 499 of 500 is in use, the
    // vector grows to 700.
    if (batchNumber + 1 >= batches.size())
      batches.resize(static_cast<std::size_t>(static_cast<double>(batches.size()) * 1.4));
    // Material ids are unsigned 32-bit values, so -1 equals none of them and the run after an
    // unbatched command opens a new batch.
    previousMaterial = command->skipBatching ? -1 : material;
    first = false;
  }

  // One upload serves all the batches, and it replaces only this flush's range, since earlier
  // draws of the frame read what lies before it.
  currentVertexBuffer->replaceRange(vertexStaging.data(), std::size_t(vertexOffset) * vertexBytes,
                                    std::size_t(filledVertices) * vertexBytes);
  currentIndexBuffer->replaceRange(indexStaging.data(), std::size_t(indexOffset) * sizeof(std::uint16_t),
                                   std::size_t(filledIndices) * sizeof(std::uint16_t));

  for (std::size_t i = 0; i <= batchNumber; ++i)
  {
    const TriangleBatch& batch = batches[i];
    // Refused or empty geometry makes an empty batch: nothing to draw.
    if (batch.indexCount == 0)
      continue;
    openPassForDraw();
    applyPipeline(batch.command->pipelineSetup);
    commandBuffer->assignStencilReference(stencilReferenceValue);
    commandBuffer->assignVertexBuffer(currentVertexBuffer);
    commandBuffer->assignIndexBuffer(currentIndexBuffer);
    commandBuffer->assignProgramState(batch.command->pipelineSetup.programState);
    commandBuffer->drawIndexed(backend::PrimitiveKind::Triangle, backend::IndexWidth::U16, batch.indexCount,
                               std::uint64_t(batch.firstIndex) * sizeof(std::uint16_t));
    commandBuffer->closeRenderPass();
    drawnBatches += 1;
    drawnVertices += batch.indexCount;
  }

  // The totals are kept, so that the next flush into this pair writes behind this one.
  queuedTriangles.clear();
  queuedVertices = 0;
  queuedIndices = 0;
}

} // namespace engine

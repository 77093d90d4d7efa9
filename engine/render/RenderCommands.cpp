/*
 * Fills in render commands with their sort order, geometry or buffers, blending and batching
 * identity. Quads flow through three levels: prepareQuads builds geometry over a shared index
 * list, TrianglesCommand::prepare derives the material id, and RenderCommand::prepare sets order
 * and depth. Custom commands instead hold counted references to GPU buffers, which must be
 * allocated or assigned before anything is uploaded. The shared index list is process-wide state
 * with no lock, so quad commands have to be prepared on one thread.
 */
#include "engine/render/RenderCommands.h"

#include "engine/render/RenderView.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/backend/Buffer.h"
#include "engine/render/backend/Device.h"
#include "engine/render/backend/LogLine.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/TextureBackend.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <xxhash.h>

namespace engine
{
namespace
{

// Moves one held reference from the old buffer to the new. Adding before dropping matters when
// both are the same buffer: the other order could release its last reference and leave the field
// pointing at a destroyed object. A null value just clears the field.
void holdInto(backend::Buffer*& field, backend::Buffer* value)
{
  if (value)
    value->addReference();
  if (field)
    field->dropReference();
  field = value;
}

backend::Buffer* makeBuffer(std::size_t byteSize, backend::BufferRole role, backend::BufferUpdate update)
{
  backend::Device* device = backend::Device::singleton();
  return device ? device->makeBuffer(byteSize, role, update) : nullptr;
}

// Colour and alpha get the same pair of factors, and blending is switched on whatever the factors
// are.
void useFactors(backend::BlendSetup& blend, backend::BlendFactor source, backend::BlendFactor destination)
{
  blend.blendingOn = true;
  blend.sourceColour = source;
  blend.sourceAlpha = source;
  blend.destinationColour = destination;
  blend.destinationAlpha = destination;
}

std::uint64_t indexSizeOf(backend::IndexWidth width)
{
  return width == backend::IndexWidth::U16 ? 2 : 4;
}

// Process-wide shared quad index list.
std::unique_ptr<std::uint16_t[]> sharedList;
// Raw view of sharedList. It must be updated whenever the list is replaced, since prepared
// commands copy this pointer.
std::uint16_t* sharedIndices = nullptr;
// -1 means no list exists yet, which makes growSharedIndices apply its minimum size.
std::int32_t sharedCapacity = -1;
// Lists set aside by startSharedIndicesAfresh, kept for the commands still pointing into them.
std::vector<std::unique_ptr<std::uint16_t[]>> setAsideLists;

} // namespace

// Depth is worked out for 3D commands from the view being visited, so this has to run during a
// visit; without one, depth keeps its earlier value. A 2D command has its depth reset to 0, so a
// reused command carries no stale depth.
void RenderCommand::prepare(float order, const Matrix4F& modelViewValue, std::uint32_t flags)
{
  globalOrder = order;
  if (flags & renderAs3DFlag)
  {
    if (const RenderView* view = RenderView::visiting())
      depth = view->depthInView(modelViewValue);
    is3D = true;
  }
  else
  {
    is3D = false;
    depth = 0.0f;
  }
}

CustomCommand::CustomCommand()
{
  type = Kind::Custom;
}

// The members are listed by hand, so a field added to the class must be added here too or copies
// will miss it. Buffers are shared with the other command, not duplicated: each copy holds its own
// reference, and an upload through one is seen by both.
CustomCommand::CustomCommand(const CustomCommand& other)
    : RenderCommand(other), vertexDrawStart(other.vertexDrawStart), vertexDrawCount(other.vertexDrawCount),
      indexDrawOffset(other.indexDrawOffset), indexDrawCount(other.indexDrawCount), drawKind(other.drawKind),
      primitive(other.primitive), indexWidth(other.indexWidth), lineWidth(other.lineWidth),
      indexSize(other.indexSize), vertexCapacity(other.vertexCapacity), indexCapacity(other.indexCapacity),
      beforeCallable(other.beforeCallable), afterCallable(other.afterCallable)
{
  holdInto(vertexBuffer, other.vertexBuffer);
  holdInto(indexBuffer, other.indexBuffer);
}

CustomCommand::~CustomCommand()
{
  holdInto(vertexBuffer, nullptr);
  holdInto(indexBuffer, nullptr);
}

void CustomCommand::setOrderAndBlend(const BlendFactors& blend, float order)
{
  globalOrder = order;
  useFactors(pipelineSetup.blend, blend.source, blend.destination);
}

// Replaces the held buffer and sets the draw count to the full capacity; a caller with fewer
// vertices has to lower it afterwards. The new buffer is stored without adding a reference, as the
// field takes over the one it was made with.
void CustomCommand::allocateVertexStorage(std::size_t vertexSize, std::size_t capacity,
                                          backend::BufferUpdate update)
{
  holdInto(vertexBuffer, nullptr);
  vertexCapacity = capacity;
  vertexDrawCount = capacity;
  vertexBuffer = makeBuffer(vertexSize * capacity, backend::BufferRole::Vertex, update);
}

void CustomCommand::allocateIndexStorage(backend::IndexWidth width, std::size_t capacity,
                                         backend::BufferUpdate update)
{
  holdInto(indexBuffer, nullptr);
  indexWidth = width;
  // indexSize has to be set before the allocation below, which multiplies by it: 100 U16 indices
  // take 200 bytes.
  indexSize = indexSizeOf(width);
  indexCapacity = capacity;
  indexDrawCount = capacity;
  indexBuffer = makeBuffer(indexSize * capacity, backend::BufferRole::Index, update);
}

namespace
{

void uploadChecked(backend::Buffer* buffer, const char* what, const void* bytes, std::size_t byteOffset,
                   std::size_t length)
{
  // A null buffer and a range that does not fit are both refused whole, with no partial write.
  // Callers get no return value, so the log line is the sole sign of it.
  if (!buffer || !buffer->holdsRange(byteOffset, length))
  {
    backend::logLine("CustomCommand: refused to write %zu %s bytes at %zu into a %llu-byte buffer", length,
                     what, byteOffset,
                     buffer ? static_cast<unsigned long long>(buffer->readByteSize()) : 0ULL);
    return;
  }
  buffer->replaceRange(bytes, byteOffset, length);
}

} // namespace

void CustomCommand::uploadVertices(const void* bytes, std::size_t length)
{
  uploadChecked(vertexBuffer, "vertex", bytes, 0, length);
}

void CustomCommand::uploadIndices(const void* bytes, std::size_t length)
{
  uploadChecked(indexBuffer, "index", bytes, 0, length);
}

void CustomCommand::uploadVertexRange(const void* bytes, std::size_t byteOffset, std::size_t length)
{
  uploadChecked(vertexBuffer, "vertex", bytes, byteOffset, length);
}

// Leaves vertexCapacity and the draw counts alone, so the caller sets those to suit the new
// buffer.
void CustomCommand::assignVertexBuffer(backend::Buffer* buffer)
{
  if (buffer == vertexBuffer)
    return;
  holdInto(vertexBuffer, buffer);
}

void CustomCommand::assignIndexBuffer(backend::Buffer* buffer, backend::IndexWidth width)
{
  // The same buffer with another width still goes on, so that indexWidth and indexSize change
  // together.
  if (buffer == indexBuffer && width == indexWidth)
    return;
  holdInto(indexBuffer, buffer);
  indexWidth = width;
  indexSize = indexSizeOf(width);
}

MeshCommand::MeshCommand()
{
  type = Kind::Mesh;
  is3D = true;
}

// Takes no flags and leaves is3D as the constructor set it, unlike RenderCommand::prepare.
void MeshCommand::prepare(float order, const Matrix4F& modelViewValue)
{
  globalOrder = order;
  if (const RenderView* view = RenderView::visiting())
    depth = view->depthInView(modelViewValue);
  modelView = modelViewValue;
}

TrianglesCommand::TrianglesCommand()
{
  type = Kind::Triangles;
}

void TrianglesCommand::prepare(float order, const Texture2D* textureValue, const BlendFactors& blend,
                               const Triangles& geometry, const Matrix4F& modelViewValue, std::uint32_t flags)
{
  RenderCommand::prepare(order, modelViewValue, flags);
  triangles = geometry;
  // Drops indices that do not complete a triangle: 8 become 6.
  triangles.indexCount -= triangles.indexCount % 3;
  modelView = modelViewValue;

  backend::ProgramState* state = pipelineSetup.programState;
  const std::int64_t currentType = state && state->readProgram()
                                       ? static_cast<std::int64_t>(state->readProgram()->readProgramType())
                                       : static_cast<std::int64_t>(backend::ProgramType::Custom);
  backend::TextureBackend* currentTexture = textureValue ? textureValue->gpuTexture() : nullptr;
  // With program type, texture and factors unchanged, the earlier blend setup and materialId still
  // hold, so a command prepared again each frame skips the hashing.
  if (currentType == programType && currentTexture == texture && blend.source == sourceFactor &&
      blend.destination == destinationFactor)
    return;

  programType = currentType;
  texture = currentTexture;
  sourceFactor = blend.source;
  destinationFactor = blend.destination;
  useFactors(pipelineSetup.blend, sourceFactor, destinationFactor);
  if (programType == static_cast<std::int64_t>(backend::ProgramType::Custom))
  {
    // A program outside the built-in set may carry any uniforms: never merged with others.
    skipBatching = true;
    return;
  }
  if (skipBatching)
    return;
  // Packed by hand as 8 + 8 + 4 + 4 bytes, so no struct padding with undefined contents reaches
  // the hash. Equal state then gives equal ids. The texture counts by address, not by content.
  unsigned char key[24];
  const auto textureIdentity = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(texture));
  const auto source = static_cast<std::uint32_t>(sourceFactor);
  const auto destination = static_cast<std::uint32_t>(destinationFactor);
  std::memcpy(key, &textureIdentity, 8);
  std::memcpy(key + 8, &programType, 8);
  std::memcpy(key + 16, &source, 4);
  std::memcpy(key + 20, &destination, 4);
  materialId = XXH32(key, sizeof key, 0);
}

QuadCommand::~QuadCommand() = default;

std::int32_t QuadCommand::readSharedIndexCapacity()
{
  return sharedCapacity;
}

const std::uint16_t* QuadCommand::readSharedIndices()
{
  return sharedIndices;
}

// Forgets the current list without freeing it. Nothing here removes entries from setAsideLists, so
// they last until the process ends. The capacity of -1 makes the next prepareQuads that draws
// something build a new list.
void QuadCommand::startSharedIndicesAfresh()
{
  if (sharedList)
    setAsideLists.push_back(std::move(sharedList));
  sharedIndices = nullptr;
  sharedCapacity = -1;
}

bool QuadCommand::growSharedIndices(std::int32_t requested)
{
  const std::int32_t wanted = sharedCapacity == -1 ? std::max(requested, 2048) : requested;
  if (wanted > sharedCapacity)
  {
    // A quarter of headroom avoids growing for each slightly larger request: a first request for 6
    // indices is raised to 2048 and allocates 2560, enough for 426 quads. The cap is 65536
    // indices, or 10922 quads, whose highest vertex number, 43687, still fits 16 bits.
    const auto newCapacity =
        static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(wanted * 1.25), 65536));
    std::unique_ptr<std::uint16_t[]> fresh(new (std::nothrow)
                                               std::uint16_t[static_cast<std::size_t>(newCapacity)]);
    // The old list has not been touched yet, so a failure leaves the shared state usable for
    // smaller requests.
    if (!fresh)
    {
      backend::logLine("QuadCommand: no memory for %d quad indices", newCapacity);
      return false;
    }
    // Commands queued earlier this frame may still point into the old list: this command keeps it
    // alive until it is destroyed.
    if (sharedList)
      ownedIndexArrays.push_back(std::move(sharedList));
    sharedList = std::move(fresh);
    sharedIndices = sharedList.get();
    sharedCapacity = newCapacity;
    indexCapacity = newCapacity;
  }
  else
  {
    indexCapacity = wanted;
  }
  if (sharedCapacity >= 6)
  {
    // Each quad takes four vertices and two triangles sharing the edge between vertices 1 and 2:
    // quad 0 is 0, 1, 2, 3, 2, 1 and quad 1 is 4, 5, 6, 7, 6, 5. Slots after the last whole group
    // of six stay unset.
    for (std::int32_t i = 0; i < sharedCapacity / 6; ++i)
    {
      const auto base = static_cast<std::uint16_t>(4 * i);
      std::uint16_t* at = sharedIndices + 6 * i;
      at[0] = base;
      at[1] = static_cast<std::uint16_t>(base + 1);
      at[2] = static_cast<std::uint16_t>(base + 2);
      at[3] = static_cast<std::uint16_t>(base + 3);
      at[4] = static_cast<std::uint16_t>(base + 2);
      at[5] = static_cast<std::uint16_t>(base + 1);
    }
  }
  return true;
}

void QuadCommand::prepareQuads(float order, const Texture2D* textureValue, const BlendFactors& blend,
                               const ColourTexQuad* quads, std::uint32_t quadCount,
                               const Matrix4F& modelViewValue, std::uint32_t flags)
{
  Triangles geometry;
  if (quadCount > maxCommandQuads)
  {
    // Their vertex and index counts would not fit the command's counts.
    backend::logLine("QuadCommand: refused %u quads; one command takes at most %u", quadCount,
                     maxCommandQuads);
    quadCount = 0;
  }
  // Longer lists reuse the first run's indices for every run.
  const auto wantedIndices = static_cast<std::int32_t>(6 * std::min(quadCount, maxQuads));
  // The shared list may have been made afresh since this command last read it.
  if (quadCount > 0 && std::min(indexCapacity, sharedCapacity) < wantedIndices &&
      !growSharedIndices(wantedIndices))
    quadCount = 0;
  if (quadCount > 0)
  {
    // The quads are read as a flat run of vertices, four to a quad, and are not copied, so the
    // caller's array must outlive the command's use. Three quads give 12 vertices and 18 indices.
    geometry.vertices = &quads->topLeft;
    geometry.indices = sharedIndices;
    geometry.vertexCount = 4 * quadCount;
    geometry.indexCount = 6 * quadCount;
  }
  // Tells the consumer that indexCount may exceed the shared list, whose indices then repeat for
  // each run of maxQuads quads.
  indexedAsQuadRuns = true;
  TrianglesCommand::prepare(order, textureValue, blend, geometry, modelViewValue, flags);
}

// Reuses the most recently released id first and asks the renderer for a new queue when none is
// waiting.
std::int32_t GroupCommandManager::takeQueueId()
{
  if (!releasedIds.empty())
  {
    const std::int32_t id = releasedIds.back();
    releasedIds.pop_back();
    return id;
  }
  return renderer.makeRenderQueue();
}

// queueId is drawn from manager, so manager must be declared before it in the class: members are
// initialised in declaration order.
GroupCommand::GroupCommand(Renderer& renderer)
    : manager(renderer.readGroupCommandManager()), queueId(manager.takeQueueId())
{
  type = Kind::Group;
}

GroupCommand::~GroupCommand()
{
  manager.releaseQueueId(queueId);
}

// Releasing before taking allows the id just given up to be handed straight back. Code that kept
// the old id must read it again after this call.
void GroupCommand::resetWithOrder(float order)
{
  globalOrder = order;
  manager.releaseQueueId(queueId);
  queueId = manager.takeQueueId();
}

} // namespace engine

/*
 * Implements CPU-written GPU memory, with a static buffer keeping one Metal buffer and a dynamic
 * one rotating through three. Dynamic buffers list themselves in a process-wide registry, through
 * which startFrameForAll() re-arms the rotation. It has to run once per frame, before that frame's
 * writes.
 */
#include "engine/render/backend/BufferMTL.h"

#include "engine/render/backend/LogLine.h"
#include "platform/metal/MetalDevice.h"

#include <algorithm>
#include <vector>

namespace engine::backend
{
namespace
{

std::vector<BufferMTL*>& dynamicBuffers()
{
  // Never destroyed: holders may release into it while the process exits.
  static auto* buffers = new std::vector<BufferMTL*>;
  return *buffers;
}

} // namespace

BufferMTL::BufferMTL(std::size_t byteSize, BufferRole role, BufferUpdate update)
    : Buffer(byteSize, role, update)
{
  const std::size_t count = update == BufferUpdate::Dynamic ? 3 : 1;
  for (std::size_t i = 0; i < count; ++i)
    ring[i] = std::make_unique<platform::metal::Buffer>(byteSize);
  current = ring[0].get();
  if (update == BufferUpdate::Dynamic)
    dynamicBuffers().push_back(this);
}

BufferMTL::~BufferMTL()
{
  // The registry holds plain pointers, so a dying buffer must leave it before the next
  // startFrameForAll().
  if (updateMode == BufferUpdate::Dynamic)
  {
    auto& buffers = dynamicBuffers();
    buffers.erase(std::remove(buffers.begin(), buffers.end(), this), buffers.end());
  }
}

void BufferMTL::startFrameForAll()
{
  for (BufferMTL* buffer : dynamicBuffers())
    buffer->startFrame();
}

void BufferMTL::replaceData(const void* bytes, std::size_t byteCount)
{
  replaceRange(bytes, 0, byteCount);
}

void BufferMTL::replaceRange(const void* bytes, std::size_t byteOffset, std::size_t byteCount)
{
  if (!holdsRange(byteOffset, byteCount))
  {
    logLine("Buffer: a write of %zu bytes at %zu lies outside the %llu-byte buffer; refused", byteCount,
            byteOffset, static_cast<unsigned long long>(sizeInBytes));
    return;
  }
  if (updateMode == BufferUpdate::Dynamic && !writtenThisFrame)
  {
    // Later writes in the same frame stay on this copy. Starting from 0, successive written frames
    // use copies 1, 2, 0; a frame without writes does not advance.
    ringIndex = (ringIndex + 1) % 3;
    current = ring[static_cast<std::size_t>(ringIndex)].get();
    writtenThisFrame = true;
  }
  current->write(byteOffset, bytes, byteCount);
}

} // namespace engine::backend

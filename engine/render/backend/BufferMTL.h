// Vertex or index memory of the graphics layer. A dynamic buffer is three GPU buffers used in turn,
// moving on at its first write of a frame, so that a frame never overwrites what an earlier frame
// in flight may still read.
#pragma once

#include "engine/render/backend/Buffer.h"

#include <array>
#include <memory>

namespace platform::metal
{
class Buffer;
}

namespace engine::backend
{

class BufferMTL : public Buffer
{
public:
  BufferMTL(std::size_t byteSize, BufferRole role, BufferUpdate update);
  ~BufferMTL() override;

  // Writes reaching past the buffer are refused with a log line.
  void replaceData(const void* bytes, std::size_t byteCount) override;
  void replaceRange(const void* bytes, std::size_t byteOffset, std::size_t byteCount) override;
  void assignStorageHint(bool) override {}

  const platform::metal::Buffer* metalBuffer() const { return current; }
  std::int32_t readRingIndex() const { return ringIndex; }

  void startFrame() { writtenThisFrame = false; }
  // Every live dynamic buffer starts a new frame.
  static void startFrameForAll();

private:
  platform::metal::Buffer* current = nullptr;
  std::array<std::unique_ptr<platform::metal::Buffer>, 3> ring;
  bool writtenThisFrame = false;
  std::int32_t ringIndex = 0;
};

} // namespace engine::backend

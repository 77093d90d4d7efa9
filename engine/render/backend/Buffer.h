// Vertex or index memory that the CPU fills and the GPU reads.
#pragma once

#include "engine/render/backend/Types.h"
#include "engine/runtime/memory/Ref.h"

#include <cstddef>
#include <cstdint>

namespace engine::backend
{

class Buffer : public Ref
{
public:
  Buffer(std::uint64_t byteSize, BufferRole role, BufferUpdate update)
      : updateMode(update), bufferRole(role), sizeInBytes(byteSize)
  {
  }

  // Copies the bytes to the start of the buffer.
  virtual void replaceData(const void* bytes, std::size_t byteCount) = 0;
  // Copies the bytes to the given offset.
  virtual void replaceRange(const void* bytes, std::size_t byteOffset, std::size_t byteCount) = 0;
  virtual void assignStorageHint(bool hint) = 0;

  BufferUpdate readUpdateMode() const { return updateMode; }
  BufferRole readRole() const { return bufferRole; }
  std::uint64_t readByteSize() const { return sizeInBytes; }
  // Whether byteCount bytes from byteOffset lie inside the buffer (overflow-safe).
  bool holdsRange(std::size_t byteOffset, std::size_t byteCount) const
  {
    return byteOffset <= sizeInBytes && byteCount <= sizeInBytes - byteOffset;
  }

protected:
  BufferUpdate updateMode;
  BufferRole bufferRole;
  std::uint64_t sizeInBytes;
};

} // namespace engine::backend

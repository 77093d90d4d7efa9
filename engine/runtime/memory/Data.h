// The owning byte buffer that carries file contents, decoded images and other raw bytes between
// engine parts: one malloc'ed block and its length, freed with the buffer.
#pragma once

#include <cstdint>

namespace engine
{

class Data
{
public:
  // One process-wide empty buffer for operations that must return a buffer by reference.
  static const Data sharedEmpty;

  Data() = default;
  // Duplicates the bytes; a source without a block or with a length of 0 or less gives an empty copy,
  // and so does a failed allocation.
  Data(const Data& other);
  // Takes the other's block; the other becomes empty.
  Data(Data&& other) noexcept;
  // Copy assignment is not offered: assign a copy (`data = Data(other)`) so that the duplication is
  // explicit and the buffer's own block is released exactly once.
  Data& operator=(const Data&) = delete;
  // Frees this buffer's own block (unless it is the other's) and takes the other's block.
  Data& operator=(Data&& other) noexcept;
  ~Data();

  // Frees the block; the buffer stays usable and empty.
  void freeBytes();
  bool isEmpty() const { return bytes == nullptr || length == 0; }
  // The block (null when there is none); callers may read and write it but never free it.
  unsigned char* readBytes() const { return bytes; }
  std::int64_t readLength() const { return length; }
  // Takes over a malloc'ed block without copying and without freeing what the buffer held before
  // (meant for empty buffers). Adopting null and 0 lets go of the block without freeing it.
  void adoptBytes(unsigned char* block, std::int64_t size);

private:
  unsigned char* bytes = nullptr;
  std::int64_t length = 0;
};

} // namespace engine

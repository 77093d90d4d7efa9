// The byte cursor through which every section of a binary model file is read. It never reads past
// its buffer: each read reports whether all it asked for was there.
#pragma once

#include "engine/foundation/Matrix4F.h"
#include "engine/runtime/memory/Ref.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine
{

class BundleReader : public Ref
{
public:
  BundleReader() = default;
  ~BundleReader() override = default;

  // Attaches bytes the reader does not own and moves to their start.
  void attach(const unsigned char* bytes, std::int64_t size);

  // Copies the whole items that remain, up to count, and returns how many that was. When fewer
  // than count remain, the cursor moves to the end: a partly present item is never counted.
  std::int64_t readItems(void* destination, std::size_t itemSize, std::size_t count);
  // One length-prefixed string; empty when it is not all there (see readTextChecked).
  std::string readText();
  // The same, telling a missing or cut string (false, cursor at the end) from an empty one.
  bool readTextChecked(std::string& text);
  // 16 floats in file order; false (cursor at the end) when fewer than 64 bytes remain.
  bool readMatrix4F(Matrix4F& destination);
  // Origin 0: from the start, 1: from the cursor, 2: from the end. False, with the cursor where it
  // was, without a buffer, for another origin, or for a target outside the bytes.
  bool seekTo(std::int64_t offset, int origin);

  template <typename T> bool readValue(T& value) { return readItems(&value, sizeof(T), 1) == 1; }

  // Whether count items of at least itemSize bytes each can still be there: counts read from the
  // file are checked with this before anything is sized by them.
  bool canHold(std::uint64_t count, std::uint64_t itemSize) const
  {
    return itemSize == 0 || count <= static_cast<std::uint64_t>(readRemaining()) / itemSize;
  }

  std::int64_t readPosition() const { return position; }
  std::int64_t readLength() const { return length; }
  std::int64_t readRemaining() const { return position < length ? length - position : 0; }

private:
  std::int64_t position = 0;
  std::int64_t length = 0;
  const unsigned char* buffer = nullptr;
};

} // namespace engine

/*
 * Manages one malloc'ed block through copying, moving, adopting and freeing, so adopted blocks
 * must come from malloc too.
 */
#include "engine/runtime/memory/Data.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace engine
{

const Data Data::sharedEmpty;

Data::Data(const Data& other)
{
  // A negative length must stop here: cast to size_t, -1 would become an enormous allocation size.
  if (other.bytes == nullptr || other.length <= 0)
  {
    return;
  }
  auto* copy = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(other.length)));
  if (copy == nullptr)
  {
    return;
  }
  std::memcpy(copy, other.bytes, static_cast<std::size_t>(other.length));
  // The fields are set only after the copy succeeds, so the early returns leave null and 0.
  bytes = copy;
  length = other.length;
}

Data::Data(Data&& other) noexcept
    : bytes(std::exchange(other.bytes, nullptr)), length(std::exchange(other.length, 0))
{
}

Data& Data::operator=(Data&& other) noexcept
{
  if (this == &other)
  {
    return *this;
  }
  // Two buffers never own one block; the test only keeps a shared null from being freed twice.
  if (bytes != other.bytes)
  {
    std::free(bytes);
  }
  bytes = std::exchange(other.bytes, nullptr);
  length = std::exchange(other.length, 0);
  return *this;
}

Data::~Data()
{
  freeBytes();
}

void Data::freeBytes()
{
  std::free(bytes);
  // Clearing the pointer makes a repeated call, or the destructor afterwards, free null, which
  // does nothing.
  bytes = nullptr;
  length = 0;
}

void Data::adoptBytes(unsigned char* block, std::int64_t size)
{
  bytes = block;
  length = size;
}

} // namespace engine

/*
 * Every read ends in readItems or in a check against the bytes left. One that comes up short puts
 * the cursor at the end, so the reads after it fail too until seekTo or attach moves it.
 */
#include "engine/models3d/BundleReader.h"

#include <cstring>

namespace engine
{

void BundleReader::attach(const unsigned char* bytes, std::int64_t size)
{
  buffer = bytes;
  length = bytes != nullptr && size > 0 ? size : 0;
  position = 0;
}

std::int64_t BundleReader::readItems(void* destination, std::size_t itemSize, std::size_t count)
{
  if (buffer == nullptr || position >= length || itemSize == 0)
  {
    return 0;
  }
  const std::uint64_t remaining = static_cast<std::uint64_t>(length - position);
  // Dividing the remainder, not multiplying count by itemSize, keeps a huge count from
  // overflowing. With 10 bytes left, itemSize 4 and count 3, whole is 2: 8 bytes are copied, the
  // cursor goes to the end and 2 is returned.
  std::uint64_t whole = remaining / itemSize;
  const bool complete = whole >= count;
  if (complete)
  {
    whole = count;
  }
  if (whole > 0)
  {
    std::memcpy(destination, buffer + position, whole * itemSize);
  }
  position = complete ? position + static_cast<std::int64_t>(whole * itemSize) : length;
  return static_cast<std::int64_t>(whole);
}

bool BundleReader::readTextChecked(std::string& text)
{
  text.clear();
  std::uint32_t size = 0;
  if (!readValue(size))
  {
    return false;
  }
  if (size > static_cast<std::uint64_t>(readRemaining()))
  {
    position = length;
    return false;
  }
  text.assign(reinterpret_cast<const char*>(buffer + position), size);
  position += size;
  return true;
}

std::string BundleReader::readText()
{
  std::string text;
  readTextChecked(text);
  return text;
}

bool BundleReader::readMatrix4F(Matrix4F& destination)
{
  float values[16];
  if (readItems(values, sizeof(float), 16) != 16)
  {
    return false;
  }
  std::memcpy(destination.m, values, sizeof(values));
  return true;
}

bool BundleReader::seekTo(std::int64_t offset, int origin)
{
  if (buffer == nullptr)
  {
    return false;
  }
  std::int64_t base = 0;
  switch (origin)
  {
  case 0:
    base = 0;
    break;
  case 1:
    base = position;
    break;
  case 2:
    base = length;
    break;
  default:
    return false;
  }
  // Comparing with length - offset avoids overflow in base + offset for a large positive offset. A
  // target equal to length is accepted, and leaves nothing to read.
  if ((offset > 0 && base > length - offset) || base + offset < 0)
  {
    return false;
  }
  position = base + offset;
  return true;
}

} // namespace engine

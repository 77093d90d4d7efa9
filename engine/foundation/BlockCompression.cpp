/*
 * Runs zlib over a whole block in one call, in either direction. Both directions check the
 * buffers, build a stream over them, then need zlib to reach the end of the stream; any other
 * result becomes -1, though the destination may already be partly written.
 */
#include "engine/foundation/BlockCompression.h"

#include <cstdint>
#include <limits>
#include <zlib.h>

namespace engine::engineutil
{
namespace
{

// A null pointer passes only with a zero length; negative lengths are refused here because the
// later cast to uInt would make them huge.
bool validBuffers(const unsigned char* source, std::int32_t sourceLength, unsigned char* destination,
                  std::int32_t destinationCapacity)
{
  return sourceLength >= 0 && destinationCapacity >= 0 && (source != nullptr || sourceLength == 0) &&
         (destination != nullptr || destinationCapacity == 0);
}

z_stream streamOver(const unsigned char* source, std::int32_t sourceLength, unsigned char* destination,
                    std::int32_t destinationCapacity)
{
  // Zeroing also selects zlib's default allocators, which the init calls read.
  z_stream stream{};
  // zlib never writes through next_in; its interface simply lacks the const.
  stream.next_in = const_cast<Bytef*>(source);
  stream.avail_in = static_cast<uInt>(sourceLength);
  stream.next_out = destination;
  stream.avail_out = static_cast<uInt>(destinationCapacity);
  return stream;
}

} // namespace

std::int32_t compressedSizeLimit(std::int32_t n)
{
  if (n < 0)
  {
    return -1;
  }
  // Computed in 64 bits so that the sum cannot overflow: n = 100 gives 100 + 5 + 6 = 111.
  std::int64_t limit = std::int64_t(n) + (std::int64_t(n) + 16383) / 16384 * 5 + 6;
  return limit > std::numeric_limits<std::int32_t>::max() ? -1 : static_cast<std::int32_t>(limit);
}

std::int32_t compressBlock(const unsigned char* source, std::int32_t sourceLength, unsigned char* destination,
                           std::int32_t destinationCapacity)
{
  if (!validBuffers(source, sourceLength, destination, destinationCapacity))
  {
    return -1;
  }
  z_stream stream = streamOver(source, sourceLength, destination, destinationCapacity);
  if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
  {
    return -1;
  }
  int result = deflate(&stream, Z_FINISH);
  std::int32_t produced = result == Z_STREAM_END ? static_cast<std::int32_t>(stream.total_out) : -1;
  // Needed on failure too, as it frees the state deflateInit allocated.
  deflateEnd(&stream);
  return produced;
}

std::int32_t uncompressBlock(const unsigned char* source, std::int32_t sourceLength,
                             unsigned char* destination, std::int32_t destinationCapacity)
{
  if (!validBuffers(source, sourceLength, destination, destinationCapacity))
  {
    return -1;
  }
  z_stream stream = streamOver(source, sourceLength, destination, destinationCapacity);
  if (inflateInit(&stream) != Z_OK)
  {
    return -1;
  }
  int result = inflate(&stream, Z_FINISH);
  // zlib reports the end only once the checksum has matched.
  std::int32_t produced = result == Z_STREAM_END ? static_cast<std::int32_t>(stream.total_out) : -1;
  inflateEnd(&stream);
  return produced;
}

} // namespace engine::engineutil

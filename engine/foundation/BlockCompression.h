// Whole-block zlib compression in one call, for compressed saved states and stored content
// hashes. The caller sizes the destination; nothing is allocated here.
#pragma once

#include <cstdint>

namespace engine::engineutil
{

// Capacity to allocate before compressing n bytes: n, plus 5 bytes for every started block of
// 16384 bytes, plus 6. -1 when n is negative or the capacity does not fit in 32 bits.
std::int32_t compressedSizeLimit(std::int32_t n);

// Compresses sourceLength bytes into a zlib stream (default level) in the destination. The
// number of bytes written, or -1 when the stream did not fit or compression failed.
std::int32_t compressBlock(const unsigned char* source, std::int32_t sourceLength, unsigned char* destination,
                           std::int32_t destinationCapacity);

// Unpacks one whole zlib stream into the destination. The number of bytes produced, or -1 for
// damaged or truncated data, a failed checksum or a destination too small. Bytes after the end
// of the stream are ignored.
std::int32_t uncompressBlock(const unsigned char* source, std::int32_t sourceLength,
                             unsigned char* destination, std::int32_t destinationCapacity);

} // namespace engine::engineutil

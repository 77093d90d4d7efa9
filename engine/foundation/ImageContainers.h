// Unwrapping image data before it is decoded: growing zlib/gzip inflation, the engine's compressed
// texture container ("ETZ!" header and a zlib body), gzip detection, and the TGA reader.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::engineutil
{

// Length at least 2 and the gzip magic 1F 8B.
bool isGzipData(const unsigned char* bytes, std::int64_t length);
// Length at least 16, "ETZ" and then '!' (plain) or 'p' (enciphered).
bool isEtzData(const unsigned char* bytes, std::int64_t length);

// Unpacks a plain container into a new malloc'ed buffer and returns its length (the header's
// uncompressed length), or -1 with *out null (untouched when the header itself was refused).
// Enciphered containers are refused: no key exists for them.
std::int32_t inflateEtzBuffer(const unsigned char* bytes, std::int64_t length, unsigned char** out);

// Inflates a zlib or gzip stream (detected from its header) into a malloc'ed buffer that starts at
// 256 KiB (or the hint) and doubles as needed. Returns the bytes produced, or 0 with *out null on
// any error, including a stream cut short.
std::size_t inflateGzipBuffer(const unsigned char* bytes, std::size_t length, unsigned char** out);
std::size_t inflateGzipBufferWithHint(const unsigned char* bytes, std::size_t length, unsigned char** out,
                                      std::size_t startingSize);

// As inflateGzipBuffer, but a stream that would inflate to more than maxBytes is refused (0, *out
// null, a log line) before the buffer grows past that size: for data whose size outside input
// decides.
std::size_t inflateGzipBufferBounded(const unsigned char* bytes, std::size_t length, unsigned char** out,
                                     std::size_t maxBytes);

// The shared growing inflate: zlib's status (0 on success). On success *out holds the buffer and
// *produced its used length. The buffer never grows past maxBytes (the default is 1 GiB).
int inflateIntoGrowingBuffer(const unsigned char* bytes, std::size_t length, unsigned char** out,
                             std::size_t* produced, std::size_t startingSize, std::size_t maxBytes = 0);

// Statuses of a TgaImage.
enum TgaStatus : std::int32_t
{
  TgaOk = 0,
  TgaShortData = 2,
  TgaColourMapped = 3,
  TgaHeaderOrMemory = 4,
  TgaUnsupportedType = 5,
};

// A TGA image as read; the record and imageData are malloc'ed, freed by the caller with free (or
// freeTgaImage).
struct TgaImage
{
  std::int32_t status;
  std::uint8_t type;
  std::uint8_t pixelDepth;
  std::int16_t width;
  std::int16_t height;
  unsigned char* imageData;
  std::int32_t flipped;
};

// Null when bytes is null; otherwise a record whose status says whether it holds pixels.
TgaImage* readTgaImage(const unsigned char* bytes, std::int64_t length);
void freeTgaImage(TgaImage* image);

} // namespace engine::engineutil

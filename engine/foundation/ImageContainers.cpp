/*
 * Turns wrapped or encoded image bytes into malloc'ed buffers that the caller frees. The gzip
 * entry points share one growing inflate loop, while the ETZ path reads the unpacked size from its
 * header and inflates once into a buffer of that size. The TGA reader returns a record with a
 * status, so a refusal after the record is allocated still yields something to free. Sizes claimed
 * by the input are compared with the bytes present before memory is allocated for them.
 */
#include "engine/foundation/ImageContainers.h"

#include "engine/foundation/DataRefusalLog.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace engine::engineutil
{

namespace
{

constexpr std::size_t kDefaultInflateStart = 262144;
// Deflate cannot pack more than about 1032 bytes into one; a size claim beyond that is a lie.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
// No image the engine loads comes near this; a stream that inflates past it is refused.
constexpr std::size_t kMaxInflatedSize = std::size_t{1} << 30;

std::uint32_t readBigEndian32(const unsigned char* p)
{
  // Each byte is widened to 32 unsigned bits before its shift, since a promoted int shifted by 24
  // could reach the sign bit. Bytes 00 01 00 00 give 65536.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint16_t readBigEndian16(const unsigned char* p)
{
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

} // namespace

bool isGzipData(const unsigned char* bytes, std::int64_t length)
{
  return bytes != nullptr && length >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

bool isEtzData(const unsigned char* bytes, std::int64_t length)
{
  return bytes != nullptr && length >= 16 && bytes[0] == 'E' && bytes[1] == 'T' && bytes[2] == 'Z' &&
         (bytes[3] == '!' || bytes[3] == 'p');
}

// Runs zlib's streaming inflate over one input and enlarges the output whenever it fills.
// Ownership of the buffer passes to the caller only at the end of the stream; the error exits
// inside the loop free it and leave *out null.
int inflateIntoGrowingBuffer(const unsigned char* bytes, std::size_t length, unsigned char** out,
                             std::size_t* produced, std::size_t startingSize, std::size_t maxBytes)
{
  const std::size_t limit = maxBytes == 0 ? kMaxInflatedSize : maxBytes;
  *out = nullptr;
  *produced = 0;
  // zlib counts input in a uInt, so a longer input would be cut short by the cast below.
  if (length > std::numeric_limits<uInt>::max())
  {
    return Z_MEM_ERROR;
  }
  // A zero start becomes one byte because doubling zero would never grow.
  std::size_t size = startingSize == 0 ? 1 : startingSize;
  if (size > limit)
  {
    size = limit;
  }
  auto* buffer = static_cast<unsigned char*>(std::malloc(size));
  if (buffer == nullptr)
  {
    return Z_MEM_ERROR;
  }
  z_stream stream{};
  stream.next_in = const_cast<Bytef*>(bytes);
  stream.avail_in = static_cast<uInt>(length);
  stream.next_out = buffer;
  stream.avail_out = static_cast<uInt>(size);
  // 15 is the largest window, and adding 32 makes zlib detect a zlib or gzip header by itself.
  int status = inflateInit2(&stream, 15 + 32);
  if (status != Z_OK)
  {
    std::free(buffer);
    return status;
  }
  for (;;)
  {
    status = inflate(&stream, Z_NO_FLUSH);
    // size is the whole capacity and avail_out the unused tail of its newest part, so their
    // difference is the total output even after several growths. *out is set before inflateEnd
    // gives the final status, so a caller that sees a failure must still free *out.
    if (status == Z_STREAM_END)
    {
      *produced = size - stream.avail_out;
      *out = buffer;
      return inflateEnd(&stream);
    }
    // No preset dictionary is ever supplied, so a stream that asks for one cannot continue.
    if (status == Z_NEED_DICT)
    {
      status = Z_DATA_ERROR;
    }
    // Output space left over while inflate wants more: the input ended before the stream did.
    // Growing the buffer could never help.
    if (status == Z_BUF_ERROR && stream.avail_out != 0)
    {
      status = Z_DATA_ERROR;
    }
    if (status == Z_DATA_ERROR || status == Z_MEM_ERROR)
    {
      std::free(buffer);
      inflateEnd(&stream);
      return status;
    }
    if (stream.avail_out != 0)
    {
      continue; // progress was made and room remains
    }
    // Reached only with the output full. A refusal for size shares Z_MEM_ERROR with a failed
    // allocation; the log line tells them apart.
    if (size >= limit)
    {
      logDataRefusal("inflate: stream grows past %zu bytes, refused", limit);
      std::free(buffer);
      inflateEnd(&stream);
      return Z_MEM_ERROR;
    }
    // The last step is cut to the limit: from 262144 with a limit of 1000000 the sizes run 262144,
    // 524288, 1000000.
    const std::size_t grownSize = size * 2 < limit ? size * 2 : limit;
    // A failed realloc leaves the old block allocated, so its result is held apart until it is
    // known to be good.
    auto* grown = static_cast<unsigned char*>(std::realloc(buffer, grownSize));
    if (grown == nullptr)
    {
      std::free(buffer);
      inflateEnd(&stream);
      return Z_MEM_ERROR;
    }
    buffer = grown;
    // realloc may have moved the block, so the write position is rebuilt from the new base. The
    // old size is exactly the number of bytes written, which is why size is updated last.
    stream.next_out = buffer + size;
    stream.avail_out = static_cast<uInt>(grownSize - size);
    size = grownSize;
  }
}

std::size_t inflateGzipBufferWithHint(const unsigned char* bytes, std::size_t length, unsigned char** out,
                                      std::size_t startingSize)
{
  std::size_t produced = 0;
  *out = nullptr;
  if (bytes == nullptr || inflateIntoGrowingBuffer(bytes, length, out, &produced, startingSize) != Z_OK)
  {
    // Usually frees null, but matters when inflateEnd failed after the buffer had been handed
    // over.
    std::free(*out);
    *out = nullptr;
    return 0;
  }
  return produced;
}

std::size_t inflateGzipBuffer(const unsigned char* bytes, std::size_t length, unsigned char** out)
{
  return inflateGzipBufferWithHint(bytes, length, out, kDefaultInflateStart);
}

std::size_t inflateGzipBufferBounded(const unsigned char* bytes, std::size_t length, unsigned char** out,
                                     std::size_t maxBytes)
{
  std::size_t produced = 0;
  *out = nullptr;
  // Zero is refused here because the shared loop reads a zero maxBytes as its default limit.
  if (bytes == nullptr || maxBytes == 0 ||
      inflateIntoGrowingBuffer(bytes, length, out, &produced, kDefaultInflateStart, maxBytes) != Z_OK)
  {
    std::free(*out);
    *out = nullptr;
    return 0;
  }
  return produced;
}

std::int32_t inflateEtzBuffer(const unsigned char* bytes, std::int64_t length, unsigned char** out)
{
  if (!isEtzData(bytes, length))
  {
    return -1;
  }
  const std::uint16_t compression = readBigEndian16(bytes + 4);
  const std::uint16_t version = readBigEndian16(bytes + 6);
  if (bytes[3] == 'p')
  {
    // The enciphered form has no key anywhere in the system.
    logDataRefusal("ETZ container: enciphered body, refused");
    return -1;
  }
  if (version > 2 || compression != 0)
  {
    return -1;
  }
  const std::uint32_t claimed = readBigEndian32(bytes + 12);
  // Cannot wrap, since isEtzData has already required the 16 header bytes.
  const std::uint64_t body = static_cast<std::uint64_t>(length) - 16;
  // The claim must fit the signed return value and be reachable by deflate: a 10-byte body may
  // claim at most 10 * 1032 + 64 = 10384 bytes.
  if (claimed > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
      claimed > body * kMaxDeflateRatio + 64)
  {
    logDataRefusal("ETZ container: claims %u bytes from a %llu-byte body, refused", claimed,
                   static_cast<unsigned long long>(body));
    *out = nullptr;
    return -1;
  }
  // malloc(0) may return null, which would look like a failed allocation, so an empty image gets
  // one byte.
  auto* buffer = static_cast<unsigned char*>(std::malloc(claimed == 0 ? 1 : claimed));
  if (buffer == nullptr)
  {
    *out = nullptr;
    return -1;
  }
  // Goes in as the buffer's capacity and comes back as the bytes actually written.
  uLongf produced = claimed;
  const int status = uncompress(buffer, &produced, bytes + 16, static_cast<uLong>(body));
  // A body that unpacks to fewer bytes than the header states would leave the rest unwritten.
  if (status != Z_OK || produced != claimed)
  {
    if (status == Z_OK)
    {
      logDataRefusal("ETZ container: body gives %lu of %u bytes, refused",
                     static_cast<unsigned long>(produced), claimed);
    }
    std::free(buffer);
    *out = nullptr;
    return -1;
  }
  *out = buffer;
  return static_cast<std::int32_t>(claimed);
}

// Checks run from the header outward: length, type, dimensions, then data size. Each refusal
// returns the record with the fields read so far and no pixels.
TgaImage* readTgaImage(const unsigned char* bytes, std::int64_t length)
{
  if (bytes == nullptr)
  {
    return nullptr;
  }
  // Zeroed, so fields that a short header never reaches read as 0 and imageData is null until
  // pixels are allocated.
  auto* image = static_cast<TgaImage*>(std::calloc(1, sizeof(TgaImage)));
  if (image == nullptr)
  {
    return nullptr;
  }
  if (length > 2)
  {
    image->type = bytes[2];
  }
  if (length > 16)
  {
    // Dimensions are little-endian. A value of 32768 or more turns negative in the cast and is
    // refused below.
    image->width = static_cast<std::int16_t>(bytes[12] | (bytes[13] << 8));
    image->height = static_cast<std::int16_t>(bytes[14] | (bytes[15] << 8));
    image->pixelDepth = bytes[16];
  }
  if (length < 18)
  {
    image->status = TgaHeaderOrMemory;
    return image;
  }
  image->flipped = (bytes[17] & 0x20) != 0 ? 1 : 0;
  if (image->type == 1)
  {
    image->status = TgaColourMapped;
    return image;
  }
  if (image->type != 2 && image->type != 3 && image->type != 10)
  {
    image->status = TgaUnsupportedType;
    return image;
  }
  // Whole bytes per pixel: 24 bits give 3, 15 bits give 1, and fewer than 8 give 0, which is
  // refused.
  const std::int64_t mode = image->pixelDepth / 8;
  if (image->width <= 0 || image->height <= 0 || mode == 0)
  {
    logDataRefusal("TGA: %d x %d at %d bits is not an image, refused", image->width, image->height,
                   image->pixelDepth);
    image->status = TgaHeaderOrMemory;
    return image;
  }
  // Worked in 64 bits because two 16-bit sides times the pixel width can exceed 32 bits.
  const std::int64_t pixels = std::int64_t{image->width} * image->height;
  const std::int64_t total = pixels * mode;
  const std::int64_t available = length - 18;
  if (image->type != 10 && available < total)
  {
    image->status = TgaShortData;
    return image;
  }
  // One run packet (a byte and a pixel) covers at most 128 pixels.
  if (image->type == 10 && pixels > (available / (1 + mode)) * 128)
  {
    logDataRefusal("TGA: %lld pixels claimed from %lld bytes of runs, refused",
                   static_cast<long long>(pixels), static_cast<long long>(available));
    image->status = TgaShortData;
    return image;
  }
  // Zeroed because run data may end early; pixels it does not reach then stay 0 and the status is
  // still TgaOk.
  image->imageData = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(total), 1));
  if (image->imageData == nullptr)
  {
    image->status = TgaHeaderOrMemory;
    return image;
  }
  const unsigned char* source = bytes + 18;
  if (image->type != 10)
  {
    std::memcpy(image->imageData, source, static_cast<std::size_t>(total));
    if (mode >= 3)
    {
      // Exchanges the first and third byte of each pixel, turning blue-first order into red-first;
      // a fourth byte stays in place.
      for (std::int64_t i = 0; i < total; i += mode)
      {
        std::swap(image->imageData[i], image->imageData[i + 2]);
      }
    }
  }
  else
  {
    std::int64_t offset = 0;
    std::int64_t pending = 0;
    bool repeated = false;
    unsigned char value[4] = {0, 0, 0, 0};
    // value holds four bytes, so a wider pixel keeps only its first four, while source and
    // destination still advance by the full width.
    const std::int64_t copyWidth = mode < 4 ? mode : 4;
    for (std::int64_t i = 0; i < pixels; ++i)
    {
      if (pending == 0)
      {
        if (offset >= available)
        {
          break;
        }
        const unsigned char packet = source[offset++];
        repeated = (packet & 0x80) != 0;
        // The low seven bits hold the count less one: 0x82 is one pixel repeated 3 times, 0x02 is
        // 3 separate pixels. Both kinds have their first pixel read here.
        pending = (packet & 0x7F) + 1;
        if (offset + mode > available)
        {
          break;
        }
        std::memcpy(value, source + offset, static_cast<std::size_t>(copyWidth));
        offset += mode;
        if (mode >= 3)
        {
          std::swap(value[0], value[2]);
        }
      }
      else if (!repeated)
      {
        if (offset + mode > available)
        {
          break;
        }
        std::memcpy(value, source + offset, static_cast<std::size_t>(copyWidth));
        offset += mode;
        if (mode >= 3)
        {
          std::swap(value[0], value[2]);
        }
      }
      std::memcpy(image->imageData + i * mode, value, static_cast<std::size_t>(copyWidth));
      --pending;
    }
  }
  image->status = TgaOk;
  if (image->flipped == 1)
  {
    const std::size_t row = static_cast<std::size_t>(image->width * mode);
    auto* temporary = static_cast<unsigned char*>(std::malloc(row));
    if (temporary == nullptr)
    {
      image->status = TgaHeaderOrMemory;
      return image;
    }
    // Swaps rows from the outside in; with 5 rows, 0 and 4 then 1 and 3 change places and the
    // middle one stays.
    for (std::int32_t y = 0; y < image->height / 2; ++y)
    {
      unsigned char* top = image->imageData + y * row;
      unsigned char* bottom = image->imageData + (image->height - 1 - y) * row;
      std::memcpy(temporary, top, row);
      std::memcpy(top, bottom, row);
      std::memcpy(bottom, temporary, row);
    }
    std::free(temporary);
    // Cleared so that a caller does not turn the rows over a second time.
    image->flipped = 0;
  }
  return image;
}

void freeTgaImage(TgaImage* image)
{
  if (image != nullptr)
  {
    // The pixels go first, as their pointer lives in the record; it is null for most refusals,
    // which free accepts.
    std::free(image->imageData);
    std::free(image);
  }
}

} // namespace engine::engineutil

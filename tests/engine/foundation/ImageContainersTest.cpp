/*
 * Builds compressed streams, ETZ containers and TGA files in memory and checks how the image
 * readers unpack or refuse them. Helpers make well-formed input with chosen header fields, so a
 * table row can spoil one field at a time. The readers hand back buffers that the tests release
 * with std::free, or a TgaImage released with freeTgaImage. The last test feeds truncated and
 * altered copies of good samples through the same readers.
 */
#include "engine/foundation/ImageContainers.h"
#include "engine/foundation/DataRefusalLog.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace engine::engineutil
{
namespace
{

using Bytes = std::vector<unsigned char>;

// A windowBits of 15 writes a zlib wrapper; adding 16 makes zlib write a gzip wrapper instead,
// which is why 31 and 15 + 16 appear below.
Bytes deflateWith(const Bytes& source, int windowBits)
{
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound is an upper limit for the packed size, so one call with Z_FINISH can reach the
  // end of the stream. The buffer is cut to total_out afterwards.
  Bytes out(deflateBound(&stream, source.size()) + 32);
  stream.next_in = const_cast<Bytef*>(source.data());
  stream.avail_in = static_cast<uInt>(source.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The generator has a fixed seed, so equal lengths give equal bytes on each run.
Bytes patterned(std::size_t n)
{
  Bytes bytes(n);
  std::mt19937 random(7);
  for (std::size_t i = 0; i < n; ++i)
  {
    // Bytes 0 to 99 are random, 100 to 299 cycle through 0 to 12, then 300 to 399 are random
    // again. The mix gives deflate both stretches it can shrink and stretches it cannot.
    bytes[i] = (i / 100) % 3 == 0 ? static_cast<unsigned char>(random()) : static_cast<unsigned char>(i % 13);
  }
  return bytes;
}

// Lays out a 16-byte header followed by a zlib stream: four bytes of mark and kind, compression
// and version as big-endian 16-bit values, four zero bytes, then the claimed size. The claimed
// size is free to disagree with the body.
Bytes etzContainer(const Bytes& body, char kind, std::uint16_t compression, std::uint16_t version,
                   std::uint32_t claimed)
{
  Bytes out = {'E', 'T', 'Z', static_cast<unsigned char>(kind)};
  out.push_back(static_cast<unsigned char>(compression >> 8));
  out.push_back(static_cast<unsigned char>(compression));
  out.push_back(static_cast<unsigned char>(version >> 8));
  out.push_back(static_cast<unsigned char>(version));
  out.insert(out.end(), 4, 0);
  // Highest byte first: 5000 is 0x1388 and is written as 00 00 13 88.
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    out.push_back(static_cast<unsigned char>(claimed >> shift));
  }
  const Bytes packed = deflateWith(body, 15);
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

// Collects the refusal lines while it lives.
struct RefusalLines
{
  RefusalLines()
  {
    // The sink holds a pointer to this object, so the object must stay where it is, and the
    // destructor has to clear the sink before the lines go away.
    assignDataRefusalSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~RefusalLines() { assignDataRefusalSink({}); }
  std::vector<std::string> lines;
};

TEST(ImageContainers, GzipAndZlibStreamsInflateThroughOneFunctionAndGrowPastTheStart)
{
  const Bytes plain = patterned(700000); // past 256 KiB and 512 KiB: the buffer doubles twice
  for (int windowBits : {15, 15 + 16})
  {
    const Bytes packed = deflateWith(plain, windowBits);
    unsigned char* out = nullptr;
    const std::size_t n = inflateGzipBuffer(packed.data(), packed.size(), &out);
    ASSERT_EQ(n, plain.size()) << windowBits;
    EXPECT_EQ(std::memcmp(out, plain.data(), n), 0);
    std::free(out);
  }
  // Two bytes are enough to decide: gzip starts with 1F 8B, while a zlib stream with this window
  // starts with 78.
  EXPECT_TRUE(isGzipData(deflateWith(plain, 31).data(), 2));
  EXPECT_FALSE(isGzipData(deflateWith(plain, 15).data(), 2));
}

TEST(ImageContainers, ABoundedInflateRefusesStreamsThatGrowPastItsLimit)
{
  const Bytes plain = patterned(700000);
  const Bytes packed = deflateWith(plain, 15 + 16);
  struct Case
  {
    std::size_t limit;
    bool inflates;
  };
  // Exactly the inflated size fits, even where it is not a doubling of the starting buffer; one
  // byte less does not.
  const Case cases[] = {{700000, true}, {699999, false}, {1u << 20, true}, {1000, false}, {0, false}};
  for (const Case& c : cases)
  {
    // A non-null start value shows that a refusal itself writes null; starting from null would
    // hide a function that leaves the pointer alone. A limit of 0 refuses the stream and does not
    // mean "no limit".
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    const std::size_t n = inflateGzipBufferBounded(packed.data(), packed.size(), &out, c.limit);
    EXPECT_EQ(n, c.inflates ? plain.size() : 0u) << c.limit;
    EXPECT_EQ(out == nullptr, !c.inflates) << c.limit;
    if (out != nullptr)
    {
      EXPECT_EQ(std::memcmp(out, plain.data(), n), 0);
    }
    std::free(out);
  }
}

TEST(ImageContainers, StreamCutShortFailsWithoutGrowingForever)
{
  const Bytes packed = deflateWith(patterned(50000), 31);
  // The longest cut loses just the last byte of the gzip trailer, so all the packed data is
  // present and yet the stream never ends. The size hint of 16 for 50000 bytes makes the buffer
  // grow along the way.
  for (std::size_t cut :
       {std::size_t{0}, std::size_t{1}, std::size_t{10}, packed.size() / 2, packed.size() - 1})
  {
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(inflateGzipBufferWithHint(packed.data(), cut, &out, 16), 0u) << cut;
    EXPECT_EQ(out, nullptr);
  }
}

TEST(ImageContainers, EtzHeaderRecognitionNeedsSixteenBytes)
{
  Bytes header = {'E', 'T', 'Z', '!', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(isEtzData(header.data(), 16));
  EXPECT_FALSE(isEtzData(header.data(), 15));
  // Recognition covers kind 'p' as well, although unpacking such a container is refused in the
  // next test.
  header[3] = 'p';
  EXPECT_TRUE(isEtzData(header.data(), 16));
  header[3] = '?';
  EXPECT_FALSE(isEtzData(header.data(), 16));
}

TEST(ImageContainers, EtzUnpacksPlainContainersAndRefusesTheRest)
{
  const Bytes body = patterned(5000);
  struct Case
  {
    const char* name;
    char kind;
    std::uint16_t compression;
    std::uint16_t version;
    std::uint32_t claimed;
    bool accepted;
    bool logged;
  };
  // Deflate expands by roughly 1032 to 1 at most, so a body packed from 5000 bytes can never give
  // 0x7FFFFFF0, whatever it holds. The claim must match exactly: 6000 and 4000 both fail for 5000
  // bytes, but just the larger one leaves a log line.
  const Case cases[] = {
      {"version 2", '!', 0, 2, 5000, true, false},
      {"version 3", '!', 0, 3, 5000, false, false},
      {"compression type 1", '!', 1, 0, 5000, false, false},
      {"enciphered", 'p', 0, 0, 5000, false, true},
      {"claims more than deflate can give", '!', 0, 0, 0x7FFFFFF0u, false, true},
      {"claims more than the body gives", '!', 0, 0, 6000, false, true},
      {"claims less than the body gives", '!', 0, 0, 4000, false, false},
  };
  for (const Case& c : cases)
  {
    // Made anew for each case, so a line logged by one row cannot count for the next.
    RefusalLines lines;
    const Bytes container = etzContainer(body, c.kind, c.compression, c.version, c.claimed);
    unsigned char* out = nullptr;
    const std::int32_t n =
        inflateEtzBuffer(container.data(), static_cast<std::int64_t>(container.size()), &out);
    if (c.accepted)
    {
      ASSERT_EQ(n, 5000) << c.name;
      EXPECT_EQ(std::memcmp(out, body.data(), 5000), 0) << c.name;
    }
    else
    {
      // Failure is -1 here, unlike the gzip functions, which return 0.
      EXPECT_EQ(n, -1) << c.name;
      EXPECT_EQ(out, nullptr) << c.name;
    }
    EXPECT_EQ(!lines.lines.empty(), c.logged) << c.name;
    std::free(out);
  }
}

Bytes tgaFile(std::uint8_t type, std::int16_t w, std::int16_t h, std::uint8_t depth, std::uint8_t descriptor,
              const Bytes& pixels)
{
  // The header is 18 bytes, with width and height stored low byte first. A width of -2 becomes FE
  // FF, which lets a row test the sign check.
  Bytes out(18, 0);
  out[2] = type;
  out[12] = static_cast<unsigned char>(w);
  out[13] = static_cast<unsigned char>(w >> 8);
  out[14] = static_cast<unsigned char>(h);
  out[15] = static_cast<unsigned char>(h >> 8);
  out[16] = depth;
  out[17] = descriptor;
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

TEST(ImageContainers, TgaStatusesFollowTheHeader)
{
  struct Case
  {
    const char* name;
    Bytes file;
    std::int32_t status;
  };
  const Bytes seventeen(17, 0);
  // A 2 x 2 image at 24 bits needs 12 bytes, so 11 are short. In the run-length row a packet takes
  // 5 bytes and covers at most 128 pixels, so 20 bytes give at most 512 of the billion claimed,
  // which can be refused from the sizes alone.
  const Case cases[] = {
      {"17 bytes", seventeen, TgaHeaderOrMemory},
      {"colour-mapped", tgaFile(1, 1, 1, 8, 0, {0}), TgaColourMapped},
      {"type 9", tgaFile(9, 1, 1, 8, 0, {0}), TgaUnsupportedType},
      {"raw data short", tgaFile(2, 2, 2, 24, 0, Bytes(11, 0)), TgaShortData},
      {"negative width", tgaFile(2, -2, 2, 24, 0, Bytes(12, 0)), TgaHeaderOrMemory},
      {"zero depth", tgaFile(2, 2, 2, 0, 0, Bytes(12, 0)), TgaHeaderOrMemory},
      {"run-length claims more than runs can hold", tgaFile(10, 32767, 32767, 32, 0, Bytes(20, 0x80)),
       TgaShortData},
      {"grey", tgaFile(3, 2, 1, 8, 0, {1, 2}), TgaOk},
  };
  for (const Case& c : cases)
  {
    // A file that cannot be read still yields an object carrying the status, which must be freed
    // too; a null buffer is what gives a null result.
    TgaImage* image = readTgaImage(c.file.data(), static_cast<std::int64_t>(c.file.size()));
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_EQ(image->status, c.status) << c.name;
    if (c.status != TgaOk)
    {
      EXPECT_EQ(image->imageData, nullptr) << c.name;
    }
    freeTgaImage(image);
  }
  EXPECT_EQ(readTgaImage(nullptr, 10), nullptr);
}

TEST(ImageContainers, TgaSwapsBlueFirstPixelsAndReversesTopOriginRows)
{
  // Two rows of one 24-bit pixel each, stored blue first, origin at the top.
  const Bytes file = tgaFile(2, 1, 2, 24, 0x20, {1, 2, 3, 4, 5, 6});
  TgaImage* image = readTgaImage(file.data(), static_cast<std::int64_t>(file.size()));
  ASSERT_EQ(image->status, TgaOk);
  EXPECT_EQ(image->flipped, 0);
  // Reversing the rows puts (4, 5, 6) first, and swapping blue and red in each pixel then gives 6,
  // 5, 4, 3, 2, 1.
  const Bytes expected = {6, 5, 4, 3, 2, 1};
  EXPECT_EQ(Bytes(image->imageData, image->imageData + 6), expected);
  freeTgaImage(image);
}

TEST(ImageContainers, TgaRunLengthPacketsRepeatAndCopy)
{
  // A run of 3 copies of (B,G,R) = (1,2,3), then a raw packet of 1 pixel (7,8,9).
  const Bytes file = tgaFile(10, 4, 1, 24, 0, {0x82, 1, 2, 3, 0x00, 7, 8, 9});
  TgaImage* image = readTgaImage(file.data(), static_cast<std::int64_t>(file.size()));
  ASSERT_EQ(image->status, TgaOk);
  const Bytes expected = {3, 2, 1, 3, 2, 1, 3, 2, 1, 9, 8, 7};
  EXPECT_EQ(Bytes(image->imageData, image->imageData + 12), expected);
  freeTgaImage(image);
}

TEST(ImageContainers, CorruptedContainersAreRefusedOrReadWithinBounds)
{
  const Bytes etz = etzContainer(patterned(3000), '!', 0, 1, 3000);
  const Bytes gzip = deflateWith(patterned(3000), 31);
  Bytes tgaPixels(4 * 3 * 3);
  // 0x8B is a run of 12, which fills the 4 x 3 image with a single packet.
  const Bytes tga = tgaFile(10, 4, 3, 24, 0x20, {0x8B, 1, 2, 3});
  const Bytes tgaRaw = tgaFile(2, 4, 3, 24, 0x20, tgaPixels);
  RefusalLines quiet;
  std::mt19937 random(1234);
  // Each input goes through all three readers whatever its format, and the results are not
  // compared: what counts is that the calls return and their buffers can be released.
  auto exercise = [](const Bytes& bytes)
  {
    unsigned char* out = nullptr;
    if (inflateEtzBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()), &out) >= 0)
    {
      std::free(out);
    }
    out = nullptr;
    inflateGzipBufferWithHint(bytes.data(), bytes.size(), &out, 64);
    std::free(out);
    freeTgaImage(readTgaImage(bytes.data(), static_cast<std::int64_t>(bytes.size())));
  };
  for (const Bytes* sample : {&etz, &gzip, &tga, &tgaRaw})
  {
    for (std::size_t cut = 0; cut <= sample->size(); ++cut)
    {
      // The copy is exactly as long as the cut, so a read past the end also leaves the vector's
      // contents.
      exercise(Bytes(sample->begin(), sample->begin() + static_cast<std::ptrdiff_t>(cut)));
    }
    for (int round = 0; round < 300; ++round)
    {
      Bytes mutated = *sample;
      const std::size_t at = random() % mutated.size();
      switch (round % 4)
      {
      case 0:
        mutated[at] ^= static_cast<unsigned char>(1u << (random() % 8));
        break;
      case 1:
        mutated[at] = 0;
        break;
      case 2:
        mutated[at] = 0xFF;
        break;
      default:
        // Overwrites up to four bytes, stopping at the end: with 10 bytes and a start at 8, just
        // bytes 8 and 9 change.
        std::fill(mutated.begin() + static_cast<std::ptrdiff_t>(at),
                  mutated.begin() + static_cast<std::ptrdiff_t>(std::min(at + 4, mutated.size())), 0xFF);
      }
      exercise(mutated);
    }
  }
}

} // namespace
} // namespace engine::engineutil

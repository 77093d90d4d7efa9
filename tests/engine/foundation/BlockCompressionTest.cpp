/*
 * Checks one-shot compression of a memory block into a zlib stream and back, with the caller
 * supplying both buffers. compressedSizeLimit gives the buffer size, compressBlock fills it and
 * uncompressBlock restores the data; each returns a size, or -1 on failure. The tests cover round
 * trips, the exact edges of the buffer sizes, and damaged or truncated streams. Random data comes
 * from fixed seeds, so each run sees the same bytes.
 */
#include "engine/foundation/BlockCompression.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace engine::engineutil
{
namespace
{

using Bytes = std::vector<unsigned char>;

// Runs of 64 bytes alternate: bytes 0 to 63 are random, 64 to 127 repeat the pattern i % 7, and so
// on.
Bytes sampleBytes(std::size_t n, unsigned seed)
{
  // Half random, half repetitive, so the data both compresses and does not.
  std::mt19937 random(seed);
  Bytes bytes(n);
  for (std::size_t i = 0; i < n; ++i)
  {
    bytes[i] = (i / 64) % 2 == 0 ? static_cast<unsigned char>(random()) : static_cast<unsigned char>(i % 7);
  }
  return bytes;
}

Bytes compress(const Bytes& source)
{
  // The buffer is exactly as large as the limit, so every successful call also shows that the
  // limit was enough for that data.
  Bytes out(std::size_t(compressedSizeLimit(std::int32_t(source.size()))));
  std::int32_t n =
      compressBlock(source.data(), std::int32_t(source.size()), out.data(), std::int32_t(out.size()));
  EXPECT_GT(n, 0);
  // On failure n is -1, which would turn into a huge size without the max; the caller then gets an
  // empty vector.
  out.resize(std::size_t(std::max(n, 0)));
  return out;
}

TEST(BlockCompression, SizeLimitAddsFiveBytesPerStartedBlockPlusSix)
{
  struct Case
  {
    std::int32_t n;
    std::int32_t limit;
  };
  // 16385 bytes start two blocks of 16384, giving 16385 + 2 * 5 + 6 = 16401. Negative sizes, and
  // sizes whose limit does not fit in 32 bits, give -1.
  const Case cases[] = {
      {0, 6},           {1, 12},        {16383, 16394},     {16384, 16395},
      {16385, 16401},   {32768, 32784}, {1048576, 1048902}, {-1, -1},
      {2147483647, -1},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(compressedSizeLimit(c.n), c.limit) << c.n;
  }
}

TEST(BlockCompression, RoundTripsWholeBlocks)
{
  // 200000 bytes start 13 blocks of 16384, so the limit is tested well beyond a single block.
  for (std::size_t n : {std::size_t(1), std::size_t(100), std::size_t(16384), std::size_t(200000)})
  {
    Bytes source = sampleBytes(n, unsigned(n));
    Bytes packed = compress(source);
    ASSERT_LE(packed.size(), std::size_t(compressedSizeLimit(std::int32_t(n))));
    // A zlib stream: header 0x78, then deflate data and the Adler-32 trailer.
    ASSERT_GE(packed.size(), 6u);
    EXPECT_EQ(packed[0], 0x78);
    // One byte more than needed, while the call is told n; the resize below drops the spare before
    // comparing.
    Bytes back(n + 1);
    EXPECT_EQ(uncompressBlock(packed.data(), std::int32_t(packed.size()), back.data(), std::int32_t(n)),
              std::int32_t(n));
    back.resize(n);
    EXPECT_EQ(back, source) << n;
  }
}

TEST(BlockCompression, IncompressibleDataFitsTheSizeLimit)
{
  std::mt19937 random(7);
  Bytes source(100000);
  for (unsigned char& byte : source)
  {
    byte = static_cast<unsigned char>(random());
  }
  Bytes packed = compress(source);
  // Confirms that the data really grew, so the limit's allowance was needed: 7 started blocks
  // permit 100000 + 35 + 6 bytes.
  EXPECT_GT(packed.size(), source.size());
  Bytes back(source.size());
  EXPECT_EQ(uncompressBlock(packed.data(), std::int32_t(packed.size()), back.data(), 100000), 100000);
  EXPECT_EQ(back, source);
}

TEST(BlockCompression, AnEmptyBlockNeedsMoreThanItsSizeLimit)
{
  // The smallest zlib stream is 8 bytes, more than the 6 the limit gives for 0 bytes.
  unsigned char out[16];
  EXPECT_EQ(compressBlock(nullptr, 0, out, compressedSizeLimit(0)), -1);
  // With enough room the empty block works: 2 header bytes, 2 of deflate data and 4 of checksum.
  std::int32_t n = compressBlock(nullptr, 0, out, sizeof(out));
  ASSERT_EQ(n, 8);
  unsigned char back[1];
  // Zero is a success here, an empty result, and must stay distinct from -1.
  EXPECT_EQ(uncompressBlock(out, n, back, 0), 0);
}

TEST(BlockCompression, ADestinationOneByteShortFailsCompression)
{
  Bytes source = sampleBytes(5000, 1);
  Bytes packed = compress(source);
  // The packed size is what this input needs, so one byte less has to fail instead of returning a
  // cut stream.
  Bytes tooSmall(packed.size() - 1);
  EXPECT_EQ(compressBlock(source.data(), 5000, tooSmall.data(), std::int32_t(tooSmall.size())), -1);
  EXPECT_EQ(compressBlock(source.data(), 5000, nullptr, 0), -1);
}

TEST(BlockCompression, DecompressionFailuresGiveMinusOne)
{
  Bytes source = sampleBytes(5000, 2);
  Bytes packed = compress(source);
  Bytes out(5000);

  EXPECT_EQ(uncompressBlock(packed.data(), std::int32_t(packed.size()), out.data(), 4999), -1);
  // The stream ends early: no growing, no waiting for more, just a failure.
  EXPECT_EQ(uncompressBlock(packed.data(), std::int32_t(packed.size() / 2), out.data(), 5000), -1);
  // Only the last checksum byte is missing. All the data could be restored, yet the stream counts
  // as incomplete.
  EXPECT_EQ(uncompressBlock(packed.data(), std::int32_t(packed.size()) - 1, out.data(), 5000), -1);

  Bytes badChecksum = packed;
  // The last byte belongs to the Adler-32 trailer, so the deflate data stays intact and only the
  // checksum comparison can fail.
  badChecksum.back() ^= 0x01;
  EXPECT_EQ(uncompressBlock(badChecksum.data(), std::int32_t(badChecksum.size()), out.data(), 5000), -1);

  // The first byte, 0x68, does name deflate, but a zlib header must be a multiple of 31, and
  // 0x6865 leaves a remainder of 3.
  Bytes notZlib = {'h', 'e', 'l', 'l', 'o', '!', '!', '!'};
  EXPECT_EQ(uncompressBlock(notZlib.data(), std::int32_t(notZlib.size()), out.data(), 5000), -1);
  EXPECT_EQ(uncompressBlock(nullptr, 0, out.data(), 5000), -1);
  EXPECT_EQ(uncompressBlock(packed.data(), -1, out.data(), 5000), -1);
}

TEST(BlockCompression, BytesAfterTheStreamAreIgnored)
{
  Bytes source = sampleBytes(3000, 3);
  Bytes packed = compress(source);
  Bytes padded = packed;
  padded.insert(padded.end(), {0xDE, 0xAD, 0xBE, 0xEF, 0x00});
  Bytes out(3000);
  // The source length includes the five extra bytes; the result counts only what the stream itself
  // restores.
  EXPECT_EQ(uncompressBlock(padded.data(), std::int32_t(padded.size()), out.data(), 3000), 3000);
  EXPECT_EQ(out, source);
}

} // namespace
} // namespace engine::engineutil

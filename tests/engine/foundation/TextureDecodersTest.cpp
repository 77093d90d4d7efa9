#include "engine/foundation/TextureDecoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::engineutil
{
namespace
{

using Bytes = std::vector<unsigned char>;
using Texel = std::array<int, 4>;

Texel texelAt(const Bytes& pixels, int width, int x, int y)
{
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
  return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

void put16(Bytes& b, std::size_t at, std::uint16_t v)
{
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}

void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
  {
    b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  }
}

Bytes colourBlock(std::uint16_t a, std::uint16_t b, std::uint32_t indices)
{
  Bytes block(8, 0);
  put16(block, 0, a);
  put16(block, 2, b);
  put32(block, 4, indices);
  return block;
}

TEST(TextureDecoders, Dxt1FourColourPaletteAndThreeColourModeWithTransparentBlack)
{
  Bytes out(4 * 4 * 4, 0);
  // Texels 0-3 take palette entries 0-3.
  decodeS3tcImage(colourBlock(0xF800, 0x001F, 0xE4).data(), out.data(), 4, 4, BlockColour);
  EXPECT_EQ(texelAt(out, 4, 0, 0), (Texel{248, 0, 0, 255}));
  EXPECT_EQ(texelAt(out, 4, 1, 0), (Texel{0, 0, 248, 255}));
  EXPECT_EQ(texelAt(out, 4, 2, 0), (Texel{162, 0, 81, 255}));
  EXPECT_EQ(texelAt(out, 4, 3, 0), (Texel{81, 0, 162, 255}));

  // Equal words: three colours, the fourth transparent black.
  decodeS3tcImage(colourBlock(0x07E0, 0x07E0, 0xE4).data(), out.data(), 4, 4, BlockColour);
  EXPECT_EQ(texelAt(out, 4, 0, 0), (Texel{0, 255, 0, 255}));
  EXPECT_EQ(texelAt(out, 4, 2, 0), (Texel{0, 255, 0, 255}));
  EXPECT_EQ(texelAt(out, 4, 3, 0), (Texel{0, 0, 0, 0}));
}

TEST(TextureDecoders, InterpolatedAlphaTablesAndExplicitAlpha)
{
  struct Case
  {
    const char* name;
    int alpha0;
    int alpha1;
    int index;
    int expected;
  };
  const Case cases[] = {
      {"equal ends take the seven-step table", 100, 100, 2, 100},
      {"seven steps, index 2", 210, 0, 2, 180},
      {"seven steps, index 7", 210, 0, 7, 30},
      {"five steps, index 3", 0, 250, 3, 100},
      {"five steps, index 6 is 0", 10, 250, 6, 0},
      {"five steps, index 7 is 255", 10, 250, 7, 255},
  };
  for (const Case& c : cases)
  {
    for (bool atc : {false, true})
    {
      Bytes block(16, 0);
      block[0] = static_cast<unsigned char>(c.alpha0);
      block[1] = static_cast<unsigned char>(c.alpha1);
      block[2] = static_cast<unsigned char>(c.index); // texel 0's three bits sit at bits 16-18
      const Bytes colour = colourBlock(0, 0, 0);
      std::copy(colour.begin(), colour.end(), block.begin() + 8);
      Bytes out(64, 0);
      if (atc)
        decodeAtcImage(block.data(), out.data(), 4, 4, BlockInterpolatedAlpha);
      else
        decodeS3tcImage(block.data(), out.data(), 4, 4, BlockInterpolatedAlpha);
      EXPECT_EQ(texelAt(out, 4, 0, 0)[3], c.expected) << c.name << (atc ? " (ATC)" : " (DXT5)");
    }
  }
  Bytes block(16, 0);
  block[0] = 0x3F; // texel 0 nibble 0xF, texel 1 nibble 3
  Bytes out(64, 0);
  decodeS3tcImage(block.data(), out.data(), 4, 4, BlockExplicitAlpha);
  EXPECT_EQ(texelAt(out, 4, 0, 0)[3], 255);
  EXPECT_EQ(texelAt(out, 4, 1, 0)[3], 51);
}

// Every size decodes whole: blocks cover the size rounded up to 4, each texel comes from the block
// it lies in, and nothing past the image is written (levels of 1, 2 and 3 texels are the last
// mipmaps of every container; odd sides are common in atlases).
TEST(TextureDecoders, PartialBlocksDecodeEveryTexelInsideTheImageAndNothingBeyond)
{
  struct Size
  {
    int width;
    int height;
  };
  const Size sizes[] = {{1, 1}, {2, 2}, {3, 1}, {4, 3}, {6, 6}, {5, 9}, {8, 4}};
  using Decoder = void (*)(const unsigned char*, unsigned char*, std::int32_t, std::int32_t, std::int32_t);
  struct Codec
  {
    const char* name;
    Decoder decode;
  };
  const Codec codecs[] = {{"S3TC", decodeS3tcImage}, {"ATC", decodeAtcImage}};
  for (const Codec& codec : codecs)
  {
    for (const std::int32_t kind : {BlockColour, BlockExplicitAlpha, BlockInterpolatedAlpha})
    {
      for (const Size& size : sizes)
      {
        SCOPED_TRACE(std::string(codec.name) + " kind " + std::to_string(kind) + ", " +
                     std::to_string(size.width) + "x" + std::to_string(size.height));
        const int blocksX = (size.width + 3) / 4;
        const int blocksY = (size.height + 3) / 4;
        const std::size_t blockBytes = kind == BlockColour ? 8 : 16;
        ASSERT_EQ(blockWalkSourceBytes(size.width, size.height, kind),
                  static_cast<std::size_t>(blocksX * blocksY) * blockBytes);
        // Block b is one solid colour of its own: words A = B = 0x0840 * (b + 1) (in both codecs
        // the low five bits of word A stay 0), every index 0; alpha blocks give 0xFF everywhere.
        Bytes source;
        for (int b = 0; b < blocksX * blocksY; ++b)
        {
          if (kind == BlockExplicitAlpha)
            source.insert(source.end(), 8, 0xFF);
          else if (kind == BlockInterpolatedAlpha)
            source.insert(source.end(), {0xFF, 0xFF, 0, 0, 0, 0, 0, 0});
          const auto word = static_cast<std::uint16_t>(0x0840 * (b + 1));
          const Bytes colour = colourBlock(word, word, 0);
          source.insert(source.end(), colour.begin(), colour.end());
        }
        // The decode of each block alone, as a 4x4 image, tells what its texels must be.
        std::vector<Texel> blockTexel;
        for (int b = 0; b < blocksX * blocksY; ++b)
        {
          Bytes whole(64, 0);
          codec.decode(source.data() + b * blockBytes, whole.data(), 4, 4, kind);
          blockTexel.push_back(texelAt(whole, 4, 0, 0));
        }
        const std::size_t inside = static_cast<std::size_t>(size.width * size.height) * 4;
        Bytes out(inside + 64, 0xAA);
        codec.decode(source.data(), out.data(), size.width, size.height, kind);
        for (int y = 0; y < size.height; ++y)
          for (int x = 0; x < size.width; ++x)
            ASSERT_EQ(texelAt(out, size.width, x, y), blockTexel[(y / 4) * blocksX + x / 4])
                << "texel " << x << "," << y;
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(inside), out.end(),
                                [](unsigned char v) { return v == 0xAA; }))
            << "nothing is written past the image";
      }
    }
  }
  Bytes out(64, 0xAA);
  decodeS3tcImage(colourBlock(0xF800, 0xF800, 0).data(), out.data(), 4, 4, 2);
  EXPECT_EQ(texelAt(out, 4, 0, 0), (Texel{0xAA, 0xAA, 0xAA, 0xAA})) << "an unknown kind writes nothing";
  decodeS3tcImage(colourBlock(0xF800, 0xF800, 0).data(), out.data(), 0, 4, BlockColour);
  EXPECT_EQ(texelAt(out, 4, 0, 0), (Texel{0xAA, 0xAA, 0xAA, 0xAA})) << "an empty image writes nothing";
  EXPECT_EQ(blockWalkSourceBytes(0, 4, BlockColour), 0u);
}

TEST(TextureDecoders, AtcModeOneGivesTransparentBlackForIndexZeroEvenWithoutAlpha)
{
  // Word A: mode bit, high field 31, low field 31; word B: mid grey.
  const std::uint16_t wordA = 0x8000 | (31 << 10) | 31;
  Bytes out(64, 0xAA);
  decodeAtcImage(colourBlock(wordA, 0, 0xE4).data(), out.data(), 4, 4, BlockColour);
  EXPECT_EQ(texelAt(out, 4, 0, 0), (Texel{0, 0, 0, 0}));
  // Entry 2 is A itself: low field x 8 in the first byte, high field x 8 in the third.
  EXPECT_EQ(texelAt(out, 4, 2, 0)[0], 248);
  EXPECT_EQ(texelAt(out, 4, 2, 0)[2], 248);
  EXPECT_EQ(texelAt(out, 4, 2, 0)[3], 255);
}

TEST(TextureDecoders, AtcModeZeroPaletteRunsFromAToB)
{
  const std::uint16_t wordA = 31;                                   // low field only
  const std::uint16_t wordB = static_cast<std::uint16_t>(31 << 11); // high field only
  Bytes out(64, 0);
  decodeAtcImage(colourBlock(wordA, wordB, 0xE4).data(), out.data(), 4, 4, BlockColour);
  // Bit 4 of word A belongs to both its low field and its green: green 1 widens to 4.
  EXPECT_EQ(texelAt(out, 4, 0, 0), (Texel{248, 4, 0, 255}));
  EXPECT_EQ(texelAt(out, 4, 1, 0), (Texel{162, 2, 81, 255}));
  EXPECT_EQ(texelAt(out, 4, 3, 0), (Texel{0, 0, 248, 255}));
}

TEST(TextureDecoders, Etc1IndividualAndDifferentialBlocks)
{
  // Individual mode, side by side: left half base (136, 68, 34), right half 0; every index 0 (+2).
  const Bytes individual = {0x80, 0x40, 0x20, 0x00, 0, 0, 0, 0};
  Bytes out(4 * 4 * 3, 0);
  EXPECT_EQ(decodeEtc1Image(individual.data(), out.data(), 4, 4, 12), 0);
  EXPECT_EQ(out[0], 138);
  EXPECT_EQ(out[1], 70);
  EXPECT_EQ(out[2], 36);
  EXPECT_EQ(out[3 * 3], 2); // x = 3: the right sub-block
  // Flipped: the top half is the first sub-block.
  Bytes flipped = individual;
  flipped[3] = 0x01;
  decodeEtc1Image(flipped.data(), out.data(), 4, 4, 12);
  EXPECT_EQ(out[3 * 3], 138);    // (3, 0)
  EXPECT_EQ(out[3 * 12 + 0], 2); // (0, 3)
  // Differential: red base 16 (-> 132), difference -1 (-> 123); the index -b of table 0 (-8).
  Bytes differential = {static_cast<unsigned char>((16 << 3) | 7), 0, 0, 0x02, 0xFF, 0xFF, 0xFF, 0xFF};
  decodeEtc1Image(differential.data(), out.data(), 4, 4, 12);
  EXPECT_EQ(out[0], 132 - 8);
  EXPECT_EQ(out[3 * 3], 123 - 8);
  // A 2 x 2 image writes only its own pixels.
  Bytes small(2 * 2 * 3 + 3, 0xAA);
  decodeEtc1Image(individual.data(), small.data(), 2, 2, 6);
  EXPECT_EQ(small[12], 0xAA);
}

TEST(TextureDecoders, PkmHeaderRules)
{
  auto header = [](int encodedWidth, int encodedHeight, int width, int height, int format)
  {
    Bytes b = {'P', 'K', 'M', ' ', '1', '0'};
    for (int v : {format, encodedWidth, encodedHeight, width, height})
    {
      b.push_back(static_cast<unsigned char>(v >> 8));
      b.push_back(static_cast<unsigned char>(v));
    }
    return b;
  };
  EXPECT_TRUE(isPkmHeaderValid(header(12, 8, 9, 8, 0).data()));
  EXPECT_FALSE(isPkmHeaderValid(header(12, 8, 8, 8, 0).data())) << "encoded width 4 above the width";
  EXPECT_FALSE(isPkmHeaderValid(header(8, 8, 9, 8, 0).data())) << "encoded width below the width";
  EXPECT_FALSE(isPkmHeaderValid(header(8, 8, 8, 8, 1).data())) << "format 1";
  Bytes wrongMagic = header(8, 8, 8, 8, 0);
  wrongMagic[5] = '1';
  EXPECT_FALSE(isPkmHeaderValid(wrongMagic.data()));
  EXPECT_EQ(pkmWidth(header(260, 8, 258, 7, 0).data()), 258);
  EXPECT_EQ(pkmHeight(header(260, 8, 258, 7, 0).data()), 7);
}

TEST(TextureDecoders, PvrtcReadsAtLeastATwoByTwoGridAndKeepsFlatColours)
{
  EXPECT_EQ(pvrtcSourceBytes(8, 8, true), 32u);
  EXPECT_EQ(pvrtcSourceBytes(256, 256, false), 32768u);
  // Every block: opaque colours A and B both pure red, modulation 0 (all A).
  for (bool twoBits : {false, true})
  {
    const int size = 8;
    Bytes source(pvrtcSourceBytes(size, size, twoBits), 0);
    for (std::size_t at = 0; at < source.size(); at += 8)
    {
      const std::uint32_t colourA = 0x8000u | (31u << 10);         // opaque, red 31
      const std::uint32_t colourB = (0x8000u | (31u << 10)) << 16; // opaque, red 31
      put32(source, at + 4, colourA | colourB);
    }
    Bytes out(size * size * 4, 0);
    decodePvrtcImage(source.data(), size, size, out.data(), twoBits);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        ASSERT_EQ(texelAt(out, size, x, y), (Texel{255, 0, 0, 255})) << x << "," << y << " 2bpp " << twoBits;
  }
}

TEST(TextureDecoders, PvrtcSizesThatAreNotWholeBlocksStayInsideTheirBuffers)
{
  for (bool twoBits : {false, true})
  {
    Bytes source(pvrtcSourceBytes(10, 6, twoBits), 0x5C);
    Bytes out(10 * 6 * 4, 0);
    decodePvrtcImage(source.data(), 10, 6, out.data(), twoBits);
    EXPECT_EQ(texelAt(out, 10, 9, 5), texelAt(out, 10, 9 % (twoBits ? 16 : 8), 5));
  }
}

TEST(TextureDecoders, PvrtcGridsThatAreNotPowersOfTwoReadOnlyTheirOwnBlocks)
{
  // Each block a different opaque grey (its place in the data); every block must be read, and none
  // past the data's end (the sanitizers watch the exact-sized source).
  const struct
  {
    int width, height;
    bool twoBits;
  } cases[] = {{12, 12, false}, {24, 12, false}, {12, 24, false}, {24, 12, true}, {40, 20, true}};
  for (const auto& c : cases)
  {
    const std::size_t blocks = pvrtcSourceBytes(c.width, c.height, c.twoBits) / 8;
    Bytes source(blocks * 8, 0);
    for (std::size_t i = 0; i < blocks; ++i)
    {
      const std::uint32_t grey = static_cast<std::uint32_t>(i) & 31u;
      const std::uint32_t colour = 0x8000u | (grey << 10) | (grey << 5) | grey;
      put32(source, i * 8 + 4, colour | (colour << 16));
    }
    Bytes out(static_cast<std::size_t>(c.width) * c.height * 4, 0);
    decodePvrtcImage(source.data(), c.width, c.height, out.data(), c.twoBits);
    // A pixel at a block's centre takes that block's colour alone: the greys seen are the blocks'.
    const int blockWidth = c.twoBits ? 8 : 4;
    std::vector<int> seen;
    for (int by = 0; by < c.height / 4; ++by)
      for (int bx = 0; bx < c.width / blockWidth; ++bx)
      {
        const Texel t = texelAt(out, c.width, bx * blockWidth + blockWidth / 2, by * 4 + 2);
        EXPECT_EQ(t[0], t[1]);
        EXPECT_EQ(t[3], 255);
        seen.push_back(t[0]);
      }
    std::sort(seen.begin(), seen.end());
    std::vector<int> expected;
    for (std::size_t i = 0; i < blocks; ++i)
    {
      const int grey = static_cast<int>(i & 31u);
      expected.push_back((grey << 3) | (grey >> 2));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected) << c.width << "x" << c.height << " 2bpp " << c.twoBits;
  }
}

TEST(TextureDecoders, PvrtcModulationBlendsTowardsColourB)
{
  // Four 4bpp blocks, A opaque black, B opaque white; modulation value 3 (weight 8) everywhere.
  Bytes source(pvrtcSourceBytes(8, 8, false), 0);
  for (std::size_t at = 0; at < source.size(); at += 8)
  {
    put32(source, at, 0xFFFFFFFFu);
    put32(source, at + 4, 0x8000u | (0xFFFFu << 16));
  }
  Bytes out(8 * 8 * 4, 0);
  decodePvrtcImage(source.data(), 8, 8, out.data(), false);
  EXPECT_EQ(texelAt(out, 8, 3, 5), (Texel{255, 255, 255, 255}));
}

} // namespace
} // namespace engine::engineutil

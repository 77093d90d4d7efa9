/*
 * Expands block-compressed textures into plain pixels: S3TC, ATC and PVRTC to four bytes per
 * pixel, ETC1 to three. S3TC and ATC share one block walk and differ in the palette function
 * handed to it. ETC1 adds a brightness step to one of two base colours in a block, while PVRTC
 * first works out a weight for each grid pixel and then mixes two colours interpolated between
 * neighbouring blocks. The decoders take no buffer lengths: the source must hold what the matching
 * byte-count function returns, and the destination the whole image.
 */
#include "engine/foundation/TextureDecoders.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace engine::engineutil
{

namespace
{

std::uint16_t read16(const unsigned char* p)
{
  // Assembling the value from bytes makes the read little-endian on every host and free of
  // alignment needs.
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t read32(const unsigned char* p)
{
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

std::uint64_t read64(const unsigned char* p)
{
  return std::uint64_t{read32(p)} | (std::uint64_t{read32(p + 4)} << 32);
}

void write32(unsigned char* p, std::uint32_t v)
{
  // Lowest byte first, so the c0 packed by compose comes first in memory and alpha fourth,
  // whatever the host's byte order.
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

std::uint32_t channel(std::uint32_t word, int shift)
{
  return (word >> shift) & 0xFF;
}

std::uint32_t compose(std::uint32_t c0, std::uint32_t c1, std::uint32_t c2, std::uint32_t alpha)
{
  // The colours are masked so that none spills into its neighbour; alpha needs no mask, since the
  // shift drops its higher bits.
  return (c0 & 0xFF) | ((c1 & 0xFF) << 8) | ((c2 & 0xFF) << 16) | (alpha << 24);
}

std::uint32_t green6(std::uint32_t g)
{
  // Spreads 0..63 over 0..255 by repeating the top two bits at the bottom: 63 gives 252 + 3 = 255,
  // and 32 gives 128 + 2 = 130.
  return g * 4 + g / 16;
}

// Per channel: f(a, b) over the three colour channels.
template <typename F> std::uint32_t perChannel(std::uint32_t a, std::uint32_t b, std::uint32_t alpha, F f)
{
  return compose(f(channel(a, 0), channel(b, 0)), f(channel(a, 8), channel(b, 8)),
                 f(channel(a, 16), channel(b, 16)), alpha);
}

std::uint32_t twoThirds(std::uint32_t a, std::uint32_t b)
{
  // 21/64 replaces the division by 3 and comes out slightly low: 248 and 0 give 496 * 21 / 64 =
  // 162, and 255 with 255 gives 251. Byte inputs therefore cannot overflow a byte.
  return ((2 * a + b) * 21) >> 6;
}

std::array<std::uint32_t, 4> s3tcPalette(const unsigned char* block, std::int32_t kind)
{
  // For the kinds with their own alpha the palette keeps 0 in the top byte, because
  // decodeBlockWalk adds the texel's alpha there.
  const std::uint32_t baseAlpha = kind == BlockColour ? 255 : 0;
  const std::uint16_t wordA = read16(block);
  const std::uint16_t wordB = read16(block + 2);
  auto expand = [&](std::uint16_t w)
  { return compose(((w >> 11) & 0x1F) * 8, green6((w >> 5) & 0x3F), (w & 0x1F) * 8, 0); };
  const std::uint32_t a = expand(wordA);
  const std::uint32_t b = expand(wordB);
  std::array<std::uint32_t, 4> palette{};
  palette[0] = a | (baseAlpha << 24);
  palette[1] = b | (baseAlpha << 24);
  // In a colour-only block the order of the two stored words selects the mode. If the first is not
  // greater, the third entry is the midpoint and the fourth is fully transparent black. Blocks
  // with separate alpha use four colours whatever the order.
  if (kind == BlockColour && wordA <= wordB)
  {
    palette[2] = perChannel(a, b, baseAlpha, [](std::uint32_t x, std::uint32_t y) { return (x + y) / 2; });
    palette[3] = 0;
  }
  else
  {
    palette[2] = perChannel(a, b, baseAlpha, twoThirds);
    palette[3] =
        perChannel(a, b, baseAlpha, [](std::uint32_t x, std::uint32_t y) { return twoThirds(y, x); });
  }
  return palette;
}

std::array<std::uint32_t, 4> atcPalette(const unsigned char* block, std::int32_t kind)
{
  const std::uint32_t baseAlpha = kind == BlockColour ? 255 : 0;
  const std::uint16_t wordA = read16(block);
  const std::uint16_t wordB = read16(block + 2);
  const std::uint32_t fieldsA = ((wordA & 0x1F) * 8) | ((((wordA >> 10) & 0x1F) * 8) << 16);
  const std::uint32_t greenA = green6((wordA >> 4) & 0x3F) << 8;
  const std::uint32_t fieldsB = ((wordB & 0x1F) * 8) | ((((wordB >> 11) & 0x1F) * 8) << 16);
  const std::uint32_t greenB = green6((wordB >> 5) & 0x3F) << 8;
  const std::uint32_t a = fieldsA | greenA;
  const std::uint32_t b = fieldsB | greenB;
  std::array<std::uint32_t, 4> palette{};
  // ATC takes the mode from the top bit of the first word rather than from comparing the words.
  // With the bit clear, the entries run in order from a to b, so b sits at index 3 and not at
  // index 1 as in S3TC.
  if ((wordA & 0x8000) == 0)
  {
    palette[0] = a | (baseAlpha << 24);
    palette[1] = perChannel(a, b, baseAlpha, twoThirds);
    palette[2] =
        perChannel(a, b, baseAlpha, [](std::uint32_t x, std::uint32_t y) { return twoThirds(y, x); });
    palette[3] = b | (baseAlpha << 24);
  }
  else
  {
    palette[0] = 0;
    const std::uint32_t fields = (fieldsA - (fieldsB >> 2)) & 0x00FF00FEu;
    const std::uint32_t green = (greenA - (greenB >> 2)) & 0x0000FF00u;
    palette[1] = fields | green | (baseAlpha << 24);
    palette[2] = a | (baseAlpha << 24);
    palette[3] = b | (baseAlpha << 24);
  }
  return palette;
}

std::array<std::uint32_t, 8> interpolatedAlphaTable(std::uint32_t a0, std::uint32_t a1)
{
  // With the smaller end first there are four steps between the ends, plus fixed 0 and 255: ends 0
  // and 255 give 0, 255, 51, 102, 153, 204, 0, 255.
  if (a0 < a1)
  {
    return {a0, a1, (4 * a0 + a1) / 5, (3 * a0 + 2 * a1) / 5, (2 * a0 + 3 * a1) / 5, (a0 + 4 * a1) / 5,
            0,  255};
  }
  // Otherwise six steps lie between the ends: 210 and 0 give 210, 0, 180, 150, 120, 90, 60, 30.
  return {a0,
          a1,
          (6 * a0 + a1) / 7,
          (5 * a0 + 2 * a1) / 7,
          (4 * a0 + 3 * a1) / 7,
          (3 * a0 + 4 * a1) / 7,
          (2 * a0 + 5 * a1) / 7,
          (a0 + 6 * a1) / 7};
}

using PaletteMaker = std::array<std::uint32_t, 4> (*)(const unsigned char*, std::int32_t);

// Blocks cover the size rounded up to 4, row by row; texels of a partial block that fall outside
// the image are not written, so levels of 1, 2 and 3 texels and odd-sized edges decode whole.
void decodeBlockWalk(const unsigned char* source, unsigned char* destination, std::int32_t width,
                     std::int32_t height, std::int32_t kind, PaletteMaker makePalette)
{
  const std::int32_t blockBytes = blockBytesOf(kind);
  // An unknown kind has a block size of 0 and ends here, leaving the destination untouched.
  if (blockBytes == 0 || height <= 0 || width <= 0)
  {
    return;
  }
  const std::int32_t blocksX = (width + 3) / 4;
  const std::int32_t blocksY = (height + 3) / 4;
  const unsigned char* block = source;
  for (std::int32_t by = 0; by < blocksY; ++by)
  {
    for (std::int32_t bx = 0; bx < blocksX; ++bx, block += blockBytes)
    {
      // The 16-byte kinds put their eight alpha bytes ahead of the colour half, which is laid out
      // like a colour-only block.
      const unsigned char* colour = kind == BlockColour ? block : block + 8;
      const std::array<std::uint32_t, 4> palette = makePalette(colour, kind);
      const std::uint32_t indices = read32(colour + 4);
      const std::uint64_t alphaWord = kind == BlockColour ? 0 : read64(block);
      // Built for each kind but read only for interpolated alpha, where the low two bytes of the
      // word are the ends.
      const std::array<std::uint32_t, 8> alphaTable = interpolatedAlphaTable(
          static_cast<std::uint32_t>(alphaWord & 0xFF), static_cast<std::uint32_t>((alphaWord >> 8) & 0xFF));
      for (std::int32_t i = 0; i < 16; ++i)
      {
        const std::int32_t x = 4 * bx + (i % 4);
        const std::int32_t y = 4 * by + (i / 4);
        // Only the write is skipped; block still advances by whole blocks. At width 5 the second
        // block of a row supplies just the column x = 4.
        if (x >= width || y >= height)
        {
          continue;
        }
        std::uint32_t alpha = 0;
        if (kind == BlockExplicitAlpha)
        {
          // Four bits per texel, widened by 17 so that 15 reaches 255 and 8 becomes 136.
          alpha = static_cast<std::uint32_t>((alphaWord >> (4 * i)) & 0xF) * 17;
        }
        else if (kind == BlockInterpolatedAlpha)
        {
          // The 3-bit indices follow the two end bytes; the last one, for i = 15, occupies bits 61
          // to 63 of the word.
          alpha = alphaTable[(alphaWord >> (16 + 3 * i)) & 0x7];
        }
        // The sum cannot carry: either the palette's alpha byte is 0, or alpha is 0 because the
        // kind is BlockColour.
        const std::uint32_t texel = palette[(indices >> (2 * i)) & 0x3] + (alpha << 24);
        write32(destination + (static_cast<std::size_t>(y) * width + x) * 4, texel);
      }
    }
  }
}

// A row is chosen by a 3-bit table number, a column by the 2-bit pixel index, whose high bit
// selects the negative half.
constexpr std::int32_t kEtcModifiers[8][4] = {{2, 8, -2, -8},       {5, 17, -5, -17},    {9, 29, -9, -29},
                                              {13, 42, -13, -42},   {18, 60, -18, -60},  {24, 80, -24, -80},
                                              {33, 106, -33, -106}, {47, 183, -47, -183}};

unsigned char clampByte(std::int32_t v)
{
  return static_cast<unsigned char>(std::clamp(v, 0, 255));
}

void decodeEtc1Block(const unsigned char* block, std::int32_t base[2][3], std::int32_t tables[2], bool& flip)
{
  // Byte 3 holds both table numbers in its upper six bits, then the differential flag and the flip
  // flag.
  const bool differential = (block[3] & 0x2) != 0;
  flip = (block[3] & 0x1) != 0;
  tables[0] = block[3] >> 5;
  tables[1] = (block[3] >> 2) & 0x7;
  for (int c = 0; c < 3; ++c)
  {
    if (differential)
    {
      const std::int32_t v = block[c] >> 3;
      std::int32_t d = block[c] & 0x7;
      // The difference is a 3-bit two's complement number, so 4 to 7 mean -4 to -1.
      if (d >= 4)
      {
        d -= 8;
      }
      // The mask keeps the second base within five bits. With v = 16 and a stored difference of 5,
      // d is -3 and v2 is 13, which expands to 104 | 3 = 107.
      const std::int32_t v2 = (v + d) & 0x1F;
      base[0][c] = (v << 3) | (v >> 2);
      base[1][c] = (v2 << 3) | (v2 >> 2);
    }
    else
    {
      // Without the differential flag each byte holds two independent 4-bit values, one for each
      // half of the block; 17 maps 15 to 255.
      base[0][c] = (block[c] >> 4) * 17;
      base[1][c] = (block[c] & 0xF) * 17;
    }
  }
}

// PVRTC colours expanded to 8 bits per channel, RGBA.
struct PvrColour
{
  std::int32_t c[4];
};

std::int32_t widen(std::uint32_t v, int bits)
{
  // Replicate the top bits into the low ones.
  std::uint32_t out = v << (8 - bits);
  // Three bits need two rounds: 101 becomes 10100000, then 10110100, then 10110110, which is 182.
  // Four and five bits are done after one.
  for (int filled = bits; filled < 8; filled += bits)
  {
    out |= out >> bits;
  }
  return static_cast<std::int32_t>(out & 0xFF);
}

PvrColour pvrColourA(std::uint32_t word)
{
  // Bit 15 marks an opaque colour with 5, 5 and 4 bits; otherwise three bits go to alpha and the
  // colours shrink to 4, 4 and 3. Bit 0 is left out of both layouts because decodePvrtcImage reads
  // it as the modulation mode.
  if ((word & 0x8000) != 0)
  {
    return {{widen((word >> 10) & 0x1F, 5), widen((word >> 5) & 0x1F, 5), widen((word >> 1) & 0xF, 4), 255}};
  }
  return {{widen((word >> 8) & 0xF, 4), widen((word >> 4) & 0xF, 4), widen((word >> 1) & 0x7, 3),
           widen((word >> 12) & 0x7, 3)}};
}

PvrColour pvrColourB(std::uint32_t word)
{
  // Colour B fills the upper half of the word and has no mode bit to give up, so its third channel
  // is one bit wider than colour A's.
  if ((word & 0x80000000u) != 0)
  {
    return {
        {widen((word >> 26) & 0x1F, 5), widen((word >> 21) & 0x1F, 5), widen((word >> 16) & 0x1F, 5), 255}};
  }
  return {{widen((word >> 24) & 0xF, 4), widen((word >> 20) & 0xF, 4), widen((word >> 16) & 0xF, 4),
           widen((word >> 28) & 0x7, 3)}};
}

// Morton order of block coordinates over a grid whose sides are powers of two (the
// interleave covers the smaller side and the rest of the larger side's bits follow).
std::size_t mortonIndex(std::uint32_t x, std::uint32_t y, std::uint32_t blocksX, std::uint32_t blocksY)
{
  std::uint32_t minSide = std::min(blocksX, blocksY);
  std::size_t index = 0;
  int shift = 0;
  std::uint32_t bit = 1;
  // Each round appends one bit of y and then one of x, until the smaller side has no bits left.
  while (bit < minSide)
  {
    index |= static_cast<std::size_t>((y & bit) != 0) << shift++;
    index |= static_cast<std::size_t>((x & bit) != 0) << shift++;
    bit <<= 1;
  }
  // On a 4 by 2 grid, x = 3 and y = 1 give 1 | 2 from the loop, and the remaining x bit adds 4,
  // for index 7. On a square grid rest is 0 for coordinates inside it.
  const std::uint32_t rest = blocksX > blocksY ? (x >> (shift / 2)) : (y >> (shift / 2));
  index |= static_cast<std::size_t>(rest) << shift;
  return index;
}

std::int32_t wrapIndex(std::int32_t v, std::int32_t n)
{
  v %= n;
  // The remainder of a negative number is not positive in C++, so -1 % 4 is -1 and needs n added
  // to reach the last index, 3.
  return v < 0 ? v + n : v;
}

std::uint32_t nextPowerOfTwoOf(std::uint32_t v)
{
  std::uint32_t p = 1;
  while (p < v)
    p <<= 1;
  return p;
}

// Where each block of the grid (row-major) sits in the data: its rank in the Morton order of the
// grid padded to powers of two. On power-of-two grids that is the Morton index itself; on other
// grids the padded Morton index would point past the blocks the data holds.
std::vector<std::uint32_t> pvrtcBlockOrder(std::int32_t blocksX, std::int32_t blocksY)
{
  const std::uint32_t paddedX = nextPowerOfTwoOf(static_cast<std::uint32_t>(blocksX));
  const std::uint32_t paddedY = nextPowerOfTwoOf(static_cast<std::uint32_t>(blocksY));
  const std::size_t count = static_cast<std::size_t>(blocksX) * static_cast<std::size_t>(blocksY);
  std::vector<std::pair<std::size_t, std::uint32_t>> keyed(count);
  for (std::int32_t by = 0; by < blocksY; ++by)
    for (std::int32_t bx = 0; bx < blocksX; ++bx)
    {
      const std::size_t cell =
          static_cast<std::size_t>(by) * static_cast<std::size_t>(blocksX) + static_cast<std::size_t>(bx);
      keyed[cell] = {
          mortonIndex(static_cast<std::uint32_t>(bx), static_cast<std::uint32_t>(by), paddedX, paddedY),
          static_cast<std::uint32_t>(cell)};
    }
  // Morton indices within the padded grid are distinct, so the keys alone decide the order.
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::uint32_t> order(count);
  // Turns the sorted list round, from rank to cell into cell to rank. On a 3 by 3 grid, padded to
  // 4 by 4, the block at (2, 2) has Morton index 12 but rank 8, the last of nine.
  for (std::size_t rank = 0; rank < count; ++rank)
    order[keyed[rank].second] = static_cast<std::uint32_t>(rank);
  return order;
}

} // namespace

std::int32_t blockBytesOf(std::int32_t kind)
{
  switch (kind)
  {
  case BlockColour:
    return 8;
  case BlockExplicitAlpha:
  case BlockInterpolatedAlpha:
    return 16;
  default:
    return 0;
  }
}

std::size_t blockWalkSourceBytes(std::int32_t width, std::int32_t height, std::int32_t kind)
{
  if (width <= 0 || height <= 0)
  {
    return 0;
  }
  // Sides round up to whole blocks, matching decodeBlockWalk: 5 by 5 colour-only texels need 2 * 2
  // * 8 = 32 bytes. An unknown kind gives 0.
  return static_cast<std::size_t>((width + 3) / 4) * static_cast<std::size_t>((height + 3) / 4) *
         static_cast<std::size_t>(blockBytesOf(kind));
}

void decodeS3tcImage(const unsigned char* source, unsigned char* destination, std::int32_t width,
                     std::int32_t height, std::int32_t kind)
{
  decodeBlockWalk(source, destination, width, height, kind, s3tcPalette);
}

void decodeAtcImage(const unsigned char* source, unsigned char* destination, std::int32_t width,
                    std::int32_t height, std::int32_t kind)
{
  decodeBlockWalk(source, destination, width, height, kind, atcPalette);
}

std::size_t etc1SourceBytes(std::int32_t width, std::int32_t height)
{
  if (width <= 0 || height <= 0)
  {
    return 0;
  }
  return static_cast<std::size_t>((width + 3) / 4) * static_cast<std::size_t>((height + 3) / 4) * 8;
}

std::int32_t decodeEtc1Image(const unsigned char* source, unsigned char* destination, std::int32_t width,
                             std::int32_t height, std::int32_t stride)
{
  // A width or height of 0 or less gives no blocks, so the loops write nothing.
  const std::int32_t blocksX = (width + 3) / 4;
  const std::int32_t blocksY = (height + 3) / 4;
  const unsigned char* block = source;
  for (std::int32_t by = 0; by < blocksY; ++by)
  {
    for (std::int32_t bx = 0; bx < blocksX; ++bx, block += 8)
    {
      std::int32_t base[2][3];
      std::int32_t tables[2];
      bool flip = false;
      decodeEtc1Block(block, base, tables, flip);
      // Unlike the S3TC words, the ETC1 index word is stored with its highest byte first.
      const std::uint32_t indices = (std::uint32_t{block[4]} << 24) | (std::uint32_t{block[5]} << 16) |
                                    (std::uint32_t{block[6]} << 8) | block[7];
      for (std::int32_t x = 0; x < 4; ++x)
      {
        for (std::int32_t y = 0; y < 4; ++y)
        {
          const std::int32_t px = 4 * bx + x;
          const std::int32_t py = 4 * by + y;
          if (px >= width || py >= height)
          {
            continue;
          }
          // Pixels are numbered down the columns. Bit k of the lower half is the low index bit,
          // and the same position in the upper half is the high one: the pixel at x = 1, y = 2
          // uses bits 6 and 22.
          const std::int32_t k = y + 4 * x;
          const std::uint32_t index = (((indices >> (k + 16)) & 1) << 1) | ((indices >> k) & 1);
          // With flip set the halves lie one above the other, otherwise side by side; sub selects
          // both the base colour and the modifier row.
          const int sub = flip ? (y >= 2 ? 1 : 0) : (x >= 2 ? 1 : 0);
          const std::int32_t modifier = kEtcModifiers[tables[sub]][index];
          // The stride counts bytes, not pixels, so rows may carry padding after their width * 3
          // bytes.
          unsigned char* pixel = destination + static_cast<std::size_t>(py) * stride + px * 3;
          for (int c = 0; c < 3; ++c)
          {
            // Modifiers reach 183 either way, so the sum can leave the byte range and is clamped
            // rather than allowed to wrap.
            pixel[c] = clampByte(base[sub][c] + modifier);
          }
        }
      }
    }
  }
  return 0;
}

bool isPkmHeaderValid(const unsigned char* header)
{
  static const unsigned char magic[6] = {'P', 'K', 'M', ' ', '1', '0'};
  // The header must have 16 readable bytes. Null is caught here, before pkmWidth and pkmHeight,
  // which read without a check of their own.
  if (header == nullptr || std::equal(magic, magic + 6, header) == false)
  {
    return false;
  }
  const std::int32_t format = (header[6] << 8) | header[7];
  const std::int32_t encodedWidth = (header[8] << 8) | header[9];
  const std::int32_t encodedHeight = (header[10] << 8) | header[11];
  const std::int32_t width = pkmWidth(header);
  const std::int32_t height = pkmHeight(header);
  // The encoded size may exceed the visible one by at most 3, the padding up to a whole block: a
  // width of 13 accepts 13 to 16.
  return format == 0 && encodedWidth >= width && encodedWidth - width < 4 && encodedHeight >= height &&
         encodedHeight - height < 4;
}

std::int32_t pkmWidth(const unsigned char* header)
{
  return (header[12] << 8) | header[13];
}

std::int32_t pkmHeight(const unsigned char* header)
{
  return (header[14] << 8) | header[15];
}

std::size_t pvrtcSourceBytes(std::int32_t width, std::int32_t height, bool twoBitsPerPixel)
{
  const std::int32_t blockWidth = twoBitsPerPixel ? 8 : 4;
  // At least two blocks are counted on each side, so a 4 by 4 image at four bits per pixel still
  // takes 2 * 2 * 8 = 32 bytes. decodePvrtcImage derives its grid by the same rule, and the two
  // must stay in step.
  const std::size_t blocksX = static_cast<std::size_t>(std::max(width / blockWidth, 2));
  const std::size_t blocksY = static_cast<std::size_t>(std::max(height / 4, 2));
  return blocksX * blocksY * 8;
}

void decodePvrtcImage(const unsigned char* source, std::int32_t width, std::int32_t height,
                      unsigned char* destination, bool twoBitsPerPixel)
{
  if (width <= 0 || height <= 0)
  {
    return;
  }
  const std::int32_t blockWidth = twoBitsPerPixel ? 8 : 4;
  const std::int32_t blocksX = std::max(width / blockWidth, 2);
  const std::int32_t blocksY = std::max(height / 4, 2);
  const std::vector<std::uint32_t> order = pvrtcBlockOrder(blocksX, blocksY);
  auto blockAt = [&](std::int32_t bx, std::int32_t by)
  {
    // Coordinates wrap at the edges, so callers may pass -1 or the block count itself; the
    // row-major cell is then translated to the block's place in the data.
    const std::size_t cell =
        static_cast<std::size_t>(wrapIndex(by, blocksY)) * static_cast<std::size_t>(blocksX) +
        static_cast<std::size_t>(wrapIndex(bx, blocksX));
    return source + std::size_t{order[cell]} * 8;
  };

  // Modulation weight (0-8) of every pixel of the grid, and whether it is punched through.
  const std::int32_t gridWidth = blocksX * blockWidth;
  const std::int32_t gridHeight = blocksY * 4;
  std::vector<std::int8_t> weights(static_cast<std::size_t>(gridWidth) * gridHeight, 0);
  std::vector<std::uint8_t> punched(weights.size(), 0);
  std::vector<std::uint8_t> interpolated(weights.size(), 0);
  for (std::int32_t by = 0; by < blocksY; ++by)
  {
    for (std::int32_t bx = 0; bx < blocksX; ++bx)
    {
      const unsigned char* block = blockAt(bx, by);
      // Each block is 32 bits of modulation followed by a 32-bit colour word, whose lowest bit
      // selects the modulation mode.
      const std::uint32_t modulation = read32(block);
      const bool modeFlag = (read32(block + 4) & 1) != 0;
      for (std::int32_t py = 0; py < 4; ++py)
      {
        for (std::int32_t px = 0; px < blockWidth; ++px)
        {
          const std::size_t at = static_cast<std::size_t>(by * 4 + py) * gridWidth + bx * blockWidth + px;
          if (!twoBitsPerPixel)
          {
            const std::uint32_t value = (modulation >> (2 * (py * 4 + px))) & 3;
            static const std::int8_t direct[4] = {0, 3, 5, 8};
            // In punch-through mode values 1 and 2 both mean an even mix; only value 2 also makes
            // the pixel transparent.
            static const std::int8_t punchThrough[4] = {0, 4, 4, 8};
            weights[at] = modeFlag ? punchThrough[value] : direct[value];
            punched[at] = modeFlag && value == 2;
          }
          else if (!modeFlag)
          {
            // One bit per pixel leaves only the pure colours: weight 0 is colour A, weight 8
            // colour B.
            weights[at] = ((modulation >> (py * 8 + px)) & 1) != 0 ? 8 : 0;
          }
          else if (((px ^ py) & 1) == 0)
          {
            // The stored half of a checkerboard: two bits per stored pixel.
            const std::int32_t stored = (py * 8 + px) / 2;
            static const std::int8_t direct[4] = {0, 3, 5, 8};
            weights[at] = direct[(modulation >> (2 * stored)) & 3];
          }
          else
          {
            // These weights wait for the second pass, because their neighbours may lie in blocks
            // not yet read.
            interpolated[at] = 1;
          }
        }
      }
    }
  }
  for (std::int32_t y = 0; y < gridHeight; ++y)
  {
    for (std::int32_t x = 0; x < gridWidth; ++x)
    {
      const std::size_t at = static_cast<std::size_t>(y) * gridWidth + x;
      if (interpolated[at] == 0)
      {
        continue;
      }
      auto weightAt = [&](std::int32_t nx, std::int32_t ny)
      {
        return std::int32_t{weights[static_cast<std::size_t>(wrapIndex(ny, gridHeight)) * gridWidth +
                                    wrapIndex(nx, gridWidth)]};
      };
      // Working in place is sound: a marked pixel has odd px ^ py, and its four neighbours even,
      // across block and grid edges too since the sides are even. No average therefore reads
      // another average. The + 2 rounds to nearest: 8, 3, 5 and 0 give 18 / 4 = 4.
      weights[at] = static_cast<std::int8_t>(
          (weightAt(x - 1, y) + weightAt(x + 1, y) + weightAt(x, y - 1) + weightAt(x, y + 1) + 2) / 4);
    }
  }

  // Block colours apply at the block's centre, so the pixel is shifted by half a block before the
  // blocks around it are looked up.
  const std::int32_t half = blockWidth / 2;
  for (std::int32_t y = 0; y < height; ++y)
  {
    for (std::int32_t x = 0; x < width; ++x)
    {
      // The four blocks whose centres surround the pixel, and the pixel's place between them.
      const std::int32_t gx = x - half;
      const std::int32_t gy = y - 2;
      // Division truncates toward zero and would give 0 for small negative values, so the block
      // before the first is set explicitly. At four bits per pixel, x = 0 gives gx = -2, bx0 = -1
      // and u = 2, an equal share of the wrapped last block and the first.
      const std::int32_t bx0 = gx >= 0 ? gx / blockWidth : -1;
      const std::int32_t by0 = gy >= 0 ? gy / 4 : -1;
      const std::int32_t u = gx - bx0 * blockWidth;
      const std::int32_t v = gy - by0 * 4;
      const unsigned char* corners[4] = {blockAt(bx0, by0), blockAt(bx0 + 1, by0), blockAt(bx0, by0 + 1),
                                         blockAt(bx0 + 1, by0 + 1)};
      // The four products add up to blockWidth * 4, which is why dividing by total gives a true
      // average.
      const std::int32_t cornerWeights[4] = {(blockWidth - u) * (4 - v), u * (4 - v), (blockWidth - u) * v,
                                             u * v};
      const std::int32_t total = blockWidth * 4;
      std::int32_t a[4] = {0, 0, 0, 0};
      std::int32_t b[4] = {0, 0, 0, 0};
      for (int k = 0; k < 4; ++k)
      {
        const std::uint32_t word = read32(corners[k] + 4);
        const PvrColour ca = pvrColourA(word);
        const PvrColour cb = pvrColourB(word);
        for (int c = 0; c < 4; ++c)
        {
          a[c] += ca.c[c] * cornerWeights[k];
          b[c] += cb.c[c] * cornerWeights[k];
        }
      }
      // Sizes that are not whole blocks wrap onto the grid.
      const std::size_t at = static_cast<std::size_t>(y % gridHeight) * gridWidth + (x % gridWidth);
      const std::int32_t m = weights[at];
      unsigned char* pixel = destination + (static_cast<std::size_t>(y) * width + x) * 4;
      for (int c = 0; c < 4; ++c)
      {
        const std::int32_t ca = a[c] / total;
        const std::int32_t cb = b[c] / total;
        // The weight counts eighths of colour B: 100 and 200 with m = 3 give (300 + 800) >> 3 =
        // 137. Weights 0 and 8 return the two colours exactly.
        pixel[c] = clampByte(((cb - ca) * m + 8 * ca) >> 3);
      }
      if (punched[at] != 0)
      {
        // This comes after the blend, which has just written an alpha of its own; the mixed colour
        // stays in place.
        pixel[3] = 0;
      }
    }
  }
}

} // namespace engine::engineutil

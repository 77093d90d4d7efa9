// Converting pixel bytes between formats: every listed pair, relabelling without copies, and
// unlisted pairs handed back untouched. 16-bit values are compared as little-endian bytes.
#include "engine/render/PixelConversion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{

using engine::PixelConversion;
using F = engine::backend::PixelFormat;
using Bytes = std::vector<unsigned char>;

// The outcome of one conversion. sameBuffer tells whether convert handed back the input pointer
// itself instead of a new buffer.
struct Converted
{
  F format;
  Bytes bytes;
  bool sameBuffer;
};

// Calls convert and copies the output into a vector, so the tests need not deal with who owns the
// buffer.
Converted run(const Bytes& input, F source, F target)
{
  unsigned char* out = nullptr;
  std::size_t outLength = 0;
  const F format = PixelConversion::convert(input.data(), input.size(), source, target, &out, &outLength);
  // The bytes are copied and the pointers compared before the buffer is freed below.
  Converted result{format, Bytes(out, out + outLength), out == input.data()};
  // A new buffer belongs to the caller and is released with free. When the output is the input
  // itself, the memory belongs to the vector and must not be freed here.
  if (out != input.data())
    std::free(out);
  return result;
}

struct Case
{
  F source;
  Bytes input;
  F target;
  Bytes expected;
};

TEST(PixelConversion, EveryListedPairGivesTheTabledValue)
{
  // Packing keeps the top bits of each channel: grey 200 in RGB565 is 25, 50, 25, or 0xCE59,
  // stored as 89, 206. Unpacking five or six bits only shifts them back, so white gives 248, 252,
  // 248, while four-bit values are multiplied by 17 and reach 255. Colour becomes intensity by
  // weighting: 0.299 * 10 + 0.587 * 20 + 0.114 * 30 = 18.15, stored as 18.
  const Case cases[] = {
      {F::I8, {200}, F::RGBA8888, {200, 200, 200, 255}},
      {F::I8, {200}, F::RGB888, {200, 200, 200}},
      {F::I8, {200}, F::RGB565, {89, 206}},
      {F::I8, {200}, F::B5G6R5, {89, 206}},
      {F::I8, {200}, F::AI88, {200, 255}},
      {F::I8, {200}, F::RGBA4444, {207, 204}},
      {F::I8, {200}, F::ABGR4, {207, 204}},
      {F::I8, {200}, F::RGB5A1, {115, 206}},
      {F::I8, {200}, F::BGR5A1, {57, 231}},
      {F::AI88, {200, 100}, F::RGBA8888, {200, 200, 200, 100}},
      {F::AI88, {200, 100}, F::RGB888, {200, 200, 200}},
      {F::AI88, {200, 100}, F::RGB565, {89, 206}},
      {F::AI88, {200, 100}, F::B5G6R5, {89, 206}},
      {F::AI88, {200, 100}, F::A8, {100}},
      {F::AI88, {200, 100}, F::I8, {200}},
      {F::AI88, {200, 100}, F::RGBA4444, {198, 204}},
      {F::AI88, {200, 100}, F::ABGR4, {198, 204}},
      {F::AI88, {200, 100}, F::RGB5A1, {114, 206}},
      {F::AI88, {200, 100}, F::BGR5A1, {57, 103}},
      {F::RGB888, {10, 20, 30}, F::RGBA8888, {10, 20, 30, 255}},
      {F::RGB888, {10, 20, 30}, F::RGB565, {163, 8}},
      {F::RGB888, {10, 20, 30}, F::B5G6R5, {163, 8}},
      {F::RGB888, {10, 20, 30}, F::A8, {18}},
      {F::RGB888, {10, 20, 30}, F::I8, {18}},
      {F::RGB888, {10, 20, 30}, F::AI88, {18, 255}},
      {F::RGB888, {10, 20, 30}, F::RGBA4444, {31, 1}},
      {F::RGB888, {10, 20, 30}, F::ABGR4, {31, 1}},
      {F::RGB888, {10, 20, 30}, F::RGB5A1, {135, 8}},
      {F::RGB888, {10, 20, 30}, F::BGR5A1, {67, 132}},
      {F::RGB888, {255, 255, 255, 1, 1, 1}, F::I8, {255, 1}},
      {F::RGBA8888, {10, 20, 30, 200}, F::RGB888, {10, 20, 30}},
      {F::RGBA8888, {10, 20, 30, 200}, F::RGB565, {163, 8}},
      {F::RGBA8888, {10, 20, 30, 200}, F::B5G6R5, {163, 8}},
      {F::RGBA8888, {10, 20, 30, 200}, F::A8, {200}},
      {F::RGBA8888, {10, 20, 30, 200}, F::I8, {18}},
      {F::RGBA8888, {10, 20, 30, 200}, F::AI88, {18, 200}},
      {F::RGBA8888, {10, 20, 30, 200}, F::RGBA4444, {0x1C, 0x01}},
      {F::RGBA8888, {10, 20, 30, 200}, F::ABGR4, {0x1C, 0x01}},
      {F::RGBA8888, {10, 20, 30, 200}, F::RGB5A1, {0x87, 0x08}},
      {F::RGBA8888, {10, 20, 30, 200}, F::BGR5A1, {0x43, 0x84}},
      {F::BGRA8888, {1, 2, 3, 4, 5, 6, 7, 8}, F::RGBA8888, {3, 2, 1, 4, 7, 6, 5, 8}},
      {F::RGB565, {0xFF, 0xFF}, F::RGBA8888, {248, 252, 248, 255}},
      {F::RGB565, {0x1F, 0x00}, F::RGBA8888, {0, 0, 248, 255}},
      {F::A8, {77, 9}, F::RGBA8888, {0, 0, 0, 77, 0, 0, 0, 9}},
      {F::RGBA4444, {0x0F, 0xF0}, F::RGBA8888, {255, 0, 0, 255}},
      {F::RGBA4444, {0x21, 0x43}, F::RGBA8888, {68, 51, 34, 17}},
      {F::RGB5A1, {0xFE, 0xFF}, F::RGBA8888, {248, 248, 248, 0}},
      {F::RGB5A1, {0x01, 0x08}, F::RGBA8888, {8, 0, 0, 255}},
      // Alpha moves from bit 0 to bit 15: 0x0887 becomes 0x8443.
      {F::RGB5A1, {0x87, 0x08}, F::BGR5A1, {0x43, 0x84}},
  };
  for (const Case& c : cases)
  {
    const Converted result = run(c.input, c.source, c.target);
    EXPECT_EQ(result.format, c.target) << int(c.source) << " -> " << int(c.target);
    EXPECT_EQ(result.bytes, c.expected) << int(c.source) << " -> " << int(c.target);
    // Each pair in the table really converts, so the result must be in a buffer of its own and the
    // input stays as it was.
    EXPECT_FALSE(result.sameBuffer) << int(c.source) << " -> " << int(c.target);
  }
}

TEST(PixelConversion, RelabellingHandsTheInputItselfBack)
{
  // In these pairs both formats use the same bytes, so only the label changes. RGB5A1 to BGR5A1 is
  // not among them, because its alpha bit moves.
  const struct
  {
    F source;
    Bytes input;
    F target;
  } cases[] = {
      {F::I8, {5, 6}, F::A8},
      {F::RGB565, {1, 2}, F::B5G6R5},
      {F::RGBA4444, {3, 4}, F::ABGR4},
  };
  for (const auto& c : cases)
  {
    const Converted result = run(c.input, c.source, c.target);
    EXPECT_TRUE(result.sameBuffer) << int(c.source);
    EXPECT_EQ(result.format, c.target);
    EXPECT_EQ(result.bytes, c.input);
  }
}

TEST(PixelConversion, SameAutoAndUnlistedTargetsKeepTheSourceFormat)
{
  // Conversion is not symmetric: BGRA8888 to RGBA8888 is in the table above, but the reverse is
  // not supported and appears here. RGB565 likewise goes to RGBA8888 but not to RGBA4444.
  const struct
  {
    F source;
    F target;
  } cases[] = {
      {F::RGBA8888, F::Auto},
      {F::RGBA8888, F::RGBA8888},
      {F::BGRA8888, F::RGBA4444},
      {F::RGB565, F::RGBA4444},
      {F::A8, F::I8},
      {F::PVRTC4, F::RGBA8888},
      {F::RGBA8888, F::BGRA8888},
      {F::I8, F::DepthStencil},
  };
  // Any four bytes will do for all these formats, since none of the pairs may change them.
  const Bytes input = {1, 2, 3, 4};
  for (const auto& c : cases)
  {
    const Converted result = run(input, c.source, c.target);
    // The returned format is how a caller learns that nothing was converted: it is the source's,
    // not the one asked for.
    EXPECT_EQ(result.format, c.source) << int(c.source) << " -> " << int(c.target);
    EXPECT_TRUE(result.sameBuffer);
    EXPECT_EQ(result.bytes, input);
  }
}

TEST(PixelConversion, APartialTrailingPixelIsDropped)
{
  // Five bytes hold one whole three-byte pixel. The remaining 40 and 50 give no output, so the
  // result is four bytes long, not eight.
  const Converted result = run({10, 20, 30, 40, 50}, F::RGB888, F::RGBA8888);
  EXPECT_EQ(result.bytes, (Bytes{10, 20, 30, 255}));
}

} // namespace

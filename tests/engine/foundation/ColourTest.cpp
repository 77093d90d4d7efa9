/*
 * Pins down how the byte colours and the float colour convert, compare and name their constants.
 * Float to byte multiplies by 255, truncates and keeps the low byte without clamping; byte to
 * float divides by 255. The two directions are not exact inverses, so a comparison between the
 * kinds depends on which operand stands on the left. Most float checks are exact on purpose,
 * because the arithmetic itself is part of what is tested.
 */
#include "engine/foundation/Colour.h"
#include "engine/foundation/EngineUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace
{

using engine::ByteRGB;
using engine::ByteRGBA;
using engine::Color4F;

// The colours are packed without padding and can be copied as raw memory; an added member or a
// virtual function would break this.
static_assert(std::is_trivially_copyable_v<ByteRGB> && sizeof(ByteRGB) == 3);
static_assert(std::is_trivially_copyable_v<ByteRGBA> && sizeof(ByteRGBA) == 4);
static_assert(std::is_trivially_copyable_v<Color4F> && sizeof(Color4F) == 4 * sizeof(float));

TEST(ColourTest, DefaultsAreZero)
{
  EXPECT_EQ(ByteRGB(), ByteRGB(0, 0, 0));
  EXPECT_EQ(ByteRGBA(), ByteRGBA(0, 0, 0, 0));
  const Color4F c;
  EXPECT_EQ(c.r, 0.0f);
  EXPECT_EQ(c.a, 0.0f);
}

TEST(ColourTest, FloatToByteMultipliesTruncatesAndWraps)
{
  struct Case
  {
    float channel;
    std::uint8_t expected;
  };
  // 0.999 scales to 254.745 and is cut to 254, not rounded. 2.0 gives 510, or 0x1FE, whose low
  // byte is 254, and -1.0 gives -255, whose low byte is 1. Saturation leaves 0x7FFFFFFF with low
  // byte 255 or 0x80000000 with low byte 0, and NaN becomes 0.
  const Case cases[] = {
      {0.0f, 0},
      {1.0f, 255},
      {0.999f, 254},
      {0.5f, 127},
      // Not clamped: 306 keeps its low byte, -25 wraps to 231.
      {1.2f, 50},
      {-0.1f, 231},
      {2.0f, 254},
      {-1.0f, 1},
      {-0.001f, 0},
      // Out of the 32-bit range the integer saturates before its low byte is kept.
      {1e10f, 255},
      {-1e10f, 0},
      {INFINITY, 255},
      {std::nanf(""), 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.channel);
    const ByteRGBA rgba(Color4F(c.channel, c.channel, c.channel, c.channel));
    EXPECT_EQ(rgba, ByteRGBA(c.expected, c.expected, c.expected, c.expected));
    // Alpha is a fixed 1.0 here, since the three-byte colour has no place for it.
    const ByteRGB rgb(Color4F(c.channel, c.channel, c.channel, 1.0f));
    EXPECT_EQ(rgb, ByteRGB(c.expected, c.expected, c.expected));
  }
}

TEST(ColourTest, ChannelsConvertIndependently)
{
  // Each channel has a different value, so swapped channels would show.
  const ByteRGBA rgba(Color4F(0.0f, 0.5f, 1.0f, 1.2f));
  EXPECT_EQ(rgba, ByteRGBA(0, 127, 255, 50));
  // Alpha is dropped, never mixed into the colour.
  EXPECT_EQ(ByteRGB(Color4F(0.2f, 0.4f, 0.6f, 0.0f)), ByteRGB(51, 102, 153));
  EXPECT_EQ(ByteRGB(ByteRGBA(1, 2, 3, 4)), ByteRGB(1, 2, 3));
  EXPECT_EQ(ByteRGBA(ByteRGB(1, 2, 3), 9), ByteRGBA(1, 2, 3, 9));

  const Color4F fromBytes(ByteRGBA(255, 0, 51, 102));
  EXPECT_EQ(fromBytes.r, 1.0f);
  EXPECT_EQ(fromBytes.g, 0.0f);
  // The expected value uses the same float division as the conversion, so exact equality is
  // justified.
  EXPECT_EQ(fromBytes.b, 51.0f / 255.0f);
  EXPECT_EQ(fromBytes.a, 102.0f / 255.0f);
}

TEST(ColourTest, ByteToFloatDividesBy255ForEveryByte)
{
  for (int value = 0; value < 256; ++value)
  {
    const auto byte = static_cast<std::uint8_t>(value);
    const Color4F c(ByteRGBA(byte, byte, byte, byte));
    // Multiplying by a rounded 1 / 255 instead could differ in the last bit for some bytes, which
    // the exact comparison would catch.
    const float expected = static_cast<float>(value) / 255.0f;
    ASSERT_EQ(c.r, expected) << value;
    ASSERT_EQ(c.a, expected) << value;
  }
  EXPECT_EQ(Color4F(ByteRGBA(255, 255, 255, 255)).r, 1.0f);
}

TEST(ColourTest, AlphaBesideAByteColourIsTakenAsItIs)
{
  // Only the byte channels are divided by 255; the alpha argument is already a float on the scale
  // from 0 to 1.
  const Color4F c(ByteRGB(255, 0, 51), 0.3f);
  EXPECT_EQ(c.r, 1.0f);
  EXPECT_EQ(c.g, 0.0f);
  EXPECT_EQ(c.b, 0.2f);
  EXPECT_EQ(c.a, 0.3f);
  // Passing a byte-style alpha is neither scaled nor clamped: 255 stays 255.
  EXPECT_EQ(Color4F(ByteRGB(), 255.0f).a, 255.0f);
}

TEST(ColourTest, HalfGreyConvertsTo127)
{
  // 0.5 * 255 is 127.5; truncation gives 127 where rounding would give 128.
  EXPECT_EQ(ByteRGBA(Color4F(0.5f, 0.5f, 0.5f, 0.5f)), ByteRGBA(127, 127, 127, 127));
}

TEST(ColourTest, NamedConstants)
{
  struct Case
  {
    const char* name;
    ByteRGB rgb;
    ByteRGBA rgba;
    Color4F floats;
    // The expected channels are spelled out apart from the constants, so a wrong constant in one
    // colour type cannot be hidden by the same mistake in another.
    std::uint8_t r, g, b;
    float fr, fg, fb;
  };
  // The forms of one name need not convert into each other: the float gray scales to 165.75 and
  // would become byte 165, while the byte constant is 166. Likewise 127 / 255 is about 0.498, not
  // the 0.5 of the float orange.
  const Case cases[] = {
      {"WHITE", ByteRGB::WHITE, ByteRGBA::WHITE, Color4F::WHITE, 255, 255, 255, 1.0f, 1.0f, 1.0f},
      {"YELLOW", ByteRGB::YELLOW, ByteRGBA::YELLOW, Color4F::YELLOW, 255, 255, 0, 1.0f, 1.0f, 0.0f},
      {"GREEN", ByteRGB::GREEN, ByteRGBA::GREEN, Color4F::GREEN, 0, 255, 0, 0.0f, 1.0f, 0.0f},
      {"BLUE", ByteRGB::BLUE, ByteRGBA::BLUE, Color4F::BLUE, 0, 0, 255, 0.0f, 0.0f, 1.0f},
      {"RED", ByteRGB::RED, ByteRGBA::RED, Color4F::RED, 255, 0, 0, 1.0f, 0.0f, 0.0f},
      {"MAGENTA", ByteRGB::MAGENTA, ByteRGBA::MAGENTA, Color4F::MAGENTA, 255, 0, 255, 1.0f, 0.0f, 1.0f},
      {"BLACK", ByteRGB::BLACK, ByteRGBA::BLACK, Color4F::BLACK, 0, 0, 0, 0.0f, 0.0f, 0.0f},
      // The float forms of orange and gray are round numbers, not the bytes / 255.
      {"ORANGE", ByteRGB::ORANGE, ByteRGBA::ORANGE, Color4F::ORANGE, 255, 127, 0, 1.0f, 0.5f, 0.0f},
      {"GRAY", ByteRGB::GRAY, ByteRGBA::GRAY, Color4F::GRAY, 166, 166, 166, 0.65f, 0.65f, 0.65f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rgb, ByteRGB(c.r, c.g, c.b));
    // Named byte colours are opaque, matching the alpha of 1.0 in the float form.
    EXPECT_EQ(c.rgba, ByteRGBA(c.r, c.g, c.b, 255));
    EXPECT_EQ(c.floats.r, c.fr);
    EXPECT_EQ(c.floats.g, c.fg);
    EXPECT_EQ(c.floats.b, c.fb);
    EXPECT_EQ(c.floats.a, 1.0f);
  }
}

TEST(ColourTest, ByteComparisons)
{
  EXPECT_TRUE(ByteRGB(1, 2, 3) == ByteRGB(1, 2, 3));
  // The unequal pairs differ in one channel only, here the last and below the first, so a
  // comparison that skipped that channel would fail.
  EXPECT_FALSE(ByteRGB(1, 2, 3) == ByteRGB(1, 2, 4));
  EXPECT_FALSE(ByteRGB(1, 2, 3) == ByteRGB(0, 2, 3));
  EXPECT_FALSE(ByteRGBA(1, 2, 3, 4) != ByteRGBA(1, 2, 3, 4));
  EXPECT_TRUE(ByteRGBA(1, 2, 3, 4) != ByteRGBA(1, 2, 3, 5));
  EXPECT_TRUE(ByteRGBA(1, 2, 3, 4) != ByteRGBA(1, 9, 3, 4));
}

// With bytes on the left the floats are scaled by 255 and truncated; with floats on the left the
// bytes are divided by 255. Swapping the operands can therefore change the answer, as the
// half-grey case shows.
TEST(ColourTest, MixedComparisonsUseTheLeftOperandsDomain)
{
  struct Case
  {
    ByteRGBA bytes;
    Color4F floats;
    bool bytesDifferFromFloats; // compared as scaled integers, before the cut to 8 bits
    bool floatsDifferFromBytes; // compared as floats, exactly
  };
  // The out-of-range values move through red, green, blue and alpha in turn, so each channel is
  // shown to be compared before the cut. In the last case only alpha differs: 0.7 scales to 178,
  // not 204.
  const Case cases[] = {
      {{255, 0, 255, 255}, {1.0f, 0.0f, 1.0f, 1.0f}, false, false},
      // 0.5 scales to 127, but 127 / 255 is not 0.5.
      {{127, 127, 127, 127}, {0.5f, 0.5f, 0.5f, 0.5f}, false, true},
      // 1.2 scales to 306, whose low byte 50 would match; the comparison sees 306.
      {{50, 0, 0, 255}, {1.2f, 0.0f, 0.0f, 1.0f}, true, true},
      // -0.1 scales to -25, stored as 231 but compared as -25.
      {{231, 0, 0, 255}, {-0.1f, 0.0f, 0.0f, 1.0f}, true, true},
      {{0, 50, 0, 255}, {0.0f, 1.2f, 0.0f, 1.0f}, true, true},
      {{0, 0, 231, 255}, {0.0f, 0.0f, -0.1f, 1.0f}, true, true},
      {{0, 0, 0, 50}, {0.0f, 0.0f, 0.0f, 1.2f}, true, true},
      {{51, 102, 153, 204}, {0.2f, 0.4f, 0.6f, 0.8f}, false, false},
      {{51, 102, 153, 204}, {0.2f, 0.4f, 0.6f, 0.7f}, true, true},
  };
  for (const Case& c : cases)
  {
    // The cast to int prints the channel as a number; an 8-bit value would be streamed as a
    // character.
    SCOPED_TRACE(::testing::Message() << int(c.bytes.r) << " vs " << c.floats.r);
    EXPECT_EQ(c.bytes != c.floats, c.bytesDifferFromFloats);
    // Equality is checked as the exact opposite of inequality, so the two operators have to be
    // changed together.
    EXPECT_EQ(c.bytes == c.floats, !c.bytesDifferFromFloats);
    EXPECT_EQ(c.floats != c.bytes, c.floatsDifferFromBytes);
    EXPECT_EQ(c.floats == c.bytes, !c.floatsDifferFromBytes);
  }
  // The converted colour itself matches byte for byte.
  EXPECT_EQ(ByteRGBA(Color4F(1.2f, 0.0f, 0.0f, 1.0f)), ByteRGBA(50, 0, 0, 255));
}

TEST(ColourTest, EmptyStringConstant)
{
  EXPECT_TRUE(engine::EMPTY_STRING.empty());
}

} // namespace

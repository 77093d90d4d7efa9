/*
 * Checks conversion between UTF-8 and UTF-32 together with the helpers that judge, measure and
 * count UTF-8 sequences. Two wrappers run the converters on a buffer of limited room and turn the
 * moved cursors into a count of consumed input and a trimmed output. The tests compare these with
 * the result code, because the stopping place matters as much as the code itself. The tests share
 * no state and can run in any order.
 */
#include "engine/text/utf/UtfConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using engine::textconv::ConversionMode;
using engine::textconv::ConversionResult;

// On a stop, bytesConsumed is the index of the first byte that was not converted, so a caller
// could resume or report from there.
struct Utf8ToUtf32Outcome
{
  ConversionResult result;
  std::size_t bytesConsumed;
  std::u32string written;
};

// Runs the strict conversion with room for outputRoom code points. The converter gets the
// addresses of both cursors and moves them past what it read and wrote.
Utf8ToUtf32Outcome toUtf32(const std::vector<unsigned char>& bytes, std::size_t outputRoom = 16)
{
  std::u32string output(outputRoom, U'\0');
  const unsigned char* source = bytes.data();
  char32_t* target = output.data();
  const ConversionResult result = engine::textconv::convertUtf8ToUtf32(
      &source, bytes.data() + bytes.size(), &target, output.data() + output.size(), ConversionMode::Strict);
  // The buffer starts full of zeros, so it is cut to the distance the target cursor moved;
  // otherwise the comparisons would see the unused rest.
  output.resize(static_cast<std::size_t>(target - output.data()));
  return {result, static_cast<std::size_t>(source - bytes.data()), output};
}

struct Utf32ToUtf8Outcome
{
  ConversionResult result;
  std::size_t unitsConsumed;
  std::vector<unsigned char> written;
};

// The reverse of toUtf32, with the mode left to the caller. Here the room is counted in bytes, of
// which one code point can take up to four.
Utf32ToUtf8Outcome toUtf8(const std::u32string& codepoints, ConversionMode mode, std::size_t outputRoom = 32)
{
  std::vector<unsigned char> output(outputRoom);
  const char32_t* source = codepoints.data();
  unsigned char* target = output.data();
  const ConversionResult result = engine::textconv::convertUtf32ToUtf8(
      &source, codepoints.data() + codepoints.size(), &target, output.data() + output.size(), mode);
  output.resize(static_cast<std::size_t>(target - output.data()));
  return {result, static_cast<std::size_t>(source - codepoints.data()), output};
}

TEST(UtfConversionTest, WellFormedSequencesOfEveryLengthRoundTrip)
{
  // U+0041, U+00E9, U+20AC, U+1F600 and the extremes U+007F, U+0080, U+FFFF, U+10FFFF.
  const std::u32string codepoints = U"A\u00e9\u20ac\U0001F600\u007f\u0080\uffff\U0010FFFF";
  // The eight code points take 1 + 2 + 3 + 4 bytes twice, 20 in all, which fits the default room
  // in both directions.
  const std::vector<unsigned char> bytes = {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80,
                                            0x7F, 0xC2, 0x80, 0xEF, 0xBF, 0xBF, 0xF4, 0x8F, 0xBF, 0xBF};

  const auto encoded = toUtf8(codepoints, ConversionMode::Strict);
  EXPECT_EQ(encoded.result, ConversionResult::Done);
  EXPECT_EQ(encoded.unitsConsumed, codepoints.size());
  EXPECT_EQ(encoded.written, bytes);

  const auto decoded = toUtf32(bytes);
  EXPECT_EQ(decoded.result, ConversionResult::Done);
  EXPECT_EQ(decoded.bytesConsumed, bytes.size());
  EXPECT_EQ(decoded.written, codepoints);
}

TEST(UtfConversionTest, IllFormedUtf8StopsOnTheFirstByteOfTheBadSequence)
{
  struct Case
  {
    const char* what;
    std::vector<unsigned char> bytes;
    ConversionResult result;
    std::size_t consumed;
    std::u32string written;
  };
  // A sequence that breaks a rule is malformed, while one that merely ends too early is truncated.
  // In 41 E2 82 the "A" is converted, then E2 asks for three bytes and finds two, so the cursor
  // stays at 1.
  const std::vector<Case> cases = {
      {"overlong NUL", {0x41, 0xC0, 0x80}, ConversionResult::InputMalformed, 1, U"A"},
      {"overlong 3-byte", {0xE0, 0x80, 0x80}, ConversionResult::InputMalformed, 0, U""},
      {"surrogate U+D800", {0xED, 0xA0, 0x80}, ConversionResult::InputMalformed, 0, U""},
      {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, ConversionResult::InputMalformed, 0, U""},
      {"lone continuation byte", {0x41, 0x80}, ConversionResult::InputMalformed, 1, U"A"},
      {"bad trailing byte", {0xC3, 0x41}, ConversionResult::InputMalformed, 0, U""},
      {"5-byte lead", {0xF8, 0x88, 0x80, 0x80, 0x80}, ConversionResult::InputMalformed, 0, U""},
      {"3-byte cut after its second byte", {0x41, 0xE2, 0x82}, ConversionResult::InputTruncated, 1, U"A"},
      {"lone lead byte at the end", {0xC3}, ConversionResult::InputTruncated, 0, U""},
  };
  for (const Case& c : cases)
  {
    const auto outcome = toUtf32(c.bytes);
    EXPECT_EQ(outcome.result, c.result) << c.what;
    EXPECT_EQ(outcome.bytesConsumed, c.consumed) << c.what;
    EXPECT_EQ(outcome.written, c.written) << c.what;
  }
}

TEST(UtfConversionTest, Utf8OutputFullLeavesTheCursorOnTheCharacterThatDidNotFit)
{
  // The room is for two code points: "A" and "B" fill it, and the cursor waits at byte 2, the
  // start of the two-byte character.
  const auto outcome = toUtf32({0x41, 0x42, 0xC3, 0xA9}, 2);
  EXPECT_EQ(outcome.result, ConversionResult::OutputFull);
  EXPECT_EQ(outcome.bytesConsumed, 2u);
  EXPECT_EQ(outcome.written, U"AB");
}

TEST(UtfConversionTest, Utf32OutputOneByteShortOfAFourByteCharacter)
{
  // The text needs 1 + 4 = 5 bytes and has room for 4. Three bytes are still free after the "A",
  // but a character is written whole or not at all.
  const auto outcome = toUtf8(U"A\U0001F600", ConversionMode::Strict, 4);
  EXPECT_EQ(outcome.result, ConversionResult::OutputFull);
  EXPECT_EQ(outcome.unitsConsumed, 1u);
  EXPECT_EQ(outcome.written, std::vector<unsigned char>{0x41});
}

TEST(UtfConversionTest, SurrogatesAreRefusedStrictlyAndWrittenLeniently)
{
  // The literal is split because a hex escape takes every hex digit that follows, and "B" would
  // become part of the number.
  const auto strict = toUtf8(U"A\xD800"
                             U"B",
                             ConversionMode::Strict);
  EXPECT_EQ(strict.result, ConversionResult::InputMalformed);
  EXPECT_EQ(strict.unitsConsumed, 1u);
  EXPECT_EQ(strict.written, std::vector<unsigned char>{0x41});

  // Lenient mode encodes the surrogate like any other three-byte value, D800 as ED A0 80, and
  // carries on to the "B".
  const auto lenient = toUtf8(U"A\xD800"
                              U"B",
                              ConversionMode::Lenient);
  EXPECT_EQ(lenient.result, ConversionResult::Done);
  EXPECT_EQ(lenient.written, (std::vector<unsigned char>{0x41, 0xED, 0xA0, 0x80, 0x42}));
}

TEST(UtfConversionTest, CodePointAboveTheRangeBecomesTheReplacementCharacterAndIsReported)
{
  const std::u32string input = {U'A', char32_t{0x110000}, U'B'};
  // Unlike a surrogate, a value above 10FFFF doesn't stop the strict conversion. EF BF BD (U+FFFD)
  // takes its place and all three units are consumed, so a malformed result doesn't always mean
  // that the cursor is on the bad unit.
  const auto outcome = toUtf8(input, ConversionMode::Strict);
  EXPECT_EQ(outcome.result, ConversionResult::InputMalformed);
  EXPECT_EQ(outcome.unitsConsumed, 3u);
  EXPECT_EQ(outcome.written, (std::vector<unsigned char>{0x41, 0xEF, 0xBF, 0xBD, 0x42}));
}

TEST(UtfConversionTest, LegalityFollowsTheWellFormedTable)
{
  struct Case
  {
    std::vector<unsigned char> bytes;
    bool legal;
  };
  // Most cases sit on either side of a limit. E0 9F 80 would be 7C0, which fits two bytes, so it
  // is refused, while E0 A0 80 is 800, the first value that needs three. F4 90 80 80 would be
  // 110000, just above the range.
  const std::vector<Case> cases = {
      {{0x00}, true},
      {{0x7F}, true},
      {{0x80}, false},
      {{0xC1, 0xBF}, false},
      {{0xC2, 0x80}, true},
      {{0xE0, 0x9F, 0x80}, false},
      {{0xE0, 0xA0, 0x80}, true},
      {{0xED, 0x9F, 0xBF}, true},
      {{0xED, 0xA0, 0x80}, false},
      {{0xF0, 0x8F, 0x80, 0x80}, false},
      {{0xF0, 0x90, 0x80, 0x80}, true},
      {{0xF4, 0x8F, 0xBF, 0xBF}, true},
      {{0xF4, 0x90, 0x80, 0x80}, false},
      {{0xF5, 0x80, 0x80, 0x80}, false},
      {{0xE2, 0x82, 0xC0}, false},
      {{0xF8, 0x88, 0x80, 0x80, 0x80}, false},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(engine::textconv::isLegalUtf8Sequence(c.bytes.data(), c.bytes.size()), c.legal)
        << "first byte " << int(c.bytes[0]) << " length " << c.bytes.size();
  }
  // No bytes at all is not a legal sequence, and the null pointer is accepted with length 0.
  EXPECT_FALSE(engine::textconv::isLegalUtf8Sequence(nullptr, 0));
}

TEST(UtfConversionTest, SequenceLengthComesFromTheFirstByte)
{
  // The length doesn't imply legality: the continuation byte BF gives 1, and F8 to FF give 5 or 6,
  // although no legal sequence starts with them.
  const std::vector<std::pair<unsigned char, int>> cases = {
      {0x00, 1}, {0x7F, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3}, {0xEF, 3},
      {0xF0, 4}, {0xF7, 4}, {0xF8, 5}, {0xFB, 5}, {0xFC, 6}, {0xFF, 6}};
  for (const auto& [byte, length] : cases)
  {
    EXPECT_EQ(engine::textconv::utf8SequenceLength(byte), length) << int(byte);
  }
}

TEST(UtfConversionTest, CharacterCountIsZeroForIllFormedOrCutText)
{
  // The six bytes hold characters of one, two and three bytes, which makes 3.
  EXPECT_EQ(engine::textconv::countUtf8Characters("A\xC3\xA9\xE2\x82\xAC"), 3);
  EXPECT_EQ(engine::textconv::countUtf8Characters(""), 0);
  EXPECT_EQ(engine::textconv::countUtf8Characters(nullptr), 0);
  // One bad sequence voids the whole count: the two good letters before it are not reported. A
  // result of 0 therefore stands for empty, null or ill-formed text alike.
  EXPECT_EQ(engine::textconv::countUtf8Characters("ab\xC0\x80"), 0);
  EXPECT_EQ(engine::textconv::countUtf8Characters("ab\xE2\x82"), 0);
}

} // namespace

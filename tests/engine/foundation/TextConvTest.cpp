/*
 * Checks the text conversion helpers: printf-style formatting, Unicode character classes,
 * conversion between UTF-8 and UTF-32, character counting and an editable sequence of UTF-8
 * characters. The converters report success through their return value and write to an output
 * argument, so the tests fill that argument beforehand to see whether it is replaced. Non-ASCII
 * input is spelled as hex escapes, which keeps the bytes independent of the source encoding. In
 * the sequence tests each step works on the contents left by the step before, so their order
 * matters.
 */
#include "engine/foundation/TextConv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

namespace textconv = engine::textconv;

TEST(TextConvTest, FormatToStringFitsResultsAroundTheFirstBufferSize)
{
  EXPECT_EQ(textconv::formatToString("%d-%s", 42, "x"), "42-x");
  EXPECT_EQ(textconv::formatToString("%s", ""), "");
  // The angle brackets add two characters, so 511, 512 and 513 give results of 513, 514 and 515,
  // while 5000 goes far past them.
  for (std::size_t length : {511u, 512u, 513u, 600u, 5000u})
  {
    const std::string text(length, 'q');
    const std::string result = textconv::formatToString("<%s>", text.c_str());
    EXPECT_EQ(result.size(), length + 2) << length;
    EXPECT_EQ(result, "<" + text + ">") << length;
  }
}

TEST(TextConvTest, UnicodeClassesMatchTheirRanges)
{
  struct Case
  {
    char32_t code;
    bool space;
    bool cjk;
    bool nonBreaking;
  };
  // The rows sit mostly on range ends, where an off-by-one shows: 0x9FBF is CJK and 0x9FC0 is not.
  // The classes are independent of each other: 0x3000 is both space and CJK, 0x00A0 both space and
  // non-breaking, and 0x2060 non-breaking without being a space.
  const std::vector<Case> cases = {
      {0x0008, false, false, false}, {0x0009, true, false, false},  {0x000D, true, false, false},
      {0x000E, false, false, false}, {0x0020, true, false, false},  {0x0041, false, false, false},
      {0x0085, true, false, false},  {0x00A0, true, false, true},   {0x1680, true, false, false},
      {0x2000, true, false, false},  {0x200A, true, false, false},  {0x200B, false, false, false},
      {0x2007, true, false, true},   {0x2028, true, false, false},  {0x202F, true, false, true},
      {0x205F, true, false, false},  {0x2060, false, false, true},  {0x3000, true, true, false},
      {0x2E7F, false, false, false}, {0x2E80, false, true, false},  {0x2FDF, false, true, false},
      {0x2FE0, false, false, false}, {0x2FF0, false, true, false},  {0x30FF, false, true, false},
      {0x3100, false, true, false},  {0x31BF, false, true, false},  {0x31C0, false, true, false},
      {0x4DFF, false, true, false},  {0x4E00, false, true, false},  {0x9FBF, false, true, false},
      {0x9FC0, false, false, false}, {0xAC00, false, true, false},  {0xD7AF, false, true, false},
      {0xF900, false, true, false},  {0xFAFF, false, true, false},  {0xFE30, false, true, false},
      {0xFE4F, false, true, false},  {0xFE50, false, false, false}, {0x1F003, false, false, false},
      {0x1F004, false, true, false}, {0x1F682, false, true, false}, {0x1F683, false, false, false},
  };
  for (const Case& c : cases)
  {
    // The cast makes a failure print the code as a number, in hex like the table.
    EXPECT_EQ(textconv::isUnicodeSpace(c.code), c.space) << std::hex << unsigned(c.code);
    EXPECT_EQ(textconv::isCJKUnicode(c.code), c.cjk) << std::hex << unsigned(c.code);
    EXPECT_EQ(textconv::isUnicodeNonBreaking(c.code), c.nonBreaking) << std::hex << unsigned(c.code);
  }
}

TEST(TextConvTest, Utf8AndUtf32ConvertBothWays)
{
  // One character of each UTF-8 length, from one byte to four: ten bytes for four code points.
  const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const std::u32string codepoints = U"A\u00e9\u20ac\U0001F600";
  std::u32string decoded;
  ASSERT_TRUE(textconv::decodeUtf8ToCodepoints(utf8, decoded));
  EXPECT_EQ(decoded, codepoints);
  std::string encoded;
  ASSERT_TRUE(textconv::encodeCodepointsToUtf8(codepoints, encoded));
  EXPECT_EQ(encoded, utf8);
}

TEST(TextConvTest, EmptyInputEmptiesTheOutputAndSucceeds)
{
  // The old text catches a converter that returns early on empty input without clearing the
  // output.
  std::u32string decoded = U"stale";
  EXPECT_TRUE(textconv::decodeUtf8ToCodepoints("", decoded));
  EXPECT_TRUE(decoded.empty());
  std::string encoded = "stale";
  EXPECT_TRUE(textconv::encodeCodepointsToUtf8(U"", encoded));
  EXPECT_TRUE(encoded.empty());
}

TEST(TextConvTest, FailedConversionLeavesTheOutputUntouched)
{
  // Each bad input has a well-formed start, which a converter writing straight into the output would
  // already have stored.
  for (const std::string& bad : {std::string("ok\xC0"), std::string("ok\xC0\x80"), std::string("ok\xE2\x82"),
                                 std::string("ok\xED\xA0\x80")})
  {
    // The bad endings are a lone invalid byte, an overlong zero, a three-byte character cut after
    // two bytes, and the surrogate 0xD800 encoded as UTF-8.
    std::u32string decoded = U"previous";
    EXPECT_FALSE(textconv::decodeUtf8ToCodepoints(bad, decoded));
    EXPECT_EQ(decoded, U"previous");
  }
  const std::u32string surrogate = {U'o', U'k', char32_t{0xD800}};
  // The last valid code point is 0x10FFFF, so this is the first one too large.
  const std::u32string tooLarge = {U'o', U'k', char32_t{0x110000}};
  for (const std::u32string& bad : {surrogate, tooLarge})
  {
    std::string encoded = "previous";
    EXPECT_FALSE(textconv::encodeCodepointsToUtf8(bad, encoded));
    EXPECT_EQ(encoded, "previous");
  }
}

TEST(TextConvTest, CharacterCountStopsAtTheFirstZeroByte)
{
  EXPECT_EQ(textconv::countUtf8Characters(std::string("A\xC3\xA9\xE2\x82\xAC")), 3);
  // The explicit length keeps the bytes after the zero in the string. The invalid 0xC0 there does
  // not spoil the count.
  EXPECT_EQ(textconv::countUtf8Characters(std::string("ab\0\xC0", 4)), 2);
  // Malformed text before any zero byte gives 0, not the count of its good start.
  EXPECT_EQ(textconv::countUtf8Characters(std::string("a\xC0")), 0);
  EXPECT_EQ(textconv::countUtf8Characters(std::string()), 0);
}

TEST(TextConvTest, Utf8SequenceSplitsIntoWholeCharacters)
{
  textconv::Utf8Sequence sequence;
  sequence.replaceWith("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(sequence.characterCount(), 4u);
  EXPECT_EQ(sequence.joined(), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");

  // Positions count characters, not bytes: this removes both bytes of the second character. The
  // rest move down by one, so the four-byte character is then at 2.
  ASSERT_TRUE(sequence.eraseAt(1));
  EXPECT_EQ(sequence.joined(), "a\xE2\x82\xAC\xF0\x9F\x98\x80");
  ASSERT_TRUE(sequence.eraseAt(2));
  EXPECT_EQ(sequence.joined(), "a\xE2\x82\xAC");

  sequence.replaceWith(std::string("xy\0z", 4));
  EXPECT_EQ(sequence.joined(), "xy");

  // Malformed text empties the sequence; neither the earlier "xy" nor the good start "ok" stays.
  sequence.replaceWith("ok\xC0\x80");
  EXPECT_EQ(sequence.characterCount(), 0u);
  sequence.replaceWith("");
  EXPECT_EQ(sequence.characterCount(), 0u);
}

TEST(TextConvTest, Utf8SequenceInsertAndEraseRespectTheBounds)
{
  textconv::Utf8Sequence sequence;
  sequence.replaceWith("ac");
  EXPECT_TRUE(sequence.insertAt(1, "b\xC3\xA9"));
  // The literal is split because a "c" directly after \xA9 would be read as another hex digit.
  EXPECT_EQ(sequence.joined(), "ab\xC3\xA9"
                               "c");
  EXPECT_EQ(sequence.characterCount(), 4u);
  // An index equal to the character count appends.
  EXPECT_TRUE(sequence.insertAt(4, "!"));
  EXPECT_EQ(sequence.joined(), "ab\xC3\xA9"
                               "c!");
  EXPECT_FALSE(sequence.insertAt(6, "x"));
  // Malformed text at a valid position adds nothing, yet the call returns true.
  EXPECT_TRUE(sequence.insertAt(0, "\xC0"));
  EXPECT_EQ(sequence.joined(), "ab\xC3\xA9"
                               "c!");
  // With five characters the last index is 4; unlike insertAt, eraseAt refuses an index equal to
  // the count.
  EXPECT_FALSE(sequence.eraseAt(5));
  EXPECT_EQ(sequence.characterCount(), 5u);
  EXPECT_TRUE(sequence.eraseAt(4));
  EXPECT_EQ(sequence.joined(), "ab\xC3\xA9"
                               "c");
}

} // namespace

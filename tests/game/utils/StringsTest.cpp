/*
 * Checks the text helpers with tables of inputs and exact expected outputs. The fixture sends the
 * logger's messages to a callback that stores warnings in a shared list, which lets a test compare
 * what was logged as well as what was returned. That list grows until it is cleared, so a test
 * that checks warnings clears it before each case.
 */
#include "game/utils/Strings.h"

#include "game/core/log/Logger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace z2d::utils;

// Lives outside the fixture because the logger's sink is a plain function pointer and cannot carry
// an object.
std::vector<std::string> warnings;

// Copies the text into a string, so the message need not outlive the call. Other levels are
// ignored, which keeps debug output out of the comparisons.
void collectWarning(const char* message, LogLevel level)
{
  if (level == LOG_LEVEL_WARNING)
    warnings.emplace_back(message);
}

// Logs to nowhere but hands every message to collectWarning.
class StringsTest : public ::testing::Test
{
protected:
  // Debug level lets every message through to the sink. The list is cleared last, so messages
  // logged during the setup are dropped too.
  void SetUp() override
  {
    logger_initFileLogger("/dev/null", 0, 0);
    logger_setLevel(LOG_LEVEL_DEBUG);
    logger_setHistorySink(&collectWarning);
    warnings.clear();
  }
  // Detaches the callback so that later tests do not write into this file's list, and sets the
  // level to info.
  void TearDown() override
  {
    logger_setHistorySink(nullptr);
    logger_setLevel(LOG_LEVEL_INFO);
  }
};

TEST_F(StringsTest, UnescapeQuotedDropsTheQuotesAndDecodesEscapes)
{
  struct Case
  {
    const char* quoted;
    std::string expected;
    std::vector<std::string> warnings;
  };
  // An unknown escape loses both its backslash and its character, and logs one warning: in the
  // case with \', \1 and \x only a, b and c remain, with three warnings in order. Percent signs
  // are ordinary text. Inputs shorter than two characters have no pair of quotes to drop and give
  // an empty text.
  const std::vector<Case> cases = {
      {"\"a\"", "a", {}},
      {"\"\\n\"", "\n", {}},
      {"\"\\q\"", "", {"Unrecognised escape character q"}},
      {"\"\\a\\b\\f\\n\\r\\t\\v\"", "\a\b\f\n\r\t\v", {}},
      {"\"say \\\"hi\\\" \\\\ bye\"", "say \"hi\" \\ bye", {}},
      {"\"a\\'b\\1c\\x\"",
       "abc",
       {"Unrecognised escape character '", "Unrecognised escape character 1",
        "Unrecognised escape character x"}},
      {"\"ab\\\"", "ab", {}}, // a backslash right before the closing quote gives nothing
      {"'xy'", "xy", {}},     // the outer characters are dropped unchecked
      {"\"%s%n\"", "%s%n", {}},
      {"\"\"", "", {}},
      {"\"", "", {}},
      {"", "", {}},
  };
  for (const Case& c : cases)
  {
    // Clears the shared list, not the case's member of the same name; otherwise warnings of
    // earlier cases would be counted again.
    warnings.clear();
    EXPECT_EQ(c.expected, unescapeQuoted(c.quoted)) << c.quoted;
    EXPECT_EQ(c.warnings, warnings) << c.quoted;
  }
}

TEST_F(StringsTest, EscapedForLogShowsControlBytesAndBackslashes)
{
  // Control bytes, 0x7f included, become \x and two lower-case hex digits. A backslash is doubled,
  // so that a literal "\x00" in the text cannot be confused with an escaped zero byte. Quotes and
  // the bytes of UTF-8 letters pass unchanged. The length 7 keeps the zero byte inside the string.
  const std::pair<std::string, std::string> cases[] = {
      {"plain name-1.json", "plain name-1.json"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {"tab\tline\n", "tab\\x09line\\x0a"},
      {"del\x7f", "del\\x7f"},
      {"a\\b", "a\\\\b"},
      {"caf\xc3\xa9 \"quoted\"", "caf\xc3\xa9 \"quoted\""},
      {"", ""},
  };
  for (const auto& [raw, shown] : cases)
  {
    EXPECT_EQ(escapedForLog(raw), shown) << shown;
  }
}

TEST_F(StringsTest, SplitStringKeepsEmptyPiecesAndAppends)
{
  // The number of pieces is one more than the number of separators, so an empty text gives one
  // empty piece, not none.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"a,,b", {"a", "", "b"}}, {"", {""}},       {"a,", {"a", ""}},
      {",a", {"", "a"}},        {"abc", {"abc"}}, {",", {"", ""}},
  };
  for (const auto& [text, pieces] : cases)
  {
    // The entry already in the list must survive, since the pieces are added behind it.
    std::vector<std::string> out = {"kept"};
    splitString(out, text, ',');
    std::vector<std::string> expected = {"kept"};
    expected.insert(expected.end(), pieces.begin(), pieces.end());
    EXPECT_EQ(expected, out) << "'" << text << "'";
  }
}

TEST_F(StringsTest, JoinStringsJoinsTheHalfOpenRange)
{
  const std::vector<std::string> parts = {"x", "y", "z", "w"};
  struct Case
  {
    std::size_t from;
    std::size_t to;
    std::string separator;
    std::string expected;
  };
  // The end index is excluded: 1 to 3 joins "y" and "z". The separator goes only between elements,
  // and an empty or reversed range such as 3 to 1 gives an empty text.
  const std::vector<Case> cases = {
      {1, 3, ", ", "y, z"}, {0, 4, "", "xyzw"}, {0, 1, "-", "x"}, {2, 2, "-", ""}, {3, 1, "-", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, joinStrings(parts, c.separator, c.from, c.to)) << c.from << ".." << c.to;
}

TEST_F(StringsTest, PrefixAndSuffixTests)
{
  struct Case
  {
    std::string text;
    std::string part;
    bool starts;
    bool ends;
  };
  // An empty part matches at both ends of any text, even an empty one; a part longer than the text
  // matches at neither.
  const std::vector<Case> cases = {
      {"log-1.txt", "log-", true, false},
      {"log-1.txt", ".txt", false, true},
      {"abc", "", true, true},
      {"", "", true, true},
      {"ab", "abc", false, false},
      {"abc", "abc", true, true},
      {"abc", "b", false, false},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.starts, startsWith(c.text, c.part)) << c.text << " / " << c.part;
    EXPECT_EQ(c.ends, endsWith(c.text, c.part)) << c.text << " / " << c.part;
  }
}

TEST_F(StringsTest, CamelCaseConversions)
{
  struct Case
  {
    std::string text;
    std::string kebab;
    std::string lowerWords;
    std::string words;
  };
  // Each capital starts a new word, so "HTTPServer" falls apart into single letters. A separator
  // goes before every capital except at the start, even after a space, which is why "Camel Case"
  // ends up with two spaces. Digits start no word. Only the third form keeps the case of the
  // letters.
  const std::vector<Case> cases = {
      {"CamelCase", "camel-case", "camel case", "Camel Case"},
      {"HTTPServer", "h-t-t-p-server", "h t t p server", "H T T P Server"},
      {"Camel Case", "camel -case", "camel  case", "Camel  Case"},
      {"coverFromHills", "cover-from-hills", "cover from hills", "cover From Hills"},
      {"Cover2Hills", "cover2-hills", "cover2 hills", "Cover2 Hills"},
      {"ÄrgerX", "Ärger-x", "Ärger x", "Ärger X"}, // only A-Z are capitals
      {"", "", "", ""},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.kebab, camelToKebab(c.text)) << c.text;
    EXPECT_EQ(c.lowerWords, camelToLowerWords(c.text)) << c.text;
    EXPECT_EQ(c.words, camelToWords(c.text)) << c.text;
  }
}

TEST_F(StringsTest, FormatColumnsFillsColumnsDownFirst)
{
  // Seven words in four columns need two rows. Reading down first, the upper row takes words 0, 2,
  // 4 and 6 and the lower one words 1, 3 and 5.
  const std::vector<std::string> seven = {"alpha", "bravo",   "charlie",  "delta",
                                          "echo",  "foxtrot", "golfclubs"};
  // Longest 9 within 40: 4 columns of 10, one full row and a last row of three words.
  EXPECT_EQ("alpha     charlie   echo      golfclubs\n"
            "bravo     delta     foxtrot",
            formatColumns(seven, 40));

  // No partial row: the last full row is padded to the end and not ended.
  const std::vector<std::string> eight = {"a", "b", "c", "d", "e", "f", "g", "hhhhhhhhh"};
  // Eight words fill two rows of four exactly. Every cell is padded to 10, so the 9-letter last
  // word is followed by one space.
  EXPECT_EQ("a         c         e         g\n"
            "b         d         f         hhhhhhhhh ",
            formatColumns(eight, 40));

  // Fewer words than columns (6 of width 6 for a longest word of 5): only the last row, unended.
  EXPECT_EQ("one   two   three", formatColumns({"one", "two", "three"}, 40));
  // The column width is the whole width shared out: 2 columns of 13 within 27 for a longest word of 12.
  EXPECT_EQ("a            bbbbbbbbbbbb ", formatColumns({"a", "bbbbbbbbbbbb"}, 27));
  EXPECT_EQ("", formatColumns({}, 80));
}

TEST_F(StringsTest, FormatTableAlignsColumnsAndSpreadsMultiLineCells)
{
  RightAlignedColumns right;
  // Columns count from 0, so this is "Cost".
  right.set(1);
  // The first two columns are 5 wide, from "alpha" and "12345"; the long heading row does not
  // widen its column. The empty row prints nothing. The last row takes three lines, as many as its
  // tallest cell, and the shorter cells are filled with blanks: "z" follows 5 + 1 + 5 + 1 = 12
  // spaces.
  const std::vector<std::vector<std::string>> rows = {
      {"\nArmy 'Foo': Immediate deployment:"},
      {"Name", "Cost", "Note"},
      {},
      {"alpha", "3", "Core"},
      {"b", "12345", ""},
      {"two\nlines", "7", "x\ny\nz"},
  };
  EXPECT_EQ("\nArmy 'Foo': Immediate deployment:\n"
            "Name   Cost Note\n"
            "alpha     3 Core\n"
            "b     12345 \n"
            "two       7 x\n"
            "lines       y\n"
            "            z\n",
            formatTable(rows, right));

  // Left-aligned everywhere: the last column is written unpadded.
  const std::vector<std::vector<std::string>> plain = {{"TokenType", "Value"}, {"ID", "x"}, {"NUMBER", "42"}};
  // "TokenType" makes the first column 9 wide, so "ID" is followed by 7 spaces of padding and one
  // between the columns.
  EXPECT_EQ("TokenType Value\n"
            "ID        x\n"
            "NUMBER    42\n",
            formatTable(plain, {}));
  EXPECT_EQ("", formatTable({}, {}));
}

} // namespace

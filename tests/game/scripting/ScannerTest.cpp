/*
 * Checks how the scanner turns script and command texts into tokens, with their order, text and
 * positions. A table of texts runs through scan, which writes each token as one item up to END, so
 * a failure shows the whole sequence. The other tests drive the scanner step by step: its reset on
 * a new text, two scanners at once, token records, type names and reading from a file. The scanner
 * carries a condition from token to token, so the same characters can give other tokens inside a
 * trigger head.
 */
#include "game/scripting/Scanner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace scripting;

namespace
{

// Every token up to END as "TYPE text @line:column", the text only for the types that carry one.
std::vector<std::string> scan(Scanner& scanner)
{
  std::vector<std::string> out;
  for (;;)
  {
    const int32_t type = scanner.nextToken();
    std::string item = tokenTypeName(type);
    switch (type)
    {
    case TRIGGERNAME:
    case EVENTIDENTIFIER:
    case IDENTIFIER:
    case QUOTEDSTRING:
    case FLOATNUMBER:
    case INTNUMBER:
    case INVALID:
      item += " " + scanner.tokenText();
      break;
    default:
      break;
    }
    item += " @" + std::to_string(scanner.scanLine()) + ":" + std::to_string(scanner.scanColumn());
    out.push_back(item);
    if (type == END)
      return out;
  }
}

std::vector<std::string> scanText(const std::string& text)
{
  Scanner scanner;
  scanner.beginScanText(text.c_str());
  std::vector<std::string> out = scan(scanner);
  scanner.endScan();
  return out;
}

struct ScanCase
{
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  const char* text;
  std::vector<std::string> tokens;
};

class ScannerTable : public ::testing::TestWithParam<ScanCase>
{
};

} // namespace

TEST_P(ScannerTable, TokensWithTheirPositions)
{
  EXPECT_EQ(scanText(GetParam().text), GetParam().tokens) << GetParam().text;
}

// In the trigger cases one token can cover several signs. In FullTriggerHead, trigger("T" gives a
// single TRIGGERNAME that ends in column 11. CONDITIONS has the position of its word, and the
// equals sign, the bracket and return after it give no token. The bracket that closes a block
// gives none either; the RCPAREN there is the one that closes the trigger.
INSTANTIATE_TEST_SUITE_P(
    Lexer, ScannerTable,
    ::testing::Values(
        ScanCase{"UnderscoreIsNotPartOfIdentifiers",
                 "a_b",
                 {"IDENTIFIER a @1:1", "INVALID _ @1:2", "IDENTIFIER b @1:3", "END @1:3"}},
        ScanCase{"NumberThenIdentifier", "12abc", {"INTNUMBER 12 @1:2", "IDENTIFIER abc @1:5", "END @1:5"}},
        ScanCase{"NoTrailingPoint", "1.", {"INTNUMBER 1 @1:1", "PERIOD @1:2", "END @1:2"}},
        ScanCase{"NoLeadingPoint", ".5", {"PERIOD @1:1", "INTNUMBER 5 @1:2", "END @1:2"}},
        ScanCase{"Float", "3.25", {"FLOATNUMBER 3.25 @1:4", "END @1:4"}},
        ScanCase{"TwoByteOperatorsWin",
                 "== != <= >= && = < > ! &",
                 {"DOUBLEEQUAL @1:2", "NEQUAL @1:5", "LEQ @1:8", "GEQ @1:11", "DOUBLEAND @1:14",
                  "EQUAL @1:16", "LESS @1:18", "GREATER @1:20", "INVALID ! @1:22", "INVALID & @1:24",
                  "END @1:24"}},
        ScanCase{"Punctuation",
                 "+-*/%();,.:{}",
                 {"PLUS @1:1", "MINUS @1:2", "TIMES @1:3", "SLASH @1:4", "PERCENT @1:5", "LPAREN @1:6",
                  "RPAREN @1:7", "SEMICOLON @1:8", "COMMA @1:9", "PERIOD @1:10", "COLON @1:11",
                  "LCPAREN @1:12", "RCPAREN @1:13", "END @1:13"}},
        // UTF-8 bytes stand inside strings; outside, each byte is invalid and counts one column.
        ScanCase{"Utf8InAndOutOfStrings",
                 "\"h\xC3\xA9\" \xC3\xA9",
                 {"QUOTEDSTRING \"h\xC3\xA9\" @1:5", "INVALID \xC3 @1:7", "INVALID \xA9 @1:8", "END @1:8"}},
        ScanCase{"StringWithLineFeed",
                 "\"a\nb\" c",
                 {"QUOTEDSTRING \"a\nb\" @2:2", "IDENTIFIER c @2:4", "END @2:4"}},
        // A string runs to the last quote that can close it.
        ScanCase{"EscapedQuoteInside",
                 "\"a\\\"b\" x",
                 {"QUOTEDSTRING \"a\\\"b\" @1:6", "IDENTIFIER x @1:8", "END @1:8"}},
        ScanCase{"EscapedQuoteClosesAtTheEnd", "\"a\\\"", {"QUOTEDSTRING \"a\\\" @1:4", "END @1:4"}},
        ScanCase{"UnclosedQuoteIsInvalid", "\"ab", {"INVALID \" @1:1", "IDENTIFIER ab @1:3", "END @1:3"}},
        ScanCase{"LineCommentHoldsSlashes",
                 "x // a // b\ny",
                 {"IDENTIFIER x @1:1", "IDENTIFIER y @2:1", "END @2:1"}},
        ScanCase{"BlockCommentsDoNotNest",
                 "x /* a /* b */ y */",
                 {"IDENTIFIER x @1:1", "IDENTIFIER y @1:16", "TIMES @1:18", "SLASH @1:19", "END @1:19"}},
        ScanCase{"UnterminatedCommentRunsToTheEnd", "x /* never", {"IDENTIFIER x @1:1", "END @1:10"}},
        ScanCase{"FormFeedIsNotWhitespace",
                 "a\fb",
                 {"IDENTIFIER a @1:1", "INVALID \f @1:2", "IDENTIFIER b @1:3", "END @1:3"}},
        ScanCase{"TriggerIsReservedOnlyAsAWholeWord",
                 "triggers triggerVar",
                 {"IDENTIFIER triggers @1:8", "IDENTIFIER triggerVar @1:19", "END @1:19"}},
        ScanCase{"FullTriggerHead",
                 "trigger(\"T\", StartTurn) {\n"
                 "  conditions = { return a > 1 && b; }\n"
                 "  actions = { f(1); }\n"
                 "}",
                 {"TRIGGERNAME \"T\" @1:11", "EVENTIDENTIFIER StartTurn @1:22", "CONDITIONS @2:12",
                  "IDENTIFIER a @2:25", "GREATER @2:27", "INTNUMBER 1 @2:29", "DOUBLEAND @2:32",
                  "IDENTIFIER b @2:34", "SEMICOLON @2:35", "ACTIONS @3:9", "IDENTIFIER f @3:15",
                  "LPAREN @3:16", "INTNUMBER 1 @3:17", "RPAREN @3:18", "SEMICOLON @3:19", "RCPAREN @4:1",
                  "END @4:1"}},
        ScanCase{"CommentsInsideTheHead",
                 "trigger /*c*/ ( \"T\" // c\n , A , B ) { actions = { } }",
                 {"TRIGGERNAME \"T\" @1:19", "EVENTIDENTIFIER A @2:4", "EVENTIDENTIFIER B @2:8",
                  "ACTIONS @2:20", "RCPAREN @2:28", "END @2:28"}},
        ScanCase{"EmptyEventListIsInvalid",
                 "trigger(\"T\")",
                 {"TRIGGERNAME \"T\" @1:11", "INVALID ) @1:12", "END @1:12"}},
        ScanCase{"ReturnIsAWordWhateverFollows",
                 "trigger(\"T\",E){conditions={returnx;}}",
                 {"TRIGGERNAME \"T\" @1:11", "EVENTIDENTIFIER E @1:13", "CONDITIONS @1:25",
                  "IDENTIFIER x @1:34", "SEMICOLON @1:35", "RCPAREN @1:37", "END @1:37"}},
        ScanCase{"MisspeltBlockWord",
                 "trigger(\"T\",E){action",
                 {"TRIGGERNAME \"T\" @1:11", "EVENTIDENTIFIER E @1:13", "INVALID a @1:16", "INVALID c @1:17",
                  "INVALID t @1:18", "INVALID i @1:19", "INVALID o @1:20", "INVALID n @1:21", "END @1:21"}},
        // The word trigger in a command text moves the scan into the trigger head.
        ScanCase{"TriggerInsideACommandText",
                 "f(trigger)",
                 {"IDENTIFIER f @1:1", "LPAREN @1:2", "INVALID ) @1:10", "END @1:10"}}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST(Scanner, EndRepeatsAndANewTextScansFromTheStart)
{
  Scanner scanner;
  scanner.beginScanText("trigger(");
  EXPECT_EQ(scanner.nextToken(), END);
  EXPECT_EQ(scanner.nextToken(), END);
  // Running out of text leaves the condition as it was, so beginScanText has to reset it, or x
  // would be scanned as part of a trigger head.
  EXPECT_EQ(scanner.condition(), ScanCondition::TriggerName);
  scanner.beginScanText("x");
  EXPECT_EQ(scanner.condition(), ScanCondition::Initial);
  EXPECT_EQ(scanner.nextToken(), IDENTIFIER);
  EXPECT_EQ(scanner.scanLine(), 1);
  EXPECT_EQ(scanner.scanColumn(), 1);
}

// A command text scanned while a script file is half read must leave the file's scan untouched.
TEST(Scanner, TwoScansOneInsideTheOther)
{
  Scanner outer;
  outer.beginScanText("trigger(\"T\", StartTurn) { actions = { f(1); } }");
  EXPECT_EQ(outer.nextToken(), TRIGGERNAME);

  // Runs to its own END while outer stands inside a trigger head. State shared between the two
  // would make outer lose its place or its condition.
  Scanner inner;
  inner.beginScanText("g(2); h(3)");
  // "g(2); h(3)" has nine tokens, and scan adds END.
  EXPECT_EQ(scan(inner).size(), 10u);

  EXPECT_EQ(outer.nextToken(), EVENTIDENTIFIER);
  EXPECT_EQ(outer.tokenText(), "StartTurn");
  EXPECT_EQ(outer.nextToken(), ACTIONS);
  EXPECT_EQ(outer.nextToken(), IDENTIFIER);
  EXPECT_EQ(outer.tokenText(), "f");
}

// makeToken builds a record from the token scanned last, with the type the caller passes. It does
// not advance, so nextToken comes before each new one.
TEST(Scanner, TokenRecords)
{
  Scanner scanner;
  scanner.beginScanText("name \"a\\tb\\\"\" 2.5 9007199254740993 99999999999999999999");
  scanner.nextToken();
  EXPECT_EQ(scanner.makeToken(IDENTIFIER).text, "name");
  scanner.nextToken();
  // Unlike tokenText, the record drops the enclosing quotes and resolves escapes: backslash t
  // becomes a tab, backslash quote a plain quote.
  EXPECT_EQ(scanner.makeToken(QUOTEDSTRING).text, "a\tb\"");
  scanner.nextToken();
  EXPECT_EQ(scanner.makeToken(FLOATNUMBER).value, 2.5);
  scanner.nextToken();
  // The scanned number is 2^53 + 1, which a double cannot hold; it rounds to the even neighbour
  // 2^53, ending in 2 instead of 3.
  EXPECT_EQ(scanner.makeToken(INTNUMBER).value, 9007199254740992.0);
  // Beyond 64 bits the number saturates instead of wrapping to a negative value.
  scanner.nextToken();
  // The expected literal, 2^63 - 1, is itself rounded to 2^63 as a double.
  EXPECT_EQ(scanner.makeToken(INTNUMBER).value, 9223372036854775807.0);
  // The current token is still the number, yet a record asked for as SEMICOLON has an empty text:
  // the type decides what is filled in.
  EXPECT_EQ(scanner.makeToken(SEMICOLON).text, "");
}

TEST(Scanner, TypeNames)
{
  EXPECT_STREQ(tokenTypeName(DOUBLEAND), "DOUBLEAND");
  EXPECT_STREQ(tokenTypeName(EXPRESSION), "EXPRESSION");
  // A type without a name gets one fixed text here, while tokenDisplayName puts the number into
  // its answer.
  EXPECT_STREQ(tokenTypeName(32), "[Unknown DebugTokenType]");
  EXPECT_EQ(tokenDisplayName(DOUBLEAND), "&&");
  EXPECT_EQ(tokenDisplayName(MINUSUNARY), "minusUnary");
  EXPECT_EQ(tokenDisplayName(40), "unrecognisedTokenType40");
}

TEST(Scanner, FileIsReadWholeAndZeroBytesAreInvalid)
{
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  // The length is given because the constructor would otherwise stop at the zero byte and keep
  // just the a.
  const std::string text("a\0b", 3);
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
  Scanner scanner;
  ASSERT_TRUE(scanner.beginScanFile(file));
  // Closed before the first token is asked for, so beginScanFile must have read the contents into
  // memory by then.
  std::fclose(file);
  EXPECT_EQ(scan(scanner),
            (std::vector<std::string>{"IDENTIFIER a @1:1", std::string("INVALID ") + '\0' + " @1:2",
                                      "IDENTIFIER b @1:3", "END @1:3"}));
}

// A file that cannot be read fails the scan with a reason instead of ending the process.
TEST(Scanner, UnreadableFileFailsWithAReason)
{
  // On POSIX systems a directory can be opened for reading, but reading from it fails, which gives
  // a valid FILE without readable contents.
  std::FILE* file = std::fopen("/", "r");
  ASSERT_NE(file, nullptr);
  Scanner scanner;
  EXPECT_FALSE(scanner.beginScanFile(file));
  std::fclose(file);
  EXPECT_EQ(scanner.readError(), "read error");
  // After a failed start the scanner still answers END, so a loop that reads up to END stops.
  EXPECT_EQ(scanner.nextToken(), END);
}

// The scanner: comments, line ends, paths, quoted strings and line numbers, as token dumps
// (kind@line:text).
#include "engine/particles/script/ScriptScanner.h"

#include "tests/engine/particles/script/ScriptTestSupport.h"
#include "tests/support/CapturedStdout.h"

#include <gtest/gtest.h>

namespace
{

// One scan to check: the whole token dump is compared, so a token too many, a wrong line or a lost
// break all fail. The label `what` appears only in the failure message.
struct ScanCase
{
  const char* what;
  std::string text;
  std::string tokens;
};

TEST(ScriptScanner, CutsTextIntoTokens)
{
  const ScanCase cases[] = {
      {"object over lines", "system s1\n{\n}\n", "W@1:system W@1:s1 NL@1 {@2 NL@2 }@3 NL@3"},
      {"a line comment swallows its line feed", "rate 10 // c\nsize 5\n",
       "W@1:rate W@1:10 W@2:size W@2:5 NL@2"},
      {"with CR LF the line feed after a comment still breaks the line", "rate 10 // c\r\nsize 5\r\n",
       "W@1:rate W@1:10 NL@2 W@2:size W@2:5 NL@2"},
      {"block comment over lines", "a /* x\n y */ b\n", "W@1:a W@2:b NL@2"},
      {"slash star slash is a whole block comment", "/*/ a", "W@1:a"},
      {"a star right after a block comment opens another", "/* c */* d */ e", "W@1:e"},
      {"a slash right after a block comment starts a line comment", "/* c *// d\nf", "W@2:f"},
      {"a path is one word", "texture /textures/a.png\n", "W@1:texture W@1:/textures/a.png NL@1"},
      {"a lone slash at the end gives nothing", "a /", "W@1:a"},
      {"an escaped quote is a plain quote", "\"say \\\"hi\\\"\"", "Q@1:\"say \"hi\"\""},
      {"a backslash before another byte stays", "\"a\\nb\"", "Q@1:\"a\\nb\""},
      {"a backslash before the closing quote escapes it", "\"a\\\" b\" c", "Q@1:\"a\" b\" W@1:c"},
      {"a quoted string carries the line of its closing quote", "x \"a\nb\" y\n",
       "W@1:x Q@2:\"a\nb\" W@2:y NL@2"},
      {"runs of breaks and comment lines leave one line break", "a\n\n\n// c\n\nb\n",
       "W@1:a NL@1 W@6:b NL@6"},
      {"CR alone counts a line, CR LF once", "a\rb\r\nc\n", "W@1:a NL@1 W@2:b NL@2 W@3:c NL@3"},
      {"variables, colons and braces end words", "$v:b{c}", "V@1:$v :@1 W@1:b {@1 W@1:c }@1"},
      {"a quotation mark inside a word keeps it a word", "a\"b c", "W@1:a\"b W@1:c"},
      {"tabs are blanks, other control bytes are characters", "a\tb\x01c", "W@1:a W@1:b\x01c"},
  };
  for (const ScanCase& c : cases)
    EXPECT_EQ(pscripttest::scanDump(c.text), c.tokens) << c.what;
}

TEST(ScriptScanner, DropsAnUnterminatedQuoteWithAMessage)
{
  // Filled inside the lambda, because capturedLog's own result is the log text.
  std::string dump;
  // The quote opens before bc and runs to the end of the text, so the line feed inside it is lost
  // too: only the word a is left, with no NL.
  const std::string out = testsupport::capturedLog([&] { dump = pscripttest::scanDump("a \"bc\nd"); });
  EXPECT_EQ(dump, "W@1:a");
  EXPECT_EQ(out, "Exception\n");
}

TEST(ScriptScanner, TokensCarryTheSourceNameAndAppendToTheList)
{
  engine::ScannedTokenList tokens;
  engine::ScriptScanner::scanText("a\n", "one.pu", tokens);
  engine::ScriptScanner::scanText("\nb", "two.pu", tokens);
  // The second text's leading line break joins the first's trailing one.
  EXPECT_EQ(pscripttest::dumpTokens(tokens), "W@1:a NL@1 W@2:b");
  // Line numbers repeat between texts, so a token needs its source name to tell which text it came
  // from.
  EXPECT_EQ(tokens.front()->sourceName, "one.pu");
  EXPECT_EQ(tokens.back()->sourceName, "two.pu");
}

} // namespace

/*
 * Parses short texts with parseExpression and checks the described tree, the error text and the
 * count of tokens consumed. One table goes through the shared parse helper, which scans a text and
 * parses its tokens. Two further tests call the parser directly, one with output slots already in
 * use and one with a token type made by hand.
 */
#include "game/scripting/ExpressionParser.h"

#include "game/scripting/QueryManager.h"

#include "ExprDescribe.h"
#include "ParseHelpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace scripting;

namespace
{

struct ParserCase
{
  const char* text;
  const char* tree;
  const char* error;
  // Counts tokens, not characters: "-3 * 2" is minus, 3, times and 2, hence 4.
  std::size_t consumed;
};

} // namespace

TEST(ExpressionParser, TreesErrorsAndConsumedCounts)
{
  QueryManager queries;
  // Only f and g are known as functions: "nope(1)" is refused, while a bare "nope" is read as an
  // identifier.
  queries.addQuery("f", QueryCallableUU([](uint32_t, uint32_t) { return 0.0f; }));
  queries.addQuery("g", QueryCallableUU([](uint32_t, uint32_t) { return 0.0f; }));
  // The two texts differ only in the capital T, and the cases tell them apart: "- -3" and "(a"
  // give the first, an empty text and "()" the second.
  const char* const tooFew = "Can't parse expression: too few input values.";
  const char* const tooFewResult = "Can't parse expression: Too few input values.";
  const ParserCase cases[] = {
      {"-3 * 2", "(neg(3) * 2)", "", 4},
      {"2 * -3", "(2 * neg(3))", "", 4},
      {"a - -b", "(a - neg(b))", "", 4},
      {"- -3", "null", tooFew, 3},
      {"1 - 2 - 3", "((1 - 2) - 3)", "", 5},
      {"1 < 2 == 1", "((1 < 2) == 1)", "", 5},
      {"1 + 2 * 3 % 4", "(1 + ((2 * 3) % 4))", "", 7},
      {"(1 + 2) * 3", "((1 + 2) * 3)", "", 7},
      {"a == b != c", "((a == b) != c)", "", 5},
      {"1 >= 2 < 3", "((1 >= 2) < 3)", "", 5},
      {"f()", "f()", "", 3},
      {"f(1, g(2, 3))", "f(1, g(2, 3))", "", 11},
      {"f((1), -2)", "f(1, neg(2))", "", 9},
      {"f(1,)", "f(1)", "", 5},
      {"f(1,,2)", "f(1, 2)", tooFewResult, 7},
      {"nope(1)", "null", "Can't parse expression: unrecognised identifier nope", 4},
      {"nope", "nope", "", 1},
      {"\"text\"", "\"text\"", "", 1},
      {"a b", "null", "Can't parse expression: Too many input values.", 2},
      {"", "null", tooFewResult, 0},
      {"()", "null", tooFewResult, 2},
      {"a)", "a", "", 2},
      {"(a", "a", tooFew, 2},
      {"f(1", "f", "", 3},
      {"a, b", "a", "", 2},
      {"a && b", "a", "Can't parse expression: unexpected operator &&", 3},
      {"x = 1", "x", "Can't parse expression: unexpected operator =", 3},
      {"1 ; 2", "1", "Can't parse expression: unexpected operator ;", 3},
  };
  for (const ParserCase& c : cases)
  {
    scriptingtest::Parsed parsed = scriptingtest::parse(queries, c.text);
    EXPECT_EQ(scriptingtest::describe(parsed.tree.get(), queries, {"f", "g"}), c.tree) << c.text;
    // An error does not imply a null tree: "a && b" keeps a and still reports the operator.
    EXPECT_EQ(parsed.error, c.error) << c.text;
    EXPECT_EQ(parsed.consumed, c.consumed) << c.text;
  }
}

TEST(ExpressionParser, ErrorSlotIsClearedOnSuccess)
{
  QueryManager queries;
  std::vector<Token> tokens = scriptingtest::tokensOf("1 + 2");
  // Both slots start with values other than the expected ones, so the checks fail unless the
  // parser writes them.
  std::string error = "stale";
  std::size_t consumed = 99;
  ExprPtr tree = parseExpression(queries, tokens.data(), tokens.data() + tokens.size(), error, consumed);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(error, "");
  EXPECT_EQ(consumed, 3u);
}

TEST(ExpressionParser, TypesBeyondTheTableAreNamedByNumber)
{
  QueryManager queries;
  const Token tokens[] = {Token{INTNUMBER, "", 1.0}, Token{45, "", 0.0}};
  std::string error;
  std::size_t consumed = 0;
  parseExpression(queries, tokens, tokens + 2, error, consumed);
  EXPECT_EQ(error, "Can't parse expression: unexpected operator unrecognisedTokenType45");
}

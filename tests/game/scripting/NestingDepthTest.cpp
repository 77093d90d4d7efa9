// Scripts come from mods and saved games: however deep their text nests, reading, running and
// freeing them must end in a value or a located refusal, never in a stack overflow.
#include "engine/foundation/NestingLimit.h"
#include "game/scripting/CommandParser.h"
#include "game/scripting/Expr.h"
#include "game/scripting/QueryManager.h"

#include "ParseHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace scripting;
using scriptingtest::parse;

namespace
{

constexpr std::size_t limit = engine::MAX_NESTING_DEPTH;
constexpr std::size_t hostile = 300000;
const char* const tooDeep = "Can't parse expression: nested deeper than 256 levels.";

std::string repeated(const std::string& piece, std::size_t times)
{
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i)
    out += piece;
  return out;
}

// f(f(...f(1)...)): calls in calls.
std::string calls(std::size_t depth)
{
  return repeated("f(", depth) + "1" + repeated(")", depth);
}

// ((...(1)...)): brackets alone.
std::string brackets(std::size_t depth)
{
  return repeated("(", depth) + "1" + repeated(")", depth);
}

// 1+(1+(...(1)...)): each bracket holds the right operand of the one outside it.
std::string rightSums(std::size_t depth)
{
  return repeated("1+(", depth) + "1" + repeated(")", depth);
}

// -(-(...(1)...)).
std::string negations(std::size_t depth)
{
  return repeated("-(", depth) + "1" + repeated(")", depth);
}

// first op term op term ...: a chain that the text does not nest at all.
std::string chain(const std::string& first, const std::string& op, const std::string& term, std::size_t terms)
{
  return first + repeated(op + term, terms - 1);
}

class ScriptNesting : public ::testing::Test
{
protected:
  ScriptNesting()
  {
    queries.addQuery("f", QueryCallableU([](uint32_t x) { return static_cast<double>(x); }));
  }

  QueryManager queries;
  EvalContext context;
};

struct ShapeCase
{
  const char* shape;
  std::function<std::string(std::size_t)> text;
  // The value at the deepest depth that reads.
  double valueAtLimit;
};

} // namespace

TEST_F(ScriptNesting, ExpressionsReadUpToTheLimitAndAreRefusedBeyondIt)
{
  const ShapeCase cases[] = {
      {"calls", calls, 1.0},
      {"brackets", brackets, 1.0},
      {"right-hand sums", rightSums, static_cast<double>(limit + 1)},
      {"negations", negations, 1.0},
  };
  for (const ShapeCase& c : cases)
  {
    scriptingtest::Parsed atLimit = parse(queries, c.text(limit));
    EXPECT_EQ(atLimit.error, "") << c.shape;
    ASSERT_NE(atLimit.tree, nullptr) << c.shape;
    EXPECT_EQ(atLimit.tree->evalNumber(context), c.valueAtLimit) << c.shape;

    for (const std::size_t depth : {limit + 1, hostile})
    {
      scriptingtest::Parsed deeper = parse(queries, c.text(depth));
      EXPECT_EQ(deeper.error, tooDeep) << c.shape << " at " << depth;
      EXPECT_EQ(deeper.tree, nullptr) << c.shape << " at " << depth;
    }
  }
}

TEST_F(ScriptNesting, OperandsNestedByPrecedenceCountAsDepth)
{
  // 1*(1+1*(1+...)): under the bracket limit, but every bracket nests its operand two levels
  // deeper (the product's right operand, then the sum's).
  const std::size_t brackets = limit / 2 + 1;
  const std::string text = repeated("1*(1+", brackets) + "1" + repeated(")", brackets);
  scriptingtest::Parsed parsed = parse(queries, text);
  EXPECT_EQ(parsed.error, tooDeep);
  EXPECT_EQ(parsed.tree, nullptr);

  const std::size_t fits = limit / 2;
  scriptingtest::Parsed shallower = parse(queries, repeated("1*(1+", fits) + "1" + repeated(")", fits));
  EXPECT_EQ(shallower.error, "");
  ASSERT_NE(shallower.tree, nullptr);
  EXPECT_EQ(shallower.tree->evalNumber(context), static_cast<double>(fits + 1));
}

TEST_F(ScriptNesting, LongChainsEvaluateAsTheyDidWhenShort)
{
  struct ChainCase
  {
    std::string text;
    double number;
    std::string string;
    bool truth;
  };
  const ChainCase cases[] = {
      {chain("1", "+", "1", 300), 300.0, "300.000000", false},
      {chain("1", "+", "1", hostile), static_cast<double>(hostile), "300000.000000", false},
      {chain("400", "-", "1", 300), 101.0, "101.000000", false},
      {chain("2", "*", "1", 300), 2.0, "2.000000", false},
      {chain("1", "/", "1", 300), 1.0, "1.000000", true},
      {chain("7.5", "%", "8", 300), 7.5, "7.500000", false},
      // Each comparison yields 1 and 1 < 2 holds again.
      {chain("0", "<", "2", 300), 1.0, "1", true},
      // Equality compares through the texts: "1" == 1 holds at every step.
      {chain("1", "==", "1", 300), 1.0, "1", true},
      {chain("1", "!=", "1", 300), 0.0, "0", false},
      // A text term turns the whole sum into joined texts, left to right.
      {chain("\"a\"", "+", "1", 4), 3.0, "a1.0000001.0000001.000000", false},
      // Precedence inside the chain: each 2*3 is one term of the sum.
      {chain("0", "+", "2*3", 300), 1794.0, "1794.000000", false},
  };
  for (const ChainCase& c : cases)
  {
    const std::string head = c.text.substr(0, 24);
    scriptingtest::Parsed parsed = parse(queries, c.text);
    EXPECT_EQ(parsed.error, "") << head;
    ASSERT_NE(parsed.tree, nullptr) << head;
    EXPECT_EQ(parsed.tree->evalNumber(context), c.number) << head;
    EXPECT_EQ(parsed.tree->evalString(context), c.string) << head;
    EXPECT_EQ(parsed.tree->evalBool(context), c.truth) << head;
  }
}

TEST_F(ScriptNesting, CommandTextsAreRefusedWithTheirPlace)
{
  const std::string deep = "say(" + calls(hostile) + ")";
  std::string error;
  CommandList commands = parseCommandList(queries, "go(1);\n" + deep + ";\nstop()", error);
  EXPECT_EQ(error, "Line 2, col " + std::to_string(deep.size() + 1) + ": While parsing Command: " + tooDeep);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0]->name(), "go");
  EXPECT_EQ(commands[1]->name(), "stop");

  commands = parseCommandList(queries, "say(" + calls(limit) + ")", error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(commands.size(), 1u);
  ASSERT_EQ(commands[0]->parameterCount(), 1u);
  EXPECT_EQ(commands[0]->parameter(0)->evalNumber(context), 1.0);
}

TEST_F(ScriptNesting, ACallWithVeryManyParametersReadsThemAll)
{
  // Parameters side by side are no nesting; each is read once, not once for every one before it.
  scriptingtest::Parsed parsed = parse(queries, "f(" + repeated("-1, ", hostile - 1) + "-1)");
  EXPECT_EQ(parsed.error, "");
  ASSERT_NE(parsed.tree, nullptr);
  ASSERT_EQ(parsed.tree->childCount(), hostile);
  EXPECT_EQ(parsed.tree->child(0)->evalNumber(context), -1.0);
  EXPECT_EQ(parsed.tree->child(hostile - 1)->evalNumber(context), -1.0);
}

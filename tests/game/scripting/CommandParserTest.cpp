#include "game/scripting/CommandParser.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace scripting;
using scriptingtest::LogCapture;

namespace
{

// A parsed list rendered as name(text of each parameter, ...) in an empty context, numbers and
// texts told apart: texts quoted, identifiers bare, numbers as their fixed text.
std::string render(const CommandList& commands)
{
  EvalContext empty;
  std::string out;
  for (const auto& command : commands)
  {
    if (!out.empty())
      out += "; ";
    out += command->name() + "(";
    for (std::size_t i = 0; i < command->parameterCount(); ++i)
    {
      const Expr* parameter = command->parameter(i);
      if (i > 0)
        out += ", ";
      if (parameter->isText())
        out += "\"" + parameter->evalString(empty) + "\"";
      else
        out += parameter->evalString(empty);
    }
    out += ")";
    EXPECT_EQ(command->parameter(command->parameterCount()), nullptr);
  }
  return out;
}

struct ParseCase
{
  const char* text;
  const char* commands;
  const char* error;
};

class CommandParserTest : public ::testing::TestWithParam<ParseCase>
{
protected:
  ParserContext parser;
};

} // namespace

TEST_P(CommandParserTest, Parses)
{
  const ParseCase& c = GetParam();
  std::string error = "stale";
  CommandList commands = parseCommandList(parser, c.text, error);
  EXPECT_EQ(render(commands), c.commands) << c.text;
  EXPECT_EQ(error, c.error) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Statements, CommandParserTest,
    ::testing::Values(ParseCase{"a(1); b(2)", "a(1.000000); b(2.000000)", ""},
                      ParseCase{"a(1); b(2);", "a(1.000000); b(2.000000)", ""},
                      ParseCase{"a(1);; b(2)", "a(1.000000); b(2.000000)", ""}, ParseCase{"", "", ""},
                      ParseCase{" ;\n; ", "", ""}, ParseCase{"f()", "f()", ""}, ParseCase{"f", "f()", ""},
                      ParseCase{"f(,)", "f(\"\")", ""}, ParseCase{"f(a,)", "f(a)", ""},
                      ParseCase{"f(,a)", "f(\"\", a)", ""}, ParseCase{"f(1, 2", "f(1.000000)", ""},
                      ParseCase{"move(12, 3.25, unit7, \"B Company\")",
                                "move(12.000000, 3.250000, unit7, \"B Company\")", ""},
                      ParseCase{"say(\"tab\\there \\\"q\\\" \\\\\")", "say(\"tab\there \"q\" \\\")", ""},
                      // An escaped quote closes the text when no later quote does.
                      ParseCase{"say(\"a\\\")", "say(\"a\")", ""},
                      ParseCase{"\n  show(x)\t;\r\nhide(y)", "show(x); hide(y)", ""}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return "case" + std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    Errors, CommandParserTest,
    ::testing::Values(
        ParseCase{"1(2)", "", "Line 1, col 4: Command: first token was INTNUMBER, not an identifier."},
        ParseCase{"f 2", "", "Line 1, col 3: Command: Expected ( after identifier"},
        ParseCase{"f(1) g;", "", "Line 1, col 7: Command: had token IDENTIFIER after the end."},
        ParseCase{"a(1);\nf 2;\nb()", "a(1.000000); b()",
                  "Line 2, col 4: Command: Expected ( after identifier"},
        ParseCase{"f 1; g(2); h 3", "g(2.000000)", "Line 1, col 14: Command: Expected ( after identifier"},
        ParseCase{
            "f(#)", "",
            "Line 1, col 4: While parsing Command: Can't parse expression: unexpected operator invalid"},
        ParseCase{"f(\"open)", "",
                  "Line 1, col 8: While parsing Command: Can't parse expression: unsupported expression"},
        ParseCase{"f(1 + 2)", "",
                  "Line 1, col 8: While parsing Command: Can't parse expression: unsupported expression"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return "case" + std::to_string(info.index); });

TEST(CommandParserText, UnknownEscapeIsDroppedWithAWarning)
{
  ParserContext parser;
  std::string error;
  LogCapture log;
  CommandList commands = parseCommandList(parser, "say(\"a\\qb\")", error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(render(commands), "say(\"ab\")");
  EXPECT_TRUE(log.contains("warning : Unrecognised escape character q\n"));
}

TEST(CommandParserText, TextEndsAtItsFirstZeroByte)
{
  ParserContext parser;
  std::string error;
  const std::string text("a(1)\0b(2)", 9);
  CommandList commands = parseCommandList(parser, text, error);
  EXPECT_EQ(render(commands), "a(1.000000)");
}

TEST(ExprLeaves, ValuesInTheThreeForms)
{
  EvalContext empty;
  FloatExpr one(1.0000001);
  FloatExpr two(2);
  EXPECT_TRUE(one.evalBool(empty));
  EXPECT_FALSE(two.evalBool(empty));
  EXPECT_EQ(two.evalString(empty), "2.000000");
  EXPECT_EQ(FloatExpr(-1.0 / 3.0).evalString(empty), "-0.333333");
  EXPECT_FALSE(one.isText());
  EXPECT_EQ(one.childCount(), 0u);
  EXPECT_EQ(one.child(0), nullptr);

  StringExpr text("5");
  EXPECT_TRUE(text.isText());
  EXPECT_EQ(text.evalNumber(empty), 0.0);
  EXPECT_FALSE(StringExpr("1").evalBool(empty));
  EXPECT_EQ(text.evalString(empty), "5");

  VariableExpr unresolved("target");
  EXPECT_EQ(unresolved.evalString(empty), "target");
  EXPECT_EQ(unresolved.evalNumber(empty), 0.0);
  EXPECT_FALSE(unresolved.evalBool(empty));

  VariableScope variables{{"target", "1"}};
  EvalContext scoped{nullptr, nullptr, &variables};
  EXPECT_EQ(unresolved.evalString(scoped), "1");
  EXPECT_EQ(unresolved.evalNumber(scoped), 1.0);
  EXPECT_TRUE(unresolved.evalBool(scoped));
}

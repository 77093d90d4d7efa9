/*
 * Checks how command text and token lists become Command objects, and which error text bad input
 * leaves behind. A table of inputs goes through parseCommandList, and render writes the resulting
 * list back as text through describe, so one string comparison covers names, parameter counts and
 * tree shapes. The other tests hand tokens straight to Command and appendParsedCommand, or look at
 * an unknown escape and a zero byte inside the text.
 */
#include "game/scripting/CommandParser.h"

#include "ExprDescribe.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace scripting;
using scriptingtest::describe;
using scriptingtest::LogCapture;

namespace
{

class CommandTexts : public ::testing::Test
{
protected:
  CommandTexts()
  {
    // g must be registered because a call inside a parameter is looked up here: g(2, 3) parses,
    // while nope(1) ends in an unrecognised identifier error. Command names such as f or spawn
    // need no entry.
    queries.addQuery("g", QueryCallableUU([](uint32_t a, uint32_t b) { return static_cast<float>(a + b); }));
  }

  // The list as name(parameters...); ...
  std::string render(const CommandList& commands) const
  {
    std::string out;
    for (const auto& command : commands)
    {
      if (!out.empty())
        out += "; ";
      out += command->name() + "(";
      for (std::size_t i = 0; i < command->parameterCount(); ++i)
        out += (i > 0 ? ", " : "") + describe(command->parameter(i), queries, {"g"});
      out += ")";
      // Asking for the parameter one past the last must give null, so this is checked along with
      // whatever list is rendered.
      EXPECT_EQ(command->parameter(command->parameterCount()), nullptr);
    }
    return out;
  }

  QueryManager queries;
};

struct ParseCase
{
  const char* text;
  const char* commands;
  const char* error;
};

} // namespace

TEST_F(CommandTexts, ListsAndTheirErrors)
{
  // Empty statements vanish, but an empty parameter before a comma becomes an empty text: f(,a)
  // has two parameters, f(a,) has one. spawn gains a third parameter 0 when it has exactly two. A
  // parameter still open at the end of the text is dropped without an error, so "f(1, 2" keeps
  // just 1. Errors give the position where the statement ended: for "f(1 + );" the semicolon at
  // column 8, without it the last character at column 7.
  const ParseCase cases[] = {
      {"a(1); b(2)", "a(1); b(2)", ""},
      {"a(1); b(2);", "a(1); b(2)", ""},
      {"a(1);; b(2)", "a(1); b(2)", ""},
      {"", "", ""},
      {" ;\n; ", "", ""},
      {"f()", "f()", ""},
      {"f", "f()", ""},
      {"f(,)", "f(\"\")", ""},
      {"f(a,)", "f(a)", ""},
      {"f(,a)", "f(\"\", a)", ""},
      {"f(1,,2)", "f(1, \"\", 2)", ""},
      {"f(1, 2", "f(1)", ""},
      {"f(1, g(2, 3), (4))", "f(1, g(2, 3), 4)", ""},
      {"f(-1 + x * 2, \"B Company\", 3.25)", "f((neg(1) + (x * 2)), \"B Company\", 3.25)", ""},
      {"say(\"tab\\there \\\"q\\\" \\\\\")", "say(\"tab\there \"q\" \\\")", ""},
      {"\n  show(x)\t;\r\nhide(y) // done", "show(x); hide(y)", ""},
      {"spawn(a, b)", "spawn(a, b, 0)", ""},
      {"spawn(a)", "spawn(a)", ""},
      {"spawn(a, b, c)", "spawn(a, b, c)", ""},
      {"1(2)", "", "Line 1, col 4: Command: first token was INTNUMBER, not an identifier."},
      {"f 2", "", "Line 1, col 3: Command: Expected ( after identifier"},
      {"f(1) g;", "", "Line 1, col 7: Command: had token IDENTIFIER after the end."},
      {"f(1 + );", "", "Line 1, col 8: While parsing Command: Can't parse expression: too few input values."},
      {"f(1 + )", "", "Line 1, col 7: While parsing Command: Can't parse expression: too few input values."},
      {"f 1; g(2); h 3", "g(2)", "Line 1, col 14: Command: Expected ( after identifier"},
      {"a(1);\nf 2;\nb()", "a(1); b()", "Line 2, col 4: Command: Expected ( after identifier"},
      {"f(#)", "",
       "Line 1, col 4: While parsing Command: Can't parse expression: unexpected operator invalid"},
      {"f(\"open)", "",
       "Line 1, col 8: While parsing Command: Can't parse expression: unexpected operator invalid"},
      {"f(nope(1))", "",
       "Line 1, col 10: While parsing Command: Can't parse expression: unrecognised identifier nope"},
      {"f(a b)", "", "Line 1, col 6: While parsing Command: Can't parse expression: Too many input values."},
      // The word trigger switches the scan to a trigger head: the ")" is invalid there, so the
      // parameter is never closed and is dropped.
      {"f(trigger)", "f()", ""},
  };
  for (const ParseCase& c : cases)
  {
    // The non-empty start value shows that a parse without errors also clears the string.
    std::string error = "stale";
    CommandList commands = parseCommandList(queries, c.text, error);
    EXPECT_EQ(render(commands), c.commands) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST_F(CommandTexts, StatementsFromTokens)
{
  auto identifier = [](const char* text) { return Token{IDENTIFIER, text, 0.0}; };
  const Token open{LPAREN, "", 0.0};
  const Token close{RPAREN, "", 0.0};
  std::string error;
  Command command({identifier("f"), open, Token{INTNUMBER, "", 7.0}, close}, queries, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(command.name(), "f");
  ASSERT_EQ(command.parameterCount(), 1u);
  EXPECT_EQ(command.parameter(0)->evalNumber(EvalContext{}), 7.0);

  // The last of several errors is the one reported.
  Command twice({Token{INTNUMBER, "", 1.0}, identifier("x")}, queries, error);
  EXPECT_EQ(error, "Command: first token was INTNUMBER, not an identifier.");

  CommandList list;
  std::string listError;
  // The caller supplies 3 and 9, which end up in the error prefix. A statement with an error is
  // not appended.
  appendParsedCommand(queries, {identifier("f"), identifier("x")}, listError, list, 3, 9);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(listError, "Line 3, col 9: Command: Expected ( after identifier");
  appendParsedCommand(queries, {}, listError, list, 1, 1);
  EXPECT_TRUE(list.empty());

  EXPECT_EQ(Command("autosave").parameterCount(), 0u);
}

TEST_F(CommandTexts, UnknownEscapeIsDroppedWithAWarning)
{
  std::string error;
  LogCapture log;
  CommandList commands = parseCommandList(queries, "say(\"a\\qb\")", error);
  // The backslash and the q both disappear and parsing goes on, so the problem shows up in the log
  // and not in error.
  EXPECT_EQ(error, "");
  EXPECT_EQ(render(commands), "say(\"ab\")");
  EXPECT_TRUE(log.contains("warning : Unrecognised escape character q\n"));
}

TEST_F(CommandTexts, TextEndsAtItsFirstZeroByte)
{
  std::string error;
  // The explicit length of 9 keeps the zero byte and b(2) in the string; built from the literal
  // alone, it would already end after a(1).
  const std::string text("a(1)\0b(2)", 9);
  CommandList commands = parseCommandList(queries, text, error);
  EXPECT_EQ(render(commands), "a(1)");
}

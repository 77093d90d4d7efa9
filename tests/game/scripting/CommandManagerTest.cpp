/*
 * Runs commands through a CommandManager and checks what their handlers receive. Text given to
 * runText is parsed into commands first, while execute takes a command built by hand from
 * expressions; either way the manager looks up the name, converts the parameters to the registered
 * shape and calls the handler. Handlers write into locals of the test, which are compared
 * afterwards. Warnings and help lines are read from a LogCapture, which must be created before the
 * call that logs them.
 */
#include "game/scripting/CommandManager.h"
#include "game/scripting/CommandParser.h"

#include "LogCapture.h"
#include "game/scripting/Signature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace scripting;
using scriptingtest::LogCapture;

namespace
{

// A parameter that reports each evaluation to a shared trace.
class TracedExpr : public Expr
{
public:
  // The trace is not owned and must outlive the expression. Several expressions share one trace,
  // so its entries show the order of evaluation across parameters.
  TracedExpr(std::string id, double number, std::string text, std::vector<std::string>* trace)
      : id(std::move(id)), number(number), text(std::move(text)), trace(trace)
  {
  }

  // Leaves no entry in the trace, unlike the two evaluations below.
  bool evalBool(const EvalContext&) const override { return false; }
  // The '#' suffix marks an evaluation as a number and '$' one as text, so a trace tells which
  // conversion was asked for as well as which parameter was read.
  double evalNumber(const EvalContext&) const override
  {
    trace->push_back(id + "#");
    return number;
  }
  std::string evalString(const EvalContext&) const override
  {
    trace->push_back(id + "$");
    return text;
  }

private:
  std::string id;
  double number;
  std::string text;
  std::vector<std::string>* trace;
};

std::unique_ptr<Expr> number(double value)
{
  return std::make_unique<FloatExpr>(value);
}

// Skips the parser, so a test can hand over exact doubles such as NaN or infinity and expressions
// of its own.
Command commandOf(const std::string& name, std::vector<std::unique_ptr<Expr>> parameters)
{
  return Command(name, std::move(parameters));
}

// The list is filled in a loop because an initializer_list only gives const access to its
// elements, and a unique_ptr cannot be copied out of it.
std::vector<std::unique_ptr<Expr>> numbers(std::initializer_list<double> values)
{
  std::vector<std::unique_ptr<Expr>> list;
  for (double value : values)
    list.push_back(number(value));
  return list;
}

// GoogleTest builds a new fixture for each test, so no registration carries over. The parser is
// declared before the manager because members are initialised in order of declaration and the
// manager is constructed from it.
class CommandManagerTest : public ::testing::Test
{
protected:
  QueryManager parser;
  CommandManager commands{parser};
  EvalContext context;
};

} // namespace

// The codes below all fit one layout: the parameter count times 0x02000000, then two bits per type
// from bit 23 downwards, with 0 for uint32_t, 1 for int32_t, 2 for float and 3 for string. For
// <uint32_t, float> that is 0x04000000 + (2 << 21) = 0x04400000.
TEST(CommandSignatures, RegistrationShapesHaveTheirCodes)
{
  // Being static_asserts, these stop the build when a code changes, before any test can run.
  static_assert(signatureOf<>() == 0);
  static_assert(signatureOf<uint32_t>() == 0x02000000);
  static_assert(signatureOf<float>() == 0x03000000);
  static_assert(signatureOf<const std::string&>() == 0x03800000);
  static_assert(signatureOf<uint32_t, uint32_t>() == 0x04000000);
  static_assert(signatureOf<uint32_t, int32_t>() == 0x04200000);
  static_assert(signatureOf<uint32_t, float>() == 0x04400000);
  static_assert(signatureOf<uint32_t, const std::string&>() == 0x04600000);
  static_assert(signatureOf<const std::string&, float>() == 0x05C00000);
  static_assert(signatureOf<const std::string&, const std::string&>() == 0x05E00000);
  static_assert(signatureOf<uint32_t, float, float>() == 0x06500000);
  static_assert(signatureOf<int32_t, const std::string&, uint32_t>() == 0x06E00000);
  static_assert(signatureOf<const std::string&, const std::string&, const std::string&>() == 0x07F80000);
  static_assert(signatureOf<int32_t, const std::string&, uint32_t, const std::string&>() == 0x08E60000);
  // The reverse direction, checked at run time on the code of the four-parameter shape above.
  // Parameter positions count from 0, so 3 is the last one.
  EXPECT_EQ(signatureParamCount(0x08E60000), 4u);
  EXPECT_EQ(signatureParamType(0x08E60000, 0), ParamType::Int);
  EXPECT_EQ(signatureParamType(0x08E60000, 3), ParamType::String);
}

TEST_F(CommandManagerTest, EveryShapeReceivesItsConvertedArguments)
{
  // The handlers refer to this local, while the manager belongs to the fixture and outlives it;
  // they may therefore only be run inside the test body.
  std::vector<std::string> seen;
  // std::to_string prints floats with six decimals, which is why 2.5 is expected as 2.500000
  // further down, while the integers stay plain.
  auto s = [](auto v) { return std::to_string(v); };
  commands.registerCommand(
      "c0", [&] { seen.push_back("c0"); }, "", nullptr);
  commands.registerCommandU(
      "cU", [&](uint32_t a) { seen.push_back("cU " + s(a)); }, "", nullptr);
  commands.registerCommandF(
      "cF", [&](float a) { seen.push_back("cF " + s(a)); }, "", nullptr);
  commands.registerCommandS(
      "cS", [&](const std::string& a) { seen.push_back("cS " + a); }, "", nullptr);
  commands.registerCommandUU(
      "cUU", [&](uint32_t a, uint32_t b) { seen.push_back("cUU " + s(a) + " " + s(b)); }, "", nullptr);
  commands.registerCommandUI(
      "cUI", [&](uint32_t a, int32_t b) { seen.push_back("cUI " + s(a) + " " + s(b)); }, "", nullptr);
  commands.registerCommandUF(
      "cUF", [&](uint32_t a, float b) { seen.push_back("cUF " + s(a) + " " + s(b)); }, "", nullptr);
  commands.registerCommandUS(
      "cUS", [&](uint32_t a, const std::string& b) { seen.push_back("cUS " + s(a) + " " + b); }, "", nullptr);
  commands.registerCommandSF(
      "cSF", [&](const std::string& a, float b) { seen.push_back("cSF " + a + " " + s(b)); }, "", nullptr);
  commands.registerCommandSS(
      "cSS", [&](const std::string& a, const std::string& b) { seen.push_back("cSS " + a + " " + b); }, "",
      nullptr);
  commands.registerCommandUFF(
      "cUFF", [&](uint32_t a, float b, float c) { seen.push_back("cUFF " + s(a) + " " + s(b) + " " + s(c)); },
      "", nullptr);
  commands.registerCommandISU(
      "cISU",
      [&](int32_t a, const std::string& b, uint32_t c)
      { seen.push_back("cISU " + s(a) + " " + b + " " + s(c)); },
      "", nullptr);
  commands.registerCommandSSS(
      "cSSS",
      [&](const std::string& a, const std::string& b, const std::string& c)
      { seen.push_back("cSSS " + a + " " + b + " " + c); },
      "", nullptr);
  commands.registerCommandISUS(
      "cISUS",
      [&](int32_t a, const std::string& b, uint32_t c, const std::string& d)
      { seen.push_back("cISUS " + s(a) + " " + b + " " + s(c) + " " + d); },
      "", nullptr);

  std::string error;
  // One text runs every shape in order. Strings are given both quoted and as bare words, as in
  // cSS(x, "y"), and both arrive as the same kind of text; the last command needs no semicolon.
  ASSERT_TRUE(commands.runText("c0(); cU(7); cF(2.5); cS(\"hi there\"); cUU(1, 2); cUI(3, 4); cUF(5, 0.25);"
                               "cUS(6, word); cSF(\"a\", 1.5); cSS(x, \"y\"); cUFF(8, 0.5, 2);"
                               "cISU(9, \"b\", 10); cSSS(p, q, r); cISUS(11, \"c\", 12, \"d\")",
                               &error))
      << error;

  EXPECT_EQ(seen, (std::vector<std::string>{"c0", "cU 7", "cF 2.500000", "cS hi there", "cUU 1 2", "cUI 3 4",
                                            "cUF 5 0.250000", "cUS 6 word", "cSF a 1.500000", "cSS x y",
                                            "cUFF 8 0.500000 2.000000", "cISU 9 b 10", "cSSS p q r",
                                            "cISUS 11 c 12 d"}));
}

// Each value is passed twice to one command, once for the unsigned and once for the signed
// parameter. Ties go to the even neighbour (2.5 gives 2, 3.5 gives 4), values out of range stop at
// the nearest limit, and NaN becomes 0. So 4294967295.4 rounds to the unsigned maximum but is cut
// to 2147483647 as a signed number.
TEST_F(CommandManagerTest, NumbersRoundHalfToEvenAndSaturate)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct
  {
    double given;
    uint32_t asUnsigned;
    int32_t asInt;
  } cases[] = {
      {2.5, 2, 2},
      {3.5, 4, 4},
      {-3.7, 0, -4},
      {-2.5, 0, -2},
      {-3.5, 0, -4},
      {0.5, 0, 0},
      {1.5, 2, 2},
      {2.4999, 2, 2},
      {4294967295.4, 4294967295u, 2147483647},
      {5e9, 4294967295u, 2147483647},
      {-5e9, 0, -2147483647 - 1},
      {std::numeric_limits<double>::infinity(), 4294967295u, 2147483647},
      {nan, 0, 0},
  };
  // No row expects 123, so a handler that was never called shows up in the first row instead of
  // passing by chance.
  uint32_t gotUnsigned = 123;
  int32_t gotInt = 123;
  commands.registerCommandUI(
      "take",
      [&](uint32_t u, int32_t i)
      {
        gotUnsigned = u;
        gotInt = i;
      },
      "", nullptr);
  for (const auto& c : cases)
  {
    commands.execute(commandOf("take", numbers({c.given, c.given})), context);
    EXPECT_EQ(gotUnsigned, c.asUnsigned) << c.given;
    EXPECT_EQ(gotInt, c.asInt) << c.given;
  }
}

// Floats are not held at the largest finite value the way integers are: 1e300 does not fit and
// becomes infinity with its sign kept. The value 0.1 must match 0.1f exactly, as both are the
// float nearest to it.
TEST_F(CommandManagerTest, FloatsAreNarrowed)
{
  float got = 0;
  commands.registerCommandF(
      "f", [&](float f) { got = f; }, "", nullptr);
  commands.execute(commandOf("f", numbers({0.1})), context);
  EXPECT_EQ(got, 0.1f);
  commands.execute(commandOf("f", numbers({1e300})), context);
  EXPECT_EQ(got, std::numeric_limits<float>::infinity());
  commands.execute(commandOf("f", numbers({-1e300})), context);
  EXPECT_EQ(got, -std::numeric_limits<float>::infinity());
}

// The handler takes three parameters and the command carries four. The text in the middle is
// evaluated before the numbers on either side, which then follow from left to right, and the
// fourth is not touched. Half to even turns -1.5 into -2 and 2.5 into 2.
TEST_F(CommandManagerTest, TextsAreEvaluatedFirstAndExtraParametersNever)
{
  std::vector<std::string> trace;
  std::string received;
  commands.registerCommandISU(
      "mix",
      [&](int32_t a, const std::string& b, uint32_t c)
      { received = std::to_string(a) + "|" + b + "|" + std::to_string(c); },
      "", nullptr);
  std::vector<std::unique_ptr<Expr>> parameters;
  parameters.push_back(std::make_unique<TracedExpr>("p0", -1.5, "ignored", &trace));
  parameters.push_back(std::make_unique<TracedExpr>("p1", 99, "text", &trace));
  parameters.push_back(std::make_unique<TracedExpr>("p2", 2.5, "ignored", &trace));
  parameters.push_back(std::make_unique<TracedExpr>("p3", 1, "extra", &trace));

  commands.execute(commandOf("mix", std::move(parameters)), context);

  EXPECT_EQ(trace, (std::vector<std::string>{"p1$", "p0#", "p2#"}));
  EXPECT_EQ(received, "-2|text|2");
}

// An owner is only an address used as an identity, so the value of the int does not matter. Two
// handlers share the name 'go' with different shapes; the first one registered runs and ignores
// the extra 1, and the second takes over once the first is removed.
TEST_F(CommandManagerTest, EarliestRegistrationRunsUntilItsOwnerIsRemoved)
{
  int ownerA = 0;
  int ownerB = 0;
  std::vector<std::string> trace;
  commands.registerCommand(
      "go", [&] { trace.push_back("A"); }, "", &ownerA);
  commands.registerCommandU(
      "go", [&](uint32_t) { trace.push_back("B"); }, "", &ownerB);
  commands.registerCommand(
      "stay", [&] { trace.push_back("stay"); }, "", &ownerB);

  ASSERT_TRUE(commands.runText("go(1)"));
  commands.removeOwner(&ownerA);
  ASSERT_TRUE(commands.runText("go(1)"));
  // This owner holds the last handler of 'go' and the only one of 'stay', so one call leaves both
  // names without a handler.
  commands.removeOwner(&ownerB);

  LogCapture log;
  // An unhandled command is only a warning: runText still returns true, and the commands after it
  // are still tried.
  ASSERT_TRUE(commands.runText("go(1); stay()"));
  EXPECT_EQ(trace, (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(log.contains("warning : Unhandled command: go\n"));
  EXPECT_TRUE(log.contains("warning : Unhandled command: stay\n"));
  EXPECT_EQ(commands.completions("go"), std::vector<std::string>{"go"}) << "the emptied name stays known";
}

// Removal by name takes the registrations of all owners at once, here one with an owner and one
// without. Unlike removeOwner, it also drops the name from the completions, and a second call
// returns false because nothing is left.
TEST_F(CommandManagerTest, RemoveCommandForgetsTheName)
{
  int owner = 0;
  commands.registerCommand(
      "quit", [] {}, "", &owner);
  commands.registerCommand(
      "quit", [] {}, "", nullptr);
  EXPECT_TRUE(commands.removeCommand("quit"));
  EXPECT_TRUE(commands.completions("qu").empty());
  EXPECT_FALSE(commands.removeCommand("quit"));

  LogCapture log;
  commands.runText("quit()");
  EXPECT_TRUE(log.contains("Unhandled command: quit"));
}

// The count is checked before the handler is called, so no handler sees a partial set of
// arguments. Both commands go in through execute.
TEST_F(CommandManagerTest, TooFewParametersRunNothingAndShowTheHelp)
{
  int calls = 0;
  commands.registerCommandUU(
      "move", [&](uint32_t, uint32_t) { ++calls; }, "move(unit, hex): moves a unit", nullptr);
  commands.registerCommandS(
      "say", [&](const std::string&) { ++calls; }, "", nullptr);

  LogCapture log;
  commands.execute(commandOf("move", numbers({1})), context);
  commands.execute(commandOf("say", {}), context);

  EXPECT_EQ(calls, 0);
  const std::string text = log.text();
  // Both positions are needed to prove the order, warning first and help after it; contains alone
  // would accept either order.
  const std::size_t warning = text.find("warning : Command 'move': needed 2 parameters, had 1\n");
  const std::size_t help = text.find("info : move(unit, hex): moves a unit\n");
  ASSERT_NE(warning, std::string::npos) << text;
  ASSERT_NE(help, std::string::npos) << text;
  EXPECT_LT(warning, help);
  EXPECT_TRUE(log.contains("warning : Command 'say': needed 1 parameters, had 0\n"));
  EXPECT_EQ(log.count(" info : "), 1u) << "no help line for an empty help text";
}

// The help text is data. If it were passed to a printf-style call as the format, '%s' and '%n'
// would make it use arguments that are not there.
TEST_F(CommandManagerTest, HelpTextIsNeverTakenAsAFormat)
{
  commands.registerCommandU(
      "pct", [](uint32_t) {}, "100%s %n done", nullptr);
  LogCapture log;
  commands.execute(commandOf("pct", {}), context);
  EXPECT_TRUE(log.contains("info : 100%s %n done\n"));
}

// The refusal covers the list as a whole, hence one warning for two commands. While the gate is
// closed, runCommands and runText still work. The same list is run again after that, so running
// does not use it up.
TEST_F(CommandManagerTest, UserCommandGateStopsOnlyUserCommands)
{
  int calls = 0;
  commands.registerCommand(
      "press", [&] { ++calls; }, "", nullptr);
  CommandList list;
  list.push_back(std::make_unique<Command>("press"));
  list.push_back(std::make_unique<Command>("press"));

  commands.setAcceptUserCommands(false);
  LogCapture log;
  commands.runUserCommands(list, context);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(log.count("warning : CommandManager: User commands are not accepted right now.\n"), 1u);

  commands.runCommands(list, context);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(commands.runText("press()"));
  EXPECT_EQ(calls, 3);

  commands.setAcceptUserCommands(true);
  commands.runUserCommands(list, context);
  // Two calls from runCommands, one from runText and two from this last run make 5; the refused
  // run added none.
  EXPECT_EQ(calls, 5);
}

// The whole text is parsed before anything runs, so the valid a() at the front has no effect when
// a later command is malformed. Columns count from 1: in 'a(); b 2' the 2 stands where a bracket
// was expected, at column 8.
TEST_F(CommandManagerTest, TextWithASyntaxErrorRunsNothing)
{
  int calls = 0;
  commands.registerCommand(
      "a", [&] { ++calls; }, "", nullptr);

  std::string error;
  EXPECT_FALSE(commands.runText("a(); b 2", &error));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(error, "Line 1, col 8: Command: Expected ( after identifier");

  LogCapture log;
  // Without a string to receive the error, the message goes to the log as a warning.
  EXPECT_FALSE(commands.runText("a(); 1(2)"));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(
      log.contains("warning : Line 1, col 9: Command: first token was INTNUMBER, not an identifier.\n"));

  // The string still holds the message of the failed call, so the empty value below shows that a
  // successful run clears it.
  EXPECT_TRUE(commands.runText("a()", &error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(calls, 1);
}

// The same text gives 'options' with no variable scope in reach and 'settings' with one that
// defines the name.
TEST_F(CommandManagerTest, IdentifiersOutsideTriggersAreTheirOwnText)
{
  std::string window;
  commands.registerCommandS(
      "showWindow", [&](const std::string& name) { window = name; }, "", nullptr);
  ASSERT_TRUE(commands.runText("showWindow(options)"));
  EXPECT_EQ(window, "options");

  // Inside a trigger the same identifier reads the trigger's variable.
  VariableScope variables{{"options", "settings"}};
  EvalContext trigger{nullptr, nullptr, &variables};
  std::string error;
  // Parsing is given no scope; the identifier is resolved only when the list runs with the
  // trigger's context, so one parsed list can yield different values under different contexts.
  CommandList list = parseCommandList(parser, "showWindow(options)", error);
  ASSERT_EQ(error, "");
  commands.runCommands(list, trigger);
  EXPECT_EQ(window, "settings");
}

// Case counts, so 'Se' finds neither 'set' nor 'Save'. The names come back sorted, not in order of
// registration: 'sel' was added last and is listed first. An empty prefix matches all five.
TEST_F(CommandManagerTest, CompletionsMatchThePrefixByteWise)
{
  for (const char* name : {"set", "setLevel", "Save", "show", "sel"})
    commands.registerCommand(
        name, [] {}, "", nullptr);

  EXPECT_EQ(commands.completions("se"), (std::vector<std::string>{"sel", "set", "setLevel"}));
  EXPECT_TRUE(commands.completions("Se").empty());
  EXPECT_EQ(commands.completions("S"), std::vector<std::string>{"Save"});
  EXPECT_EQ(commands.completions("").size(), 5u);
}

// The handler deletes its own registration while it is running and then starts another command
// through the same manager, so neither may upset the call in progress.
TEST_F(CommandManagerTest, HandlerMayRemoveItselfOrRunFurtherCommands)
{
  int owner = 0;
  std::vector<std::string> trace;
  // Captured by value, this pointer lives inside the handler. Reading it after the removal works
  // only if the manager keeps the handler alive until the call returns.
  auto text = std::make_shared<std::string>("closing");
  commands.registerCommand(
      "close",
      [&, text]
      {
        commands.removeCommand("close");
        commands.runText("log()");
        trace.push_back(*text);
      },
      "", &owner);
  commands.registerCommand(
      "log", [&] { trace.push_back("log"); }, "", &owner);

  // The second close() finds no handler and adds nothing to the trace. 'log' comes before
  // 'closing' because the inner runText finishes before the outer handler goes on.
  ASSERT_TRUE(commands.runText("close(); close()"));
  EXPECT_EQ(trace, (std::vector<std::string>{"log", "closing"}));
}

/*
 * Checks what parsed expressions evaluate to as truth value, number and text, and how queries and
 * variables take part. The fixture registers small queries that return fixed values, count their
 * calls or record the arguments they get. Most tests parse a text with tree and evaluate the
 * result, either with an empty context or with one holding variables or an event. The call nodes
 * refer to entries of the registry, so it must outlive the trees.
 */
#include "game/scripting/Expr.h"

#include "game/scripting/QueryManager.h"

#include "LogCapture.h"
#include "ParseHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace scripting;
using scriptingtest::LogCapture;
using scriptingtest::parse;

namespace
{

class Evaluation : public ::testing::Test
{
protected:
  Evaluation()
  {
    queries.addQuery("three", QueryCallable([] { return 3.0f; }));
    queries.addQuery("half", QueryCallable([] { return 2.5f; }));
    queries.addQuery("one", QueryCallable([] { return 1.0000001f; }));
    queries.addQuery("big", QueryCallable([] { return 4294967296.0f; }));
    // Returns 1, 2, 3 and so on, which makes the order and the number of evaluations visible.
    queries.addQuery("next", QueryCallable([this] { return static_cast<float>(++calls); }));
    queries.addQuery("id", QueryCallableU(
                               [this](uint32_t u)
                               {
                                 received.push_back(std::to_string(u));
                                 return static_cast<float>(u);
                               }));
    queries.addQuery("area", QueryCallableSU(
                                 [this](const std::string& s, uint32_t u)
                                 {
                                   received.push_back(s + "/" + std::to_string(u));
                                   return 1.0f;
                                 }));
    queries.addQuery("pair", QueryCallableUS(
                                 [this](uint32_t u, const std::string& s)
                                 {
                                   received.push_back(std::to_string(u) + "/" + s);
                                   return 1.0f;
                                 }));
    queries.addQuery("texts", QueryCallableSS(
                                  [this](const std::string& a, const std::string& b)
                                  {
                                    received.push_back(a + "/" + b);
                                    return 1.0f;
                                  }));
    queries.addQuery("sum",
                     QueryCallableUU([](uint32_t a, uint32_t b) { return static_cast<float>(a + b); }));
    queries.addQuery("named", QueryCallableS(
                                  [this](const std::string& s)
                                  {
                                    received.push_back(s);
                                    return 0.0f;
                                  }));
  }

  ExprPtr tree(const std::string& text)
  {
    // A parse error is reported here with the text, but the tree is handed on all the same, so
    // callers may get null.
    scriptingtest::Parsed parsed = parse(queries, text);
    EXPECT_EQ(parsed.error, "") << text;
    return std::move(parsed.tree);
  }

  QueryManager queries;
  int calls = 0;
  std::vector<std::string> received;
  EvalContext empty;
};

struct EvalCase
{
  const char* text;
  bool truth;
  double number;
  const char* string;
};

} // namespace

TEST_F(Evaluation, TruthNumberAndText)
{
  const double inf = std::numeric_limits<double>::infinity();
  // Truth means being 1 within a tiny tolerance: 1.0000001 holds, 1.0000002 does not, and neither
  // does 2. Plain numbers and arithmetic give six decimals as text, comparisons give 1 or 0, and
  // whole query results have no decimals, so three() is 3 but 0 - three() is -3.000000. A quoted
  // text turns + into joining, though its number is still the sum: "a" + 1 counts as 0 + 1. An
  // unknown variable such as x does not, so x + 1 is plain addition.
  const EvalCase cases[] = {
      {"2", false, 2, "2.000000"},
      {"1", true, 1, "1.000000"},
      {"1.0000001", true, 1.0000001, "1.000000"},
      {"1.0000002", false, 1.0000002, "1.000000"},
      {"-1", false, -1, "-1.000000"},
      {"- (0 - 1)", true, 1, "1.000000"},
      {"0.5 + 0.5", true, 1, "1.000000"},
      {"\"a\" + 1", true, 1, "a1.000000"},
      {"1 + \"a\"", true, 1, "1.000000a"},
      {"x + 1", true, 1, "1.000000"},
      {"3 - 2", true, 1, "1.000000"},
      {"1 - 2 - 3", false, -4, "-4.000000"},
      {"2 * 0.5", true, 1, "1.000000"},
      {"1 / 3", false, 1.0 / 3.0, "0.333333"},
      {"1 / 0", false, inf, "inf"},
      {"0 - 1 / 0", false, -inf, "-inf"},
      {"7 % 3", true, 1, "1.000000"},
      {"-7 % 3", false, -1, "-1.000000"},
      {"1 < 2", true, 1, "1"},
      {"2 <= 2", true, 1, "1"},
      {"2 > 2", false, 0, "0"},
      {"2 >= 3", false, 0, "0"},
      {"1 / 0 > 5", true, 1, "1"},
      {"2 != 2.0000001", false, 0, "0"},
      {"2 != 3", true, 1, "1"},
      // Inequality compares numbers: two texts both count as 0.
      {"\"abc\" != \"xyz\"", false, 0, "0"},
      // Equality compares texts: numbers when the texts read as numbers, else bytes.
      {"\"5\" == \"abc\"", false, 0, "0"},
      {"\"0\" == \"abc\"", true, 1, "1"},
      {"\"abc\" == \"0\"", true, 1, "1"},
      {"\"abc\" == \"abd\"", false, 0, "0"},
      {"\"abc\" == abc", true, 1, "1"},
      {"0.0000001 == 0", true, 1, "1"},
      {"\"12abc\" == 12", true, 1, "1"},
      {"1 < 2 == 1", true, 1, "1"},
      {"three()", false, 3, "3"},
      {"half()", false, 2.5, "2.500000"},
      {"one()", true, static_cast<double>(1.0000001f), "1"},
      {"big()", false, 4294967296.0, "4294967296"},
      {"0 - three()", false, -3, "-3.000000"},
  };
  for (const EvalCase& c : cases)
  {
    ExprPtr node = tree(c.text);
    ASSERT_NE(node, nullptr) << c.text;
    // The same node is asked for all three forms, which must not influence one another.
    EXPECT_EQ(node->evalBool(empty), c.truth) << c.text;
    EXPECT_DOUBLE_EQ(node->evalNumber(empty), c.number) << c.text;
    EXPECT_EQ(node->evalString(empty), c.string) << c.text;
  }
}

TEST_F(Evaluation, NotANumberIsNeverOrderedNorTrue)
{
  // Dividing zero by zero gives a value that is neither smaller than, equal to nor larger than any
  // number, so both < and >= are false.
  ExprPtr nan = tree("0 / 0");
  EXPECT_EQ(nan->evalString(empty), "nan");
  EXPECT_FALSE(nan->evalBool(empty));
  EXPECT_FALSE(tree("0 / 0 < 1")->evalBool(empty));
  EXPECT_FALSE(tree("0 / 0 >= 0")->evalBool(empty));
}

TEST_F(Evaluation, QueryArgumentsAreConvertedByTheCode)
{
  // Numbers for an unsigned parameter lose their fraction and are held within 0 and 4294967295,
  // with 0 for not-a-number; a bare C++ cast would be undefined for such values. Text parameters
  // take the argument's text form, so an unknown variable passes its name and the number 2 arrives
  // as 2.000000.
  const struct
  {
    const char* text;
    const char* received;
  } cases[] = {
      {"id(2.9)", "2"},
      {"id(-5)", "0"},
      {"id(0 / 0)", "0"},
      {"id(5000000000)", "4294967295"},
      {"area(\"north\", 3)", "north/3"},
      {"area(north, 3)", "north/3"},
      {"pair(4, \"x\" + 1)", "4/x1.000000"},
      {"texts(a, 2)", "a/2.000000"},
      {"named(three())", "3"},
  };
  for (const auto& c : cases)
  {
    received.clear();
    tree(c.text)->evalNumber(empty);
    ASSERT_EQ(received.size(), 1u) << c.text;
    EXPECT_EQ(received[0], c.received) << c.text;
  }
  EXPECT_EQ(tree("sum(2, 3)")->evalNumber(empty), 5.0);
}

TEST_F(Evaluation, ChildrenAreEvaluatedLeftFirstEachTime)
{
  ExprPtr node = tree("next() - next()");
  // The left call gives 1 and the right one 2, hence -1; the other order would give 1. The second
  // evaluation computes 3 - 4.
  EXPECT_EQ(node->evalNumber(empty), -1.0);
  // Nothing is cached: a second evaluation asks again.
  EXPECT_EQ(node->evalNumber(empty), -1.0);
  EXPECT_EQ(calls, 4);
}

TEST_F(Evaluation, WrongParameterCountsAndCodes)
{
  LogCapture log;
  received.clear();
  // The missing parameter is noticed at evaluation and not while parsing. The query is not called
  // at all, and the result is 0.
  EXPECT_EQ(tree("area(\"north\")")->evalNumber(empty), 0.0);
  EXPECT_TRUE(log.contains("Needed 2 parameters, but only have 1 in a function."));
  EXPECT_TRUE(received.empty());

  // Parameters beyond the code are never evaluated.
  EXPECT_EQ(tree("id(7, next(), next())")->evalNumber(empty), 7.0);
  EXPECT_EQ(calls, 0);

  // The text in front holds the parameter codes. The node refers to this object, so it has to
  // exist as long as the node is used.
  QueryFunction floatQuery{"f", QueryCallableF([](float f) { return f * 2.0f; })};
  std::vector<ExprPtr> parameters;
  parameters.push_back(std::make_unique<FloatExpr>(1.5));
  EXPECT_EQ(FunctionExpr(floatQuery, std::move(parameters)).evalNumber(empty), 3.0);

  QueryFunction unknown{"x", QueryCallable([] { return 1.0f; })};
  std::vector<ExprPtr> one;
  one.push_back(std::make_unique<FloatExpr>(1));
  // The callable would return 1, so the 0 shows that it was not run with a code the evaluation
  // does not know.
  EXPECT_EQ(FunctionExpr(unknown, std::move(one)).evalNumber(empty), 0.0);
  EXPECT_TRUE(log.contains("Unrecognised query codes: 'x'"));
}

TEST_F(Evaluation, VariablesComeFromTheTriggerThenTheEvent)
{
  VariableScope variables{{"count", "3 units"}, {"flag", "1.000001"}, {"name", "abc"}};
  EvalContext scoped{nullptr, nullptr, &variables};
  // The variable's text "3 units" counts as its leading number 3, and 3 + 1 is 4.
  EXPECT_EQ(tree("count + 1")->evalNumber(scoped), 4.0);
  // 1.000001 would be false as a plain number in an expression. A variable goes through the
  // context's truth lookup, which has a wider tolerance.
  EXPECT_TRUE(tree("flag")->evalBool(scoped));
  EXPECT_EQ(tree("named(name)")->evalNumber(scoped), 0.0);
  EXPECT_EQ(received.back(), "abc");
  // A quoted name always stays itself.
  tree("named(\"name\")")->evalNumber(scoped);
  EXPECT_EQ(received.back(), "name");

  // Built by hand: the signature must match the record's shape, and the map leads from a name to
  // the argument's position. The bus is not involved, so the event index does not have to suit the
  // shape.
  EventDescriptor descriptor;
  descriptor.signature = signatureU;
  descriptor.parameters["unit"] = 0;
  EventDataU event(events::EntityDestroyed, 42);
  EvalContext raised{&event, &descriptor, nullptr};
  // The event's argument reads as 42 and the literal as 42.000000; they are equal because both
  // texts are compared as numbers.
  EXPECT_TRUE(tree("unit == 42")->evalBool(raised));
  EXPECT_EQ(tree("id(unit)")->evalNumber(raised), 42.0);
}

TEST(ExprNodes, Children)
{
  QueryManager queries;
  queries.addQuery("f", QueryCallableUU([](uint32_t, uint32_t) { return 0.0f; }));
  scriptingtest::Parsed parsed = parse(queries, "f(1, 2) + -x");
  ASSERT_NE(parsed.tree, nullptr);
  const Expr& sum = *parsed.tree;
  ASSERT_EQ(sum.childCount(), 2u);
  // An index past the last child gives null, for a node with two children as well as for the minus
  // sign with one.
  EXPECT_EQ(sum.child(2), nullptr);
  EXPECT_EQ(sum.child(0)->childCount(), 2u);
  EXPECT_EQ(sum.child(0)->child(1)->evalNumber(EvalContext{}), 2.0);
  EXPECT_EQ(sum.child(1)->childCount(), 1u);
  EXPECT_EQ(sum.child(1)->child(1), nullptr);
  EXPECT_EQ(sum.child(1)->child(0)->evalString(EvalContext{}), "x");
  // A sum is text when a quoted text takes part in it; a call and a negated variable leave it a
  // number.
  EXPECT_FALSE(sum.isText());
  EXPECT_TRUE(parse(queries, "1 + \"a\"").tree->isText());
}

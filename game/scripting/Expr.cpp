/*
 * Evaluates and frees the expression trees of the scripting language. A request for truth, number
 * or text passes from a node to its operands, and leaf nodes answer from their literal, the
 * context or a registered query. Two-operand nodes share one loop that walks down the left
 * operands and then combines upward, each subclass supplying only its own step. Destruction also
 * runs as a loop, over a list of pending nodes. Evaluation leaves the tree unchanged, so one tree
 * can be evaluated again in another context.
 */
#include "game/scripting/Expr.h"

#include "game/core/log/Logger.h"
#include "game/scripting/QueryManager.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

namespace scripting
{

namespace
{

// 2^-23: the tolerance within which a number counts as 1.
constexpr double epsilon = 1.1920928955078125e-7;

// The nearest single-precision value; beyond its range infinity, as the hardware gives anyway
// (the language leaves that narrowing undefined).
float single(double value)
{
  // The limits are tested before narrowing, so only values within the single range, and
  // not-a-number, which fails both tests, reach the cast.
  if (value > static_cast<double>(FLT_MAX))
    return std::numeric_limits<float>::infinity();
  if (value < -static_cast<double>(FLT_MAX))
    return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

bool isOne(double value)
{
  // The bound is inclusive, and not-a-number gives false because the comparison fails.
  return std::fabs(1.0 - value) <= epsilon;
}

// Cut toward zero; negatives and not-a-number give 0, large values the largest unsigned.
uint32_t truncatedUnsigned(double value)
{
  // Written as a negated test so that not-a-number, which fails every ordering, lands here too.
  // 3.9 becomes 3 and -2 becomes 0.
  if (!(value > 0.0))
    return 0;
  // Casting a double beyond the unsigned range is undefined, so it is capped first.
  if (value >= 4294967295.0)
    return 4294967295u;
  return static_cast<uint32_t>(value);
}

// The text read as a single-precision number from its start; nothing when no number begins it or
// it lies beyond the single range.
std::optional<float> readSingle(const std::string& text)
{
  const char* start = text.c_str();
  char* end = nullptr;
  // strtof sets errno only on a range error and never clears it, so an old ERANGE would otherwise
  // reject a good number.
  errno = 0;
  const float value = std::strtof(start, &end);
  // Trailing characters are accepted: "12abc" reads as 12.
  if (end == start || errno == ERANGE)
    return std::nullopt;
  return value;
}

} // namespace

std::string fixedText(double value)
{
  if (std::isnan(value))
    return "nan";
  if (std::isinf(value))
    return value > 0 ? "inf" : "-inf";
  // The largest double has 309 digits before the point; with sign, point, six decimals and
  // terminator it still fits.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%f", value);
  return buffer;
}

const Expr* Expr::child(std::size_t) const
{
  return nullptr;
}

// Takes a node off the list, has it push its children there, then lets it die childless, so depth
// costs list space and not stack. Null entries are skipped, which matters because destructors also
// pass children that were already moved out.
void Expr::freeTrees(std::vector<ExprPtr>& pending)
{
  while (!pending.empty())
  {
    // The node must leave the list before releaseChildren appends to it, since appending may
    // reallocate the storage.
    ExprPtr node = std::move(pending.back());
    pending.pop_back();
    if (node)
      node->releaseChildren(pending);
    // node is freed here, without children of its own left to free.
  }
}

// Literals and variables.

bool FloatExpr::evalBool(const EvalContext&) const
{
  return isOne(value);
}

double FloatExpr::evalNumber(const EvalContext&) const
{
  return value;
}

std::string FloatExpr::evalString(const EvalContext&) const
{
  return fixedText(value);
}

bool StringExpr::evalBool(const EvalContext&) const
{
  return false;
}

double StringExpr::evalNumber(const EvalContext&) const
{
  // Digits inside the quotes are not parsed: "5" + 1 is 1 as a number, although EqualExpr, which
  // works on texts, finds "5" equal to 5.
  return 0.0;
}

std::string StringExpr::evalString(const EvalContext&) const
{
  return text;
}

bool VariableExpr::evalBool(const EvalContext& context) const
{
  return context.lookupBool(name);
}

double VariableExpr::evalNumber(const EvalContext& context) const
{
  return context.lookupNumber(name);
}

std::string VariableExpr::evalString(const EvalContext& context) const
{
  return context.lookupString(name).value_or(name);
}

// Query calls.

FunctionExpr::FunctionExpr(const QueryFunction& query, std::vector<ExprPtr> parameters)
    : query(query), parameters(std::move(parameters))
{
}

FunctionExpr::~FunctionExpr()
{
  // The parameter vector itself serves as the list of pending nodes.
  freeTrees(parameters);
}

void FunctionExpr::releaseChildren(std::vector<ExprPtr>& into)
{
  for (ExprPtr& parameter : parameters)
    into.push_back(std::move(parameter));
  parameters.clear();
}

const Expr* FunctionExpr::child(std::size_t index) const
{
  return index < parameters.size() ? parameters[index].get() : nullptr;
}

double FunctionExpr::evalNumber(const EvalContext& context) const
{
  // The code has one letter per parameter: f passes a single-precision number, u a truncated
  // unsigned one, s a text. Too few parameters give 0 with a warning; surplus ones are neither
  // evaluated nor passed.
  const std::string& code = query.code;
  if (parameters.size() < code.size())
  {
    logger_log(LOG_LEVEL_WARNING, "Needed %lu parameters, but only have %lu in a function.",
               static_cast<unsigned long>(code.size()), static_cast<unsigned long>(parameters.size()));
    return 0.0;
  }
  auto text = [&](std::size_t i) { return parameters[i]->evalString(context); };
  auto number = [&](std::size_t i) { return truncatedUnsigned(parameters[i]->evalNumber(context)); };
  const QueryFunction::Callable& callable = query.callable;
  std::optional<double> result;
  if (code.empty())
  {
    // get_if gives null when the query holds another callable shape, and an empty std::function
    // would throw when called. Either case leaves result unset and ends in the warning below.
    if (auto* f = std::get_if<QueryCallable>(&callable); f && *f)
      result = (*f)();
  }
  else if (code == "f")
  {
    if (auto* f = std::get_if<QueryCallableF>(&callable); f && *f)
      result = (*f)(single(parameters[0]->evalNumber(context)));
  }
  else if (code == "u")
  {
    if (auto* f = std::get_if<QueryCallableU>(&callable); f && *f)
      result = (*f)(number(0));
  }
  else if (code == "s")
  {
    if (auto* f = std::get_if<QueryCallableS>(&callable); f && *f)
      result = (*f)(text(0));
  }
  else if (code == "su")
  {
    if (auto* f = std::get_if<QueryCallableSU>(&callable); f && *f)
    {
      // The first parameter is evaluated in its own statement because C++ does not fix the order
      // in which call arguments are evaluated. The other two-parameter codes do the same.
      std::string p0 = text(0);
      result = (*f)(p0, number(1));
    }
  }
  else if (code == "us")
  {
    if (auto* f = std::get_if<QueryCallableUS>(&callable); f && *f)
    {
      const uint32_t p0 = number(0);
      result = (*f)(p0, text(1));
    }
  }
  else if (code == "ss")
  {
    if (auto* f = std::get_if<QueryCallableSS>(&callable); f && *f)
    {
      std::string p0 = text(0);
      result = (*f)(p0, text(1));
    }
  }
  else if (code == "uu")
  {
    if (auto* f = std::get_if<QueryCallableUU>(&callable); f && *f)
    {
      const uint32_t p0 = number(0);
      result = (*f)(p0, number(1));
    }
  }
  // Reached without a result when the code matches no branch, or when the callable is empty or
  // does not fit the code.
  if (!result)
  {
    logger_log(LOG_LEVEL_WARNING, "Unrecognised query codes: '%s'", code.c_str());
    return 0.0;
  }
  return *result;
}

bool FunctionExpr::evalBool(const EvalContext& context) const
{
  return isOne(single(evalNumber(context)));
}

std::string FunctionExpr::evalString(const EvalContext& context) const
{
  const double n = evalNumber(context);
  const float rounded = std::nearbyint(single(n));
  // Whole results are written without decimals, so 2 gives "2" and 2.5 gives "2.500000". 16777217
  // narrows to 16777216, a difference of 1, and so gives "16777217.000000". Infinity minus itself
  // is not-a-number, which fails the test and leaves the value to fixedText.
  if (std::fabs(n - static_cast<double>(rounded)) <= epsilon)
  {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(rounded));
    return buffer;
  }
  return fixedText(n);
}

// Unary minus.

NegativeExpr::~NegativeExpr()
{
  // The operand goes through the list so that a deep tree below it is not freed by nested
  // destructors.
  std::vector<ExprPtr> pending;
  pending.push_back(std::move(operand));
  freeTrees(pending);
}

void NegativeExpr::releaseChildren(std::vector<ExprPtr>& into)
{
  into.push_back(std::move(operand));
}

const Expr* NegativeExpr::child(std::size_t index) const
{
  return index == 0 ? operand.get() : nullptr;
}

bool NegativeExpr::evalBool(const EvalContext& context) const
{
  // The negation is 1 exactly when the operand is -1, hence the test of operand plus 1 against 0.
  return std::fabs(operand->evalNumber(context) + 1.0) <= epsilon;
}

double NegativeExpr::evalNumber(const EvalContext& context) const
{
  return -operand->evalNumber(context);
}

std::string NegativeExpr::evalString(const EvalContext& context) const
{
  // Keeps six decimals even for whole values: a query result of 2 is written "2", but its negation
  // "-2.000000".
  return fixedText(-operand->evalNumber(context));
}

// Two-operand nodes.

BinaryExpr::~BinaryExpr()
{
  std::vector<ExprPtr> pending;
  pending.push_back(std::move(left));
  pending.push_back(std::move(right));
  freeTrees(pending);
}

void BinaryExpr::releaseChildren(std::vector<ExprPtr>& into)
{
  into.push_back(std::move(left));
  into.push_back(std::move(right));
}

const Expr* BinaryExpr::child(std::size_t index) const
{
  if (index == 0)
    return left.get();
  return index == 1 ? right.get() : nullptr;
}

// Arithmetic and most comparisons need the left side as a number whatever they are asked for;
// SumExpr and EqualExpr override this.
BinaryExpr::Want BinaryExpr::leftWant(Want) const
{
  return Want::Number;
}

BinaryExpr::Result BinaryExpr::evaluate(Want asked, const EvalContext& context) const
{
  // The chain of left operands, outermost first, with what each node is asked for.
  std::vector<std::pair<const BinaryExpr*, Want>> chain;
  // For 1+2+3 the loop records the outer sum, then the inner one, and stops at the literal 1.
  // Going back, the inner sum combines 1 with 2 into 3 and the outer one combines 3 with 3 into 6.
  const Expr* node = this;
  Want want = asked;
  while (const auto* binary = dynamic_cast<const BinaryExpr*>(node))
  {
    chain.emplace_back(binary, want);
    // After the loop, want holds the kind needed from the leftmost operand, the first node that is
    // not a BinaryExpr.
    want = binary->leftWant(want);
    node = binary->left.get();
  }
  Result result;
  switch (want)
  {
  case Want::Truth:
    result.truth = node->evalBool(context);
    break;
  case Want::Number:
    result.number = node->evalNumber(context);
    break;
  case Want::Text:
    result.text = node->evalString(context);
    break;
  }
  // Innermost first, each node with the kind recorded for it, so the result passed in has the
  // member that its combine reads.
  for (auto step = chain.rbegin(); step != chain.rend(); ++step)
    result = step->first->combine(step->second, std::move(result), context);
  return result;
}

bool BinaryExpr::evalBool(const EvalContext& context) const
{
  return evaluate(Want::Truth, context).truth;
}

double BinaryExpr::evalNumber(const EvalContext& context) const
{
  return evaluate(Want::Number, context).number;
}

std::string BinaryExpr::evalString(const EvalContext& context) const
{
  return std::move(evaluate(Want::Text, context).text);
}

BinaryExpr::Result BinaryExpr::numberResult(Want asked, double value, bool narrowTruth, bool narrowText)
{
  Result result;
  switch (asked)
  {
  case Want::Truth:
    // Narrowing can change the verdict: 1.00000015 is outside the tolerance as a double, but
    // rounds to 1 + 2^-23 in single precision and counts as true.
    result.truth = isOne(narrowTruth ? single(value) : value);
    break;
  case Want::Number:
    result.number = value;
    break;
  case Want::Text:
    result.text = fixedText(narrowText ? single(value) : value);
    break;
  }
  return result;
}

SumExpr::SumExpr(ExprPtr l, ExprPtr r) : BinaryExpr(std::move(l), std::move(r))
{
  // Reads the members, since l and r have been moved from. The flag is kept because each sum can
  // then ask its left sum without recursion, and text spreads outward: ("a" + 1) + 2 is text as
  // well.
  textFlag = left->isText() || right->isText();
}

BinaryExpr::Want SumExpr::leftWant(Want asked) const
{
  // Must test the same condition as combine, which reads leftResult.text or leftResult.number
  // accordingly.
  return asked == Want::Text && textFlag ? Want::Text : Want::Number;
}

BinaryExpr::Result SumExpr::combine(Want asked, Result leftResult, const EvalContext& context) const
{
  if (asked == Want::Text && textFlag)
  {
    // "a" + 1 becomes "a1.000000", because a number literal writes six decimals. Asked for a
    // number, the same sum takes the path below and gives 0 + 1.
    leftResult.text += right->evalString(context);
    return leftResult;
  }
  const double value = leftResult.number + right->evalNumber(context);
  return numberResult(asked, value, true, true);
}

BinaryExpr::Result DifferenceExpr::combine(Want asked, Result leftResult, const EvalContext& context) const
{
  // Unlike a sum, the truth of a difference is judged in double precision; only its text is
  // narrowed.
  const double value = leftResult.number - right->evalNumber(context);
  return numberResult(asked, value, false, true);
}

BinaryExpr::Result ProductExpr::combine(Want asked, Result leftResult, const EvalContext& context) const
{
  const double value = leftResult.number * right->evalNumber(context);
  return numberResult(asked, value, false, false);
}

BinaryExpr::Result QuotientExpr::combine(Want asked, Result leftResult, const EvalContext& context) const
{
  const double value = leftResult.number / right->evalNumber(context);
  return numberResult(asked, value, false, false);
}

BinaryExpr::Result RemainderExpr::combine(Want asked, Result leftResult, const EvalContext& context) const
{
  const double divisor = right->evalNumber(context);
  // The two paths can differ: 16777217 % 2 is 1 as a number, but its text is "0.000000", because
  // the left side narrows to 16777216.
  if (asked == Want::Number)
    return numberResult(asked, std::fmod(leftResult.number, divisor), false, false);
  // Truth and text take the remainder of the single-precision operands.
  const float remainder = std::fmod(single(leftResult.number), single(divisor));
  return numberResult(asked, remainder, false, false);
}

// Comparisons.

BinaryExpr::Result ComparisonExpr::combine(Want asked, Result leftResult, const EvalContext& context) const
{
  Result result;
  // holds runs once, and evaluates the right operand. Truth and number are both filled in whatever
  // was asked; the text is built only on request.
  result.truth = holds(leftResult, context);
  result.number = result.truth ? 1.0 : 0.0;
  if (asked == Want::Text)
    result.text = result.truth ? "1" : "0";
  return result;
}

BinaryExpr::Want EqualExpr::leftWant(Want) const
{
  // Asking for text means that numbers are compared after formatting: 0.0000001 is written
  // "0.000000" and equals 0.
  return Want::Text;
}

bool EqualExpr::holds(const Result& leftResult, const EvalContext& context) const
{
  const std::string& l = leftResult.text;
  const std::string r = right->evalString(context);
  const std::optional<float> leftNumber = readSingle(l);
  // If only one side reads as a number, the other counts as 0, so "abc" equals 0 but not 5. Text
  // after a leading number is ignored: "12abc" equals "12xyz".
  if (const std::optional<float> rightNumber = readSingle(r))
    return std::fabs(static_cast<double>(leftNumber.value_or(0.0f)) - static_cast<double>(*rightNumber)) <=
           epsilon;
  if (leftNumber)
    return std::fabs(static_cast<double>(*leftNumber)) <= epsilon;
  return l == r;
}

bool NotEqualExpr::holds(const Result& leftResult, const EvalContext& context) const
{
  // Not the negation of EqualExpr, as it compares numbers and not texts: for "a" and "b" both
  // comparisons are false.
  return std::fabs(leftResult.number - right->evalNumber(context)) > epsilon;
}

bool LessThanExpr::holds(const Result& leftResult, const EvalContext& context) const
{
  // The four ordering comparisons use exact doubles without the tolerance, so 1.00000001 <= 1 is
  // false although EqualExpr takes the two as equal. With not-a-number on either side they are all
  // false.
  return leftResult.number < right->evalNumber(context);
}

bool LessThanOrEqualExpr::holds(const Result& leftResult, const EvalContext& context) const
{
  return leftResult.number <= right->evalNumber(context);
}

bool GreaterThanExpr::holds(const Result& leftResult, const EvalContext& context) const
{
  return leftResult.number > right->evalNumber(context);
}

bool GreaterThanOrEqualExpr::holds(const Result& leftResult, const EvalContext& context) const
{
  return leftResult.number >= right->evalNumber(context);
}

} // namespace scripting

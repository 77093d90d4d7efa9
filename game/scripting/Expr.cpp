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
  if (value > static_cast<double>(FLT_MAX))
    return std::numeric_limits<float>::infinity();
  if (value < -static_cast<double>(FLT_MAX))
    return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

bool isOne(double value)
{
  return std::fabs(1.0 - value) <= epsilon;
}

// Cut toward zero; negatives and not-a-number give 0, large values the largest unsigned.
uint32_t truncatedUnsigned(double value)
{
  if (!(value > 0.0))
    return 0;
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
  errno = 0;
  const float value = std::strtof(start, &end);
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
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%f", value);
  return buffer;
}

const Expr* Expr::child(std::size_t) const
{
  return nullptr;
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

const Expr* FunctionExpr::child(std::size_t index) const
{
  return index < parameters.size() ? parameters[index].get() : nullptr;
}

double FunctionExpr::evalNumber(const EvalContext& context) const
{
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
  if (std::fabs(n - static_cast<double>(rounded)) <= epsilon)
  {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(rounded));
    return buffer;
  }
  return fixedText(n);
}

// Unary minus.

const Expr* NegativeExpr::child(std::size_t index) const
{
  return index == 0 ? operand.get() : nullptr;
}

bool NegativeExpr::evalBool(const EvalContext& context) const
{
  return std::fabs(operand->evalNumber(context) + 1.0) <= epsilon;
}

double NegativeExpr::evalNumber(const EvalContext& context) const
{
  return -operand->evalNumber(context);
}

std::string NegativeExpr::evalString(const EvalContext& context) const
{
  return fixedText(-operand->evalNumber(context));
}

// Arithmetic.

const Expr* BinaryExpr::child(std::size_t index) const
{
  if (index == 0)
    return left.get();
  return index == 1 ? right.get() : nullptr;
}

SumExpr::SumExpr(ExprPtr l, ExprPtr r) : BinaryExpr(std::move(l), std::move(r))
{
  textFlag = left->isText() || right->isText();
}

bool SumExpr::evalBool(const EvalContext& context) const
{
  return isOne(single(evalNumber(context)));
}

double SumExpr::evalNumber(const EvalContext& context) const
{
  const double l = left->evalNumber(context);
  return l + right->evalNumber(context);
}

std::string SumExpr::evalString(const EvalContext& context) const
{
  if (textFlag)
  {
    std::string text = left->evalString(context);
    return text + right->evalString(context);
  }
  return fixedText(single(evalNumber(context)));
}

bool DifferenceExpr::evalBool(const EvalContext& context) const
{
  return isOne(evalNumber(context));
}

double DifferenceExpr::evalNumber(const EvalContext& context) const
{
  const double l = left->evalNumber(context);
  return l - right->evalNumber(context);
}

std::string DifferenceExpr::evalString(const EvalContext& context) const
{
  return fixedText(single(evalNumber(context)));
}

bool ProductExpr::evalBool(const EvalContext& context) const
{
  return isOne(evalNumber(context));
}

double ProductExpr::evalNumber(const EvalContext& context) const
{
  const double l = left->evalNumber(context);
  return l * right->evalNumber(context);
}

std::string ProductExpr::evalString(const EvalContext& context) const
{
  return fixedText(evalNumber(context));
}

bool QuotientExpr::evalBool(const EvalContext& context) const
{
  return isOne(evalNumber(context));
}

double QuotientExpr::evalNumber(const EvalContext& context) const
{
  const double l = left->evalNumber(context);
  return l / right->evalNumber(context);
}

std::string QuotientExpr::evalString(const EvalContext& context) const
{
  return fixedText(evalNumber(context));
}

namespace
{

float singleRemainder(const Expr& left, const Expr& right, const EvalContext& context)
{
  const float l = single(left.evalNumber(context));
  return std::fmod(l, single(right.evalNumber(context)));
}

} // namespace

bool RemainderExpr::evalBool(const EvalContext& context) const
{
  return isOne(singleRemainder(*left, *right, context));
}

double RemainderExpr::evalNumber(const EvalContext& context) const
{
  const double l = left->evalNumber(context);
  return std::fmod(l, right->evalNumber(context));
}

std::string RemainderExpr::evalString(const EvalContext& context) const
{
  return fixedText(singleRemainder(*left, *right, context));
}

// Comparisons.

double ComparisonExpr::evalNumber(const EvalContext& context) const
{
  return evalBool(context) ? 1.0 : 0.0;
}

std::string ComparisonExpr::evalString(const EvalContext& context) const
{
  return evalBool(context) ? "1" : "0";
}

bool EqualExpr::evalBool(const EvalContext& context) const
{
  const std::string l = left->evalString(context);
  const std::string r = right->evalString(context);
  const std::optional<float> leftNumber = readSingle(l);
  if (const std::optional<float> rightNumber = readSingle(r))
    return std::fabs(static_cast<double>(leftNumber.value_or(0.0f)) - static_cast<double>(*rightNumber)) <=
           epsilon;
  if (leftNumber)
    return std::fabs(static_cast<double>(*leftNumber)) <= epsilon;
  return l == r;
}

bool NotEqualExpr::evalBool(const EvalContext& context) const
{
  const double l = left->evalNumber(context);
  return std::fabs(l - right->evalNumber(context)) > epsilon;
}

bool LessThanExpr::evalBool(const EvalContext& context) const
{
  const double l = left->evalNumber(context);
  return l < right->evalNumber(context);
}

bool LessThanOrEqualExpr::evalBool(const EvalContext& context) const
{
  const double l = left->evalNumber(context);
  return l <= right->evalNumber(context);
}

bool GreaterThanExpr::evalBool(const EvalContext& context) const
{
  const double l = left->evalNumber(context);
  return l > right->evalNumber(context);
}

bool GreaterThanOrEqualExpr::evalBool(const EvalContext& context) const
{
  const double l = left->evalNumber(context);
  return l >= right->evalNumber(context);
}

} // namespace scripting

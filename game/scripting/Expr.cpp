#include "game/scripting/Expr.h"

#include <cmath>

namespace scripting
{

namespace
{

// 2^-23: the tolerance within which a number counts as 1.
constexpr double epsilon = 1.1920928955078125e-7;

} // namespace

const Expr* Expr::child(std::size_t) const
{
  return nullptr;
}

bool FloatExpr::evalBool(const EvalContext&) const
{
  return std::fabs(1.0 - value) <= epsilon;
}

double FloatExpr::evalNumber(const EvalContext&) const
{
  return value;
}

std::string FloatExpr::evalString(const EvalContext&) const
{
  return std::to_string(value);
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

} // namespace scripting

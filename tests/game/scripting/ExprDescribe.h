// Test helpers: expression trees written out as text that shows their shape, and a query registry
// with a few queries whose calls are recorded.
#pragma once

#include "game/scripting/Expr.h"
#include "game/scripting/QueryManager.h"

#include <map>
#include <string>
#include <typeinfo>
#include <vector>

namespace scriptingtest
{

// Numbers as their value ("2", "-0.5"), texts quoted, variables bare, calls as name(...), unary
// minus as neg(x), the others as (left op right).
inline std::string describe(const scripting::Expr* node, const scripting::QueryManager& queries,
                            const std::vector<std::string>& queryNames)
{
  using namespace scripting;
  // A missing node is written out, so a test that compares text fails with a readable result and
  // does not crash here.
  if (node == nullptr)
    return "null";
  EvalContext empty;
  // The node's type decides the form. The context is empty, so nothing can be looked up while
  // describing.
  if (dynamic_cast<const FloatExpr*>(node) != nullptr)
  {
    // to_string gives six decimals: 2 becomes 2.000000, loses its zeros to leave "2." and then the
    // point. 3.250000 becomes 3.25. Anything smaller than six decimals can show appears as 0.
    std::string text = std::to_string(node->evalNumber(empty));
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
      text.pop_back();
    return text;
  }
  if (dynamic_cast<const StringExpr*>(node) != nullptr)
    return "\"" + node->evalString(empty) + "\"";
  // With nothing to look up, a variable evaluates to its own name.
  if (dynamic_cast<const VariableExpr*>(node) != nullptr)
    return node->evalString(empty);
  if (const auto* call = dynamic_cast<const FunctionExpr*>(node))
  {
    // Stays "?" when the called query is not among queryNames.
    std::string name = "?";
    for (const std::string& candidate : queryNames)
    {
      // A call refers to the registry's own entry, so addresses are compared. This needs the same
      // registry the tree was parsed with.
      if (queries.findQuery(candidate) == &call->function())
        name = candidate;
    }
    std::string out = name + "(";
    for (std::size_t i = 0; i < call->childCount(); ++i)
      out += (i > 0 ? ", " : "") + describe(call->child(i), queries, queryNames);
    return out + ")";
  }
  if (dynamic_cast<const NegativeExpr*>(node) != nullptr)
    return "neg(" + describe(node->child(0), queries, queryNames) + ")";
  // Keyed by the exact class. A node type that is neither listed here nor handled above makes at()
  // throw, so a new operator needs an entry.
  static const std::map<std::string, std::string> operators{{typeid(SumExpr).name(), "+"},
                                                            {typeid(DifferenceExpr).name(), "-"},
                                                            {typeid(ProductExpr).name(), "*"},
                                                            {typeid(QuotientExpr).name(), "/"},
                                                            {typeid(RemainderExpr).name(), "%"},
                                                            {typeid(EqualExpr).name(), "=="},
                                                            {typeid(NotEqualExpr).name(), "!="},
                                                            {typeid(LessThanExpr).name(), "<"},
                                                            {typeid(GreaterThanExpr).name(), ">"},
                                                            {typeid(LessThanOrEqualExpr).name(), "<="},
                                                            {typeid(GreaterThanOrEqualExpr).name(), ">="}};
  // The brackets are always written, so the text shows precedence: 1 + x * 2 becomes (1 + (x *
  // 2)).
  return "(" + describe(node->child(0), queries, queryNames) + " " + operators.at(typeid(*node).name()) +
         " " + describe(node->child(1), queries, queryNames) + ")";
}

} // namespace scriptingtest

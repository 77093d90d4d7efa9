// Expression trees of the scripting language: every condition of a trigger and every parameter of a
// command. A tree is built once and evaluated in an event's context as a truth value, a number or a
// text; a number counts as true only within 2^-23 of 1.
#pragma once

#include "game/scripting/EvalContext.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace scripting
{

struct QueryFunction;

// The decimal text of a number with six digits after the point; "inf", "-inf" and "nan" for the
// values that are not finite.
std::string fixedText(double value);

class Expr
{
public:
  virtual ~Expr() = default;

  virtual bool evalBool(const EvalContext& context) const = 0;
  virtual double evalNumber(const EvalContext& context) const = 0;
  virtual std::string evalString(const EvalContext& context) const = 0;

  virtual std::size_t childCount() const { return 0; }
  // The child at index, null when out of range.
  virtual const Expr* child(std::size_t index) const;
  // Whether the node yields text by nature.
  virtual bool isText() const { return false; }

protected:
  // Frees the trees one node at a time: a chain of operands may be far longer than the call stack
  // would take if each node freed its children from its own destructor.
  static void freeTrees(std::vector<std::unique_ptr<Expr>>& pending);

private:
  // Moves the node's children to the end of into, leaving it without any.
  virtual void releaseChildren(std::vector<std::unique_ptr<Expr>>& into) { (void)into; }
};

using ExprPtr = std::unique_ptr<Expr>;

// A number literal.
class FloatExpr : public Expr
{
public:
  explicit FloatExpr(double value) : value(value) {}

  bool evalBool(const EvalContext& context) const override;
  double evalNumber(const EvalContext& context) const override;
  std::string evalString(const EvalContext& context) const override;

private:
  double value;
};

// A quoted text literal: number 0, never true.
class StringExpr : public Expr
{
public:
  explicit StringExpr(std::string text) : text(std::move(text)) {}

  bool evalBool(const EvalContext& context) const override;
  double evalNumber(const EvalContext& context) const override;
  std::string evalString(const EvalContext& context) const override;
  bool isText() const override { return true; }

private:
  std::string text;
};

// A bare identifier: the context's variable or event argument of that name; when nothing has the
// name its text is the name itself, its number 0 and its truth false.
class VariableExpr : public Expr
{
public:
  explicit VariableExpr(std::string name) : name(std::move(name)) {}

  bool evalBool(const EvalContext& context) const override;
  double evalNumber(const EvalContext& context) const override;
  std::string evalString(const EvalContext& context) const override;

private:
  std::string name;
};

// A call of a registered query; asks it afresh at every evaluation.
class FunctionExpr : public Expr
{
public:
  // The query is not owned; it lives in the query registry.
  FunctionExpr(const QueryFunction& query, std::vector<ExprPtr> parameters);
  ~FunctionExpr() override;

  bool evalBool(const EvalContext& context) const override;
  double evalNumber(const EvalContext& context) const override;
  std::string evalString(const EvalContext& context) const override;
  std::size_t childCount() const override { return parameters.size(); }
  const Expr* child(std::size_t index) const override;
  const QueryFunction& function() const { return query; }

private:
  void releaseChildren(std::vector<ExprPtr>& into) override;

  const QueryFunction& query;
  std::vector<ExprPtr> parameters;
};

class NegativeExpr : public Expr
{
public:
  explicit NegativeExpr(ExprPtr operand) : operand(std::move(operand)) {}
  ~NegativeExpr() override;

  bool evalBool(const EvalContext& context) const override;
  double evalNumber(const EvalContext& context) const override;
  std::string evalString(const EvalContext& context) const override;
  std::size_t childCount() const override { return 1; }
  const Expr* child(std::size_t index) const override;

private:
  void releaseChildren(std::vector<ExprPtr>& into) override;

  ExprPtr operand;
};

// The base of the two-operand nodes; the left child is always evaluated before the right one. Operator
// chains such as 1+1+...+1 hang off their left children, as long as the text is: a node walks down
// its chain of left operands in a loop and then combines the results upward, so only right operands,
// calls and negations (which the parser bounds) take stack.
class BinaryExpr : public Expr
{
public:
  BinaryExpr(ExprPtr left, ExprPtr right) : left(std::move(left)), right(std::move(right)) {}
  ~BinaryExpr() override;

  bool evalBool(const EvalContext& context) const final;
  double evalNumber(const EvalContext& context) const final;
  std::string evalString(const EvalContext& context) const final;
  std::size_t childCount() const override { return 2; }
  const Expr* child(std::size_t index) const override;

protected:
  // The kind of result an evaluation asks for.
  enum class Want
  {
    Truth,
    Number,
    Text
  };
  // One result; only the member of the kind asked for holds it.
  struct Result
  {
    bool truth = false;
    double number = 0.0;
    std::string text;
  };

  // What this node needs of its left operand when asked for that kind.
  virtual Want leftWant(Want asked) const;
  // This node's result from its left operand's, evaluating the right operand now.
  virtual Result combine(Want asked, Result leftResult, const EvalContext& context) const = 0;
  // The result of an arithmetic value: true within the tolerance of 1, text with six decimals; some
  // nodes judge or write the value narrowed to single precision.
  static Result numberResult(Want asked, double value, bool narrowTruth, bool narrowText);

  ExprPtr left;
  ExprPtr right;

private:
  Result evaluate(Want asked, const EvalContext& context) const;
  void releaseChildren(std::vector<ExprPtr>& into) override;
};

// Addition; joins the texts when either side is text by nature.
class SumExpr : public BinaryExpr
{
public:
  SumExpr(ExprPtr left, ExprPtr right);

  bool isText() const override { return textFlag; }

private:
  Want leftWant(Want asked) const override;
  Result combine(Want asked, Result leftResult, const EvalContext& context) const override;

  bool textFlag;
};

class DifferenceExpr : public BinaryExpr
{
public:
  using BinaryExpr::BinaryExpr;

private:
  Result combine(Want asked, Result leftResult, const EvalContext& context) const override;
};

class ProductExpr : public BinaryExpr
{
public:
  using BinaryExpr::BinaryExpr;

private:
  Result combine(Want asked, Result leftResult, const EvalContext& context) const override;
};

// Division; a zero divisor gives infinity or not-a-number.
class QuotientExpr : public BinaryExpr
{
public:
  using BinaryExpr::BinaryExpr;

private:
  Result combine(Want asked, Result leftResult, const EvalContext& context) const override;
};

// The floating-point remainder, with the sign of the left side.
class RemainderExpr : public BinaryExpr
{
public:
  using BinaryExpr::BinaryExpr;

private:
  Result combine(Want asked, Result leftResult, const EvalContext& context) const override;
};

// The comparisons: number 1 or 0, text "1" or "0".
class ComparisonExpr : public BinaryExpr
{
public:
  using BinaryExpr::BinaryExpr;

protected:
  // Whether the comparison holds, from the left operand's result and the right operand.
  virtual bool holds(const Result& leftResult, const EvalContext& context) const = 0;

private:
  Result combine(Want asked, Result leftResult, const EvalContext& context) const override;
};

// Equality through the texts: numbers when they read as numbers, else the bytes.
class EqualExpr : public ComparisonExpr
{
public:
  using ComparisonExpr::ComparisonExpr;

private:
  Want leftWant(Want asked) const override;
  bool holds(const Result& leftResult, const EvalContext& context) const override;
};

// Inequality of the numbers (two texts both count as 0).
class NotEqualExpr : public ComparisonExpr
{
public:
  using ComparisonExpr::ComparisonExpr;

private:
  bool holds(const Result& leftResult, const EvalContext& context) const override;
};

class LessThanExpr : public ComparisonExpr
{
public:
  using ComparisonExpr::ComparisonExpr;

private:
  bool holds(const Result& leftResult, const EvalContext& context) const override;
};

class LessThanOrEqualExpr : public ComparisonExpr
{
public:
  using ComparisonExpr::ComparisonExpr;

private:
  bool holds(const Result& leftResult, const EvalContext& context) const override;
};

class GreaterThanExpr : public ComparisonExpr
{
public:
  using ComparisonExpr::ComparisonExpr;

private:
  bool holds(const Result& leftResult, const EvalContext& context) const override;
};

class GreaterThanOrEqualExpr : public ComparisonExpr
{
public:
  using ComparisonExpr::ComparisonExpr;

private:
  bool holds(const Result& leftResult, const EvalContext& context) const override;
};

} // namespace scripting

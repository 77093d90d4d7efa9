// Expression trees of the scripting language: the base of every node, evaluated in an event's
// context as a truth value, a number or a text, and the literal and variable leaves.
#pragma once

#include "game/scripting/EvalContext.h"

#include <cstddef>
#include <string>
#include <utility>

namespace scripting
{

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
};

// A number literal: true only within 2^-23 of 1; its text has six decimals.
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

} // namespace scripting

// One parsed command of a command text: a name and its owned parameter expressions.
#pragma once

#include "game/scripting/Expr.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace scripting
{

class Command
{
public:
  // A command of that name without parameters.
  explicit Command(std::string name);
  Command(std::string name, std::vector<std::unique_ptr<Expr>> parameters);

  const std::string& name() const { return commandName; }
  std::size_t parameterCount() const { return parameters.size(); }
  // The parameter at index, null past the end.
  const Expr* parameter(std::size_t index) const;

private:
  std::string commandName;
  std::vector<std::unique_ptr<Expr>> parameters;
};

// A parsed command text: its commands in text order.
using CommandList = std::vector<std::unique_ptr<Command>>;

} // namespace scripting

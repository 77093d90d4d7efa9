// One statement of a command text: a command name and its owned parameter expressions.
#pragma once

#include "game/scripting/Expr.h"
#include "game/scripting/Scanner.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace scripting
{

class QueryManager;

class Command
{
public:
  // Parses one statement, name(parameter, ...). The command is always built; when error receives a
  // message it must not be run.
  Command(const std::vector<Token>& tokens, const QueryManager& queries, std::string& error);
  // A command of that name without parameters.
  explicit Command(std::string name);
  Command(std::string name, std::vector<ExprPtr> parameters);

  const std::string& name() const { return commandName; }
  std::size_t parameterCount() const { return parameters.size(); }
  // The parameter at index, null past the end.
  const Expr* parameter(std::size_t index) const;

private:
  void parseParameter(const std::vector<Token>& tokens, const QueryManager& queries, std::string& error);

  std::string commandName;
  std::vector<ExprPtr> parameters;
};

// A parsed command text: its commands in text order.
using CommandList = std::vector<std::unique_ptr<Command>>;

} // namespace scripting

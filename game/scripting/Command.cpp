/*
 * Turns the tokens of one statement into a command name and a list of expression trees. The
 * parsing constructor walks the tokens once as a small state machine, gathers those of one
 * parameter at a time and hands each group to parseParameter. Problems are reported through the
 * error text alone, which is written on failure and not cleared at the start.
 */
#include "game/scripting/Command.h"

#include "game/scripting/ExpressionParser.h"

#include <fmt/format.h>

#include <utility>

namespace scripting
{

Command::Command(std::string name) : commandName(std::move(name))
{
}

Command::Command(std::string name, std::vector<ExprPtr> parameters)
    : commandName(std::move(name)), parameters(std::move(parameters))
{
}

Command::Command(const std::vector<Token>& tokens, const QueryManager& queries, std::string& error)
{
  enum class State
  {
    ExpectName,
    ExpectOpen,
    InParameters,
    AfterClose
  };
  if (!tokens.empty())
    commandName = tokens.front().text;
  State state = State::ExpectName;
  std::vector<Token> current;
  int depth = 0;
  for (const Token& token : tokens)
  {
    switch (state)
    {
    case State::ExpectName:
      if (token.type == IDENTIFIER)
        state = State::ExpectOpen;
      else
        error = fmt::format("Command: first token was {}, not an identifier.",
                            tokenTypeName(tokens.front().type));
      break;
    case State::ExpectOpen:
      if (token.type == LPAREN)
      {
        state = State::InParameters;
        current.clear();
        depth = 0;
      }
      else
      {
        error = "Command: Expected ( after identifier";
      }
      break;
    case State::InParameters:
      // Only a comma or closing parenthesis at depth 0 ends a parameter: move(1, max(2, 3)) yields
      // two, since the inner comma is met at depth 1. Nothing between the parentheses adds no
      // parameter.
      if (token.type == RPAREN && depth == 0)
      {
        if (!current.empty())
          parseParameter(current, queries, error);
        state = State::AfterClose;
      }
      else if (token.type == COMMA && depth == 0)
      {
        // An empty place before a comma counts as an empty text, so f(,5) has two parameters and
        // the 5 keeps its position.
        if (current.empty())
          parameters.push_back(std::make_unique<StringExpr>(""));
        else
          parseParameter(current, queries, error);
        current.clear();
      }
      else
      {
        if (token.type == RPAREN)
          --depth;
        else if (token.type == LPAREN)
          ++depth;
        current.push_back(token);
      }
      break;
    case State::AfterClose:
      error = fmt::format("Command: had token {} after the end.", tokenTypeName(token.type));
      break;
    }
  }
  // Added for parsed statements alone; the constructor that takes ready parameters leaves its list
  // unchanged.
  if (commandName == "spawn" && parameters.size() == 2)
    parameters.push_back(std::make_unique<FloatExpr>(0.0));
}

void Command::parseParameter(const std::vector<Token>& tokens, const QueryManager& queries,
                             std::string& error)
{
  std::string message;
  std::size_t consumed = 0;
  ExprPtr tree = parseExpression(queries, tokens.data(), tokens.data() + tokens.size(), message, consumed);
  // A parameter that fails is not stored, so those after it move down one index; this is one
  // reason a command with an error must not be run.
  if (!message.empty())
    error = "While parsing Command: " + message;
  else if (tree)
    parameters.push_back(std::move(tree));
  else
    error = "Command: could not parse one of the parameters.";
}

const Expr* Command::parameter(std::size_t index) const
{
  return index < parameters.size() ? parameters[index].get() : nullptr;
}

} // namespace scripting

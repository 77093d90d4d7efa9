/*
 * Turns a command text into Command objects: one loop pulls tokens from the scanner, gathers them
 * into a statement and hands it over at each semicolon and once more at the end.
 */
#include "game/scripting/CommandParser.h"

#include <fmt/format.h>

namespace scripting
{

void appendParsedCommand(const QueryManager& queries, const std::vector<Token>& statement, std::string& error,
                         CommandList& commands, int32_t line, int32_t column)
{
  if (statement.empty())
    return;
  std::string message;
  auto command = std::make_unique<Command>(statement, queries, message);
  // A non-empty message is the sign of failure; the unique_ptr then frees the command on return.
  if (!message.empty())
  {
    error = fmt::format("Line {}, col {}: {}", line, column, message);
    return;
  }
  commands.push_back(std::move(command));
}

CommandList parseCommandList(const QueryManager& queries, const std::string& text, std::string& error)
{
  error.clear();
  CommandList commands;
  Scanner scanner;
  scanner.beginScanText(text.c_str());
  std::vector<Token> statement;
  for (;;)
  {
    const int32_t type = scanner.nextToken();
    if (type == END)
      break;
    if (type == SEMICOLON)
    {
      appendParsedCommand(queries, statement, error, commands, scanner.scanLine(), scanner.scanColumn());
      statement.clear();
      continue;
    }
    statement.push_back(scanner.makeToken(type));
  }
  // The last statement needs no semicolon; after a trailing one the list is empty and nothing is
  // added.
  appendParsedCommand(queries, statement, error, commands, scanner.scanLine(), scanner.scanColumn());
  scanner.endScan();
  return commands;
}

} // namespace scripting

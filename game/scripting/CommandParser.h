// Parses command texts: statements name(parameter, ...) separated by ";", whose parameters are
// expressions that may call registered queries.
#pragma once

#include "game/scripting/Command.h"

#include <string>
#include <vector>

namespace scripting
{

class QueryManager;

// The commands of the text in order. A statement that fails is left out, the following ones are
// still parsed, and error receives "Line {}, col {}: {}" for the last failing one (the position after
// the ";" that ended it, or the end of the text); error stays empty when all parsed. Callers run
// nothing when error is set.
CommandList parseCommandList(const QueryManager& queries, const std::string& text, std::string& error);

// Builds a command from one statement's tokens and appends it; on failure sets error to
// "Line {line}, col {column}: {message}" and drops the command. An empty statement is skipped.
void appendParsedCommand(const QueryManager& queries, const std::vector<Token>& statement, std::string& error,
                         CommandList& commands, int32_t line, int32_t column);

} // namespace scripting

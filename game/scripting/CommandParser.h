// Parses a command text: statements of the form name(parameter, ...) separated by ";" into commands
// whose parameters are number literals, double-quoted text literals or bare identifiers.
#pragma once

#include "game/scripting/Command.h"
#include "game/scripting/ParserContext.h"

#include <string>

namespace scripting
{

// The commands of the text in order. When a statement fails to parse, it is left out, the following
// statements are still parsed, and error receives "Line {}, col {}: {}" for the last failing one
// (the position after the ";" that ended it, or the end of the text); error is empty when all parsed.
// Callers run nothing when error is set.
CommandList parseCommandList(ParserContext& context, const std::string& text, std::string& error);

} // namespace scripting

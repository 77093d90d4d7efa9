// What the command-text parser is given to reach the query functions that expressions may call.
// The command registry only holds it and passes it on to the parser.
#pragma once

namespace scripting
{

class ParserContext
{
};

} // namespace scripting

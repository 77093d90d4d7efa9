// Turns a range of tokens into one expression tree with an operator-precedence parser: unary minus
// binds tightest, then * / %, then + -, then the orderings, then == and !=. An identifier followed by
// "(" calls a registered query.
#pragma once

#include "game/scripting/Expr.h"
#include "game/scripting/Scanner.h"

#include <cstddef>
#include <string>

namespace scripting
{

class QueryManager;

// Parses [first, end) up to the first comma outside parentheses. Returns the tree or null; error
// receives the last message set (it stays empty on success, and a tree may come back together with
// a message, which callers treat as failure). consumed receives the number of tokens used: the whole
// range, or up to and including that comma. An expression whose brackets (those of calls included)
// open more than engine::MAX_NESTING_DEPTH inside one another, or whose tree would take evaluation
// deeper than that, is refused with a message: scripts come from mods and saved games.
ExprPtr parseExpression(const QueryManager& queries, const Token* first, const Token* end, std::string& error,
                        std::size_t& consumed);

} // namespace scripting

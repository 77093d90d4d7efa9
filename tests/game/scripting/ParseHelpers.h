// Test helper: scans a text into token records and parses it as one expression.
#pragma once

#include "game/scripting/ExpressionParser.h"
#include "game/scripting/Scanner.h"

#include <string>
#include <vector>

namespace scriptingtest
{

// END is left out: the parser learns where the input stops from its second pointer, and an empty
// text gives an empty range.
inline std::vector<scripting::Token> tokensOf(const std::string& text)
{
  scripting::Scanner scanner;
  scanner.beginScanText(text.c_str());
  std::vector<scripting::Token> tokens;
  for (int32_t type = scanner.nextToken(); type != scripting::END; type = scanner.nextToken())
    tokens.push_back(scanner.makeToken(type));
  return tokens;
}

struct Parsed
{
  scripting::ExprPtr tree;
  std::string error;
  std::size_t consumed = 0;
};

inline Parsed parse(const scripting::QueryManager& queries, const std::string& text)
{
  // The tokens die when this returns while the tree lives on in the result, so the tree must not
  // refer to them.
  std::vector<scripting::Token> tokens = tokensOf(text);
  Parsed out;
  out.tree = scripting::parseExpression(queries, tokens.data(), tokens.data() + tokens.size(), out.error,
                                        out.consumed);
  return out;
}

} // namespace scriptingtest

// Arranges the tokens of one particle script or material file into a tree of parsed nodes:
// objects (a keyword with header words, an opening-brace node holding the body, a closing-brace
// node), properties (a keyword with its values), import and set statements.
#pragma once

#include "engine/foundation/NestingLimit.h"
#include "engine/particles/script/ScriptScanner.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

enum class ParsedNodeKind
{
  Variable,
  VariableAssignment,
  Word,
  Import,
  Quoted,
  OpenBrace,
  CloseBrace,
  Colon,
};

struct ParsedNode
{
  std::string text;
  std::string sourceName;
  std::uint32_t line = 1;
  ParsedNodeKind kind = ParsedNodeKind::Word;
  std::vector<std::unique_ptr<ParsedNode>> children;
  ParsedNode* parent = nullptr;
};

using ParsedNodeList = std::vector<std::unique_ptr<ParsedNode>>;

class ScriptParser
{
public:
  // Deepest chain of parsed nodes a file may build. Real effects nest a few objects deep; a file
  // beyond this is hostile or broken, and refusing it keeps every later walk of the tree (conversion,
  // destruction, copies) within a bounded stack.
  static constexpr std::uint32_t maxNestingDepth = static_cast<std::uint32_t>(MAX_NESTING_DEPTH);

  // Walks the tokens once and appends the top-level parsed nodes to the list. Syntax problems are
  // printed to standard output and the parse goes on with what was read. Returns false, with
  // nothing appended, only when the file nests deeper than maxNestingDepth (reported with the
  // file name and line).
  static bool parse(ParsedNodeList& nodes, const ScannedTokenList& tokens);
};

} // namespace engine

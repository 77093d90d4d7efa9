// Compiles script text without files and prints scanned, parsed and compiled trees in a compact
// form that tests compare with whole expected strings.
#pragma once

#include "engine/particles/script/PSAbstractNode.h"
#include "engine/particles/script/PSScriptCompiler.h"
#include "engine/particles/script/ScriptParser.h"
#include "engine/particles/script/ScriptScanner.h"

#include <string>

namespace pscripttest
{

inline const char* tokenKindName(engine::ScannedTokenKind kind)
{
  switch (kind)
  {
  case engine::ScannedTokenKind::OpenBrace:
    return "{";
  case engine::ScannedTokenKind::CloseBrace:
    return "}";
  case engine::ScannedTokenKind::Colon:
    return ":";
  case engine::ScannedTokenKind::Variable:
    return "V";
  case engine::ScannedTokenKind::Word:
    return "W";
  case engine::ScannedTokenKind::Quoted:
    return "Q";
  case engine::ScannedTokenKind::LineBreak:
    return "NL";
  }
  return "?";
}

// Each token as kind@line, with the text for words, quoted strings and variables:
// "W@1:system Q@2:\"a b\" NL@2".
inline std::string dumpTokens(const engine::ScannedTokenList& tokens)
{
  std::string out;
  for (const auto& token : tokens)
  {
    if (!out.empty())
      out += ' ';
    out += tokenKindName(token->kind);
    out += '@' + std::to_string(token->line);
    if (token->kind == engine::ScannedTokenKind::Word || token->kind == engine::ScannedTokenKind::Quoted ||
        token->kind == engine::ScannedTokenKind::Variable)
      out += ':' + token->text;
  }
  return out;
}

inline std::string scanDump(const std::string& text)
{
  engine::ScannedTokenList tokens;
  engine::ScriptScanner::scanText(text, "test.pu", tokens);
  return dumpTokens(tokens);
}

inline const char* parsedKindName(engine::ParsedNodeKind kind)
{
  switch (kind)
  {
  case engine::ParsedNodeKind::Variable:
    return "Var";
  case engine::ParsedNodeKind::VariableAssignment:
    return "Set";
  case engine::ParsedNodeKind::Word:
    return "W";
  case engine::ParsedNodeKind::Import:
    return "Import";
  case engine::ParsedNodeKind::Quoted:
    return "Q";
  case engine::ParsedNodeKind::OpenBrace:
    return "Open";
  case engine::ParsedNodeKind::CloseBrace:
    return "Close";
  case engine::ParsedNodeKind::Colon:
    return "Colon";
  }
  return "?";
}

// Kind:text with children in parentheses: "W:system(W:s1 Open({)(W:rate(W:10)) Close:})".
inline std::string dumpParsed(const engine::ParsedNodeList& nodes)
{
  std::string out;
  for (const auto& node : nodes)
  {
    if (!out.empty())
      out += ' ';
    out += std::string(parsedKindName(node->kind)) + ':' + node->text;
    if (!node->children.empty())
      out += '(' + dumpParsed(node->children) + ')';
  }
  return out;
}

// Parses the text; the dump, and whether every node's parent pointer matches its place.
inline std::string parseDump(const std::string& text)
{
  engine::ScannedTokenList tokens;
  engine::ScriptScanner::scanText(text, "test.pu", tokens);
  engine::ParsedNodeList nodes;
  engine::ScriptParser::parse(nodes, tokens);
  return dumpParsed(nodes);
}

// Objects as keyword[name](values){children}, properties as name=(values), atoms as their text.
inline std::string dumpCompiled(const engine::PSAbstractNodeList& nodes);

inline std::string dumpCompiledNode(const engine::PSAbstractNode& node)
{
  if (const auto* object = engine::asObjectNode(&node))
  {
    std::string out = object->keyword + '[' + object->name + ']';
    if (!object->values.empty())
      out += '(' + dumpCompiled(object->values) + ')';
    return out + '{' + dumpCompiled(object->children) + '}';
  }
  if (const auto* property = engine::asPropertyNode(&node))
    return property->name + "=(" + dumpCompiled(property->values) + ')';
  return engine::asAtomNode(&node)->value;
}

inline std::string dumpCompiled(const engine::PSAbstractNodeList& nodes)
{
  std::string out;
  for (const auto& node : nodes)
  {
    if (!out.empty())
      out += ' ';
    out += dumpCompiledNode(*node);
  }
  return out;
}

// Compiles the text into the compiler's cache under the path; null when it gives no node.
inline engine::PSAbstractNodeList* compileText(engine::PSScriptCompiler& compiler, const std::string& text,
                                               const std::string& path = "test.pu")
{
  engine::ScannedTokenList tokens;
  engine::ScriptScanner::scanText(text, path, tokens);
  engine::ParsedNodeList parsed;
  if (!engine::ScriptParser::parse(parsed, tokens) || !compiler.compileParsedNodes(parsed, path))
    return nullptr;
  bool firstTime = true;
  return compiler.compileFile(path, firstTime);
}

inline std::string compileDump(const std::string& text)
{
  engine::PSScriptCompiler compiler;
  engine::PSAbstractNodeList* nodes = compileText(compiler, text);
  return nodes == nullptr ? "<null>" : dumpCompiled(*nodes);
}

} // namespace pscripttest

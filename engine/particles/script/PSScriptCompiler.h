// Compiles particle scripts and material files into trees of compiled nodes and keeps each tree,
// by the path text it was asked for, for the rest of the run.
#pragma once

#include "engine/particles/script/PSAbstractNode.h"
#include "engine/particles/script/ScriptParser.h"

#include <string>
#include <unordered_map>

namespace engine
{

class PSScriptCompiler
{
public:
  PSScriptCompiler();
  PSScriptCompiler(const PSScriptCompiler&) = delete;
  PSScriptCompiler& operator=(const PSScriptCompiler&) = delete;
  virtual ~PSScriptCompiler() = default;

  // The process-wide compiler, made on first use and destroyed at program exit.
  static PSScriptCompiler* shared();

  // The top-level nodes of the file, compiled on the first call for this exact path text and
  // taken from the cache afterwards (firstTime false). Null, with nothing cached, when the file is
  // missing, holds no statement, or is refused by the parser.
  PSAbstractNodeList* compileFile(const std::string& path, bool& firstTime);

  // Converts a parsed tree and caches it under the path; false for an empty list.
  bool compileParsedNodes(const ParsedNodeList& parsed, const std::string& path);
  void convertParsedNode(const ParsedNode& parsed);

private:
  PSAbstractNode* place(std::unique_ptr<PSAbstractNode> node);

  std::unordered_map<std::string, PSAbstractNodeList> cache;
  PSAbstractNode* currentParent = nullptr;
  PSAbstractNodeList* output = nullptr;
};

} // namespace engine

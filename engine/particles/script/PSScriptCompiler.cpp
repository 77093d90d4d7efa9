/*
 * Compiles a particle script into abstract nodes and keeps the result per path. The text is
 * scanned into tokens, parsed into a tree, and converted recursively into atoms, objects and
 * properties. The conversion shares currentParent and output between its methods, so one compile
 * must end before another starts on the same compiler. The cache owns the finished nodes; callers
 * get a pointer into it.
 */
#include "engine/particles/script/PSScriptCompiler.h"

#include "engine/foundation/FileUtils.h"

namespace engine
{

PSScriptCompiler::PSScriptCompiler()
{
  cache.max_load_factor(1.0f);
}

PSScriptCompiler* PSScriptCompiler::shared()
{
  static const std::unique_ptr<PSScriptCompiler> instance = std::make_unique<PSScriptCompiler>();
  return instance.get();
}

PSAbstractNodeList* PSScriptCompiler::compileFile(const std::string& path, bool& firstTime)
{
  // A hit returns the stored nodes without reading the file, so any context that translators wrote
  // into them is still there.
  if (auto found = cache.find(path); found != cache.end())
  {
    firstTime = false;
    return &found->second;
  }
  std::string text;
  if (FileUtils* files = FileUtils::shared())
    text = files->getStringFromFile(path);

  bool compiled = false;
  {
    ScannedTokenList tokens;
    ScriptScanner::scanText(text, path, tokens);
    ParsedNodeList parsed;
    if (ScriptParser::parse(parsed, tokens))
      compiled = compileParsedNodes(parsed, path);
  }
  firstTime = true;
  // A failed compile stores nothing, so the next call for that path reads the file again.
  return compiled ? &cache[path] : nullptr;
}

bool PSScriptCompiler::compileParsedNodes(const ParsedNodeList& parsed, const std::string& path)
{
  if (parsed.empty())
    return false;
  currentParent = nullptr;
  PSAbstractNodeList fresh;
  // Points at a local list, so it must be null again before this method returns.
  output = &fresh;
  for (const auto& node : parsed)
    convertParsedNode(*node);
  output = nullptr;
  currentParent = nullptr;
  cache[path] = std::move(fresh);
  return true;
}

PSAbstractNode* PSScriptCompiler::place(std::unique_ptr<PSAbstractNode> node)
{
  PSAbstractNode* raw = node.get();
  // With no parent the node is top-level and goes to the output list. Atoms never become
  // currentParent, so they need no case.
  if (PSPropertyAbstractNode* property = asPropertyNode(currentParent))
    property->values.push_back(std::move(node));
  else if (PSObjectAbstractNode* object = asObjectNode(currentParent))
    object->children.push_back(std::move(node));
  else if (output != nullptr)
    output->push_back(std::move(node));
  return raw;
}

void PSScriptCompiler::convertParsedNode(const ParsedNode& parsed)
{
  const auto& children = parsed.children;
  // A word that stands alone becomes an atom, even where a property could stand.
  if (children.empty())
  {
    auto atom = std::make_unique<PSAtomAbstractNode>(parsed.sourceName, parsed.line, currentParent);
    atom->value = parsed.text;
    place(std::move(atom));
    return;
  }

  const std::size_t count = children.size();
  // The body hangs below the open brace, next to last. For emitter with the children Box, e1, {
  // and }, the keyword is emitter, the name is Box and e1 becomes the first value.
  if (count >= 2 && children[count - 1]->kind == ParsedNodeKind::CloseBrace &&
      children[count - 2]->kind == ParsedNodeKind::OpenBrace)
  {
    auto made = std::make_unique<PSObjectAbstractNode>(parsed.sourceName, parsed.line, currentParent);
    made->keyword = parsed.text;
    std::size_t index = 0;
    if (children[0]->kind == ParsedNodeKind::Word)
    {
      made->name = children[0]->text;
      index = 1;
    }
    // Header words become atoms; what they hold (the base names after a colon) is dropped.
    for (; index < count && children[index]->kind != ParsedNodeKind::OpenBrace; ++index)
    {
      auto atom = std::make_unique<PSAtomAbstractNode>(children[index]->sourceName, children[index]->line,
                                                       made.get());
      atom->value = children[index]->text;
      made->values.push_back(std::move(atom));
    }
    PSAbstractNode* object = place(std::move(made));
    // The object is already placed, so its body is appended to it through currentParent;
    // afterwards the parent is restored for the siblings.
    currentParent = object;
    for (const auto& child : children[count - 2]->children)
      convertParsedNode(*child);
    currentParent = object->parent;
    return;
  }

  // Everything else is a property: scale with the children 1, 2, 3 gets three atoms as values.
  auto made = std::make_unique<PSPropertyAbstractNode>(parsed.sourceName, parsed.line, currentParent);
  made->name = parsed.text;
  PSAbstractNode* property = place(std::move(made));
  currentParent = property;
  for (const auto& child : children)
    convertParsedNode(*child);
  currentParent = property->parent;
}

} // namespace engine

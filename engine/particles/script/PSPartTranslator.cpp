/*
 * Routes the children of a part object through the shared handling, then the kind translator, then
 * a fallback, and keeps the table of type words that picks the kind translator.
 */
#include "engine/particles/script/PSPartTranslator.h"

namespace engine
{

PSPartTranslator::~PSPartTranslator() = default;

PSScriptTranslator* PSPartTranslator::findKindTranslator(const std::string& type) const
{
  // Searched in the order added, so for a word added twice the first translator wins.
  for (const auto& [word, translator] : kinds)
    if (word == type)
      return translator.get();
  return nullptr;
}

void PSPartTranslator::addKind(std::string word, std::unique_ptr<PSScriptTranslator> translator)
{
  kinds.emplace_back(std::move(word), std::move(translator));
}

bool PSPartTranslator::translateCommonObject(PSScriptCompiler*, PSObjectAbstractNode*)
{
  return false;
}

void PSPartTranslator::translatePartChildren(PSScriptCompiler* compiler, PSObjectAbstractNode* object,
                                             PSScriptTranslator* kind)
{
  for (auto& child : object->children)
  {
    if (PSObjectAbstractNode* childObject = asObjectNode(child.get()))
    {
      // The order matters: a child the shared half takes never reaches the kind. The kind is
      // called unchecked, so it must not be null.
      if (!translateCommonObject(compiler, childObject) && !kind->acceptChildObject(compiler, childObject))
        translateChildNode(compiler, childObject);
    }
    else if (PSPropertyAbstractNode* property = asPropertyNode(child.get()))
    {
      if (!translateCommonProperty(compiler, *property) && !kind->acceptChildProperty(compiler, property))
        noteUnexpectedProperty(compiler, property);
    }
    else
    {
      noteUnexpectedNode(compiler, child.get());
    }
  }
}

} // namespace engine

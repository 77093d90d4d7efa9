// Builds the behaviour templates of a technique from its "behaviour" objects. The only kind is
// "Slave", whose translator reads no property; a behaviour gets no instance name.
#pragma once

#include "engine/particles/script/PSScriptTranslator.h"

namespace engine
{

class PSBehaviour;

class PSSlaveBehaviourTranslator : public PSScriptTranslator
{
};

class PSBehaviourTranslator : public PSScriptTranslator
{
public:
  void translateNode(PSScriptCompiler* compiler, PSAbstractNode* node) override;
  // The kind translator of a type word: the slave translator for "Slave" (exact text), else null.
  static PSScriptTranslator* findKindTranslator(const std::string& type);

private:
  PSBehaviour* behaviour = nullptr;
};

} // namespace engine

// Turns one child object of an emitter or affector (keyword = the quantity, name = the kind of
// variation) into a dynamic attribute, left in the object's context for the owner to take.
#pragma once

#include "engine/particles/script/PSScriptTranslator.h"

namespace engine
{

class PSDynamicAttribute;

class PSDynamicAttributeTranslator : public PSScriptTranslator
{
public:
  // Unknown kind words give a fixed attribute of value 0; the attribute belongs to whoever takes
  // it from the object's context.
  void translateNode(PSScriptCompiler* compiler, PSAbstractNode* node) override;

  // Translates the child object with a temporary translator and hands over its attribute (null
  // when none was made).
  static PSDynamicAttribute* translateAttribute(PSScriptCompiler* compiler, PSAbstractNode* node);

private:
  void translateProperty(PSScriptCompiler* compiler, PSPropertyAbstractNode& property);

  PSDynamicAttribute* attribute = nullptr;
};

} // namespace engine

// Makes a technique from a "technique" object: a new script particle system attached to the system
// of the parent object, named and configured from the object's properties, its parts made by the
// translators of its child objects.
#pragma once

#include "engine/particles/script/PSScriptTranslator.h"

namespace engine
{

class PSParticleSystem3D;

class PSTechniqueTranslator : public PSScriptTranslator
{
public:
  void translateNode(PSScriptCompiler* compiler, PSAbstractNode* node) override;

  // The technique of the latest translation; not owned.
  PSParticleSystem3D* readTechnique() const { return technique; }

private:
  void translateProperty(PSScriptCompiler* compiler, PSPropertyAbstractNode& property);

  PSParticleSystem3D* technique = nullptr;
};

} // namespace engine

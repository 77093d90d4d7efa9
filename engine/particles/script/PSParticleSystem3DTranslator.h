// Configures a script particle system from a "system" object (and from any other top-level object
// of a particle script): its name, scale, velocity scale and keep-local flag, and its child
// objects through their translators.
#pragma once

#include "engine/particles/script/PSScriptTranslator.h"

namespace engine
{

class PSParticleSystem3D;

class PSParticleSystem3DTranslator : public PSScriptTranslator
{
public:
  // The system the next translations configure; not owned.
  void bindSystem(PSParticleSystem3D* system) { boundSystem = system; }
  PSParticleSystem3D* readBoundSystem() const { return boundSystem; }

  void translateNode(PSScriptCompiler* compiler, PSAbstractNode* node) override;

private:
  PSParticleSystem3D* boundSystem = nullptr;
};

} // namespace engine

// The base of the renderers of script techniques: the script's type word, whether the renderer
// ignores the system's rotation, and the hooks the technique calls while it prepares, runs and
// copies itself.
#pragma once

#include "engine/particles/ParticleSystem3D.h"

#include <string>

namespace engine
{

class PSParticle3D;

class PSRender : public Particle3DRender
{
public:
  virtual void prepareForRun() {}
  virtual void finishRun() {}
  virtual void visitParticle(PSParticle3D* particle, float dt, bool isFirstActive)
  {
    (void)particle;
    (void)dt;
    (void)isFirstActive;
  }
  // A new renderer with the same settings.
  virtual PSRender* clone() = 0;

  // The base copy, then the type word; each renderer's constructor sets ignoresSystemRotation.
  void copyInto(PSRender* target) const
  {
    if (target == nullptr)
    {
      return;
    }
    Particle3DRender::copyInto(target);
    target->typeName = typeName;
  }

  bool ignoresSystemRotation = false;
  std::string typeName;
};

} // namespace engine

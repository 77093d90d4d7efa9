// Per-particle behaviours of script techniques: each particle carries its own clone of every
// template of its technique, called at emission, at every update and at expiry. The slave
// behaviour makes its particle follow a master particle of another technique.
#pragma once

#include "engine/foundation/Vector3F.h"
#include "engine/runtime/memory/Ref.h"

#include <string>

namespace engine
{

class PSParticle3D;
class PSParticleSystem3D;

class PSBehaviour : public Ref
{
public:
  virtual void applySystemScale(const Vector3F& scale) { systemScale = scale; }
  virtual void prepareForRun() {}
  virtual void finishRun() {}
  virtual void updateParticle(PSParticle3D* particle, float dt)
  {
    (void)particle;
    (void)dt;
  }
  virtual void setUpEmittedParticle(PSParticle3D* particle) { (void)particle; }
  virtual void onParticleExpired(PSParticle3D* particle) { (void)particle; }
  // A new deferred-release behaviour of the same class with the same settings; null when the
  // allocation fails.
  virtual PSBehaviour* clone();
  virtual void copyInto(PSBehaviour* target) const;

  // The technique whose template this is (clones carry the template's owner); not owned.
  PSParticleSystem3D* owner = nullptr;
  std::string factoryKey;
  Vector3F systemScale{1.0f, 1.0f, 1.0f};
};

class PSSlaveBehaviour : public PSBehaviour
{
public:
  static PSSlaveBehaviour* make();

  // Places the particle at its master and gives it the master's velocity while the master lives.
  void updateParticle(PSParticle3D* particle, float dt) override;
  PSBehaviour* clone() override;
  // The master is not copied: the slave emitter assigns it per particle.
  void copyInto(PSBehaviour* target) const override { PSBehaviour::copyInto(target); }

  PSParticle3D* masterParticle = nullptr;
};

// The kinds of behaviour by their script type names.
class PSBehaviourRegistry
{
public:
  static PSBehaviourRegistry& singleton();
  // A new deferred-release behaviour for the exact type name "Slave"; null for any other name.
  PSBehaviour* makeBehaviour(const std::string& type) const;

private:
  PSBehaviourRegistry() = default;
};

} // namespace engine

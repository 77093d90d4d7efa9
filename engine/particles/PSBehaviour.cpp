/*
 * Builds behaviours through one helper that allocates without throwing and hands the new object to
 * deferred release. Both clone methods then pass the settings on through copyInto, and the
 * registry reaches the same helper from a type name.
 */
#include "engine/particles/PSBehaviour.h"

#include "engine/particles/PSParticle3D.h"

#include <new>

namespace engine
{

namespace
{

template <typename T> T* psBehaviourMakeDeferred()
{
  T* behaviour = new (std::nothrow) T();
  if (behaviour != nullptr)
  {
    behaviour->deferRelease();
  }
  return behaviour;
}

} // namespace

PSBehaviour* PSBehaviour::clone()
{
  PSBehaviour* copy = psBehaviourMakeDeferred<PSBehaviour>();
  if (copy != nullptr)
  {
    copyInto(copy);
  }
  return copy;
}

void PSBehaviour::copyInto(PSBehaviour* target) const
{
  if (target == nullptr)
  {
    return;
  }
  target->owner = owner;
  target->factoryKey = factoryKey;
  target->systemScale = systemScale;
}

PSSlaveBehaviour* PSSlaveBehaviour::make()
{
  return psBehaviourMakeDeferred<PSSlaveBehaviour>();
}

void PSSlaveBehaviour::updateParticle(PSParticle3D* particle, float dt)
{
  (void)dt;
  // The null tests come first because the expiry test reads through masterParticle. Once the
  // master has expired, the particle keeps its last copied position and velocity.
  if (particle == nullptr || masterParticle == nullptr ||
      (masterParticle->eventBits & PSParticle3D::Expired) != 0)
  {
    return;
  }
  particle->position = masterParticle->position;
  particle->velocity = masterParticle->velocity;
}

PSBehaviour* PSSlaveBehaviour::clone()
{
  // The copy starts with a null masterParticle, so its updateParticle does nothing until one is
  // assigned.
  PSSlaveBehaviour* copy = make();
  if (copy != nullptr)
  {
    copyInto(copy);
  }
  return copy;
}

PSBehaviourRegistry& PSBehaviourRegistry::singleton()
{
  static PSBehaviourRegistry registry;
  return registry;
}

PSBehaviour* PSBehaviourRegistry::makeBehaviour(const std::string& type) const
{
  if (type == "Slave")
  {
    return PSSlaveBehaviour::make();
  }
  return nullptr;
}

} // namespace engine

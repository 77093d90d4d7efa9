/*
 * Holds what all particle affectors share: the per-particle entry with its emitter filter, helpers
 * that read time, random draws and position from the owning system, and the registry that makes
 * affectors from script type names. Each of those helpers has a fallback for an affector without a
 * system.
 */
#include "engine/particles/PSAffector.h"

#include "engine/particles/PSAppearanceAffectors.h"
#include "engine/particles/PSColliders.h"
#include "engine/particles/PSEmitter.h"
#include "engine/particles/PSForceAffectors.h"
#include "engine/particles/PSForceField.h"
#include "engine/particles/PSMotionAffectors.h"
#include "engine/particles/PSParticle3D.h"
#include "engine/particles/PSParticleSystem3D.h"

#include <algorithm>

namespace engine
{

// The cast is unchecked, so owner must be null or a PSParticleSystem3D.
PSParticleSystem3D* PSAffector::readSystem() const
{
  return static_cast<PSParticleSystem3D*>(owner);
}

float PSAffector::systemTime() const
{
  const PSParticleSystem3D* system = readSystem();
  return system != nullptr ? system->readElapsedTime() : 0.0f;
}

float PSAffector::unitDraw() const
{
  const PSParticleSystem3D* system = readSystem();
  // One source serves every affector without a system, created on the first call.
  static const PSRandomSource shared;
  return psUnitDraw(system != nullptr ? system->readRandomSource() : shared);
}

// Scales the local position, turns it by the system's orientation, then adds the system's
// position. With local (1, 2, 0), scale (2, 2, 2), no rotation and a system at (10, 0, 0), the
// result is (12, 4, 0). The reference returned is to a member that the next call overwrites.
const Vector3F& PSAffector::computeWorldPosition()
{
  PSParticleSystem3D* system = readSystem();
  if (system == nullptr)
  {
    // Without a system the scale factors are not applied either.
    worldPosition = localPosition;
    return worldPosition;
  }
  const Vector3F local(localPosition.x * scaleFactors.x, localPosition.y * scaleFactors.y,
                       localPosition.z * scaleFactors.z);
  Matrix4F rotation;
  Matrix4F::buildFromRotation(system->readWorldOrientation(), rotation);
  Vector3F turned;
  rotation.transformDirection(local, turned);
  const Vector3F origin = system->readWorldPosition();
  worldPosition = Vector3F(origin.x + turned.x, origin.y + turned.y, origin.z + turned.z);
  return worldPosition;
}

// At a lifeFraction of 0.25, GrowWithAge gives 0.25 and FadeWithAge 0.75. Flat, an unknown code or
// a null particle gives the full weight of 1.
float PSAffector::readAgeWeight(const PSParticle3D* particle) const
{
  if (particle == nullptr)
  {
    return 1.0f;
  }
  switch (ageWeighting)
  {
  case GrowWithAge:
    return particle->lifeFraction;
  case FadeWithAge:
    return 1.0f - particle->lifeFraction;
  default:
    return 1.0f;
  }
}

void PSAffector::excludeEmitter(const std::string& emitterName)
{
  if (std::find(excludedEmitters.begin(), excludedEmitters.end(), emitterName) == excludedEmitters.end())
  {
    excludedEmitters.push_back(emitterName);
  }
}

void PSAffector::processParticle(PSParticle3D& particle, bool firstInUpdate, float dt)
{
  // Runs ahead of the filter, so the hook is called even when the first particle comes from an
  // excluded emitter.
  if (firstInUpdate)
  {
    meetFirstParticle(particle, dt);
  }
  // A particle with no source emitter is never filtered out.
  if (!excludedEmitters.empty() && particle.sourceEmitter != nullptr)
  {
    for (const std::string& excluded : excludedEmitters)
    {
      if (excluded == particle.sourceEmitter->name)
      {
        return;
      }
    }
  }
  affectParticle(particle, dt);
}

// The copy gets the same owner as the source. worldPosition is not copied; computeWorldPosition()
// writes it.
void PSAffector::copySettingsTo(PSAffector& target) const
{
  target.name = name;
  target.factoryKey = factoryKey;
  target.localPosition = localPosition;
  target.enabled = enabled;
  target.owner = owner;
  target.scaleFactors = scaleFactors;
  target.ageWeighting = ageWeighting;
  target.mass = mass;
  target.affectSpecialisation = affectSpecialisation;
  if (&target != this)
  {
    target.excludedEmitters = excludedEmitters;
  }
}

// Runs while singleton() is still initialising its static, so the register functions must use the
// registry passed to them and not call singleton().
PSAffectorRegistry::PSAffectorRegistry()
{
  registerAppearanceAffectorKinds(*this);
  registerForceAffectorKinds(*this);
  registerForceFieldKind(*this);
  registerMotionAffectorKinds(*this);
  registerColliderKinds(*this);
}

PSAffectorRegistry& PSAffectorRegistry::singleton()
{
  static PSAffectorRegistry registry;
  return registry;
}

PSAffector* PSAffectorRegistry::makeAffector(const std::string& type) const
{
  const auto found = makers.find(type);
  return found != makers.end() ? found->second() : nullptr;
}

} // namespace engine

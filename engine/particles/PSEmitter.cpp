#include "engine/particles/PSEmitter.h"

#include "engine/particles/PSParticleSystem3D.h"

namespace engine
{

void PSEmitter::onSystemStarted()
{
  enabled = enabledAtStart;
  enabledAtStartRecorded = true;
}

void PSEmitter::assignEnabled(bool on)
{
  enabled = on;
  if (!enabledAtStartRecorded)
  {
    enabledAtStart = on;
    enabledAtStartRecorded = true;
  }
}

PSParticleSystem3D* PSEmitter::readSystem() const
{
  return static_cast<PSParticleSystem3D*>(owner);
}

void PSEmitter::prepareForRun()
{
  PSParticleSystem3D* system = readSystem();
  if (emissionTarget == nullptr && system != nullptr)
  {
    if (emittedKind == PSParticle3D::CarriesSystem && system->readParentSystem() != nullptr)
    {
      // The parent's children are held while searching, as a handler run meanwhile may drop them.
      const RefVector<Node> children = system->readParentSystem()->readChildren();
      for (Node* child : children)
      {
        auto* technique = dynamic_cast<PSParticleSystem3D*>(child);
        if (technique != nullptr && technique->readName() == emittedName)
        {
          technique->assignEmittedTemplate(true);
          emissionTarget = technique;
          break;
        }
      }
    }
    else if (emittedKind == PSParticle3D::CarriesEmitter)
    {
      PSEmitter* target = system->findEmitter(emittedName);
      if (target != nullptr)
      {
        target->isEmittedCopy = true;
        emissionTarget = target;
      }
    }
  }
  lastWorldPosition = computeWorldPosition();
}

void PSEmitter::afterParticleUpdate(float dt)
{
  (void)dt;
  const Vector3F now = computeWorldPosition();
  Vector3F::difference(now, lastWorldPosition, worldMovement);
  lastWorldPosition = now;
}

const Vector3F& PSEmitter::computeWorldPosition()
{
  PSParticleSystem3D* system = readSystem();
  if (isEmittedCopy || system == nullptr)
  {
    worldPosition = localPosition;
    return worldPosition;
  }
  Matrix4F rotation;
  Matrix4F::buildFromRotation(system->readWorldOrientation(), rotation);
  const Vector3F scaled(localPosition.x * scaleFactors.x, localPosition.y * scaleFactors.y,
                        localPosition.z * scaleFactors.z);
  Vector3F turned;
  rotation.transformDirection(scaled, turned);
  const Vector3F origin = system->readWorldPosition();
  worldPosition = Vector3F(origin.x + turned.x, origin.y + turned.y, origin.z + turned.z);
  return worldPosition;
}

bool PSEmitter::moveWithEmitter(PSParticle3D* particle) const
{
  if (particle == nullptr)
  {
    return true;
  }
  if (!followsEmitter)
  {
    return false;
  }
  particle->position.x += worldMovement.x;
  particle->position.y += worldMovement.y;
  particle->position.z += worldMovement.z;
  return true;
}

void PSEmitter::copySettingsTo(PSEmitter* target) const
{
  if (target == nullptr)
  {
    return;
  }
  target->name = name;
  target->factoryKey = factoryKey;
  target->emittedName = emittedName;
  target->emittedKind = emittedKind;
  target->localPosition = localPosition;
  target->enabled = enabled;
  target->enabledAtStart = enabledAtStart;
  target->enabledAtStartRecorded = enabledAtStartRecorded;
  target->isEmittedCopy = isEmittedCopy;
  target->owner = owner;
  target->scaleFactors = scaleFactors;
  target->followsEmitter = followsEmitter;
  target->emissionTarget = nullptr;
}

void PSEmitter::setUpEmittedParticle(PSParticle3D* particle)
{
  particle->sourceEmitter = this;
  const Vector3F& place = computeWorldPosition();
  particle->position = place;
  particle->emissionPosition = place;
  particle->previousPosition = place;
}

PSEmitterRegistry& PSEmitterRegistry::singleton()
{
  static PSEmitterRegistry registry;
  return registry;
}

PSEmitter* PSEmitterRegistry::makeEmitter(const std::string& type) const
{
  const auto found = makers.find(type);
  return found != makers.end() ? found->second() : nullptr;
}

} // namespace engine

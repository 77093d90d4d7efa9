/*
 * Changes particle velocities, and for the vortex also position and orientation. The linear, sine,
 * gravity and vortex affectors work out what all particles share in beforeParticleUpdate and keep
 * it in members that affectParticle reads, so that step must run before the particle pass of the
 * same update. The jet and the velocity scale need no such step and work per particle. These two
 * and the vortex own a dynamic attribute, a fixed 1 until another is assigned, and hand a clone of
 * it to a copy.
 */
#include "engine/particles/PSForceAffectors.h"

#include "engine/foundation/Matrix4F.h"
#include "engine/particles/PSKindMaking.h"
#include "engine/particles/PSOwnedAttribute.h"
#include "engine/particles/PSParticle3D.h"
#include "engine/particles/PSParticleSystem3D.h"

#include <cmath>

namespace engine
{

namespace psforcedetail
{

Vector3F forceScaled(const Vector3F& v, float k)
{
  return Vector3F(v.x * k, v.y * k, v.z * k);
}

void forceAddTo(Vector3F& v, const Vector3F& d)
{
  v.x += d.x;
  v.y += d.y;
  v.z += d.z;
}

float forceVectorLength(const Vector3F& v)
{
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// -1, 0 or 1 by the sign of the value.
int forceSignOf(float value)
{
  return (value > 0.0f) - (value < 0.0f);
}

// Zero counts as having no sign, so coming to rest or starting from rest on an axis is no flip: 2
// to -1 is one, 2 to 0 and 0 to -1 are not.
bool forceFlipsSign(float before, float after)
{
  const int a = forceSignOf(before);
  const int b = forceSignOf(after);
  return a != 0 && b != 0 && a != b;
}

} // namespace psforcedetail

using namespace psforcedetail;

// Base force.

void PSBaseForceAffector::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  // The cast is unchecked: the target must be a force affector too, which the caller has to
  // ensure.
  auto& force = static_cast<PSBaseForceAffector&>(target);
  force.forceVector = forceVector;
  force.forceApplication = forceApplication;
}

void PSBaseForceAffector::applyForce(PSParticle3D& particle, const Vector3F& step) const
{
  if (forceApplication == Add)
  {
    forceAddTo(particle.velocity, step);
    return;
  }
  // The step is not read here, so neither dt nor an age weight changes the result. With a velocity
  // of 4 and a force of 10 on one axis, the calls give 7, then 8.5, closing half the gap each
  // time.
  particle.velocity =
      Vector3F((particle.velocity.x + forceVector.x) * 0.5f, (particle.velocity.y + forceVector.y) * 0.5f,
               (particle.velocity.z + forceVector.z) * 0.5f);
}

// Linear force.

PSLinearForceAffector* PSLinearForceAffector::make()
{
  return psMakeDeferred<PSLinearForceAffector>();
}

void PSLinearForceAffector::beforeParticleUpdate(float dt)
{
  scaledForce = forceScaled(forceVector, dt);
}

void PSLinearForceAffector::affectParticle(PSParticle3D& particle, float dt)
{
  (void)dt;
  // The age weight differs per particle, so it goes into a temporary; scaledForce must stay as it
  // is for the particles that follow.
  applyForce(particle, forceScaled(scaledForce, readAgeWeight(&particle)));
}

// Sine force.

PSSineForceAffector* PSSineForceAffector::make()
{
  return psMakeDeferred<PSSineForceAffector>();
}

void PSSineForceAffector::assignFrequencyMin(float value)
{
  frequencyMin = value;
  // A minimum above the maximum takes effect at once. Otherwise the running frequency stands until
  // the next wrap draws a new one.
  if (value > frequencyMax)
  {
    frequency = value;
  }
}

void PSSineForceAffector::assignFrequencyMax(float value)
{
  frequencyMax = value;
  // Used at once, without waiting for a wrap; the range down to frequencyMin only comes into play
  // at the next draw.
  frequency = value;
}

void PSSineForceAffector::beforeParticleUpdate(float dt)
{
  // The frequency acts as radians per second: at 2, a dt of 0.1 adds 0.2 to the angle, and a full
  // swing takes about 3.14 seconds.
  angle += frequency * dt;
  const float s = std::sin(angle);
  scaledForce = forceScaled(forceScaled(forceVector, dt), s);
  // Tested after the sine is taken, so this update still uses the angle beyond the full turn. The
  // excess is dropped: 6.3 becomes 0, not 0.017.
  if (static_cast<double>(angle) > 6.283185307179586)
  {
    angle = 0.0f;
    if (frequencyMin != frequencyMax)
    {
      // Drawn only at a wrap, so one swing keeps one frequency. With limits 1 and 3, a draw of 0.5
      // gives 2.
      frequency = frequencyMin + (frequencyMax - frequencyMin) * unitDraw();
    }
  }
}

void PSSineForceAffector::affectParticle(PSParticle3D& particle, float dt)
{
  (void)dt;
  applyForce(particle, scaledForce);
}

void PSSineForceAffector::copySettingsTo(PSAffector& target) const
{
  PSBaseForceAffector::copySettingsTo(target);
  auto& sine = static_cast<PSSineForceAffector&>(target);
  // The phase goes along with the settings, so the copy continues the swing from the same point.
  sine.angle = angle;
  sine.frequencyMin = frequencyMin;
  sine.frequencyMax = frequencyMax;
  sine.frequency = frequency;
}

// Gravity.

PSGravityAffector* PSGravityAffector::make()
{
  return psMakeDeferred<PSGravityAffector>();
}

void PSGravityAffector::beforeParticleUpdate(float dt)
{
  (void)dt;
  // Refreshed once per update, because affectParticle measures its distances from worldPosition.
  computeWorldPosition();
}

void PSGravityAffector::affectParticle(PSParticle3D& particle, float dt)
{
  const Vector3F d(worldPosition.x - particle.position.x, worldPosition.y - particle.position.y,
                   worldPosition.z - particle.position.z);
  const float lengthSquared = d.x * d.x + d.y * d.y + d.z * d.z;
  // Also refuses not-a-number: a particle at the affector has no direction to fall in.
  if (!(lengthSquared > 0.0f))
  {
    return;
  }
  const PSParticleSystem3D* system = readSystem();
  const float speedFactor = system != nullptr ? system->readSpeedFactor() : 1.0f;
  const float k = (speedFactor * gravity * particle.particleMass * mass) / lengthSquared;
  forceAddTo(particle.velocity, forceScaled(d, k * dt * readAgeWeight(&particle)));
}

void PSGravityAffector::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  static_cast<PSGravityAffector&>(target).gravity = gravity;
}

// Jet.

PSJetAffector* PSJetAffector::make()
{
  return psMakeDeferred<PSJetAffector>();
}

PSJetAffector::PSJetAffector() : accelerationSource(psMakeFixedAttribute(1.0f))
{
}

PSJetAffector::~PSJetAffector()
{
  psDestroyAttribute(accelerationSource);
}

void PSJetAffector::assignAcceleration(PSDynamicAttribute* attribute)
{
  psReplaceAttribute(accelerationSource, attribute);
}

void PSJetAffector::affectParticle(PSParticle3D& particle, float dt)
{
  scaledAcceleration = PSDynamicAttribute::sampleOr(accelerationSource, particle.lifeFraction, 0.0f) * dt;
  Vector3F& v = particle.velocity;
  // Scaling a zero velocity would leave it zero for good, so a particle at rest is started along
  // its emission direction instead.
  if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f)
  {
    v = forceScaled(particle.emissionDirection, scaledAcceleration);
    return;
  }
  // The gain is proportional to the present speed: a velocity of 2 with an acceleration of 1 and a
  // dt of 0.5 becomes 3. A negative acceleration slows the particle.
  forceAddTo(v, forceScaled(v, scaledAcceleration));
}

void PSJetAffector::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  auto& jet = static_cast<PSJetAffector&>(target);
  if (&jet != this)
  {
    // Each affector destroys its own attribute, so sharing the pointer would destroy it twice.
    jet.assignAcceleration(psCloneAttribute(accelerationSource));
  }
}

// Vortex.

PSVortexAffector* PSVortexAffector::make()
{
  return psMakeDeferred<PSVortexAffector>();
}

PSVortexAffector::PSVortexAffector() : rotationSpeedSource(psMakeFixedAttribute(1.0f))
{
}

PSVortexAffector::~PSVortexAffector()
{
  psDestroyAttribute(rotationSpeedSource);
}

void PSVortexAffector::assignRotationSpeed(PSDynamicAttribute* attribute)
{
  psReplaceAttribute(rotationSpeedSource, attribute);
}

void PSVortexAffector::beforeParticleUpdate(float dt)
{
  const PSParticleSystem3D* system = readSystem();
  if (system == nullptr)
  {
    return;
  }
  Matrix4F turn;
  // The rotation vector is given in the technique's frame; turning it into world space makes the
  // whirl follow the effect's orientation.
  Matrix4F::buildFromRotation(system->readWorldOrientation(), turn);
  Vector3F axis;
  turn.transformDirection(rotationVector, axis);
  const float speed = PSDynamicAttribute::sampleOr(rotationSpeedSource, system->readElapsedTime(), 0.0f);
  // A speed of 2 with a dt of 0.1 turns the particles by 0.2 radians in this update.
  Rotation4F::rotationAboutAxis(axis, speed * dt, rotation);
  computeWorldPosition();
}

void PSVortexAffector::affectParticle(PSParticle3D& particle, float dt)
{
  (void)dt;
  if (particle.frozen)
  {
    return;
  }
  Matrix4F turn;
  Matrix4F::buildFromRotation(rotation, turn);
  // The turn has to go about the affector, not the world origin, so the centre is taken off first
  // and added back after. With the centre at x = 1 and a particle at x = 3, half a turn about z
  // changes the offset from 2 to -2 and puts the particle at x = -1.
  const Vector3F offset(particle.position.x - worldPosition.x, particle.position.y - worldPosition.y,
                        particle.position.z - worldPosition.z);
  Vector3F turned;
  turn.transformDirection(offset, turned);
  particle.position =
      Vector3F(worldPosition.x + turned.x, worldPosition.y + turned.y, worldPosition.z + turned.z);
  // Without this the particle would be moved round the circle but keep flying in its old
  // direction.
  turn.transformDirection(particle.velocity, particle.velocity);
  Rotation4F orientation = rotation;
  // Quaternion products depend on their order: this update's turn is the left factor and the
  // particle's former orientation the right one.
  orientation.postMultiply(particle.orientation);
  particle.orientation = orientation;
}

void PSVortexAffector::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  auto& vortex = static_cast<PSVortexAffector&>(target);
  vortex.rotation = rotation;
  vortex.rotationVector = rotationVector;
  if (&vortex != this)
  {
    vortex.assignRotationSpeed(psCloneAttribute(rotationSpeedSource));
  }
}

// Scale velocity.

PSScaleVelocityAffector* PSScaleVelocityAffector::make()
{
  return psMakeDeferred<PSScaleVelocityAffector>();
}

PSScaleVelocityAffector::PSScaleVelocityAffector() : velocityScaleSource(psMakeFixedAttribute(1.0f))
{
}

PSScaleVelocityAffector::~PSScaleVelocityAffector()
{
  psDestroyAttribute(velocityScaleSource);
}

void PSScaleVelocityAffector::assignVelocityScale(PSDynamicAttribute* attribute)
{
  psReplaceAttribute(velocityScaleSource, attribute);
}

void PSScaleVelocityAffector::affectParticle(PSParticle3D& particle, float dt)
{
  // The curve is read either by the effect's time, alike for the whole pass, or by how far this
  // particle is through its life.
  const float x = useSystemTime ? systemTime() : particle.lifeFraction;
  const float ds = PSDynamicAttribute::sampleOr(velocityScaleSource, x, 0.0f) * dt;
  const Vector3F v = particle.velocity;
  const float length = forceVectorLength(v);
  // A particle at rest has no direction to speed up along; dividing by its zero length would fill
  // the velocity with not-a-number.
  if (!(length > 0.0f))
  {
    return;
  }
  // Adds ds to the speed and keeps the course: (3, 4, 0) has length 5, so a ds of 1 gives (3.6,
  // 4.8, 0).
  const Vector3F candidate(v.x + ds * (v.x / length), v.y + ds * (v.y / length), v.z + ds * (v.z / length));
  // The change is dropped whole, not cut off at zero: from (3, 4, 0) a ds of -10 would give (-3,
  // -4, 0), so the velocity stays (3, 4, 0). Without the flag the particle turns back.
  if (haltOnReversal && (forceFlipsSign(v.x, candidate.x) || forceFlipsSign(v.y, candidate.y) ||
                         forceFlipsSign(v.z, candidate.z)))
  {
    return;
  }
  particle.velocity = candidate;
}

void PSScaleVelocityAffector::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  auto& scale = static_cast<PSScaleVelocityAffector&>(target);
  if (&scale != this)
  {
    scale.assignVelocityScale(psCloneAttribute(velocityScaleSource));
  }
  scale.useSystemTime = useSystemTime;
  scale.haltOnReversal = haltOnReversal;
}

void registerForceAffectorKinds(PSAffectorRegistry& registry)
{
  // These strings are the keys the kinds are registered under, so renaming one breaks lookups by
  // the old name.
  psEnterKind<PSLinearForceAffector>(registry, "LinearForce");
  psEnterKind<PSSineForceAffector>(registry, "SineForce");
  psEnterKind<PSGravityAffector>(registry, "Gravity");
  psEnterKind<PSJetAffector>(registry, "Jet");
  psEnterKind<PSVortexAffector>(registry, "Vortex");
  psEnterKind<PSScaleVelocityAffector>(registry, "ScaleVelocity");
}

} // namespace engine

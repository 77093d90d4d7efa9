/*
 * Changes particle positions or velocities directly, in hooks run around each pass over the
 * particles. The two timed kinds raise stepDue before the pass, read it per particle and clear it
 * afterwards, so a due step covers one pass. The follower carries the last position from particle
 * to particle, which makes processing order matter, while flock centering carries sums into the
 * next update. Each copySettingsTo casts its target unchecked, so both objects must be of the same
 * kind.
 */
#include "engine/particles/PSMotionAffectors.h"

#include "engine/particles/PSKindMaking.h"
#include "engine/particles/PSParticle3D.h"
#include "engine/particles/PSParticleSystem3D.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace psmotiondetail
{

float lengthOfVector(const Vector3F& v)
{
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

bool hasLiveParticles(const PSParticleSystem3D* system)
{
  return system != nullptr && system->countLiveParticles() > 0;
}

// The average of the three scale factors, as the followers and the sphere collider take it.
float meanScale(const Vector3F& s)
{
  return (s.x + s.y + s.z) * 0.3333f;
}

} // namespace psmotiondetail

// Line.

PSLineAffector* PSLineAffector::make()
{
  return psMakeDeferred<PSLineAffector>();
}

// The product is stored, so a later change to scaleFactors alone does not reach it. With factors
// (1, 1, 1), whose length is about 1.73, a deviation of 2 becomes about 3.46.
void PSLineAffector::assignMaxDeviation(float value)
{
  maxDeviation = value;
  scaledMaxDeviation = value * psmotiondetail::lengthOfVector(scaleFactors);
}

// Keeps drift and keepShare summing to 1, as the blend in affectParticle needs; 0.25 leaves a
// share of 0.75.
void PSLineAffector::assignDrift(float value)
{
  drift = value;
  keepShare = 1.0f - value;
}

void PSLineAffector::applySystemScale(const Vector3F& scale)
{
  scaledMaxDeviation = maxDeviation * psmotiondetail::lengthOfVector(scale);
}

void PSLineAffector::beforeParticleUpdate(float dt)
{
  PSParticleSystem3D* system = readSystem();
  if (psmotiondetail::hasLiveParticles(system))
  {
    timeSinceStep += dt;
    if (timeStep < timeSinceStep)
    {
      // The remainder ends in (0, timeStep]; a step of 0 or less (or not a number) would never
      // bring it down, so such a step is due in every update.
      if (timeStep > 0.0f)
      {
        // With a step of 0.1 and 0.25 gathered, about 0.05 stays and the missed steps merge into
        // one. An exact multiple leaves a full step, so the next positive dt is due again.
        const float remainder = std::fmod(timeSinceStep, timeStep);
        timeSinceStep = remainder > 0.0f ? remainder : timeStep;
      }
      else
      {
        timeSinceStep = 0.0f;
      }
      stepDue = true;
    }
  }
  if (system != nullptr)
  {
    system->applyRotationDelta(end);
  }
}

void PSLineAffector::meetFirstParticle(PSParticle3D& particle, float dt)
{
  (void)particle;
  (void)dt;
  atFirstParticle = true;
}

void PSLineAffector::affectParticle(PSParticle3D& particle, float dt)
{
  (void)dt;
  PSParticleSystem3D* system = readSystem();
  if (system != nullptr)
  {
    system->applyRotationDelta(particle.emissionPosition);
  }
  // The draw is taken only when a step is due, but then for the first particle too, although that
  // one is never jittered. Reordering the tests would change the random sequence.
  if (stepDue && unitDraw() > 0.5f && !atFirstParticle)
  {
    const float rx = 2.0f * unitDraw() - 1.0f;
    const float ry = 2.0f * unitDraw() - 1.0f;
    const float rz = 2.0f * unitDraw() - 1.0f;
    Vector3F side;
    // The cross product is perpendicular to end, so the offset goes sideways and never along the
    // line.
    Vector3F::crossProduct(end, Vector3F(rx, ry, rz), side);
    side.makeUnit();
    const float a = scaledMaxDeviation * unitDraw();
    const Vector3F& e = particle.emissionPosition;
    const Vector3F& p = particle.position;
    // Blends the offset emission point with the current position: 8 and 4 with a drift of 0.25
    // give 8 * 0.25 + 4 * 0.75 = 5. The default drift of 0 keeps the position.
    particle.position =
        Vector3F((e.x + side.x * a) * drift + p.x * keepShare, (e.y + side.y * a) * drift + p.y * keepShare,
                 (e.z + side.z * a) * drift + p.z * keepShare);
    if (system != nullptr)
    {
      system->applyRotationDelta(particle.position);
    }
  }
  atFirstParticle = false;
}

void PSLineAffector::afterParticleUpdate(float dt)
{
  (void)dt;
  // stepDue starts out true, so the first pass is due before any time has gathered; from here on
  // the timer decides.
  stepDue = false;
}

void PSLineAffector::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  auto& line = static_cast<PSLineAffector&>(target);
  line.maxDeviation = maxDeviation;
  line.end = end;
  line.timeStep = timeStep;
  line.drift = drift;
  line.keepShare = keepShare;
  line.scaledMaxDeviation = maxDeviation * psmotiondetail::lengthOfVector(line.scaleFactors);
}

// Particle follower.

PSParticleFollower* PSParticleFollower::make()
{
  return psMakeDeferred<PSParticleFollower>();
}

void PSParticleFollower::meetFirstParticle(PSParticle3D& particle, float dt)
{
  (void)particle;
  (void)dt;
  atFirstParticle = true;
}

void PSParticleFollower::affectParticle(PSParticle3D& particle, float dt)
{
  (void)dt;
  // The first particle has no predecessor in this pass; without the flag it would be pulled
  // towards the last one of the previous pass.
  if (!atFirstParticle)
  {
    const float d = particle.position.distanceBetween(lastPosition);
    const float s = psmotiondetail::meanScale(scaleFactors);
    if (d > minDistance * s && d < s * maxDistance)
    {
      // Shrinks the gap to the scaled minimum: 10 with s near 1 and d = 25 gives k = 0.4. Gaps at
      // or beyond the scaled maximum are left alone.
      const float k = minDistance * s / d;
      particle.position = Vector3F(lastPosition.x + (particle.position.x - lastPosition.x) * k,
                                   lastPosition.y + (particle.position.y - lastPosition.y) * k,
                                   lastPosition.z + (particle.position.z - lastPosition.z) * k);
    }
  }
  lastPosition = particle.position;
  atFirstParticle = false;
}

void PSParticleFollower::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  auto& follower = static_cast<PSParticleFollower&>(target);
  follower.minDistance = minDistance;
  follower.maxDistance = maxDistance;
}

// Path follower.

PSPathFollower* PSPathFollower::make()
{
  return psMakeDeferred<PSPathFollower>();
}

void PSPathFollower::affectParticle(PSParticle3D& particle, float dt)
{
  // Without a positive life span there is no share of the path to take, and the spline must only
  // be read inside [0, 1].
  if (path.readPointCount() == 0 || !(particle.lifeSpan > 0.0f))
  {
    return;
  }
  // With a span of 4, 3 left and dt = 0.5, the age is 1 and the shares are 0.25 and 0.375.
  // Clamping stops the motion at the path's end.
  const float age = particle.lifeSpan - particle.lifeLeft;
  const float t0 = std::clamp(age / particle.lifeSpan, 0.0f, 1.0f);
  const float t1 = std::clamp((age + dt) / particle.lifeSpan, 0.0f, 1.0f);
  // std::clamp lets a NaN through, which an infinite life span produces, for instance.
  if (std::isnan(t0) || std::isnan(t1))
  {
    return;
  }
  const Vector3F from = path.evaluate(t0);
  const Vector3F to = path.evaluate(t1);
  // Adds the path's change between the two ages, not the path point itself, so the particle keeps
  // its offset from the path.
  particle.position.x += (to.x - from.x) * scaleFactors.x;
  particle.position.y += (to.y - from.y) * scaleFactors.y;
  particle.position.z += (to.z - from.z) * scaleFactors.z;
}

void PSPathFollower::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  auto& follower = static_cast<PSPathFollower&>(target);
  // Copying onto itself would clear the points before they are read.
  if (&follower == this)
  {
    return;
  }
  follower.path.clearPoints();
  const std::uint16_t count = path.readPointCount();
  for (std::uint16_t i = 0; i < count; ++i)
  {
    follower.path.appendPoint(path.readPoint(i));
  }
}

// Randomiser.

PSRandomiser* PSRandomiser::make()
{
  return psMakeDeferred<PSRandomiser>();
}

void PSRandomiser::assignTimeStep(float value)
{
  timeStep = value;
  // A full counter makes the next counted update due: with a step of 0.5 and dt = 0.02, 0.52
  // exceeds 0.5.
  timeSinceStep = value;
}

void PSRandomiser::beforeParticleUpdate(float dt)
{
  if (!psmotiondetail::hasLiveParticles(readSystem()))
  {
    return;
  }
  timeSinceStep += dt;
  if (timeStep < timeSinceStep)
  {
    // Takes off one step only, so the surplus of a long frame can make the following updates due
    // as well.
    timeSinceStep -= timeStep;
    stepDue = true;
  }
}

void PSRandomiser::affectParticle(PSParticle3D& particle, float dt)
{
  (void)dt;
  if (!stepDue)
  {
    return;
  }
  // Velocity jitter ignores the scale factors and the frozen flag, unlike position jitter. A draw
  // of 0.25 becomes -0.5, and neither kind is multiplied by dt.
  if (randomDirection)
  {
    const float rx = 2.0f * unitDraw() - 1.0f;
    const float ry = 2.0f * unitDraw() - 1.0f;
    const float rz = 2.0f * unitDraw() - 1.0f;
    particle.velocity.x += maxDeviation.x * rx;
    particle.velocity.y += maxDeviation.y * ry;
    particle.velocity.z += maxDeviation.z * rz;
    return;
  }
  if (particle.frozen)
  {
    return;
  }
  const float rx = 2.0f * unitDraw() - 1.0f;
  const float ry = 2.0f * unitDraw() - 1.0f;
  const float rz = 2.0f * unitDraw() - 1.0f;
  particle.position.x += scaleFactors.x * maxDeviation.x * rx;
  particle.position.y += scaleFactors.y * maxDeviation.y * ry;
  particle.position.z += scaleFactors.z * maxDeviation.z * rz;
}

void PSRandomiser::afterParticleUpdate(float dt)
{
  (void)dt;
  stepDue = false;
}

void PSRandomiser::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  auto& randomiser = static_cast<PSRandomiser&>(target);
  randomiser.maxDeviation = maxDeviation;
  randomiser.assignTimeStep(timeStep);
  randomiser.randomDirection = randomDirection;
}

// Flock centering.

PSFlockCenteringAffector* PSFlockCenteringAffector::make()
{
  return psMakeDeferred<PSFlockCenteringAffector>();
}

void PSFlockCenteringAffector::beforeParticleUpdate(float dt)
{
  (void)dt;
  // The sums come from the previous pass, so the centre lags one update. With nothing summed, the
  // affector's world position is used, which also avoids dividing by 0.
  if (positionCount == 0.0f)
  {
    centre = computeWorldPosition();
  }
  else
  {
    centre =
        Vector3F(positionSum.x / positionCount, positionSum.y / positionCount, positionSum.z / positionCount);
  }
  positionSum = Vector3F();
  positionCount = 0.0f;
}

void PSFlockCenteringAffector::affectParticle(PSParticle3D& particle, float dt)
{
  positionSum.x += particle.position.x;
  positionSum.y += particle.position.y;
  positionSum.z += particle.position.z;
  positionCount += 1.0f;
  // The pull grows with distance: 10 units away and dt = 0.1 add 1 to the velocity.
  particle.velocity.x += (centre.x - particle.position.x) * dt;
  particle.velocity.y += (centre.y - particle.position.y) * dt;
  particle.velocity.z += (centre.z - particle.position.z) * dt;
}

void PSFlockCenteringAffector::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  auto& flock = static_cast<PSFlockCenteringAffector&>(target);
  flock.positionSum = positionSum;
  flock.centre = centre;
  flock.positionCount = positionCount;
}

// Radius-only kinds.

PSCollisionAvoidanceAffector* PSCollisionAvoidanceAffector::make()
{
  return psMakeDeferred<PSCollisionAvoidanceAffector>();
}

void PSCollisionAvoidanceAffector::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  static_cast<PSCollisionAvoidanceAffector&>(target).radius = radius;
}

PSVelocityMatchingAffector* PSVelocityMatchingAffector::make()
{
  return psMakeDeferred<PSVelocityMatchingAffector>();
}

void PSVelocityMatchingAffector::copySettingsTo(PSAffector& target) const
{
  PSAffector::copySettingsTo(target);
  static_cast<PSVelocityMatchingAffector&>(target).radius = radius;
}

// psEnterKind captures each name as a pointer, so it must outlive the registered makers, as string
// literals do.
void registerMotionAffectorKinds(PSAffectorRegistry& registry)
{
  psEnterKind<PSLineAffector>(registry, "Line");
  psEnterKind<PSParticleFollower>(registry, "ParticleFollower");
  psEnterKind<PSPathFollower>(registry, "PathFollower");
  psEnterKind<PSRandomiser>(registry, "Randomiser");
  psEnterKind<PSFlockCenteringAffector>(registry, "FlockCentering");
  psEnterKind<PSCollisionAvoidanceAffector>(registry, "CollisionAvoidance");
  psEnterKind<PSVelocityMatchingAffector>(registry, "VelocityMatching");
}

} // namespace engine

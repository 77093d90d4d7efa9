/*
 * Supplies the conditions that decide when a technique's observers run their handlers. The
 * particle system calls beforeParticleUpdate, then processParticle for each particle it walks,
 * then afterParticleUpdate, and the kinds here hook into whichever of those steps suits their
 * test. Tests on one particle read its event bits, position, velocity or age; clear and quota
 * tests need the live count once the walk is over; random and time tests can run with a null
 * particle. The copySettingsTo overrides first run the base copy and then cast the target to their
 * own kind, so the target must be of the same kind as the source.
 */
#include "engine/particles/PSObservers.h"

#include "engine/particles/PSKindMaking.h"
#include "engine/particles/PSParticle3D.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSRandom.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace psobserverdetail
{

// True when at least one bit of the mask is set, so a mask of 5 matches an expired particle as
// well as a collided one. A mask of 0 never matches, and neither does a null particle.
bool hasBit(const PSParticle3D* particle, std::uint32_t bit)
{
  return particle != nullptr && (particle->eventBits & bit) != 0;
}

// Equal within one per cent of the larger magnitude.
bool nearlyEqual(float value, float threshold)
{
  // For 99.5 against 100 the difference 0.5 is within 1.0, so they count as equal. Because the
  // tolerance shrinks with the values, a threshold of 0 is matched by exactly 0 and nothing else.
  return std::fabs(value - threshold) <= 0.01f * std::max(std::fabs(value), std::fabs(threshold));
}

// Comparisons outside the three codes count as equality.
bool compareLoosely(std::int32_t comparison, float value, float threshold)
{
  switch (comparison)
  {
  case PSLessThan:
    return value < threshold;
  case PSGreaterThan:
    return value > threshold;
  default:
    return nearlyEqual(value, threshold);
  }
}

// Exact comparisons; other codes never hold.
bool compareExactly(std::int32_t comparison, float value, float threshold)
{
  switch (comparison)
  {
  case PSLessThan:
    return value < threshold;
  case PSEquals:
    return value == threshold;
  case PSGreaterThan:
    return value > threshold;
  default:
    return false;
  }
}

// Includes the particles inside carried techniques, as countLiveParticles does; an observer
// without an owner sees 0.
std::int32_t liveCountOf(const PSParticleSystem3D* system)
{
  return system != nullptr ? system->countLiveParticles() : 0;
}

} // namespace psobserverdetail

// Clear.

void PSOnClearObserver::onSystemStarted()
{
  PSObserver::onSystemStarted();
  sawParticles = false;
}

// Replaces the base's per-particle test, since emptiness can't be judged from one particle.
// Expiring particles are passed here too, so the update in which the last one dies still sets the
// flag and afterParticleUpdate can fire in that same update.
void PSOnClearObserver::processParticle(PSParticle3D* particle, bool firstInUpdate, float dt)
{
  (void)particle;
  (void)dt;
  if (firstInUpdate)
    sawParticles = true;
}

void PSOnClearObserver::afterParticleUpdate(float dt)
{
  if (sawParticles && psobserverdetail::liveCountOf(owner) <= 0)
  {
    // There is no particle left to hand over, so handlers attached to this kind must cope with
    // null. Dropping the flag afterwards keeps an empty technique from firing again until
    // particles have been seen anew.
    fireHandlers(nullptr, dt);
    sawParticles = false;
  }
}

// Never holds, because this kind fires from afterParticleUpdate alone.
bool PSOnClearObserver::meetsCondition(PSParticle3D* particle, float dt)
{
  (void)particle;
  (void)dt;
  return false;
}

void PSOnClearObserver::copySettingsTo(PSObserver* target) const
{
  PSObserver::copySettingsTo(target);
  static_cast<PSOnClearObserver*>(target)->sawParticles = sawParticles;
}

// Collision, emission, expiry, flags.

bool PSOnCollisionObserver::meetsCondition(PSParticle3D* particle, float dt)
{
  (void)dt;
  return psobserverdetail::hasBit(particle, PSParticle3D::Collided);
}

bool PSOnEmissionObserver::meetsCondition(PSParticle3D* particle, float dt)
{
  (void)dt;
  return psobserverdetail::hasBit(particle, PSParticle3D::JustEmitted);
}

// The system sets Expired before it calls the observers, so the condition holds in the visit in
// which the particle dies. By then the particle has already been retired to the spare list.
bool PSOnExpireObserver::meetsCondition(PSParticle3D* particle, float dt)
{
  (void)dt;
  return psobserverdetail::hasBit(particle, PSParticle3D::Expired);
}

bool PSOnEventFlagObserver::meetsCondition(PSParticle3D* particle, float dt)
{
  (void)dt;
  return psobserverdetail::hasBit(particle, eventFlags);
}

void PSOnEventFlagObserver::copySettingsTo(PSObserver* target) const
{
  PSObserver::copySettingsTo(target);
  static_cast<PSOnEventFlagObserver*>(target)->eventFlags = eventFlags;
}

// Count.

void PSOnCountObserver::onSystemStarted()
{
  PSObserver::onSystemStarted();
  // Starts at 1 because the count is the number of the particle being tested, not of those already
  // passed.
  particleCount = 1;
}

bool PSOnCountObserver::meetsCondition(PSParticle3D* particle, float dt)
{
  (void)dt;
  if (!psobserverdetail::hasBit(particle, PSParticle3D::JustEmitted))
    return false;
  // With a threshold of 3, less-than holds for particles 1 and 2, equality for particle 3 alone,
  // and greater-than from particle 4 on. The two ordered comparisons stop counting once their
  // answer is settled.
  switch (comparison)
  {
  case PSLessThan:
    if (particleCount >= countThreshold)
      return false;
    ++particleCount;
    return true;
  case PSGreaterThan:
    if (particleCount > countThreshold)
      return true;
    ++particleCount;
    return false;
  default:
  {
    const bool equal = particleCount == countThreshold;
    ++particleCount;
    return equal;
  }
  }
}

void PSOnCountObserver::copySettingsTo(PSObserver* target) const
{
  PSObserver::copySettingsTo(target);
  auto* count = static_cast<PSOnCountObserver*>(target);
  count->particleCount = particleCount;
  count->countThreshold = countThreshold;
  count->comparison = comparison;
}

// Position.

bool PSOnPositionObserver::meetsCondition(PSParticle3D* particle, float dt)
{
  (void)dt;
  if (particle == nullptr)
    return false;
  const Vector3F& p = particle->position;
  using psobserverdetail::compareExactly;
  // One matching axis is enough, and with no axis switched on the condition never holds.
  // Thresholds grow with the system scale: 10 at a scale of 2 is compared as 20.
  return (compareX && compareExactly(comparisonX, p.x, positionThreshold.x * scaleFactors.x)) ||
         (compareY && compareExactly(comparisonY, p.y, positionThreshold.y * scaleFactors.y)) ||
         (compareZ && compareExactly(comparisonZ, p.z, positionThreshold.z * scaleFactors.z));
}

void PSOnPositionObserver::copySettingsTo(PSObserver* target) const
{
  PSObserver::copySettingsTo(target);
  auto* position = static_cast<PSOnPositionObserver*>(target);
  position->positionThreshold = positionThreshold;
  position->compareX = compareX;
  position->compareY = compareY;
  position->compareZ = compareZ;
  position->comparisonX = comparisonX;
  position->comparisonY = comparisonY;
  position->comparisonZ = comparisonZ;
}

// Quota.

void PSOnQuotaObserver::afterParticleUpdate(float dt)
{
  (void)dt;
  // The result is stored for meetsCondition, which the particles of the next update read, so the
  // answer they get is one update old.
  quotaReached = false;
  if (owner == nullptr)
    return;
  std::uint64_t quota = 0;
  if (observedKindGiven)
  {
    switch (observedKind)
    {
    case PSParticle3D::Drawn:
      quota = owner->readParticleQuota();
      break;
    case PSParticle3D::CarriesSystem:
      quota = owner->readSystemQuota();
      break;
    case PSParticle3D::CarriesEmitter:
      quota = owner->readEmitterQuota();
      break;
    default:
      break;
    }
  }
  else
  {
    // Widening the first term makes the whole sum 64-bit, so large quotas can't wrap round to a
    // small one.
    quota = std::uint64_t{owner->readParticleQuota()} + owner->readSystemQuota() + owner->readEmitterQuota();
  }
  quotaReached = static_cast<std::int64_t>(owner->countLiveParticles()) >= static_cast<std::int64_t>(quota);
}

bool PSOnQuotaObserver::meetsCondition(PSParticle3D* particle, float dt)
{
  (void)particle;
  (void)dt;
  return quotaReached;
}

// Random.

void PSOnRandomObserver::beforeParticleUpdate(float dt)
{
  PSObserver::beforeParticleUpdate(dt);
  // Runs after the base has counted down the interval. The empty processParticle below is the
  // other half of this: without it there would be further tests for each particle.
  observe(nullptr, dt);
}

void PSOnRandomObserver::processParticle(PSParticle3D* particle, bool firstInUpdate, float dt)
{
  (void)particle;
  (void)firstInUpdate;
  (void)dt;
}

bool PSOnRandomObserver::meetsCondition(PSParticle3D* particle, float dt)
{
  (void)particle;
  (void)dt;
  static const PSRandomSource shared;
  // A higher threshold fires less often: at 0.8 a draw of 0.9 holds and one of 0.5 does not.
  // Observers without an owner share one fallback source.
  return threshold < psUnitDraw(owner != nullptr ? owner->readRandomSource() : shared);
}

void PSOnRandomObserver::copySettingsTo(PSObserver* target) const
{
  PSObserver::copySettingsTo(target);
  static_cast<PSOnRandomObserver*>(target)->threshold = threshold;
}

// Time.

void PSOnTimeObserver::beforeParticleUpdate(float dt)
{
  PSObserver::beforeParticleUpdate(dt);
  // With nothing alive there are no processParticle calls, so the test is made here to let a time
  // since start still be noticed. When the test is on particle age, the null particle makes it
  // fail.
  if (psobserverdetail::liveCountOf(owner) <= 0)
    observe(nullptr, dt);
}

bool PSOnTimeObserver::meetsCondition(PSParticle3D* particle, float dt)
{
  (void)dt;
  // Age is the life already used: a span of 10 with 7.5 left gives 2.5. A test on system time
  // falls back to the particle's age when there is no owner.
  float value = 0.0f;
  if (sinceSystemStart && owner != nullptr)
    value = owner->readElapsedTime();
  else if (particle != nullptr)
    value = particle->lifeSpan - particle->lifeLeft;
  else
    return false;
  switch (comparison)
  {
  case PSLessThan:
    return timeThreshold > value;
  case PSGreaterThan:
    return timeThreshold < value;
  default:
    return psobserverdetail::nearlyEqual(value, timeThreshold);
  }
}

void PSOnTimeObserver::copySettingsTo(PSObserver* target) const
{
  PSObserver::copySettingsTo(target);
  auto* time = static_cast<PSOnTimeObserver*>(target);
  time->timeThreshold = timeThreshold;
  time->comparison = comparison;
  time->sinceSystemStart = sinceSystemStart;
}

// Velocity.

bool PSOnVelocityObserver::meetsCondition(PSParticle3D* particle, float dt)
{
  (void)dt;
  if (particle == nullptr)
    return false;
  const Vector3F& v = particle->velocity;
  const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // The limit follows the technique's speed factor, so a threshold of 10 at a factor of 2 is
  // compared as 20.
  const float limit = speedThreshold * (owner != nullptr ? owner->readSpeedFactor() : 1.0f);
  return psobserverdetail::compareLoosely(comparison, speed, limit);
}

void PSOnVelocityObserver::copySettingsTo(PSObserver* target) const
{
  PSObserver::copySettingsTo(target);
  auto* velocity = static_cast<PSOnVelocityObserver*>(target);
  velocity->speedThreshold = speedThreshold;
  velocity->comparison = comparison;
}

// The names are matched exactly against scripts. Copying a technique also makes its observers
// again through this registry, and one whose key finds no maker is left out of the copy.
void registerObserverKinds(PSObserverRegistry& registry)
{
  psEnterKind<PSOnClearObserver>(registry, "OnClear");
  psEnterKind<PSOnCollisionObserver>(registry, "OnCollision");
  psEnterKind<PSOnCountObserver>(registry, "OnCount");
  psEnterKind<PSOnEmissionObserver>(registry, "OnEmission");
  psEnterKind<PSOnEventFlagObserver>(registry, "OnEventFlag");
  psEnterKind<PSOnExpireObserver>(registry, "OnExpire");
  psEnterKind<PSOnPositionObserver>(registry, "OnPosition");
  psEnterKind<PSOnQuotaObserver>(registry, "OnQuota");
  psEnterKind<PSOnRandomObserver>(registry, "OnRandom");
  psEnterKind<PSOnTimeObserver>(registry, "OnTime");
  psEnterKind<PSOnVelocityObserver>(registry, "OnVelocity");
}

} // namespace engine

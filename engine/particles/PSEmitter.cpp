/*
 * Decides how many particles an emitter asks for in an update, gives each new particle its
 * starting state, and builds emitters from type names. Values come from attribute sources the
 * emitter owns, sampled at the owning system's elapsed time, with flags that tell a given value
 * from a default. A start restores the recorded state, after which countParticlesToEmit drives the
 * carry, the burst and the period timers. setUpEmittedParticle runs the virtual steps in a fixed
 * order, since speed builds on the aim. World movement is a difference between updates, so
 * prepareForRun must come before the first afterParticleUpdate.
 */
#include "engine/particles/PSEmitter.h"

#include "engine/foundation/Matrix4F.h"
#include "engine/particles/PSOwnedAttribute.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSShapeEmitters.h"
#include "engine/particles/PSSurfaceAndSlaveEmitters.h"
#include "engine/particles/PSVectorMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>

namespace engine
{

namespace psemitterdetail
{

constexpr float kDegreesToRadians = 0.017453292f;

float lengthOf(const Vector3F& v)
{
  return std::sqrt(v.dotWith(v));
}

} // namespace psemitterdetail

using namespace psemitterdetail;

// The sources start as fixed values, but the matching "given" flags stay false. The zero active
// time, pause time and sizes are therefore placeholders that nothing reads as settings until an
// assign method sets the flag.
PSEmitter::PSEmitter()
    : spreadAngleSource(psMakeFixedAttribute(20.0f)), rateSource(psMakeFixedAttribute(10.0f)),
      lifeSpanSource(psMakeFixedAttribute(3.0f)), massSource(psMakeFixedAttribute(1.0f)),
      speedSource(psMakeFixedAttribute(100.0f)), activeTimeSource(psMakeFixedAttribute(0.0f)),
      pauseTimeSource(psMakeFixedAttribute(0.0f)), sizeSource(psMakeFixedAttribute(0.0f)),
      widthSource(psMakeFixedAttribute(0.0f)), heightSource(psMakeFixedAttribute(0.0f)),
      depthSource(psMakeFixedAttribute(0.0f))
{
}

PSEmitter::~PSEmitter()
{
  // The slots are raw owning pointers, so a source added to the class has to be listed here as
  // well or it leaks.
  for (PSDynamicAttribute** slot :
       {&spreadAngleSource, &rateSource, &lifeSpanSource, &massSource, &speedSource, &activeTimeSource,
        &pauseTimeSource, &sizeSource, &widthSource, &heightSource, &depthSource})
  {
    psDestroyAttribute(*slot);
  }
}

void PSEmitter::replace(PSDynamicAttribute*& slot, PSDynamicAttribute* attribute)
{
  psReplaceAttribute(slot, attribute);
}

// The flag, not the value, makes sizeParticle use the source, so an assigned size of 0 counts as
// given. Size takes precedence over width, height and depth.
void PSEmitter::assignSize(PSDynamicAttribute* attribute)
{
  replace(sizeSource, attribute);
  sizeGiven = true;
}

void PSEmitter::assignWidth(PSDynamicAttribute* attribute)
{
  replace(widthSource, attribute);
  widthGiven = true;
}

void PSEmitter::assignHeight(PSDynamicAttribute* attribute)
{
  replace(heightSource, attribute);
  heightGiven = true;
}

void PSEmitter::assignDepth(PSDynamicAttribute* attribute)
{
  replace(depthSource, attribute);
  depthGiven = true;
}

// The flag has to be set before armTimers runs, because armTimers samples the new source only when
// it is set. Assigning during a run restarts the current active period.
void PSEmitter::assignActiveTime(PSDynamicAttribute* attribute)
{
  replace(activeTimeSource, attribute);
  activeTimeGiven = true;
  armTimers();
}

void PSEmitter::assignPauseTime(PSDynamicAttribute* attribute)
{
  replace(pauseTimeSource, attribute);
  pauseTimeGiven = true;
  armTimers();
}

// Keeps the direction as given and aims along its unit form, so that giveParticleSpeed can
// multiply by the speed directly. sideVector is derived from the unit direction and must be
// renewed with it, as deviate hands it to the vector maths.
void PSEmitter::assignDirection(const Vector3F& direction)
{
  givenDirection = direction;
  aimDirection = direction;
  aimDirection.makeUnit();
  sideVector = PSVectorMath::perpendicularTo(aimDirection);
}

// Giving either end switches orientParticle to the range; the end not given keeps its present
// value.
void PSEmitter::assignOrientationFrom(const Rotation4F& value)
{
  orientationFrom = value;
  orientationRangeGiven = true;
}

void PSEmitter::assignOrientationTo(const Rotation4F& value)
{
  orientationTo = value;
  orientationRangeGiven = true;
}

// One end is enough to turn the range on. With only colourFrom set to (1, 0, 0, 1), colourTo is
// still white, so red stays 1 while green and blue are drawn between 0 and 1.
void PSEmitter::assignColourFrom(const Vector4F& value)
{
  colourFrom = value;
  colourRangeGiven = true;
}

void PSEmitter::assignColourTo(const Vector4F& value)
{
  colourTo = value;
  colourRangeGiven = true;
}

void PSEmitter::assignFrameFrom(std::uint16_t value)
{
  frameFrom = value;
  frameRangeGiven = true;
}

// With frameFrom left at 0, assigning 3 here alone makes pickParticleFrame choose among frames 0
// to 3.
void PSEmitter::assignFrameTo(std::uint16_t value)
{
  frameTo = value;
  frameRangeGiven = true;
}

// Also clears burstDone, so choosing burst mode again during a run allows another burst.
void PSEmitter::assignBurstMode(bool on)
{
  burstMode = on;
  burstModeAtStart = on;
  burstDone = false;
  burstDoneAtStart = false;
}

void PSEmitter::assignEnabled(bool on)
{
  enabled = on;
  if (!enabledAtStartRecorded)
  {
    enabledAtStart = on;
    enabledAtStartRecorded = true;
  }
  // Must follow the change of enabled, which decides whether the active or the pause timer is
  // loaded.
  armTimers();
}

// An enabled emitter loads its active time and a disabled one its pause time, each sampled afresh,
// so a varying source can give every period a different length. Without a given pause time a
// disabled emitter loads nothing and stays disabled until assignEnabled(true) or a restart.
void PSEmitter::armTimers()
{
  if (enabled)
  {
    if (activeTimeGiven)
    {
      activeTimeLeft = PSDynamicAttribute::sampleOr(activeTimeSource, systemTime(), 0.0f);
    }
    if (activeTimeLeft > 0.0f)
    {
      enabled = true;
      pauseTimeLeft = 0.0f;
    }
  }
  else if (pauseTimeGiven)
  {
    pauseTimeLeft = PSDynamicAttribute::sampleOr(pauseTimeSource, systemTime(), 0.0f);
  }
}

// Drops the leftovers of an earlier run: the carry, both timers and the present enabled state.
// enabled is restored before armTimers, which chooses the timer by it.
void PSEmitter::onSystemStarted()
{
  burstMode = burstModeAtStart;
  burstDone = burstDoneAtStart;
  fractionCarried = 0.0f;
  activeTimeLeft = 0.0f;
  pauseTimeLeft = 0.0f;
  enabled = enabledAtStart;
  // Marks the start state as settled. The period switches in countParticlesToEmit also go through
  // assignEnabled, and without this the first of them could record its own state as the one to
  // restore.
  enabledAtStartRecorded = true;
  armTimers();
}

// Readies the burst for another run and takes the present burst mode as the one onSystemStarted
// restores.
void PSEmitter::finishRun()
{
  burstModeAtStart = burstMode;
  burstDone = false;
  burstDoneAtStart = false;
}

std::uint16_t PSEmitter::countParticlesToEmit(float dt)
{
  if (!enabled)
  {
    // While disabled, only the pause runs. The update that ends it enables the emitter and loads
    // the active timer but still returns 0, so emission resumes with the next update.
    if (pauseTimeGiven)
    {
      pauseTimeLeft -= dt;
      if (pauseTimeLeft <= 0.0f)
      {
        assignEnabled(true);
      }
    }
    return 0;
  }
  float count = 0.0f;
  if (rateSource != nullptr)
  {
    const float rate = rateSource->valueAt(systemTime());
    if (burstMode)
    {
      // A burst releases the whole rate at once, without scaling by dt: a rate of 50 gives 50
      // particles in one update and none in those that follow, until burstDone is cleared.
      if (!burstDone)
      {
        count = std::trunc(rate);
        burstDone = true;
      }
    }
    else
    {
      // The rate is per second and the fraction left over is carried on, so low rates are not lost
      // to truncation. At rate 10 and dt 0.04 the carry goes 0.4, 0.8, 1.2; the third update emits
      // 1 and keeps 0.2.
      fractionCarried += rate * dt;
      count = std::trunc(fractionCarried);
    }
    // Negative or overlarge rates would leave the 16-bit count's range: they ask for nothing or
    // the most one update can take.
    count = std::clamp(count, 0.0f, static_cast<float>(std::numeric_limits<std::uint16_t>::max()));
    if (!std::isfinite(fractionCarried))
    {
      fractionCarried = 0.0f;
    }
    fractionCarried -= count;
  }
  // Runs after the count is taken, so the update in which the active period ends still emits.
  // assignEnabled(false) then loads the pause timer if a pause was given.
  if (activeTimeGiven)
  {
    activeTimeLeft -= dt;
    if (activeTimeLeft <= 0.0f)
    {
      assignEnabled(false);
    }
  }
  return static_cast<std::uint16_t>(count);
}

// The cast is unchecked: owner must be null or a PSParticleSystem3D. Callers have to allow for
// null.
PSParticleSystem3D* PSEmitter::readSystem() const
{
  return static_cast<PSParticleSystem3D*>(owner);
}

// An emitter without a system samples its attributes at time 0.
float PSEmitter::systemTime() const
{
  const PSParticleSystem3D* system = readSystem();
  return system != nullptr ? system->readElapsedTime() : 0.0f;
}

float PSEmitter::unitDraw() const
{
  const PSParticleSystem3D* system = readSystem();
  static const PSRandomSource shared;
  return psUnitDraw(system != nullptr ? system->readRandomSource() : shared);
}

Vector3F PSEmitter::deviate(const Vector3F& direction, float angle) const
{
  return PSVectorMath::deviateByDraw(direction, angle, sideVector, unitDraw());
}

void PSEmitter::prepareForRun()
{
  PSParticleSystem3D* system = readSystem();
  // An already resolved target is kept; assignEmittedName clears it to force a new search. If no
  // match is found the target stays null and the next call searches again.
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
          // The first child with the name wins and is marked as a template for emitted copies.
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
        // The mark changes how the target places itself: computeWorldPosition then takes its local
        // position as the world position.
        target->isEmittedCopy = true;
        emissionTarget = target;
      }
    }
  }
  // Gives afterParticleUpdate a starting point, so the first movement measured is not the distance
  // from a stale position.
  lastWorldPosition = computeWorldPosition();
}

void PSEmitter::afterParticleUpdate(float dt)
{
  (void)dt;
  const Vector3F now = computeWorldPosition();
  Vector3F::difference(now, lastWorldPosition, worldMovement);
  lastWorldPosition = now;
}

// Scales the local position, turns it by the system's orientation and adds the system's origin.
// With local (1, 0, 0), scale 2, no rotation and origin (10, 0, 0) the result is (12, 0, 0). The
// returned reference is to worldPosition, which the next call overwrites, so copy it to keep it.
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

// A fixed source would put every particle on the same cone, so its angle is spread by a draw: 20
// degrees is 0.349 radians, and a draw of 0.5 gives 0.175. Other kinds are used as sampled.
float PSEmitter::drawSpreadAngle()
{
  float angle = PSDynamicAttribute::sampleOr(spreadAngleSource, systemTime(), 0.0f) * kDegreesToRadians;
  if (spreadAngleSource != nullptr && spreadAngleSource->readKind() == PSDynamicAttribute::Fixed)
  {
    angle *= unitDraw();
  }
  return angle;
}

// Uses the movement stored by the latest afterParticleUpdate, so the shift is the same for every
// particle handled before the next one.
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

// Sources are cloned because each emitter destroys its own. The target shares the owner, gets a
// fresh burst and has no emission target, so its own prepareForRun must resolve one. Optional
// sources are cloned only when given; otherwise the cleared flag keeps the target's source out of
// use.
void PSEmitter::copySettingsTo(PSEmitter* target) const
{
  if (target == nullptr || target == this)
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
  target->givenDirection = givenDirection;
  target->aimDirection = aimDirection;
  target->baseOrientation = baseOrientation;
  target->orientationFrom = orientationFrom;
  target->orientationTo = orientationTo;
  target->orientationRangeGiven = orientationRangeGiven;
  target->isEmittedCopy = isEmittedCopy;
  target->owner = owner;
  target->aimFromShape = aimFromShape;
  target->burstMode = burstMode;
  target->burstModeAtStart = burstMode;
  target->burstDone = false;
  target->activeTimeGiven = activeTimeGiven;
  target->pauseTimeGiven = pauseTimeGiven;
  target->sizeGiven = sizeGiven;
  target->widthGiven = widthGiven;
  target->heightGiven = heightGiven;
  target->depthGiven = depthGiven;
  target->scaleFactors = scaleFactors;
  target->plainColour = plainColour;
  target->colourFrom = colourFrom;
  target->colourTo = colourTo;
  target->colourRangeGiven = colourRangeGiven;
  target->frameIndex = frameIndex;
  target->frameFrom = frameFrom;
  target->frameTo = frameTo;
  target->frameRangeGiven = frameRangeGiven;
  target->followsEmitter = followsEmitter;
  target->emissionTarget = nullptr;

  replace(target->rateSource, psCloneAttribute(rateSource));
  replace(target->lifeSpanSource, psCloneAttribute(lifeSpanSource));
  replace(target->speedSource, psCloneAttribute(speedSource));
  replace(target->massSource, psCloneAttribute(massSource));
  replace(target->spreadAngleSource, psCloneAttribute(spreadAngleSource));
  if (activeTimeGiven)
  {
    replace(target->activeTimeSource, psCloneAttribute(activeTimeSource));
    target->armTimers();
  }
  // If both periods are given and the emitter is disabled, the arming above sampled the target's
  // former pause source. Arming again after this clone loads the right pause time.
  if (pauseTimeGiven)
  {
    replace(target->pauseTimeSource, psCloneAttribute(pauseTimeSource));
    target->armTimers();
  }
  if (sizeGiven)
  {
    replace(target->sizeSource, psCloneAttribute(sizeSource));
  }
  if (widthGiven)
  {
    replace(target->widthSource, psCloneAttribute(widthSource));
  }
  if (heightGiven)
  {
    replace(target->heightSource, psCloneAttribute(heightSource));
  }
  if (depthGiven)
  {
    replace(target->depthSource, psCloneAttribute(depthSource));
  }
}

void PSEmitter::placeParticle(PSParticle3D* particle)
{
  const Vector3F& place = computeWorldPosition();
  particle->position = place;
  particle->emissionPosition = place;
  particle->previousPosition = place;
}

// Leaves a bare direction in velocity for giveParticleSpeed to multiply, so an override must write
// velocity as well as the emission fields.
void PSEmitter::aimParticle(PSParticle3D* particle)
{
  const float angle = drawSpreadAngle();
  const Vector3F direction = angle == 0.0f ? aimDirection : deviate(aimDirection, angle);
  particle->velocity = direction;
  particle->emissionDirection = direction;
  particle->emissionDirectionLength = lengthOf(direction);
}

// Must run once, after aimParticle: it scales whatever velocity holds, and a second call would
// apply the speed twice.
void PSEmitter::giveParticleSpeed(PSParticle3D* particle)
{
  const float speed = PSDynamicAttribute::sampleOr(speedSource, systemTime(), 1.0f);
  particle->velocity =
      Vector3F(particle->velocity.x * speed, particle->velocity.y * speed, particle->velocity.z * speed);
  particle->emissionSpeed = speed;
  particle->emissionVelocityLength = lengthOf(particle->velocity);
}

void PSEmitter::orientParticle(PSParticle3D* particle)
{
  if (orientationRangeGiven)
  {
    // One draw serves the whole rotation, so the result lies on the path between the two ends.
    Rotation4F::lerp(orientationFrom, orientationTo, unitDraw(), particle->orientation);
  }
  else
  {
    particle->orientation = baseOrientation;
  }
  particle->emissionOrientation = particle->orientation;
}

void PSEmitter::giveParticleMass(PSParticle3D* particle)
{
  particle->particleMass = PSDynamicAttribute::sampleOr(massSource, systemTime(), PSParticle3D::defaultMass);
}

void PSEmitter::tintParticle(PSParticle3D* particle)
{
  if (colourRangeGiven)
  {
    // Starting from the smaller end makes the order of the bounds irrelevant: 0.8 to 0.2 with a
    // draw of 0.5 gives 0.2 + 0.6 * 0.5 = 0.5.
    const auto channel = [this](float from, float to)
    { return std::min(from, to) + std::fabs(to - from) * unitDraw(); };
    // Each channel has its own draw, so colours off the line between the two ends can appear. The
    // locals fix the order of the draws, which constructor arguments would leave unspecified.
    const float r = channel(colourFrom.x, colourTo.x);
    const float g = channel(colourFrom.y, colourTo.y);
    const float b = channel(colourFrom.z, colourTo.z);
    const float a = channel(colourFrom.w, colourTo.w);
    particle->colour = Vector4F(r, g, b, a);
  }
  else
  {
    particle->colour = plainColour;
  }
  particle->emissionColour = particle->colour;
}

void PSEmitter::pickParticleFrame(PSParticle3D* particle)
{
  if (!frameRangeGiven)
  {
    particle->frameIndex = frameIndex;
    return;
  }
  const float from = frameFrom;
  // Adding 0.999 before truncation gives the last frame nearly the same chance as the others. For
  // 2 to 5, a draw of 0.5 gives 3.9995, frame 3, and a draw of 0.9 gives 5.5991, frame 5. The even
  // spread needs frameFrom not above frameTo.
  const float picked = from + (static_cast<float>(frameTo) + 0.999f - from) * unitDraw();
  particle->frameIndex = static_cast<std::uint16_t>(static_cast<std::int64_t>(picked));
}

float PSEmitter::drawLifeSpan()
{
  return PSDynamicAttribute::sampleOr(lifeSpanSource, systemTime(), PSParticle3D::defaultLifeSpan);
}

void PSEmitter::sizeParticle(PSParticle3D* particle)
{
  const float t = systemTime();
  // A given size sets all three dimensions. Otherwise one given dimension is enough to leave the
  // system defaults, and those not given become 0: width 4 alone at scale 2 yields (8, 0, 0).
  if ((sizeGiven && sizeSource != nullptr) || widthGiven || heightGiven || depthGiven)
  {
    float w = 0.0f;
    float h = 0.0f;
    float d = 0.0f;
    if (sizeGiven && sizeSource != nullptr)
    {
      w = h = d = sizeSource->valueAt(t);
    }
    else
    {
      w = widthGiven ? PSDynamicAttribute::sampleOr(widthSource, t, 0.0f) : 0.0f;
      h = heightGiven ? PSDynamicAttribute::sampleOr(heightSource, t, 0.0f) : 0.0f;
      d = depthGiven ? PSDynamicAttribute::sampleOr(depthSource, t, 0.0f) : 0.0f;
    }
    particle->assignOwnSize(w * scaleFactors.x, h * scaleFactors.y, d * scaleFactors.z);
    return;
  }
  const PSParticleSystem3D* system = readSystem();
  if (system == nullptr)
  {
    return;
  }
  particle->width = scaleFactors.x * system->readDefaultWidth();
  particle->height = scaleFactors.y * system->readDefaultHeight();
  particle->depth = scaleFactors.z * system->readDefaultDepth();
  // The defaults are written straight to the fields, so the radius has to be brought up to date
  // afterwards.
  particle->computeBoundingRadius();
}

void PSEmitter::setUpEmittedParticle(PSParticle3D* particle)
{
  if (particle == nullptr)
  {
    return;
  }
  // Listeners told of the new particle compare this pointer to find out which emitter made it.
  particle->sourceEmitter = this;
  placeParticle(particle);
  aimParticle(particle);
  giveParticleSpeed(particle);
  orientParticle(particle);
  giveParticleMass(particle);
  tintParticle(particle);
  pickParticleFrame(particle);
  // Sampled once and stored twice, since a second sample of a varying source could differ and
  // leave lifeLeft out of step with lifeSpan.
  const float life = drawLifeSpan();
  particle->lifeSpan = life;
  particle->lifeLeft = life;
  sizeParticle(particle);
}

// Runs while singleton() is still initialising its static, so the registering functions must use
// the registry passed in; calling singleton() from them would re-enter that initialisation.
PSEmitterRegistry::PSEmitterRegistry()
{
  registerShapeEmitterKinds(*this);
  registerSurfaceAndSlaveEmitterKinds(*this);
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

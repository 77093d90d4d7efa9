/*
 * Carries out the actions observers trigger: running an affector, switching parts on or off,
 * ending, freezing or scaling a particle, stopping the system, or emitting particles at the place
 * of another. Parts are looked up by name when an event arrives, first in the handler's technique
 * and then in its siblings, and a missing part or particle makes the event do nothing. The
 * placement handler alone keeps state between events: it listens to the target technique and
 * alters the new particles while its own emission call is running. Handlers are made by type name
 * through the registry.
 */
#include "engine/particles/PSEventHandlers.h"

#include "engine/particles/PSAffector.h"
#include "engine/particles/PSEmitter.h"
#include "engine/particles/PSKindMaking.h"
#include "engine/particles/PSObserver.h"
#include "engine/particles/PSParticle3D.h"
#include "engine/particles/PSParticleSystem3D.h"

#include <cmath>

namespace engine
{

namespace pshandlerdetail
{

// The part the lookup finds in the technique, else in the first sibling technique that has one.
// Each sibling is held during its lookup.
template <typename Part, typename Find> Part* findHereOrInSiblings(PSParticleSystem3D* system, Find find)
{
  if (system == nullptr)
    return nullptr;
  if (Part* found = find(system))
    return found;
  // Siblings are the techniques under the same parent system; children of other types are skipped
  // by the cast.
  PSParticleSystem3D* parent = system->readParentSystem();
  if (parent == nullptr)
    return nullptr;
  for (Node* child : parent->readChildren())
  {
    auto* sibling = dynamic_cast<PSParticleSystem3D*>(child);
    if (sibling == nullptr)
      continue;
    sibling->addReference();
    Part* found = find(sibling);
    // The reference covers the lookup only. The part returned is not held for the caller, who must
    // take a reference to its technique to keep it beyond the event.
    sibling->dropReference();
    if (found != nullptr)
      return found;
  }
  return nullptr;
}

// The technique's own emitter hides one of the same name in a sibling. The affector and observer
// lookups below follow the same rule.
PSEmitter* findEmitterNamed(PSParticleSystem3D* system, const std::string& partName)
{
  return findHereOrInSiblings<PSEmitter>(system,
                                         [&](PSParticleSystem3D* s) { return s->findEmitter(partName); });
}

PSAffector* findAffectorNamed(PSParticleSystem3D* system, const std::string& partName)
{
  return findHereOrInSiblings<PSAffector>(system,
                                          [&](PSParticleSystem3D* s) { return s->findAffector(partName); });
}

PSObserver* findObserverNamed(PSParticleSystem3D* system, const std::string& partName)
{
  return findHereOrInSiblings<PSObserver>(system,
                                          [&](PSParticleSystem3D* s) { return s->findObserver(partName); });
}

// Tells whether appearance may pass from one particle to the other; particles that carry a system
// or an emitter are left out.
bool bothDrawn(const PSParticle3D& a, const PSParticle3D& b)
{
  return a.kind == PSParticle3D::Drawn && b.kind == PSParticle3D::Drawn;
}

} // namespace pshandlerdetail

// The base part of every copy: overrides call it first and then add their own settings. The copy
// keeps the same owner until it is given another.
void PSEventHandler::copySettingsTo(PSEventHandler* target) const
{
  if (target == nullptr)
    return;
  target->name = name;
  target->factoryKey = factoryKey;
  target->owner = owner;
  target->scaleFactors = scaleFactors;
}

// Affector.

void PSDoAffectorEventHandler::handleEvent(PSParticleSystem3D* system, PSParticle3D* particle, float dt)
{
  PSAffector* affector = pshandlerdetail::findAffectorNamed(system, affectorName);
  // The affector works on a particle; an event without one has nothing to hand it.
  if (affector == nullptr || particle == nullptr)
    return;
  // With prePost the affector's update hooks run around this single particle, so they run once per
  // event rather than once per update.
  if (prePost)
    affector->beforeParticleUpdate(dt);
  affector->affectParticle(*particle, dt);
  if (prePost)
    affector->afterParticleUpdate(dt);
}

void PSDoAffectorEventHandler::copySettingsTo(PSEventHandler* target) const
{
  PSEventHandler::copySettingsTo(target);
  // The cast is unchecked, so target must be a handler of this same class; the other overrides
  // rely on this too.
  auto* handler = static_cast<PSDoAffectorEventHandler*>(target);
  handler->affectorName = affectorName;
  handler->prePost = prePost;
}

// Enable component.

void PSDoEnableComponentEventHandler::handleEvent(PSParticleSystem3D* system, PSParticle3D* particle,
                                                  float dt)
{
  (void)particle;
  (void)dt;
  if (system == nullptr)
    return;
  switch (componentKind)
  {
  case Technique:
    // Techniques are searched for among the parent's children only, so without a parent nothing
    // happens. The first match is switched and the search ends.
    if (PSParticleSystem3D* parent = system->readParentSystem())
    {
      for (Node* child : parent->readChildren())
      {
        auto* technique = dynamic_cast<PSParticleSystem3D*>(child);
        if (technique != nullptr && technique->readName() == componentName)
        {
          technique->assignEnabled(enableComponent);
          return;
        }
      }
    }
    return;
  case Emitter:
    // Going through assignEnabled re-arms the emitter's period timers. If no start state has been
    // recorded yet, this call also sets the one that later starts restore.
    if (PSEmitter* emitter = pshandlerdetail::findEmitterNamed(system, componentName))
      emitter->assignEnabled(enableComponent);
    return;
  case Affector:
    if (PSAffector* affector = pshandlerdetail::findAffectorNamed(system, componentName))
      affector->enabled = enableComponent;
    return;
  case Observer:
    if (PSObserver* observer = pshandlerdetail::findObserverNamed(system, componentName))
      observer->assignEnabled(enableComponent);
    return;
  default:
    return;
  }
}

void PSDoEnableComponentEventHandler::copySettingsTo(PSEventHandler* target) const
{
  PSEventHandler::copySettingsTo(target);
  auto* handler = static_cast<PSDoEnableComponentEventHandler*>(target);
  handler->componentKind = componentKind;
  handler->componentName = componentName;
  handler->enableComponent = enableComponent;
}

// Expire, freeze, stop.

void PSDoExpireEventHandler::handleEvent(PSParticleSystem3D* system, PSParticle3D* particle, float dt)
{
  (void)system;
  (void)dt;
  // Only the remaining life is cleared. The handler does not remove the particle, and lifeSpan
  // keeps its value.
  if (particle != nullptr)
    particle->lifeLeft = 0.0f;
}

void PSDoFreezeEventHandler::handleEvent(PSParticleSystem3D* system, PSParticle3D* particle, float dt)
{
  (void)system;
  (void)dt;
  if (particle != nullptr)
    particle->frozen = true;
}

void PSDoStopSystemEventHandler::handleEvent(PSParticleSystem3D* system, PSParticle3D* particle, float dt)
{
  (void)particle;
  (void)dt;
  // Stops the parent system, and not just the technique in which the event arose. A technique
  // without a parent is left running.
  if (system != nullptr && system->readParentSystem() != nullptr)
    system->readParentSystem()->stopSystem();
}

// Scale.

void PSDoScaleEventHandler::handleEvent(PSParticleSystem3D* system, PSParticle3D* particle, float dt)
{
  (void)system;
  if (particle == nullptr)
    return;
  // The change is in proportion to the present value and to dt, and a positive fraction works in
  // opposite directions: with fraction 0.5 and dt 0.1, a remaining life of 2 falls to 1.9 while a
  // velocity of 10 rises to 10.5.
  if (scaleKind == LifeLeft)
  {
    particle->lifeLeft -= scaleFraction * dt * particle->lifeLeft;
  }
  else if (scaleKind == Velocity)
  {
    const float k = scaleFraction * dt;
    particle->velocity.x += particle->velocity.x * k;
    particle->velocity.y += particle->velocity.y * k;
    particle->velocity.z += particle->velocity.z * k;
  }
}

void PSDoScaleEventHandler::copySettingsTo(PSEventHandler* target) const
{
  PSEventHandler::copySettingsTo(target);
  auto* handler = static_cast<PSDoScaleEventHandler*>(target);
  handler->scaleFraction = scaleFraction;
  handler->scaleKind = scaleKind;
}

// Placement.

PSDoPlacementParticleEventHandler::~PSDoPlacementParticleEventHandler()
{
  // The target technique keeps a plain pointer to this listener, so the handler has to leave it
  // before its memory goes.
  leaveTarget();
}

void PSDoPlacementParticleEventHandler::leaveTarget()
{
  if (targetSystem == nullptr)
    return;
  // The handler's own technique is left only while it still holds the observer: a technique that
  // let the observer go may be gone already.
  const bool ownTechniqueHeld = owner != nullptr && owner->owner == targetSystem;
  // Detaching comes before dropReference, because dropping the last reference may destroy the
  // technique.
  if (retainsTarget || ownTechniqueHeld)
    targetSystem->detachListener(this);
  if (retainsTarget)
    targetSystem->dropReference();
  // Resetting everything makes a second call harmless and lets a later event search for the
  // emitter again.
  targetSystem = nullptr;
  targetEmitter = nullptr;
  targetFound = false;
  retainsTarget = false;
}

void PSDoPlacementParticleEventHandler::handleEvent(PSParticleSystem3D* system, PSParticle3D* particle,
                                                    float dt)
{
  (void)dt;
  if (particle == nullptr)
    return;
  // The search runs at the first event that finds the emitter, and its result is then kept. A
  // failed search leaves targetFound false, so the next event tries again.
  if (!targetFound)
  {
    PSEmitter* emitter = pshandlerdetail::findEmitterNamed(system, forceEmitterName);
    if (emitter == nullptr || emitter->readSystem() == nullptr)
      return;
    targetSystem = emitter->readSystem();
    targetEmitter = emitter;
    // A technique notifies its listeners without holding them: the handler keeps another
    // technique alive while it listens to it, and leaves it when destroyed. Its own technique
    // outlives it (the technique holds the observer that holds the handler).
    retainsTarget = targetSystem != system;
    // A reference to its own technique would close a cycle, technique to observer to handler and
    // back, and none of them would ever be released.
    if (retainsTarget)
      targetSystem->addReference();
    targetSystem->attachListener(this);
    targetFound = true;
  }
  // triggerParticle is set only around emitNow, during which the technique reports new particles
  // to onParticleEmitted. Outside this call it is null, so the emitter's ordinary particles are
  // left as they are.
  triggerParticle = particle;
  targetSystem->emitNow(targetEmitter, particlesPerEvent);
  triggerParticle = nullptr;
}

void PSDoPlacementParticleEventHandler::onParticleEmitted(PSParticleSystem3D* technique,
                                                          PSParticle3D* particle)
{
  (void)technique;
  // The technique also reports particles from its other emitters, hence the comparison of
  // sourceEmitter.
  if (particle == nullptr || triggerParticle == nullptr || particle->sourceEmitter != targetEmitter)
    return;
  const PSParticle3D& t = *triggerParticle;
  PSParticle3D& q = *particle;
  // The emitter has already filled the particle, so each flag replaces one group of values with
  // the trigger's and the rest stay as emitted.
  if (inheritPosition)
  {
    q.position = t.position;
    q.emissionPosition = t.position;
  }
  // The trigger's present velocity is taken with its speed, not as a bare direction.
  if (inheritDirection)
  {
    q.velocity = t.velocity;
    q.emissionDirection = t.velocity;
    q.emissionDirectionLength = t.emissionDirectionLength;
    q.emissionSpeed = t.emissionSpeed;
    q.emissionVelocityLength = t.emissionVelocityLength;
  }
  const bool drawn = pshandlerdetail::bothDrawn(t, q);
  if (inheritOrientation && drawn)
  {
    q.orientation = t.orientation;
    q.emissionOrientation = t.emissionOrientation;
  }
  // The new particle continues the trigger's life and does not begin a fresh one: a trigger with
  // 0.5 seconds left of 3 gives a particle with 0.5 left of 3.
  if (inheritLifeSpan)
  {
    q.lifeLeft = t.lifeLeft;
    q.lifeSpan = t.lifeSpan;
    q.lifeFraction = t.lifeFraction;
  }
  if (inheritMass)
    q.particleMass = t.particleMass;
  if (inheritFrame && drawn)
  {
    q.frameInterval = t.frameInterval;
    q.frameTimer = t.frameTimer;
    q.frameIndex = t.frameIndex;
    q.frameForward = t.frameForward;
  }
  if (inheritColour && drawn)
  {
    q.colour = t.colour;
    q.emissionColour = t.emissionColour;
  }
  // assignOwnSize takes all three dimensions, so each step passes the current values of the other
  // two. With a trigger of (4, 5, 6), a new particle of (1, 1, 1) and width and depth inherited,
  // the size goes to (4, 1, 1) and then (4, 1, 6).
  if (inheritWidth && drawn)
    q.assignOwnSize(t.width, q.height, q.depth);
  if (inheritHeight && drawn)
    q.assignOwnSize(q.width, t.height, q.depth);
  if (inheritDepth && drawn)
    q.assignOwnSize(q.width, q.height, t.depth);
}

void PSDoPlacementParticleEventHandler::onParticleExpired(PSParticleSystem3D* technique,
                                                          PSParticle3D* particle)
{
  (void)technique;
  (void)particle;
}

// The target, its reference and the listener registration are not copied, because they belong to
// this handler alone. The copy finds and joins its target at its own first event.
void PSDoPlacementParticleEventHandler::copySettingsTo(PSEventHandler* target) const
{
  PSEventHandler::copySettingsTo(target);
  auto* handler = static_cast<PSDoPlacementParticleEventHandler*>(target);
  handler->forceEmitterName = forceEmitterName;
  handler->particlesPerEvent = particlesPerEvent;
  handler->inheritPosition = inheritPosition;
  handler->inheritDirection = inheritDirection;
  handler->inheritOrientation = inheritOrientation;
  handler->inheritLifeSpan = inheritLifeSpan;
  handler->inheritMass = inheritMass;
  handler->inheritFrame = inheritFrame;
  handler->inheritColour = inheritColour;
  handler->inheritWidth = inheritWidth;
  handler->inheritHeight = inheritHeight;
  handler->inheritDepth = inheritDepth;
}

// Registry.

PSEventHandlerRegistry::PSEventHandlerRegistry()
{
  psEnterKind<PSDoAffectorEventHandler>(*this, "DoAffector");
  psEnterKind<PSDoEnableComponentEventHandler>(*this, "DoEnableComponent");
  psEnterKind<PSDoExpireEventHandler>(*this, "DoExpire");
  psEnterKind<PSDoFreezeEventHandler>(*this, "DoFreeze");
  psEnterKind<PSDoPlacementParticleEventHandler>(*this, "DoPlacementParticle");
  psEnterKind<PSDoScaleEventHandler>(*this, "DoScale");
  psEnterKind<PSDoStopSystemEventHandler>(*this, "DoStopSystem");
}

PSEventHandlerRegistry& PSEventHandlerRegistry::singleton()
{
  static PSEventHandlerRegistry registry;
  return registry;
}

// An unknown type gives null, which the caller must check before using the handler.
PSEventHandler* PSEventHandlerRegistry::makeHandler(const std::string& type) const
{
  const auto found = makers.find(type);
  return found != makers.end() ? found->second() : nullptr;
}

} // namespace engine

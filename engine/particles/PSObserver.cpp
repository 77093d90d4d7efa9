/*
 * Passes particles that meet a condition to the attached handlers, on each of which it holds a
 * reference. beforeParticleUpdate opens or closes the interval gate for the whole update;
 * processParticle then filters by kind, observe checks the gate and the condition, and
 * fireHandlers sets the latch that can end observation. onSystemStarted clears that latch and
 * restores the first recorded enabled state.
 */
#include "engine/particles/PSObserver.h"

#include "engine/particles/PSEventHandlers.h"
#include "engine/particles/PSObservers.h"

namespace engine
{

PSObserver::~PSObserver()
{
  for (PSEventHandler* handler : handlers)
  {
    // Cleared before the reference is dropped, since a handler with other references outlives this
    // observer.
    handler->owner = nullptr;
    handler->dropReference();
  }
}

void PSObserver::applySystemScale(const Vector3F& scale)
{
  scaleFactors = scale;
  for (PSEventHandler* handler : handlers)
  {
    handler->applySystemScale(scale);
  }
}

void PSObserver::attachHandler(PSEventHandler* handler)
{
  if (handler == nullptr)
  {
    return;
  }
  handler->addReference();
  handlers.push_back(handler);
  handler->owner = this;
  handler->applySystemScale(scaleFactors);
}

void PSObserver::fireHandlers(PSParticle3D* particle, float dt)
{
  if (handlers.empty())
  {
    return;
  }
  for (PSEventHandler* handler : handlers)
  {
    handler->handleEvent(owner, particle, dt);
  }
  // Reached only with handlers attached, so an observer without any never counts as fired.
  handlersFired = true;
}

void PSObserver::assignEnabled(bool on)
{
  enabled = on;
  // Only the first call fixes the start state; later switching lasts until the next system start.
  if (!enabledAtStartRecorded)
  {
    enabledAtStart = on;
    enabledAtStartRecorded = true;
  }
}

void PSObserver::onSystemStarted()
{
  handlersFired = false;
  observing = true;
  assignEnabled(enabledAtStart);
}

void PSObserver::beforeParticleUpdate(float dt)
{
  if (!enabled || !intervalGiven)
  {
    return;
  }
  intervalLeft -= dt;
  if (intervalLeft < 0.0f)
  {
    // Carries the overshoot over: interval 1, 0.2 left and dt = 0.5 give -0.3, then 0.7.
    intervalLeft += interval;
    observing = true;
  }
  else
  {
    observing = false;
  }
}

void PSObserver::processParticle(PSParticle3D* particle, bool firstInUpdate, float dt)
{
  if (!enabled)
  {
    return;
  }
  if (firstInUpdate)
  {
    meetFirstParticle(particle, dt);
  }
  // With a kind set, a null particle is dropped too; meetFirstParticle has already run regardless
  // of kind.
  if (observedKindGiven && (particle == nullptr || particle->kind != observedKind))
  {
    return;
  }
  observe(particle, dt);
}

void PSObserver::observe(PSParticle3D* particle, float dt)
{
  if (!enabled || !observing || (observeUntilEvent && handlersFired))
  {
    return;
  }
  if (meetsCondition(particle, dt))
  {
    fireHandlers(particle, dt);
  }
}

void PSObserver::copySettingsTo(PSObserver* target) const
{
  if (target == nullptr)
  {
    return;
  }
  target->name = name;
  target->factoryKey = factoryKey;
  target->observedKind = observedKind;
  target->observedKindGiven = observedKindGiven;
  target->owner = owner;
  target->scaleFactors = scaleFactors;
  target->interval = interval;
  target->intervalLeft = intervalLeft;
  target->intervalGiven = intervalGiven;
  target->observeUntilEvent = observeUntilEvent;
  target->handlersFired = handlersFired;
  target->enabled = enabled;
  target->enabledAtStart = enabledAtStart;
  target->enabledAtStartRecorded = enabledAtStartRecorded;
  // Attaching copies to itself would grow the handler list while it is being walked.
  if (target == this)
  {
    return;
  }
  for (const PSEventHandler* handler : handlers)
  {
    if (PSEventHandler* made = PSEventHandlerRegistry::singleton().makeHandler(handler->factoryKey))
    {
      handler->copySettingsTo(made);
      target->attachHandler(made);
    }
  }
}

PSObserverRegistry::PSObserverRegistry()
{
  // Passes *this because calling singleton() here would re-enter the static's unfinished
  // initialisation.
  registerObserverKinds(*this);
}

PSObserverRegistry& PSObserverRegistry::singleton()
{
  static PSObserverRegistry registry;
  return registry;
}

PSObserver* PSObserverRegistry::makeObserver(const std::string& type) const
{
  const auto found = makers.find(type);
  return found != makers.end() ? found->second() : nullptr;
}

} // namespace engine

#include "engine/particles/PSObserver.h"

namespace engine
{

void PSObserver::assignEnabled(bool on)
{
  enabled = on;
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

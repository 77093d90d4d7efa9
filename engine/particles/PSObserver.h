// The base of the observers of script techniques: enabled state, observation interval, a filter on
// the particle kind and the option to stop after the first event, around the condition each kind
// tests, and the event handlers it runs when the condition holds.
#pragma once

#include "engine/foundation/Vector3F.h"
#include "engine/particles/PSParticle3D.h"
#include "engine/runtime/memory/Ref.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

class PSEventHandler;
class PSParticleSystem3D;

class PSObserver : public Ref
{
public:
  // Drops the reference on every handler.
  ~PSObserver() override;

  virtual bool readEnabled() const { return enabled; }
  // The first call is also the state every start restores.
  virtual void assignEnabled(bool on);
  virtual void onSystemStarted();
  virtual void onSystemStopped() {}
  // Also hands the scale to every handler.
  virtual void applySystemScale(const Vector3F& scale);
  // Counts down the observation interval, when one is given.
  virtual void beforeParticleUpdate(float dt);
  virtual void processParticle(PSParticle3D* particle, bool firstInUpdate, float dt);
  virtual void afterParticleUpdate(float dt) { (void)dt; }
  virtual void meetFirstParticle(PSParticle3D* particle, float dt)
  {
    (void)particle;
    (void)dt;
  }
  virtual bool meetsCondition(PSParticle3D* particle, float dt) = 0;
  virtual void copySettingsTo(PSObserver* target) const;
  virtual void observe(PSParticle3D* particle, float dt);
  // Runs every handler in order on the particle; with none, nothing happens and no event counts.
  virtual void fireHandlers(PSParticle3D* particle, float dt);

  // Takes a reference, appends the handler (no duplicate check), becomes its owner and hands it the
  // present scale.
  void attachHandler(PSEventHandler* handler);
  const std::vector<PSEventHandler*>& readHandlers() const { return handlers; }
  void assignObservedKind(PSParticle3D::Kind kind)
  {
    observedKind = kind;
    observedKindGiven = true;
  }
  void assignInterval(float seconds)
  {
    interval = seconds;
    intervalGiven = true;
  }
  void assignObserveUntilEvent(bool on) { observeUntilEvent = on; }

  PSParticleSystem3D* owner = nullptr;
  std::string factoryKey;
  std::string name;
  bool enabled = true;
  bool enabledAtStart = true;
  bool enabledAtStartRecorded = false;
  bool observing = true;
  bool observeUntilEvent = false;
  bool handlersFired = false;
  Vector3F scaleFactors{1.0f, 1.0f, 1.0f};
  PSParticle3D::Kind observedKind = PSParticle3D::Drawn;
  bool observedKindGiven = false;
  float interval = 0.05f;
  float intervalLeft = 0.0f;
  bool intervalGiven = false;

private:
  std::vector<PSEventHandler*> handlers;
};

// The observer kinds by their script type names (exact comparison).
class PSObserverRegistry
{
public:
  using Maker = std::function<PSObserver*()>;

  static PSObserverRegistry& singleton();
  // A new deferred-release observer of the kind, or null for a name no kind has.
  PSObserver* makeObserver(const std::string& type) const;
  // Each observer kind enters its maker here under its type name.
  void registerKind(const std::string& type, Maker maker) { makers[type] = std::move(maker); }

private:
  PSObserverRegistry();
  std::unordered_map<std::string, Maker> makers;
};

} // namespace engine

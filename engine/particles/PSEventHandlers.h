// The actions an observer runs when its condition holds: on the observed particle (expire, freeze,
// scale its life or speed), on another part of the effect found by name (run an affector, switch a
// technique, emitter, affector or observer on or off, emit particles at the observed particle), or
// on the whole effect (stop it).
#pragma once

#include "engine/foundation/Vector3F.h"
#include "engine/particles/PSListener.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace engine
{

class PSEmitter;
class PSObserver;
class PSParticle3D;
class PSParticleSystem3D;

class PSEventHandler : public Ref
{
public:
  virtual void applySystemScale(const Vector3F& scale) { scaleFactors = scale; }
  virtual void handleEvent(PSParticleSystem3D* system, PSParticle3D* particle, float dt) = 0;
  virtual void copySettingsTo(PSEventHandler* target) const;

  // The observer that holds this handler; not owned.
  PSObserver* owner = nullptr;
  std::string factoryKey;
  std::string name;
  Vector3F scaleFactors{1.0f, 1.0f, 1.0f};
};

class PSDoAffectorEventHandler : public PSEventHandler
{
public:
  // Runs the named affector (of this technique, else of a sibling) on the particle.
  void handleEvent(PSParticleSystem3D* system, PSParticle3D* particle, float dt) override;
  void copySettingsTo(PSEventHandler* target) const override;

  std::string affectorName;
  // Also run the affector's before- and after-update hooks around the particle.
  bool prePost = false;
};

class PSDoEnableComponentEventHandler : public PSEventHandler
{
public:
  enum ComponentKind : std::int32_t
  {
    Technique = 2,
    Emitter = 3,
    Affector = 4,
    Observer = 5,
  };

  void handleEvent(PSParticleSystem3D* system, PSParticle3D* particle, float dt) override;
  void copySettingsTo(PSEventHandler* target) const override;

  std::int32_t componentKind = Emitter;
  std::string componentName;
  bool enableComponent = true;
};

class PSDoExpireEventHandler : public PSEventHandler
{
public:
  void handleEvent(PSParticleSystem3D* system, PSParticle3D* particle, float dt) override;
};

class PSDoFreezeEventHandler : public PSEventHandler
{
public:
  void handleEvent(PSParticleSystem3D* system, PSParticle3D* particle, float dt) override;
};

// Emits particles from a named emitter at once and gives them what they inherit from the observed
// particle. Listens to the emitter's technique for the particles of that emission.
class PSDoPlacementParticleEventHandler : public PSEventHandler, public PSListener
{
public:
  // Leaves the technique it listens to.
  ~PSDoPlacementParticleEventHandler() override;

  void handleEvent(PSParticleSystem3D* system, PSParticle3D* particle, float dt) override;
  void copySettingsTo(PSEventHandler* target) const override;
  void onParticleEmitted(PSParticleSystem3D* technique, PSParticle3D* particle) override;
  void onParticleExpired(PSParticleSystem3D* technique, PSParticle3D* particle) override;
  void assignForceEmitterName(const std::string& value) { forceEmitterName = value; }

  std::string forceEmitterName;
  std::uint32_t particlesPerEvent = 1;
  PSParticleSystem3D* targetSystem = nullptr;
  PSEmitter* targetEmitter = nullptr;
  bool targetFound = false;
  PSParticle3D* triggerParticle = nullptr;
  bool inheritPosition = true;
  bool inheritDirection = false;
  bool inheritOrientation = false;
  bool inheritLifeSpan = false;
  bool inheritMass = false;
  bool inheritFrame = false;
  bool inheritColour = false;
  bool inheritWidth = false;
  bool inheritHeight = false;
  bool inheritDepth = false;

private:
  void leaveTarget();
  // Whether this handler holds a reference on the target technique (one of another technique).
  bool retainsTarget = false;
};

class PSDoScaleEventHandler : public PSEventHandler
{
public:
  enum ScaleKind : std::int32_t
  {
    LifeLeft = 0,
    Velocity = 1,
  };

  void handleEvent(PSParticleSystem3D* system, PSParticle3D* particle, float dt) override;
  void copySettingsTo(PSEventHandler* target) const override;
  void assignScaleFraction(float value) { scaleFraction = value; }
  void assignScaleKind(std::int32_t value) { scaleKind = value; }

  float scaleFraction = 0.2f;
  std::int32_t scaleKind = LifeLeft;
};

class PSDoStopSystemEventHandler : public PSEventHandler
{
public:
  // Stops the effect the technique belongs to; a technique without a parent is left running.
  void handleEvent(PSParticleSystem3D* system, PSParticle3D* particle, float dt) override;
};

// The event-handler kinds by their script type names (exact comparison).
class PSEventHandlerRegistry
{
public:
  using Maker = std::function<PSEventHandler*()>;

  static PSEventHandlerRegistry& singleton();
  // A new deferred-release handler of the kind, or null for a name no kind has.
  PSEventHandler* makeHandler(const std::string& type) const;
  void registerKind(const std::string& type, Maker maker) { makers[type] = std::move(maker); }

private:
  PSEventHandlerRegistry();
  std::unordered_map<std::string, Maker> makers;
};

} // namespace engine

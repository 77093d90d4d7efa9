// The base of the emitters of script techniques: how many particles an update asks for, where
// they start, and what emitted particles carry (nothing, a technique copy or an emitter copy).
// This holds what the technique itself drives; emission rates, timed periods and the per-particle
// attributes of the emitter kinds come with those kinds.
#pragma once

#include "engine/particles/PSParticle3D.h"
#include "engine/particles/ParticleSystem3D.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace engine
{

class PSParticleSystem3D;

class PSEmitter : public Particle3DEmitter
{
public:
  virtual void onSystemStarted();
  virtual void onSystemStopped() {}
  virtual void onSystemPaused() {}
  virtual void onSystemResumed() {}
  virtual void applySystemScale(const Vector3F& scale) { scaleFactors = scale; }
  // Resolves what emitted particles carry, then records the world position.
  virtual void prepareForRun();
  virtual void finishRun() {}
  virtual void beforeParticleUpdate(float dt) { (void)dt; }
  // Records how far the emitter moved in the world during this update.
  virtual void afterParticleUpdate(float dt);
  // How many particles this update asks for, given the update's elapsed seconds.
  virtual std::uint16_t countParticlesToEmit(float dt)
  {
    (void)dt;
    return 0;
  }
  // A new deferred-release emitter of the same kind with the same settings.
  virtual PSEmitter* clone() = 0;
  virtual void copySettingsTo(PSEmitter* target) const;
  // Marks the particle as this emitter's and places it at the emitter's world position.
  virtual void setUpEmittedParticle(PSParticle3D* particle);

  bool readEnabled() const { return enabled; }
  // The first change is also the state every start restores.
  void assignEnabled(bool on);
  // Disabled with nothing that would enable it again: the technique skips its before-update hook.
  bool readExhausted() const { return !enabled; }
  void assignEmittedName(const std::string& value)
  {
    emittedName = value;
    emissionTarget = nullptr;
  }
  // The technique (kind CarriesSystem) or emitter (kind CarriesEmitter) emitted particles carry.
  Ref* readEmissionTarget() const { return emissionTarget; }
  const Vector3F& computeWorldPosition();
  // Adds the emitter's world movement to a particle when particles follow the emitter; true when
  // the emitter moved the particle itself (or there is no particle).
  bool moveWithEmitter(PSParticle3D* particle) const;
  PSParticleSystem3D* readSystem() const;

  Vector3F localPosition;
  Vector3F lastWorldPosition;
  Vector3F worldMovement;
  Vector3F worldPosition;
  Vector3F scaleFactors{1.0f, 1.0f, 1.0f};
  std::string factoryKey;
  std::string name;
  std::string emittedName;
  bool followsEmitter = false;
  bool enabledAtStart = true;
  bool enabledAtStartRecorded = false;
  PSParticle3D::Kind emittedKind = PSParticle3D::Drawn;
  // Another emitter emits copies of this one: the technique does not let it emit by itself.
  bool isEmittedCopy = false;

protected:
  Ref* emissionTarget = nullptr;
};

// The emitter kinds by their script type names (exact comparison).
class PSEmitterRegistry
{
public:
  using Maker = std::function<PSEmitter*()>;

  static PSEmitterRegistry& singleton();
  // A new deferred-release emitter of the kind, or null for a name no kind has.
  PSEmitter* makeEmitter(const std::string& type) const;
  // Each emitter kind enters its maker here under its type name.
  void registerKind(const std::string& type, Maker maker) { makers[type] = std::move(maker); }

private:
  PSEmitterRegistry() = default;
  std::unordered_map<std::string, Maker> makers;
};

} // namespace engine

// The base of the affectors of script techniques: the settings every kind shares, its place in the
// world, the filter on the emitter that made a particle, and the hooks the technique calls.
#pragma once

#include "engine/particles/ParticleSystem3D.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

class PSParticle3D;
class PSParticleSystem3D;

class PSAffector : public Particle3DAffector
{
public:
  enum AgeWeighting : std::int32_t
  {
    Flat = 0,
    GrowWithAge = 1,
    FadeWithAge = 2,
  };

  virtual void onSystemStarted() {}
  virtual void onSystemStopped() {}
  virtual void onSystemPaused() {}
  virtual void onSystemResumed() {}
  virtual void applySystemScale(const Vector3F& scale) { scaleFactors = scale; }
  virtual void prepareForRun() {}
  virtual void finishRun() {}
  virtual void beforeParticleUpdate(float dt) { (void)dt; }
  virtual void affectParticle(PSParticle3D& particle, float dt)
  {
    (void)particle;
    (void)dt;
  }
  virtual void afterParticleUpdate(float dt) { (void)dt; }
  virtual void meetFirstParticle(PSParticle3D& particle, float dt)
  {
    (void)particle;
    (void)dt;
  }
  virtual void setUpEmittedParticle(PSParticle3D& particle) { (void)particle; }
  virtual void copySettingsTo(PSAffector& target) const;

  const Vector3F& computeWorldPosition();
  float readAgeWeight(const PSParticle3D* particle) const;
  void assignMass(float value) { mass = value; }
  void excludeEmitter(const std::string& emitterName);
  // The technique's entry for one particle: the first-particle hook, the emitter filter, then
  // affectParticle.
  void processParticle(PSParticle3D& particle, bool firstInUpdate, float dt);
  PSParticleSystem3D* readSystem() const;

  Vector3F localPosition;
  Vector3F scaleFactors{1.0f, 1.0f, 1.0f};
  Vector3F worldPosition;
  std::int32_t ageWeighting = Flat;
  std::string factoryKey;
  std::vector<std::string> excludedEmitters;
  std::string name;
  float mass = 1.0f;
  // Which particles the affector is meant for: 0 every one, 1 those whose life grows, 2 those
  // whose life shrinks. Stored from scripts; no kind reads it yet.
  std::int32_t affectSpecialisation = 0;

protected:
  // The system's elapsed time (0 without a system).
  float systemTime() const;
  // One draw in [0, 1) from the system's random source (the shared engine when it has none).
  float unitDraw() const;
};

// The affector kinds by their script type names (exact comparison).
class PSAffectorRegistry
{
public:
  using Maker = std::function<PSAffector*()>;

  static PSAffectorRegistry& singleton();
  // A new deferred-release affector of the kind, or null for a name no kind has.
  PSAffector* makeAffector(const std::string& type) const;
  // Each affector kind enters its maker here under its type name.
  void registerKind(const std::string& type, Maker maker) { makers[type] = std::move(maker); }

private:
  PSAffectorRegistry();
  std::unordered_map<std::string, Maker> makers;
};

} // namespace engine

// The base of the emitters of script techniques: how many particles an update asks for (rate,
// bursts, active and pause periods), what emitted particles carry (nothing, a technique copy or an
// emitter copy), and every per-particle attribute that does not depend on a shape. Shape kinds
// replace the placement and aiming steps.
#pragma once

#include "engine/particles/PSDynamicAttribute.h"
#include "engine/particles/PSParticle3D.h"
#include "engine/particles/PSRandom.h"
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
  PSEmitter();
  ~PSEmitter() override;
  PSEmitter(const PSEmitter&) = delete;
  PSEmitter& operator=(const PSEmitter&) = delete;

  virtual void onSystemStarted();
  virtual void onSystemStopped() {}
  virtual void onSystemPaused() {}
  virtual void onSystemResumed() {}
  virtual void applySystemScale(const Vector3F& scale) { scaleFactors = scale; }
  // Resolves what emitted particles carry, then records the world position.
  virtual void prepareForRun();
  virtual void finishRun();
  virtual void beforeParticleUpdate(float dt) { (void)dt; }
  // Records how far the emitter moved in the world during this update.
  virtual void afterParticleUpdate(float dt);
  // How many particles this update asks for, given the update's elapsed seconds; also runs the
  // active and pause periods.
  virtual std::uint16_t countParticlesToEmit(float dt);
  // A new deferred-release emitter of the same kind with the same settings.
  virtual PSEmitter* clone() = 0;
  virtual void copySettingsTo(PSEmitter* target) const;
  virtual void placeParticle(PSParticle3D* particle);
  virtual void aimParticle(PSParticle3D* particle);
  virtual void orientParticle(PSParticle3D* particle);
  virtual void giveParticleSpeed(PSParticle3D* particle);
  virtual void giveParticleMass(PSParticle3D* particle);
  virtual void tintParticle(PSParticle3D* particle);
  virtual void pickParticleFrame(PSParticle3D* particle);
  virtual float drawLifeSpan();
  virtual void sizeParticle(PSParticle3D* particle);
  // Fills every field of a newly emitted particle, one step after another.
  virtual void setUpEmittedParticle(PSParticle3D* particle);

  // Each takes ownership of the attribute and destroys the one held.
  void assignRate(PSDynamicAttribute* attribute) { replace(rateSource, attribute); }
  void assignLifeSpan(PSDynamicAttribute* attribute) { replace(lifeSpanSource, attribute); }
  void assignMass(PSDynamicAttribute* attribute) { replace(massSource, attribute); }
  void assignSpreadAngle(PSDynamicAttribute* attribute) { replace(spreadAngleSource, attribute); }
  void assignSpeed(PSDynamicAttribute* attribute) { replace(speedSource, attribute); }
  void assignSize(PSDynamicAttribute* attribute);
  void assignWidth(PSDynamicAttribute* attribute);
  void assignHeight(PSDynamicAttribute* attribute);
  void assignDepth(PSDynamicAttribute* attribute);
  // These also re-arm the timers for the present enabled state.
  void assignActiveTime(PSDynamicAttribute* attribute);
  void assignPauseTime(PSDynamicAttribute* attribute);

  void assignDirection(const Vector3F& direction);
  void assignBaseOrientation(const Rotation4F& value) { baseOrientation = value; }
  void assignOrientationFrom(const Rotation4F& value);
  void assignOrientationTo(const Rotation4F& value);
  void assignPlainColour(const Vector4F& value) { plainColour = value; }
  void assignColourFrom(const Vector4F& value);
  void assignColourTo(const Vector4F& value);
  void assignFrameIndex(std::uint16_t value) { frameIndex = value; }
  void assignFrameFrom(std::uint16_t value);
  void assignFrameTo(std::uint16_t value);
  void assignBurstMode(bool on);
  void assignFollowsEmitter(bool on) { followsEmitter = on; }
  void assignAimFromShape(bool on) { aimFromShape = on; }

  bool readEnabled() const { return enabled; }
  // The first change is also the state every start restores.
  void assignEnabled(bool on);
  // Disabled with no pause that would enable it again: the technique skips its before-update hook.
  bool readExhausted() const { return !enabled && !pauseTimeGiven; }
  void assignEmittedName(const std::string& value)
  {
    emittedName = value;
    emissionTarget = nullptr;
  }
  // The technique (kind CarriesSystem) or emitter (kind CarriesEmitter) emitted particles carry.
  Ref* readEmissionTarget() const { return emissionTarget; }
  const Vector3F& computeWorldPosition();
  // The spread angle in radians for one particle: a fixed angle is scaled by a draw.
  float drawSpreadAngle();
  // Adds the emitter's world movement to a particle when particles follow the emitter; true when
  // the emitter moved the particle itself (or there is no particle).
  bool moveWithEmitter(PSParticle3D* particle) const;
  PSParticleSystem3D* readSystem() const;

  PSDynamicAttribute* readRate() const { return rateSource; }
  PSDynamicAttribute* readLifeSpan() const { return lifeSpanSource; }
  PSDynamicAttribute* readMass() const { return massSource; }
  PSDynamicAttribute* readSpreadAngle() const { return spreadAngleSource; }
  PSDynamicAttribute* readSpeed() const { return speedSource; }
  PSDynamicAttribute* readActiveTime() const { return activeTimeSource; }
  PSDynamicAttribute* readPauseTime() const { return pauseTimeSource; }
  PSDynamicAttribute* readSize() const { return sizeSource; }
  PSDynamicAttribute* readWidth() const { return widthSource; }
  PSDynamicAttribute* readHeight() const { return heightSource; }
  PSDynamicAttribute* readDepth() const { return depthSource; }

  Vector3F localPosition;
  Vector3F lastWorldPosition;
  Vector3F worldMovement;
  Vector3F worldPosition;
  Vector3F scaleFactors{1.0f, 1.0f, 1.0f};
  std::string factoryKey;
  std::string name;
  Vector3F aimDirection{0.0f, 1.0f, 0.0f};
  Vector3F givenDirection{0.0f, 1.0f, 0.0f};
  Rotation4F baseOrientation;
  Rotation4F orientationFrom;
  Rotation4F orientationTo;
  bool orientationRangeGiven = false;
  std::string emittedName;
  bool sizeGiven = false;
  bool widthGiven = false;
  bool heightGiven = false;
  bool depthGiven = false;
  Vector3F sideVector;
  float fractionCarried = 0.0f;
  float activeTimeLeft = 0.0f;
  bool activeTimeGiven = false;
  float pauseTimeLeft = 0.0f;
  bool pauseTimeGiven = false;
  bool aimFromShape = false;
  bool burstMode = false;
  bool burstModeAtStart = false;
  bool burstDone = false;
  bool burstDoneAtStart = false;
  Vector4F plainColour{1.0f, 1.0f, 1.0f, 1.0f};
  Vector4F colourFrom{0.0f, 0.0f, 0.0f, 1.0f};
  Vector4F colourTo{1.0f, 1.0f, 1.0f, 1.0f};
  bool colourRangeGiven = false;
  bool followsEmitter = false;
  std::uint16_t frameIndex = 0;
  std::uint16_t frameFrom = 0;
  std::uint16_t frameTo = 0;
  bool frameRangeGiven = false;
  bool enabledAtStart = true;
  bool enabledAtStartRecorded = false;
  PSParticle3D::Kind emittedKind = PSParticle3D::Drawn;
  // Another emitter emits copies of this one: the technique does not let it emit by itself.
  bool isEmittedCopy = false;

protected:
  // The system's elapsed time, at which the emitter's attributes are sampled.
  float systemTime() const;
  // One draw in [0, 1) from the system's random source (the shared engine when it has none).
  float unitDraw() const;
  // The direction turned by the angle about a random axis perpendicular to it.
  Vector3F deviate(const Vector3F& direction, float angle) const;
  // Re-arms the period timers for the present enabled state (the second half of assignEnabled).
  void armTimers();

  Ref* emissionTarget = nullptr;
  PSDynamicAttribute* spreadAngleSource = nullptr;
  PSDynamicAttribute* rateSource = nullptr;
  PSDynamicAttribute* lifeSpanSource = nullptr;
  PSDynamicAttribute* massSource = nullptr;
  PSDynamicAttribute* speedSource = nullptr;
  PSDynamicAttribute* activeTimeSource = nullptr;
  PSDynamicAttribute* pauseTimeSource = nullptr;
  PSDynamicAttribute* sizeSource = nullptr;
  PSDynamicAttribute* widthSource = nullptr;
  PSDynamicAttribute* heightSource = nullptr;
  PSDynamicAttribute* depthSource = nullptr;

private:
  static void replace(PSDynamicAttribute*& slot, PSDynamicAttribute* attribute);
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
  PSEmitterRegistry();
  std::unordered_map<std::string, Maker> makers;
};

} // namespace engine

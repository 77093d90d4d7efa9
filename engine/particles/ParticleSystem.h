// A scene-graph node that emits, ages and moves two-dimensional particles, configured from a
// particle editor's property list or through its setters; drawing is left to ParticleSystemQuad.
#pragma once

#include "engine/foundation/Colour.h"
#include "engine/foundation/Value.h"
#include "engine/foundation/Vector2F.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleAttributeArrays.h"
#include "engine/scene/PlayableProtocol.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine
{

// Only pointers to it appear below, so the declaration is enough.
class ParticleBatchNode;

// The generator of one emission call: a 32-bit linear congruential sequence whose draws are
// floats in [-1, 1).
class ParticleEmissionRandom
{
public:
  // Only the low 15 bits of the seed affect the draws: seeds that differ just above them produce
  // the same sequence.
  explicit ParticleEmissionRandom(std::uint32_t seed) : state(seed) {}
  float next()
  {
    // Unsigned arithmetic wraps at 2 to the 32nd by definition, so the sequence is the same on
    // every platform. From seed 0 the state becomes 1 and the draw about -0.99994; the next draw
    // is about -0.937.
    state = state * 134775813u + 1u;
    return static_cast<float>(state & 0x7FFFu) / 16384.0f - 1.0f;
  }

private:
  std::uint32_t state;
};

// Settings made through the plain setters are read when particles are born, so most of them affect
// later births and not living particles; gravity is the exception, being read on every step. The
// setters do not check their values, unlike the property list path.
class ParticleSystem : public Node, public TextureProtocol, public PlayableProtocol
{
public:
  // The numbers are those of the property list's emitterType.
  enum class EmitterMode : std::int32_t
  {
    Gravity = 0,
    Radius = 1,
  };

  // Decides which start position is stored in a particle at birth; see currentStartPosition.
  enum class PositionType : std::int32_t
  {
    Free = 0,
    Relative = 1,
    Grouped = 2,
  };

  // Where each emission call's generator takes its seed; the C library's rand unless replaced, so
  // that tests and replays can step a system exactly.
  using SeedSource = std::function<std::uint32_t()>;

  // The most particles one system may hold: what one quad command can draw.
  static const std::int32_t kMaxTotalParticles;

  ParticleSystem();
  ~ParticleSystem() override;

  bool prepare() override { return prepareWithTotalParticles(150); }
  bool prepareFromFile(const std::string& fileName);
  // Refuses (false, one log line) an effect whose values are out of bounds, whose emitter type is
  // unknown or whose embedded image cannot be decoded.
  bool prepareFromDictionary(const ValueStringMap& dictionary, const std::string& folder);

  // Called at the end of stepFrame, once the particle arrays are up to date, for a derived class
  // to rebuild what it draws. A step that detaches the node does not reach it.
  virtual void refreshQuads() {}
  virtual void afterStep() {}
  // Runs a whole step with no time passing: expired particles are removed and the quads refreshed,
  // while the living neither age nor move.
  virtual void stepWithoutTime() { stepFrame(0.0f); }
  virtual bool readAutoRemoveOnFinish() const { return autoRemoveOnFinish; }
  virtual void assignAutoRemoveOnFinish(bool on) { autoRemoveOnFinish = on; }

  // Gravity mode.
  virtual const Vector2F& readGravity() const { return gravity; }
  // Added to each particle's velocity per second in gravity mode, living particles included.
  virtual void assignGravity(const Vector2F& value) { gravity = value; }
  virtual float readSpeed() const { return speed; }
  virtual void assignSpeed(float value) { speed = value; }
  virtual float readSpeedVariance() const { return speedVariance; }
  virtual void assignSpeedVariance(float value) { speedVariance = value; }
  virtual float readTangentialAcceleration() const { return tangentialAcceleration; }
  virtual void assignTangentialAcceleration(float value) { tangentialAcceleration = value; }
  virtual float readTangentialAccelerationVariance() const { return tangentialAccelerationVariance; }
  virtual void assignTangentialAccelerationVariance(float value) { tangentialAccelerationVariance = value; }
  virtual float readRadialAcceleration() const { return radialAcceleration; }
  virtual void assignRadialAcceleration(float value) { radialAcceleration = value; }
  virtual float readRadialAccelerationVariance() const { return radialAccelerationVariance; }
  virtual void assignRadialAccelerationVariance(float value) { radialAccelerationVariance = value; }
  virtual bool readRotationIsDirection() const { return rotationIsDirection; }
  virtual void assignRotationIsDirection(bool on) { rotationIsDirection = on; }

  // Radius mode.
  virtual float readStartRadius() const { return startRadius; }
  virtual void assignStartRadius(float value) { startRadius = value; }
  virtual float readStartRadiusVariance() const { return startRadiusVariance; }
  virtual void assignStartRadiusVariance(float value) { startRadiusVariance = value; }
  virtual float readEndRadius() const { return endRadius; }
  // -1 is a special value: particles then keep the radius they were born with.
  virtual void assignEndRadius(float value) { endRadius = value; }
  virtual float readEndRadiusVariance() const { return endRadiusVariance; }
  virtual void assignEndRadiusVariance(float value) { endRadiusVariance = value; }
  virtual float readRotatePerSecond() const { return rotatePerSecond; }
  // In degrees, converted to radians at birth.
  virtual void assignRotatePerSecond(float value) { rotatePerSecond = value; }
  virtual float readRotatePerSecondVariance() const { return rotatePerSecondVariance; }
  virtual void assignRotatePerSecondVariance(float value) { rotatePerSecondVariance = value; }

  virtual bool isActive() const { return active; }
  virtual bool isBlendAdditive() const;
  virtual void assignBlendAdditive(bool on);
  // Systems here never draw through a batch: the owner is always null.
  virtual ParticleBatchNode* readBatchOwner() const { return nullptr; }
  virtual void assignBatchOwner(ParticleBatchNode* owner) { (void)owner; }
  virtual std::int32_t readTotalParticles() const { return totalParticles; }
  // Changes only the cap. Storage and emissionRate stay as they were, so raising it beyond
  // allocatedParticles adds no particles here, and lowering it makes the next emitting step drop
  // the surplus.
  virtual void assignTotalParticles(std::int32_t count) { totalParticles = count; }
  Texture2D* readTexture() const override { return texture; }
  void assignTexture(Texture2D* value) override;
  void assignBlend(const BlendFactors& value) override;
  const BlendFactors& readBlend() const override { return blend; }
  virtual void restartEmission();
  virtual void haltEmission();
  virtual bool prepareWithTotalParticles(std::int32_t count);
  virtual bool isPaused() const { return paused; }
  // Holds back births alone: living particles still move and expire, and the emission time keeps
  // running towards its duration.
  virtual void pauseEmissions() { paused = true; }
  virtual void resumeEmissions() { paused = false; }
  virtual void refreshBlendFactors();

  // The playable face starts and halts emission.
  void startPlaying() override { ParticleSystem::restartEmission(); }
  // The class-qualified call skips virtual dispatch, so an override of haltEmission in a derived
  // class is not reached from here; the same holds for startPlaying.
  void stopPlaying() override { ParticleSystem::haltEmission(); }

  void enterStage() override;
  void leaveStage() override;
  void stepFrame(float dt) override;
  // Lasts until refreshBlendFactors next runs with a texture present, which decides the flag anew.
  void assignOpacityTintsColour(bool on) override { opacityTintsColour = on; }
  bool isOpacityTintingColour() const override { return opacityTintsColour; }

  // Plain field access for the remaining settings.
  void assignSeedSource(SeedSource source);
  const std::string& readPropertyListPath() const { return propertyListPath; }
  const std::string& readConfigName() const { return configName; }
  float readElapsed() const { return elapsed; }
  float readEmissionCounter() const { return emissionCounter; }
  std::int32_t readAllocatedParticles() const { return allocatedParticles; }
  std::int32_t readParticleCount() const { return particleCount; }
  // Only the first readParticleCount elements of each array belong to living particles; those
  // beyond are leftovers or were never written.
  const ParticleAttributeArrays& readParticles() const { return particles; }
  float readDuration() const { return duration; }
  // In seconds of emission; -1 means no end.
  void assignDuration(float value) { duration = value; }
  const Vector2F& readSourcePosition() const { return sourcePosition; }
  void assignSourcePosition(const Vector2F& value) { sourcePosition = value; }
  const Vector2F& readPositionVariance() const { return positionVariance; }
  void assignPositionVariance(const Vector2F& value) { positionVariance = value; }
  float readLife() const { return life; }
  // Does not recompute emissionRate, which prepareFromDictionary derives from the life it read;
  // change both to keep the system evenly filled.
  void assignLife(float value) { life = value; }
  float readLifeVariance() const { return lifeVariance; }
  void assignLifeVariance(float value) { lifeVariance = value; }
  float readAngle() const { return angle; }
  void assignAngle(float value) { angle = value; }
  float readAngleVariance() const { return angleVariance; }
  void assignAngleVariance(float value) { angleVariance = value; }
  EmitterMode readEmitterMode() const { return emitterMode; }
  void assignEmitterMode(EmitterMode mode) { emitterMode = mode; }
  float readStartSize() const { return startSize; }
  void assignStartSize(float value) { startSize = value; }
  float readStartSizeVariance() const { return startSizeVariance; }
  void assignStartSizeVariance(float value) { startSizeVariance = value; }
  float readEndSize() const { return endSize; }
  // -1 is a special value: particles then keep their starting size.
  void assignEndSize(float value) { endSize = value; }
  float readEndSizeVariance() const { return endSizeVariance; }
  void assignEndSizeVariance(float value) { endSizeVariance = value; }
  const Color4F& readStartColour() const { return startColour; }
  void assignStartColour(const Color4F& value) { startColour = value; }
  const Color4F& readStartColourVariance() const { return startColourVariance; }
  void assignStartColourVariance(const Color4F& value) { startColourVariance = value; }
  const Color4F& readEndColour() const { return endColour; }
  void assignEndColour(const Color4F& value) { endColour = value; }
  const Color4F& readEndColourVariance() const { return endColourVariance; }
  void assignEndColourVariance(const Color4F& value) { endColourVariance = value; }
  float readStartSpin() const { return startSpin; }
  void assignStartSpin(float value) { startSpin = value; }
  float readStartSpinVariance() const { return startSpinVariance; }
  void assignStartSpinVariance(float value) { startSpinVariance = value; }
  float readEndSpin() const { return endSpin; }
  void assignEndSpin(float value) { endSpin = value; }
  float readEndSpinVariance() const { return endSpinVariance; }
  void assignEndSpinVariance(float value) { endSpinVariance = value; }
  float readEmissionRate() const { return emissionRate; }
  // Births per second. Zero, negative and NaN emit nothing, and while it is so the elapsed time
  // stands still too.
  void assignEmissionRate(float value) { emissionRate = value; }
  std::int32_t readYFlip() const { return yFlip; }
  PositionType readPositionType() const { return positionType; }
  // Start positions already stored in living particles are not recomputed.
  void assignPositionType(PositionType type) { positionType = type; }

protected:
  // Adds n particles (n > 0), or drops the last -n (n < 0); nothing while paused.
  void emitParticles(std::int32_t n);
  // The start position that particles born now take under the position type.
  Vector2F currentStartPosition() const;
  // Reallocates the particle arrays for count particles, keeping the living ones; on failure the
  // old arrays stay.
  bool regrowParticles(std::int32_t count);

  // Tested when a removal leaves no particles, so a system that has not yet held one is not
  // detached.
  bool autoRemoveOnFinish = false;
  std::string propertyListPath;
  // Seconds spent emitting, held at duration once emission ends.
  float elapsed = 0.0f;
  Vector2F gravity;
  float speed = 0.0f;
  float speedVariance = 0.0f;
  float tangentialAcceleration = 0.0f;
  float tangentialAccelerationVariance = 0.0f;
  float radialAcceleration = 0.0f;
  float radialAccelerationVariance = 0.0f;
  bool rotationIsDirection = false;
  float startRadius = 0.0f;
  float startRadiusVariance = 0.0f;
  float endRadius = 0.0f;
  float endRadiusVariance = 0.0f;
  float rotatePerSecond = 0.0f;
  float rotatePerSecondVariance = 0.0f;
  // Parallel arrays in which one index is one particle; 0 up to particleCount are alive after a
  // step.
  ParticleAttributeArrays particles;
  std::string configName;
  // Seconds saved towards the next birth; what a step does not spend carries over.
  float emissionCounter = 0.0f;
  // The number of particles the arrays were made for, kept apart from totalParticles because that
  // can be changed without reallocating.
  std::int32_t allocatedParticles = 0;
  bool active = true;
  std::int32_t particleCount = 0;
  float duration = 0.0f;
  Vector2F sourcePosition;
  Vector2F positionVariance;
  float life = 0.0f;
  // Like the other variances, half the width of the spread: life 2 with variance 0.5 gives 1.5 up
  // to 2.5. Lives below 0 are raised to 0.
  float lifeVariance = 0.0f;
  float angle = 0.0f;
  float angleVariance = 0.0f;
  EmitterMode emitterMode = EmitterMode::Gravity;
  float startSize = 0.0f;
  float startSizeVariance = 0.0f;
  float endSize = 0.0f;
  float endSizeVariance = 0.0f;
  Color4F startColour;
  Color4F startColourVariance;
  Color4F endColour;
  Color4F endColourVariance;
  float startSpin = 0.0f;
  float startSpinVariance = 0.0f;
  float endSpin = 0.0f;
  float endSpinVariance = 0.0f;
  float emissionRate = 0.0f;
  std::int32_t totalParticles = 0;
  // Counted: assignTexture takes a reference and the destructor drops it, so writing this pointer
  // directly would upset the count.
  Texture2D* texture = nullptr;
  BlendFactors blend;
  bool opacityTintsColour = false;
  // Either 1 or -1 as set from the property list; it multiplies displacements in stepFrame.
  std::int32_t yFlip = 1;
  PositionType positionType = PositionType::Free;
  bool paused = false;
  // Empty by default, which means the C library's rand.
  SeedSource seedSource;

private:
  bool readTextureSettings(const ValueStringMap& dictionary, const std::string& folder);
};

} // namespace engine

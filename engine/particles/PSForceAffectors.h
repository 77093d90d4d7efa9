// Affectors that change the velocity of particles: a constant force, a force swinging with a sine,
// an inverse-square pull towards the affector, an acceleration along the particle's own course, a
// whirl about an axis through the affector, and a change of speed along the velocity.
#pragma once

#include "engine/foundation/Rotation4F.h"
#include "engine/particles/PSAffector.h"
#include "engine/particles/PSDynamicAttribute.h"

#include <cstdint>

namespace engine
{

// What the linear and sine forces share: the force and how it meets the velocity.
class PSBaseForceAffector : public PSAffector
{
public:
  enum ForceApplication : std::int32_t
  {
    Average = 0,
    Add = 1,
  };

  void copySettingsTo(PSAffector& target) const override;
  void assignForceVector(const Vector3F& value) { forceVector = value; }
  void assignForceApplication(std::int32_t value) { forceApplication = value; }

  Vector3F forceVector;
  // The force over the present update (written before the particle pass).
  Vector3F scaledForce;
  std::int32_t forceApplication = Add;

protected:
  // Add: velocity += step; any other application: velocity becomes the mean of itself and the
  // force.
  void applyForce(PSParticle3D& particle, const Vector3F& step) const;
};

class PSLinearForceAffector : public PSBaseForceAffector
{
public:
  static PSLinearForceAffector* make();
  void beforeParticleUpdate(float dt) override;
  void affectParticle(PSParticle3D& particle, float dt) override;
};

class PSSineForceAffector : public PSBaseForceAffector
{
public:
  static PSSineForceAffector* make();
  void beforeParticleUpdate(float dt) override;
  void affectParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;

  void assignFrequencyMin(float value);
  void assignFrequencyMax(float value);

  // Radians; starts at 360 so the first update wraps to 0 right after it is used.
  float angle = 360.0f;
  float frequencyMin = 1.0f;
  float frequencyMax = 1.0f;
  float frequency = 1.0f;
};

class PSGravityAffector : public PSAffector
{
public:
  static PSGravityAffector* make();
  void beforeParticleUpdate(float dt) override;
  void affectParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;
  void assignGravity(float value) { gravity = value; }

  float gravity = 1.0f;
};

class PSJetAffector : public PSAffector
{
public:
  static PSJetAffector* make();
  PSJetAffector();
  ~PSJetAffector() override;
  PSJetAffector(const PSJetAffector&) = delete;
  PSJetAffector& operator=(const PSJetAffector&) = delete;

  void affectParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;
  // Takes ownership of the attribute and destroys the one held.
  void assignAcceleration(PSDynamicAttribute* attribute);
  PSDynamicAttribute* readAcceleration() const { return accelerationSource; }

  float scaledAcceleration = 0.0f;

private:
  PSDynamicAttribute* accelerationSource = nullptr;
};

class PSVortexAffector : public PSAffector
{
public:
  static PSVortexAffector* make();
  PSVortexAffector();
  ~PSVortexAffector() override;
  PSVortexAffector(const PSVortexAffector&) = delete;
  PSVortexAffector& operator=(const PSVortexAffector&) = delete;

  void beforeParticleUpdate(float dt) override;
  void affectParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;
  void assignRotationVector(const Vector3F& value) { rotationVector = value; }
  // Radians per second; takes ownership of the attribute and destroys the one held.
  void assignRotationSpeed(PSDynamicAttribute* attribute);
  PSDynamicAttribute* readRotationSpeed() const { return rotationSpeedSource; }

  Vector3F rotationVector;
  // The turn of the present update.
  Rotation4F rotation;

private:
  PSDynamicAttribute* rotationSpeedSource = nullptr;
};

class PSScaleVelocityAffector : public PSAffector
{
public:
  static PSScaleVelocityAffector* make();
  PSScaleVelocityAffector();
  ~PSScaleVelocityAffector() override;
  PSScaleVelocityAffector(const PSScaleVelocityAffector&) = delete;
  PSScaleVelocityAffector& operator=(const PSScaleVelocityAffector&) = delete;

  void affectParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;
  // Speed change per second; takes ownership of the attribute and destroys the one held.
  void assignVelocityScale(PSDynamicAttribute* attribute);
  PSDynamicAttribute* readVelocityScale() const { return velocityScaleSource; }

  bool useSystemTime = false;
  // A change that would flip the sign of any velocity component is skipped for that update.
  bool haltOnReversal = false;

private:
  PSDynamicAttribute* velocityScaleSource = nullptr;
};

void registerForceAffectorKinds(PSAffectorRegistry& registry);

} // namespace engine

// Affectors that move particles by rules other than forces: a timed sideways jitter about the
// emission position, trailing the particle processed before, following a spline by age, a timed
// random jitter, and steering towards the centre of the particles. Collision avoidance and velocity
// matching keep their radius only.
#pragma once

#include "engine/particles/PSAffector.h"
#include "engine/particles/PSPointSpline.h"

namespace engine
{

class PSLineAffector : public PSAffector
{
public:
  static PSLineAffector* make();

  // Keeps the deviation scaled by the length of the given scale; the scale factors stay.
  void applySystemScale(const Vector3F& scale) override;
  void beforeParticleUpdate(float dt) override;
  void affectParticle(PSParticle3D& particle, float dt) override;
  void afterParticleUpdate(float dt) override;
  void meetFirstParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;

  void assignMaxDeviation(float value);
  void assignEnd(const Vector3F& value) { end = value; }
  void assignTimeStep(float value) { timeStep = value; }
  void assignDrift(float value);

  float maxDeviation = 1.0f;
  float scaledMaxDeviation = 1.0f;
  Vector3F end;
  float timeSinceStep = 0.0f;
  float timeStep = 0.1f;
  float drift = 0.0f;
  float keepShare = 1.0f;
  bool stepDue = true;
  bool atFirstParticle = true;
};

class PSParticleFollower : public PSAffector
{
public:
  static PSParticleFollower* make();

  void affectParticle(PSParticle3D& particle, float dt) override;
  void meetFirstParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;
  void assignMinDistance(float value) { minDistance = value; }
  void assignMaxDistance(float value) { maxDistance = value; }

  float minDistance = 10.0f;
  float maxDistance = 3.4028200e38f;
  Vector3F lastPosition;
  bool atFirstParticle = false;
};

class PSPathFollower : public PSAffector
{
public:
  static PSPathFollower* make();

  void affectParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;
  void addPathPoint(const Vector3F& point) { path.appendPoint(point); }

  PSPointSpline path;
};

class PSRandomiser : public PSAffector
{
public:
  static PSRandomiser* make();

  void beforeParticleUpdate(float dt) override;
  void affectParticle(PSParticle3D& particle, float dt) override;
  void afterParticleUpdate(float dt) override;
  void copySettingsTo(PSAffector& target) const override;

  void assignMaxDeviationX(float value) { maxDeviation.x = value; }
  void assignMaxDeviationY(float value) { maxDeviation.y = value; }
  void assignMaxDeviationZ(float value) { maxDeviation.z = value; }
  // Also restarts the countdown at the new step.
  void assignTimeStep(float value);
  void assignRandomDirection(bool on) { randomDirection = on; }

  Vector3F maxDeviation;
  float timeSinceStep = 0.0f;
  float timeStep = 0.0f;
  // Jitter the velocity; otherwise the position (frozen particles stay).
  bool randomDirection = true;
  bool stepDue = true;
};

class PSFlockCenteringAffector : public PSAffector
{
public:
  static PSFlockCenteringAffector* make();

  void beforeParticleUpdate(float dt) override;
  void affectParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;

  Vector3F positionSum;
  Vector3F centre;
  float positionCount = 0.0f;
};

class PSCollisionAvoidanceAffector : public PSAffector
{
public:
  static PSCollisionAvoidanceAffector* make();
  void copySettingsTo(PSAffector& target) const override;
  void assignRadius(float value) { radius = value; }

  float radius = 100.0f;
};

class PSVelocityMatchingAffector : public PSAffector
{
public:
  static PSVelocityMatchingAffector* make();
  void copySettingsTo(PSAffector& target) const override;
  void assignRadius(float value) { radius = value; }

  float radius = 100.0f;
};

void registerMotionAffectorKinds(PSAffectorRegistry& registry);

} // namespace engine

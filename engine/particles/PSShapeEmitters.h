// Emitters that differ from the base only in where new particles start and, when they aim by their
// shape, where they head: inside a box, on a circle, along a line, at the emitter itself, at listed
// points, and on a sphere's surface.
#pragma once

#include "engine/particles/PSEmitter.h"

#include <cstdint>
#include <vector>

namespace engine
{

class PSBoxEmitter : public PSEmitter
{
public:
  static PSBoxEmitter* make();
  PSEmitter* clone() override;
  void copySettingsTo(PSEmitter* target) const override;
  void placeParticle(PSParticle3D* particle) override;

  void assignBoxWidth(float value);
  void assignBoxHeight(float value);
  void assignBoxDepth(float value);

  float boxHeight = 100.0f;
  float boxWidth = 100.0f;
  float boxDepth = 100.0f;
  float halfWidth = 50.0f;
  float halfHeight = 50.0f;
  float halfDepth = 50.0f;
};

class PSCircleEmitter : public PSEmitter
{
public:
  static PSCircleEmitter* make();
  PSEmitter* clone() override;
  void copySettingsTo(PSEmitter* target) const override;
  // Only rewinds the angle: the circle keeps its burst, carried fraction, timers and enabled state.
  void onSystemStarted() override;
  void placeParticle(PSParticle3D* particle) override;
  void aimParticle(PSParticle3D* particle) override;

  void assignRadius(float value) { radius = value; }
  // Radians; also the angle the next run starts from.
  void assignCircleAngle(float value);
  void assignAngleStep(float value) { angleStep = value; }
  void assignRandomAngle(bool on) { randomAngle = on; }
  // The circle's plane turns so that (0, 1, 0) becomes the normal.
  void assignNormal(const Vector3F& normal);

  float radius = 100.0f;
  float circleAngle = 0.0f;
  float startAngle = 0.0f;
  float angleStep = 0.1f;
  float circleX = 0.0f;
  float circleZ = 0.0f;
  bool randomAngle = true;
  Rotation4F circleOrientation;
  Vector3F circleNormal;
};

class PSLineEmitter : public PSEmitter
{
public:
  static PSLineEmitter* make();
  PSEmitter* clone() override;
  void copySettingsTo(PSEmitter* target) const override;
  void onSystemStarted() override;
  void applySystemScale(const Vector3F& scale) override;
  // Stepping along the line stops at its end until the next start.
  std::uint16_t countParticlesToEmit(float dt) override;
  void placeParticle(PSParticle3D* particle) override;
  void aimParticle(PSParticle3D* particle) override;

  void assignLineEnd(const Vector3F& value) { lineEnd = value; }
  void assignMaxDeviation(float value) { maxDeviation = value; }
  void assignMinIncrement(float value) { minIncrement = value; }
  void assignMaxIncrement(float value) { maxIncrement = value; }

  Vector3F lineEnd;
  Vector3F sidewaysAxis;
  float maxDeviation = 0.0f;
  float minIncrement = 0.0f;
  float maxIncrement = 0.0f;
  float distanceTravelled = 0.0f;
  bool stillOnLine = true;
  bool firstOfRun = true;
  Vector3F scaledLineEnd;
  float scaledMaxDeviation = 0.0f;
  float scaledMinIncrement = 0.0f;
  float scaledIncrementRange = 0.0f;
  float scaledLineLength = 0.0f;
};

class PSPointEmitter : public PSEmitter
{
public:
  static PSPointEmitter* make();
  PSEmitter* clone() override;
};

class PSPositionEmitter : public PSEmitter
{
public:
  static PSPositionEmitter* make();
  PSEmitter* clone() override;
  void copySettingsTo(PSEmitter* target) const override;
  void onSystemStarted() override;
  // Nothing for an empty list; in sequential mode each listed position once per run.
  std::uint16_t countParticlesToEmit(float dt) override;
  void placeParticle(PSParticle3D* particle) override;

  void addPosition(const Vector3F& value) { positionList.push_back(value); }
  void assignRandomPick(bool on) { randomPick = on; }

  std::vector<Vector3F> positionList;
  bool randomPick = true;
  std::uint64_t nextIndex = 0;
};

class PSSphereSurfaceEmitter : public PSEmitter
{
public:
  static PSSphereSurfaceEmitter* make();
  PSEmitter* clone() override;
  void copySettingsTo(PSEmitter* target) const override;
  void placeParticle(PSParticle3D* particle) override;
  void aimParticle(PSParticle3D* particle) override;

  void assignRadius(float value) { sphereRadius = value; }

  float sphereRadius = 10.0f;
  Vector3F surfaceDirection;
};

class PSEmitterRegistry;
// Enters the six shape kinds under "Box", "Circle", "Line", "Point", "Position" and "SphereSurface".
void registerShapeEmitterKinds(PSEmitterRegistry& registry);

} // namespace engine

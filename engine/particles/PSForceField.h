// A force that pushes particles along the gradient of a three-dimensional turbulence noise laid
// over a box of world space; the box may swing back and forth. The noise is computed per particle
// and frame (no grid is kept).
#pragma once

#include "engine/foundation/Vector3F.h"
#include "engine/particles/PSAffector.h"

#include <array>
#include <cstdint>

namespace engine
{

// Summed octaves of the absolute value of gradient noise on the classic improved-noise lattice.
class PSNoise3D
{
public:
  virtual ~PSNoise3D() = default;

  void initialiseNoise(std::uint16_t newOctaves, double newFrequency, double newAmplitude,
                       double newPersistence);
  // Never negative; 0 with no octaves.
  double turbulence(double x, double y, double z) const;
  // One octave of gradient noise in [-1, 1]; 0 for a coordinate that is not finite.
  double noise(double x, double y, double z) const;

  std::uint16_t octaves = 2;
  double frequency = 1.0;
  double amplitude = 1.0;
  double persistence = 1.0;

private:
  std::array<std::int32_t, 512> permutation{};
};

// Maps positions relative to the field's corner into the noise and differentiates it.
class PSForceFieldCalculationFactory
{
public:
  PSForceFieldCalculationFactory() = default;
  PSForceFieldCalculationFactory(const PSForceFieldCalculationFactory&) = delete;
  PSForceFieldCalculationFactory& operator=(const PSForceFieldCalculationFactory&) = delete;
  virtual ~PSForceFieldCalculationFactory() = default;

  virtual void generateField(std::uint32_t fieldSize, std::uint16_t newOctaves, const Vector3F& newWorldSize,
                             double newFrequency, double newAmplitude, double newPersistence) = 0;
  virtual void computeForce(const Vector3F& position, Vector3F& force, float delta) = 0;
  virtual std::uint16_t readOctaves() const { return octaves; }
  virtual void assignOctaves(std::uint16_t value);
  virtual double readFrequency() const { return frequency; }
  virtual void assignFrequency(double value);
  virtual double readAmplitude() const { return amplitude; }
  virtual void assignAmplitude(double value);
  virtual double readPersistence() const { return persistence; }
  virtual void assignPersistence(double value);
  virtual std::uint32_t readFieldSize() const { return 1; }
  // Regenerates with the present settings (unless 0); the size itself is not kept.
  virtual void assignFieldSize(std::uint32_t value);
  virtual const Vector3F& readWorldSize() const { return worldSize; }
  // Ignored for (0, 0, 0).
  virtual void assignWorldSize(const Vector3F& value);

  PSNoise3D noise;
  std::uint16_t octaves = 2;
  double frequency = 1.0;
  double amplitude = 1.0;
  double persistence = 1.0;
  Vector3F mapScale;
  Vector3F worldSize{500.0f, 500.0f, 500.0f};
  Vector3F mapPosition;

protected:
  void regenerate();
};

class PSRealTimeForceFieldCalculationFactory : public PSForceFieldCalculationFactory
{
public:
  void generateField(std::uint32_t fieldSize, std::uint16_t newOctaves, const Vector3F& newWorldSize,
                     double newFrequency, double newAmplitude, double newPersistence) override;
  // Leaves the force as the caller set it outside the unit box of the mapped position.
  void computeForce(const Vector3F& position, Vector3F& force, float delta) override;
};

// The field: its settings, its origin (the box's lowest corner) and the calculator.
class PSForceField
{
public:
  enum FieldKind : std::int32_t
  {
    RealTime = 0,
    // Keeps whatever calculator the field has.
    Matrix = 1,
  };

  PSForceField() = default;
  PSForceField(const PSForceField&) = delete;
  PSForceField& operator=(const PSForceField&) = delete;
  virtual ~PSForceField();

  // The position is the centre of the field box.
  virtual void initialiseAt(std::int32_t kind, const Vector3F& position, std::uint32_t size,
                            std::uint16_t newOctaves, double newFrequency, double newAmplitude,
                            double newPersistence, const Vector3F& newWorldSize);
  virtual void initialise(std::int32_t kind, std::uint32_t size, std::uint16_t newOctaves,
                          double newFrequency, double newAmplitude, double newPersistence,
                          const Vector3F& newWorldSize);
  virtual std::uint16_t readOctaves() const { return octaves; }
  virtual void assignOctaves(std::uint16_t value);
  virtual double readFrequency() const { return frequency; }
  virtual void assignFrequency(double value);
  virtual double readAmplitude() const { return amplitude; }
  virtual void assignAmplitude(double value);
  virtual double readPersistence() const { return persistence; }
  virtual void assignPersistence(double value);
  virtual std::uint32_t readFieldSize() const { return fieldSize; }
  virtual void assignFieldSize(std::uint32_t value);
  virtual const Vector3F& readWorldSize() const { return worldSize; }
  virtual void assignWorldSize(const Vector3F& value);

  PSForceFieldCalculationFactory* makeCalculator(std::int32_t kind);
  void assignFieldKind(std::int32_t kind);
  const Vector3F& readFieldOrigin() const { return fieldOrigin; }
  void assignFieldOrigin(const Vector3F& value) { fieldOrigin = value; }
  // (0, 0, 0) without a calculator or outside the box.
  void computeForce(const Vector3F& position, Vector3F& force, float delta);
  PSForceFieldCalculationFactory* readCalculator() const { return calculator; }

  std::uint16_t octaves = 2;
  double frequency = 1.0;
  double amplitude = 1.0;
  double persistence = 1.0;
  Vector3F worldSize{500.0f, 500.0f, 500.0f};
  std::uint32_t fieldSize = 64;
  Vector3F fieldOrigin;
  std::int32_t fieldKind = RealTime;

private:
  PSForceFieldCalculationFactory* calculator = nullptr;
};

class PSForceFieldAffector : public PSAffector
{
public:
  static PSForceFieldAffector* make();

  void onSystemStarted() override { movementTime = 0.0f; }
  void prepareForRun() override;
  void beforeParticleUpdate(float dt) override;
  void affectParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;

  // These store the value and, unless regeneration is suppressed, hand it to the field.
  void assignFieldKind(std::int32_t value);
  void assignOctaves(std::uint16_t value);
  void assignFrequency(double value);
  void assignAmplitude(double value);
  void assignPersistence(double value);
  void assignFieldSize(std::uint32_t value);
  void assignWorldSize(const Vector3F& value);
  void assignDelta(float value) { delta = value; }
  void assignScaleForce(float value) { scaleForce = value; }
  void assignDropForceX(bool on) { dropForceX = on; }
  void assignDropForceY(bool on) { dropForceY = on; }
  void assignDropForceZ(bool on) { dropForceZ = on; }
  // Movement is on while the vector is not zero / the period is above 0.
  void assignMovement(const Vector3F& value);
  void assignMovementFrequency(float value);
  void assignSuppressRegeneration(bool on) { suppressRegeneration = on; }

  PSForceField forceField;
  std::int32_t fieldKind = PSForceField::RealTime;
  float delta = 1.0f;
  Vector3F force;
  float scaleForce = 400.0f;
  std::uint16_t octaves = 2;
  double frequency = 1.0;
  double amplitude = 1.0;
  double persistence = 3.0;
  std::uint32_t fieldSize = 64;
  Vector3F worldSize{500.0f, 500.0f, 500.0f};
  bool dropForceX = false;
  bool dropForceY = false;
  bool dropForceZ = false;
  Vector3F movement{500.0f, 0.0f, 0.0f};
  bool movementEnabled = false;
  // Seconds per swing.
  float movementFrequency = 5.0f;
  float movementTime = 0.0f;
  Vector3F displacement;
  Vector3F baseOrigin;
  bool suppressRegeneration = false;
};

void registerForceFieldKind(PSAffectorRegistry& registry);

} // namespace engine

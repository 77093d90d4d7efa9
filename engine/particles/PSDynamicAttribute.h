// Numbers of script particle effects that may change with time: fixed, random between two bounds,
// curved through control points, or oscillating. Owners sample them at the system's elapsed time or
// at a particle's life fraction, and copy or clone them without knowing their kind.
#pragma once

#include "engine/foundation/Vector2F.h"
#include "engine/particles/PSPointSpline.h"
#include "engine/particles/PSRandom.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <vector>

namespace engine
{

class PSDynamicAttribute : public Ref
{
public:
  enum Kind : std::int32_t
  {
    Fixed = 0,
    Random = 1,
    Curved = 2,
    Oscillate = 3,
  };

  explicit PSDynamicAttribute(Kind value) : kind(value) {}

  virtual float valueAt(float x) = 0;
  // Copies the settings into a target of the same kind; nothing for null or another kind.
  virtual void copyInto(PSDynamicAttribute* target) const = 0;
  // A new attribute (one reference, owned by the caller) with the same settings; null when the
  // allocation fails.
  virtual PSDynamicAttribute* clone() const = 0;

  Kind readKind() const { return kind; }

  // The attribute's value at x, or the fallback when there is no attribute.
  static float sampleOr(PSDynamicAttribute* attribute, float x, float fallback)
  {
    return attribute != nullptr ? attribute->valueAt(x) : fallback;
  }

private:
  const Kind kind;
};

class PSDynamicAttributeFixed : public PSDynamicAttribute
{
public:
  PSDynamicAttributeFixed() : PSDynamicAttribute(Fixed) {}
  float valueAt(float x) override
  {
    (void)x;
    return value;
  }
  void copyInto(PSDynamicAttribute* target) const override;
  PSDynamicAttribute* clone() const override;
  virtual void assignValue(float newValue) { value = newValue; }
  float readValue() const { return value; }

private:
  float value = 0.0f;
};

// Every sample is a new draw between the bounds (which may come in either order).
class PSDynamicAttributeRandom : public PSDynamicAttribute
{
public:
  PSDynamicAttributeRandom() : PSDynamicAttribute(Random) {}
  float valueAt(float x) override;
  void copyInto(PSDynamicAttribute* target) const override;
  PSDynamicAttribute* clone() const override;
  void assignMinimum(float value) { minimum = value; }
  void assignMaximum(float value) { maximum = value; }
  float readMinimum() const { return minimum; }
  float readMaximum() const { return maximum; }
  // Draws from the given source instead of the shared engine; copies and clones keep it.
  void assignRandomSource(PSRandomSource source) { randomSource = std::move(source); }

private:
  float minimum = 0.0f;
  float maximum = 0.0f;
  PSRandomSource randomSource;
};

class PSDynamicAttributeCurved : public PSDynamicAttribute
{
public:
  enum Interpolation : std::int32_t
  {
    Linear = 0,
    Spline = 1,
  };

  PSDynamicAttributeCurved() : PSDynamicAttribute(Curved) {}
  float valueAt(float x) override;
  void copyInto(PSDynamicAttribute* target) const override;
  PSDynamicAttribute* clone() const override;
  // Appends a point (x = time, y = value); nothing is sorted until processControlPoints.
  virtual void addControlPoint(float time, float value) { controlPoints.emplace_back(time, value); }
  // Sorts the points by time, measures their range and rebuilds the spline from them.
  void processControlPoints();

  void assignInterpolation(Interpolation value) { interpolation = value; }
  Interpolation readInterpolation() const { return interpolation; }
  const std::vector<Vector2F>& readControlPoints() const { return controlPoints; }
  float readRange() const { return range; }
  const PSPointSpline& readSpline() const { return spline; }

private:
  float linearValueAt(float x) const;

  float range = 0.0f;
  PSPointSpline spline;
  Interpolation interpolation = Linear;
  std::vector<Vector2F> controlPoints;
};

class PSDynamicAttributeOscillate : public PSDynamicAttribute
{
public:
  enum WaveType : std::int32_t
  {
    Sine = 0,
    Square = 1,
  };

  PSDynamicAttributeOscillate() : PSDynamicAttribute(Oscillate) {}
  float valueAt(float x) override;
  void copyInto(PSDynamicAttribute* target) const override;
  PSDynamicAttribute* clone() const override;
  void assignWaveType(std::int32_t value) { waveType = value; }
  void assignFrequency(float value) { frequency = value; }
  void assignPhase(float value) { phase = value; }
  void assignBase(float value) { base = value; }
  void assignAmplitude(float value) { amplitude = value; }
  std::int32_t readWaveType() const { return waveType; }
  float readFrequency() const { return frequency; }
  float readPhase() const { return phase; }
  float readBase() const { return base; }
  float readAmplitude() const { return amplitude; }

private:
  std::int32_t waveType = Sine;
  float frequency = 1.0f;
  float phase = 0.0f;
  float base = 0.0f;
  float amplitude = 1.0f;
};

} // namespace engine

// Affectors that change how particles look rather than where they go: colour over life, size over
// time, texture frame stepping, texture spin, orientation spin, and turning each particle towards
// the one processed before it.
#pragma once

#include "engine/particles/PSAffector.h"
#include "engine/particles/PSDynamicAttribute.h"

#include <cstdint>
#include <map>

namespace engine
{

// Colours particles from keys placed along their life. Two neighbouring keys are blended linearly,
// and the operation decides whether the emission colour takes part.
class PSColorAffector : public PSAffector
{
public:
  enum ColourOperation : std::int32_t
  {
    // Key colour times emission colour, component by component: 0.5 on 0.8 gives 0.4.
    Multiply = 0,
    Set = 1,
  };

  static PSColorAffector* make();
  void affectParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;

  // Inserts the colour at the life fraction, or replaces the one at an equal time.
  void addTimeColour(float time, const Vector4F& colour) { timeColours[time] = colour; }
  void assignColourOperation(const std::int32_t& value) { colourOperation = value; }

  // Keyed by life fraction. The lookup relies on the map's ascending order.
  std::map<float, Vector4F> timeColours;
  // Kept as a plain integer; a value other than Set is treated as Multiply.
  std::int32_t colourOperation = Set;
};

// Grows or shrinks particles over time, either by one rate for all three axes or by a rate per
// axis. It owns its four attributes.
class PSScaleAffector : public PSAffector
{
public:
  static PSScaleAffector* make();
  PSScaleAffector();
  ~PSScaleAffector() override;
  // A memberwise copy would leave two owners of the same attributes; copySettingsTo is the way to
  // duplicate one.
  PSScaleAffector(const PSScaleAffector&) = delete;
  PSScaleAffector& operator=(const PSScaleAffector&) = delete;
  void affectParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;

  // Each takes ownership of the attribute (size change per second) and marks it given.
  void assignScaleX(PSDynamicAttribute* attribute);
  void assignScaleY(PSDynamicAttribute* attribute);
  void assignScaleZ(PSDynamicAttribute* attribute);
  void assignScaleXYZ(PSDynamicAttribute* attribute);
  PSDynamicAttribute* readScaleX() const { return scaleX; }
  PSDynamicAttribute* readScaleY() const { return scaleY; }
  PSDynamicAttribute* readScaleZ() const { return scaleZ; }
  PSDynamicAttribute* readScaleXYZ() const { return scaleXYZ; }

  bool scaleXGiven = false;
  bool scaleYGiven = false;
  bool scaleZGiven = false;
  // Takes precedence over the three flags above.
  bool scaleXYZGiven = false;
  // Chooses where the curves are read: at the system time, or at the particle's life fraction when
  // off.
  bool useSystemTime = false;

private:
  PSDynamicAttribute* scaleX = nullptr;
  PSDynamicAttribute* scaleY = nullptr;
  PSDynamicAttribute* scaleZ = nullptr;
  PSDynamicAttribute* scaleXYZ = nullptr;
};

// Steps particles through a range of texture frames, timed either by one clock for all or by a
// share of each particle's life.
class PSTextureAnimator : public PSAffector
{
public:
  enum AnimationKind : std::int32_t
  {
    // Jumps from the last frame back to the first.
    Loop = 0,
    // Runs to the last frame and back again, turning at both ends.
    UpDown = 1,
    // Picks a new frame from the range at each step.
    Random = 2,
  };

  static PSTextureAnimator* make();
  void setUpEmittedParticle(PSParticle3D& particle) override;
  void beforeParticleUpdate(float dt) override;
  void affectParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;

  // One step for every particle at once, instead of each particle's share of its life.
  void assignFrameTimeStep(float value)
  {
    frameTimeStep = value;
    sharedTimeStep = true;
  }
  void assignAnimationKind(std::int32_t value) { animationKind = value; }
  void assignFrameStart(std::uint16_t value) { frameStart = value; }
  void assignFrameEnd(std::uint16_t value) { frameEnd = value; }
  void assignRandomStart(bool on) { randomStart = on; }

  // Used only while sharedTimeStep is on.
  float frameTimeStep = 0.0f;
  // Time on the shared clock not yet spent on a frame step.
  float timeSinceFrame = 0.0f;
  bool randomStart = true;
  bool sharedTimeStep = false;
  // Holds for one update: beforeParticleUpdate recomputes it each time in shared timing.
  bool frameDue = false;
  std::int32_t animationKind = Loop;
  std::uint16_t frameStart = 0;
  // Inclusive, so 0 to 3 means four frames.
  std::uint16_t frameEnd = 0;

private:
  std::uint16_t randomFrame() const;
  void advanceFrame(PSParticle3D& particle) const;
};

// Turns a particle's texture by an angle in radians, starting from a sampled angle and adding
// speed times dt in each update.
class PSTextureRotator : public PSAffector
{
public:
  static PSTextureRotator* make();
  PSTextureRotator();
  ~PSTextureRotator() override;
  PSTextureRotator(const PSTextureRotator&) = delete;
  PSTextureRotator& operator=(const PSTextureRotator&) = delete;
  void setUpEmittedParticle(PSParticle3D& particle) override;
  void affectParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;

  void assignUseOwnSpinSpeed(bool on) { useOwnSpinSpeed = on; }
  void assignInitialSpin(PSDynamicAttribute* attribute);
  void assignSpinSpeed(PSDynamicAttribute* attribute);
  PSDynamicAttribute* readInitialSpin() const { return initialSpinSource; }
  PSDynamicAttribute* readSpinSpeed() const { return spinSpeedSource; }

  // On: the speed sampled at emission lasts for life. Off: the speed follows the curve at the
  // current age.
  bool useOwnSpinSpeed = false;
  // The step of the particle handled last, overwritten by the next one, so it says nothing about
  // the others.
  float scaledSpinSpeed = 0.0f;
  const float fullTurn = 6.2831855f;

private:
  PSDynamicAttribute* initialSpinSource = nullptr;
  PSDynamicAttribute* spinSpeedSource = nullptr;
};

// Spins a particle's orientation about an axis, one common to all or a random one per particle.
class PSGeometryRotator : public PSAffector
{
public:
  static PSGeometryRotator* make();
  PSGeometryRotator();
  ~PSGeometryRotator() override;
  PSGeometryRotator(const PSGeometryRotator&) = delete;
  PSGeometryRotator& operator=(const PSGeometryRotator&) = delete;
  void setUpEmittedParticle(PSParticle3D& particle) override;
  void affectParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;

  void assignSpinAxis(const Vector3F& axis)
  {
    commonSpinAxis = axis;
    // Without this flag the axis would be ignored, and new particles would draw their own.
    commonSpinAxisGiven = true;
  }
  void assignSpinSpeed(PSDynamicAttribute* attribute);
  void assignUseOwnSpinSpeed(bool on) { useOwnSpinSpeed = on; }
  PSDynamicAttribute* readSpinSpeed() const { return spinSpeedSource; }

  float scaledSpinSpeed = 0.0f;
  bool useOwnSpinSpeed = false;
  // Scratch rotation of the current step, rebuilt for each particle; not a setting and not copied.
  Rotation4F spin;
  Vector3F commonSpinAxis;
  bool commonSpinAxisGiven = false;

private:
  PSDynamicAttribute* spinSpeedSource = nullptr;
};

// Turns each particle along the line between it and the particle handled before it, which makes
// the particles read as links of a chain.
class PSAlignAffector : public PSAffector
{
public:
  static PSAlignAffector* make();
  void meetFirstParticle(PSParticle3D& particle, float dt) override;
  void affectParticle(PSParticle3D& particle, float dt) override;
  void copySettingsTo(PSAffector& target) const override;

  void assignResize(bool on) { resize = on; }

  // Also sets the height to the distance between the two particles, so that it spans the gap.
  bool resize = false;
  // Valid only during one update.
  PSParticle3D* previousParticle = nullptr;
};

class PSAffectorRegistry;
// Enters "Align", "Colour", "GeometryRotator", "Scale", "TextureAnimator" and "TextureRotator".
void registerAppearanceAffectorKinds(PSAffectorRegistry& registry);

} // namespace engine

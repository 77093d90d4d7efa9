// Force affectors and the noise force field: forces added and averaged, the sine force's
// frequency draws, gravity, jets, vortices, velocity scaling, the field's box, octaves, dropped
// axes, swinging origin and the suppression of regeneration while a script is read.
#include "engine/particles/PSForceAffectors.h"
#include "engine/particles/PSForceField.h"
#include "engine/particles/PSParticleSystem3D.h"

#include "tests/engine/particles/ParticleDirectorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace psforce_test
{

using engine::PSAffector;
using engine::PSParticle3D;
using engine::PSParticleSystem3D;
using engine::Vector3F;

// Each call returns a new heap attribute that is passed straight to an affector's assign call; no
// test deletes it.
engine::PSDynamicAttribute* fixedValue(float value)
{
  auto* attribute = new engine::PSDynamicAttributeFixed();
  attribute->assignValue(value);
  return attribute;
}

// Compares axis by axis, so a failure shows which axis is off. It is reported inside this helper,
// not at the calling line.
void expectVector(const Vector3F& actual, const Vector3F& expected, float tolerance = 1e-5f)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class PSForceAffectors : public particletest::ParticleDirectorFixture
{
protected:
  // A technique holding the affector, with a random source that counts its draws.
  PSParticleSystem3D* attach(PSAffector* affector)
  {
    // Affectors that draw random numbers or read the technique's speed factor need this
    // attachment. Tests of the other kinds call the affector directly without a technique.
    PSParticleSystem3D* technique = PSParticleSystem3D::make();
    technique->assignRandomSource(
        [this]()
        {
          // Counting lets a test prove that no number was drawn. The value returned is half of the
          // 32-bit range, so a draw scaled to 0..1 is 0.5 and the results can be worked out by
          // hand.
          ++draws;
          return 0x80000000u;
        });
    technique->attachAffector(affector);
    return technique;
  }

  int draws = 0;
};

TEST_F(PSForceAffectors, RegistryMakesEveryForceKindByItsTypeName)
{
  auto& registry = engine::PSAffectorRegistry::singleton();
  EXPECT_NE(dynamic_cast<engine::PSLinearForceAffector*>(registry.makeAffector("LinearForce")), nullptr);
  EXPECT_NE(dynamic_cast<engine::PSSineForceAffector*>(registry.makeAffector("SineForce")), nullptr);
  EXPECT_NE(dynamic_cast<engine::PSGravityAffector*>(registry.makeAffector("Gravity")), nullptr);
  EXPECT_NE(dynamic_cast<engine::PSJetAffector*>(registry.makeAffector("Jet")), nullptr);
  EXPECT_NE(dynamic_cast<engine::PSVortexAffector*>(registry.makeAffector("Vortex")), nullptr);
  EXPECT_NE(dynamic_cast<engine::PSScaleVelocityAffector*>(registry.makeAffector("ScaleVelocity")), nullptr);
  EXPECT_NE(dynamic_cast<engine::PSForceFieldAffector*>(registry.makeAffector("ForceField")), nullptr);
  EXPECT_EQ(registry.makeAffector("ForceField")->factoryKey, "ForceField");
  // An unknown name and a known one in the wrong case must both give null.
  EXPECT_EQ(registry.makeAffector("Dummy01"), nullptr);
  EXPECT_EQ(registry.makeAffector("gravity"), nullptr);
}

TEST_F(PSForceAffectors, LinearForceAddsOverTheFrameOrAveragesWithoutTime)
{
  auto* force = engine::PSLinearForceAffector::make();
  force->assignForceVector(Vector3F(0, -10, 0));
  PSParticle3D p;
  p.velocity = Vector3F(1, 2, 3);
  // The frame's work comes first, then the work on a particle. At -10 over half a second the push
  // is -5, which takes y from 2 to -3.
  force->beforeParticleUpdate(0.5f);
  force->affectParticle(p, 0.5f);
  expectVector(p.velocity, Vector3F(1, -3, 3));

  // Grow-with-age weighting scales the added force by the life fraction.
  force->ageWeighting = PSAffector::GrowWithAge;
  p.velocity = Vector3F();
  p.lifeFraction = 0.25f;
  // The frame's push of -5 times the life fraction of 0.25 gives -1.25.
  force->affectParticle(p, 0.5f);
  expectVector(p.velocity, Vector3F(0, -1.25f, 0));

  // Averaging takes the mean of velocity and force, here (10 - 10) / 2 = 0. The three frame times
  // differ widely to show that time has no part in it.
  force->assignForceApplication(engine::PSBaseForceAffector::Average);
  for (float dt : {0.01f, 0.5f, 3.0f})
  {
    PSParticle3D q;
    q.velocity = Vector3F(0, 10, 0);
    force->beforeParticleUpdate(dt);
    force->affectParticle(q, dt);
    expectVector(q.velocity, Vector3F(0, 0, 0));
  }
}

TEST_F(PSForceAffectors, SineForceUsesTheStartAngleOnceAndDrawsOnlyForAFrequencyRange)
{
  auto* sine = engine::PSSineForceAffector::make();
  attach(sine);
  sine->assignForceVector(Vector3F(2, 0, 0));
  sine->beforeParticleUpdate(0.1f);
  // The start angle of 360 goes into the sine as radians, after the frame's 0.1 has been added.
  // The update then sets the angle to zero, so this start value serves just once.
  EXPECT_NEAR(sine->scaledForce.x, 2.0f * 0.1f * std::sin(360.1f), 1e-5f);
  EXPECT_EQ(sine->angle, 0.0f);
  PSParticle3D p;
  sine->affectParticle(p, 0.1f);
  EXPECT_FLOAT_EQ(p.velocity.x, sine->scaledForce.x);

  for (int i = 0; i < 500; ++i)
    sine->beforeParticleUpdate(0.1f);
  // Without a range of frequencies there is nothing to choose, so 500 updates must leave the
  // random source untouched.
  EXPECT_EQ(draws, 0);

  // The maximum goes in first and becomes the current frequency. A minimum of 2 below it changes
  // the range and leaves the frequency at 4.
  sine->assignFrequencyMax(4.0f);
  sine->assignFrequencyMin(2.0f);
  EXPECT_EQ(sine->frequency, 4.0f);
  // A minimum above the maximum becomes the frequency at once.
  sine->assignFrequencyMin(5.0f);
  EXPECT_EQ(sine->frequency, 5.0f);
  sine->assignFrequencyMin(2.0f);
  // This is just below a full turn of about 6.283, so the next update passes it, and that is the
  // moment when a new frequency is drawn.
  sine->angle = 6.2f;
  sine->beforeParticleUpdate(0.1f);
  EXPECT_EQ(draws, 1);
  // The drawn 0.5 lands halfway between the minimum of 2 and the maximum of 4, which gives 3. The
  // earlier minimum of 5 did not move the maximum.
  EXPECT_FLOAT_EQ(sine->frequency, 2.0f + 2.0f * 0.5f);
}

TEST_F(PSForceAffectors, GravityPullsByTheInverseSquareAndIgnoresAParticleAtItsCentre)
{
  auto* gravity = engine::PSGravityAffector::make();
  PSParticleSystem3D* technique = attach(gravity);
  gravity->beforeParticleUpdate(0.1f);
  PSParticle3D p;
  p.position = Vector3F(2, 0, 0);
  gravity->affectParticle(p, 0.1f);
  // d = (-2, 0, 0), k = 1 / 4.
  expectVector(p.velocity, Vector3F(-2 * 0.25f * 0.1f, 0, 0));

  technique->assignSpeedFactor(2.0f);
  gravity->assignGravity(3.0f);
  p.velocity = Vector3F();
  // The speed factor of 2 and the mass of 0.5 multiply to 1, so the expected push differs from the
  // first one only by the gravity of 3: -0.05 becomes -0.15.
  p.particleMass = 0.5f;
  gravity->affectParticle(p, 0.1f);
  expectVector(p.velocity, Vector3F(-2 * 0.25f * 0.1f * 3.0f, 0, 0));

  // Left at its default position, this particle sits at the affector's centre. The distance there
  // is zero and cannot be divided by, so its velocity has to stay as it was.
  PSParticle3D atCentre;
  atCentre.velocity = Vector3F(1, 1, 1);
  gravity->affectParticle(atCentre, 0.1f);
  expectVector(atCentre.velocity, Vector3F(1, 1, 1));
}

TEST_F(PSForceAffectors, JetStartsAParticleAtRestAlongItsEmissionDirection)
{
  auto* jet = engine::PSJetAffector::make();
  jet->assignAcceleration(fixedValue(2.0f));
  PSParticle3D rest;
  rest.emissionDirection = Vector3F(0, 1, 0);
  // An acceleration of 2 over half a second adds a speed of 1. A particle at rest has no heading
  // of its own, so its emission direction is used; the moving one below speeds up along its
  // velocity.
  jet->affectParticle(rest, 0.5f);
  expectVector(rest.velocity, Vector3F(0, 1, 0));
  PSParticle3D moving;
  moving.velocity = Vector3F(1, 0, 0);
  jet->affectParticle(moving, 0.5f);
  expectVector(moving.velocity, Vector3F(2, 0, 0));

  jet->assignAcceleration(fixedValue(0.0f));
  jet->affectParticle(moving, 0.5f);
  expectVector(moving.velocity, Vector3F(2, 0, 0));

  // A copy holds its own attribute of the same value.
  auto* copy = engine::PSJetAffector::make();
  jet->assignAcceleration(fixedValue(3.0f));
  jet->copySettingsTo(*copy);
  ASSERT_NE(copy->readAcceleration(), nullptr);
  // The pointers must differ although the values agree: each affector keeps an attribute of its
  // own, so replacing one does not change the other.
  EXPECT_NE(copy->readAcceleration(), jet->readAcceleration());
  EXPECT_EQ(copy->readAcceleration()->valueAt(0.0f), 3.0f);
}

TEST_F(PSForceAffectors, VortexTurnsAQuarterAboutItsAxisInOneSecond)
{
  auto* vortex = engine::PSVortexAffector::make();
  attach(vortex);
  vortex->assignRotationVector(Vector3F(0, 1, 0));
  vortex->assignRotationSpeed(fixedValue(std::numbers::pi_v<float> / 2.0f));
  vortex->localPosition = Vector3F(0, 0, 0);
  PSParticle3D p;
  p.position = Vector3F(1, 0, 0);
  p.velocity = Vector3F(1, 0, 0);
  PSParticle3D frozen;
  frozen.position = Vector3F(1, 0, 0);
  frozen.frozen = true;
  // A quarter turn per second in ten steps of 0.1 is 9 degrees a step. Small steps show that the
  // turns add up without drift in position, velocity or orientation.
  for (int i = 0; i < 10; ++i)
  {
    // One call per step serves both particles that follow, the moving and the frozen one.
    vortex->beforeParticleUpdate(0.1f);
    vortex->affectParticle(p, 0.1f);
    vortex->affectParticle(frozen, 0.1f);
  }
  // A quarter turn about +y takes +x to -z.
  expectVector(p.position, Vector3F(0, 0, -1));
  expectVector(p.velocity, Vector3F(0, 0, -1));
  // The orientation turned with it: it now takes x to -z.
  engine::Matrix4F m;
  engine::Matrix4F::buildFromRotation(p.orientation, m);
  Vector3F turned;
  m.transformDirection(Vector3F(1, 0, 0), turned);
  expectVector(turned, Vector3F(0, 0, -1));
  // The frozen particle was passed in on every step and has not moved.
  expectVector(frozen.position, Vector3F(1, 0, 0));
}

TEST_F(PSForceAffectors, ScaleVelocityChangesSpeedAlongTheVelocityAndCanHaltOnReversal)
{
  struct Case
  {
    float scale;
    bool halt;
    Vector3F expected;
  };
  // The speed starts at 1 and changes by the scale times 0.1. A scale of 3 gives 1.3, and -30
  // gives -2, a reversal. With halting on, that reversal is refused and the velocity stays as it
  // was, not zero. A scale of -5 gives 0.5, which is no reversal, so halting has no effect.
  const Case cases[] = {
      {3.0f, false, Vector3F(1.3f * 0.6f, 1.3f * 0.8f, 0)},
      {-30.0f, false, Vector3F(-2.0f * 0.6f, -2.0f * 0.8f, 0)},
      {-30.0f, true, Vector3F(0.6f, 0.8f, 0)},
      {-5.0f, true, Vector3F(0.5f * 0.6f, 0.5f * 0.8f, 0)},
  };
  for (const Case& c : cases)
  {
    auto* scale = engine::PSScaleVelocityAffector::make();
    scale->assignVelocityScale(fixedValue(c.scale));
    scale->haltOnReversal = c.halt;
    PSParticle3D p;
    p.velocity = Vector3F(0.6f, 0.8f, 0);
    scale->affectParticle(p, 0.1f);
    expectVector(p.velocity, c.expected);
  }
  // A particle at rest has no direction and stays at rest (no not-a-number).
  auto* scale = engine::PSScaleVelocityAffector::make();
  PSParticle3D rest;
  scale->affectParticle(rest, 0.1f);
  expectVector(rest.velocity, Vector3F(0, 0, 0));
}

// Force field.

TEST_F(PSForceAffectors, TurbulenceIsNeverNegativeAndZeroWithoutOctaves)
{
  engine::PSNoise3D noise;
  noise.initialiseNoise(3, 1.0, 1.0, 0.5);
  double largest = 0.0;
  for (int i = 0; i < 400; ++i)
  {
    // The steps and offsets keep the samples away from whole coordinates, where the noise is zero.
    const double x = i * 0.137 - 20.0;
    const double t = noise.turbulence(x, x * 0.5 + 0.3, -x * 0.25 + 0.7);
    EXPECT_GE(t, 0.0);
    largest = std::max(largest, t);
  }
  // A field that was zero throughout would pass the check in the loop, so one sample has to be
  // clearly above zero.
  EXPECT_GT(largest, 0.05);
  // The reference lattice's value at a published point (any slip in the permutation table or the
  // gradients changes it).
  EXPECT_NEAR(noise.noise(3.14, 42.0, 7.0), 0.13691995878400012, 1e-12);
  // The lattice repeats every 256 cells and whole coordinates lie on zero gradients.
  EXPECT_NEAR(noise.noise(1.3, 2.7, 3.1), noise.noise(257.3, 2.7, 3.1), 1e-9);
  EXPECT_EQ(noise.noise(4.0, 5.0, 6.0), 0.0);
  // Far and non-finite coordinates do not overflow the lattice.
  EXPECT_GE(noise.turbulence(1e30, -1e30, 3.5), 0.0);
  // A coordinate that is not a number has no cell in the lattice; the result is defined as zero
  // and does not spread the not-a-number.
  EXPECT_EQ(noise.noise(std::nan(""), 0.5, 0.5), 0.0);
  // With no octaves the sum has no terms, so the turbulence is exactly zero.
  noise.initialiseNoise(0, 1.0, 1.0, 0.5);
  EXPECT_EQ(noise.turbulence(0.3, 0.4, 0.5), 0.0);
}

TEST_F(PSForceAffectors, TheCalculatorPushesOnlyInsideItsBoxFacesIncluded)
{
  engine::PSRealTimeForceFieldCalculationFactory calculator;
  calculator.generateField(1, 2, Vector3F(10, 10, 10), 1.0, 1.0, 1.0);
  // Outside the box the force is left untouched, not set to zero. The odd start value tells "not
  // written" apart from a push that happens to be small.
  const Vector3F sentinel(7, 7, 7);
  struct Case
  {
    Vector3F position;
    bool pushed;
  };
  // The box runs from 0 to 10 on each axis with both faces inside. A coordinate that is not a
  // number fails the comparisons and therefore counts as outside.
  const Case cases[] = {
      {Vector3F(3.3f, 4.1f, 6.7f), true},   {Vector3F(10.0f, 4.1f, 6.7f), true},
      {Vector3F(0.0f, 4.1f, 6.7f), true},   {Vector3F(10.5f, 4.1f, 6.7f), false},
      {Vector3F(3.3f, -0.1f, 6.7f), false}, {Vector3F(3.3f, 4.1f, std::nanf("")), false},
  };
  for (const Case& c : cases)
  {
    Vector3F force = sentinel;
    calculator.computeForce(c.position, force, 0.1f);
    EXPECT_EQ(force.x != 7.0f || force.y != 7.0f || force.z != 7.0f, c.pushed)
        << c.position.x << " " << c.position.y;
  }

  // A zero world size is ignored by the setter; generating with it keeps the map scale.
  calculator.assignWorldSize(Vector3F(0, 0, 0));
  expectVector(calculator.readWorldSize(), Vector3F(10, 10, 10));
  // Generating takes the zero size as given, but a scale of 1 / 0 would be useless, so the earlier
  // scale of 1 / 10 is kept.
  calculator.generateField(1, 2, Vector3F(0, 0, 0), 1.0, 1.0, 1.0);
  expectVector(calculator.readWorldSize(), Vector3F(0, 0, 0));
  expectVector(calculator.mapScale, Vector3F(0.1f, 0.1f, 0.1f));
}

TEST_F(PSForceAffectors, FieldAffectorPushesInsideItsBoxOnlyAndHonoursOctavesAndDroppedAxes)
{
  auto* field = engine::PSForceFieldAffector::make();
  field->assignWorldSize(Vector3F(10, 10, 10));
  field->prepareForRun();
  // The field is centred on the affector: a size of 10 puts its lower corner at -5. The particle
  // at x = 6 below is therefore just outside.
  expectVector(field->forceField.readFieldOrigin(), Vector3F(-5, -5, -5));
  PSParticle3D outside;
  outside.position = Vector3F(6, 0, 0);
  field->affectParticle(outside, 0.1f);
  expectVector(outside.velocity, Vector3F(0, 0, 0));

  bool anyPush = false;
  field->assignDropForceY(true);
  for (int i = 0; i < 20; ++i)
  {
    PSParticle3D p;
    // The 20 points run from (-4, 1.3, 0.7) to about (3.8, -2.5, 2.6), all within 5 of the centre,
    // so none of them is missed for being outside the box.
    p.position = Vector3F(-4.0f + i * 0.41f, 1.3f - i * 0.2f, 0.7f + i * 0.1f);
    field->affectParticle(p, 0.1f);
    EXPECT_EQ(p.velocity.y, 0.0f);
    // Single points may get almost no push, so one clear push among the 20 is enough.
    anyPush |= p.velocity.x != 0.0f || p.velocity.z != 0.0f;
  }
  EXPECT_TRUE(anyPush);

  // This takes effect without a second preparation: the same points that were pushed before now
  // get nothing.
  field->assignOctaves(0);
  for (int i = 0; i < 20; ++i)
  {
    PSParticle3D p;
    p.position = Vector3F(-4.0f + i * 0.41f, 1.3f - i * 0.2f, 0.7f + i * 0.1f);
    field->affectParticle(p, 0.1f);
    expectVector(p.velocity, Vector3F(0, 0, 0));
  }
}

TEST_F(PSForceAffectors, FieldOriginSwingsWithTheMovementUnlessTheFrameIsLongerThanThePeriod)
{
  auto* field = engine::PSForceFieldAffector::make();
  field->assignMovementFrequency(5.0f);
  EXPECT_TRUE(field->movementEnabled);
  field->prepareForRun();
  const Vector3F base = field->forceField.readFieldOrigin();
  // With a value of 5 the swing takes 5 seconds. After 1.25 seconds it is a quarter through and at
  // its peak of +500; 2.5 seconds later, at 3.75, it is at the opposite peak.
  field->beforeParticleUpdate(1.25f);
  EXPECT_NEAR(field->forceField.readFieldOrigin().x, base.x + 500.0f, 1e-2f);
  field->beforeParticleUpdate(2.5f);
  EXPECT_NEAR(field->forceField.readFieldOrigin().x, base.x - 500.0f, 1e-2f);
  const Vector3F before = field->forceField.readFieldOrigin();
  // A frame of 6 seconds is longer than the whole period, so the origin is left where it was.
  field->beforeParticleUpdate(6.0f);
  expectVector(field->forceField.readFieldOrigin(), before);
  field->onSystemStarted();
  EXPECT_EQ(field->movementTime, 0.0f);

  // A movement of zero length switches the swinging off again, just as setting the frequency had
  // switched it on.
  field->assignMovement(Vector3F(0, 0, 0));
  EXPECT_FALSE(field->movementEnabled);
}

TEST_F(PSForceAffectors, SuppressedSettingsReachTheFieldOnlyAtPreparation)
{
  auto* field = engine::PSForceFieldAffector::make();
  // The first preparation builds the calculator from the default settings, which gives the later
  // checks an old state to compare with.
  field->prepareForRun();
  field->assignSuppressRegeneration(true);
  field->assignOctaves(5);
  field->assignFrequency(0.25);
  // Lifting the suppression does not pass on what was set meanwhile, so the field and its noise
  // still have the 2 octaves from the first preparation.
  field->assignSuppressRegeneration(false);
  EXPECT_EQ(field->forceField.readOctaves(), 2);
  EXPECT_EQ(field->forceField.readCalculator()->noise.octaves, 2);
  // With suppression off, a setting goes straight through to the noise.
  field->assignAmplitude(2.0);
  EXPECT_EQ(field->forceField.readCalculator()->noise.amplitude, 2.0);
  // Preparing again hands over the octaves and the frequency that had been held back.
  field->prepareForRun();
  EXPECT_EQ(field->forceField.readCalculator()->noise.octaves, 5);
  EXPECT_EQ(field->forceField.readCalculator()->noise.frequency, 0.25);

  // The matrix kind keeps the calculator it has, and makes a working one when there is none.
  engine::PSForceFieldCalculationFactory* before = field->forceField.readCalculator();
  field->assignFieldKind(engine::PSForceField::Matrix);
  EXPECT_EQ(field->forceField.readCalculator(), before);
  // This field has no calculator to keep, so asking for the matrix kind has to produce one.
  engine::PSForceField fresh;
  EXPECT_NE(fresh.makeCalculator(engine::PSForceField::Matrix), nullptr);
}

} // namespace psforce_test

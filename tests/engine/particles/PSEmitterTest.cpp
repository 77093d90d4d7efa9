// Emitters of script techniques: the emission count (rate carry, bursts, active and pause
// periods, the recorded start state), the set-up of each particle field, copies, the registry, and
// where each shape kind places and aims its particles.
#include "engine/particles/PSEmitter.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSShapeEmitters.h"

#include "tests/engine/particles/ParticleDirectorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <set>
#include <vector>

namespace psemitter_test
{

using engine::PSDynamicAttribute;
using engine::PSEmitter;
using engine::PSParticle3D;
using engine::PSParticleSystem3D;
using engine::Vector3F;
using engine::Vector4F;

// The attribute is a bare heap pointer that goes straight into an assign call, and no test deletes
// it. Each call makes a new one, so two setters do not end up with the same attribute.
PSDynamicAttribute* fixed(float value)
{
  auto* attribute = new engine::PSDynamicAttributeFixed();
  attribute->assignValue(value);
  return attribute;
}

// The ends may be equal. between(30, 30) gives an attribute of the random kind whose value is
// still certain, which lets a test tell the kind of attribute from the spread of its values.
PSDynamicAttribute* between(float low, float high)
{
  auto* attribute = new engine::PSDynamicAttributeRandom();
  attribute->assignMinimum(low);
  attribute->assignMaximum(high);
  return attribute;
}

// Folds the error of three axes into one length, so a vector is compared by asking for a distance
// near zero and the tolerance bounds the whole error, not one axis.
float distance(const Vector3F& a, const Vector3F& b)
{
  const Vector3F d(a.x - b.x, a.y - b.y, a.z - b.z);
  return std::sqrt(d.dotWith(d));
}

// Gives each test a fresh particle system whose random draws come from a generator with a fixed
// seed, so tests that sample hundreds of particles see the same sequence on each run.
class PSEmitterTest : public particletest::ParticleDirectorFixture
{
protected:
  // The base fixture is set up before the system exists, and TearDown goes the other way round:
  // the system's reference is dropped first, then the base is torn down.
  void SetUp() override
  {
    ParticleDirectorFixture::SetUp();
    system = PSParticleSystem3D::make();
    system->addReference();
    // The lambda holds a pointer to the fixture and draws from its generator. The fixture
    // therefore has to outlive any draw the system makes, which holds because TearDown drops the
    // reference before the members are destroyed.
    system->assignRandomSource([this] { return static_cast<std::uint32_t>(engine32()); });
  }
  void TearDown() override
  {
    system->dropReference();
    ParticleDirectorFixture::TearDown();
  }

  // Hands back the pointer with its concrete type, so a test can make, attach and keep a shape
  // emitter in one expression and still reach the setters of that shape.
  template <typename T> T* attach(T* emitter)
  {
    system->attachEmitter(emitter);
    return emitter;
  }

  // Every call moves the emitter's own clock and carry forward, so a second use on the same
  // emitter continues where the first stopped. Some tests call it for that effect alone and drop
  // the result.
  std::vector<int> counts(PSEmitter* emitter, float dt, int updates)
  {
    std::vector<int> out;
    for (int i = 0; i < updates; ++i)
    {
      out.push_back(emitter->countParticlesToEmit(dt));
    }
    return out;
  }

  // Sets up n particles on the emitter and hands each to the check.
  template <typename Check> void emitEach(PSEmitter* emitter, int n, Check check)
  {
    for (int i = 0; i < n; ++i)
    {
      // A new particle for each pass keeps values written by the previous set-up from hiding a
      // field that this one failed to write.
      PSParticle3D particle;
      emitter->setUpEmittedParticle(&particle);
      check(particle);
    }
  }

  // Google Test builds a new fixture for each test, so the sequence restarts from the seed and
  // does not depend on which tests ran before.
  std::mt19937 engine32{1234};
  PSParticleSystem3D* system = nullptr;
};

TEST_F(PSEmitterTest, RateCarriesItsFractionAcrossUpdates)
{
  PSEmitter* emitter = attach(engine::PSPointEmitter::make());
  emitter->assignRate(fixed(10.0f));
  emitter->onSystemStarted();
  // A rate of 10 over 0.05 seconds is worth 0.5 particles. The first update emits none and keeps
  // 0.5, the second reaches 1.0, emits one and keeps nothing, and so the pattern repeats.
  EXPECT_EQ(counts(emitter, 0.05f, 8), (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}));
}

TEST_F(PSEmitterTest, BurstComesOncePerStart)
{
  PSEmitter* emitter = attach(engine::PSPointEmitter::make());
  emitter->assignRate(fixed(25.0f));
  emitter->assignBurstMode(true);
  emitter->onSystemStarted();
  // In burst mode the rate is the count itself and is not multiplied by time: 25 come out at once,
  // where a steady rate of 25 would give 2.5 for this update. Later updates of the same run give
  // nothing.
  EXPECT_EQ(counts(emitter, 0.1f, 3), (std::vector<int>{25, 0, 0}));
  // The run is ended and started again, which arms the burst a second time.
  emitter->finishRun();
  emitter->onSystemStarted();
  EXPECT_EQ(counts(emitter, 0.1f, 2), (std::vector<int>{25, 0}));
}

TEST_F(PSEmitterTest, ActiveAndPausePeriodsAlternate)
{
  PSEmitter* emitter = attach(engine::PSPointEmitter::make());
  // Ten per second over half a second is exactly 5, so no fraction is carried and a 5 or a 0 in
  // the list shows only whether the emitter was active.
  emitter->assignRate(fixed(10.0f));
  emitter->assignActiveTime(fixed(2.0f));
  emitter->assignPauseTime(fixed(1.0f));
  emitter->onSystemStarted();
  // The update in which the period runs out still emits; the one after the pause ran out re-arms
  // the period and the next update emits again.
  EXPECT_EQ(counts(emitter, 0.5f, 10), (std::vector<int>{5, 5, 5, 5, 0, 0, 5, 5, 5, 5}));
  // Updates 7 to 10 used up the second active period of 2 seconds, so the emitter is disabled
  // again at this point. Exhausted is a stronger state, meant for an emitter that no pause will
  // bring back.
  EXPECT_FALSE(emitter->readEnabled());
  EXPECT_FALSE(emitter->readExhausted()) << "a pause time enables it again";
}

TEST_F(PSEmitterTest, WithoutPauseAnEndedPeriodLeavesTheEmitterExhausted)
{
  PSEmitter* emitter = attach(engine::PSPointEmitter::make());
  emitter->assignActiveTime(fixed(1.0f));
  emitter->onSystemStarted();
  // Two updates make 1.2 seconds, which passes the active time of 1 second. The counts themselves
  // do not matter here.
  counts(emitter, 0.6f, 2);
  EXPECT_TRUE(emitter->readExhausted());
  EXPECT_EQ(counts(emitter, 0.6f, 3), (std::vector<int>{0, 0, 0}));
}

TEST_F(PSEmitterTest, OnlyTheFirstEnableChangeIsTheStartState)
{
  PSEmitter* emitter = attach(engine::PSPointEmitter::make());
  // This first call records the start state as disabled. The call after it changes the current
  // state but not the record, so starting the system turns the emitter off again.
  emitter->assignEnabled(false);
  emitter->assignEnabled(true);
  emitter->onSystemStarted();
  EXPECT_FALSE(emitter->readEnabled());
  // Repeated after a start to show that starting does not clear the record: a later enable still
  // lasts only until the next start.
  emitter->assignEnabled(true);
  emitter->onSystemStarted();
  EXPECT_FALSE(emitter->readEnabled());
}

TEST_F(PSEmitterTest, NegativeAndHugeRatesStayWithinTheCount)
{
  PSEmitter* emitter = attach(engine::PSPointEmitter::make());
  emitter->assignRate(fixed(-50.0f));
  emitter->onSystemStarted();
  // The count is held at zero for a negative rate, in the second update as well as in the first.
  EXPECT_EQ(counts(emitter, 1.0f, 2), (std::vector<int>{0, 0}));
  emitter->assignRate(fixed(1e9f));
  emitter->onSystemStarted();
  // A billion particles would be due. The count stops at 65535, the largest value of an unsigned
  // 16-bit number.
  EXPECT_EQ(emitter->countParticlesToEmit(1.0f), 65535);
}

TEST_F(PSEmitterTest, SetUpFillsEveryParticleField)
{
  // Three different default sizes make a mix-up between width, height and depth show in the checks
  // below.
  system->assignDefaultWidth(3.0f);
  system->assignDefaultHeight(4.0f);
  system->assignDefaultDepth(5.0f);
  PSEmitter* emitter = attach(engine::PSPointEmitter::make());
  emitter->localPosition = Vector3F(1, 2, 3);
  // The direction has length 2 on purpose. It must be normalised before use, so the emission
  // direction comes out as (0, 0, 1) and the speed of 5 gives a velocity of 5, not 10.
  emitter->assignDirection(Vector3F(0, 0, 2));
  // Without spread the velocity lies exactly along the direction and can be compared with a fixed
  // vector.
  emitter->assignSpreadAngle(fixed(0.0f));
  emitter->assignSpeed(fixed(5.0f));
  emitter->assignMass(fixed(2.5f));
  emitter->assignLifeSpan(fixed(4.0f));
  emitter->assignPlainColour(Vector4F(0.1f, 0.2f, 0.3f, 0.4f));
  emitter->assignFrameIndex(7);
  // Only x is scaled, and that shows in two places: the local position moves from x = 1 to 2 and
  // the width grows from 3 to 6, while y, z, height and depth keep their values.
  emitter->applySystemScale(Vector3F(2, 1, 1));
  PSParticle3D p;
  emitter->setUpEmittedParticle(&p);
  EXPECT_EQ(p.sourceEmitter, emitter);
  // All three positions must start at the same scaled place.
  for (const Vector3F& place : {p.position, p.emissionPosition, p.previousPosition})
  {
    EXPECT_NEAR(distance(place, Vector3F(2, 2, 3)), 0.0f, 1e-5f);
  }
  EXPECT_NEAR(distance(p.velocity, Vector3F(0, 0, 5)), 0.0f, 1e-5f);
  EXPECT_NEAR(distance(p.emissionDirection, Vector3F(0, 0, 1)), 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(p.emissionDirectionLength, 1.0f);
  EXPECT_FLOAT_EQ(p.emissionSpeed, 5.0f);
  EXPECT_FLOAT_EQ(p.emissionVelocityLength, 5.0f);
  EXPECT_FLOAT_EQ(p.particleMass, 2.5f);
  EXPECT_FLOAT_EQ(p.lifeSpan, 4.0f);
  EXPECT_FLOAT_EQ(p.lifeLeft, 4.0f);
  EXPECT_FLOAT_EQ(p.colour.y, 0.2f);
  EXPECT_FLOAT_EQ(p.emissionColour.w, 0.4f);
  EXPECT_EQ(p.frameIndex, 7);
  // No size given: the system's default size times the scale, and no size of its own.
  EXPECT_FLOAT_EQ(p.width, 6.0f);
  EXPECT_FLOAT_EQ(p.height, 4.0f);
  EXPECT_FLOAT_EQ(p.depth, 5.0f);
  // The radius is half of the largest side: sides of 6, 4 and 5 give 3.
  EXPECT_FLOAT_EQ(p.boundingRadius, 3.0f);
  EXPECT_FALSE(p.hasOwnSize);
}

TEST_F(PSEmitterTest, GivenSizesMakeTheParticleSizeItsOwn)
{
  // The flags choose which size setters run before the set-up; the expected vector holds width,
  // height and depth after scaling.
  struct Case
  {
    const char* what;
    bool all;
    bool width;
    bool height;
    Vector3F expected;
  };
  // The scale is (2, 4, 2). One size of 2 for all sides gives (4, 8, 4), a width of 3 gives 6 and
  // a height of 5 gives 20. A side that was not given stays at 1 and is not multiplied by the
  // scale.
  const Case cases[] = {
      {"all three", true, false, false, Vector3F(4, 8, 4)},
      {"width only keeps the rest", false, true, false, Vector3F(6, 1, 1)},
      {"width and height", false, true, true, Vector3F(6, 20, 1)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // A new emitter for each case, so a size given in one case does not count as given in the
    // next.
    PSEmitter* emitter = attach(engine::PSPointEmitter::make());
    if (c.all)
      emitter->assignSize(fixed(2.0f));
    if (c.width)
      emitter->assignWidth(fixed(3.0f));
    if (c.height)
      emitter->assignHeight(fixed(5.0f));
    emitter->applySystemScale(Vector3F(2, 4, 2));
    PSParticle3D p;
    emitter->setUpEmittedParticle(&p);
    EXPECT_TRUE(p.hasOwnSize);
    EXPECT_NEAR(distance(Vector3F(p.width, p.height, p.depth), c.expected), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(p.boundingRadius, 0.5f * std::max({p.width, p.height, p.depth}));
  }
}

TEST_F(PSEmitterTest, FixedSpreadDrawsUpToTheAngleAndOtherKindsUseItExactly)
{
  PSEmitter* emitter = attach(engine::PSPointEmitter::make());
  emitter->assignDirection(Vector3F(1, 0, 0));
  emitter->assignSpeed(fixed(1.0f));
  emitter->assignSpreadAngle(fixed(20.0f));
  // Both start values lie at the far ends of what an angle can be, so the first particle replaces
  // them.
  float widest = 0.0f;
  float narrowest = 180.0f;
  emitEach(emitter, 400,
           [&](const PSParticle3D& p)
           {
             // At speed 1 along x the velocity's x part is the cosine of the deviation. Rounding
             // can push it slightly past 1, where acos gives not-a-number, hence the clamp. The
             // factor turns radians into degrees.
             const float degrees = std::acos(std::clamp(p.velocity.x, -1.0f, 1.0f)) * 57.29578f;
             widest = std::max(widest, degrees);
             narrowest = std::min(narrowest, degrees);
           });
  // A fixed spread of 20 is an upper limit. Over 400 draws the angles must reach close to both 0
  // and 20, which an emitter that used the angle exactly would fail at the lower end.
  EXPECT_LE(widest, 20.01f);
  EXPECT_GT(widest, 18.0f);
  EXPECT_LT(narrowest, 2.0f);

  // The random kind with equal ends takes the other path: its value is the deviation itself, so
  // each particle lies 30 degrees off the direction.
  emitter->assignSpreadAngle(between(30.0f, 30.0f));
  std::set<int> sides;
  emitEach(emitter, 50,
           [&](const PSParticle3D& p)
           {
             EXPECT_NEAR(std::acos(std::clamp(p.velocity.x, -1.0f, 1.0f)) * 57.29578f, 30.0f, 0.05f);
             // The angle alone would also fit particles that all lean the same way. Recording the
             // sign of y shows that they fall on both sides.
             sides.insert(p.velocity.y > 0 ? 1 : 0);
           });
  EXPECT_EQ(sides.size(), 2u) << "the axis of deviation turns about the direction";
}

TEST_F(PSEmitterTest, RangesDrawEachValueWithinTheirEnds)
{
  PSEmitter* emitter = attach(engine::PSPointEmitter::make());
  emitter->assignFrameFrom(2);
  emitter->assignFrameTo(5);
  emitter->assignColourFrom(Vector4F(1, 0, 0, 1));
  emitter->assignColourTo(Vector4F(0, 0, 1, 1));
  std::set<int> frames;
  bool channelsIndependent = false;
  emitEach(emitter, 300,
           [&](const PSParticle3D& p)
           {
             frames.insert(p.frameIndex);
             EXPECT_GE(p.colour.x, 0.0f);
             EXPECT_LE(p.colour.x, 1.0f);
             EXPECT_EQ(p.colour.y, 0.0f);
             EXPECT_EQ(p.colour.w, 1.0f);
             // Red runs from 1 to 0 while blue runs from 0 to 1. One fraction shared by the
             // channels would make their sum exactly 1, so a sum clearly off 1 proves separate
             // draws. One particle may land near 1 by chance, so the result is gathered over all
             // of them.
             channelsIndependent |= std::fabs(p.colour.x + p.colour.z - 1.0f) > 0.05f;
           });
  // Both ends belong to the frame range, so 2 to 5 yields four different frames.
  EXPECT_EQ(frames, (std::set<int>{2, 3, 4, 5}));
  EXPECT_TRUE(channelsIndependent);
}

TEST_F(PSEmitterTest, OrientationRangeBlendsBetweenItsEnds)
{
  PSEmitter* emitter = attach(engine::PSPointEmitter::make());
  engine::Rotation4F half;
  // A half turn about z is the quaternion (0, 0, 1, 0). It lies far from the identity, so a blend
  // that kept unit length would give z + w near 1.41 halfway and fail the sum check below.
  engine::Rotation4F::rotationAboutAxis(Vector3F(0, 0, 1), std::numbers::pi_v<float>, half);
  emitter->assignOrientationFrom(engine::Rotation4F::identity());
  emitter->assignOrientationTo(half);
  emitEach(emitter, 50,
           [&](const PSParticle3D& p)
           {
             // Component-wise blend of (0,0,0,1) and (0,0,1,0): z + w stays 1.
             EXPECT_NEAR(p.orientation.z + p.orientation.w, 1.0f, 1e-5f);
             EXPECT_EQ(p.emissionOrientation.z, p.orientation.z);
           });
}

TEST_F(PSEmitterTest, CloneCopiesSettingsAndOwnsItsAttributes)
{
  auto* box = attach(engine::PSBoxEmitter::make());
  box->name = "sparks";
  // The full width is given but half of it is stored: 8 becomes the 4 that the copy is checked
  // for.
  box->assignBoxWidth(8.0f);
  box->assignRate(fixed(12.0f));
  box->assignWidth(fixed(3.0f));
  box->assignBurstMode(true);
  box->assignColourFrom(Vector4F(0, 1, 0, 1));
  box->assignDirection(Vector3F(0, 0, 1));
  // The cast checks that cloning through the emitter interface yields the same concrete shape and
  // not just a plain emitter.
  auto* copy = dynamic_cast<engine::PSBoxEmitter*>(box->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "sparks");
  EXPECT_FLOAT_EQ(copy->halfWidth, 4.0f);
  EXPECT_TRUE(copy->burstModeAtStart);
  EXPECT_TRUE(copy->widthGiven);
  EXPECT_TRUE(copy->colourRangeGiven);
  // Equal values are not enough. Different pointers show that the copy has its own rate attribute.
  ASSERT_NE(copy->readRate(), box->readRate());
  EXPECT_FLOAT_EQ(copy->readRate()->valueAt(0), 12.0f);
  EXPECT_FLOAT_EQ(copy->readWidth()->valueAt(0), 3.0f);
  EXPECT_EQ(copy->sideVector.x, 0.0f) << "the side vector is not copied";
  EXPECT_EQ(copy->sideVector.y, 0.0f);
  // Replacing the original's rate must leave the copy at 12, which would not hold if the two
  // shared an attribute.
  box->assignRate(fixed(1.0f));
  EXPECT_FLOAT_EQ(copy->readRate()->valueAt(0), 12.0f);
}

TEST_F(PSEmitterTest, EmittedEmitterIsFoundByNameAndMarkedAsCopy)
{
  PSEmitter* carried = attach(engine::PSPointEmitter::make());
  carried->name = "child";
  PSEmitter* carrier = attach(engine::PSPointEmitter::make());
  carrier->emittedKind = PSParticle3D::CarriesEmitter;
  carrier->assignEmittedName("child");
  // The name is looked up here, among the emitters of the same system. The match becomes the
  // emission target and is itself marked as an emitted copy.
  carrier->prepareForRun();
  EXPECT_EQ(carrier->readEmissionTarget(), carried);
  EXPECT_TRUE(carried->isEmittedCopy);
  // A new name drops the old target at once. As no emitter is called "other", the next preparation
  // finds nothing and the target stays null.
  carrier->assignEmittedName("other");
  EXPECT_EQ(carrier->readEmissionTarget(), nullptr);
  carrier->prepareForRun();
  EXPECT_EQ(carrier->readEmissionTarget(), nullptr);
}

TEST_F(PSEmitterTest, RegistryMakesKindsByExactName)
{
  auto& registry = engine::PSEmitterRegistry::singleton();
  for (const char* type : {"Box", "Circle", "Line", "Point", "Position", "SphereSurface"})
  {
    PSEmitter* emitter = registry.makeEmitter(type);
    ASSERT_NE(emitter, nullptr) << type;
    EXPECT_EQ(emitter->factoryKey, type);
  }
  EXPECT_NE(dynamic_cast<engine::PSCircleEmitter*>(registry.makeEmitter("Circle")), nullptr);
  // Near misses in case, a trailing space and an empty name must all give null: the lookup neither
  // folds case nor trims.
  for (const char* type : {"Vertex", "vertex", "box", "Box ", ""})
  {
    EXPECT_EQ(registry.makeEmitter(type), nullptr) << type;
  }
}

// Shapes.

TEST_F(PSEmitterTest, BoxPlacesWithinItsHalfExtents)
{
  auto* box = attach(engine::PSBoxEmitter::make());
  box->assignBoxWidth(4.0f);
  box->assignBoxHeight(2.0f);
  // With no depth the z offset must be exactly zero, so the check below compares without a
  // tolerance.
  box->assignBoxDepth(0.0f);
  box->localPosition = Vector3F(10, 0, 0);
  emitEach(box, 300,
           [](const PSParticle3D& p)
           {
             // The width of 4 reaches 2 to either side of the centre at x = 10. The lower end can
             // occur and the upper end is left out, as with a draw from a half-open range.
             EXPECT_GE(p.position.x, 8.0f);
             EXPECT_LT(p.position.x, 12.0f);
             EXPECT_GE(p.position.y, -1.0f);
             EXPECT_LT(p.position.y, 1.0f);
             EXPECT_EQ(p.position.z, 0.0f);
             EXPECT_EQ(p.emissionPosition.x, p.position.x);
           });
}

TEST_F(PSEmitterTest, CircleStepsItsAngleAndWrapsOnce)
{
  auto* circle = attach(engine::PSCircleEmitter::make());
  circle->assignRandomAngle(false);
  circle->assignRadius(1.0f);
  circle->onSystemStarted();
  std::vector<float> angles;
  // The angle is read after the set-up, so the first value already includes one step of 0.1.
  emitEach(circle, 2, [&](const PSParticle3D&) { angles.push_back(circle->circleAngle); });
  EXPECT_NEAR(angles[0], 0.1f, 1e-6f);
  EXPECT_NEAR(angles[1], 0.2f, 1e-6f);

  circle->assignCircleAngle(6.25f);
  circle->onSystemStarted();
  PSParticle3D p;
  circle->setUpEmittedParticle(&p);
  // One step takes 6.25 to 6.35, past a full turn of about 6.283, so a turn is taken off and about
  // 0.067 is left. The particle is placed at this wrapped angle.
  EXPECT_NEAR(circle->circleAngle, 6.35f - 2.0f * std::numbers::pi_v<float>, 1e-5f);
  EXPECT_NEAR(p.position.x, std::cos(circle->circleAngle), 1e-5f);
  EXPECT_NEAR(p.position.z, std::sin(circle->circleAngle), 1e-5f);
}

TEST_F(PSEmitterTest, CircleAimedByShapeHeadsOutwardInItsTurnedPlane)
{
  auto* circle = attach(engine::PSCircleEmitter::make());
  circle->assignRadius(3.0f);
  circle->assignNormal(Vector3F(0, 0, 1)); // the circle now lies in the x-y plane
  circle->assignAimFromShape(true);
  circle->assignSpreadAngle(fixed(0.0f));
  circle->assignSpeed(fixed(1.0f));
  emitEach(circle, 50,
           [](const PSParticle3D& p)
           {
             EXPECT_NEAR(p.position.z, 0.0f, 1e-4f);
             EXPECT_NEAR(distance(p.position, Vector3F()), 3.0f, 1e-4f);
             // Seen from the centre, position divided by the radius of 3 is the outward unit
             // vector, and at speed 1 it is also the velocity.
             EXPECT_NEAR(distance(p.velocity, Vector3F(p.position.x / 3, p.position.y / 3, 0)), 0.0f, 1e-4f);
           });
}

TEST_F(PSEmitterTest, CircleRestartKeepsAnEndedPeriodWithoutPause)
{
  auto* circle = attach(engine::PSCircleEmitter::make());
  circle->assignActiveTime(fixed(0.5f));
  circle->onSystemStarted();
  // One second is longer than the active time of 0.5, and no pause was given, so the emitter turns
  // itself off. The restart below must not turn it on again.
  circle->countParticlesToEmit(1.0f);
  ASSERT_FALSE(circle->readEnabled());
  circle->onSystemStarted();
  EXPECT_FALSE(circle->readEnabled());
}

TEST_F(PSEmitterTest, LineSteppingWalksToTheEndThenStops)
{
  auto* line = attach(engine::PSLineEmitter::make());
  line->assignLineEnd(Vector3F(10, 0, 0));
  line->assignMinIncrement(1.0f);
  line->assignMaxIncrement(2.0f);
  line->assignRate(fixed(1000.0f));
  // Lengths scale by the length of the scale vector: (1, 0, 0) keeps them as given.
  line->applySystemScale(Vector3F(1, 0, 0));
  line->onSystemStarted();
  std::vector<float> xs;
  for (int update = 0; update < 50; ++update)
  {
    // The rate of 1000 over 0.002 seconds asks for 2 particles per update, up to 100 in all. The
    // line needs far fewer, so the loop runs well past its end.
    const int n = line->countParticlesToEmit(0.002f);
    for (int i = 0; i < n; ++i)
    {
      PSParticle3D p;
      line->setUpEmittedParticle(&p);
      xs.push_back(p.position.x);
    }
  }
  // With steps of at most 2, a length of 10 takes at least the six places 0, 2, 4, 6, 8 and 10.
  // The assertion also guards the access to the last two entries below.
  ASSERT_GE(xs.size(), 6u);
  EXPECT_EQ(xs.front(), 0.0f);
  for (std::size_t i = 1; i < xs.size(); ++i)
  {
    EXPECT_GE(xs[i] - xs[i - 1], 1.0f - 1e-4f);
    EXPECT_LE(xs[i] - xs[i - 1], 2.0f + 1e-4f);
  }
  EXPECT_GE(xs.back(), 10.0f) << "the particle that reaches the end is still emitted";
  EXPECT_LT(xs[xs.size() - 2], 10.0f);
  // A whole second at this rate would be worth 1000 particles, so a zero shows that the finished
  // walk blocks emission until the next start.
  EXPECT_EQ(line->countParticlesToEmit(1.0f), 0);
  line->applySystemScale(Vector3F(1, 0, 0));
  line->onSystemStarted();
  EXPECT_GT(line->countParticlesToEmit(0.01f), 0);
}

TEST_F(PSEmitterTest, LineWithDeviationStartsEachRunAtTheEmitter)
{
  auto* line = attach(engine::PSLineEmitter::make());
  line->assignLineEnd(Vector3F(0, 10, 0));
  line->assignMaxDeviation(2.0f);
  line->localPosition = Vector3F(0, 5, 0);
  line->applySystemScale(Vector3F(0, 1, 0));
  // The second run shows that a start puts the walk back at the emitter and does not go on from
  // where the first run stopped.
  for (int run = 0; run < 2; ++run)
  {
    line->onSystemStarted();
    PSParticle3D first;
    line->setUpEmittedParticle(&first);
    // The first particle of a run is placed without deviation, so it sits exactly at the emitter.
    EXPECT_NEAR(distance(first.position, Vector3F(0, 5, 0)), 0.0f, 1e-6f);
    emitEach(line, 30,
             [](const PSParticle3D& p)
             {
               // The emission position stays on the line itself, and the deviation of at most 2
               // goes into the particle's position only.
               EXPECT_NEAR(distance(p.emissionPosition, Vector3F(0, p.emissionPosition.y, 0)), 0.0f, 1e-5f);
               EXPECT_LE(distance(p.position, p.emissionPosition), 2.0f + 1e-4f);
               EXPECT_NEAR(p.position.y, p.emissionPosition.y, 1e-4f) << "deviation is across the line";
             });
  }
}

TEST_F(PSEmitterTest, SequentialPositionsComeOncePerRunAndRandomOnesAllOccur)
{
  auto* positions = attach(engine::PSPositionEmitter::make());
  positions->assignRandomPick(false);
  for (const Vector3F& v : {Vector3F(1, 0, 0), Vector3F(2, 0, 0), Vector3F(3, 0, 0)})
    positions->addPosition(v);
  positions->assignRate(fixed(100.0f));
  for (int run = 0; run < 2; ++run)
  {
    positions->onSystemStarted();
    std::vector<float> xs;
    for (int update = 0; update < 20; ++update)
    {
      // At 100 per second each update asks for 2, so 20 updates ask for 40. The count has to run
      // dry after the three positions, and the next start makes them available again.
      const int n = positions->countParticlesToEmit(0.02f);
      for (int i = 0; i < n; ++i)
      {
        PSParticle3D p;
        positions->setUpEmittedParticle(&p);
        xs.push_back(p.position.x);
      }
    }
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 3}));
  }

  auto* picks = attach(engine::PSPositionEmitter::make());
  picks->addPosition(Vector3F(0, 1, 0));
  picks->addPosition(Vector3F(0, 2, 0));
  picks->applySystemScale(Vector3F(1, 3, 1));
  std::set<float> ys;
  emitEach(picks, 50, [&](const PSParticle3D& p) { ys.insert(p.position.y); });
  // The scale multiplies each stored position: heights of 1 and 2 become 3 and 6. With 50 random
  // picks from two places, both are expected to turn up.
  EXPECT_EQ(ys, (std::set<float>{3.0f, 6.0f}));

  auto* empty = attach(engine::PSPositionEmitter::make());
  empty->onSystemStarted();
  // With no positions to choose from, even ten seconds of emission must give zero.
  EXPECT_EQ(empty->countParticlesToEmit(10.0f), 0);
}

TEST_F(PSEmitterTest, SphereSurfaceParticlesLieAtTheRadius)
{
  auto* sphere = attach(engine::PSSphereSurfaceEmitter::make());
  sphere->assignRadius(7.0f);
  sphere->localPosition = Vector3F(0, 0, 4);
  sphere->assignAimFromShape(true);
  sphere->assignSpreadAngle(fixed(0.0f));
  sphere->assignSpeed(fixed(2.0f));
  emitEach(sphere, 100,
           [](const PSParticle3D& p)
           {
             EXPECT_NEAR(distance(p.position, Vector3F(0, 0, 4)), 7.0f, 1e-4f);
             // The offset from the centre divided by the radius of 7 is the outward unit vector.
             // At speed 2 that makes the velocity the offset divided by 3.5.
             const Vector3F outward((p.position.x) / 3.5f, p.position.y / 3.5f, (p.position.z - 4) / 3.5f);
             EXPECT_NEAR(distance(p.velocity, outward), 0.0f, 1e-4f);
           });
}

} // namespace psemitter_test

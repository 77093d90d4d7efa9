// Affectors of script techniques: the registry by exact name, the emitter filter and the
// first-particle hook, age weights, the world position, and the appearance kinds (colour tables,
// scale, texture frames and spin, geometry spin, alignment).
#include "engine/particles/PSAffector.h"
#include "engine/particles/PSAppearanceAffectors.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSShapeEmitters.h"

#include "tests/engine/particles/ParticleDirectorFixture.h"
#include "tests/engine/particles/ScriptParticleTestParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <set>
#include <vector>

namespace psaffector_test
{

using engine::PSAffector;
using engine::PSDynamicAttribute;
using engine::PSParticle3D;
using engine::Vector3F;
using engine::Vector4F;

// Every call allocates a new attribute, and each call site passes it straight to one assign
// method, so no two affectors in these tests are handed the same object.
PSDynamicAttribute* fixedValue(float value)
{
  auto* attribute = new engine::PSDynamicAttributeFixed();
  attribute->assignValue(value);
  return attribute;
}

// Channels are compared with a tolerance because interpolated values carry float rounding. The
// checks do not abort, so one failure still reports the other channels.
void expectColour(const Vector4F& actual, const Vector4F& expected)
{
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
  EXPECT_NEAR(actual.w, expected.w, 1e-5f);
}

// A particle at the given life fraction of a 10-second life.
void ageTo(PSParticle3D& p, float fraction)
{
  // The three life fields are set together so that code reading any of them sees the same age: a
  // fraction of 0.9 gives lifeLeft 1 out of 10.
  p.lifeSpan = 10.0f;
  p.lifeLeft = 10.0f * (1.0f - fraction);
  p.lifeFraction = fraction;
}

using PSAffectorTest = particletest::ParticleDirectorFixture;

TEST_F(PSAffectorTest, RegistryMakesKindsByExactNameWithBaseDefaults)
{
  auto& registry = engine::PSAffectorRegistry::singleton();
  for (const char* type :
       {"Align", "Colour", "GeometryRotator", "Scale", "TextureAnimator", "TextureRotator"})
  {
    PSAffector* affector = registry.makeAffector(type);
    // This has to abort the test, since the lines below dereference the pointer.
    ASSERT_NE(affector, nullptr) << type;
    EXPECT_EQ(affector->factoryKey, type);
    EXPECT_EQ(affector->mass, 1.0f);
    EXPECT_EQ(affector->ageWeighting, PSAffector::Flat);
    EXPECT_EQ(affector->scaleFactors.y, 1.0f);
  }
  // The key is spelled "Colour" while the class is PSColorAffector, so the cast pins which type
  // the key produces.
  EXPECT_NE(dynamic_cast<engine::PSColorAffector*>(registry.makeAffector("Colour")), nullptr);
  // Near misses in case, spelling and trailing space, plus the empty name, must all give null: the
  // lookup neither trims nor folds its key.
  for (const char* type : {"colour", "Color", "Dummy01", "Dummy02", "Scale ", ""})
  {
    EXPECT_EQ(registry.makeAffector(type), nullptr) << type;
  }
}

TEST_F(PSAffectorTest, ExcludedEmittersParticlesAreLeftAloneButStillMeetTheFirstHook)
{
  // Overriding both hooks with counters shows separately which of them processParticle reaches for
  // a given particle.
  struct Counting : engine::PSAffector
  {
    void meetFirstParticle(PSParticle3D&, float) override { ++firsts; }
    void affectParticle(PSParticle3D&, float) override { ++affected; }
    int firsts = 0;
    int affected = 0;
  } affector;
  affector.excludeEmitter("a");
  // Excluding the same name twice must leave a single entry.
  affector.excludeEmitter("a");
  EXPECT_EQ(affector.excludedEmitters, (std::vector<std::string>{"a"}));

  engine::PSPointEmitter* a = engine::PSPointEmitter::make();
  a->name = "a";
  engine::PSPointEmitter* b = engine::PSPointEmitter::make();
  // "ab" starts with the excluded name "a", so a prefix or substring match would skip this
  // particle and leave the affected count at 1 instead of 2.
  b->name = "ab";
  PSParticle3D fromA;
  fromA.sourceEmitter = a;
  PSParticle3D fromB;
  fromB.sourceEmitter = b;
  // No source emitter is assigned here, and a particle without one still has to be affected,
  // because there is no name to exclude it by.
  PSParticle3D orphan;
  affector.processParticle(fromA, true, 0.1f);
  EXPECT_EQ(affector.firsts, 1);
  EXPECT_EQ(affector.affected, 0);
  affector.processParticle(fromB, false, 0.1f);
  affector.processParticle(orphan, false, 0.1f);
  EXPECT_EQ(affector.firsts, 1);
  EXPECT_EQ(affector.affected, 2);
}

TEST_F(PSAffectorTest, AgeWeightsAndWorldPositionWithoutSystem)
{
  engine::PSAlignAffector* affector = engine::PSAlignAffector::make();
  PSParticle3D young;
  ageTo(young, 0.0f);
  PSParticle3D old;
  ageTo(old, 1.0f);
  struct Case
  {
    std::int32_t weighting;
    float young;
    float old;
  };
  // The weights at the two ends of life are exactly 0 or 1, which is why plain equality works
  // below. The unknown mode 7 behaves like Flat.
  for (const Case& c : {Case{PSAffector::Flat, 1, 1}, Case{PSAffector::GrowWithAge, 0, 1},
                        Case{PSAffector::FadeWithAge, 1, 0}, Case{7, 1, 1}})
  {
    affector->ageWeighting = c.weighting;
    EXPECT_EQ(affector->readAgeWeight(&young), c.young) << c.weighting;
    EXPECT_EQ(affector->readAgeWeight(&old), c.old) << c.weighting;
    // Without a particle there is no age to read, so the weight is 1 in every mode of the table.
    EXPECT_EQ(affector->readAgeWeight(nullptr), 1.0f);
  }
  affector->localPosition = Vector3F(1, 2, 3);
  // With no system attached the local position comes back unscaled: x stays 1 rather than becoming
  // 5.
  affector->scaleFactors = Vector3F(5, 5, 5);
  const Vector3F& place = affector->computeWorldPosition();
  EXPECT_EQ(place.x, 1.0f);
  EXPECT_EQ(place.z, 3.0f);
}

TEST_F(PSAffectorTest, ColourTablesInterpolateAndExtrapolate)
{
  const Vector4F red(1, 0, 0, 1);
  const Vector4F blue(0, 0, 1, 1);
  struct Case
  {
    const char* what;
    std::vector<std::pair<float, Vector4F>> table;
    std::int32_t operation;
    float fraction;
    Vector4F expected;
  };
  // Before the first time the first pair is extended without clamping: at 0.1 between 0.2 and 0.4
  // the factor is (0.1 - 0.2) / 0.2 = -0.5, giving red 1.5 and blue -0.5. Past the last time the
  // last colour is simply held, and a single entry applies at any age.
  const Case cases[] = {
      {"half way",
       {{0.0f, red}, {1.0f, blue}},
       engine::PSColorAffector::Set,
       0.5f,
       Vector4F(0.5f, 0, 0.5f, 1)},
      {"one entry young", {{0.5f, blue}}, engine::PSColorAffector::Set, 0.1f, blue},
      {"one entry old", {{0.5f, blue}}, engine::PSColorAffector::Set, 0.9f, blue},
      {"before the first time",
       {{0.2f, red}, {0.4f, blue}},
       engine::PSColorAffector::Set,
       0.1f,
       Vector4F(1.5f, 0, -0.5f, 1)},
      {"after the last time", {{0.2f, red}, {0.4f, blue}}, engine::PSColorAffector::Set, 0.9f, blue},
      {"multiply halves alpha",
       {{0.0f, Vector4F(1, 1, 1, 0.5f)}},
       engine::PSColorAffector::Multiply,
       0.3f,
       Vector4F(0.2f, 0.4f, 0.6f, 0.4f)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // A new affector for each row starts with an empty table; reusing one would mix in the entries
    // of earlier rows.
    engine::PSColorAffector* colour = engine::PSColorAffector::make();
    for (const auto& [time, value] : c.table)
      colour->addTimeColour(time, value);
    colour->assignColourOperation(c.operation);
    PSParticle3D p;
    ageTo(p, c.fraction);
    // Multiply works from this emission colour, so alpha becomes 0.8 * 0.5 = 0.4. The Set rows
    // ignore it and expect alpha 1.
    p.emissionColour = Vector4F(0.2f, 0.4f, 0.6f, 0.8f);
    colour->affectParticle(p, 0.1f);
    expectColour(p.colour, c.expected);
  }
}

TEST_F(PSAffectorTest, ScaleChangesOnlyGivenAxesAndNeverReachesZero)
{
  engine::PSScaleAffector* scale = engine::PSScaleAffector::make();
  // Only y gets a value, so width and depth must stay as they are. The first step changes height
  // by -4 * 0.5 = -2, from 3 to 1; the second would give -1 and is refused.
  scale->assignScaleY(fixedValue(-4.0f));
  PSParticle3D p;
  p.width = 2.0f;
  p.height = 3.0f;
  p.depth = 5.0f;
  scale->affectParticle(p, 0.5f);
  EXPECT_EQ(p.width, 2.0f);
  EXPECT_EQ(p.height, 1.0f);
  EXPECT_EQ(p.depth, 5.0f);
  EXPECT_TRUE(p.hasOwnSize);
  scale->affectParticle(p, 0.5f);
  EXPECT_EQ(p.height, 1.0f) << "a size that would drop to zero keeps its last positive value";

  engine::PSScaleAffector* all = engine::PSScaleAffector::make();
  all->assignScaleXYZ(fixedValue(2.0f));
  all->ageWeighting = PSAffector::FadeWithAge;
  // Each axis grows by v times its own factor. With v = 0.5 the sizes go from 1 to 1.5, 2 and 2.5.
  all->scaleFactors = Vector3F(1, 2, 3);
  PSParticle3D q;
  q.width = q.height = q.depth = 1.0f;
  q.lifeFraction = 0.75f;
  all->affectParticle(q, 1.0f); // v = 2 * 1 * 0.25
  EXPECT_FLOAT_EQ(q.width, 1.5f);
  EXPECT_FLOAT_EQ(q.height, 2.0f);
  EXPECT_FLOAT_EQ(q.depth, 2.5f);
}

TEST_F(PSAffectorTest, TextureAnimatorLoopsAndRunsUpAndDown)
{
  struct Case
  {
    std::int32_t kind;
    std::uint16_t end;
    std::vector<int> frames; // at emission, then after each step
  };
  // UpDown turns round without showing either end frame twice in a row: 2 is followed by 1, and 0
  // by 1.
  const Case cases[] = {
      {engine::PSTextureAnimator::Loop, 3, {0, 1, 2, 3, 0, 1}},
      {engine::PSTextureAnimator::UpDown, 2, {0, 1, 2, 1, 0, 1, 2}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.kind);
    engine::PSTextureAnimator* animator = engine::PSTextureAnimator::make();
    animator->assignAnimationKind(c.kind);
    animator->assignFrameEnd(c.end);
    animator->assignRandomStart(false);
    PSParticle3D p;
    // The life must be set before setUpEmittedParticle, which derives the frame interval from it.
    p.lifeLeft = p.lifeSpan = 12.0f;
    animator->setUpEmittedParticle(p);
    // Loop over frames 0 to 3 splits 12 seconds into four shares of 3. UpDown over 0 to 2 counts
    // the whole run 0, 1, 2, 1, 0, so five shares of 2.4.
    const float share = c.kind == engine::PSTextureAnimator::Loop ? 3.0f : 12.0f / 5.0f;
    EXPECT_FLOAT_EQ(p.frameInterval, share) << "each frame shows for an equal share of the life";
    std::vector<int> seen{p.frameIndex};
    for (std::size_t i = 1; i < c.frames.size(); ++i)
    {
      const int before = p.frameIndex;
      animator->affectParticle(p, share * 0.5f);
      EXPECT_EQ(p.frameIndex, before) << "half a share shows the same frame";
      // The two calls add up to slightly more than one share, so the step falls due even if
      // rounding leaves the sum a little short or the comparison is strict.
      animator->affectParticle(p, share * 0.5001f);
      seen.push_back(p.frameIndex);
    }
    EXPECT_EQ(seen, c.frames);
  }
}

TEST_F(PSAffectorTest, TextureAnimatorSharedStepAndRandomFrames)
{
  engine::PSTextureAnimator* animator = engine::PSTextureAnimator::make();
  animator->assignFrameEnd(5);
  animator->assignFrameTimeStep(0.25f);
  PSParticle3D p;
  // The emission set-up is not called in this part, so the starting frame is set by hand.
  p.frameIndex = 0;
  std::vector<int> frames;
  for (int i = 0; i < 4; ++i)
  {
    // The shared clock advances here, once per update and before the particles are visited. Time
    // left over is carried on: 0.2 gives no step, 0.4 steps and leaves 0.15, 0.35 steps and leaves
    // 0.1, 0.3 steps again. Resetting to zero would give 0, 1, 1, 2 instead.
    animator->beforeParticleUpdate(0.2f);
    animator->affectParticle(p, 0.2f);
    frames.push_back(p.frameIndex);
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3})) << "a step is due once more than 0.25 s have passed";

  animator->assignAnimationKind(engine::PSTextureAnimator::Random);
  animator->assignFrameStart(2);
  std::set<int> starts;
  // With 200 draws over four frames, missing one is practically impossible if the draws are even,
  // so the set can be compared exactly. Both the start frame 2 and the end frame 5 must turn up.
  for (int i = 0; i < 200; ++i)
  {
    PSParticle3D q;
    animator->setUpEmittedParticle(q);
    starts.insert(q.frameIndex);
  }
  EXPECT_EQ(starts, (std::set<int>{2, 3, 4, 5}));
}

TEST_F(PSAffectorTest, TextureAnimatorWithABackwardRangeKeepsTheParticlesInterval)
{
  for (std::int32_t kind : {engine::PSTextureAnimator::Loop, engine::PSTextureAnimator::UpDown})
  {
    engine::PSTextureAnimator* animator = engine::PSTextureAnimator::make();
    animator->assignAnimationKind(kind);
    // Running from 5 to 2 leaves no positive number of frames to divide the life by, so the
    // interval the particle already had must survive in both kinds.
    animator->assignFrameStart(5);
    animator->assignFrameEnd(2);
    animator->assignRandomStart(false);
    PSParticle3D p;
    p.lifeLeft = 4.0f;
    animator->setUpEmittedParticle(p);
    EXPECT_EQ(p.frameInterval, 0.1f) << kind;
    EXPECT_TRUE(std::isfinite(p.frameInterval));
  }
}

TEST_F(PSAffectorTest, TextureRotatorWrapsOncePerUpdate)
{
  engine::PSTextureRotator* rotator = engine::PSTextureRotator::make();
  rotator->assignInitialSpin(fixedValue(6.0f));
  rotator->assignSpinSpeed(fixedValue(4.0f));
  PSParticle3D p;
  rotator->setUpEmittedParticle(p);
  EXPECT_EQ(p.textureSpin, 6.0f);
  EXPECT_EQ(p.textureSpinSpeed, 4.0f);
  // 6 + 4 * 0.5 = 8 passes a full turn of about 6.283, which is taken off once to leave 1.717.
  rotator->affectParticle(p, 0.5f);
  EXPECT_NEAR(p.textureSpin, 8.0f - rotator->fullTurn, 1e-5f);
  rotator->assignUseOwnSpinSpeed(true);
  // This is assigned after the set-up, which writes the affector's speed of 4 into the same field.
  // The result, about 15.43, is still more than a full turn, so textureSpin cannot be assumed to
  // lie within one.
  p.textureSpinSpeed = 20.0f;
  rotator->affectParticle(p, 1.0f); // 1.717 + 20 wraps only once
  EXPECT_NEAR(p.textureSpin, 8.0f - rotator->fullTurn + 20.0f - rotator->fullTurn, 1e-4f);
}

TEST_F(PSAffectorTest, GeometryRotatorSpinsAboutTheCommonAxis)
{
  engine::PSGeometryRotator* rotator = engine::PSGeometryRotator::make();
  // The axis has length 3 on purpose: the expected unit quaternion only comes out if it is
  // normalised before use.
  rotator->assignSpinAxis(Vector3F(0, 0, 3));
  rotator->assignSpinSpeed(fixedValue(std::numbers::pi_v<float>));
  PSParticle3D p;
  rotator->setUpEmittedParticle(p);
  EXPECT_EQ(p.orientation.w, 1.0f) << "a common axis leaves the emission orientation";
  // Pi per second for half a second is an angle of pi / 2. The quaternion holds the sine and
  // cosine of half of that, both sqrt(0.5).
  rotator->affectParticle(p, 0.5f); // a quarter turn about z
  EXPECT_NEAR(p.orientation.z, std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(p.orientation.w, std::sqrt(0.5f), 1e-5f);

  // With no axis assigned, the set-up gives the particle its own orientation and spin axis. Only
  // their properties are checked: unit length for both, and no negative axis component.
  engine::PSGeometryRotator* own = engine::PSGeometryRotator::make();
  PSParticle3D q;
  own->setUpEmittedParticle(q);
  EXPECT_NEAR(q.orientation.x * q.orientation.x + q.orientation.y * q.orientation.y +
                  q.orientation.z * q.orientation.z + q.orientation.w * q.orientation.w,
              1.0f, 1e-5f);
  EXPECT_NEAR(q.spinAxis.dotWith(q.spinAxis), 1.0f, 1e-5f);
  EXPECT_GE(std::min({q.spinAxis.x, q.spinAxis.y, q.spinAxis.z}), 0.0f);
}

TEST_F(PSAffectorTest, AlignTurnsTowardsThePredecessorAndResizes)
{
  engine::PSAlignAffector* align = engine::PSAlignAffector::make();
  align->assignResize(true);
  PSParticle3D first;
  first.position = Vector3F(0, 0, 0);
  first.height = 2.0f;
  PSParticle3D second;
  second.position = Vector3F(3, 4, 0);
  // The order of these calls matters, and they go through processParticle because the
  // first-particle flag starts the chain of predecessors. Each later particle is then aligned to
  // the one processed before it.
  align->processParticle(first, true, 0.1f);
  align->processParticle(second, false, 0.1f);
  EXPECT_EQ(first.height, 2.0f) << "the first particle is compared with itself";
  EXPECT_EQ(first.orientation.w, 1.0f);
  // The offset back to the predecessor is (-3, -4, 0) with length 5. The length becomes the
  // height, and the unit direction (-0.6, -0.8, 0) is stored in the orientation's x and y.
  EXPECT_FLOAT_EQ(second.height, 5.0f);
  EXPECT_FLOAT_EQ(second.orientation.x, -0.6f);
  EXPECT_FLOAT_EQ(second.orientation.y, -0.8f);
}

TEST_F(PSAffectorTest, CopiesCarryKindSettingsAndOwnClones)
{
  engine::PSScaleAffector* scale = engine::PSScaleAffector::make();
  scale->assignScaleX(fixedValue(3.0f));
  // This flag and the excluded name are general affector settings, so the copy must carry them
  // along with the scale's own values.
  scale->useSystemTime = true;
  scale->excludeEmitter("e");
  engine::PSScaleAffector* copy = engine::PSScaleAffector::make();
  scale->copySettingsTo(*copy);
  EXPECT_TRUE(copy->scaleXGiven);
  EXPECT_TRUE(copy->useSystemTime);
  EXPECT_EQ(copy->excludedEmitters, scale->excludedEmitters);
  // The copy must hold a clone: the pointers differ while the value stays 3. A shared attribute
  // would tie the two affectors together.
  ASSERT_NE(copy->readScaleX(), scale->readScaleX());
  EXPECT_EQ(copy->readScaleX()->valueAt(0), 3.0f);

  engine::PSColorAffector* colour = engine::PSColorAffector::make();
  colour->addTimeColour(0.5f, Vector4F(1, 0, 0, 1));
  // A second colour at the same time replaces the first, so the copied table has one entry, and it
  // is the green one.
  colour->addTimeColour(0.5f, Vector4F(0, 1, 0, 1));
  engine::PSColorAffector* colourCopy = engine::PSColorAffector::make();
  colour->copySettingsTo(*colourCopy);
  ASSERT_EQ(colourCopy->timeColours.size(), 1u);
  EXPECT_EQ(colourCopy->timeColours.at(0.5f).y, 1.0f);
}

} // namespace psaffector_test

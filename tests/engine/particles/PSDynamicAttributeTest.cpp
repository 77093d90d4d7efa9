// Dynamic attributes as tables of inputs and values for each kind, their copies and clones, and
// the curve through control points they stand on.
#include "engine/particles/PSDynamicAttribute.h"
#include "engine/particles/PSPointSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace psattribute_test
{

using engine::PSDynamicAttribute;
using engine::PSDynamicAttributeCurved;
using engine::PSDynamicAttributeFixed;
using engine::PSDynamicAttributeOscillate;
using engine::PSDynamicAttributeRandom;
using engine::Vector3F;

// Drops the one reference an attribute starts with.
struct AttributeDrop
{
  void operator()(PSDynamicAttribute* attribute) const { attribute->dropReference(); }
};
template <typename T> using Owned = std::unique_ptr<T, AttributeDrop>;
template <typename T> Owned<T> makeOwned()
{
  return Owned<T>(new T());
}

struct Sample
{
  float x;
  float value;
};

void expectSamples(PSDynamicAttribute& attribute, const std::vector<Sample>& samples)
{
  for (const Sample& sample : samples)
  {
    EXPECT_NEAR(attribute.valueAt(sample.x), sample.value, 1e-5f) << "at " << sample.x;
  }
}

TEST(PSDynamicAttribute, FixedValuesIgnoreTheInput)
{
  auto fixed = makeOwned<PSDynamicAttributeFixed>();
  fixed->assignValue(3.5f);
  expectSamples(*fixed, {{-10.0f, 3.5f}, {0.0f, 3.5f}, {1e6f, 3.5f}});
  EXPECT_EQ(fixed->readKind(), PSDynamicAttribute::Fixed);
}

TEST(PSDynamicAttribute, RandomValuesFollowTheInjectedDraws)
{
  auto random = makeOwned<PSDynamicAttributeRandom>();
  random->assignMinimum(7.0f);
  random->assignMaximum(3.0f);
  // Draws 0, 2^31 and the largest output: u = 0, 0.5 and just below 1.
  const std::vector<std::uint32_t> draws = {0u, 0x80000000u, 0xFFFFFFFFu};
  std::size_t next = 0;
  random->assignRandomSource([&] { return draws[next++ % draws.size()]; });
  EXPECT_FLOAT_EQ(random->valueAt(0.0f), 7.0f);
  EXPECT_FLOAT_EQ(random->valueAt(0.0f), 5.0f);
  const float last = random->valueAt(0.0f);
  EXPECT_GE(last, 3.0f);
  EXPECT_LT(last, 3.001f);

  // Equal bounds give the bound whatever is drawn; every call draws anew.
  auto pinned = makeOwned<PSDynamicAttributeRandom>();
  pinned->assignMinimum(5.0f);
  pinned->assignMaximum(5.0f);
  for (int i = 0; i < 20; ++i)
  {
    EXPECT_EQ(pinned->valueAt(static_cast<float>(i)), 5.0f);
  }
  auto shared = makeOwned<PSDynamicAttributeRandom>();
  shared->assignMinimum(7.0f);
  shared->assignMaximum(3.0f);
  for (int i = 0; i < 200; ++i)
  {
    const float value = shared->valueAt(0.0f);
    EXPECT_GT(value, 3.0f);
    EXPECT_LE(value, 7.0f);
  }
}

TEST(PSDynamicAttribute, LinearCurvesInterpolateAndExtendTheFirstSegment)
{
  struct Case
  {
    std::vector<engine::Vector2F> points;
    bool processed;
    std::vector<Sample> samples;
  };
  const Case cases[] = {
      {{{0, 0}, {1, 10}}, true, {{0.5f, 5.0f}, {2.0f, 10.0f}, {-1.0f, -10.0f}, {1.0f, 10.0f}}},
      {{{2, 4}}, true, {{-5.0f, 4.0f}, {2.0f, 4.0f}, {9.0f, 4.0f}}},
      {{}, true, {{0.0f, 0.0f}, {3.0f, 0.0f}}},
      // Added out of order and processed: used in time order.
      {{{1, 10}, {0, 0}}, true, {{0.5f, 5.0f}, {2.0f, 10.0f}}},
      // Not processed: walked in the order added. The first point later than 0.5 is the first one
      // (time 1), so the first segment (1, 10)-(0, 0) is extended; beyond 1 the last point (0, 0).
      {{{1, 10}, {0, 0}}, false, {{0.5f, 5.0f}, {2.0f, 0.0f}}},
      {{{0, 0}, {1, 10}, {3, 0}}, true, {{2.0f, 5.0f}, {1.0f, 10.0f}}},
  };
  for (const Case& c : cases)
  {
    auto curve = makeOwned<PSDynamicAttributeCurved>();
    for (const engine::Vector2F& point : c.points)
    {
      curve->addControlPoint(point.x, point.y);
    }
    if (c.processed)
    {
      curve->processControlPoints();
    }
    expectSamples(*curve, c.samples);
  }
}

TEST(PSDynamicAttribute, SplineCurvesSampleTheirRangeAndStopAtTheLastPoint)
{
  auto curve = makeOwned<PSDynamicAttributeCurved>();
  curve->assignInterpolation(PSDynamicAttributeCurved::Spline);
  curve->addControlPoint(2.0f, 8.0f);
  curve->addControlPoint(0.0f, 0.0f);
  curve->processControlPoints();
  EXPECT_FLOAT_EQ(curve->readRange(), 2.0f);
  // Two points: a straight segment sampled at x / 2; with tangents of half the chord the pace
  // is not even: at a quarter, 8 × 0.15625 + 4 × (0.140625 - 0.046875).
  expectSamples(*curve, {{0.0f, 0.0f}, {1.0f, 4.0f}, {0.5f, 1.625f}, {2.0f, 8.0f}, {5.0f, 8.0f}});

  // Without points the value is 0; with points at one time (no range) or inputs before 0 the
  // parameter stays within the curve.
  auto empty = makeOwned<PSDynamicAttributeCurved>();
  empty->assignInterpolation(PSDynamicAttributeCurved::Spline);
  EXPECT_EQ(empty->valueAt(1.0f), 0.0f);
  auto flat = makeOwned<PSDynamicAttributeCurved>();
  flat->assignInterpolation(PSDynamicAttributeCurved::Spline);
  flat->addControlPoint(1.0f, 3.0f);
  flat->addControlPoint(1.0f, 3.0f);
  flat->processControlPoints();
  expectSamples(*flat, {{0.0f, 3.0f}, {1.0f, 3.0f}, {-4.0f, 3.0f}});
  expectSamples(*curve, {{-3.0f, 0.0f}});
}

TEST(PSDynamicAttribute, OscillationsFollowTheSineAndSquareAwayFromZero)
{
  auto sine = makeOwned<PSDynamicAttributeOscillate>();
  expectSamples(*sine, {{0.0f, 0.0f}, {0.25f, 1.0f}, {0.5f, 0.0f}, {0.75f, -1.0f}});
  auto square = makeOwned<PSDynamicAttributeOscillate>();
  square->assignWaveType(PSDynamicAttributeOscillate::Square);
  // sin 0 is 0, not above it: -1.
  expectSamples(*square, {{0.0f, -1.0f}, {0.25f, 1.0f}, {0.75f, -1.0f}, {0.125f, std::sqrt(0.5f)}});
  auto shifted = makeOwned<PSDynamicAttributeOscillate>();
  shifted->assignFrequency(2.0f);
  shifted->assignPhase(static_cast<float>(M_PI / 2.0));
  shifted->assignBase(10.0f);
  shifted->assignAmplitude(3.0f);
  expectSamples(*shifted, {{0.0f, 13.0f}, {0.25f, 7.0f}});
  auto unknown = makeOwned<PSDynamicAttributeOscillate>();
  unknown->assignWaveType(5);
  EXPECT_EQ(unknown->valueAt(0.25f), 0.0f);
}

TEST(PSDynamicAttribute, CopiesReachOnlyTheSameKindAndClonesKeepEverySetting)
{
  auto fixed = makeOwned<PSDynamicAttributeFixed>();
  fixed->assignValue(9.0f);
  auto random = makeOwned<PSDynamicAttributeRandom>();
  random->assignMinimum(1.0f);
  random->assignMaximum(2.0f);
  fixed->copyInto(random.get());
  random->copyInto(fixed.get());
  fixed->copyInto(nullptr);
  EXPECT_EQ(fixed->valueAt(0.0f), 9.0f);
  EXPECT_EQ(random->readMinimum(), 1.0f);
  EXPECT_EQ(random->readMaximum(), 2.0f);

  Owned<PSDynamicAttribute> fixedClone(fixed->clone());
  EXPECT_EQ(fixedClone->readKind(), PSDynamicAttribute::Fixed);
  EXPECT_EQ(fixedClone->valueAt(3.0f), 9.0f);
  EXPECT_EQ(fixedClone->readReferenceCount(), 1u);

  random->assignRandomSource([] { return 0x80000000u; });
  Owned<PSDynamicAttribute> randomClone(random->clone());
  EXPECT_FLOAT_EQ(randomClone->valueAt(0.0f), 1.5f);

  auto wave = makeOwned<PSDynamicAttributeOscillate>();
  wave->assignWaveType(PSDynamicAttributeOscillate::Square);
  wave->assignFrequency(3.0f);
  wave->assignPhase(0.5f);
  wave->assignBase(2.0f);
  wave->assignAmplitude(4.0f);
  Owned<PSDynamicAttribute> waveClone(wave->clone());
  for (float x : {0.0f, 0.1f, 0.37f, 2.0f})
  {
    EXPECT_EQ(waveClone->valueAt(x), wave->valueAt(x));
  }

  auto curve = makeOwned<PSDynamicAttributeCurved>();
  curve->assignInterpolation(PSDynamicAttributeCurved::Spline);
  curve->addControlPoint(3.0f, 1.0f);
  curve->addControlPoint(0.0f, 5.0f);
  curve->addControlPoint(1.0f, 2.0f);
  curve->processControlPoints();
  Owned<PSDynamicAttribute> curveClone(curve->clone());
  auto* cloned = static_cast<PSDynamicAttributeCurved*>(curveClone.get());
  ASSERT_EQ(cloned->readControlPoints().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
  {
    EXPECT_EQ(cloned->readControlPoints()[i].x, curve->readControlPoints()[i].x);
    EXPECT_EQ(cloned->readControlPoints()[i].y, curve->readControlPoints()[i].y);
  }
  EXPECT_EQ(cloned->readSpline().readPointCount(), 3u);
  for (float x : {0.0f, 0.5f, 1.7f, 3.0f})
  {
    EXPECT_EQ(cloned->valueAt(x), curve->valueAt(x));
  }

  // A copy into a curve that has points keeps them and adds the source's.
  auto target = makeOwned<PSDynamicAttributeCurved>();
  target->addControlPoint(10.0f, 0.0f);
  curve->copyInto(target.get());
  EXPECT_EQ(target->readControlPoints().size(), 4u);
  EXPECT_EQ(target->readRange(), 10.0f);
  // A copy into itself changes nothing.
  curve->copyInto(curve.get());
  EXPECT_EQ(curve->readControlPoints().size(), 3u);
}

TEST(PSDynamicAttribute, SampleOrFallsBackWithoutAnAttribute)
{
  EXPECT_EQ(PSDynamicAttribute::sampleOr(nullptr, 1.0f, 7.0f), 7.0f);
  auto fixed = makeOwned<PSDynamicAttributeFixed>();
  fixed->assignValue(2.0f);
  EXPECT_EQ(PSDynamicAttribute::sampleOr(fixed.get(), 1.0f, 7.0f), 2.0f);
}

void expectPoint(const Vector3F& actual, const Vector3F& expected)
{
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(PSPointSpline, TangentsAndEvaluationFollowTheHermiteCurve)
{
  engine::PSPointSpline single;
  single.appendPoint(Vector3F(1, 2, 3));
  EXPECT_TRUE(single.readTangents().empty());
  for (float t : {0.0f, 0.4f, 1.0f})
  {
    expectPoint(single.evaluate(t), Vector3F(1, 2, 3));
  }

  engine::PSPointSpline straight;
  straight.appendPoint(Vector3F(0, 0, 0));
  straight.appendPoint(Vector3F(4, 2, 0));
  ASSERT_EQ(straight.readTangents().size(), 2u);
  expectPoint(straight.readTangents()[0], Vector3F(2, 1, 0));
  expectPoint(straight.readTangents()[1], Vector3F(2, 1, 0));
  expectPoint(straight.evaluate(0.5f), Vector3F(2, 1, 0));
  // Half-chord tangents: straight, but not at an even pace.
  expectPoint(straight.evaluate(0.25f), Vector3F(0.8125f, 0.40625f, 0));

  // Closed: first and last tangents both from P1 - P(n-2).
  engine::PSPointSpline loop;
  for (const Vector3F& p : {Vector3F(0, 0, 0), Vector3F(1, 0, 0), Vector3F(1, 1, 0), Vector3F(0, 0, 0)})
  {
    loop.appendPoint(p);
  }
  expectPoint(loop.readTangents()[0], Vector3F(0, -0.5f, 0));
  expectPoint(loop.readTangents()[3], loop.readTangents()[0]);
  expectPoint(loop.readTangents()[1], Vector3F(0.5f, 0.5f, 0));
  // At the thirds the curve passes its control points.
  expectPoint(loop.evaluate(1.0f / 3.0f), Vector3F(1, 0, 0));
  expectPoint(loop.evaluate(1.0f), Vector3F(0, 0, 0));
  // Hermite weights at t = 0.5 of the middle segment: (P1 + P2) / 2 + (T1 - T2) / 8, with
  // T1 = (0.5, 0.5, 0) and T2 = (-0.5, 0, 0).
  expectPoint(loop.evaluateSegment(1, 0.5f), Vector3F(1.125f, 0.5625f, 0));

  // Without automatic tangents and before any are computed, segments are plain Hermite blends of
  // their ends.
  engine::PSPointSpline manual;
  manual.automaticTangents = false;
  manual.appendPoint(Vector3F(0, 0, 0));
  manual.appendPoint(Vector3F(4, 0, 0));
  EXPECT_TRUE(manual.readTangents().empty());
  expectPoint(manual.evaluate(0.5f), Vector3F(2, 0, 0));
  manual.recomputeTangents();
  EXPECT_EQ(manual.readTangents().size(), 2u);

  loop.clearPoints();
  loop.appendPoint(Vector3F(5, 5, 5));
  loop.appendPoint(Vector3F(7, 5, 5));
  expectPoint(loop.readTangents()[0], Vector3F(1, 0, 0));
  EXPECT_EQ(loop.readPointCount(), 2u);
}

} // namespace psattribute_test

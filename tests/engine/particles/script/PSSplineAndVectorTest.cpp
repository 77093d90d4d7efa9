// The point spline's tangents and evaluation, and the two direction helpers, at hand-computed
// values.
#include "engine/particles/PSPointSpline.h"
#include "engine/particles/PSVectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{

using engine::PSPointSpline;
using engine::Vector3F;

void expectNear(const Vector3F& actual, const Vector3F& expected, float tolerance = 1e-5f)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The cubic Hermite point written out, for comparison with the matrix form.
Vector3F hermite(const Vector3F& p0, const Vector3F& p1, const Vector3F& t0, const Vector3F& t1, float t)
{
  const float h00 = 2 * t * t * t - 3 * t * t + 1;
  const float h01 = -2 * t * t * t + 3 * t * t;
  const float h10 = t * t * t - 2 * t * t + t;
  const float h11 = t * t * t - t * t;
  return Vector3F(h00 * p0.x + h01 * p1.x + h10 * t0.x + h11 * t1.x,
                  h00 * p0.y + h01 * p1.y + h10 * t0.y + h11 * t1.y,
                  h00 * p0.z + h01 * p1.z + h10 * t0.z + h11 * t1.z);
}

TEST(PSPointSpline, OnePointIsEverywhere)
{
  PSPointSpline spline;
  spline.appendPoint(Vector3F(1, 2, 3));
  EXPECT_TRUE(spline.readTangents().empty());
  for (float t : {0.0f, 0.3f, 1.0f})
    expectNear(spline.evaluate(t), Vector3F(1, 2, 3));
}

TEST(PSPointSpline, TwoPointsMakeAStraightSegment)
{
  PSPointSpline spline;
  spline.appendPoint(Vector3F(0, 0, 0));
  spline.appendPoint(Vector3F(2, 4, 6));
  ASSERT_EQ(spline.readTangents().size(), 2u);
  expectNear(spline.readTangents()[0], Vector3F(1, 2, 3));
  expectNear(spline.readTangents()[1], Vector3F(1, 2, 3));
  expectNear(spline.evaluate(0.5f), Vector3F(1, 2, 3));
  // Off the middle the point stays on the line, eased by the Hermite weights: 0.203125 of the way.
  expectNear(spline.evaluate(0.25f), Vector3F(0.40625f, 0.8125f, 1.21875f));
  expectNear(spline.evaluate(1.0f), Vector3F(2, 4, 6));
}

TEST(PSPointSpline, ClosedCurvesShareTheirEndTangent)
{
  PSPointSpline spline;
  const Vector3F p[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}};
  for (const Vector3F& point : p)
    spline.appendPoint(point);
  const auto& tangents = spline.readTangents();
  ASSERT_EQ(tangents.size(), 4u);
  expectNear(tangents[0], Vector3F(0, -0.5f, 0)); // 0.5 × (P1 - P2)
  expectNear(tangents[1], Vector3F(0.5f, 0.5f, 0));
  expectNear(tangents[2], Vector3F(-0.5f, 0, 0));
  expectNear(tangents[3], tangents[0]);

  // Whole-curve t maps onto segments: 3 segments, t = 0.5 is the middle of the second.
  expectNear(spline.evaluate(0.5f), hermite(p[1], p[2], tangents[1], tangents[2], 0.5f));
  expectNear(spline.evaluateSegment(0, 0.25f), hermite(p[0], p[1], tangents[0], tangents[1], 0.25f));
  expectNear(spline.evaluateSegment(2, 1.0f), p[3]);
  // The last point has no segment after it: its segment is the point itself.
  expectNear(spline.evaluateSegment(3, 0.7f), p[3]);
}

TEST(PSPointSpline, ClearingStartsANewCurveAndCopiesStandAlone)
{
  PSPointSpline spline;
  spline.appendPoint(Vector3F(100, 0, 0));
  spline.appendPoint(Vector3F(200, 0, 0));
  spline.clearPoints();
  EXPECT_EQ(spline.readPointCount(), 0u);
  EXPECT_TRUE(spline.readTangents().empty());
  spline.appendPoint(Vector3F(0, 0, 0));
  spline.appendPoint(Vector3F(0, 2, 0));
  expectNear(spline.readTangents()[0], Vector3F(0, 1, 0));

  PSPointSpline copy = spline;
  spline.appendPoint(Vector3F(0, 4, 0));
  EXPECT_EQ(copy.readPointCount(), 2u);
  expectNear(copy.evaluate(0.5f), Vector3F(0, 1, 0));
  EXPECT_EQ(spline.readPointCount(), 3u);
  expectNear(spline.readPoint(2), Vector3F(0, 4, 0));
}

TEST(PSVectorMath, PerpendicularTo)
{
  const struct
  {
    Vector3F v;
    Vector3F expected;
  } cases[] = {
      {{1, 0, 0}, {0, 0, 1}}, // parallel to x: falls back to the cross product with y
      {{0, 0, 5}, {0, 1, 0}},
      {{0, 0, 0}, {0, 0, 0}},
      {{0, 3, 0}, {0, 0, -1}},
  };
  for (const auto& c : cases)
    expectNear(engine::PSVectorMath::perpendicularTo(c.v), c.expected);

  const Vector3F v(0.3f, -2.0f, 0.7f);
  const Vector3F p = engine::PSVectorMath::perpendicularTo(v);
  EXPECT_NEAR(p.dotWith(v), 0.0f, 1e-5f);
  EXPECT_NEAR(p.dotWith(p), 1.0f, 1e-5f);
}

TEST(PSVectorMath, DeviateRandomlyTurnsByTheAngle)
{
  std::srand(7);
  const Vector3F d(0, 0, 1);
  expectNear(engine::PSVectorMath::deviateRandomly(d, 0.0f, Vector3F()), d);
  for (int i = 0; i < 20; ++i)
  {
    const Vector3F turned = engine::PSVectorMath::deviateRandomly(d, 0.5f, Vector3F());
    EXPECT_NEAR(turned.dotWith(d), std::cos(0.5f), 1e-5f);
    EXPECT_NEAR(turned.dotWith(turned), 1.0f, 1e-5f);
  }
  // An up vector along the direction stays there under the random spin, so turning the direction
  // about it changes nothing: the up vector, not a computed perpendicular, was used.
  expectNear(engine::PSVectorMath::deviateRandomly(d, 0.5f, Vector3F(0, 0, 2)), d);
  // An up vector across the direction: the result lies in the plane across that turned axis.
  const Vector3F across = engine::PSVectorMath::deviateRandomly(d, 0.5f, Vector3F(1, 0, 0));
  EXPECT_NEAR(across.dotWith(d), std::cos(0.5f), 1e-5f);
}

} // namespace

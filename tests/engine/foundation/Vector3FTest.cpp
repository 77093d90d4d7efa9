/*
 * Checks the arithmetic of the three- and four-float vectors against values worked out by hand.
 * Each test builds its own inputs, so no state passes between tests and their order does not
 * matter. Results that are exact in float are compared exactly, and only the unit-length results
 * are given a tolerance.
 */
#include "engine/foundation/Vector3F.h"
#include "engine/foundation/Vector4F.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

namespace
{

using engine::Vector3F;
using engine::Vector4F;

// Three floats and nothing else: an extra field or a virtual method would stop the build here
// rather than upset code that copies the vector as raw bytes.
static_assert(std::is_trivially_copyable_v<Vector3F> && sizeof(Vector3F) == 3 * sizeof(float));
static_assert(std::is_trivially_copyable_v<Vector4F> && sizeof(Vector4F) == 4 * sizeof(float));

// The tolerance is absolute and applies to each component by itself. A tolerance of 0 accepts only
// equal values.
void expectNear(const Vector3F& actual, const Vector3F& expected, float tolerance = 1e-6f)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Vector3FTest, MakeUnitFollowsTheToleranceRule)
{
  struct Case
  {
    Vector3F input;
    Vector3F expected;
  };
  // Lengths 5 and 3 give the fractions: 3/5 = 0.6, 4/5 = 0.8, and 2/3, -2/3, 1/3. A length of
  // 1e-10 is still scaled up to 1, while 1e-38 counts as too short and stays.
  const Case cases[] = {
      {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
      {{1e-38f, 0.0f, 0.0f}, {1e-38f, 0.0f, 0.0f}},
      {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}},
      {{0.0f, 3.0f, 4.0f}, {0.0f, 0.6f, 0.8f}},
      {{2.0f, -2.0f, 1.0f}, {2.0f / 3.0f, -2.0f / 3.0f, 1.0f / 3.0f}},
      {{1e-10f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.input.x << ", " << c.input.y << ", " << c.input.z);
    Vector3F v = c.input;
    v.makeUnit();
    expectNear(v, c.expected);
  }
  // Below the tolerance nothing is touched, not even the bits.
  Vector3F tiny(1e-38f, -1e-38f, 0.0f);
  // The table's 1e-6 tolerance could not tell 1e-38 from 0, so this case is repeated with exact
  // comparisons.
  tiny.makeUnit();
  EXPECT_EQ(tiny.x, 1e-38f);
  EXPECT_EQ(tiny.y, -1e-38f);
}

TEST(Vector3FTest, CrossProductOfTheBasis)
{
  const Vector3F x(1.0f, 0.0f, 0.0f);
  const Vector3F y(0.0f, 1.0f, 0.0f);
  const Vector3F z(0.0f, 0.0f, 1.0f);
  struct Case
  {
    Vector3F a;
    Vector3F b;
    Vector3F expected;
  };
  // Basis vectors in cyclic order give the third one, and swapping the operands flips the sign.
  // The last row is (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4).
  const Case cases[] = {
      {x, y, z},
      {y, z, x},
      {z, x, y},
      {y, x, {0.0f, 0.0f, -1.0f}},
      {{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, {-3.0f, 6.0f, -3.0f}},
  };
  for (const Case& c : cases)
  {
    Vector3F out;
    Vector3F::crossProduct(c.a, c.b, out);
    expectNear(out, c.expected, 0.0f);
  }
  // The destination may be an operand.
  Vector3F a(1.0f, 2.0f, 3.0f);
  // If x were stored before y is computed, y would become 3*4 - (-3)*6 = 30 instead of 6.
  Vector3F::crossProduct(a, Vector3F(4.0f, 5.0f, 6.0f), a);
  expectNear(a, Vector3F(-3.0f, 6.0f, -3.0f), 0.0f);
}

TEST(Vector3FTest, DotDifferenceAndDistance)
{
  const Vector3F a(1.0f, 2.0f, 3.0f);
  const Vector3F b(4.0f, -5.0f, 6.0f);
  // 1*4 + 2*(-5) + 3*6 = 12.
  EXPECT_EQ(a.dotWith(b), 12.0f);
  EXPECT_EQ(Vector3F::dotWith(a, b), 12.0f);

  Vector3F d;
  // First operand minus second: 4 - 1, -5 - 2, 6 - 3.
  Vector3F::difference(b, a, d);
  expectNear(d, Vector3F(3.0f, -7.0f, 3.0f), 0.0f);

  // The offsets 2, 3 and -6 have squares adding up to 49, so the root is exact.
  EXPECT_EQ(Vector3F(1.0f, 1.0f, 1.0f).distanceBetween(Vector3F(3.0f, 4.0f, -5.0f)), 7.0f);
}

TEST(Vector4FTest, InPlaceArithmetic)
{
  Vector4F v;
  EXPECT_EQ(v.w, 0.0f);
  v.assign(1.0f, 2.0f, 3.0f, 4.0f);
  v.addInPlace(Vector4F(10.0f, 20.0f, 30.0f, 40.0f));
  EXPECT_EQ(v.x, 11.0f);
  EXPECT_EQ(v.w, 44.0f);
  v.subtractInPlace(Vector4F(1.0f, 2.0f, 3.0f, 4.0f));
  EXPECT_EQ(v.y, 20.0f);
  EXPECT_EQ(v.z, 30.0f);
  v.scaleInPlace(0.5f);
  EXPECT_EQ(v.x, 5.0f);
  EXPECT_EQ(v.y, 10.0f);
  EXPECT_EQ(v.z, 15.0f);
  EXPECT_EQ(v.w, 20.0f);
}

TEST(Vector4FTest, ClampBetween)
{
  struct Case
  {
    float value, low, high, expected;
  };
  const Case cases[] = {
      {0.5f, 0.0f, 1.0f, 0.5f},
      {-1.0f, 0.0f, 1.0f, 0.0f},
      {2.0f, 0.0f, 1.0f, 1.0f},
      {0.0f, 0.0f, 1.0f, 0.0f},
      // With min above max, max wins whatever the value.
      {0.5f, 1.0f, 0.0f, 0.0f},
      {-5.0f, 1.0f, 0.0f, 0.0f},
      {5.0f, 1.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.value << " in " << c.low << ".." << c.high);
    // Each component gets its own limits, in a different slot each time.
    Vector4F v(c.value, 0.5f, c.value, 0.5f);
    // x and z carry the case. y lies within 0..1 and stays, while w starts at 0.5, below its
    // minimum of 0.6, and is raised to it.
    v.clampBetween(Vector4F(c.low, 0.0f, c.low, 0.6f), Vector4F(c.high, 1.0f, c.high, 0.7f));
    EXPECT_EQ(v.x, c.expected);
    EXPECT_EQ(v.y, 0.5f);
    EXPECT_EQ(v.z, c.expected);
    EXPECT_EQ(v.w, 0.6f);
  }
}

} // namespace

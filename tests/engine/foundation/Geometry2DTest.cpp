/*
 * Pins down the arithmetic of the float vector, extent, box and affine types with small
 * hand-computed inputs. Results that are exact in float are compared with EXPECT_EQ or bit for
 * bit, while rounded ones get a tolerance or the types' own nearlyEqual. The edge cases matter as
 * much as the plain ones: tiny lengths, differences of exactly one epsilon, NaN coordinates,
 * negative sizes and a singular matrix each have a fixed outcome here. The affine tests build on
 * applyToPoint, which serves as the reference for concatenation and inversion.
 */
#include "engine/foundation/Affine2F.h"
#include "engine/foundation/Box2F.h"
#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{

using engine::Affine2F;
using engine::Box2F;
using engine::Extent2F;
using engine::Vector2F;

// These records are copied by value in every frame: they must stay plain.
static_assert(std::is_trivially_copyable_v<Vector2F> && std::is_trivially_destructible_v<Vector2F>);
static_assert(std::is_trivially_copyable_v<Extent2F> && std::is_trivially_destructible_v<Extent2F>);
static_assert(std::is_trivially_copyable_v<Box2F> && std::is_trivially_destructible_v<Box2F>);
static_assert(std::is_trivially_copyable_v<Affine2F> && std::is_trivially_destructible_v<Affine2F>);
// An exact multiple of the float size means no padding and no hidden pointer, so adding a virtual
// method or another member stops the build here.
static_assert(sizeof(Vector2F) == 2 * sizeof(float) && sizeof(Box2F) == 4 * sizeof(float));
static_assert(sizeof(Affine2F) == 6 * sizeof(float));

// Unlike ==, this tells -0.0f from 0.0f and accepts a NaN with the same bits, so it shows that a
// value was not touched at all.
bool sameBits(float a, float b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Vector2FTest, DefaultsToZero)
{
  const Vector2F v;
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.y, 0.0f);
  const Box2F box;
  EXPECT_EQ(box.origin.x, 0.0f);
  EXPECT_EQ(box.size.height, 0.0f);
}

TEST(Vector2FTest, MakeUnitFollowsTheToleranceRule)
{
  struct Case
  {
    Vector2F input;
    Vector2F expected;
    bool unchanged;
  };
  // Worked case: (3, 4) has squared length 25 and length 5, giving (0.6, 0.8). For (1e-19, -1e-19)
  // the squares sum to about 2e-38, near the bottom of float's normal range, and the result must
  // still be a unit vector.
  const Case cases[] = {
      {{0.0f, 0.0f}, {0.0f, 0.0f}, true},
      // Length below 2e-37: left alone.
      {{1e-38f, 0.0f}, {1e-38f, 0.0f}, true},
      {{-1e-38f, 1e-38f}, {-1e-38f, 1e-38f}, true},
      // Squared length exactly 1: returned as it is.
      {{0.0f, -1.0f}, {0.0f, -1.0f}, true},
      {{3.0f, 4.0f}, {0.6f, 0.8f}, false},
      {{-5.0f, 0.0f}, {-1.0f, 0.0f}, false},
      // Far above 2e-37 but below the quaternion epsilon: still normalised.
      {{1e-10f, 0.0f}, {1.0f, 0.0f}, false},
      {{1e-19f, -1e-19f}, {0.70710678f, -0.70710678f}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "(" << c.input.x << ", " << c.input.y << ")");
    Vector2F v = c.input;
    v.makeUnit();
    // A vector that is left alone must keep its exact bits; a tolerance would accept 1e-38 being
    // flushed to zero.
    if (c.unchanged)
    {
      EXPECT_TRUE(sameBits(v.x, c.input.x));
      EXPECT_TRUE(sameBits(v.y, c.input.y));
    }
    else
    {
      EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
      EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
    }
    // The copying form has to agree with the in-place form to the last bit, so the two cannot
    // drift apart in rounding or in the tolerance rule.
    const Vector2F copy = c.input.unitCopy();
    EXPECT_TRUE(sameBits(copy.x, v.x));
    EXPECT_TRUE(sameBits(copy.y, v.y));
  }
}

TEST(Vector2FTest, UnitCopyLeavesTheVectorAlone)
{
  const Vector2F v(0.0f, 7.0f);
  const Vector2F unit = v.unitCopy();
  EXPECT_EQ(v.y, 7.0f);
  EXPECT_FLOAT_EQ(unit.y, 1.0f);
}

TEST(Vector2FTest, ArithmeticAndDistances)
{
  const Vector2F a(1.0f, 2.0f);
  const Vector2F b(4.0f, -2.0f);
  EXPECT_EQ(a.dotWith(b), 0.0f);
  EXPECT_EQ(Vector2F(2.0f, 3.0f).dotWith(Vector2F(5.0f, 7.0f)), 31.0f);

  Vector2F out;
  Vector2F::sum(a, b, out);
  EXPECT_EQ(out.x, 5.0f);
  EXPECT_EQ(out.y, 0.0f);
  // The order is first minus second: 1 - 4 = -3 and 2 - (-2) = 4. That is a 3-4-5 triangle, which
  // is why the distances below can be compared exactly.
  Vector2F::difference(a, b, out);
  EXPECT_EQ(out.x, -3.0f);
  EXPECT_EQ(out.y, 4.0f);

  EXPECT_EQ(Vector2F(-3.0f, 4.0f).euclideanLength(), 5.0f);
  EXPECT_EQ(a.distanceBetween(b), 5.0f);
  EXPECT_EQ(b.distanceBetween(a), 5.0f);
}

TEST(Vector2FTest, NearlyEqualIsStrictlyBelowFloatEpsilon)
{
  struct Case
  {
    Vector2F a;
    Vector2F b;
    bool expected;
  };
  // FLT_EPSILON is the gap between 1 and the next float, so 1 + FLT_EPSILON is stored exactly and
  // the difference equals the bound, which must count as different. A NaN fails any ordered
  // comparison, so it is not even near itself.
  const Case cases[] = {
      {{1.0f, 1.0f}, {1.0f, 1.0f}, true},
      {{0.0f, 0.0f}, {FLT_EPSILON / 2, -FLT_EPSILON / 2}, true},
      {{0.0f, 0.0f}, {FLT_EPSILON, 0.0f}, false},
      {{0.0f, 0.0f}, {0.0f, -FLT_EPSILON}, false},
      {{1.0f, 1.0f}, {1.0f + FLT_EPSILON, 1.0f}, false},
      {{std::nanf(""), 0.0f}, {std::nanf(""), 0.0f}, false},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.a.nearlyEqual(c.b), c.expected) << c.b.x << ", " << c.b.y;
  }
}

TEST(Extent2FTest, ArithmeticAndAssign)
{
  Extent2F size;
  EXPECT_EQ(size.width, 0.0f);
  EXPECT_EQ(size.height, 0.0f);
  size.assign(4.0f, 6.0f);

  const Extent2F sum = size + Extent2F(1.0f, 2.0f);
  EXPECT_EQ(sum.width, 5.0f);
  EXPECT_EQ(sum.height, 8.0f);
  const Extent2F difference = size - Extent2F(1.0f, 2.0f);
  EXPECT_EQ(difference.width, 3.0f);
  EXPECT_EQ(difference.height, 4.0f);
  const Extent2F scaled = size * 0.5f;
  EXPECT_EQ(scaled.width, 2.0f);
  EXPECT_EQ(scaled.height, 3.0f);
  const Extent2F divided = size / 4.0f;
  EXPECT_EQ(divided.width, 1.0f);
  EXPECT_EQ(divided.height, 1.5f);
  // Dividing by zero is not guarded against.
  EXPECT_TRUE(std::isinf((size / 0.0f).width));
}

TEST(Extent2FTest, NearlyEqual)
{
  struct Case
  {
    Extent2F a;
    Extent2F b;
    bool expected;
  };
  const Case cases[] = {
      {{1.0f, 1.0f}, {1.0f, 1.0f}, true},
      // The difference 2^-23 is not below float epsilon.
      {{1.0f, 1.0f}, {1.0f + 0x1p-23f, 1.0f}, false},
      {{1.0f, 1.0f}, {1.0f, 1.0f + 0x1p-23f}, false},
      {{0.0f, 0.0f}, {0x1p-24f, 0x1p-24f}, true},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.a.nearlyEqual(c.b), c.expected) << c.b.width << " x " << c.b.height;
  }
}

TEST(Box2FTest, EdgesAndAssign)
{
  Box2F box(1.0f, 2.0f, 3.0f, 4.0f);
  EXPECT_EQ(box.leftEdge(), 1.0f);
  EXPECT_EQ(box.rightEdge(), 4.0f);
  EXPECT_EQ(box.bottomEdge(), 2.0f);
  EXPECT_EQ(box.topEdge(), 6.0f);

  box.assign(-1.0f, -2.0f, -3.0f, 5.0f);
  EXPECT_EQ(box.origin.x, -1.0f);
  EXPECT_EQ(box.origin.y, -2.0f);
  // A negative size is kept as given.
  EXPECT_EQ(box.size.width, -3.0f);
  // The right edge is origin plus width, -1 + -3 = -4, and so lies left of the origin: edges are
  // not sorted.
  EXPECT_EQ(box.rightEdge(), -4.0f);

  const Box2F fromParts(Vector2F(5.0f, 6.0f), Extent2F(7.0f, 8.0f));
  EXPECT_EQ(fromParts.topEdge(), 14.0f);
}

TEST(Box2FTest, HoldsPointIncludesEdges)
{
  const Box2F box(0.0f, 0.0f, 10.0f, 5.0f);
  struct Case
  {
    Vector2F point;
    bool expected;
  };
  // All four edges and the corners belong to the box. A NaN coordinate must come out as outside,
  // so a test written as "not left of, not right of" would wrongly accept it.
  const Case cases[] = {
      {{5.0f, 2.5f}, true},           {{0.0f, 2.0f}, true},     {{10.0f, 2.0f}, true},
      {{3.0f, 0.0f}, true},           {{3.0f, 5.0f}, true},     {{0.0f, 0.0f}, true},
      {{10.0f, 5.0f}, true},          {{-0.001f, 2.0f}, false}, {{10.001f, 2.0f}, false},
      {{3.0f, -0.001f}, false},       {{3.0f, 5.001f}, false},  {{std::nanf(""), 2.0f}, false},
      {{3.0f, std::nanf("")}, false},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(box.holdsPoint(c.point), c.expected) << c.point.x << ", " << c.point.y;
  }
}

TEST(Box2FTest, NegativeSizeHoldsNothing)
{
  // The left edge is 10 and the right edge 0, so no x can be both at least 10 and at most 0. The
  // points tried include each box's own origin and one that would be inside if the size were
  // normalised.
  const Box2F negativeWidth(10.0f, 0.0f, -10.0f, 5.0f);
  const Box2F negativeHeight(0.0f, 5.0f, 10.0f, -5.0f);
  for (const Vector2F& p : {Vector2F(5.0f, 2.0f), Vector2F(10.0f, 0.0f), Vector2F(0.0f, 5.0f)})
  {
    EXPECT_FALSE(negativeWidth.holdsPoint(p));
    EXPECT_FALSE(negativeHeight.holdsPoint(p));
  }
}

TEST(Box2FTest, NearlyEqualComparesOriginAndSize)
{
  const Box2F box(1.0f, 2.0f, 3.0f, 4.0f);
  EXPECT_TRUE(box.nearlyEqual(Box2F(1.0f, 2.0f, 3.0f, 4.0f)));
  // 1 + 2^-24 lies halfway between two floats and rounds back to 1, so this box is identical; the
  // next line uses the smallest step that really changes the value.
  EXPECT_TRUE(box.nearlyEqual(Box2F(1.0f + 0x1p-24f, 2.0f, 3.0f, 4.0f)));
  EXPECT_FALSE(box.nearlyEqual(Box2F(1.0f + 0x1p-23f, 2.0f, 3.0f, 4.0f)));
  EXPECT_FALSE(box.nearlyEqual(Box2F(1.0f, 2.0f + 0x1p-22f, 3.0f, 4.0f)));
  EXPECT_FALSE(box.nearlyEqual(Box2F(1.0f, 2.0f, 3.001f, 4.0f)));
  EXPECT_FALSE(box.nearlyEqual(Box2F(1.0f, 2.0f, 3.0f, 4.001f)));
}

TEST(Affine2FTest, ApplyToPointRoundsOnceFromDouble)
{
  // a·x + c·y + tx = 1 + 1e-8 - 1: in float the small term is lost, in double it survives.
  const Affine2F t{1.0f, 0.0f, 1.0f, 1.0f, -1.0f, 0.0f};
  const Vector2F mapped = t.applyToPoint(Vector2F(1.0f, 1e-8f));
  EXPECT_NEAR(mapped.x, 1e-8f, 1e-14f);
  EXPECT_NE(mapped.x, 0.0f);
  EXPECT_EQ(mapped.y, 1e-8f);

  // The members run a, b, c, d, tx, ty, with x' = a·x + c·y + tx and y' = b·x + d·y + ty. Here x'
  // = 2 - 2 + 10 = 10 and y' = 3 + 8 + 20 = 31.
  const Affine2F general{2.0f, 3.0f, -1.0f, 4.0f, 10.0f, 20.0f};
  const Vector2F p = general.applyToPoint(Vector2F(1.0f, 2.0f));
  EXPECT_EQ(p.x, 2.0f - 2.0f + 10.0f);
  EXPECT_EQ(p.y, 3.0f + 8.0f + 20.0f);
}

TEST(Affine2FTest, BoundsOfTransformedBox)
{
  // A quarter turn: (x, y) -> (-y, x).
  const Affine2F quarterTurn{0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 0.0f};
  const Box2F bounds = quarterTurn.boundsOfTransformedBox(Box2F(0.0f, 0.0f, 2.0f, 1.0f));
  EXPECT_TRUE(bounds.nearlyEqual(Box2F(-1.0f, 0.0f, 1.0f, 2.0f)));

  // x from 1 to 3 maps to 7 to 11, and y from 1 to 3 maps to -2 down to -8. The negative scale
  // swaps bottom and top, so the bounds must come from the minimum and maximum of the mapped
  // corners to keep the height at +6.
  const Affine2F scaleAndMove{2.0f, 0.0f, 0.0f, -3.0f, 5.0f, 1.0f};
  const Box2F moved = scaleAndMove.boundsOfTransformedBox(Box2F(1.0f, 1.0f, 2.0f, 2.0f));
  EXPECT_TRUE(moved.nearlyEqual(Box2F(7.0f, -8.0f, 4.0f, 6.0f)));
}

TEST(Affine2FTest, ConcatenateAppliesTheFirstTransformFirst)
{
  const Affine2F translate{1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
  const Affine2F shear{2.0f, 1.0f, 3.0f, 1.0f, 0.0f, -2.0f};
  // The two orders really differ: (1, -2) goes to (-2, -2) when moved first and to (-3, -3) when
  // sheared first, so swapped arguments would be caught.
  const Affine2F both = Affine2F::concatenate(translate, shear);
  const Affine2F reversed = Affine2F::concatenate(shear, translate);
  for (const Vector2F& p : {Vector2F(0.0f, 0.0f), Vector2F(1.0f, -2.0f), Vector2F(3.5f, 0.25f)})
  {
    const Vector2F stepwise = shear.applyToPoint(translate.applyToPoint(p));
    EXPECT_TRUE(both.applyToPoint(p).nearlyEqual(stepwise)) << p.x << ", " << p.y;
    const Vector2F otherWay = translate.applyToPoint(shear.applyToPoint(p));
    EXPECT_TRUE(reversed.applyToPoint(p).nearlyEqual(otherWay)) << p.x << ", " << p.y;
  }
}

TEST(Affine2FTest, InvertedUndoesTheTransform)
{
  // The determinant is 2·3 - 1·(-1) = 7, and sevenths are not exact in float, hence the tolerance
  // on the way back.
  const Affine2F t{2.0f, 1.0f, -1.0f, 3.0f, 4.0f, -5.0f};
  const Affine2F inverse = Affine2F::inverted(t);
  for (const Vector2F& p : {Vector2F(0.0f, 0.0f), Vector2F(1.0f, 2.0f), Vector2F(-7.0f, 0.5f)})
  {
    const Vector2F back = inverse.applyToPoint(t.applyToPoint(p));
    EXPECT_NEAR(back.x, p.x, 1e-5f);
    EXPECT_NEAR(back.y, p.y, 1e-5f);
  }
}

TEST(Affine2FTest, InvertingASingularTransformGivesNonFiniteValues)
{
  // The determinant is 2·2 - 4·1 = 0. No error is reported: the caller sees the failure only as
  // infinities or NaNs in all six members.
  const Affine2F singular{2.0f, 4.0f, 1.0f, 2.0f, 1.0f, 1.0f};
  const Affine2F inverse = Affine2F::inverted(singular);
  for (float v : {inverse.a, inverse.b, inverse.c, inverse.d, inverse.tx, inverse.ty})
  {
    EXPECT_FALSE(std::isfinite(v));
  }
}

} // namespace

#include "game/gamerules/base/HexFacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{

using engine::Vector2F;

TEST(HexFacingTest, FacingOfAVectorFollowsTheFloatSteps)
{
  struct Case
  {
    Vector2F v;
    int32_t facing;
  };
  const Case cases[] = {
      {{1.0f, 0.0f}, 1},     // right
      {{0.577f, 1.0f}, 0},   // up-right
      {{-1.0f, 0.0f}, 4},    // left
      {{0.0f, -1.0f}, 2},    // down: 2.5 rounds to even
      {{0.0f, 1.0f}, 5},     // up: the float steps give -0.50000006, which rounds to -1
      {{-0.577f, 1.0f}, 5},  // up-left
      {{0.577f, -1.0f}, 2},  // down-right
      {{-0.577f, -1.0f}, 3}, // down-left
      {{0.0f, 0.0f}, 1},     // no direction: atan2 gives 0, as for "right"
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(gamerules::facingFromVector(c.v), c.facing) << c.v.x << ", " << c.v.y;
  }
}

TEST(HexFacingTest, NearestCornerOfAVector)
{
  struct Case
  {
    Vector2F v;
    int32_t corner;
  };
  const Case cases[] = {
      {{0.0f, 1.0f}, 0},  // straight up: the top corner
      {{1.0f, 0.0f}, 2},  // right lies between corners 1 and 2: 1.5 rounds to even
      {{0.0f, -1.0f}, 3}, // straight down: the bottom corner
      {{0.57735026f, 0.33333334f}, 1},
      {{0.57735026f, -0.33333334f}, 2},
      {{-0.57735026f, -0.33333334f}, 4},
      {{-0.57735026f, 0.33333334f}, 5},
      {{-0.1f, 1.0f}, 0}, // just left of up still wraps to the top corner
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(gamerules::facingNearestVector(c.v), c.corner) << c.v.x << ", " << c.v.y;
  }
}

TEST(HexFacingTest, VectorOfAFacingPointsIntoItsSector)
{
  const Vector2F up = gamerules::vectorFromFacing(0);
  EXPECT_NEAR(up.x, 0.5f, 1e-6f);
  EXPECT_NEAR(up.y, 0.8660254f, 1e-6f);
  for (int32_t f = 0; f < 6; ++f)
  {
    const Vector2F v = gamerules::vectorFromFacing(f);
    EXPECT_NEAR(v.euclideanLength(), 1.0f, 1e-6f);
    EXPECT_EQ(gamerules::facingFromVector(v), f) << f;
  }
  const Vector2F angled = gamerules::vectorFromAngle(std::numbers::pi_v<float> / 2.0f);
  EXPECT_NEAR(angled.x, 0.0f, 1e-6f);
  EXPECT_NEAR(angled.y, 1.0f, 1e-6f);
}

TEST(HexFacingTest, AngleBetweenClampsTheDotProduct)
{
  EXPECT_NEAR(gamerules::angleBetween({1.0f, 0.0f}, {0.0f, 1.0f}), std::numbers::pi_v<float> / 2.0f, 1e-6f);
  EXPECT_NEAR(gamerules::angleBetween({1.0f, 0.0f}, {-1.0f, 0.0f}), std::numbers::pi_v<float>, 1e-6f);
  // Vectors a hair longer than 1 would give a dot product above 1 and acos would fail.
  EXPECT_EQ(gamerules::angleBetween({1.0000001f, 0.0f}, {1.0000001f, 0.0f}), 0.0f);
  EXPECT_NEAR(gamerules::angleBetween({-1.0000001f, 0.0f}, {1.0000001f, 0.0f}), std::numbers::pi_v<float>,
              1e-6f);
}

TEST(HexFacingTest, DistanceAndSideOfALine)
{
  EXPECT_FLOAT_EQ(gamerules::distanceToLine({0.0f, 0.0f}, {2.0f, 0.0f}, {1.0f, 3.0f}), 3.0f);
  EXPECT_FLOAT_EQ(gamerules::distanceToLine({0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}), std::sqrt(2.0f));

  const Vector2F p(0.0f, 0.0f);
  const Vector2F q(2.0f, 0.0f);
  EXPECT_EQ(gamerules::sideOfLine(p, q, {1.0f, 1.0f}), 1);  // left of p->q
  EXPECT_EQ(gamerules::sideOfLine(p, q, {1.0f, -1.0f}), 0); // right of it
  EXPECT_EQ(gamerules::sideOfLine(p, q, {5.0f, 0.0f}), 2);  // on the line
  // The tolerance applies to the unnormalised cross product: 2 x 0.00004 is still "on the line",
  // 2 x 0.0001 is not.
  EXPECT_EQ(gamerules::sideOfLine(p, q, {1.0f, 0.00004f}), 2);
  EXPECT_EQ(gamerules::sideOfLine(p, q, {1.0f, 0.0001f}), 1);
  EXPECT_EQ(gamerules::sideOfLine(q, p, {1.0f, 0.0001f}), 0);
}

TEST(HexFacingTest, IntersectionOfTwoLines)
{
  const Vector2F crossing =
      gamerules::lineIntersection({0.0f, 0.0f}, {2.0f, 2.0f}, {0.0f, 2.0f}, {2.0f, 0.0f});
  EXPECT_FLOAT_EQ(crossing.x, 1.0f);
  EXPECT_FLOAT_EQ(crossing.y, 1.0f);
  // The lines, not the segments: they meet beyond both point pairs.
  const Vector2F beyond = gamerules::lineIntersection({0.0f, 0.0f}, {1.0f, 0.0f}, {5.0f, 1.0f}, {5.0f, 2.0f});
  EXPECT_FLOAT_EQ(beyond.x, 5.0f);
  EXPECT_FLOAT_EQ(beyond.y, 0.0f);
  const Vector2F parallel =
      gamerules::lineIntersection({0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 2.0f});
  EXPECT_EQ(parallel.x, 0.0f);
  EXPECT_EQ(parallel.y, 0.0f);
  const Vector2F degenerate =
      gamerules::lineIntersection({1.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 2.0f});
  EXPECT_EQ(degenerate.x, 0.0f);
  EXPECT_EQ(degenerate.y, 0.0f);
}

TEST(HexFacingTest, PointEqualityIsExact)
{
  EXPECT_TRUE(gamerules::equalPoints({0.1f, 0.2f}, {0.1f, 0.2f}));
  EXPECT_FALSE(gamerules::equalPoints({0.1f, 0.2f}, {0.1f, std::nextafter(0.2f, 1.0f)}));
  EXPECT_FALSE(gamerules::equalPoints({0.1f, 0.2f}, {std::nextafter(0.1f, 1.0f), 0.2f}));
  EXPECT_TRUE(gamerules::equalPoints3D({0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}));
  EXPECT_FALSE(gamerules::equalPoints3D({0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, std::nextafter(0.3f, 1.0f)}));
}

} // namespace

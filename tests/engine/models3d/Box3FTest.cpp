/*
 * Checks an axis-aligned box: growing it from nothing, listing its corners, testing overlap and
 * points, and mapping it by a matrix, plus the defaults of a plane. An empty box is an inverted
 * extent, with minimum 99999 and maximum -99999, and several expected values here follow from
 * taking plain minimums and maximums against it.
 */
#include "engine/models3d/Box3F.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using engine::Box3F;
using engine::Matrix4F;
using engine::Vector3F;

// The tolerance absorbs rounding from the matrix maps. Near 99999 neighbouring floats are about
// 0.008 apart, so there the check is in effect exact.
void expectVector(const Vector3F& actual, float x, float y, float z)
{
  EXPECT_NEAR(actual.x, x, 1e-5f);
  EXPECT_NEAR(actual.y, y, 1e-5f);
  EXPECT_NEAR(actual.z, z, 1e-5f);
}

TEST(Box3F, EmptyBoxTakesExactlyTheFirstBoxOrPointEnclosed)
{
  Box3F box;
  expectVector(box.minimum, 99999, 99999, 99999);
  expectVector(box.maximum, -99999, -99999, -99999);

  Box3F other(Vector3F(1, 2, 3), Vector3F(4, 5, 6));
  Box3F copy = other;
  // Enclosing an empty box changes nothing: min(1, 99999) stays 1 and max(4, -99999) stays 4.
  copy.enclose(Box3F());
  expectVector(copy.minimum, 1, 2, 3);
  expectVector(copy.maximum, 4, 5, 6);
  box.enclose(other);
  expectVector(box.minimum, 1, 2, 3);
  expectVector(box.maximum, 4, 5, 6);

  Box3F point;
  const Vector3F p(7, -8, 9);
  point.enclosePoints(&p, 1);
  expectVector(point.minimum, 7, -8, 9);
  expectVector(point.maximum, 7, -8, 9);
  EXPECT_TRUE(point.holdsPoint(p));

  // The empty extent is ±99999, not the largest float.
  Box3F far;
  const Vector3F beyond(200000, 0, 0);
  far.enclosePoints(&beyond, 1);
  // min(99999, 200000) keeps 99999, so a box grown from this one point spans 99999 to 200000 in x
  // instead of shrinking to the point.
  EXPECT_EQ(far.minimum.x, 99999.0f);
  EXPECT_EQ(far.maximum.x, 200000.0f);

  Box3F untouched(Vector3F(0, 0, 0), Vector3F(1, 1, 1));
  // With a count of 0 the point must not be read, or the maximum x would become 200000.
  untouched.enclosePoints(&beyond, 0);
  expectVector(untouched.maximum, 1, 1, 1);
}

TEST(Box3F, CornersCircleTheFrontFaceThenTheBackFace)
{
  const Box3F box(Vector3F(-1, -2, -3), Vector3F(1, 2, 3));
  Vector3F corners[8];
  box.readCorners(corners);
  // Both faces start at their top left corner and run counter-clockwise as seen from outside the
  // box, z = 3 first and then z = -3. The half sizes 1, 2 and 3 differ, so swapped axes would
  // show.
  const float expected[8][3] = {{-1, 2, 3}, {-1, -2, 3}, {1, -2, 3},   {1, 2, 3},
                                {1, 2, -3}, {1, -2, -3}, {-1, -2, -3}, {-1, 2, -3}};
  for (int i = 0; i < 8; ++i)
  {
    SCOPED_TRACE(i);
    expectVector(corners[i], expected[i][0], expected[i][1], expected[i][2]);
  }
}

TEST(Box3F, OverlapAndPointTestsIncludeTheirEdges)
{
  const Box3F unit(Vector3F(0, 0, 0), Vector3F(1, 1, 1));
  struct Case
  {
    const char* name;
    Box3F other;
    bool overlaps;
  };
  // Touching counts as overlapping, even in a single corner. A gap on one axis is enough to
  // separate: 1.01 lies past 1 in z while x and y coincide.
  const Case cases[] = {
      {"shared face", Box3F(Vector3F(1, 0, 0), Vector3F(2, 1, 1)), true},
      {"shared edge", Box3F(Vector3F(1, 1, 0), Vector3F(2, 2, 1)), true},
      {"shared corner", Box3F(Vector3F(1, 1, 1), Vector3F(2, 2, 2)), true},
      {"inside", Box3F(Vector3F(0.2f, 0.2f, 0.2f), Vector3F(0.4f, 0.4f, 0.4f)), true},
      {"around", Box3F(Vector3F(-1, -1, -1), Vector3F(2, 2, 2)), true},
      {"apart in z only", Box3F(Vector3F(0, 0, 1.01f), Vector3F(1, 1, 2)), false},
      {"apart in x", Box3F(Vector3F(-3, 0, 0), Vector3F(-0.01f, 1, 1)), false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unit.overlaps(c.other), c.overlaps);
    // The answer must not depend on which box is asked.
    EXPECT_EQ(c.other.overlaps(unit), c.overlaps);
  }
  EXPECT_TRUE(unit.holdsPoint(Vector3F(1, 1, 1)));
  EXPECT_TRUE(unit.holdsPoint(Vector3F(0, 0.5f, 1)));
  EXPECT_FALSE(unit.holdsPoint(Vector3F(0, 0.5f, 1.0001f)));
}

TEST(Box3F, MappingByMatrixEnclosesTheMappedCorners)
{
  Box3F moved(Vector3F(0, 0, 0), Vector3F(1, 1, 1));
  Matrix4F translation;
  Matrix4F::buildTranslation(5, -2, 3, translation);
  moved.applyMatrix(translation);
  expectVector(moved.minimum, 5, -2, 3);
  expectVector(moved.maximum, 6, -1, 4);

  Box3F turned(Vector3F(0, 0, 0), Vector3F(1, 1, 1));
  Matrix4F rotation;
  Matrix4F::buildAxisRotation(Vector3F(0, 0, 1), static_cast<float>(M_PI / 4), rotation);
  turned.applyMatrix(rotation);
  // The result stays axis-aligned, so it grows: the unit square's diagonal now lies along x and y,
  // giving sqrt(2), while z keeps its length of 1.
  EXPECT_NEAR(turned.maximum.x - turned.minimum.x, std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(turned.maximum.y - turned.minimum.y, std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(turned.maximum.z - turned.minimum.z, 1.0f, 1e-5f);

  // The empty box's corners mix +99999 and -99999: mapped, they span everything.
  Box3F empty;
  // Even the identity turns the empty box into a huge one, so a box that should still count as
  // empty must not be mapped.
  empty.applyMatrix(Matrix4F());
  expectVector(empty.minimum, -99999, -99999, -99999);
  expectVector(empty.maximum, 99999, 99999, 99999);
}

TEST(Box3F, PlaneDefaultsToTheZAxisThroughTheOrigin)
{
  const engine::Plane3F plane;
  expectVector(plane.normal, 0, 0, 1);
  EXPECT_EQ(plane.distance, 0.0f);
}

} // namespace

/*
 * Tests and grows axis-aligned boxes by comparing their minimum and maximum corners axis by axis.
 * All growth goes through enclose, which needs no special case for an empty box because its
 * inverted bounds lose every comparison with ordinary coordinates.
 */
#include "engine/models3d/Box3F.h"

#include <algorithm>

namespace engine
{

void Box3F::readCorners(Vector3F corners[8]) const
{
  corners[0] = Vector3F(minimum.x, maximum.y, maximum.z);
  corners[1] = Vector3F(minimum.x, minimum.y, maximum.z);
  corners[2] = Vector3F(maximum.x, minimum.y, maximum.z);
  corners[3] = Vector3F(maximum.x, maximum.y, maximum.z);
  corners[4] = Vector3F(maximum.x, maximum.y, minimum.z);
  corners[5] = Vector3F(maximum.x, minimum.y, minimum.z);
  corners[6] = Vector3F(minimum.x, minimum.y, minimum.z);
  corners[7] = Vector3F(minimum.x, maximum.y, minimum.z);
}

namespace
{

// Two ranges meet when either one starts inside the other: 0 to 2 and 2 to 5 meet at 2. An empty
// box's range, 99999 to -99999, fails both halves against 0 to 1.
bool box3OverlapOnAxis(float min1, float max1, float min2, float max2)
{
  return (min1 >= min2 && min1 <= max2) || (min2 >= min1 && min2 <= max1);
}

} // namespace

bool Box3F::overlaps(const Box3F& other) const
{
  return box3OverlapOnAxis(minimum.x, maximum.x, other.minimum.x, other.maximum.x) &&
         box3OverlapOnAxis(minimum.y, maximum.y, other.minimum.y, other.maximum.y) &&
         box3OverlapOnAxis(minimum.z, maximum.z, other.minimum.z, other.maximum.z);
}

bool Box3F::holdsPoint(const Vector3F& point) const
{
  return point.x >= minimum.x && point.x <= maximum.x && point.y >= minimum.y && point.y <= maximum.y &&
         point.z >= minimum.z && point.z <= maximum.z;
}

void Box3F::enclose(const Box3F& other)
{
  minimum.x = std::min(minimum.x, other.minimum.x);
  minimum.y = std::min(minimum.y, other.minimum.y);
  minimum.z = std::min(minimum.z, other.minimum.z);
  maximum.x = std::max(maximum.x, other.maximum.x);
  maximum.y = std::max(maximum.y, other.maximum.y);
  maximum.z = std::max(maximum.z, other.maximum.z);
}

void Box3F::enclosePoint(const Vector3F& point)
{
  enclose(Box3F(point, point));
}

void Box3F::enclosePoints(const Vector3F* points, std::int32_t count)
{
  for (std::int32_t i = 0; i < count; ++i)
  {
    enclosePoint(points[i]);
  }
}

// The result surrounds the transformed box and can be larger than it: a unit square turned 45
// degrees about z becomes about 1.41 wide.
void Box3F::applyMatrix(const Matrix4F& matrix)
{
  Vector3F corners[8];
  readCorners(corners);
  for (Vector3F& corner : corners)
  {
    matrix.transformXYZW(corner.x, corner.y, corner.z, 1.0f, corner);
  }
  // The corners are already copied out; without this reset the old bounds would stay enclosed.
  clearToEmpty();
  enclosePoints(corners, 8);
}

} // namespace engine

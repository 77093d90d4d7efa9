// Plane helpers of the hex map: turning direction vectors into hex facings and back, angles, and the
// side of a line a point lies on. Vectors have y pointing up; facings 0-5 run clockwise from up-right.
#pragma once

#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"

#include <cstdint>

namespace gamerules
{

// The facing 0-5 whose 60-degree sector holds the vector's direction.
int32_t facingFromVector(const engine::Vector2F& v);
// The corner number 0-5 (0 the top corner) nearest to the vector's direction.
int32_t facingNearestVector(const engine::Vector2F& v);
// The unit vector pointing along a facing.
engine::Vector2F vectorFromFacing(int32_t facing);
// (cos a, sin a) for an angle in radians.
engine::Vector2F vectorFromAngle(float angle);
// The angle in radians between two unit vectors.
float angleBetween(const engine::Vector2F& u, const engine::Vector2F& v);
// The distance of r from the line through p and q.
float distanceToLine(const engine::Vector2F& p, const engine::Vector2F& q, const engine::Vector2F& r);
// 2 when r lies on the line p->q (within 0.0001 of the unnormalised cross product), 1 when left of
// it, 0 when right of it.
int32_t sideOfLine(const engine::Vector2F& p, const engine::Vector2F& q, const engine::Vector2F& r);
// Where the line through a and b meets the line through c and d; (0, 0) for parallel lines.
engine::Vector2F lineIntersection(const engine::Vector2F& a, const engine::Vector2F& b,
                                  const engine::Vector2F& c, const engine::Vector2F& d);

// Exact comparisons (no tolerance), used by component equality; inline so that the entity model can
// use them without linking the rules.
inline bool equalPoints(const engine::Vector2F& p, const engine::Vector2F& q)
{
  return p.x == q.x && p.y == q.y;
}

inline bool equalPoints3D(const engine::Vector3F& p, const engine::Vector3F& q)
{
  return p.x == q.x && p.y == q.y && p.z == q.z;
}

} // namespace gamerules

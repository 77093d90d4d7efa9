/*
 * Turns directions about axes and builds the rotation between two directions. The random
 * deviations share one path: deviateRandomly makes a number, and deviateByDraw uses it to spin an
 * axis about the direction, then tilts the direction about that axis.
 */
#include "engine/particles/PSVectorMath.h"

#include "engine/foundation/Matrix4F.h"
#include "engine/foundation/Rotation4F.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace engine::PSVectorMath
{

namespace
{

Vector3F rotateAbout(const Vector3F& vector, const Vector3F& axis, float angle)
{
  Rotation4F rotation;
  Rotation4F::rotationAboutAxis(axis, angle, rotation);
  Matrix4F matrix;
  Matrix4F::buildFromRotation(rotation, matrix);
  Vector3F turned;
  matrix.transformDirection(vector, turned);
  return turned;
}

} // namespace

Vector3F perpendicularTo(const Vector3F& v)
{
  Vector3F p;
  Vector3F::crossProduct(v, Vector3F(1.0f, 0.0f, 0.0f), p);
  // A vector along x has no cross product with the x axis, so y takes its place: (2, 0, 0) gives
  // (0, 0, 1).
  if (p.dotWith(p) < 1e-12f)
    Vector3F::crossProduct(v, Vector3F(0.0f, 1.0f, 0.0f), p);
  p.makeUnit();
  return p;
}

Vector3F deviateByDraw(const Vector3F& direction, float angle, const Vector3F& up, float unitDraw)
{
  const bool hasUp = up.x != 0.0f || up.y != 0.0f || up.z != 0.0f;
  const Vector3F start = hasUp ? up : perpendicularTo(direction);
  const auto spin = static_cast<float>(static_cast<double>(unitDraw) * std::numbers::pi * 2.0);
  const Vector3F axis = rotateAbout(start, direction, spin);
  return rotateAbout(direction, axis, angle);
}

Rotation4F rotationBetween(const Vector3F& from, const Vector3F& to, const Vector3F& fallbackAxis)
{
  Vector3F a = from;
  Vector3F b = to;
  a.makeUnit();
  b.makeUnit();
  const float d = a.dotWith(b);
  if (d >= 1.0f)
    return Rotation4F::identity();
  constexpr float halfTurn = 3.1415927f;
  Rotation4F result;
  // Nearly opposite vectors have a cross product close to zero, so the axis of the half turn must
  // come from elsewhere.
  if (d < 1e-6f - 1.0f)
  {
    if (fallbackAxis.x != 0.0f || fallbackAxis.y != 0.0f || fallbackAxis.z != 0.0f)
    {
      Rotation4F::rotationAboutAxis(fallbackAxis, halfTurn, result);
      return result;
    }
    Vector3F axis;
    Vector3F::crossProduct(Vector3F(1.0f, 0.0f, 0.0f), from, axis);
    if (static_cast<double>(axis.dotWith(axis)) < 1e-12)
      Vector3F::crossProduct(Vector3F(0.0f, 1.0f, 0.0f), from, axis);
    axis.makeUnit();
    Rotation4F::rotationAboutAxis(axis, halfTurn, result);
    return result;
  }
  // Here d is the cosine of the turn and s twice the cosine of half of it. For a right angle s is
  // about 1.414 and the last component 0.707.
  const float s = std::sqrt((1.0f + d) * 2.0f);
  Vector3F c;
  Vector3F::crossProduct(a, b, c);
  result.assign(c.x / s, c.y / s, c.z / s, s * 0.5f);
  result.makeUnit();
  return result;
}

Vector3F deviateRandomly(const Vector3F& direction, float angle, const Vector3F& up)
{
  const float r = static_cast<float>(std::rand()) * 4.656612873077393e-10f; // 2^-31
  return deviateByDraw(direction, angle, up, r);
}

} // namespace engine::PSVectorMath

// A rotation quaternion (x, y, z, w), w the scalar part: orientations of nodes, bones and
// particles, and their interpolation.
#pragma once

#include "engine/foundation/MathTolerances.h"
#include "engine/foundation/Vector3F.h"

namespace engine
{

struct Matrix4F;

struct Rotation4F
{
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Rotation4F() = default;
  constexpr Rotation4F(float xValue, float yValue, float zValue, float wValue)
      : x(xValue), y(yValue), z(zValue), w(wValue)
  {
  }
  // The rotation part of the matrix (Matrix4F::readRotation); the identity when the matrix
  // has a zero scale.
  explicit Rotation4F(const Matrix4F& matrix);
  Rotation4F(const Vector3F& axis, float angle) { rotationAboutAxis(axis, angle, *this); }

  void assign(const Rotation4F& other) { *this = other; }
  void assign(float xValue, float yValue, float zValue, float wValue)
  {
    x = xValue;
    y = yValue;
    z = zValue;
    w = wValue;
  }

  // The shared identity (0, 0, 0, 1).
  static const Rotation4F& identity();

  bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f; }

  // The rotation by angle (radians) about a unit copy of the axis.
  static void rotationAboutAxis(const Vector3F& axis, float angle, Rotation4F& destination);

  // this = this · q (Hamilton product).
  void postMultiply(const Rotation4F& q);

  // Replaces the quaternion by its inverse; false, leaving it unchanged, when its squared
  // norm is below MATH_EPSILON.
  bool invertInPlace();

  // Scales to unit norm; left unchanged when exactly unit already or shorter than MATH_EPSILON.
  void makeUnit()
  {
    float scale;
    if (detail::unitScaleFor(x * x + y * y + z * z + w * w, MATH_EPSILON, scale))
    {
      x *= scale;
      y *= scale;
      z *= scale;
      w *= scale;
    }
  }

  // Component-wise blend, not renormalised; t = 0 and t = 1 give the inputs exactly.
  static void lerp(const Rotation4F& q1, const Rotation4F& q2, float t, Rotation4F& destination);

  // Spherical interpolation through fastSlerp.
  static void slerp(const Rotation4F& q1, const Rotation4F& q2, float t, Rotation4F& destination);

  // Spherical interpolation without division, trigonometry or square roots, which also
  // corrects small length errors of its inputs; t = 0, t = 1 and equal inputs return an
  // input exactly.
  static void fastSlerp(float x1, float y1, float z1, float w1, float x2, float y2, float z2, float w2,
                        float t, float& dstX, float& dstY, float& dstZ, float& dstW);
};

} // namespace engine

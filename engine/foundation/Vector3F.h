// A 3-component float vector: positions, directions, axes and scales in 3D.
#pragma once

#include "engine/foundation/MathTolerances.h"

#include <cmath>

namespace engine
{

struct Vector3F
{
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3F() = default;
  constexpr Vector3F(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

  float dotWith(const Vector3F& v) const { return x * v.x + y * v.y + z * v.z; }
  static float dotWith(const Vector3F& a, const Vector3F& b) { return a.dotWith(b); }

  // destination = a × b; safe when the destination is one of the operands.
  static void crossProduct(const Vector3F& a, const Vector3F& b, Vector3F& destination)
  {
    const float cx = a.y * b.z - a.z * b.y;
    const float cy = a.z * b.x - a.x * b.z;
    const float cz = a.x * b.y - a.y * b.x;
    destination = Vector3F(cx, cy, cz);
  }
  static void difference(const Vector3F& a, const Vector3F& b, Vector3F& destination)
  {
    destination = Vector3F(a.x - b.x, a.y - b.y, a.z - b.z);
  }

  float distanceBetween(const Vector3F& other) const
  {
    const float dx = other.x - x;
    const float dy = other.y - y;
    const float dz = other.z - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  }

  // Scales to length 1; left unchanged when already exactly unit length or shorter than
  // MATH_TOLERANCE.
  void makeUnit()
  {
    float scale;
    if (detail::unitScaleFor(x * x + y * y + z * z, MATH_TOLERANCE, scale))
    {
      x *= scale;
      y *= scale;
      z *= scale;
    }
  }
};

} // namespace engine

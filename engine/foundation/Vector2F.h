// A 2-component float vector: points, offsets and directions throughout the engine and game.
#pragma once

#include "engine/foundation/MathTolerances.h"

#include <cmath>

namespace engine
{

struct Vector2F
{
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2F() = default;
  constexpr Vector2F(float xValue, float yValue) : x(xValue), y(yValue) {}

  float dotWith(const Vector2F& v) const { return x * v.x + y * v.y; }

  static void sum(const Vector2F& a, const Vector2F& b, Vector2F& destination)
  {
    destination.x = a.x + b.x;
    destination.y = a.y + b.y;
  }
  static void difference(const Vector2F& a, const Vector2F& b, Vector2F& destination)
  {
    destination.x = a.x - b.x;
    destination.y = a.y - b.y;
  }

  float euclideanLength() const { return std::sqrt(x * x + y * y); }
  float distanceBetween(const Vector2F& other) const
  {
    const float dx = other.x - x;
    const float dy = other.y - y;
    return std::sqrt(dx * dx + dy * dy);
  }

  // Scales to length 1; left unchanged when already exactly unit length or shorter than
  // MATH_TOLERANCE.
  void makeUnit()
  {
    float scale;
    if (detail::unitScaleFor(x * x + y * y, MATH_TOLERANCE, scale))
    {
      x *= scale;
      y *= scale;
    }
  }
  Vector2F unitCopy() const
  {
    Vector2F copy(*this);
    copy.makeUnit();
    return copy;
  }

  bool nearlyEqual(const Vector2F& v) const
  {
    return std::fabs(x - v.x) < FLOAT_EPSILON && std::fabs(y - v.y) < FLOAT_EPSILON;
  }
};

} // namespace engine

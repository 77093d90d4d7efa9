// A 4-component float vector: homogeneous points and colours of particles and shaders.
#pragma once

#include <algorithm>

namespace engine
{

struct Vector4F
{
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vector4F() = default;
  constexpr Vector4F(float xValue, float yValue, float zValue, float wValue)
      : x(xValue), y(yValue), z(zValue), w(wValue)
  {
  }

  void assign(float xValue, float yValue, float zValue, float wValue)
  {
    x = xValue;
    y = yValue;
    z = zValue;
    w = wValue;
  }

  void addInPlace(const Vector4F& v)
  {
    x += v.x;
    y += v.y;
    z += v.z;
    w += v.w;
  }
  void subtractInPlace(const Vector4F& v)
  {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    w -= v.w;
  }
  void scaleInPlace(float s)
  {
    x *= s;
    y *= s;
    z *= s;
    w *= s;
  }

  // Each component is first raised to min's, then lowered to max's, so where min > max the
  // result is max's component.
  void clampBetween(const Vector4F& min, const Vector4F& max)
  {
    x = clampComponent(x, min.x, max.x);
    y = clampComponent(y, min.y, max.y);
    z = clampComponent(z, min.z, max.z);
    w = clampComponent(w, min.w, max.w);
  }

private:
  static float clampComponent(float value, float low, float high)
  {
    if (value < low)
    {
      value = low;
    }
    if (value > high)
    {
      value = high;
    }
    return value;
  }
};

} // namespace engine

// A 2D size (width, height) in floats: content sizes, design resolutions, texture sizes.
#pragma once

#include "engine/foundation/MathTolerances.h"

#include <cmath>

namespace engine
{

struct Extent2F
{
  float width = 0.0f;
  float height = 0.0f;

  constexpr Extent2F() = default;
  constexpr Extent2F(float widthValue, float heightValue) : width(widthValue), height(heightValue) {}

  void assign(float widthValue, float heightValue)
  {
    width = widthValue;
    height = heightValue;
  }

  Extent2F operator+(const Extent2F& other) const { return {width + other.width, height + other.height}; }
  Extent2F operator-(const Extent2F& other) const { return {width - other.width, height - other.height}; }
  Extent2F operator*(float factor) const { return {width * factor, height * factor}; }
  // A zero divisor is the caller's business: it yields infinities or NaN.
  Extent2F operator/(float divisor) const { return {width / divisor, height / divisor}; }

  bool nearlyEqual(const Extent2F& other) const
  {
    return std::fabs(width - other.width) < FLOAT_EPSILON && std::fabs(height - other.height) < FLOAT_EPSILON;
  }
};

} // namespace engine

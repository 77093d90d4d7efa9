// Thresholds shared by the engine's vector, size, rectangle, matrix and quaternion maths.
#pragma once

#include <cfloat>
#include <cmath>

namespace engine
{

// Lengths and determinants at or near this are treated as zero: vector normalisation,
// matrix inversion and matrix decomposition.
inline constexpr float MATH_TOLERANCE = 2e-37f;
// Quaternion normalisation and inversion, rotation-axis normalisation, the perspective
// guard and the decomposition trace test.
inline constexpr float MATH_EPSILON = 1e-6f;
// The fuzzy equality of vectors, sizes and rectangles.
inline constexpr float FLOAT_EPSILON = FLT_EPSILON;

namespace detail
{

// The factor that brings a vector of the given squared length to unit length. False when
// the vector must be left alone: it is unit length already (exactly, so it keeps its bits)
// or its length is below the threshold.
inline bool unitScaleFor(float squaredLength, float threshold, float& scale)
{
  if (squaredLength == 1.0f)
  {
    return false;
  }
  const float length = std::sqrt(squaredLength);
  if (length < threshold)
  {
    return false;
  }
  scale = 1.0f / length;
  return true;
}

} // namespace detail
} // namespace engine

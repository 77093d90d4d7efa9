// Small engine-wide utility routines.
#pragma once

#include "engine/foundation/Matrix4F.h"

#include <array>
#include <cstdint>

namespace engine::engineutil
{

// The upper-left 3 × 3 of the inverse-transpose of the model-view without its translation, in the
// order m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]; a singular matrix is only transposed.
std::array<float, 9> normalMatrixOf(const Matrix4F& modelView);

// A GL blend constant as the backend's blend-factor number (0 zero, 1 one, ... 13 blend colour);
// a number GL does not use as a blend factor gives 1 (one).
std::int32_t glBlendFactorToBackend(std::int32_t glFactor);

// The time of day in seconds: whole seconds plus microseconds / 1,000,000.
double secondsNow();

} // namespace engine::engineutil

// Small engine-wide utility routines.
#pragma once

#include "engine/foundation/Matrix4F.h"

#include <array>
#include <cstdint>
#include <random>

namespace engine::engineutil
{

// The upper-left 3 × 3 of the inverse-transpose of the model-view without its translation, in the
// order m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]; a singular matrix is only transposed.
std::array<float, 9> normalMatrixOf(const Matrix4F& modelView);

// The time of day in seconds (with microseconds), and in whole milliseconds.
double secondsNow();
std::int64_t millisecondsNow();

// The engine's language number of a preferred-language identifier, from its first two characters
// (compared with case): 0 English for anything unknown, 1 Chinese ("zh") up to 19 Belarusian ("be").
int languageOfCode(const char* code);

// The smallest power of two not below x; 0 gives 0.
std::uint32_t nextPowerOfTwo(std::uint32_t x);

// The process-wide random engine of the particle systems, seeded once from the system's random
// device on first use. Main thread only.
std::mt19937& randomEngine();

// The byte length of the built-in PNG of digits the frame-statistics labels use as their atlas.
constexpr std::int64_t statsDigitsImageSize()
{
  return 28127;
}

} // namespace engine::engineutil

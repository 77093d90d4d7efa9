// The random source of the script particle family: 32-bit outputs turned into [0, 1). The shared
// engine of the particle code unless a caller installs a seeded source, so tests and replays step
// exactly.
#pragma once

#include "engine/foundation/EngineUtil.h"

#include <cstdint>
#include <functional>

namespace engine
{

using PSRandomSource = std::function<std::uint32_t()>;

// One output of the source (of the shared engine when the source is empty) times 2^-32.
inline float psUnitDraw(const PSRandomSource& source)
{
  const std::uint32_t n = source ? source() : static_cast<std::uint32_t>(engineutil::randomEngine()());
  return static_cast<float>(static_cast<double>(n) * (1.0 / 4294967296.0));
}

} // namespace engine

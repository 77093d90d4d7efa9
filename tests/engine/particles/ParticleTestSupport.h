// Shared pieces of the particle tests: an owning handle, a system whose particles a test may plant
// and read, and a fixed seed source.
#pragma once

#include "tests/support/Held.h"
#include "engine/particles/ParticleSystemQuad.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace particletest
{

using testsupport::Held;

// A quad system whose living particles a test can plant directly.
class PlantedSystem : public engine::ParticleSystemQuad
{
public:
  explicit PlantedSystem(std::int32_t total = 10)
  {
    prepareWithTotalParticles(total);
    assignSeedSource([] { return 12345u; });
  }
  // Emits n particles from the current settings (one emission call).
  void emit(std::int32_t n) { emitParticles(n); }
  engine::ParticleAttributeArrays& arrays() { return particles; }
  void assignYFlip(std::int32_t flip) { yFlip = flip; }
};

// The generator of one emission call written out from its rule, so that tests predict draws.
inline std::vector<float> drawsFromSeed(std::uint32_t seed, int count)
{
  std::vector<float> draws;
  std::uint32_t state = seed;
  for (int i = 0; i < count; ++i)
  {
    state = state * 134775813u + 1u;
    draws.push_back(static_cast<float>(state % 32768u) / 16384.0f - 1.0f);
  }
  return draws;
}

} // namespace particletest

#pragma once
// A seeded source of randomness for what is not a rule of the game (the phases of hovering aircraft,
// and the like). The same seed gives the same draws on every machine; the rule die stays untouched.

#include <cstdint>
#include <random>

namespace systems
{

class NonRuleRandom
{
public:
  explicit NonRuleRandom(uint32_t seed = 1) : engine_(seed) {}

  void seed(uint32_t value) { engine_.seed(value); }
  // The next draw, in 1 .. 2147483646.
  uint32_t next() { return static_cast<uint32_t>(engine_()); }

private:
  // Its sequence is fixed by the language standard, so draws do not depend on the library.
  std::minstd_rand engine_;
};

} // namespace systems

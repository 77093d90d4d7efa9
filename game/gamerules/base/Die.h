// The rules' one random source: a minimal-standard multiplicative congruential generator whose whole
// state is one number, so that a saved state and a replay can carry it and reproduce every roll.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gamerules
{

class Die
{
public:
  // Largest state the generator can hold; 0 and 2147483647 (the modulus) would repeat forever.
  static constexpr uint32_t MAXIMUM_STATE = 2147483646u;

  Die() = default;

  // Advances and returns the new state, 1..2147483646.
  uint32_t next();
  // Advances and returns the new state / 2147483646: a value in (0, 1].
  double nextFraction();
  // Advance and return 1 + (state mod N) for dice of 3, 6, 10 and 12 sides.
  int rollD3();
  int rollD6();
  int rollD10();
  int rollD12();

  // Sets the state from the monotonic clock (milliseconds); draws no roll.
  void reseedFromClock();

  // The state as plain decimal digits, the form saved games carry.
  std::string stateText() const;
  // Sets the state from its text form (leading blanks skipped, trailing text ignored). Text that is
  // not an unsigned decimal number is ignored silently; a number outside 1..2147483646 would stop the
  // generator and is refused with a warning. Either way the state stays as it was and false returns.
  bool restoreStateText(std::string_view text);

private:
  uint32_t advance();

  uint32_t state_ = 1;
};

// The chance that two six-sided dice sum to at least n: 1 for n <= 2, 0 for n > 12.
float chanceOf2d6AtLeast(int n);

} // namespace gamerules

// Root options for test games whose computer sides must not act on the machine's clock: their clock
// stands still, so a computer side plays its units' orders as the simulation gives it the chance but
// never finds its turn's least length passed and never ends a turn of its own. What such a test sees
// then does not depend on how fast the machine runs it.
#pragma once

#include "game/shell/GameRoot.h"

#include <cstdint>

namespace core::testing
{

inline GameRootOptions withHeldComputerClock(GameRootOptions options = {})
{
  options.computerPlayerClock = [] { return int64_t{0}; };
  return options;
}

} // namespace core::testing

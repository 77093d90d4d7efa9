// The answer of a movement step query: whether a unit may enter a hex, and whether it may, must or
// must not end its move there. The mod's interpenetration relations read as these same values.
#pragma once

#include <cstdint>

namespace gamerules
{

enum class StepResult : int32_t
{
  Blocked = 0,      // the hex may not be entered
  Enter = 1,        // it may be entered, passed and ended in
  EnterAndStop = 2, // it may be entered and the move ends there
  PassThrough = 3,  // it may be entered and left again, but the move may not end there
};

} // namespace gamerules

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

// What a land step offers besides moving: the order a step into the hex would be.
enum class StepNote : int32_t
{
  None = 0,
  JoinLeader = 1,      // a leader steps onto a unit that has a leader variant
  Load = 2,            // a friendly transport with a free place
  AttachArtillery = 3, // artillery steps onto a unit that has an artillery variant
  Merge = 4,           // a unit it may merge with
};

// Merges two partial answers: Blocked absorbs, Enter is neutral, and EnterAndStop with PassThrough
// contradict each other (Blocked). A first value outside the four gives the second.
constexpr StepResult combineStepResults(StepResult a, StepResult b)
{
  switch (a)
  {
  case StepResult::Blocked:
    return StepResult::Blocked;
  case StepResult::Enter:
    return b;
  case StepResult::EnterAndStop:
    return b == StepResult::PassThrough ? StepResult::Blocked
           : b == StepResult::Enter     ? StepResult::EnterAndStop
                                        : b;
  case StepResult::PassThrough:
    return b == StepResult::EnterAndStop ? StepResult::Blocked
           : b == StepResult::Enter      ? StepResult::PassThrough
                                         : b;
  default:
    return b;
  }
}

} // namespace gamerules

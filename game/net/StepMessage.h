#pragma once
// One numbered step of a network game as the multiplayer server returns it: the step's index in
// the game's sequence of steps and its order record.

#include <cstdint>
#include <vector>

namespace net
{

struct StepMessage
{
  int32_t stepIndex = 0;
  std::vector<uint8_t> content;
};

} // namespace net

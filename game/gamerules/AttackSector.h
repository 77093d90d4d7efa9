// The side of an armoured defender that a shot strikes, as the space and fire-team models name it.
#pragma once

#include <cstdint>

namespace gamerules
{

enum class AttackSector : int32_t
{
  Front = 0,
  Flank = 1,
  Rear = 2,
};

} // namespace gamerules

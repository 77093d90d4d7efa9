// The movement rules of air units.
#pragma once

#include "game/gamerules/MovementAbility.h"

namespace gamerules
{

class AirMovementAbility : public MovementAbility
{
public:
  AirMovementAbility() = default;

  MovementAbilityType abilityType() const override { return MovementAbilityType::Air; }
};

} // namespace gamerules

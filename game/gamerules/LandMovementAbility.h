// The movement rules of land units.
#pragma once

#include "game/gamerules/MovementAbility.h"

namespace gamerules
{

class LandMovementAbility : public MovementAbility
{
public:
  LandMovementAbility() = default;

  MovementAbilityType abilityType() const override { return MovementAbilityType::Land; }
};

} // namespace gamerules

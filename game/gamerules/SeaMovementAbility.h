// The movement rules of sea units.
#pragma once

#include "game/gamerules/MovementAbility.h"

namespace gamerules
{

class SeaMovementAbility : public MovementAbility
{
public:
  SeaMovementAbility() = default;

  MovementAbilityType abilityType() const override { return MovementAbilityType::Sea; }
};

} // namespace gamerules

// How a kind of unit moves over the map: land, air or sea. The three ability objects are made once
// and shared; each unit's Mobility component points at the one it uses.
#pragma once

#include <cstdint>

namespace gamerules
{

enum class MovementAbilityType : int32_t
{
  Land = 0,
  Air = 1,
  Sea = 2,
};

class MovementAbility
{
public:
  MovementAbility(const MovementAbility&) = delete;
  MovementAbility& operator=(const MovementAbility&) = delete;

  // Which of the three kinds this ability is.
  virtual MovementAbilityType abilityType() const = 0;

protected:
  MovementAbility() = default;
  // The abilities live as long as the program and are never deleted through this base.
  ~MovementAbility() = default;
};

} // namespace gamerules

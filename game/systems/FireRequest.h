#pragma once
// One request to fire a ranged weapon, posted by a ranged-attack action and carried out by the
// ranged weapon system in the same step.

#include <cstdint>

namespace staticmodel
{
class RangedWeaponSpec;
}

namespace systems
{

struct FireRequest
{
  uint32_t shooter = 0;
  uint32_t firingEntity = 0;
  int32_t weaponIndex = 0;
  // The target unit; 0xFFFFFFFF when the shot goes at a hex.
  uint32_t targetEntity = 0xFFFFFFFF;
  // The target hex; -1 when the shot goes at a unit.
  int32_t targetHex = -1;
  const staticmodel::RangedWeaponSpec* weapon = nullptr;
};

} // namespace systems

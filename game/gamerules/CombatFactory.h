// Picks the ranged model that fits an attacker and a defender and returns the expected result of one
// weapon's attack, rolling no die. The model follows the defender's defence component; each estimate
// builds the model on the stack, reads it and drops it.
#pragma once

#include "game/components/Blueprint.h"

#include <cstdint>

namespace components
{
class RangedWeaponComponent;
}
namespace logic
{
class CombatInfo;
class EntityInfo;
class PositionInfo;
} // namespace logic
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Hex;
class Mod;
class RangedWeaponSpec;
class World;
} // namespace staticmodel
namespace systems
{
class ReplaySystem;
}

namespace gamerules
{

// Which model estimates an attack on a defender.
enum class RangedModel : int32_t
{
  None = 0,
  Tank = 1,
  Napoleonic = 2,
  Space = 3,
  FireTeam = 4,
};

class CombatFactory
{
public:
  CombatFactory(const staticmodel::Mod& mod, state::EntityManager& entityManager,
                logic::EntityInfo& entityInfo, logic::PositionInfo& positions, logic::CombatInfo& combatInfo);
  CombatFactory(const CombatFactory&) = delete;
  CombatFactory& operator=(const CombatFactory&) = delete;

  // The model of an attack from the units' present positions (orders) or of a hypothetical one (the
  // computer player, which estimates ancient defenders by no model).
  RangedModel modelFor(uint32_t defender, bool forAI) const;

  // The expected result of the attack from the units' present positions; 0 when no model applies.
  // The inner entity carries the weapon (the attacker or one of its linked children), weaponIndex is
  // the entry in its RangedWeapon component. secondary receives the model's second figure (1 for the
  // Napoleonic and tank models) and is left as it was when no model applies.
  double estimateRangedAttack(uint32_t attacker, uint32_t inner, uint32_t defender,
                              const staticmodel::World& world, const staticmodel::RangedWeaponSpec* weapon,
                              int32_t weaponIndex, float& secondary, systems::ReplaySystem& replay) const;

  // The same for a hypothetical attack: from the firing hex, in the given formation, with the given
  // weapon component (null: the inner entity's). The two optional arguments are the tank model's
  // hypothetical attacker blueprint and defender components.
  double estimateRangedAttackForAI(uint32_t attacker, uint32_t inner, uint32_t defender,
                                   const staticmodel::Hex* firingHex, const staticmodel::World& world,
                                   const staticmodel::RangedWeaponSpec* weapon, int32_t weaponIndex,
                                   int32_t formation,
                                   const components::RangedWeaponComponent* weaponComponent,
                                   const components::Blueprint* attackerVariant,
                                   const components::Blueprint::ComponentMap* defenderComponents,
                                   float& secondary, systems::ReplaySystem& replay) const;

private:
  const staticmodel::Mod& mod_;
  state::EntityManager& entityManager_;
  logic::EntityInfo& entityInfo_;
  logic::PositionInfo& positions_;
  logic::CombatInfo& combatInfo_;
};

} // namespace gamerules

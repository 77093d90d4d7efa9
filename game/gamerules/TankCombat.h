// The ranged model of the tank era: how much strength one attack of one weapon is expected to take
// from a defender that carries a TankDefence. Each shot compares the weapon's effect, moved by the
// attacker's quality, with the defender's armour, moved by its cover; the resolution rolls the
// fraction of each shot and smooths the total toward the expectation.
#pragma once

#include "game/components/Blueprint.h"
#include "game/gamerules/RangedCombat.h"

#include <cstdint>
#include <vector>

namespace staticmodel
{
class Hex;
class RangedWeaponSpec;
class TankModifier;
class TankModifierTable;
} // namespace staticmodel

namespace gamerules
{

class Die;

class TankCombat : public RangedCombat
{
public:
  using ModifierList = std::vector<const staticmodel::TankModifier*>;

  // The full estimate: fired from firingHex (null: the weapon's reach stands in for the range), with
  // the computer player's hypothetical attacker variant and defender components (each may be null; a
  // TankDefence among the components stands in for the defender's own). With either hypothetical
  // argument the attacker counts as not having moved.
  TankCombat(uint32_t attacker, uint32_t defender, const staticmodel::RangedWeaponSpec& weapon,
             const staticmodel::World& world, state::EntityManager& entityManager,
             const staticmodel::Hex* firingHex, const staticmodel::TankModifierTable& modifiers,
             logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
             const components::Blueprint* attackerVariant,
             const components::Blueprint::ComponentMap* defenderComponents);
  // Fired from the attacker's present hex, with no hypothetical state.
  TankCombat(uint32_t attacker, uint32_t defender, const staticmodel::RangedWeaponSpec& weapon,
             const staticmodel::World& world, state::EntityManager& entityManager,
             const staticmodel::TankModifierTable& modifiers, logic::CombatInfo& combatInfo,
             logic::PositionInfo& positions);

  // The defender's expected strength loss.
  float result() const override { return expectedLoss_; }

  int32_t range() const { return range_; }
  bool isArmouredTarget() const { return armouredTarget_; }
  float attackValue() const { return attackValue_; }
  int32_t shots() const { return shots_; }
  int32_t attackerStrength() const { return attackerStrength_; }
  float armour() const { return armour_; }
  float modifiedAttack() const { return modifiedAttack_; }
  float modifiedArmour() const { return modifiedArmour_; }
  // Modified attack over modified armour; -1 when there is no attack.
  float ratio() const { return ratio_; }
  float lossPerShot() const { return lossPerShot_; }
  // 1 when the shot comes from outside the defender's front arc.
  int32_t flank() const { return flank_; }
  bool isIndirect() const { return indirect_; }
  bool isGuaranteed() const { return guaranteed_; }
  float fireRateFactor() const { return fireRateFactor_; }
  const ModifierList& attackModifiers() const { return attackModifiers_; }
  const ModifierList& defenceModifiers() const { return defenceModifiers_; }
  const staticmodel::RangedWeaponSpec& weapon() const { return weapon_; }

private:
  void compute(uint32_t attacker, uint32_t defender, const staticmodel::World& world,
               state::EntityManager& entityManager, const staticmodel::Hex* firingHex,
               const staticmodel::TankModifierTable& modifiers, logic::CombatInfo& combatInfo,
               logic::PositionInfo& positions, bool hypothetical,
               const components::Blueprint::ComponentMap* defenderComponents);
  void computeLosses();

  int32_t range_ = 1;
  bool armouredTarget_ = false;
  float attackValue_ = 0.0f;
  int32_t shots_ = 0;
  int32_t attackerStrength_ = 0;
  float armour_ = 0.0f;
  float modifiedAttack_ = 0.0f;
  float modifiedArmour_ = 0.0f;
  float ratio_ = 0.0f;
  float lossPerShot_ = 0.0f;
  float expectedLoss_ = 0.0f;
  int32_t flank_ = 0;
  bool indirect_ = false;
  bool guaranteed_ = false;
  float fireRateFactor_ = 1.0f;
  ModifierList attackModifiers_;
  ModifierList defenceModifiers_;
  const staticmodel::RangedWeaponSpec& weapon_;
};

// One attack for real, fired from the attacker's present hex: rolls each shot's loss, smooths the
// total unless the turn counter switches smoothing off, and lowers the defender's strength (never
// below 0). Answers whether the defender is destroyed; flank and indirect are reported for the Hit
// event. A defender without HitPoints is left untouched and not destroyed, and no die is drawn.
// Dice order: one fraction per shot with a fractional loss, then the smoothing fraction.
bool resolveTankAttack(uint32_t attacker, uint32_t defender, const staticmodel::RangedWeaponSpec& weapon,
                       const staticmodel::World& world, state::EntityManager& entityManager,
                       const staticmodel::TankModifierTable& modifiers, logic::CombatInfo& combatInfo,
                       logic::PositionInfo& positions, Die& die, int32_t& flank, bool& indirect);

} // namespace gamerules

// The close-combat model of the ancient eras: a melee, or the impact of a charge, between an attacker
// and an adjacent defender. Each side rolls twelve-sided dice, one per strength point (the stronger
// side at most two more than the weaker), hitting on the number that the attacker's advantage (troop
// factor plus its modifiers minus the defender's) gives it. Also the ancient rule of evading.
#pragma once

#include "game/gamerules/CloseCombat.h"

#include <cstdint>

namespace logic
{
class CombatInfo;
class PositionInfo;
} // namespace logic
namespace scripting
{
class EventManager;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class AncientCloseModifierTable;
class AncientTroopList;
class CloseWeaponSpec;
class Hex;
class Mod;
class World;
} // namespace staticmodel

namespace gamerules
{

class Die;

// What a defender does when attacked.
enum class EvadeOutcome : int32_t
{
  Stands = 0,
  Evades = 1,
  LeaderEvades = 2,
};

// The unit's answer when the opponent, standing in hex (its own hex when null), attacks it.
EvadeOutcome ancientEvadeResponse(uint32_t unit, uint32_t opponent, const staticmodel::Hex* hex,
                                  const staticmodel::Mod& mod, const state::EntityManager& entityManager,
                                  logic::PositionInfo& positions, const logic::CombatInfo& combatInfo);

class AncientCloseCombat : public CloseCombat
{
public:
  // attackHex is where the attacker fights from: its own hex in a melee, the charge's last hex in a
  // charge estimate. impact: the impact of a charge rather than a melee. A missing component or an
  // off-map unit leaves the combat empty (no modifiers, no dice, hit numbers 13) with a warning.
  AncientCloseCombat(uint32_t attacker, uint32_t defender, const staticmodel::CloseWeaponSpec* weapon,
                     state::EntityManager& entityManager, const staticmodel::Hex* attackHex,
                     const staticmodel::AncientCloseModifierTable& modifiers, logic::CombatInfo& combatInfo,
                     logic::PositionInfo& positions, const staticmodel::AncientTroopList& troops,
                     bool impact);

  // Fights the combat from the units' positions: rolls both sides' dice, lowers both strengths (never
  // below 0), marks the defender engaged and raises Hit for each side and CloseCombat. Dice order:
  // the attacker's rolls, its smoothing fraction, the defender's rolls, its smoothing fraction.
  // Nothing happens when either unit lacks HitPoints. flank tells whether the attacker struck a flank.
  static void resolve(uint32_t attacker, uint32_t defender, const staticmodel::CloseWeaponSpec* weapon,
                      state::EntityManager& entityManager,
                      const staticmodel::AncientCloseModifierTable& modifiers, logic::CombatInfo& combatInfo,
                      logic::PositionInfo& positions, bool& flank,
                      const staticmodel::AncientTroopList& troops, scripting::EventManager& events,
                      bool impact, Die& die);

  int32_t attackerTroopType() const override { return attackerTroopType_; }
  int32_t defenderTroopType() const override { return defenderTroopType_; }
  int32_t baseAdvantage() const override { return troopFactor_; }
  CloseModifierList attackerModifiers() const override { return attackerModifiers_; }
  CloseModifierList defenderModifiers() const override { return defenderModifiers_; }
  int32_t attackerModifierTotal() const override { return attackerModifierTotal_; }
  int32_t defenderModifierTotal() const override { return defenderModifierTotal_; }
  float defenderHitChance() const override { return defenderHitChance_; }
  float attackerHitChance() const override { return attackerHitChance_; }
  int32_t attackerAttacks() const override { return attackerDice_; }
  int32_t defenderAttacks() const override { return defenderDice_; }
  // The combat analysis shows no hit number for ancient units.
  int32_t attackerHitNumber() const override { return 0; }

  // The rolls each side needs, 1 to 13 (13 never hits).
  int32_t attackerRoll() const { return attackerHitNumber_; }
  int32_t defenderRoll() const { return defenderHitNumber_; }
  float expectedAttackerLosses() const { return expectedAttackerLosses_; }
  float expectedDefenderLosses() const { return expectedDefenderLosses_; }
  EvadeOutcome evadeOutcome() const { return evadeOutcome_; }
  uint32_t defenderId() const { return defender_; }
  // False for a combat the troop table forbids ("n") or one with an absurd advantage.
  bool isValid() const { return valid_; }

  // Recomputes the totals and the net modifier from the two lists.
  void computeTotals();

private:
  void compute(state::EntityManager& entityManager, const staticmodel::Hex* attackHex,
               const staticmodel::AncientCloseModifierTable& table, logic::CombatInfo& combatInfo,
               logic::PositionInfo& positions, const staticmodel::AncientTroopList& troops);
  bool hasAttackerModifier(int32_t type) const;

  const staticmodel::CloseWeaponSpec* weapon_;
  uint32_t attacker_;
  uint32_t defender_;
  bool impact_;
  int32_t attackerTroopType_ = 0;
  int32_t defenderTroopType_ = 0;
  CloseModifierList attackerModifiers_;
  CloseModifierList defenderModifiers_;
  int32_t troopFactor_ = 0;
  int32_t attackerModifierTotal_ = 0;
  int32_t defenderModifierTotal_ = 0;
  int32_t netModifier_ = 0;
  int32_t attackerHitNumber_ = 13;
  int32_t defenderHitNumber_ = 13;
  int32_t attackerDice_ = 0;
  int32_t defenderDice_ = 0;
  float defenderHitChance_ = 0.0f;
  float attackerHitChance_ = 0.0f;
  float expectedAttackerLosses_ = 0.0f;
  float expectedDefenderLosses_ = 0.0f;
  EvadeOutcome evadeOutcome_ = EvadeOutcome::Stands;
  bool valid_ = true;
};

} // namespace gamerules

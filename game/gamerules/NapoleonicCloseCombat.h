// The close-combat model of the Napoleonic and ACW eras: a melee, or the impact of a charge, between
// an attacker and an adjacent defender. The constructor works out both troop types and their base
// advantage, each side's named modifiers, the rolls each side needs on a twelve-sided die, the dice
// each side rolls, the expected hits, the defender's reaction and, for a charge, the defender's
// closing fire; resolve fights it out with the die.
#pragma once

#include "game/gamerules/CloseCombat.h"

#include <cstdint>
#include <string>

namespace logic
{
class CombatInfo;
class EntityInfo;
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
class Hex;
class Mod;
class NapoleonicTroop;
} // namespace staticmodel

namespace gamerules
{

class Die;

// The defender's answer to a close attack: 0 stands, 2 evades.
int32_t napoleonicCloseReaction(uint32_t defender, uint32_t attacker,
                                const state::EntityManager& entityManager, logic::PositionInfo& positions);

class NapoleonicCloseCombat : public CloseCombat
{
public:
  // The attack hex is where the attacker fights from: its own hex in a melee, the last hex of its path
  // in a charge. weaponName is the attacker's close weapon, null when it has none. A unit off the
  // map, or one without Facing or NapoleonicDefence, leaves the combat empty (no attacks).
  NapoleonicCloseCombat(uint32_t attacker, uint32_t defender, const std::string* weaponName,
                        state::EntityManager& entityManager, const staticmodel::Hex* attackHex,
                        logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                        logic::EntityInfo& entityInfo, const staticmodel::Mod& mod);

  // The attack hex is the attacker's current hex.
  static NapoleonicCloseCombat fromPositions(uint32_t attacker, uint32_t defender,
                                             const std::string* weaponName,
                                             state::EntityManager& entityManager,
                                             logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                                             logic::EntityInfo& entityInfo, const staticmodel::Mod& mod);

  // Fights the combat from the units' positions: rolls both sides' dice, applies the losses, marks
  // the defender as fought, raises Hit for each side and CloseCombat. Dice order: the attacker's
  // rolls, its smoothing fraction, the defender's rolls, its smoothing fraction. Nothing happens when
  // either unit lacks HitPoints or the combat cannot be computed.
  static void resolve(uint32_t attacker, uint32_t defender, const std::string* weaponName,
                      state::EntityManager& entityManager, logic::CombatInfo& combatInfo,
                      logic::PositionInfo& positions, bool& flank, scripting::EventManager& events, Die& die,
                      const staticmodel::Mod& mod, logic::EntityInfo& entityInfo);

  int32_t attackerTroopType() const override { return attackerTroopType_; }
  int32_t defenderTroopType() const override { return defenderTroopType_; }
  int32_t baseAdvantage() const override { return baseAdvantage_; }
  CloseModifierList attackerModifiers() const override { return attackerModifiers_; }
  CloseModifierList defenderModifiers() const override { return defenderModifiers_; }
  int32_t attackerModifierTotal() const override { return attackerModifierTotal_; }
  int32_t defenderModifierTotal() const override { return defenderModifierTotal_; }
  float defenderHitChance() const override { return defenderHitChance_; }
  float attackerHitChance() const override { return attackerHitChance_; }
  int32_t attackerAttacks() const override { return attackerAttacks_; }
  int32_t defenderAttacks() const override { return defenderAttacks_; }
  int32_t attackerHitNumber() const override { return attackerHitNumber_; }

  int32_t defenderHitNumber() const { return defenderHitNumber_; }
  float attackerExpectedHits() const { return attackerExpectedHits_; }
  float defenderExpectedHits() const { return defenderExpectedHits_; }
  // The defender's melee hits plus its closing fire, weighed by the charger's chance of keeping on.
  float expectedHitsOnAttacker() const { return expectedHitsOnAttacker_; }
  int32_t reaction() const { return reaction_; }
  uint32_t defender() const { return defender_; }
  // False when the defender is a general.
  bool defenderCanBeEngaged() const { return defenderCanBeEngaged_; }
  // False when the combat could not be computed (a unit off the map, or without Facing,
  // NapoleonicDefence or a known troop type).
  bool isValid() const { return valid_; }

private:
  void compute(state::EntityManager& entityManager, const staticmodel::Hex* attackHex,
               logic::CombatInfo& combatInfo, logic::PositionInfo& positions, const staticmodel::Mod& mod);
  void addTerrainModifiers(state::EntityManager& entityManager, const staticmodel::Hex& attackHex,
                           const staticmodel::Hex& defenderHex, logic::PositionInfo& positions,
                           const staticmodel::Mod& mod, bool defenderIsCavalry);
  void addClosingFire(state::EntityManager& entityManager, const staticmodel::Hex& attackHex,
                      const staticmodel::Hex& defenderHex, logic::CombatInfo& combatInfo,
                      logic::PositionInfo& positions, const staticmodel::Mod& mod);
  bool hasAttackerModifier(NapoleonicCloseModifierType type) const;

  const std::string* weaponName_ = nullptr;
  int32_t attackerTroopType_ = 0;
  int32_t defenderTroopType_ = 0;
  const staticmodel::NapoleonicTroop* attackerTroop_ = nullptr;
  const staticmodel::NapoleonicTroop* defenderTroop_ = nullptr;
  CloseModifierList attackerModifiers_;
  CloseModifierList defenderModifiers_;
  int32_t baseAdvantage_ = 0;
  int32_t attackerModifierTotal_ = 0;
  int32_t defenderModifierTotal_ = 0;
  int32_t netModifier_ = 0;
  int32_t attackerHitNumber_ = 13;
  int32_t defenderHitNumber_ = 13;
  int32_t attackerAttacks_ = 0;
  int32_t defenderAttacks_ = 0;
  float defenderHitChance_ = 0.0f;
  float attackerHitChance_ = 0.0f;
  float defenderExpectedHits_ = 0.0f;
  float attackerExpectedHits_ = 0.0f;
  float expectedHitsOnAttacker_ = 0.0f;
  int32_t reaction_ = 0;
  uint32_t defender_;
  uint32_t attacker_;
  bool defenderCanBeEngaged_ = true;
  bool valid_ = false;
};

} // namespace gamerules

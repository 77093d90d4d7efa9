// The ranged model of the Napoleonic and ACW eras (and of units that carry an ancient defence): how
// many hits one volley of one weapon is expected to score. The attacks follow from the firer's
// strength, the weapon's effect at the range and the move penalty; each attack needs a roll on a
// twelve-sided die that the mod's named ranged modifiers move up and down.
#pragma once

#include "game/gamerules/RangedCombat.h"

#include <cstdint>
#include <vector>

namespace components
{
class Blueprint;
}
namespace scripting
{
class EventManager;
}
namespace staticmodel
{
class Hex;
class NapoleonicModifier;
class RangedWeaponSpec;
} // namespace staticmodel

namespace gamerules
{

class Die;

// The formation the attack entry is looked up under; hypothetical for a formation the unit would
// take, which leaves out the move-and-shoot factor.
struct FormationChoice
{
  int32_t formation = 0;
  bool hypothetical = false;
};

// The NapoleonicDefence formation of the entity; without one the formation that stands in for its
// AncientDefence troop type; 0 (Line) without either.
int32_t napoleonicFormationOf(const state::EntityManager& entityManager, uint32_t entity);
int32_t napoleonicFormationOfBlueprint(const components::Blueprint& blueprint);

class NapoleonicCombat : public RangedCombat
{
public:
  using ModifierList = std::vector<const staticmodel::NapoleonicModifier*>;

  // Computes the whole estimate. The firing hex is where the attacker fires from; a null target hex
  // is replaced by the defender's hex. Either end off the map gives no combat (result 0).
  NapoleonicCombat(uint32_t attacker, uint32_t defender, const staticmodel::RangedWeaponSpec* weapon,
                   state::EntityManager& entityManager, const staticmodel::Hex* firingHex,
                   const staticmodel::Hex* targetHex, const staticmodel::Mod& mod,
                   logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                   FormationChoice formationChoice);

  // Both hexes from the units' positions, in the attacker's own formation.
  static NapoleonicCombat fromPositions(uint32_t attacker, uint32_t defender,
                                        const staticmodel::RangedWeaponSpec* weapon,
                                        state::EntityManager& entityManager, const staticmodel::Mod& mod,
                                        logic::CombatInfo& combatInfo, logic::PositionInfo& positions);

  // One volley: rolls the attacks, applies the losses and has the defender take the leadership test
  // when it lost strength. Answers whether the defender's strength reached 0; flank is cleared (this
  // model knows no flank hits). Dice order: the attack rolls, the smoothing fraction, the test's two
  // rolls.
  static bool fire(uint32_t attacker, uint32_t defender, const staticmodel::RangedWeaponSpec* weapon,
                   state::EntityManager& entityManager, logic::CombatInfo& combatInfo,
                   logic::PositionInfo& positions, const staticmodel::Mod& mod,
                   scripting::EventManager& events, Die& die, bool& flank);

  float result() const override { return expectedHits_; }

  int32_t range() const { return range_; }
  float moveFactor() const { return moveFactor_; }
  float effect() const { return effect_; }
  float attacks() const { return attacks_; }
  int32_t attackCount() const { return attackCount_; }
  // The firer's strength (its current hit points) that the attacks follow from.
  float baseStrength() const { return strength_; }
  int32_t hitNumber() const { return hitNumber_; }
  float hitChance() const { return hitChance_; }
  int32_t netModifier() const { return netModifier_; }
  const ModifierList& attackerModifiers() const { return attackerModifiers_; }
  const ModifierList& targetModifiers() const { return targetModifiers_; }
  const staticmodel::RangedWeaponSpec* weaponSpec() const { return weapon_; }
  uint32_t attacker() const { return attacker_; }
  bool isTargetCharging() const { return targetCharging_; }
  bool isGuaranteedHit() const { return guaranteedHit_; }
  // False when the combat could not be computed (missing components, data or hexes).
  bool isValid() const { return valid_; }

private:
  void compute(state::EntityManager& entityManager, const staticmodel::Hex* firingHex,
               const staticmodel::Hex* targetHex, const staticmodel::Mod& mod, logic::CombatInfo& combatInfo,
               logic::PositionInfo& positions, FormationChoice formationChoice);
  void addTerrainModifier(state::EntityManager& entityManager, const staticmodel::Hex& targetHex,
                          const staticmodel::Mod& mod, logic::PositionInfo& positions);

  int32_t range_ = 1;
  float moveFactor_ = 1.0f;
  float effect_ = 1.0f;
  float attacks_ = 1.0f;
  int32_t attackCount_ = 1;
  float strength_ = 1.0f;
  int32_t netModifier_ = 0;
  int32_t hitNumber_ = 7;
  float hitChance_ = 0.0f;
  float expectedHits_ = 0.0f;
  ModifierList attackerModifiers_;
  ModifierList targetModifiers_;
  const staticmodel::RangedWeaponSpec* weapon_ = nullptr;
  bool targetCharging_ = false;
  bool guaranteedHit_ = false;
  int32_t formation_ = 0;
  int32_t targetFormation_ = 0;
  uint32_t attacker_;
  uint32_t defender_;
  bool valid_ = false;
};

} // namespace gamerules

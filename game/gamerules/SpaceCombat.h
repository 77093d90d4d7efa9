// The ranged model of the space era, for defenders with a SpaceDefence. A ballistic skill gives the
// roll to hit on a six-sided die, with re-rolls of low faces; vehicles then take glancing and
// penetrating hits against the armour of the side they were hit on, with damage given as buffs;
// troops are wounded against their toughness and saved by armour, cover or an invulnerable save.
// Blast weapons spread to nearby enemy units.
#pragma once

#include "game/gamerules/AttackSector.h"
#include "game/gamerules/ComputerSides.h"
#include "game/gamerules/RangedCombat.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace components
{
class RangedWeaponComponent;
}
namespace engine
{
class Vector2F;
class Vector3F;
} // namespace engine
namespace scripting
{
class EventManager;
}
namespace staticmodel
{
class Hex;
class RangedWeaponSpec;
} // namespace staticmodel

namespace gamerules
{

class Die;

enum class SaveType : int32_t
{
  Armour = 0,
  Cover = 1,
  Invulnerable = 2,
};

// The chance of each final face of a six-sided die when a set of faces is rolled again once. A face
// in the set takes the second roll, except that a low face (3 or less) is kept when the second roll
// is lower still.
class RerollTable
{
public:
  // The table of the set (one flag per face 1..6), built once and kept for the whole run.
  static const RerollTable& forFaces(const std::array<bool, 6>& rerolled);
  // The table that re-rolls the faces 1..n (n outside 1..6: none, or all six).
  static const RerollTable& forLowestFaces(int32_t n);

  float chanceOfFace(int32_t face) const { return chances_[static_cast<std::size_t>(face - 1)]; }
  bool rerolls(int32_t face) const { return (mask_ >> (face - 1)) & 1u; }
  // The chance of a final face of at least n; 7 asks for a 6 and then a 5 or 6, 8 for two 6s;
  // above 8 it is 0.
  float chanceAtLeast(int32_t n) const;

private:
  explicit RerollTable(uint32_t mask);

  uint32_t mask_;
  std::array<float, 6> chances_{};
};

// Rolls one six-sided die under the table: the final face, and the first face when it was rolled
// again (0 when it was not).
std::pair<int32_t, int32_t> rollD6WithRerolls(const RerollTable& table, Die& die);

// The side of a vehicle facing the attacker: the front within 60 degrees of the facing (measured from a
// point just ahead of the hex centre), the rear beyond 120 degrees (measured from just behind it),
// the flank between. Front for a defender on no hex or an attacker on none.
AttackSector spaceAttackSector(const staticmodel::Hex* defenderHex, const engine::Vector2F& facing,
                               const staticmodel::Hex* attackerHex);

class SpaceCombat : public RangedCombat
{
public:
  // Fires the firing entity's weapon entry weaponIndex from firingHex (null: the weapon's reach
  // stands in for the range). weaponComponent stands in for the firing entity's own RangedWeapon.
  SpaceCombat(uint32_t attacker, uint32_t firingEntity, uint32_t defender, int32_t weaponIndex,
              const staticmodel::World& world, state::EntityManager& entityManager,
              const staticmodel::Hex* firingHex, logic::CombatInfo& combatInfo,
              logic::PositionInfo& positions, const staticmodel::Mod& mod,
              const components::RangedWeaponComponent* weaponComponent);
  // From the attacker's present hex with the firing entity's own weapons.
  SpaceCombat(uint32_t attacker, uint32_t firingEntity, uint32_t defender, int32_t weaponIndex,
              const staticmodel::World& world, state::EntityManager& entityManager,
              logic::CombatInfo& combatInfo, logic::PositionInfo& positions, const staticmodel::Mod& mod);
  SpaceCombat(const SpaceCombat&) = delete;
  SpaceCombat& operator=(const SpaceCombat&) = delete;

  // The expected strength loss.
  float result() const override { return expectedLoss_; }

  // The combats of the other weapons of the same fire group on the attacker and its linked children
  // that may still fire this turn (not destroyed, not fired), against the same defender from the
  // attacker's present hex. Nothing for an attacker without a SpaceDefence.
  void collectFireGroupCombats(std::vector<std::unique_ptr<SpaceCombat>>& out,
                               state::EntityManager& entityManager, const staticmodel::World& world,
                               logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                               const staticmodel::Mod& mod) const;

  const staticmodel::RangedWeaponSpec* weapon() const { return weapon_; }
  bool isArmouredTarget() const { return armouredTarget_; }
  uint32_t attacker() const { return attacker_; }
  uint32_t firingEntity() const { return firingEntity_; }
  uint32_t defender() const { return defender_; }
  int32_t weaponIndex() const { return weaponIndex_; }
  AttackSector attackSector() const { return attackSector_; }
  int32_t coverSave() const { return coverSave_; }
  float chanceOfNoEffect() const { return chanceOfNoEffect_; }
  int32_t range() const { return range_; }
  int32_t strength() const { return strength_; }
  int32_t shots() const { return shots_; }
  int32_t shotsLostToMoving() const { return shotsLostToMoving_; }
  int32_t armour() const { return armour_; }
  int32_t toughness() const { return toughness_; }
  float penetrationChance() const { return penetrationChance_; }
  int32_t rollToWound() const { return rollToWound_; }
  int32_t armourSave() const { return armourSave_; }
  int32_t invulnerableSave() const { return invulnerableSave_; }
  bool armourSavesApply() const { return armourSavesApply_; }
  float chancePerShot() const { return chancePerShot_; }
  float toHitChance() const { return toHitChance_; }
  int32_t ballisticSkill() const { return ballisticSkill_; }
  int32_t modifiedBallisticSkill() const { return modifiedBallisticSkill_; }
  int32_t buffModifier() const { return buffModifier_; }
  int32_t qualityModifier() const { return qualityModifier_; }
  int32_t rangeModifier() const { return rangeModifier_; }
  SaveType saveType() const { return saveType_; }
  int32_t saveRoll() const { return saveRoll_; }
  bool isGuaranteed() const { return guaranteed_; }
  bool isSuperHeavyTarget() const { return superHeavyTarget_; }
  const RerollTable& rerollTable() const { return *rerollTable_; }

private:
  void compute(const staticmodel::World& world, state::EntityManager& entityManager,
               const staticmodel::Hex* firingHex, logic::CombatInfo& combatInfo,
               logic::PositionInfo& positions, const staticmodel::Mod& mod,
               const components::RangedWeaponComponent* weaponComponent);
  void computeVehicle(state::EntityManager& entityManager, const staticmodel::Hex* firingHex,
                      const staticmodel::Hex* defenderHex, logic::CombatInfo& combatInfo,
                      logic::PositionInfo& positions);
  void computeTroops(state::EntityManager& entityManager, const staticmodel::Hex* defenderHex,
                     logic::PositionInfo& positions);

  int32_t range_ = 1;
  bool armouredTarget_ = false;
  int32_t strength_ = 0;
  int32_t shots_ = 0;
  int32_t attackerStrength_ = 0;
  int32_t armour_ = 0;
  int32_t toughness_ = 0;
  float penetrationChance_ = 0.0f;
  int32_t rollToWound_ = 4;
  int32_t armourSave_ = 0;
  int32_t invulnerableSave_ = 0;
  int32_t coverSave_ = 0;
  bool armourSavesApply_ = false;
  float chancePerShot_ = 0.0f;
  float expectedLoss_ = 0.0f;
  AttackSector attackSector_ = AttackSector::Front;
  int32_t ballisticSkill_ = 0;
  int32_t modifiedBallisticSkill_ = 0;
  float toHitChance_ = 0.0f;
  const staticmodel::RangedWeaponSpec* weapon_ = nullptr;
  uint32_t attacker_;
  uint32_t firingEntity_;
  uint32_t defender_;
  bool singleFirer_ = false;
  SaveType saveType_ = SaveType::Armour;
  int32_t saveRoll_ = 0;
  bool guaranteed_ = false;
  int32_t shotsLostToMoving_ = 0;
  int32_t weaponIndex_;
  bool superHeavyTarget_ = false;
  float chanceOfNoEffect_ = 1.0f;
  int32_t buffModifier_ = 0;
  int32_t qualityModifier_ = 0;
  int32_t rangeModifier_ = 0;
  const RerollTable* rerollTable_;
};

// One attack for real, from the attacker's present hex: rolls to hit, then wounds and saves or
// vehicle hits, saves and damage, lowers the defender's strength (never below 0; a defender without
// HitPoints is not written) and adds the damage as buffs. Unless noSpread is set a blast spreads to
// nearby enemy units, which are listed in blastVictims. Answers whether the defender is destroyed.
// isAISide tells which sides the computer plays.
bool resolveSpaceAttack(uint32_t attacker, uint32_t firingEntity, uint32_t defender, int32_t weaponIndex,
                        const staticmodel::World& world, state::EntityManager& entityManager,
                        const engine::Vector3F& hitPosition, logic::CombatInfo& combatInfo,
                        logic::PositionInfo& positions, AttackSector& attackSector, bool& indirect,
                        bool& allMissed, scripting::EventManager& events, bool noSpread,
                        std::vector<uint32_t>& blastVictims, const ComputerSideTest& isAISide,
                        const staticmodel::Mod& mod, Die& die);

} // namespace gamerules

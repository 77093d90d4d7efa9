// The ranged model of the fire-team rules: one weapon of a unit firing at one defender. A number of
// attacks each hit on a ten-sided die against a hit ability built from the weapon's base skill and
// named modifiers; hits on soft targets are saved by cover and then destroy or suppress on six-sided
// dice, hits on armoured targets penetrate or glance by weapon strength against the armour of the
// facing hit. The constructor computes the expected strength points destroyed and the chance that
// the defender survives; fire resolves the same attack with dice.
#pragma once

#include "engine/foundation/Vector3F.h"
#include "game/gamerules/AttackSector.h"
#include "game/gamerules/RangedCombat.h"

#include <cstdint>
#include <vector>

namespace components
{
class RangedWeaponComponent;
}
namespace logic
{
class EntityInfo;
}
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
class EventReport;

enum class ModernRangedModifier : int32_t
{
  Rangefinder = 0,
  GoneToGround = 1,
  Range = 2,
  MovedNoStabiliser = 3,
  MovedStabiliser1 = 4,
  MovedStabiliser2 = 5,
  MovedOverworked = 6,
  AttackerElite = 7,
  AttackerVeteran = 8,
  AttackerGreen = 9,
  DefenderElite = 10,
  DefenderVeteran = 11,
  DefenderGreen = 12,
  DefenderUphillOrCover = 13,
  IndirectTargetVisible = 14,
  IndirectTargetNotVisible = 15,
};

// "[Unknown ModernRangedModifier]" outside the enumeration.
const char* modernRangedModifierName(int32_t type);

// "[Unknown AttackSector]" outside the enumeration.
const char* attackSectorName(int32_t sector);

class ModernCombat : public RangedCombat
{
public:
  struct Modifier
  {
    ModernRangedModifier type;
    int32_t amount;

    bool operator==(const Modifier& other) const = default;
  };

  // What a resolved attack tells its caller besides whether the defender was destroyed. The sector
  // and allMissed keep the caller's values through a close assault.
  struct FireOutcome
  {
    int32_t attackSector = 0;
    bool notVisible = false;
    bool allMissed = false;
    float strengthLost = 0.0f;
  };

  // Computes the whole estimate. inner carries the firing weapon (the attacker or a linked child);
  // weaponIndex is the entry in its RangedWeapon component, or in weaponComponent when that is given.
  // A null firing hex stands for an attacker off the map.
  ModernCombat(uint32_t attacker, uint32_t inner, uint32_t defender, int32_t weaponIndex,
               const staticmodel::World& world, state::EntityManager& entityManager,
               const staticmodel::Hex* firingHex, logic::CombatInfo& combatInfo,
               logic::PositionInfo& positions, const staticmodel::Mod& mod,
               const components::RangedWeaponComponent* weaponComponent, const systems::ReplaySystem& replay);

  // The same from the attacker's present hex.
  static ModernCombat fromPosition(uint32_t attacker, uint32_t inner, uint32_t defender, int32_t weaponIndex,
                                   const staticmodel::World& world, state::EntityManager& entityManager,
                                   logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                                   const staticmodel::Mod& mod,
                                   const components::RangedWeaponComponent* weaponComponent,
                                   const systems::ReplaySystem& replay);

  // Resolves one attack with dice from the attacker's present hex: changes the defender's strength
  // and buffs, publishes the explanation, resolves the blast (unless this is itself a blast victim's
  // attack, whose victims are appended to blastVictims) and offers the advance after combat. True when
  // the defender's strength reached 0. Dice order: hit rolls, saves or armour rolls, damage rolls,
  // then per blast candidate its draw and the victim's own attack.
  static bool fire(uint32_t attacker, uint32_t inner, uint32_t defender, int32_t weaponIndex,
                   const staticmodel::World& world, state::EntityManager& entityManager,
                   const engine::Vector3F& impact, logic::CombatInfo& combatInfo,
                   logic::PositionInfo& positions, FireOutcome& outcome, scripting::EventManager& events,
                   bool blastVictim, std::vector<uint32_t>& blastVictims, const staticmodel::Mod& mod,
                   Die& die, systems::ReplaySystem& replay, logic::EntityInfo& entityInfo);

  // Expected strength points destroyed.
  float result() const override { return expectedDestroyed_; }
  // The chance that the defender survives this weapon and every other weapon of its fire team that
  // may still fire at it.
  float secondaryFactor(state::EntityManager& entityManager, const staticmodel::World& world,
                        logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                        const staticmodel::Mod& mod, systems::ReplaySystem& replay) const override;
  // The chance that the defender is not destroyed by this attack.
  float survivalChance() const { return survival_; }

  const std::vector<Modifier>& modifiers() const { return modifiers_; }
  int32_t range() const { return range_; }
  bool isTargetArmoured() const { return targetArmoured_; }
  int32_t weaponStrength() const { return weaponStrength_; }
  int32_t attacks() const { return attacks_; }
  int32_t attackerStrength() const { return attackerStrength_; }
  int32_t armour() const { return armour_; }
  int32_t save() const { return save_; }
  float penetrateChance() const { return penetrateChance_; }
  float destroyChance() const { return destroyChance_; }
  float suppressChance() const { return suppressChance_; }
  int32_t attackSector() const { return attackSector_; }
  int32_t baseSkill() const { return baseSkill_; }
  int32_t modifierTotal() const { return modifierTotal_; }
  int32_t hitAbility() const { return hitAbility_; }
  const staticmodel::RangedWeaponSpec* weaponSpec() const { return weapon_; }
  bool isGuaranteedHit() const { return guaranteedHit_; }
  int32_t fewerAttacks() const { return fewerAttacks_; }
  bool hasMoved() const { return moved_; }
  float hitChance() const { return hitChance_; }
  bool isNotVisible() const { return notVisible_; }
  float suppressedChance() const { return suppressedChance_; }
  float reportedSurvival() const { return reportedSurvival_; }
  // The attack is an adjacent unit's close assault on an armoured vehicle.
  bool isCloseAssault() const { return closeAssault_; }

private:
  void compute(const staticmodel::World& world, state::EntityManager& entityManager,
               const staticmodel::Hex* firingHex, logic::CombatInfo& combatInfo,
               logic::PositionInfo& positions, const staticmodel::Mod& mod,
               const components::RangedWeaponComponent* weaponComponent, const systems::ReplaySystem& replay);
  void estimateCloseAssault(const state::EntityManager& entityManager, int32_t assaultValue);
  bool isOutOfArc(const state::EntityManager& entityManager, const staticmodel::Hex& firingHex,
                  const staticmodel::Hex& defenderHex, const components::RangedWeaponComponent& component,
                  const systems::ReplaySystem& replay) const;
  void countAttacks(const state::EntityManager& entityManager, float moveMultiplier, bool outOfArc);
  void addVisibility(const staticmodel::World& world, const state::EntityManager& entityManager,
                     const staticmodel::Hex* firingHex, const staticmodel::Hex* defenderHex,
                     const logic::PositionInfo& positions);
  void settleSector(const state::EntityManager& entityManager, const staticmodel::Hex* firingHex,
                    const staticmodel::Hex* defenderHex, logic::CombatInfo& combatInfo);
  bool isUphillOrInCover(const state::EntityManager& entityManager, const staticmodel::Hex* firingHex,
                         const staticmodel::Hex* defenderHex, logic::PositionInfo& positions,
                         const staticmodel::Mod& mod) const;
  void computeSoftChances(const state::EntityManager& entityManager, const staticmodel::Hex* defenderHex,
                          logic::PositionInfo& positions);
  void computeArmouredChances(const state::EntityManager& entityManager);
  void computeExpectation(const state::EntityManager& entityManager);
  void add(ModernRangedModifier type, int32_t amount) { modifiers_.push_back({type, amount}); }

  std::vector<Modifier> modifiers_;
  int32_t range_ = 1;
  bool targetArmoured_ = false;
  int32_t weaponStrength_ = 0;
  int32_t attacks_ = 1;
  int32_t attackerStrength_ = 0;
  int32_t armour_ = 0;
  int32_t save_ = 0;
  float penetrateChance_ = 0.0f;
  float destroyChance_ = 0.0f;
  float suppressChance_ = 0.0f;
  float expectedDestroyed_ = 0.0f;
  int32_t attackSector_ = 0;
  int32_t baseSkill_ = 0;
  int32_t modifierTotal_ = 0;
  int32_t hitAbility_ = 0;
  const staticmodel::RangedWeaponSpec* weapon_ = nullptr;
  uint32_t attacker_;
  uint32_t inner_;
  uint32_t defender_;
  bool attackerSingleModel_ = false;
  bool guaranteedHit_ = false;
  int32_t fewerAttacks_ = 0;
  int32_t weaponIndex_;
  float survival_ = 1.0f;
  bool moved_ = false;
  float hitChance_ = 0.0f;
  bool notVisible_ = false;
  float suppressedChance_ = 0.0f;
  float reportedSurvival_ = 1.0f;
  bool closeAssault_ = false;
  // Set once both ends carry the components the model reads.
  bool valid_ = false;
  friend class ModernResolution;
};

} // namespace gamerules

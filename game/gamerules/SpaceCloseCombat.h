// The close-combat model of units with a SpaceDefence: both sides strike at once, each model making
// its close weapon's attacks; an attack hits on a six-sided roll set by the two weapon skills, and a
// hit then wounds against toughness or glances or penetrates against armour. A charge gives the
// attacker one extra attack per model. The combat analysis reads the two attack blocks; the
// interface's own answers are all zero in this model.
#pragma once

#include "game/gamerules/CloseCombat.h"
#include "game/gamerules/ComputerSides.h"

#include <cstdint>

namespace logic
{
class PositionInfo;
}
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
class CloseWeaponSpec;
}

namespace gamerules
{

class Die;

class SpaceCloseCombat final : public CloseCombat
{
public:
  // One side's blows on the other.
  struct AttackBlock
  {
    uint32_t striker = 0;
    uint32_t target = 0;
    // The striker's close weapon; null when it has none (the block then does nothing).
    const staticmodel::CloseWeaponSpec* weapon = nullptr;
    bool targetArmoured = false;
    int32_t attacks = 0;
    // Extra attacks of a charge, in the attacker's block only.
    int32_t chargeAttacks = 0;
    int32_t totalAttacks = 0;
    int32_t strikerWeaponSkill = 0;
    int32_t targetWeaponSkill = 0;
    // A six-sided roll of at least this hits (3 to 5).
    int32_t hitNumber = 0;
    int32_t weaponStrength = 0;
    int32_t targetToughness = 0;
    // Against an unarmoured target a roll of at least this wounds (2 to 7; 7 never wounds).
    int32_t woundNumber = 0;
    int32_t targetArmour = 0;
    // Expected strength loss of the target per attack.
    float lossChance = 0.0f;
    // lossChance x totalAttacks, at most the target's current strength.
    float expectedLosses = 0.0f;
  };

  // Builds both blocks: the attacker's with the given weapon, the defender's with its own close
  // weapon. Either unit without a SpaceDefence leaves both blocks empty.
  SpaceCloseCombat(uint32_t attacker, uint32_t defender, const staticmodel::CloseWeaponSpec* weapon,
                   bool charge, state::EntityManager& entityManager);

  // Fights the combat: rolls the attacker's block, then the defender's, lowers both strengths (never
  // below 0; a unit without HitPoints is not written) and raises Hit for each blow. Destroying units
  // left at 0 is the caller's. isAISide tells which sides the computer plays.
  static void resolve(uint32_t attacker, uint32_t defender, const staticmodel::CloseWeaponSpec* weapon,
                      bool charge, state::EntityManager& entityManager, logic::PositionInfo& positions,
                      bool flank, scripting::EventManager& events, const ComputerSideTest& isAISide,
                      Die& die);

  // The target's strength loss from one block, against toughness or against armour.
  static int32_t rollToughnessAttack(const AttackBlock& block, state::EntityManager& entityManager,
                                     const ComputerSideTest& isAISide, Die& die);
  static int32_t rollArmourAttack(const AttackBlock& block, state::EntityManager& entityManager,
                                  const ComputerSideTest& isAISide, Die& die);

  int32_t attackerTroopType() const override { return 0; }
  int32_t defenderTroopType() const override { return 0; }
  int32_t baseAdvantage() const override { return 0; }
  CloseModifierList attackerModifiers() const override { return {}; }
  CloseModifierList defenderModifiers() const override { return {}; }
  int32_t attackerModifierTotal() const override { return 0; }
  int32_t defenderModifierTotal() const override { return 0; }
  float defenderHitChance() const override { return 0.0f; }
  float attackerHitChance() const override { return 0.0f; }
  int32_t attackerAttacks() const override { return 0; }
  int32_t defenderAttacks() const override { return 0; }
  int32_t attackerHitNumber() const override { return 0; }

  uint32_t attackerId() const { return attackerBlock_.striker; }
  uint32_t defenderId() const { return defenderBlock_.striker; }
  const AttackBlock& attackerBlock() const { return attackerBlock_; }
  const AttackBlock& defenderBlock() const { return defenderBlock_; }
  bool isCharge() const { return charge_; }
  float expectedDefenderLosses() const { return attackerBlock_.expectedLosses; }
  float expectedAttackerLosses() const { return defenderBlock_.expectedLosses; }

private:
  void fill(AttackBlock& block, bool attackerBlock, const state::EntityManager& entityManager) const;

  AttackBlock attackerBlock_;
  AttackBlock defenderBlock_;
  bool charge_;
};

} // namespace gamerules

/*
 * Works out and fights one round of close combat in which both sides strike. The constructor fills
 * two mirrored blocks, one per striker, with attack counts, needed rolls and expected losses.
 * resolve builds such an object, rolls each block against armour or toughness, then lowers both
 * strengths and raises one hit event per side. Attack counts are fixed before any loss is applied,
 * so the blows are in effect simultaneous. The dice are drawn in a fixed order, attacker's block
 * first, and changing it changes the outcome for the same sequence of rolls.
 */
#include "game/gamerules/SpaceCloseCombat.h"

#include "game/components/CloseWeaponComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/scripting/EventManager.h"
#include "game/staticmodel/CloseWeaponSpec.h"

#include <algorithm>

namespace gamerules
{

namespace
{

const components::CloseWeaponComponent* closeWeaponOf(const state::EntityManager& entityManager, uint32_t id)
{
  return logic::componentOf<components::CloseWeaponComponent>(entityManager, id, components::CloseWeapon);
}

// The striker's hit rolls against the block's target: +1 on each against a unit of a computer side
// below the hardest difficulty.
int32_t rollHits(const SpaceCloseCombat::AttackBlock& block, const state::EntityManager& entityManager,
                 const ComputerSideTest& isAISide, Die& die)
{
  // No difficulty means no bonus. With hitNumber 4 the bonus lets a roll of 3 hit, which raises
  // the chance from 3/6 to 4/6; the estimate made in fill does not include it.
  const std::optional<components::AIDifficulty> difficulty =
      computerDifficultyOf(entityManager, block.target, isAISide);
  const int32_t bonus = difficulty.has_value() && *difficulty != components::AIDifficulty::Hard ? 1 : 0;
  int32_t hits = 0;
  for (int32_t i = 0; i < block.totalAttacks; ++i)
  {
    if (die.rollD6() + bonus >= block.hitNumber)
    {
      ++hits;
    }
  }
  return hits;
}

const components::HitPointsComponent* targetStrength(const SpaceCloseCombat::AttackBlock& block,
                                                     const state::EntityManager& entityManager)
{
  return logic::componentOf<components::HitPointsComponent>(entityManager, block.target,
                                                            components::HitPoints);
}

// Caps the loss at what the target has left, so that the events report strength really lost: 5
// wounds on a unit with 3 points give 3.
int32_t limitedTo(int64_t loss, const components::HitPointsComponent& strength)
{
  return static_cast<int32_t>(std::min<int64_t>(loss, static_cast<int64_t>(strength.current)));
}

void lowerStrength(state::EntityManager& entityManager, uint32_t id, int32_t loss)
{
  if (auto* points =
          logic::componentOf<components::HitPointsComponent>(entityManager, id, components::HitPoints))
  {
    // The subtraction is done in signed 64 bits because the strength is unsigned and would wrap
    // around below zero.
    points->current =
        static_cast<uint32_t>(std::max<int64_t>(static_cast<int64_t>(points->current) - loss, 0));
  }
}

engine::Vector3F midpoint(const engine::Vector3F& a, const engine::Vector3F& b)
{
  return engine::Vector3F((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
}

} // namespace

SpaceCloseCombat::SpaceCloseCombat(uint32_t attacker, uint32_t defender,
                                   const staticmodel::CloseWeaponSpec* weapon, bool charge,
                                   state::EntityManager& entityManager)
    : charge_(charge)
{
  // Each unit is striker in one block and target in the other.
  attackerBlock_.striker = attacker;
  attackerBlock_.target = defender;
  defenderBlock_.striker = defender;
  defenderBlock_.target = attacker;
  const auto* attackerDefence = logic::componentOf<components::SpaceDefenceComponent>(
      entityManager, attacker, components::SpaceDefence);
  const auto* defenderDefence = logic::componentOf<components::SpaceDefenceComponent>(
      entityManager, defender, components::SpaceDefence);
  // If either side lacks its defence record, neither block is given a weapon or numbers.
  if (attackerDefence == nullptr || defenderDefence == nullptr)
  {
    return;
  }
  attackerBlock_.targetArmoured = defenderDefence->armoured;
  attackerBlock_.weapon = weapon;
  fill(attackerBlock_, true, entityManager);

  defenderBlock_.targetArmoured = attackerDefence->armoured;
  // The attacker's weapon is handed in by the caller, but the defender strikes back with the one
  // it carries.
  const components::CloseWeaponComponent* defenderWeapon = closeWeaponOf(entityManager, defender);
  if (defenderWeapon == nullptr || defenderWeapon->spec == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Non-phasing entity %u lacks a close combat weapon.", defender);
    // The attacker's block is already filled at this point, so an unarmed defender is still
    // struck.
    return;
  }
  defenderBlock_.weapon = defenderWeapon->spec;
  fill(defenderBlock_, false, entityManager);
}

// Serves both directions; attackerBlock matters only for the charge bonus, which the defender
// never gets.
void SpaceCloseCombat::fill(AttackBlock& block, bool attackerBlock,
                            const state::EntityManager& entityManager) const
{
  const uint64_t needed =
      components::componentBit(components::HitPoints) | components::componentBit(components::SpaceDefence);
  // The reads of hit points and defence records below have no null checks and depend on this test.
  if (block.weapon == nullptr || !entityManager.hasAllComponents(block.striker, needed) ||
      !entityManager.hasAllComponents(block.target, needed))
  {
    return;
  }
  const auto* strikerDefence = logic::componentOf<components::SpaceDefenceComponent>(
      entityManager, block.striker, components::SpaceDefence);
  const auto* targetDefence = logic::componentOf<components::SpaceDefenceComponent>(
      entityManager, block.target, components::SpaceDefence);
  const auto strikerStrength = static_cast<int32_t>(
      logic::componentOf<components::HitPointsComponent>(entityManager, block.striker, components::HitPoints)
          ->current);
  const auto targetCurrent = static_cast<int32_t>(
      logic::componentOf<components::HitPointsComponent>(entityManager, block.target, components::HitPoints)
          ->current);
  const components::CloseWeaponComponent* strikerWeapon = closeWeaponOf(entityManager, block.striker);
  const components::CloseWeaponComponent* targetWeapon = closeWeaponOf(entityManager, block.target);

  const int32_t attacksPerModel = strikerWeapon != nullptr ? strikerWeapon->attacks : 1;
  const bool oneModel = strikerDefence->usesHitPoints;
  // Without usesHitPoints, strength is the number of models, and each one strikes. With 2 attacks
  // each and strength 5 that is 10, and a charge adds 5 for 15 in all. A unit that uses hit points
  // makes 2, or 3 when charging, however many points it has left.
  block.attacks = oneModel ? attacksPerModel : attacksPerModel * strikerStrength;
  if (attackerBlock && charge_)
  {
    block.chargeAttacks = oneModel ? 1 : strikerStrength;
  }
  block.totalAttacks = block.attacks + block.chargeAttacks;

  block.strikerWeaponSkill = strikerWeapon != nullptr ? strikerWeapon->weaponSkill : 1;
  block.targetWeaponSkill = targetWeapon != nullptr ? targetWeapon->weaponSkill : 1;
  // Skill 4 against 3 hits on 3. Skill 3 against 7 needs 5, since 7 is more than twice 3, but
  // against 6 it still needs 4.
  if (block.strikerWeaponSkill > block.targetWeaponSkill)
  {
    block.hitNumber = 3;
  }
  else if (block.targetWeaponSkill > 2 * block.strikerWeaponSkill)
  {
    block.hitNumber = 5;
  }
  else
  {
    block.hitNumber = 4;
  }
  // A striker without a close weapon component fights with strength 1, whatever weapon the block
  // names, just as its attacks and skill default to 1 above.
  if (strikerWeapon == nullptr)
  {
    block.weaponStrength = 1;
  }
  else
  {
    block.weaponStrength =
        block.weapon->hasUserStrength() ? strikerWeapon->strength : block.weapon->strength();
  }

  // The chance of rolling at least hitNumber on a six-sided die: 3 gives 4/6.
  const float hit = static_cast<float>(7 - block.hitNumber) / 6.0f;
  if (block.targetArmoured)
  {
    // Close combat always meets the rear armour.
    block.targetArmour = static_cast<int32_t>(targetDefence->rearArmour);
    const int32_t s = block.weaponStrength;
    const int32_t a = block.targetArmour;
    float penetrating = 0.0f;
    float glancing = 0.0f;
    // The chances mirror rollArmourAttack, where a roll plus strength glances when equal to the
    // armour and penetrates above it. Strength 4 against armour 8 penetrates on 5 and 6, so 2/6,
    // and glances on 4, so 1/6. From strength equal to the armour upwards even a 1 penetrates, and
    // with more than 6 missing nothing gets through.
    if (s >= a)
    {
      penetrating = 1.0f;
    }
    else if (s + 6 >= a)
    {
      penetrating = static_cast<float>(s + 6 - a) / 6.0f;
      glancing = 0.16666667f;
    }
    // A penetrating hit costs two points. In the example above, with hitNumber 4, this gives 0.5 *
    // 1/6 + 2 * 0.5 * 2/6, about 0.42 per attack.
    block.lossChance = hit * glancing + 2.0f * hit * penetrating;
  }
  else
  {
    block.targetToughness = targetDefence->toughness;
    const int32_t u = block.targetToughness - block.weaponStrength;
    // Differences from 2 to 6 are the needed roll itself, and 7 still wounds on a 6. From 8 on the
    // number is 7, which no roll reaches, so the chance below becomes 0.
    block.woundNumber = u < 2 ? 2 : (u == 7 ? 6 : (u >= 8 ? 7 : u));
    block.lossChance = hit * static_cast<float>(7 - block.woundNumber) / 6.0f;
  }
  // The estimate is capped like the rolled loss, so it cannot exceed the target's present
  // strength.
  block.expectedLosses =
      std::min(block.lossChance * static_cast<float>(block.totalAttacks), static_cast<float>(targetCurrent));
}

// Rolls all hits first, then one wound roll for each hit, so the number of dice drawn depends on
// the hits.
int32_t SpaceCloseCombat::rollToughnessAttack(const AttackBlock& block, state::EntityManager& entityManager,
                                              const ComputerSideTest& isAISide, Die& die)
{
  const components::HitPointsComponent* strength = targetStrength(block, entityManager);
  if (block.weapon == nullptr || strength == nullptr)
  {
    return 0;
  }
  const int32_t hits = rollHits(block, entityManager, isAISide, die);
  int64_t wounds = 0;
  for (int32_t i = 0; i < hits; ++i)
  {
    if (die.rollD6() >= block.woundNumber)
    {
      ++wounds;
    }
  }
  return limitedTo(wounds, *strength);
}

int32_t SpaceCloseCombat::rollArmourAttack(const AttackBlock& block, state::EntityManager& entityManager,
                                           const ComputerSideTest& isAISide, Die& die)
{
  const components::HitPointsComponent* strength = targetStrength(block, entityManager);
  if (block.weapon == nullptr || strength == nullptr)
  {
    return 0;
  }
  const int32_t hits = rollHits(block, entityManager, isAISide, die);
  int64_t glancing = 0;
  int64_t penetrating = 0;
  for (int32_t i = 0; i < hits; ++i)
  {
    // Strength 6 against armour 10 glances on a 4 and penetrates on a 5 or 6.
    const int32_t punch = die.rollD6() + block.weaponStrength;
    if (punch == block.targetArmour)
    {
      ++glancing;
    }
    else if (punch > block.targetArmour)
    {
      ++penetrating;
    }
  }
  return limitedTo(glancing + 2 * penetrating, *strength);
}

void SpaceCloseCombat::resolve(uint32_t attacker, uint32_t defender,
                               const staticmodel::CloseWeaponSpec* weapon, bool charge,
                               state::EntityManager& entityManager, logic::PositionInfo& positions,
                               bool flank, scripting::EventManager& events, const ComputerSideTest& isAISide,
                               Die& die)
{
  const SpaceCloseCombat combat(attacker, defender, weapon, charge, entityManager);
  const auto roll = [&](const AttackBlock& block)
  {
    return block.targetArmoured ? rollArmourAttack(block, entityManager, isAISide, die)
                                : rollToughnessAttack(block, entityManager, isAISide, die);
  };
  // Both losses are rolled before either is applied, and a defender destroyed by this round still
  // deals its blows.
  const int32_t defenderLoss = roll(combat.attackerBlock_);
  const int32_t attackerLoss = roll(combat.defenderBlock_);
  lowerStrength(entityManager, defender, defenderLoss);
  lowerStrength(entityManager, attacker, attackerLoss);

  // The blows land between the two units: a quarter of the way from each towards the other.
  const bool placed =
      entityManager.hasAllComponents(attacker, components::componentBit(components::Position)) &&
      entityManager.hasAllComponents(defender, components::componentBit(components::Position));
  engine::Vector3F defenderAt = positions.positionOf(defender);
  engine::Vector3F attackerAt = positions.positionOf(attacker);
  if (placed)
  {
    // With the defender at 0 and the attacker at 8 on one axis, the middle is 4 and the blows land
    // at 2 and 6. The middle must be taken before either position is overwritten.
    const engine::Vector3F middle = midpoint(defenderAt, attackerAt);
    defenderAt = midpoint(defenderAt, middle);
    attackerAt = midpoint(middle, attackerAt);
  }
  // Raised after both strengths are lowered, so listeners see the new values, and raised for a
  // loss of 0 too. Losses are passed as negative changes. The flank flag is only reported here and
  // does not affect the dice.
  events.raise(scripting::EventDataHit(attacker, defender, weapon != nullptr ? weapon->name() : std::string(),
                                       2, flank ? 1 : 0, 0, defenderAt.x, defenderAt.y, defenderAt.z, 1,
                                       -defenderLoss));
  events.raise(scripting::EventDataHit(defender, attacker, std::string(), 1, 0, 0, attackerAt.x, attackerAt.y,
                                       attackerAt.z, 1, -attackerLoss));
}

} // namespace gamerules

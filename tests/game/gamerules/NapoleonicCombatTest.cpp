/*
 * Checks ranged fire in two steps: the estimate of a volley, and the volley itself. Units are
 * placed in the fixture's store, estimate() turns strength, range, movement, terrain and quality
 * into attacks, a hit number and an expected result, and fire() rolls those attacks and writes
 * losses and leadership tests. Volleys with fixed outcomes use a die picked by a predicate, which
 * must draw in the volley's own order: attacks, smoothing fraction, leadership test. Switching
 * smoothing off changes this order as well as the losses, so such tests do it before they pick
 * their dice.
 */
#include "game/gamerules/NapoleonicCombat.h"

#include "game/components/AncientDefenceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/orders/Order.h"
#include "game/components/CoverComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/InventoryComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/orders/Order.h"
#include "game/staticmodel/ModifierTables.h"
#include "game/staticmodel/TerrainTypes.h"
#include "tests/game/gamerules/CombatTestSupport.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace
{

using components::NapoleonicFormation;
using components::TroopQuality;
using gamerules::NapoleonicCombat;
using staticmodel::HexSideTerrainType;
using staticmodel::NapoleonicRangedModifierType;
using staticmodel::testing::HexValues;
using staticmodel::testing::sideText;
using ::testing::Contains;
using ::testing::ElementsAreArray;

// Unlike the close combat fixture, this one gives its units no facing, and its volleys are all
// fired with the one musket made in SetUp().
class NapoleonicCombatTest : public combattest::CombatWorld
{
protected:
  void SetUp() override
  {
    makeMap(8, 4);
    // The effects are listed by range, starting at 1: full at 1, half at 2, a quarter at 3,
    // nothing beyond. Against a charging target 1.5 replaces them, and a sure hit is possible at
    // range 1.
    musket = weapon("musket", R"([{"byrange": [1, 0.5, 0.25], "vscharging": 1.5, "guaranteedhitrange": 1}])");
  }

  uint32_t soldier(int32_t hex, uint32_t side, uint32_t strength,
                   NapoleonicFormation formation = NapoleonicFormation::Line)
  {
    const uint32_t id = place(hex, side);
    add<components::HitPointsComponent>(id).current = strength;
    add<components::NapoleonicDefenceComponent>(id).formation = formation;
    return id;
  }

  void rate(uint32_t id, TroopQuality quality, bool leader = false)
  {
    auto& component = add<components::QualityComponent>(id);
    component.quality = quality;
    component.leader = leader;
  }

  // Uses the musket unless another weapon is passed. The weapon a unit is armed with does not
  // choose the one used here, though it can supply the move-and-shoot factor.
  NapoleonicCombat estimate(uint32_t attacker, uint32_t defender,
                            const staticmodel::RangedWeaponSpec* spec = nullptr)
  {
    return NapoleonicCombat::fromPositions(attacker, defender, spec != nullptr ? spec : musket, store, *mod,
                                           combatInfo, positions);
  }

  // Rolls the volley and changes the store, the die and the event log. The result tells whether
  // the target was destroyed, so false covers a volley that was never fired as well as one that
  // left survivors.
  bool fire(uint32_t attacker, uint32_t defender, gamerules::Die& die)
  {
    // Starts as true, so the check after the call proves that the volley clears the flag and does
    // not merely leave it alone.
    bool flank = true;
    const bool destroyed = NapoleonicCombat::fire(attacker, defender, musket, store, combatInfo, positions,
                                                  *mod, events, die, flank);
    EXPECT_FALSE(flank);
    return destroyed;
  }

  // Needs a unit that still has HitPoints, since the pointer is used unchecked.
  uint32_t strengthOf(uint32_t id) const
  {
    return static_cast<const components::HitPointsComponent*>(store.getComponent(id, components::HitPoints))
        ->current;
  }

  // Takes effect for the rest of the test through an entity in the store. Afterwards a volley's
  // hits are its losses, without a fraction draw and without the sure hit.
  void disableLossSmoothing()
  {
    add<components::TurnCounterComponent>(store.createEntity()).disableLossSmoothing = true;
  }

  // Returns the types in list order, and the tests compare that order too.
  static std::vector<NapoleonicRangedModifierType> typesOf(const NapoleonicCombat::ModifierList& list)
  {
    std::vector<NapoleonicRangedModifierType> types;
    for (const staticmodel::NapoleonicModifier* modifier : list)
    {
      types.push_back(static_cast<NapoleonicRangedModifierType>(modifier->type()));
    }
    return types;
  }

  // Null until SetUp() has run. The fixture only points at the weapon and never frees it.
  const staticmodel::RangedWeaponSpec* musket = nullptr;
};

TEST_F(NapoleonicCombatTest, HitNumberFromTheModifiers)
{
  using T = NapoleonicRangedModifierType;
  using Cover = components::TerrainCover;
  constexpr int32_t WALL = static_cast<int32_t>(HexSideTerrainType::DefensiveWall);
  constexpr int32_t FENCE = static_cast<int32_t>(HexSideTerrainType::Fence);
  // The firer stands in hex 1 of row 1, the target next to it in hex 2; the target's side 4 faces the
  // firer.
  struct Case
  {
    const char* name;
    HexValues target;
    // Without a value the firer gets no QualityComponent at all, and so no quality modifier.
    std::optional<TroopQuality> firer;
    NapoleonicFormation formation;
    // A building or similar entity in the target's hex. It competes with the woods of the hex, and
    // the stronger of the two covers counts, not their sum.
    std::optional<Cover> coverEntity;
    // Gives the firer an inventory with no musket rounds. A firer without any inventory is not
    // short of ammunition, as the other cases show.
    bool emptyInventory;
    std::vector<T> attackerTypes;
    std::vector<T> targetTypes;
    int hitNumber;
  };
  // The hit number starts at 7. Partial cover or a fence adds 1, full cover 2, a wall towards the
  // firer 3, open order 1; a column takes 1 off, and so does an elite firer. Elite against full
  // cover is thus 7 - 1 + 2 = 8. A levy firer adds 2, so against open order behind a wall 7 + 2 +
  // 1 + 3 = 13 is held to 12. Only one of wall, cover and fence counts, in that order.
  const std::vector<Case> cases = {
      {"plain", {}, std::nullopt, NapoleonicFormation::Line, std::nullopt, false, {}, {}, 7},
      {"elite against full cover",
       {0, 2, 0, ""},
       TroopQuality::Elite,
       NapoleonicFormation::Line,
       std::nullopt,
       false,
       {T::Elite},
       {T::FullCover},
       8},
      {"partial cover of light woods",
       {0, 1, 0, ""},
       std::nullopt,
       NapoleonicFormation::Line,
       std::nullopt,
       false,
       {},
       {T::PartialCover},
       8},
      {"a building gives its cover",
       {},
       std::nullopt,
       NapoleonicFormation::Line,
       Cover::Full,
       false,
       {},
       {T::FullCover},
       9},
      {"the greater cover counts",
       {0, 2, 0, ""},
       std::nullopt,
       NapoleonicFormation::Line,
       Cover::Partial,
       false,
       {},
       {T::FullCover},
       9},
      {"a wall towards the firer excludes cover",
       {0, 2, 0, sideText(12, {{4, WALL}})},
       std::nullopt,
       NapoleonicFormation::Line,
       std::nullopt,
       false,
       {},
       {T::DefensiveHexEdgeTerrain},
       10},
      {"a wall on another side does nothing",
       {0, 0, 0, sideText(12, {{1, WALL}})},
       std::nullopt,
       NapoleonicFormation::Line,
       std::nullopt,
       false,
       {},
       {},
       7},
      {"fence only without cover",
       {0, 0, 0, sideText(12, {{4, FENCE}})},
       std::nullopt,
       NapoleonicFormation::Line,
       std::nullopt,
       false,
       {},
       {T::FarmWallOrFence},
       8},
      {"cover beats the fence",
       {0, 1, 0, sideText(12, {{4, FENCE}})},
       std::nullopt,
       NapoleonicFormation::Line,
       std::nullopt,
       false,
       {},
       {T::PartialCover},
       8},
      {"column",
       {},
       std::nullopt,
       NapoleonicFormation::Column,
       std::nullopt,
       false,
       {},
       {T::DefenderColumn},
       6},
      {"open order in cover",
       {0, 1, 0, ""},
       std::nullopt,
       NapoleonicFormation::OpenOrder,
       std::nullopt,
       false,
       {},
       {T::DefenderOpenOrder, T::PartialCover},
       9},
      // -0.5 twice: each step drops the fraction, so the total stays 0.
      {"fractions drop at each step",
       {},
       TroopQuality::Raw,
       NapoleonicFormation::Line,
       std::nullopt,
       true,
       {T::Raw, T::LowAmmo},
       {},
       7},
      {"clamped at 12",
       {0, 0, 0, sideText(12, {{4, WALL}})},
       TroopQuality::Levy,
       NapoleonicFormation::OpenOrder,
       std::nullopt,
       false,
       {T::Levy},
       {T::DefenderOpenOrder, T::DefensiveHexEdgeTerrain},
       12},
      {"clamped at 1",
       {},
       TroopQuality::Veteran,
       NapoleonicFormation::Line,
       std::nullopt,
       false,
       {T::Veteran},
       {},
       1},
  };
  for (const Case& c : cases)
  {
    store.clear();
    // The list is indexed by hex and ends at the target, the one hex whose terrain a case
    // describes. The firer's hex keeps default values.
    std::vector<HexValues> values(static_cast<std::size_t>(at(2, 1) + 1));
    values[static_cast<std::size_t>(at(2, 1))] = c.target;
    makeMap(8, 4, values);
    const uint32_t firer = soldier(at(1, 1), 0, 4);
    const uint32_t target = soldier(at(2, 1), 1, 4, c.formation);
    if (c.firer)
    {
      rate(firer, *c.firer);
    }
    if (c.coverEntity)
    {
      // Placed for side 2, so the cover is neither friend nor enemy of the two units.
      add<components::CoverComponent>(place(at(2, 1), 2)).softCover = *c.coverEntity;
    }
    if (c.emptyInventory)
    {
      // The key has to be the weapon's name, because the count is kept by name.
      add<components::InventoryComponent>(firer).counts["musket"] = 0;
    }

    const NapoleonicCombat combat = estimate(firer, target);
    EXPECT_THAT(typesOf(combat.attackerModifiers()), ElementsAreArray(c.attackerTypes)) << c.name;
    EXPECT_THAT(typesOf(combat.targetModifiers()), ElementsAreArray(c.targetTypes)) << c.name;
    EXPECT_EQ(combat.hitNumber(), c.hitNumber) << c.name;
    // The faces from the hit number up to 12 hit: 7 gives 6/12, and the limits 1 and 12 give 12/12
    // and 1/12, so a shot within range always has some chance.
    EXPECT_FLOAT_EQ(combat.hitChance(), static_cast<float>(13 - c.hitNumber) / 12.0f) << c.name;
    // Strength 4 makes 2 attacks at range 1 with effect 1.
    EXPECT_EQ(combat.attackCount(), 2) << c.name;
    // No sure hit raises this result although the range is 1, because a firer of strength 4 is too
    // weak for one.
    EXPECT_FLOAT_EQ(combat.result(), 2.0f * combat.hitChance()) << c.name;
  }
}

TEST_F(NapoleonicCombatTest, AttacksFromStrengthRangeAndMovement)
{
  const uint32_t firer = soldier(at(1, 1), 0, 8);
  const uint32_t near = soldier(at(2, 1), 1, 4);
  const uint32_t far = soldier(at(3, 1), 1, 4);
  const uint32_t beyond = soldier(at(5, 1), 1, 4);
  // The factor is set on the unit's own weapon, not on the musket's shared data, so it affects
  // this firer alone.
  arm(firer, musket).moveAndShootMultiplier = 0.5f;

  // Strength 8 gives 4 attacks; effect 0.5 at range 2.
  const NapoleonicCombat atTwo = estimate(firer, far);
  EXPECT_EQ(atTwo.range(), 2);
  EXPECT_FLOAT_EQ(atTwo.attacks(), 4.0f);
  EXPECT_FLOAT_EQ(atTwo.effect(), 0.5f);
  EXPECT_FLOAT_EQ(atTwo.moveFactor(), 1.0f);
  // 4 attacks x 0.5 for the range make 2 dice, and each hits half the time, which gives the result
  // of 1.
  EXPECT_EQ(atTwo.attackCount(), 2);
  EXPECT_FLOAT_EQ(atTwo.result(), 1.0f);
  // The target is 4 hexes away and the musket lists effects for 3, so there are no dice, and this
  // is an ordinary result without hits.
  const NapoleonicCombat outOfRange = estimate(firer, beyond);
  EXPECT_EQ(outOfRange.attackCount(), 0);
  EXPECT_FLOAT_EQ(outOfRange.result(), 0.0f);

  // A unit that has moved fires with its move-and-shoot factor, rounded up to whole dice.
  auto& mobility = add<components::MobilityComponent>(firer);
  // Having a MobilityComponent is not enough: until a move is recorded in it, the factor stays 1.
  EXPECT_FLOAT_EQ(estimate(firer, near).moveFactor(), 1.0f);
  mobility.movedThisTurn = components::MovedThisTurn::Normal;
  const NapoleonicCombat moved = estimate(firer, far);
  EXPECT_FLOAT_EQ(moved.moveFactor(), 0.5f);
  // 4 attacks x 0.5 for range 2 x 0.5 for having moved leaves 1 die.
  EXPECT_EQ(moved.attackCount(), 1);

  // Firing from a hex it would move to counts as moving, unless the formation is hypothetical.
  mobility.movedThisTurn = components::MovedThisTurn::No;
  // Estimates fire from a hex the unit does not yet stand in. The constructor is called directly
  // because fromPositions() has no parameter for such a hex.
  const auto from = [&](int32_t hex, bool hypothetical)
  {
    return NapoleonicCombat(firer, near, musket, store, world->hexAt(hex), nullptr, *mod, combatInfo,
                            positions, gamerules::FormationChoice{0, hypothetical});
  };
  EXPECT_FLOAT_EQ(from(at(1, 1), false).moveFactor(), 1.0f);
  EXPECT_FLOAT_EQ(from(at(0, 1), false).moveFactor(), 0.5f);
  // The range is measured from the hex passed in: the unit itself is next to the target, but
  // column 0 is 2 hexes from it.
  EXPECT_EQ(from(at(0, 1), false).range(), 2);
  EXPECT_FLOAT_EQ(from(at(0, 1), true).moveFactor(), 1.0f);
}

TEST_F(NapoleonicCombatTest, ChargersGeneralsAndGuaranteedHits)
{
  const uint32_t firer = soldier(at(1, 1), 0, 6);
  const uint32_t target = soldier(at(2, 1), 1, 6, NapoleonicFormation::OpenOrder);
  add<components::CoverComponent>(place(at(2, 1), 2)).softCover = components::TerrainCover::Full;
  rate(firer, TroopQuality::Levy);

  // Net 5: hit number 12 from 3 attacks gives 0.25, raised to one sure hit at point-blank range.
  const NapoleonicCombat plain = estimate(firer, target);
  // Levy 2, open order 1 and full cover 2 raise the basic 7 by 5, just to the upper limit.
  EXPECT_EQ(plain.hitNumber(), 12);
  EXPECT_TRUE(plain.isGuaranteedHit());
  EXPECT_FLOAT_EQ(plain.result(), 1.0f);
  // Not beyond the guaranteed range, not with strength 5.
  const uint32_t farTarget = soldier(at(3, 1), 1, 6, NapoleonicFormation::OpenOrder);
  EXPECT_FALSE(estimate(firer, farTarget).isGuaranteedHit());
  // Strength 6 got the sure hit above, so 5 marks the lower side of the boundary.
  const uint32_t weak = soldier(at(1, 2), 0, 5);
  EXPECT_FALSE(estimate(weak, target).isGuaranteedHit());

  // A charging target takes the weapon's effect against charges, and no sure hit.
  charge(target);
  const NapoleonicCombat atCharger = estimate(firer, target);
  EXPECT_TRUE(atCharger.isTargetCharging());
  EXPECT_FLOAT_EQ(atCharger.effect(), 1.5f);
  // Strength 6 gives 3 attacks, and 3 x 1.5 = 4.5 is rounded up to 5 dice. At the unchanged hit
  // number 12 each hits once in twelve, which gives the 5/12 below.
  EXPECT_EQ(atCharger.attackCount(), 5);
  EXPECT_FALSE(atCharger.isGuaranteedHit());
  EXPECT_FLOAT_EQ(atCharger.result(), 5.0f / 12.0f);

  // A general is hit once whatever the fire.
  rate(farTarget, TroopQuality::Elite, true);
  // Without the leader flag the levy firer and the open order would need 7 + 2 + 1 = 10. The
  // expected 7 shows that modifiers are left out for a general.
  const NapoleonicCombat atGeneral = estimate(firer, farTarget);
  EXPECT_FLOAT_EQ(atGeneral.result(), 1.0f);
  EXPECT_EQ(atGeneral.hitNumber(), 7);
  // The volley still rolls against 7: each attack hits half the time, and that is the chance it reads.
  EXPECT_FLOAT_EQ(atGeneral.hitChance(), 0.5f);
}

// The chance each attack is shown with is the chance the volley's own die gives: with one attack and
// losses unsmoothed, of the twelve faces the first roll can show exactly 12 x the chance take a step
// of strength, for plain targets, targets the modifiers protect or expose, and generals.
TEST_F(NapoleonicCombatTest, TheChancePerAttackIsTheVolleysOwnOdds)
{
  // Smoothing would mix the expected hits into the losses and the sure hit could add one, so a
  // loss would no longer tell whether the rolled face had hit.
  disableLossSmoothing();
  struct Case
  {
    const char* name;
    TroopQuality firerQuality;
    NapoleonicFormation targetFormation;
    bool targetCovered;
    bool targetLeads;
  };
  // The elite firer at a column needs 7 - 1 - 1 = 5, so eight faces must hit. The levy firer at
  // covered skirmishers needs 12, so a single face must.
  const Case cases[] = {
      {"a line in the open", TroopQuality::Average, NapoleonicFormation::Line, false, false},
      {"an elite firer at a column", TroopQuality::Elite, NapoleonicFormation::Column, false, false},
      {"a levy firer at skirmishers in full cover", TroopQuality::Levy, NapoleonicFormation::OpenOrder, true,
       false},
      {"a general", TroopQuality::Average, NapoleonicFormation::Cavalry, false, true},
      {"a general in full cover", TroopQuality::Levy, NapoleonicFormation::Cavalry, true, true},
  };
  int32_t index = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Each pair on a row of its own (four to a half of the map); strength 2 fires one attack at range 2,
    // where no hit is sure.
    const int32_t row = index % 4;
    // The fifth case goes back to row 0 and starts at column 5, which puts its target in column 7,
    // the last of the map. Eight cases fit; a ninth pair would lie off the map.
    const int32_t column = 1 + 4 * (index / 4);
    ++index;
    const uint32_t firer = soldier(at(column, row), 0, 2);
    rate(firer, c.firerQuality);
    const uint32_t target = soldier(at(column + 2, row), 1, 5, c.targetFormation);
    rate(target, TroopQuality::Average, c.targetLeads);
    if (c.targetCovered)
    {
      add<components::CoverComponent>(place(at(column + 2, row), 2)).softCover =
          components::TerrainCover::Full;
    }
    const NapoleonicCombat shown = estimate(firer, target);
    // Both checks are needed for counting faces: with a second attack the first roll would not
    // decide alone, and a sure hit would turn misses into losses.
    ASSERT_EQ(shown.attackCount(), 1);
    ASSERT_FALSE(shown.isGuaranteedHit());

    int32_t hittingFaces = 0;
    for (int face = 1; face <= 12; ++face)
    {
      auto* hitPoints =
          static_cast<components::HitPointsComponent*>(store.getComponent(target, components::HitPoints));
      // Restores the strength, because an earlier face may have cost some. Otherwise each later
      // volley would look like a hit even when it missed.
      hitPoints->current = 5;
      // Fixes the volley's first roll and nothing after it, which is enough since there is just
      // one attack.
      gamerules::Die die = combattest::dieWhere([face](gamerules::Die& d) { return d.rollD12() == face; });
      fire(firer, target, die);
      if (strengthOf(target) < 5u)
      {
        ++hittingFaces;
      }
    }
    // Rules out a comparison of 0 with 0, which would pass even if the volley could never hit.
    EXPECT_GT(shown.hitChance(), 0.0f);
    EXPECT_FLOAT_EQ(shown.hitChance() * 12.0f, static_cast<float>(hittingFaces));
  }
}

TEST_F(NapoleonicCombatTest, AttackEntryOfTheFiringFormation)
{
  // Formation 5 is the riders' entry. The entry for 1 is listed second, so the fallback for the
  // foot unit shows that the lowest number is chosen and not the first in the list.
  const auto* carbine =
      weapon("carbine", R"([{"formation": 5, "byrange": [2]}, {"formation": 1, "byrange": [0.5, 0.5]}])");
  const uint32_t rider = soldier(at(1, 1), 0, 4, NapoleonicFormation::Cavalry);
  const uint32_t target = soldier(at(2, 1), 1, 4);
  EXPECT_FLOAT_EQ(estimate(rider, target, carbine).effect(), 2.0f);
  // Line has no entry: the default is the lowest formation's.
  const uint32_t foot = soldier(at(1, 2), 0, 4);
  EXPECT_FLOAT_EQ(estimate(foot, soldier(at(2, 2), 1, 4), carbine).effect(), 0.5f);

  const auto* empty = weapon("empty", "[]");
  testsupport::LogLines log;
  const NapoleonicCombat none = estimate(rider, target, empty);
  // With no entries there is nothing to fall back on. The estimate becomes invalid with a result
  // of 0, and the warning names the unit, the weapon and the formation.
  EXPECT_FALSE(none.isValid());
  EXPECT_FLOAT_EQ(none.result(), 0.0f);
  EXPECT_THAT(log.warnings(), Contains("Missing weapon stats for entity " + std::to_string(rider) +
                                       ", weapon empty, formation Cavalry"));
}

TEST_F(NapoleonicCombatTest, NoCombatWithoutComponentsOrOffTheMap)
{
  const uint32_t firer = soldier(at(1, 1), 0, 4);
  const uint32_t target = soldier(at(2, 1), 1, 4);
  // Gets HitPoints but no defence component, so it is on the map and has strength, yet cannot be a
  // target.
  const uint32_t bare = place(at(3, 1), 1);
  add<components::HitPointsComponent>(bare).current = 4;
  const uint32_t reserve = soldier(-1, 0, 4);
  const uint32_t stray = soldier(-1, 1, 4);
  const struct
  {
    uint32_t attacker;
    uint32_t defender;
    std::string message;
  } cases[] = {
      {bare + 100, target, "Entity " + std::to_string(bare + 100) + " lacks necessary components for attack"},
      {firer, bare, "Entity " + std::to_string(bare) + " lacks necessary components for defence"},
      {reserve, target,
       "No ranged combat: " + std::to_string(reserve) + " attacking " + std::to_string(target) +
           ", the attacker is off the map"},
      {firer, stray,
       "No ranged combat: " + std::to_string(firer) + " attacking " + std::to_string(stray) +
           ", the defender is off the map"},
  };
  for (const auto& c : cases)
  {
    // Captures the warnings of this case alone, apart from those of the cases before.
    testsupport::LogLines log;
    const NapoleonicCombat combat = estimate(c.attacker, c.defender);
    EXPECT_FALSE(combat.isValid()) << c.message;
    EXPECT_FLOAT_EQ(combat.result(), 0.0f) << c.message;
    EXPECT_THAT(log.warnings(), Contains(c.message));

    gamerules::Die die;
    const std::string before = die.stateText();
    EXPECT_FALSE(fire(c.attacker, c.defender, die)) << c.message;
    // A refused volley must leave the die untouched; a single draw would change all rolls that
    // follow.
    EXPECT_EQ(die.stateText(), before) << c.message << ": no dice drawn";
  }
  EXPECT_EQ(strengthOf(target), 4u);
  // No volley of the table may lead to a test either, since none causes a loss.
  EXPECT_TRUE(eventLog.leadershipTests.empty());
}

TEST_F(NapoleonicCombatTest, AnAncientUnitStandsInForAFormation)
{
  using Troop = components::AncientTroopType;
  const struct
  {
    Troop troop;
    NapoleonicFormation formation;
  } cases[] = {
      {Troop::LightInfantry, NapoleonicFormation::OpenOrder},
      {Troop::HeavyInfantry, NapoleonicFormation::Line},
      {Troop::Monster, NapoleonicFormation::Cavalry},
      {Troop::Artillery, NapoleonicFormation::Artillery},
      {Troop::Baggage, NapoleonicFormation::Vehicle},
      {Troop::None, NapoleonicFormation::Line},
  };
  for (const auto& c : cases)
  {
    const uint32_t id = place(1);
    // The unit has no Napoleonic defence component, so the formation must come from the ancient
    // troop type. Troop::None is mapped as well and counts as a line.
    add<components::AncientDefenceComponent>(id).troopType = c.troop;
    EXPECT_EQ(gamerules::napoleonicFormationOf(store, id), static_cast<int32_t>(c.formation));
  }
  // Without either kind of defence component the answer is 0 and not an error.
  EXPECT_EQ(gamerules::napoleonicFormationOf(store, place(1)), 0);

  // An ancient target is shot at as the formation it stands for.
  const uint32_t firer = soldier(at(1, 1), 0, 4);
  // Has an ancient defence component only. That is enough to be a valid target, and the type of
  // troops then supplies the modifier.
  const uint32_t slingers = place(at(2, 1), 1);
  add<components::HitPointsComponent>(slingers).current = 4;
  add<components::AncientDefenceComponent>(slingers).troopType = Troop::LightInfantry;
  EXPECT_THAT(typesOf(estimate(firer, slingers).targetModifiers()),
              ElementsAreArray({NapoleonicRangedModifierType::DefenderOpenOrder}));
}

// Strength 6 at range 1: 3 attacks needing 7, 1.5 hits expected, a sure hit.
TEST_F(NapoleonicCombatTest, VolleyDrawsAttacksThenSmoothingThenTheLeadershipTest)
{
  const uint32_t firer = soldier(at(1, 1), 0, 6);
  const uint32_t target = soldier(at(2, 1), 1, 10);
  rate(target, TroopQuality::Average);

  // Two hits of three; smoothing: (1.5 + 2) / 2 = 1.75, the fraction below 0.75 adds one; the test
  // rolls double 1.
  gamerules::Die die = combattest::dieWhere(
      [](gamerules::Die& d)
      {
        // The && runs from left to right and each call advances the die, so this line spells out
        // the volley's order of draws. The third roll is exactly 7, the lowest face that hits.
        return d.rollD12() == 12 && d.rollD12() == 1 && d.rollD12() == 7 && d.nextFraction() < 0.75 &&
               d.rollD6() == 1 && d.rollD6() == 1;
      });
  // A copy taken before the volley is moved on by 3 attack rolls, 1 fraction and 2 test rolls.
  // Equal states at the end prove that fire() drew just these.
  gamerules::Die after = die;
  for (int i = 0; i < 3; ++i)
  {
    after.rollD12();
  }
  after.nextFraction();
  after.rollD6();
  after.rollD6();

  EXPECT_FALSE(fire(firer, target, die));
  EXPECT_EQ(strengthOf(target), 8u);
  ASSERT_EQ(eventLog.leadershipTests.size(), 1u);
  EXPECT_EQ(eventLog.leadershipTests[0].arg0, target);
  // The second field is 1 for a failed test and 0 for a passed one, as the double 6 below shows.
  // The third is 0 because the target was not charging.
  EXPECT_EQ(eventLog.leadershipTests[0].arg1, 1);
  EXPECT_EQ(eventLog.leadershipTests[0].arg2, 0);
  EXPECT_EQ(die.stateText(), after.stateText());

  // The fraction above 0.75 leaves the floor: one loss, and the test passes on double 6.
  gamerules::Die second = combattest::dieWhere(
      [](gamerules::Die& d)
      {
        // Again two hits, so the smoothed value is 1.75 as before and the fraction alone makes the
        // difference: 8 falls to 7 instead of 6.
        return d.rollD12() >= 7 && d.rollD12() >= 7 && d.rollD12() < 7 && d.nextFraction() > 0.75 &&
               d.rollD6() == 6 && d.rollD6() == 6;
      });
  EXPECT_FALSE(fire(firer, target, second));
  EXPECT_EQ(strengthOf(target), 7u);
  // The log keeps the first test, so the new one is at index 1. A single loss is enough to cause
  // it.
  ASSERT_EQ(eventLog.leadershipTests.size(), 2u);
  EXPECT_EQ(eventLog.leadershipTests[1].arg1, 0);
}

TEST_F(NapoleonicCombatTest, SureHitsAndSmoothingSwitchedOff)
{
  const uint32_t firer = soldier(at(1, 1), 0, 6);
  const uint32_t target = soldier(at(2, 1), 1, 10);
  // All three comparisons have to hold, so an accepted die has been asked for exactly three rolls.
  // The second half of the test uses this to move a copy on by the same amount.
  const auto allMiss = [](gamerules::Die& d)
  { return d.rollD12() < 7 && d.rollD12() < 7 && d.rollD12() < 7; };

  // With smoothing: (1.5 + 0) / 2 = 0.75; a fraction above it leaves 0, raised to the sure hit.
  gamerules::Die die =
      combattest::dieWhere([&](gamerules::Die& d) { return allMiss(d) && d.nextFraction() > 0.75; });
  fire(firer, target, die);
  // Strength 6 at range 1 qualifies for the sure hit, so a volley that misses with each die still
  // takes 1 of the 10.
  EXPECT_EQ(strengthOf(target), 9u);
  EXPECT_EQ(eventLog.leadershipTests.size(), 1u);

  // Without smoothing the hits rolled are the losses: no sure hit, no fraction, no test.
  disableLossSmoothing();
  gamerules::Die plain = combattest::dieWhere(allMiss);
  // Copied before the volley. Three rolls later its state must match that of the die fired with,
  // so neither a fraction nor a test roll was drawn.
  gamerules::Die after = plain;
  allMiss(after);
  fire(firer, target, plain);
  EXPECT_EQ(strengthOf(target), 9u);
  EXPECT_EQ(eventLog.leadershipTests.size(), 1u);
  EXPECT_EQ(plain.stateText(), after.stateText());
}

TEST_F(NapoleonicCombatTest, VolleysAtChargersAreCapped)
{
  disableLossSmoothing();
  const auto allHit = [](int dice)
  {
    // The number of dice is captured by value because the predicate is returned and used after the
    // outer call has ended.
    return [dice](gamerules::Die& d)
    {
      for (int i = 0; i < dice; ++i)
      {
        if (d.rollD12() < 7)
        {
          return false;
        }
      }
      return true;
    };
  };
  // Strengths 5 and 6 both roll 5 dice, since 5 / 2 is rounded up to 3 attacks and 3 x 1.5 to 5.
  // The cap still differs, 1 against 2, so it follows the firer's strength and not the dice.
  const struct
  {
    uint32_t firerStrength;
    int dice;
    uint32_t cap;
  } cases[] = {{5, 5, 1}, {6, 5, 2}, {12, 9, 2}};
  int32_t row = 0;
  for (const auto& c : cases)
  {
    const uint32_t firer = soldier(at(1, row), 0, c.firerStrength);
    const uint32_t charger = soldier(at(2, row), 1, 10, NapoleonicFormation::Cavalry);
    charge(charger);
    ++row;
    // The die is made to hit with exactly this many rolls. With more dice than expected the rest
    // would be left to chance.
    ASSERT_EQ(estimate(firer, charger).attackCount(), c.dice);
    gamerules::Die die = combattest::dieWhere(allHit(c.dice));
    fire(firer, charger, die);
    // Smoothing is off, so without the cap the 5 or 9 hits would all be losses.
    EXPECT_EQ(strengthOf(charger), 10u - c.cap) << c.firerStrength;
    // Guards back(), which must not be called on an empty list.
    ASSERT_FALSE(eventLog.leadershipTests.empty());
    // Shot while charging.
    EXPECT_EQ(eventLog.leadershipTests.back().arg2, 1);
  }
}

TEST_F(NapoleonicCombatTest, AVolleyDestroysOnlyUnitsWithStrength)
{
  disableLossSmoothing();
  // Strength 12 rolls 6 dice, of which the predicate below fixes the first two as hits. They are
  // enough for a target of 2; further hits must not push the unsigned strength below 0.
  const uint32_t firer = soldier(at(1, 1), 0, 12);
  const uint32_t target = soldier(at(2, 1), 1, 2);
  gamerules::Die die =
      combattest::dieWhere([](gamerules::Die& d) { return d.rollD12() >= 7 && d.rollD12() >= 7; });
  EXPECT_TRUE(fire(firer, target, die));
  EXPECT_EQ(strengthOf(target), 0u);

  // A target that lost its HitPoints is not destroyed by the volley, and nothing is written.
  store.removeComponent(target, components::HitPoints);
  gamerules::Die another;
  // The result must be false even though no strength is left to find: destroyed means that this
  // volley took the last of it.
  EXPECT_FALSE(fire(firer, target, another));
}

TEST_F(NapoleonicCombatTest, ASeededDieGivesTheSameVolleyEveryRun)
{
  // Clears the store and sets the die anew on each call, so that two calls with one seed start
  // from the same situation.
  const auto volley = [this](const char* seed)
  {
    store.clear();
    const uint32_t firer = soldier(at(1, 1), 0, 12);
    const uint32_t target = soldier(at(2, 1), 1, 12);
    rate(target, TroopQuality::Raw);
    gamerules::Die die;
    EXPECT_TRUE(die.restoreStateText(seed));
    fire(firer, target, die);
    return std::make_pair(strengthOf(target), die.stateText());
  };
  const auto first = volley("1234567");
  // The second call compares the final die state as well as the strength, so a volley that drew a
  // different number of rolls would fail even with equal losses.
  EXPECT_EQ(volley("1234567"), first);
  // Six attacks, the smoothing fraction and the test's two rolls from this seed: 3 losses, on any
  // machine.
  EXPECT_EQ(first, std::make_pair(9u, std::string("1988278849")));
}

} // namespace

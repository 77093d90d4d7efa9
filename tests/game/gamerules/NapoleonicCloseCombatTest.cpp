/*
 * Checks how a close fight is estimated and how it is then fought out. The tests put units into
 * the fixture's component store, then build an estimate to read dice, modifiers, hit numbers and
 * expected hits, or run resolve() to see losses and events. An estimate reflects the components as
 * they were when it was built, so the tests build a new one after changing a unit. Where rolls
 * matter, the die is chosen by a predicate over its coming draws, and that predicate has to draw
 * in the same order as the fight.
 */
#include "game/gamerules/NapoleonicCloseCombat.h"

#include "game/components/BehaviourTreeComponent.h"
#include "game/orders/Order.h"
#include "game/components/CoverComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/orders/Order.h"
#include "game/staticmodel/TerrainTypes.h"
#include "tests/game/gamerules/CombatTestSupport.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace
{

using components::NapoleonicFormation;
using components::NapoleonicTroopType;
using components::TroopQuality;
using gamerules::NapoleonicCloseCombat;
using gamerules::NapoleonicCloseModifierType;
using staticmodel::HexSideTerrainType;
using staticmodel::testing::HexValues;
using staticmodel::testing::sideText;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The defender stands in D; the attacker fights from A, next to it on D's side 4.
class NapoleonicCloseCombatTest : public combattest::CombatWorld
{
protected:
  NapoleonicCloseCombatTest() { makeMap(8, 6); }

  // Several tests size their terrain list to end at this hex, so its index has to stay above that
  // of attackHex(), which is written into the same list.
  int32_t defenderHex() const { return at(3, 2); }
  int32_t attackHex() const { return at(2, 2); }

  // The default facing 1 points away from an attacker in attackHex(), who is on side 4. That alone
  // does not make a flank attack: the defender must also have tookCloseCombat set. No quality is
  // given here, so a unit has no quality modifier until rate() is called.
  uint32_t soldier(int32_t hex, uint32_t side, uint32_t strength, NapoleonicFormation formation,
                   NapoleonicTroopType troop = NapoleonicTroopType::Infantry, int32_t facing = 1)
  {
    const uint32_t id = place(hex, side);
    add<components::HitPointsComponent>(id).current = strength;
    auto& defence = add<components::NapoleonicDefenceComponent>(id);
    defence.formation = formation;
    defence.troopType = troop;
    // The component holds a direction vector rather than a side number, so the facing has to be
    // converted before it is stored.
    add<components::FacingComponent>(id).direction = gamerules::vectorFromFacing(facing);
    return id;
  }

  // Adds a QualityComponent, which soldier() leaves out. With leader set, the same component marks
  // a general, whose quality then counts for friends nearby instead of describing ordinary troops.
  void rate(uint32_t id, TroopQuality quality, bool leader = false)
  {
    auto& component = add<components::QualityComponent>(id);
    component.quality = quality;
    component.leader = leader;
  }

  NapoleonicCloseCombat combat(uint32_t attacker, uint32_t defender)
  {
    return combat(attacker, defender, &bayonet);
  }
  // The weapon is a pointer so that a test can pass nullptr for an attacker without a close
  // weapon. The shorter overload passes the fixture's bayonet, which lives as long as the test.
  NapoleonicCloseCombat combat(uint32_t attacker, uint32_t defender, const std::string* weapon)
  {
    return NapoleonicCloseCombat::fromPositions(attacker, defender, weapon, store, combatInfo, positions,
                                                entityInfo, *mod);
  }

  // Fights for good: strengths in the store, the event log and the caller's die are all changed.
  // The result is the flank flag, not who won.
  bool resolve(uint32_t attacker, uint32_t defender, gamerules::Die& die)
  {
    // Starts as false, so a test that expects true can pass only if the fight itself sets the
    // flag.
    bool flank = false;
    NapoleonicCloseCombat::resolve(attacker, defender, &bayonet, store, combatInfo, positions, flank, events,
                                   die, *mod, entityInfo);
    return flank;
  }

  // The component pointer is dereferenced without a check, so the unit must still have its
  // HitPointsComponent. The test that removes one from the defender therefore reads back the
  // attacker's strength alone.
  uint32_t strengthOf(uint32_t id) const
  {
    return static_cast<const components::HitPointsComponent*>(store.getComponent(id, components::HitPoints))
        ->current;
  }

  void disableLossSmoothing()
  {
    // The switch is a field of a turn counter component, so an entity has to exist to carry it.
    // With it set, the hits rolled are the losses and no fraction is drawn, which is why dice for
    // such fights are built with std::nullopt as the fraction.
    add<components::TurnCounterComponent>(store.createEntity()).disableLossSmoothing = true;
  }

  // Keeps the order of the list. The tests compare with ElementsAreArray, so they fix the order in
  // which modifiers are found as well as which ones apply.
  static std::vector<NapoleonicCloseModifierType> typesOf(const gamerules::CloseModifierList& list)
  {
    std::vector<NapoleonicCloseModifierType> types;
    for (const gamerules::CloseModifier* modifier : list)
    {
      types.push_back(static_cast<NapoleonicCloseModifierType>(modifier->type()));
    }
    return types;
  }

  // A die whose draws through next() give each side the number of hits (faces of at least its hit
  // number among its dice), each followed by a smoothing fraction below or above a value when given.
  struct Side
  {
    int dice;
    int hitNumber;
    int hits;
    // The bool tells on which side of the value the draw must fall: true asks for a fraction below
    // it, false for one equal or above. For example {0.83, true} accepts 0.5 and rejects 0.9.
    std::optional<std::pair<double, bool>> fraction;
  };
  // Attacker dice, attacker fraction, defender dice, defender fraction: this has to be the order
  // in which resolve() draws, because the die is only a sequence of numbers. If the fight drew
  // both sides' dice first, the chosen die would give other hits than the ones asked for.
  static gamerules::Die dieFor(const Side& attacker, const Side& defender)
  {
    const auto draws = [](gamerules::Die& d, const Side& side)
    {
      int hits = 0;
      for (int i = 0; i < side.dice; ++i)
      {
        // Turns a raw draw into a face from 1 to 12: a draw of 31 leaves 7, which is face 8 and a
        // hit for a side that needs 8.
        hits += static_cast<int>(d.next() % 12u) + 1 >= side.hitNumber ? 1 : 0;
      }
      // The fraction is drawn only when the hits fit. Skipping it otherwise does no harm, since
      // that candidate die is rejected anyway.
      return hits == side.hits &&
             (!side.fraction || (d.nextFraction() < side.fraction->first) == side.fraction->second);
    };
    return combattest::dieWhere([&](gamerules::Die& d) { return draws(d, attacker) && draws(d, defender); });
  }

  std::string bayonet = "bayonet";
};

TEST_F(NapoleonicCloseCombatTest, DiceFromBothStrengths)
{
  // A much weaker opponent limits the dice: 10 against 4 rolls 6 and 15 against 1 rolls 3, while
  // the weaker side keeps its full 4 or 1. Strength 0 still gets one die, and 12 against 12 is
  // held to 10 each.
  const struct
  {
    uint32_t attacker;
    uint32_t defender;
    int32_t attackerDice;
    int32_t defenderDice;
  } cases[] = {{10, 4, 6, 4}, {1, 15, 1, 3}, {3, 3, 3, 3}, {0, 5, 1, 3}, {12, 12, 10, 10}};
  for (const auto& c : cases)
  {
    // Without this the pair of the previous case would still stand in the same two hexes.
    store.clear();
    const uint32_t attacker = soldier(attackHex(), 0, c.attacker, NapoleonicFormation::Line);
    const uint32_t defender = soldier(defenderHex(), 1, c.defender, NapoleonicFormation::Line);
    const NapoleonicCloseCombat fight = combat(attacker, defender);
    EXPECT_EQ(fight.attackerAttacks(), c.attackerDice) << c.attacker << " against " << c.defender;
    EXPECT_EQ(fight.defenderAttacks(), c.defenderDice) << c.attacker << " against " << c.defender;
    // Infantry against infantry, no modifiers: both need 8.
    EXPECT_EQ(fight.attackerHitNumber(), 8);
    // Needing 8 on a twelve-sided die leaves the faces 8 to 12, so each die hits 5 times in 12.
    // The 6 dice of the first case are thus expected to hit 2.5 times.
    EXPECT_FLOAT_EQ(fight.attackerExpectedHits(), static_cast<float>(c.attackerDice) * 5.0f / 12.0f);
    EXPECT_FLOAT_EQ(fight.defenderExpectedHits(), static_cast<float>(c.defenderDice) * 5.0f / 12.0f);
  }
}

TEST_F(NapoleonicCloseCombatTest, ModifiersOfTerrainFormationsAndQuality)
{
  using T = NapoleonicCloseModifierType;
  using F = NapoleonicFormation;
  constexpr int32_t STREAM = static_cast<int32_t>(HexSideTerrainType::Stream);
  constexpr int32_t WALL = static_cast<int32_t>(HexSideTerrainType::DefensiveWall);
  constexpr int32_t FARM_WALL = static_cast<int32_t>(HexSideTerrainType::FarmWall);
  constexpr int32_t HEDGE = static_cast<int32_t>(HexSideTerrainType::Hedge);
  // One fight between two units of strength 4. The last two lists are the modifiers expected for
  // each side, in order; an empty list demands that there are none, so a modifier that appears by
  // mistake fails the case.
  struct Case
  {
    const char* name;
    HexValues attackFrom;
    HexValues defendIn;
    F attackerFormation;
    F defenderFormation;
    NapoleonicTroopType defenderTroop;
    // Puts a separate entity with partial cover into the defender's hex, which is how a building
    // is represented here.
    bool coverInDefenderHex;
    std::vector<T> attacker;
    std::vector<T> defender;
  };
  const HexValues open;
  // The third value of a hex is its elevation. The second, used by the woods case below, is its
  // secondary terrain.
  const auto elevated = [](int32_t elevation) { return HexValues{0, 0, elevation, ""}; };
  // Each pair is a hex side and the terrain on it. The same side may be listed twice, as in the
  // case with a wall and a farm wall on side 4.
  const auto sides = [](std::vector<std::pair<int32_t, int32_t>> flags) {
    return HexValues{0, 0, 0, sideText(12, flags)};
  };
  // The pairs of similar cases show the conditions. Uphill goes to whichever side stands higher. A
  // stream counts on any side of the hex but cancels out when both hexes have one, whereas a wall
  // counts only on side 4, towards the attacker. Cavalry gains nothing from wall or building and
  // is hindered by cover instead. A square in cover still brings CavalryVsSquare, but a column
  // there brings CavalryVsInfantryInBuilding. Woods in the attacker's hex alone spare both sides
  // InfantryUnformed.
  const std::vector<Case> cases = {
      {"line against line in the open",
       open,
       open,
       F::Line,
       F::Line,
       NapoleonicTroopType::Infantry,
       false,
       {},
       {}},
      {"attacking downhill",
       elevated(1),
       open,
       F::Line,
       F::Line,
       NapoleonicTroopType::Infantry,
       false,
       {T::Uphill},
       {}},
      {"defending a hill",
       open,
       elevated(2),
       F::Line,
       F::Line,
       NapoleonicTroopType::Infantry,
       false,
       {},
       {T::Uphill}},
      {"a stream on both hexes",
       sides({{0, STREAM}}),
       sides({{2, STREAM}}),
       F::Line,
       F::Line,
       NapoleonicTroopType::Infantry,
       false,
       {},
       {}},
      {"the defender in a stream",
       open,
       sides({{2, STREAM}}),
       F::Line,
       F::Line,
       NapoleonicTroopType::Infantry,
       false,
       {},
       {T::InDitchOrStream}},
      {"the attacker in a stream",
       sides({{0, STREAM}}),
       open,
       F::Line,
       F::Line,
       NapoleonicTroopType::Infantry,
       false,
       {T::InDitchOrStream},
       {}},
      {"behind a wall",
       open,
       sides({{4, WALL}}),
       F::Line,
       F::Line,
       NapoleonicTroopType::Infantry,
       false,
       {},
       {T::BehindDefensiveHexEdgeTerrain}},
      {"a wall on another side",
       open,
       sides({{1, WALL}}),
       F::Line,
       F::Line,
       NapoleonicTroopType::Infantry,
       false,
       {},
       {}},
      {"the wall before the farm wall",
       open,
       sides({{4, FARM_WALL}, {4, WALL}}),
       F::Line,
       F::Line,
       NapoleonicTroopType::Infantry,
       false,
       {},
       {T::BehindDefensiveHexEdgeTerrain}},
      {"behind a hedge",
       open,
       sides({{4, HEDGE}}),
       F::Line,
       F::Line,
       NapoleonicTroopType::Infantry,
       false,
       {},
       {T::BehindHedge}},
      {"cavalry behind a wall takes no shelter",
       open,
       sides({{4, WALL}}),
       F::Line,
       F::Cavalry,
       NapoleonicTroopType::LightCavalry,
       true,
       {},
       {T::CavalryNotInOpen, T::CavalryVsLine}},
      {"infantry in a building",
       open,
       open,
       F::Line,
       F::Line,
       NapoleonicTroopType::Infantry,
       true,
       {},
       {T::InBuilding}},
      {"cavalry against a square in cover",
       open,
       open,
       F::Cavalry,
       F::Square,
       NapoleonicTroopType::Infantry,
       true,
       {T::CavalryNotInOpen, T::CavalryVsSquare},
       {T::InBuilding}},
      {"cavalry against a column in cover",
       open,
       open,
       F::Cavalry,
       F::Column,
       NapoleonicTroopType::Infantry,
       true,
       {T::CavalryNotInOpen, T::CavalryVsInfantryInBuilding},
       {T::InBuilding}},
      {"cavalry in the open",
       open,
       open,
       F::Cavalry,
       F::Line,
       NapoleonicTroopType::Infantry,
       false,
       {T::CavalryVsLine},
       {}},
      {"unformed in the open",
       open,
       open,
       F::Unformed,
       F::Unformed,
       NapoleonicTroopType::Infantry,
       false,
       {T::InfantryUnformed},
       {T::InfantryUnformed}},
      {"unformed in woods",
       {0, 1, 0, ""},
       open,
       F::Unformed,
       F::Unformed,
       NapoleonicTroopType::Infantry,
       false,
       {},
       {}},
      {"column against a line",
       open,
       open,
       F::Column,
       F::Line,
       NapoleonicTroopType::Infantry,
       false,
       {T::ColumnVsLine},
       {}},
      {"column against a square",
       open,
       open,
       F::Column,
       F::Square,
       NapoleonicTroopType::Infantry,
       false,
       {T::ColumnVsSquare},
       {}},
      {"line against a column",
       open,
       open,
       F::Line,
       F::Column,
       NapoleonicTroopType::Infantry,
       false,
       {},
       {T::ColumnVsLine}},
      {"line against a square",
       open,
       open,
       F::Line,
       F::Square,
       NapoleonicTroopType::Infantry,
       false,
       {T::LineVsSquare},
       {}},
  };
  for (const Case& c : cases)
  {
    store.clear();
    // Terrain is listed by hex index, and the list ends at the defender's hex, the highest index
    // that a case fills in. Hexes before it that are not set keep default values.
    std::vector<HexValues> values(static_cast<std::size_t>(defenderHex() + 1));
    values[static_cast<std::size_t>(attackHex())] = c.attackFrom;
    values[static_cast<std::size_t>(defenderHex())] = c.defendIn;
    // Replaces the open map made by the constructor, because terrain is handed over when the map
    // is made.
    makeMap(8, 6, values);
    const uint32_t attacker = soldier(attackHex(), 0, 4, c.attackerFormation);
    const uint32_t defender = soldier(defenderHex(), 1, 4, c.defenderFormation, c.defenderTroop);
    if (c.coverInDefenderHex)
    {
      // The cover belongs to side 2, neither of the fighting sides, so the entity is scenery and
      // not a third combatant.
      add<components::CoverComponent>(place(defenderHex(), 2)).softCover = components::TerrainCover::Partial;
    }
    const NapoleonicCloseCombat fight = combat(attacker, defender);
    EXPECT_THAT(typesOf(fight.attackerModifiers()), ElementsAreArray(c.attacker)) << c.name;
    EXPECT_THAT(typesOf(fight.defenderModifiers()), ElementsAreArray(c.defender)) << c.name;
  }
}

TEST_F(NapoleonicCloseCombatTest, QualityGeneralsAndFlanks)
{
  using T = NapoleonicCloseModifierType;
  const uint32_t attacker = soldier(attackHex(), 0, 4, NapoleonicFormation::Line);
  // The defender faces away from the attacker (side 1 against an attacker on side 4).
  const uint32_t defender =
      soldier(defenderHex(), 1, 4, NapoleonicFormation::Line, NapoleonicTroopType::Infantry, 1);
  // Elite and Levy are at opposite ends on purpose for the totals below: they contribute 2 to the
  // attacker and -2 to the defender.
  rate(attacker, TroopQuality::Elite);
  rate(defender, TroopQuality::Levy);
  // A fresh defender is not caught in the flank.
  EXPECT_THAT(typesOf(combat(attacker, defender).attackerModifiers()), ElementsAreArray({T::Elite}));

  // This reference is used again after more entities and components have been added, so it relies
  // on the store leaving existing components where they are.
  auto& defence = *static_cast<components::NapoleonicDefenceComponent*>(
      store.getComponent(defender, components::NapoleonicDefence));
  // The missing condition for a flank attack. The defender has faced away from the start, yet the
  // estimate above lists no AttackingFlank until this flag is set.
  defence.tookCloseCombat = true;
  // An Average general with the attacker, a Veteran one of the defender's side two hexes from A: both
  // generals count from the attack hex.
  rate(place(attackHex(), 0), TroopQuality::Average, true);
  // This general is next to the defender but two hexes from the attack hex. The expected
  // General2AwayVeteran therefore shows that the distance is not taken from the defender's own
  // hex.
  rate(place(at(4, 2), 1), TroopQuality::Veteran, true);
  const NapoleonicCloseCombat fight = combat(attacker, defender);
  EXPECT_THAT(typesOf(fight.attackerModifiers()),
              ElementsAreArray({T::Elite, T::AttackingFlank, T::WithGeneral}));
  EXPECT_THAT(typesOf(fight.defenderModifiers()), ElementsAreArray({T::Levy, T::General2AwayVeteran}));
  // Totals 2 + 2 + 1 against -2 + 0: a net 7 on top of the even troop types gives 3 and 10.
  EXPECT_EQ(fight.attackerModifierTotal(), 5);
  EXPECT_EQ(fight.defenderModifierTotal(), -2);
  EXPECT_EQ(fight.baseAdvantage(), 0);
  // The hit numbers come from the net advantage, here 5 - (-2) + 0 = 7. In the lancers' test a net
  // 3 gives 7 and 10, so a growing advantage helps the stronger side while the weaker one stays at
  // 10.
  EXPECT_EQ(fight.attackerHitNumber(), 3);
  EXPECT_EQ(fight.defenderHitNumber(), 10);

  // Facing the attacker, or not sensitive to flank attacks: no flank.
  defence.affectedByFlankAttacks = components::AffectedByFlankAttacks::Ranged;
  // Facing and tookCloseCombat still allow a flank attack here, so the modifier can vanish only
  // because this defender is sensitive to ranged flank attacks and not to close ones.
  EXPECT_THAT(typesOf(combat(attacker, defender).attackerModifiers()),
              ElementsAreArray({T::Elite, T::WithGeneral}));
  // Sets the sensitivity to close attacks before the unit is turned, which leaves the facing as
  // the condition under test.
  defence.affectedByFlankAttacks = components::AffectedByFlankAttacks::Close;
  // Side 4 is where the attacker stands, so the defender now fronts him although it has already
  // taken a close combat.
  static_cast<components::FacingComponent*>(store.getComponent(defender, components::Facing))->direction =
      gamerules::vectorFromFacing(4);
  EXPECT_THAT(typesOf(combat(attacker, defender).attackerModifiers()),
              ElementsAreArray({T::Elite, T::WithGeneral}));
}

TEST_F(NapoleonicCloseCombatTest, TroopTypesAndAMissingCloseWeapon)
{
  const uint32_t lancers =
      soldier(attackHex(), 0, 4, NapoleonicFormation::Cavalry, NapoleonicTroopType::Lancers);
  const uint32_t defender = soldier(defenderHex(), 1, 4, NapoleonicFormation::Line);
  const NapoleonicCloseCombat fight = combat(lancers, defender);
  EXPECT_EQ(fight.attackerTroopType(), static_cast<int32_t>(NapoleonicTroopType::Lancers));
  EXPECT_EQ(fight.defenderTroopType(), static_cast<int32_t>(NapoleonicTroopType::Infantry));
  // Comes from the two troop types alone and is kept apart from the modifier lists. It is added to
  // the modifier totals before the hit numbers are looked up.
  EXPECT_EQ(fight.baseAdvantage(), 1);
  // CavalryVsLine +2 and the lancers' +1: the advantage table at 3 gives 7 and 10.
  EXPECT_EQ(fight.attackerHitNumber(), 7);
  EXPECT_EQ(fight.defenderHitNumber(), 10);
  // The chance is (13 - hit number) / 12: needing 7 gives 6/12, needing 10 gives 3/12.
  EXPECT_FLOAT_EQ(fight.attackerHitChance(), 0.5f);
  EXPECT_FLOAT_EQ(fight.defenderHitChance(), 0.25f);

  // An attacker without a close weapon is not refused as a fight. It cannot hit at all, while the
  // defender hits with each of its 4 dice, which makes exactly 4 expected hits.
  const NapoleonicCloseCombat unarmed = combat(lancers, defender, nullptr);
  EXPECT_FLOAT_EQ(unarmed.attackerHitChance(), 0.0f);
  EXPECT_FLOAT_EQ(unarmed.defenderHitChance(), 1.0f);
  EXPECT_FLOAT_EQ(unarmed.attackerExpectedHits(), 0.0f);
  EXPECT_FLOAT_EQ(unarmed.defenderExpectedHits(), 4.0f);
}

TEST_F(NapoleonicCloseCombatTest, ReactionsToAnAttack)
{
  using F = NapoleonicFormation;
  struct Case
  {
    const char* name;
    // Secondary terrain of the defender's hex. The cases treat both 1 and 2 as woods in which open
    // order stands its ground.
    int32_t secondary;
    F defender;
    F attacker;
    bool cover;
    bool general;
    // As the case names tell, 2 means that the defender evades and 0 that it stands.
    int reaction;
  };
  // The general is placed in dense woods, in line and against a square. Each of these makes
  // ordinary troops stand in the cases above, so the expected 2 shows that being a leader
  // overrides them.
  const std::vector<Case> cases = {
      {"open order in the open evades a line", 0, F::OpenOrder, F::Line, false, false, 2},
      {"unformed evades cavalry", 0, F::Unformed, F::Cavalry, false, false, 2},
      {"open order in dense woods stands", 2, F::OpenOrder, F::Line, false, false, 0},
      {"open order in light woods stands", 1, F::OpenOrder, F::Column, false, false, 0},
      {"open order in a building stands", 0, F::OpenOrder, F::Line, true, false, 0},
      {"open order against a square stands", 0, F::OpenOrder, F::Square, false, false, 0},
      {"a line stands", 0, F::Line, F::Line, false, false, 0},
      {"a general always evades", 2, F::Line, F::Square, false, true, 2},
  };
  for (const Case& c : cases)
  {
    store.clear();
    std::vector<HexValues> values(static_cast<std::size_t>(defenderHex() + 1));
    values[static_cast<std::size_t>(defenderHex())] = HexValues{0, c.secondary, 0, ""};
    makeMap(8, 6, values);
    const uint32_t attacker = soldier(attackHex(), 0, 4, c.attacker);
    const uint32_t defender = soldier(defenderHex(), 1, 4, c.defender);
    if (c.cover)
    {
      add<components::CoverComponent>(place(defenderHex(), 2)).softCover = components::TerrainCover::Full;
    }
    if (c.general)
    {
      rate(defender, TroopQuality::Average, true);
    }
    const NapoleonicCloseCombat fight = combat(attacker, defender);
    EXPECT_EQ(fight.reaction(), c.reaction) << c.name;
    // Evading is not the same as being out of reach: open order that evades can still be engaged,
    // and the general is the one defender here who cannot.
    EXPECT_EQ(fight.defenderCanBeEngaged(), !c.general) << c.name;
    // The rule is also reachable through combatInfo, and both paths must agree. Note the order of
    // arguments: the defender, who reacts, comes first and the attacker second.
    EXPECT_EQ(combatInfo.closeCombatReaction(defender, attacker, nullptr), c.reaction) << c.name;
  }
  // Off the map there is nothing to evade into.
  const uint32_t reserve = soldier(-1, 1, 4, F::OpenOrder);
  EXPECT_EQ(
      gamerules::napoleonicCloseReaction(reserve, soldier(attackHex(), 0, 4, F::Line), store, positions), 0);
}

TEST_F(NapoleonicCloseCombatTest, ClosingFireAtACharger)
{
  // Lancers charging from two hexes out meet a line with muskets that hit chargers twice as hard.
  const uint32_t lancers =
      soldier(at(1, 2), 0, 4, NapoleonicFormation::Cavalry, NapoleonicTroopType::Lancers);
  charge(lancers);
  const uint32_t line = soldier(defenderHex(), 1, 4, NapoleonicFormation::Line);
  // Builds a new estimate on each call, so it sees the weapon armed just before. The attack hex is
  // passed in because the lancers still stand one hex further back, and fromPositions() has no
  // parameter for it.
  const auto fromAttackHex = [&]
  {
    return NapoleonicCloseCombat(lancers, line, &bayonet, store, world->hexAt(attackHex()), combatInfo,
                                 positions, entityInfo, *mod);
  };
  // Without a musket only the melee counts: 4 dice needing 10.
  EXPECT_FLOAT_EQ(fromAttackHex().defenderExpectedHits(), 1.0f);
  EXPECT_FLOAT_EQ(fromAttackHex().expectedHitsOnAttacker(), 1.0f);

  // A weapon without effect against chargers adds nothing.
  arm(line, weapon("pistol", R"([{"byrange": [1, 1], "vscharging": 0.0001}])"));
  EXPECT_FLOAT_EQ(fromAttackHex().expectedHitsOnAttacker(), 1.0f);

  // The volley: 2 attacks x 2 against chargers, needing 7: 2 hits. The lancers keep on after 2 hits
  // (-4, no quality: 8 or more) with 15/36; only then does the melee count too.
  arm(line, weapon("musket", R"([{"byrange": [1, 1], "vscharging": 2}])"));
  const float keepOn = gamerules::chanceOf2d6AtLeast(8);
  // With keepOn at 15/36 this is 21/36 x 2 + 15/36 x 3, about 2.42. The volley's 2 hits fall in
  // either case, and the melee's 1 hit is added only when the charge goes home.
  EXPECT_FLOAT_EQ(fromAttackHex().expectedHitsOnAttacker(), (1.0f - keepOn) * 2.0f + keepOn * (1.0f + 2.0f));
  // Only entries for the defender's own formation fire.
  store.clear();
  const uint32_t horse = soldier(at(1, 2), 0, 4, NapoleonicFormation::Cavalry, NapoleonicTroopType::Lancers);
  const uint32_t square = soldier(defenderHex(), 1, 4, NapoleonicFormation::Square);
  arm(square, weapon("line-musket", R"([{"formation": 0, "byrange": [1, 1], "vscharging": 2}])"));
  // The horse stands two hexes from the square, so the hex it attacks from is again given
  // explicitly.
  const NapoleonicCloseCombat atSquare(horse, square, &bayonet, store, world->hexAt(attackHex()), combatInfo,
                                       positions, entityInfo, *mod);
  EXPECT_FLOAT_EQ(atSquare.expectedHitsOnAttacker(), atSquare.defenderExpectedHits());
}

TEST_F(NapoleonicCloseCombatTest, NoCombatWhenAUnitIsMissingOrOffTheMap)
{
  const uint32_t attacker = soldier(attackHex(), 0, 4, NapoleonicFormation::Line);
  const uint32_t defender = soldier(defenderHex(), 1, 4, NapoleonicFormation::Line);
  // Has strength and defence but no facing, while the next unit has strength and facing but no
  // defence. Both are on the map, so the missing component is the reason their fights are refused.
  const uint32_t faceless = place(at(3, 3), 1);
  add<components::HitPointsComponent>(faceless).current = 4;
  add<components::NapoleonicDefenceComponent>(faceless);
  const uint32_t undefended = place(at(3, 3), 1);
  add<components::HitPointsComponent>(undefended).current = 4;
  add<components::FacingComponent>(undefended);
  const uint32_t reserve = soldier(-1, 1, 4, NapoleonicFormation::Line);
  const std::string a = std::to_string(attacker);
  const struct
  {
    uint32_t attacker;
    uint32_t defender;
    std::string message;
  } cases[] = {
      {attacker, faceless,
       a + " Napoleonic close combat attacking " + std::to_string(faceless) +
           ": missing attacker or defender facing component."},
      {attacker, undefended, "Missing defender def. com."},
      {undefended, defender, "Missing attacker def. com."},
      {attacker, reserve,
       "No close combat: " + a + " attacking " + std::to_string(reserve) + ", the defender is off the map"},
      {reserve, defender,
       "No close combat: " + std::to_string(reserve) + " attacking " + std::to_string(defender) +
           ", the attacker is off the map"},
  };
  for (const auto& c : cases)
  {
    // A new capture for each case, so that a warning from an earlier case cannot satisfy the
    // expectation of this one.
    testsupport::LogLines log;
    const NapoleonicCloseCombat fight = combat(c.attacker, c.defender);
    EXPECT_THAT(log.warnings(), Contains(c.message));
    EXPECT_EQ(fight.attackerAttacks(), 0) << c.message;
    EXPECT_EQ(fight.defenderAttacks(), 0) << c.message;
    // No face of a twelve-sided die reaches 13, so a refused fight can never hit, even if somebody
    // rolled for it.
    EXPECT_EQ(fight.attackerHitNumber(), 13) << c.message;

    gamerules::Die die;
    // Comparing the state before and after shows that a refused fight draws nothing. One stray
    // draw would shift all later rolls of a game that shares the die.
    const std::string before = die.stateText();
    resolve(c.attacker, c.defender, die);
    EXPECT_EQ(die.stateText(), before) << c.message;
  }
  // Checked after the loop, so it covers all the refused fights together.
  EXPECT_THAT(eventLog.hits, IsEmpty());
  EXPECT_EQ(strengthOf(attacker), 4u);

  // Units that are not adjacent still fight, with a warning.
  testsupport::LogLines log;
  const uint32_t distant = soldier(at(6, 4), 1, 4, NapoleonicFormation::Line);
  // Distance is reported but does not stop the estimate: 4 against 4 still gives 4 dice, just as
  // for neighbours.
  EXPECT_EQ(combat(attacker, distant).attackerAttacks(), 4);
  EXPECT_THAT(log.warnings(), Contains("Attacker and defender are not adjacent."));

  // A unit without HitPoints takes no part in a fight.
  store.removeComponent(defender, components::HitPoints);
  gamerules::Die die;
  resolve(attacker, defender, die);
  EXPECT_THAT(eventLog.hits, IsEmpty());
  EXPECT_EQ(strengthOf(attacker), 4u);
}

TEST_F(NapoleonicCloseCombatTest, TheFightDrawsBothSidesInTurnAndReportsIt)
{
  const uint32_t attacker = soldier(attackHex(), 0, 4, NapoleonicFormation::Line);
  const uint32_t defender = soldier(defenderHex(), 1, 4, NapoleonicFormation::Line);
  // Both need 8 with 4 dice: 5/3 hits expected each. The attacker rolls 2 hits, (5/3 + 2) / 2 =
  // 1.83, its fraction below 0.83 gives 2; the defender 1 hit, 1.33, its fraction above 0.33 gives 1.
  gamerules::Die die = dieFor({4, 8, 2, std::make_pair(0.83, true)}, {4, 8, 1, std::make_pair(0.34, false)});
  // Copied before the fight and moved on by hand to the state the die should end in. Ten draws are
  // 4 attacker dice, 1 fraction, 4 defender dice and 1 fraction, each fraction costing one draw.
  gamerules::Die after = die;
  for (int i = 0; i < 10; ++i)
  {
    after.next();
  }

  // The defender faces away but has not taken a close combat yet, so no flank is reported.
  EXPECT_FALSE(resolve(attacker, defender, die));
  EXPECT_EQ(die.stateText(), after.stateText());
  EXPECT_EQ(strengthOf(defender), 2u);
  // Losses do not weaken the reply: the defender rolls all 4 dice although the attacker's hits
  // take 2 of its strength in the same fight.
  EXPECT_EQ(strengthOf(attacker), 3u);
  // The fight marks the defender alone as having been in close combat; the attacker stays
  // unmarked.
  EXPECT_TRUE(combatInfo.wasInCloseCombat(defender));
  EXPECT_FALSE(combatInfo.wasInCloseCombat(attacker));

  const engine::Vector2F at = world->gridGeometry().hexCentre(defenderHex());
  const engine::Vector2F from = world->gridGeometry().hexCentre(attackHex());
  // Stops the test before the list is indexed. The order is fixed too: the hit on the defender is
  // reported first, then the one on the attacker.
  ASSERT_EQ(eventLog.hits.size(), 2u);
  const scripting::EventDataHit& onDefender = eventLog.hits[0];
  EXPECT_EQ(onDefender.entityThatCausedHit, attacker);
  EXPECT_EQ(onDefender.hitEntity, defender);
  EXPECT_EQ(onDefender.weaponSpec, "bayonet");
  EXPECT_EQ(onDefender.type, 2);
  EXPECT_EQ(onDefender.flankAttack, 0u);
  EXPECT_EQ(onDefender.indirectFire, 0u);
  EXPECT_FLOAT_EQ(onDefender.hitx, at.x);
  EXPECT_FLOAT_EQ(onDefender.hity, at.y);
  EXPECT_EQ(onDefender.primaryHitEvent, 1u);
  // Losses are reported as negative changes of strength, so 4 falling to 2 is -2.
  EXPECT_EQ(onDefender.deltaStrength, -2);
  const scripting::EventDataHit& onAttacker = eventLog.hits[1];
  EXPECT_EQ(onAttacker.entityThatCausedHit, defender);
  EXPECT_EQ(onAttacker.hitEntity, attacker);
  EXPECT_EQ(onAttacker.type, 1);
  EXPECT_FLOAT_EQ(onAttacker.hitx, from.x);
  EXPECT_EQ(onAttacker.deltaStrength, -1);
  ASSERT_EQ(eventLog.closeCombats.size(), 1u);
  // The fight is reported at the defender's hex, not at the hex it was attacked from.
  EXPECT_EQ(eventLog.closeCombats[0].hexIndex, defenderHex());
  EXPECT_EQ(eventLog.closeCombats[0].attackerID, attacker);
  EXPECT_EQ(eventLog.closeCombats[0].defenderID, defender);
  EXPECT_EQ(eventLog.closeCombats[0].retreat, 1);
  // Equals the 2 lost by the defender, not the 3 lost by both sides together.
  EXPECT_EQ(eventLog.closeCombats[0].hits, 2);
}

TEST_F(NapoleonicCloseCombatTest, OverrunGunsAreLostWholeAndFlanksReported)
{
  // Has to come before the fights, because the dice below contain no draws for smoothing
  // fractions.
  disableLossSmoothing();
  const uint32_t attacker = soldier(attackHex(), 0, 4, NapoleonicFormation::Line);
  const uint32_t guns =
      soldier(defenderHex(), 1, 5, NapoleonicFormation::Deployed, NapoleonicTroopType::Artillery, 4);
  // Infantry against guns needs 8, the guns (5 dice) 9. One hit against none: the battery loses all 5.
  gamerules::Die die = dieFor({4, 8, 1, std::nullopt}, {5, 9, 0, std::nullopt});
  // The die was picked for a hit number of 8. If the rules gave another number, the same faces
  // would count differently, so the test stops here and does not report misleading losses.
  ASSERT_EQ(combat(attacker, guns).attackerHitNumber(), 8);
  EXPECT_FALSE(resolve(attacker, guns, die));
  EXPECT_EQ(strengthOf(guns), 0u);
  // The event carries the whole battery of 5, not the single hit that was rolled.
  EXPECT_EQ(eventLog.hits[0].deltaStrength, -5);

  // Guns that hold their own lose only what was rolled; a defender caught in the flank is reported.
  const uint32_t second = soldier(at(2, 4), 0, 4, NapoleonicFormation::Line);
  // Facing 1 turns the battery's back to its attacker. Together with tookCloseCombat below this
  // makes a flank attack, unlike the first battery, which faces side 4.
  const uint32_t battery =
      soldier(at(3, 4), 1, 5, NapoleonicFormation::Limbered, NapoleonicTroopType::Artillery, 1);
  static_cast<components::NapoleonicDefenceComponent*>(
      store.getComponent(battery, components::NapoleonicDefence))
      ->tookCloseCombat = true;
  // The flank adds 2: the attacker needs 7; one hit each.
  ASSERT_EQ(combat(second, battery).attackerHitNumber(), 7);
  // One hit each is a draw, so the battery loses 1 of 5 and is not overrun.
  gamerules::Die even = dieFor({4, 7, 1, std::nullopt}, {5, 10, 1, std::nullopt});
  EXPECT_TRUE(resolve(second, battery, even));
  EXPECT_EQ(strengthOf(battery), 4u);
  EXPECT_EQ(eventLog.hits.back().deltaStrength, -1);
  // Counted from the end because the log still holds the events of the first fight. The last entry
  // is the hit on the attacker, the one before it the hit on the battery.
  EXPECT_EQ(eventLog.hits[eventLog.hits.size() - 2].flankAttack, 1u);
}

TEST_F(NapoleonicCloseCombatTest, ASeededDieGivesTheSameFightEveryRun)
{
  // Builds units and die from nothing on each call, so the second run cannot inherit losses or
  // draws from the first.
  const auto fight = [this]
  {
    store.clear();
    const uint32_t attacker = soldier(attackHex(), 0, 8, NapoleonicFormation::Column);
    const uint32_t defender = soldier(defenderHex(), 1, 6, NapoleonicFormation::Line);
    gamerules::Die die;
    // Checks that the text is accepted; otherwise the fight would run from the die's default state
    // and the fixed numbers below would mean nothing.
    EXPECT_TRUE(die.restoreStateText("7654321"));
    resolve(attacker, defender, die);
    return std::make_tuple(strengthOf(attacker), strengthOf(defender), die.stateText());
  };
  const auto first = fight();
  // Equal runs show that nothing outside the store and the die affects the fight. The fixed values
  // below go further: 8 falls to 6, 6 falls to 4, and the final die state also reveals an added or
  // dropped draw.
  EXPECT_EQ(fight(), first);
  // From this seed: column against line, 6 dice against 6; the same losses on any machine.
  EXPECT_EQ(first, std::make_tuple(6u, 4u, std::string("673342198")));
}

} // namespace

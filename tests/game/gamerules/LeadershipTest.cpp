/*
 * Checks how a unit that was shot at or charged is tested for leadership: which modifiers apply
 * and in what order, how two dice are judged against a target set by troop quality, and what
 * chance of passing follows. Units are placed on a small map, given components, and handed with
 * the mod's modifier table to free functions of gamerules. Tests that roll use scripted dice and
 * read the outcome from the event log, cleared before each roll so that its first entry belongs to
 * the present case. Units of earlier cases stay on the map while a loop runs.
 */
#include "game/gamerules/Leadership.h"

#include "game/components/CoverComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/QualityComponent.h"
#include "game/gamerules/DifficultyName.h"
#include "game/staticmodel/LeadershipModifierTable.h"
#include "game/staticmodel/Mod.h"
#include "tests/game/gamerules/CombatTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace
{

using components::TroopQuality;
using gamerules::LeadershipLosses;
using staticmodel::LeadershipModifierType;
using ::testing::ElementsAreArray;

class LeadershipTest : public combattest::CombatWorld
{
protected:
  void SetUp() override { makeMap(8, 8); }

  const staticmodel::LeadershipModifierTable& table() const { return mod->leadershipModifiers(); }

  // An empty quality leaves the unit without a QualityComponent, which the tables below treat as a
  // case of its own. The leader flag is what makes the unit count as a general.
  void rate(uint32_t id, std::optional<TroopQuality> quality, bool leader = false)
  {
    if (quality)
    {
      auto& component = add<components::QualityComponent>(id);
      component.quality = *quality;
      component.leader = leader;
    }
  }

  // Order and repeats of the list are kept, so a matcher on the result checks both.
  static std::vector<LeadershipModifierType> typesOf(const gamerules::LeadershipModifierList& list)
  {
    std::vector<LeadershipModifierType> types;
    for (const staticmodel::LeadershipModifier* modifier : list)
    {
      types.push_back(static_cast<LeadershipModifierType>(modifier->type()));
    }
    return types;
  }
};

// A general's reach grows with quality: 2 helps up to one hex away, 3 up to two, 4 up to three.
// One hex further the answer is WithGeneralPoor, as it is for the other qualities tried here. So
// quality 3 gives General2AwayVeteran at distance 2 and WithGeneralPoor at distance 3.
TEST_F(LeadershipTest, GeneralModifierByQualityAndDistance)
{
  using T = LeadershipModifierType;
  const struct
  {
    int quality;
    int distance;
    T type;
  } cases[] = {
      {2, 0, T::WithFriendlyGeneral}, {2, 1, T::AdjacentToFriendlyGeneral}, {2, 2, T::WithGeneralPoor},
      {3, 0, T::WithGeneralVeteran},  {3, 1, T::AdjacentGeneralVeteran},    {3, 2, T::General2AwayVeteran},
      {3, 3, T::WithGeneralPoor},     {4, 0, T::WithGeneralElite},          {4, 1, T::AdjacentGeneralElite},
      {4, 2, T::General2AwayElite},   {4, 3, T::General3AwayElite},         {4, 4, T::WithGeneralPoor},
      {1, 0, T::WithGeneralPoor},     {0, 0, T::WithGeneralPoor},           {7, 0, T::WithGeneralPoor},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(gamerules::generalLeadershipModifierType(c.quality, c.distance), static_cast<int32_t>(c.type))
        << c.quality << " at " << c.distance;
  }
}

// Each strength point lost adds an entry, and after them each hit adds one, so two of both make
// four entries.
TEST_F(LeadershipTest, ModifiersAfterShooting)
{
  using T = LeadershipModifierType;
  const uint32_t unit = place(at(3, 3));
  const LeadershipLosses twoHits{99, unit, 2, 2, false};
  const gamerules::LeadershipModifierList alone =
      gamerules::shootingLeadershipModifiers(table(), twoHits, combatInfo, positions);
  EXPECT_THAT(typesOf(alone), ElementsAreArray({T::CurrentStrengthPointLoss, T::CurrentStrengthPointLoss,
                                                T::HitFromShooting, T::HitFromShooting}));

  // A Veteran general next to the unit comes first.
  rate(place(at(4, 3)), TroopQuality::Veteran, true);
  EXPECT_THAT(typesOf(gamerules::shootingLeadershipModifiers(table(), twoHits, combatInfo, positions)),
              ElementsAreArray({T::AdjacentGeneralVeteran, T::CurrentStrengthPointLoss,
                                T::CurrentStrengthPointLoss, T::HitFromShooting, T::HitFromShooting}));
}

// The length of the charge counts only for a unit that forms square: hussars two hexes away add
// nothing to a unit that does not. Two, four and five hexes have an entry of their own, three has
// none. The lancer entry needs no square and comes last.
TEST_F(LeadershipTest, ModifiersWhenCharged)
{
  using T = LeadershipModifierType;
  const uint32_t unit = place(at(3, 3));
  const uint32_t hussars = place(at(5, 3), 1);
  add<components::NapoleonicDefenceComponent>(hussars).troopType =
      components::NapoleonicTroopType::LightCavalry;
  const uint32_t lancers = place(at(5, 3), 1);
  add<components::NapoleonicDefenceComponent>(lancers).troopType = components::NapoleonicTroopType::Lancers;

  const auto charged = [&](bool formingSquare, uint32_t attacker, int hexes, uint32_t who)
  {
    return typesOf(gamerules::chargedLeadershipModifiers(table(), who, formingSquare, attacker, hexes, store,
                                                         combatInfo, positions));
  };
  EXPECT_TRUE(charged(false, hussars, 2, unit).empty());
  EXPECT_THAT(charged(true, hussars, 2, unit),
              ElementsAreArray({T::AttemptToFormSquare, T::ChargedFrom2Hexes}));
  EXPECT_THAT(charged(true, hussars, 3, unit), ElementsAreArray({T::AttemptToFormSquare}));
  EXPECT_THAT(charged(true, hussars, 4, unit),
              ElementsAreArray({T::AttemptToFormSquare, T::ChargedFrom4Hexes}));
  EXPECT_THAT(charged(true, lancers, 5, unit),
              ElementsAreArray({T::AttemptToFormSquare, T::ChargedFrom5Hexes, T::ChargedByLancers}));

  // Buildings shelter the unit; a general in its hex comes first.
  add<components::CoverComponent>(place(at(3, 3), 2)).softCover = components::TerrainCover::Partial;
  // A second building without cover in the same hex must not cancel the first one, whichever of
  // them is looked at last.
  add<components::CoverComponent>(place(at(3, 3), 2)).softCover = components::TerrainCover::None;
  rate(place(at(3, 3)), TroopQuality::Average, true);
  EXPECT_THAT(charged(false, lancers, 1, unit),
              ElementsAreArray({T::WithFriendlyGeneral, T::InBuildings, T::ChargedByLancers}));

  // Off the map only the general counts, and there is none to reach it.
  const uint32_t reserve = place(-1);
  EXPECT_TRUE(charged(true, lancers, 2, reserve).empty());
}

// A total has to exceed the target: average troops have target 3, so 3 fails and 4 passes. With
// one loss a levy rolling 7 ends at 5 and fails, while 8 ends at 6 and passes. Double 1 and double
// 6 are decided before the modifiers, which is why double 6 passes even at -20.
TEST_F(LeadershipTest, TestAfterShootingRollsTwoDiceAgainstTheQualityTarget)
{
  struct Case
  {
    const char* name;
    std::optional<TroopQuality> quality;
    int losses; // each loss is one hit and one strength point: -2 in this mod
    std::vector<int> dice;
    bool failed;
  };
  const std::vector<Case> cases = {
      {"veteran fails only on double 1", TroopQuality::Veteran, 0, {1, 1}, true},
      {"veteran passes on 3", TroopQuality::Veteran, 0, {1, 2}, false},
      {"elite fails on double 1", TroopQuality::Elite, 0, {1, 1}, true},
      {"elite passes on 3", TroopQuality::Elite, 0, {2, 1}, false},
      {"average fails on 3", TroopQuality::Average, 0, {1, 2}, true},
      {"average passes on 4", TroopQuality::Average, 0, {2, 2}, false},
      {"levy with -2 fails on 7", TroopQuality::Levy, 1, {3, 4}, true},
      {"levy with -2 passes on 8", TroopQuality::Levy, 1, {4, 4}, false},
      {"levy with -20 passes on double 6", TroopQuality::Levy, 10, {6, 6}, false},
      {"no quality: target 3", std::nullopt, 0, {1, 2}, true},
      {"no quality passes on 4", std::nullopt, 0, {3, 1}, false},
  };
  // The units of all cases gather in one hex. None of them is rated as a leader, so no general's
  // modifier slips into a later case.
  for (const Case& c : cases)
  {
    const uint32_t unit = place(at(1, 1));
    rate(unit, c.quality);
    gamerules::Die die = combattest::dieRollingD6(c.dice);
    // The copy is advanced by two rolls and compared with the real die afterwards. One roll too
    // many or too few inside the test would leave the two states different.
    gamerules::Die after = die;
    after.rollD6();
    after.rollD6();
    eventLog.leadershipTests.clear();
    gamerules::takeShootingLeadershipTest(table(),
                                          LeadershipLosses{99, unit, c.losses, c.losses, c.losses > 5}, store,
                                          combatInfo, positions, events, die);
    // The entry is read by index below, so the test has to stop here if nothing was logged.
    ASSERT_EQ(eventLog.leadershipTests.size(), 1u) << c.name;
    EXPECT_EQ(eventLog.leadershipTests[0].arg0, unit) << c.name;
    EXPECT_EQ(eventLog.leadershipTests[0].arg1, c.failed ? 1 : 0) << c.name;
    // Kind 1 for a unit shot while charging.
    EXPECT_EQ(eventLog.leadershipTests[0].arg2, c.losses > 5 ? 1 : 0) << c.name;
    EXPECT_EQ(die.stateText(), after.stateText()) << c.name << ": exactly two dice drawn";
  }
}

// The return value and the event say the opposite: the function returns true for a pass, while
// arg1 of the event is 1 for a failure.
TEST_F(LeadershipTest, ChargedTestAnswersWhetherTheUnitPassed)
{
  const uint32_t unit = place(at(2, 2));
  rate(unit, TroopQuality::Average);
  const uint32_t attacker = place(at(3, 2), 1);
  const struct
  {
    bool formingSquare;
    std::vector<int> dice;
    bool passed;
  } cases[] = {
      {false, {2, 2}, true},  // 4 against target 3
      {true, {2, 2}, false},  // forming square after a two-hex charge: 4 - 3
      {true, {6, 6}, true},   // double 6 always passes
      {false, {1, 1}, false}, // double 1 always fails
  };
  for (const auto& c : cases)
  {
    gamerules::Die die = combattest::dieRollingD6(c.dice);
    eventLog.leadershipTests.clear();
    EXPECT_EQ(gamerules::takeChargedLeadershipTest(table(), unit, attacker, 2, store, combatInfo, positions,
                                                   events, c.formingSquare, die),
              c.passed);
    ASSERT_EQ(eventLog.leadershipTests.size(), 1u);
    EXPECT_EQ(eventLog.leadershipTests[0].arg1, c.passed ? 0 : 1);
    EXPECT_EQ(eventLog.leadershipTests[0].arg2, gamerules::LEADERSHIP_TEST_WHEN_CHARGED);
  }
}

// The limits are the rounded values 0.972 and 0.028, not 35/36 and 1/36, and a float comparison
// tells them apart. Between the limits the chance follows the target: raw troops at -2 pass with
// 7, which leaves 5, but not with 6, which leaves 4.
TEST_F(LeadershipTest, PassChancesAreClampedToTheAutomaticResults)
{
  struct Case
  {
    const char* name;
    std::optional<TroopQuality> quality;
    bool withGeneral;
    int losses;
    float chance;
  };
  const std::vector<Case> cases = {
      {"elite with a general", TroopQuality::Elite, true, 0, 0.972f},
      {"elite under -20", TroopQuality::Elite, false, 10, 0.028f},
      {"average: 4 or more", TroopQuality::Average, false, 0, gamerules::chanceOf2d6AtLeast(4)},
      {"raw with -2: 7 or more", TroopQuality::Raw, false, 1, gamerules::chanceOf2d6AtLeast(7)},
      {"no quality: t 4", std::nullopt, false, 0, gamerules::chanceOf2d6AtLeast(4)},
  };
  int32_t row = 0;
  for (const Case& c : cases)
  {
    // Each case gets a row and a side of its own. The row alone would not do, because the general
    // of the first case stands next to the second unit and an average general still reaches one
    // hex.
    const int32_t hex = at(0, row++);
    const uint32_t unit = place(hex, static_cast<uint32_t>(row));
    rate(unit, c.quality);
    if (c.withGeneral)
    {
      rate(place(hex, static_cast<uint32_t>(row)), TroopQuality::Average, true);
    }
    EXPECT_FLOAT_EQ(
        gamerules::shootingLeadershipPassChance(
            table(), LeadershipLosses{99, unit, c.losses, c.losses, false}, store, combatInfo, positions),
        c.chance)
        << c.name;
  }

  // When charged the same target applies: forming square after a four-hex charge is -5.
  const uint32_t unit = place(at(5, 5));
  // A veteran rolling 8 at -5 is left with 3 and passes, while 7 leaves 2 and fails. Without the
  // square there is no modifier, and the chance is back at the upper limit.
  rate(unit, TroopQuality::Veteran);
  EXPECT_FLOAT_EQ(
      gamerules::chargedLeadershipPassChance(table(), unit, 99, 4, store, combatInfo, positions, true),
      gamerules::chanceOf2d6AtLeast(8));
  EXPECT_FLOAT_EQ(
      gamerules::chargedLeadershipPassChance(table(), unit, 99, 4, store, combatInfo, positions, false),
      0.972f);
}

// Indexes past either end give an empty name instead of failing; 10 still has a name and 11 has
// none.
TEST_F(LeadershipTest, FormationNames)
{
  EXPECT_EQ(gamerules::formationDisplayName(0), "Line");
  EXPECT_EQ(gamerules::formationDisplayName(3), "Open Order");
  EXPECT_EQ(gamerules::formationDisplayName(10), "Vehicle");
  EXPECT_EQ(gamerules::formationDisplayName(11), "");
  EXPECT_EQ(gamerules::formationDisplayName(-1), "");
}

// Plain TEST is enough, since the names need neither a map nor a mod.
TEST(DifficultyName, NamesOfTheThreeLevels)
{
  EXPECT_EQ(gamerules::difficultyName(0), "Casual");
  EXPECT_EQ(gamerules::difficultyName(1), "Standard");
  EXPECT_EQ(gamerules::difficultyName(2), "Hard");
  EXPECT_EQ(gamerules::difficultyName(3), "");
  EXPECT_EQ(gamerules::difficultyName(-1), "");
}

} // namespace

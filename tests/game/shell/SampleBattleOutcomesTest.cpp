// Every bundled scenario played to its end between computer sides, both chosen in the start set-up
// at one difficulty, over a few dice: each battle ends within its turn limit, both sides move and
// fight, both lose units over the dice, and nothing is logged as a warning or an error. The large
// battle is started, checked for its size and played until a score of the first side's units have
// moved in every run, and played to its end when scripts/test.sh asks for it.

#include "game/components/AllegianceComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/ObjectiveComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "tests/game/shell/BattleChecks.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{

using battletest::ComputerBattle;
using components::AIDifficulty;

struct OutcomeScenario
{
  const char* name;
  const char* path;
  // The last game turn the script lets the battle reach.
  int32_t turnLimit;
};

const OutcomeScenario OUTCOME_SCENARIOS[] = {
    {"ridge", "data/scenarios/pack-skirmishes/ridge/state.json", 10},
    {"crossing", "data/scenarios/campaign-danube/crossing/state.json", 7},
    {"village", "data/scenarios/campaign-danube/village/state.json", 7},
    {"orchard", "data/scenarios/pack-skirmishes/orchard/state.json", 12},
};

const char* const OUTCOME_DICE[] = {"3", "4", "5"};

constexpr int64_t OUTCOME_FRAMES_PER_TURN = 40000;

const state::StartSetup STANDARD_SIDES =
    battletest::computerSides(AIDifficulty::Standard, AIDifficulty::Standard);

class SampleBattleOutcomesTest : public core::testing::BundledRootTest,
                                 public ::testing::WithParamInterface<int>
{
};

TEST_P(SampleBattleOutcomesTest, BothSidesMoveFightAndLoseWithinTheTurnLimit)
{
  ASSERT_TRUE(searched);
  const OutcomeScenario& scenario = OUTCOME_SCENARIOS[GetParam()];
  std::array<std::size_t, 2> lost{};
  for (const char* die : OUTCOME_DICE)
  {
    SCOPED_TRACE(std::string(scenario.name) + " die " + die);
    log.clear();
    ComputerBattle battle(config);
    ASSERT_TRUE(battle.start(core::testing::bundleRoot() + scenario.path, die, STANDARD_SIDES));
    const bool over = battle.playToEnd(OUTCOME_FRAMES_PER_TURN * scenario.turnLimit);
    battletest::expectFoughtToItsEnd(battle, over, scenario.turnLimit, log);
    for (const uint32_t side : {0u, 1u})
    {
      lost[side] += battle.tally[side].died.size();
    }
  }
  EXPECT_GT(lost[0], 0u) << scenario.name << ": side 0 lost no unit over the dice";
  EXPECT_GT(lost[1], 0u) << scenario.name << ": side 1 lost no unit over the dice";
}

INSTANTIATE_TEST_SUITE_P(EveryScenario, SampleBattleOutcomesTest,
                         ::testing::Range(0, static_cast<int>(std::size(OUTCOME_SCENARIOS))),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::string(OUTCOME_SCENARIOS[info.param].name); });

using LargeSampleBattleTest = core::testing::BundledRootTest;

// Units on the map of each side, counted by their allegiance.
std::map<uint32_t, int> unitsBySide(core::GameServices& game)
{
  std::map<uint32_t, int> units;
  for (const auto& [entity, component] : game.store.componentMap(components::HitPoints))
  {
    (void)component;
    if (const auto* allegiance = static_cast<const components::AllegianceComponent*>(
            game.store.getComponent(entity, components::Allegiance)))
    {
      ++units[allegiance->side];
    }
  }
  return units;
}

TEST_F(LargeSampleBattleTest, StartsWithBothArmiesAndTheirUnitsSetOffCleanly)
{
  ASSERT_TRUE(searched);
  ComputerBattle battle(config);
  ASSERT_TRUE(battle.start(core::testing::bundleRoot() + "data/scenarios/pack-battles/marchfeld/state.json",
                           "3", battletest::computerSides(AIDifficulty::Hard, AIDifficulty::Hard)));
  const std::map<uint32_t, int> units = unitsBySide(battle.game());
  EXPECT_GE(units.count(0) != 0 ? units.at(0) : 0, 100);
  EXPECT_GE(units.count(1) != 0 ? units.at(1) : 0, 100);

  // The French move first; a score of their units finding their way across the map is enough here.
  constexpr int64_t cap = 60000;
  while (battle.frames() < cap && battle.tally[0].moved.size() < 20)
  {
    ASSERT_FALSE(battle.playToEnd(battle.frames() + 1));
  }
  EXPECT_GE(battle.tally[0].moved.size(), 20u) << "after " << battle.frames() << " steps";
  EXPECT_EQ(log.errors(), std::vector<std::string>{});
  EXPECT_EQ(log.warnings(), std::vector<std::string>{});
}

// The large battle played to its end, once for each of a few dice: it ends within its turn limit,
// both sides move, fight and lose units, and nothing is logged as a warning or an error. A battle of
// this size takes minutes even with the game's code optimised, so it is played only when
// TARVEL_LARGE_BATTLE is set: scripts/test.sh plays each die in a process of its own beside the
// other suites.
class LargeBattleToItsEnd : public core::testing::BundledRootTest,
                            public ::testing::WithParamInterface<const char*>
{
};

TEST_P(LargeBattleToItsEnd, EndsWithinItsTurnLimitWithBothSidesFighting)
{
  if (std::getenv("TARVEL_LARGE_BATTLE") == nullptr)
  {
    GTEST_SKIP() << "played by scripts/test.sh, one die per process (TARVEL_LARGE_BATTLE)";
  }
  ASSERT_TRUE(searched);
  constexpr int32_t turnLimit = 12;
  ComputerBattle battle(config);
  ASSERT_TRUE(battle.start(core::testing::bundleRoot() + "data/scenarios/pack-battles/marchfeld/state.json",
                           GetParam(), STANDARD_SIDES));
  const bool over = battle.playToEnd(OUTCOME_FRAMES_PER_TURN * turnLimit);
  battletest::expectFoughtToItsEnd(battle, over, turnLimit, log, 20);
  for (const uint32_t side : {0u, 1u})
  {
    EXPECT_FALSE(battle.tally[side].died.empty()) << "side " << side << " lost no unit";
  }
}

INSTANTIATE_TEST_SUITE_P(Dice, LargeBattleToItsEnd, ::testing::Values("3", "4", "5"));

// With both sides played by the computer the orchard's supply wagon sets out for hex 27 on the top
// row in fast mode; held to fast mode's acceleration limit, below its own, it could not brake on the
// speed its move planned, ran past the hex, and came to rest above the map's top edge with the
// grenadiers it carries. It stays on the map for the whole battle.
TEST_F(LargeSampleBattleTest, TheOrchardsSupplyWagonStaysOnTheMap)
{
  ASSERT_TRUE(searched);
  ComputerBattle battle(config);
  ASSERT_TRUE(battle.start(core::testing::bundleRoot() + "data/scenarios/pack-skirmishes/orchard/state.json",
                           "3", STANDARD_SIDES));
  constexpr uint32_t wagon = 14;
  while (battle.frames() < 4000 && !battle.playToEnd(battle.frames() + 1))
  {
    if (battle.game().store.getComponent(wagon, components::Position) != nullptr)
    {
      ASSERT_NE(battle.game().positions.hexIndexOfEntity(wagon), -1)
          << "off the map after " << battle.frames() << " steps";
    }
  }
}

// Every bundled scenario won by destroying the whole enemy army, for either side: the battle ends
// with the survivor as winner, and the objective lines that the battle screen and the objectives
// window show mark the winner's objective attained and the loser's failed (a destruction win used to
// end the game with both lines still blank).
TEST_F(LargeSampleBattleTest, DestroyingTheEnemyArmyAttainsTheWinnersObjective)
{
  ASSERT_TRUE(searched);
  const char* const scenarios[] = {
      "data/scenarios/pack-skirmishes/ridge/state.json",
      "data/scenarios/pack-skirmishes/outpost/state.json",
      "data/scenarios/pack-skirmishes/depot/state.json",
      "data/scenarios/pack-skirmishes/orchard/state.json",
      "data/scenarios/campaign-danube/crossing/state.json",
      "data/scenarios/campaign-danube/village/state.json",
      "data/scenarios/pack-battles/marchfeld/state.json",
  };
  for (const char* scenario : scenarios)
  {
    for (const uint32_t loser : {0u, 1u})
    {
      const uint32_t winner = 1u - loser;
      SCOPED_TRACE(std::string(scenario) + ", side " + std::to_string(loser) + " destroyed");
      ComputerBattle battle(config);
      ASSERT_TRUE(battle.start(core::testing::bundleRoot() + scenario, "3", STANDARD_SIDES));
      state::EntityManager& store = battle.game().store;
      std::vector<uint32_t> doomed;
      for (const auto& [entity, component] : store.componentMap(components::HitPoints))
      {
        (void)component;
        const auto* allegiance = static_cast<const components::AllegianceComponent*>(
            store.getComponent(entity, components::Allegiance));
        if (allegiance != nullptr && allegiance->side == loser &&
            store.getComponent(entity, components::Position) != nullptr)
        {
          doomed.push_back(entity);
        }
      }
      ASSERT_FALSE(doomed.empty());
      for (const uint32_t entity : doomed)
      {
        if (store.getComponent(entity, components::HitPoints) != nullptr)
        {
          ASSERT_TRUE(battle.game().commands.runText("inflictStrengthLoss(" + std::to_string(entity) +
                                                     ", 1000000);"));
        }
      }
      const components::TurnCounterComponent* counter = battle.counter();
      ASSERT_NE(counter, nullptr);
      EXPECT_EQ(counter->state, 2u);
      EXPECT_EQ(counter->winnerSide, winner);

      std::map<uint32_t, std::vector<uint32_t>> statesBySide;
      for (const auto& [entity, component] : store.componentMap(components::Objective))
      {
        const auto* allegiance = static_cast<const components::AllegianceComponent*>(
            store.getComponent(entity, components::Allegiance));
        ASSERT_NE(allegiance, nullptr);
        statesBySide[allegiance->side].push_back(
            static_cast<const components::ObjectiveComponent*>(component.get())->state);
      }
      const auto attained = static_cast<uint32_t>(components::ObjectiveState::Attained);
      const auto failed = static_cast<uint32_t>(components::ObjectiveState::Failed);
      EXPECT_EQ(statesBySide[winner], std::vector<uint32_t>{attained});
      EXPECT_EQ(statesBySide[loser], std::vector<uint32_t>{failed});
    }
  }
  EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

} // namespace

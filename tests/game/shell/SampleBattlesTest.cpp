// Every bundled sample scenario, played headless between computer sides at every pair of
// difficulties with a few dice each: each battle ends within the turn limit its script gives it, and
// nothing is logged as a warning or an error on the way. One test case per scenario and pair, so
// that they run side by side.

#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using battletest::ComputerBattle;
using components::AIDifficulty;

struct SampleScenario
{
  const char* name;
  const char* path;
  // The last game turn the script lets the battle reach.
  int32_t turnLimit;
  // The sides the scenario gives the computer; the others are played by it in the test mode.
  std::set<uint32_t> aiSides;
};

const SampleScenario SCENARIOS[] = {
    {"ridge", "data/scenarios/pack-skirmishes/ridge/state.json", 10, {1}},
    {"orchard", "data/scenarios/pack-skirmishes/orchard/state.json", 12, {0}},
    {"crossing", "data/scenarios/campaign-danube/crossing/state.json", 7, {1}},
    {"village", "data/scenarios/campaign-danube/village/state.json", 7, {1}},
};

const AIDifficulty DIFFICULTIES[] = {AIDifficulty::Casual, AIDifficulty::Standard, AIDifficulty::Hard};

const char* const DICE[] = {"1", "2"};

// A generous cap of simulated steps per game turn of both sides; a battle that stalls meets it.
constexpr int64_t FRAMES_PER_TURN = 40000;

const char* difficultyName(AIDifficulty difficulty)
{
  switch (difficulty)
  {
  case AIDifficulty::Casual:
    return "Casual";
  case AIDifficulty::Standard:
    return "Standard";
  default:
    return "Hard";
  }
}

using Case = std::tuple<int, AIDifficulty, AIDifficulty>;

class SampleBattlesTest : public core::testing::BundledRootTest, public ::testing::WithParamInterface<Case>
{
};

// Plays the scenario to its end with the sides' difficulties and the die; fails the test when it does
// not end within its turn limit or logs a warning or an error.
void playCleanly(const SampleScenario& scenario, AIDifficulty first, AIDifficulty second, const char* die,
                 core::Config& config, testsupport::LogLines& log)
{
  SCOPED_TRACE(std::string(scenario.name) + " die " + die);
  state::StartSetup setup;
  setup.aiSides = scenario.aiSides;
  setup.aiDifficulties = {{0u, static_cast<uint32_t>(first)}, {1u, static_cast<uint32_t>(second)}};
  log.clear();
  ComputerBattle battle(config);
  ASSERT_TRUE(battle.start(core::testing::bundleRoot() + scenario.path, die, setup));
  const bool over = battle.playToEnd(FRAMES_PER_TURN * scenario.turnLimit);
  ASSERT_NE(battle.counter(), nullptr);
  EXPECT_TRUE(over) << "not over after " << battle.frames() << " steps, in game turn "
                    << battle.counter()->gameTurn << " with side " << battle.counter()->phasingSide
                    << " phasing";
  EXPECT_LE(battle.counter()->gameTurn, scenario.turnLimit);
  EXPECT_EQ(log.errors(), std::vector<std::string>{});
  EXPECT_EQ(log.warnings(), std::vector<std::string>{});
}

TEST_P(SampleBattlesTest, EndsWithinItsTurnLimitWithNothingLogged)
{
  ASSERT_TRUE(searched);
  const auto& [index, first, second] = GetParam();
  for (const char* die : DICE)
  {
    playCleanly(SCENARIOS[index], first, second, die, config, log);
  }
}

std::vector<Case> allCases()
{
  std::vector<Case> cases;
  for (int index = 0; index < static_cast<int>(std::size(SCENARIOS)); ++index)
  {
    for (const AIDifficulty first : DIFFICULTIES)
    {
      for (const AIDifficulty second : DIFFICULTIES)
      {
        cases.emplace_back(index, first, second);
      }
    }
  }
  return cases;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
  return std::string(SCENARIOS[std::get<0>(info.param)].name) + "_" +
         difficultyName(std::get<1>(info.param)) + "_" + difficultyName(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(EveryScenarioAndDifficultyPair, SampleBattlesTest, ::testing::ValuesIn(allCases()),
                         caseName);

} // namespace

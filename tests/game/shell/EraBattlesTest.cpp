// One small battle for each era other than the sample mod's own, each in a mod of its own beside
// the bundle (the era is a setting of the whole mod): both sides played by the computer at one
// difficulty, chosen in the start set-up, over a few dice. Each battle ends within its turn limit
// under the era's own rules, both sides move and fight, both lose units over the dice, and nothing
// is logged as a warning or an error.

#include "game/staticmodel/Mod.h"
#include "tests/game/shell/BattleChecks.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using battletest::ComputerBattle;
using components::AIDifficulty;

struct EraScenario
{
  const char* name;
  // The mod's folder beside the bundle, and the scenario in it.
  const char* mod;
  const char* path;
  staticmodel::Era era;
  // The last game turn the script lets the battle reach.
  int32_t turnLimit;
};

const EraScenario ERA_SCENARIOS[] = {
    {"ancient", "ancient", "data/scenarios/field/state.json", staticmodel::Era::Ancient, 8},
    {"tank", "tank", "data/scenarios/crossroads/state.json", staticmodel::Era::WW2, 8},
    {"space", "space", "data/scenarios/outpost/state.json", staticmodel::Era::Space, 8},
    {"fireteam", "fireteam", "data/scenarios/outpost/state.json", staticmodel::Era::Modern, 8},
};

const char* const ERA_DICE[] = {"3", "4", "5"};

constexpr int64_t ERA_FRAMES_PER_TURN = 40000;

std::string eraRoot(const char* mod)
{
  return std::string(TARVEL_BUNDLE_DIR) + "/../bundle-eras/" + mod + "/";
}

// The era's mod on the root, as the bundled root test sets up the sample mod.
class EraBattleTest : public ::testing::TestWithParam<int>
{
protected:
  const EraScenario& scenario = ERA_SCENARIOS[GetParam()];
  const std::string root = eraRoot(scenario.mod);
  testsupport::LogLines log;
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", root};
  z2d::utils::testing::SharedFiles files;
  core::testing::WritableFolder folder;
  core::Config config;
  bool searched = core::GameRoot::searchBundle(root);
};

TEST_P(EraBattleTest, BothSidesMoveFightAndLoseWithinTheTurnLimit)
{
  ASSERT_TRUE(searched);
  std::array<std::size_t, 2> lost{};
  for (const char* die : ERA_DICE)
  {
    SCOPED_TRACE(std::string(scenario.name) + " die " + die);
    log.clear();
    ComputerBattle battle(config);
    ASSERT_TRUE(battle.start(root + scenario.path, die,
                             battletest::computerSides(AIDifficulty::Standard, AIDifficulty::Standard)));
    EXPECT_EQ(battle.game().mod.era(), scenario.era);
    const bool over = battle.playToEnd(ERA_FRAMES_PER_TURN * scenario.turnLimit);
    battletest::expectFoughtToItsEnd(battle, over, scenario.turnLimit, log);
    ASSERT_NE(battle.counter(), nullptr);
    EXPECT_LT(battle.counter()->winnerSide, 2u) << "no side won";
    for (const uint32_t side : {0u, 1u})
    {
      lost[side] += battle.tally[side].died.size();
    }
  }
  EXPECT_GT(lost[0], 0u) << scenario.name << ": side 0 lost no unit over the dice";
  EXPECT_GT(lost[1], 0u) << scenario.name << ": side 1 lost no unit over the dice";
}

// Under the space rules a defender without a close weapon cannot strike back and every such melee
// logs a warning, so every unit of the space mod carries one (the las-cannon teams once did not,
// and the computer player charges them often).
TEST(EraMods, EverySpaceUnitCarriesACloseWeapon)
{
  const std::filesystem::path folder = eraRoot("space") + "data/blueprints";
  int units = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
  {
    const std::string text = testsupport::readFile(entry.path().string());
    rapidjson::Document blueprint;
    blueprint.Parse(text.c_str());
    ASSERT_FALSE(blueprint.HasParseError()) << entry.path();
    const auto components = blueprint.FindMember("components");
    ASSERT_NE(components, blueprint.MemberEnd()) << entry.path();
    if (!components->value.HasMember("sdef"))
    {
      continue;
    }
    ++units;
    EXPECT_TRUE(components->value.HasMember("cw")) << entry.path() << " has no close weapon";
  }
  EXPECT_GE(units, 4) << "the four unit blueprints of the space mod were not found";
}

INSTANTIATE_TEST_SUITE_P(EveryEra, EraBattleTest,
                         ::testing::Range(0, static_cast<int>(std::size(ERA_SCENARIOS))),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::string(ERA_SCENARIOS[info.param].name); });

} // namespace

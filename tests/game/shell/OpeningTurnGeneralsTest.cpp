// No bundled battle gives a general to the opening turn. Every general of a side that does not open play
// starts where no enemy unit could fire on him or charge him in its first turn, found by playing that
// turn through the rules' order listings, wherever the map has a hex he could stand on out of that
// reach; one the computer sends to hold a named area (a small map's horse charges anywhere) starts on
// the hex of it that the fewest enemy units reach. Started as the benchmark of the computer's strength
// starts them, computer against computer.

#include "game/components/AIComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/orders/DeploymentOrder.h"
#include "game/staticmodel/World.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/game/shell/FirstTurnStrikes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

using battletest::ComputerBattle;
using battletest::FirstTurnStrikes;
using components::AIDifficulty;

struct OpeningScenario
{
  const char* name;
  // Empty for the sample mod in the bundle, else the era's mod beside it.
  const char* mod;
  const char* path;
};

const OpeningScenario OPENING_SCENARIOS[] = {
    {"ridge", "", "data/scenarios/pack-skirmishes/ridge/state.json"},
    {"outpost", "", "data/scenarios/pack-skirmishes/outpost/state.json"},
    {"orchard", "", "data/scenarios/pack-skirmishes/orchard/state.json"},
    {"crossing", "", "data/scenarios/campaign-danube/crossing/state.json"},
    {"village", "", "data/scenarios/campaign-danube/village/state.json"},
    {"ancient", "ancient", "data/scenarios/field/state.json"},
    {"tank", "tank", "data/scenarios/crossroads/state.json"},
    {"space", "space", "data/scenarios/outpost/state.json"},
    {"fireteam", "fireteam", "data/scenarios/outpost/state.json"},
};

std::string rootOf(const OpeningScenario& scenario)
{
  return *scenario.mod == '\0' ? core::testing::bundleRoot()
                               : std::string(TARVEL_BUNDLE_DIR) + "/../bundle-eras/" + scenario.mod + "/";
}

class OpeningTurnGeneralsTest : public ::testing::TestWithParam<int>
{
protected:
  const OpeningScenario& scenario = OPENING_SCENARIOS[GetParam()];
  core::testing::ModOnTheRoot mod{rootOf(scenario)};

  // The generals of the sides that do not open play, each with his hex.
  static std::vector<std::pair<uint32_t, int32_t>> generalsWaiting(core::GameServices& game, uint32_t opener)
  {
    std::vector<std::pair<uint32_t, int32_t>> generals;
    for (const auto& [id, component] : game.store.componentMap(components::Quality))
    {
      const int32_t hex = game.positions.hexIndexOfEntity(id);
      if (static_cast<const components::QualityComponent&>(*component).leader && hex >= 0 &&
          logic::sideOf(game.store, id) != opener)
      {
        generals.emplace_back(id, hex);
      }
    }
    return generals;
  }
};

TEST_P(OpeningTurnGeneralsTest, NoGeneralStandsInTheReachOfTheOpeningTurn)
{
  ASSERT_TRUE(mod.searched);
  ComputerBattle battle(mod.config);
  ASSERT_TRUE(battle.start(mod.root + scenario.path, battletest::DIE,
                           battletest::computerSides(AIDifficulty::Standard, AIDifficulty::Standard)));
  core::GameServices& game = battle.game();
  ASSERT_NE(battle.counter(), nullptr);
  const staticmodel::World& world = *game.world();
  for (const auto& [general, hex] : generalsWaiting(game, battle.counter()->firstSide))
  {
    FirstTurnStrikes strikes(game, general);
    const int32_t striking = strikes.enemiesStriking(hex);
    // A general the computer sends to hold a named area starts on that area's hex where as few enemy
    // units reach him as anywhere on it; another, out of reach where the map has a hex out of it.
    const auto* ai = logic::componentOf<const components::AIComponent>(game.store, general, components::AI);
    const staticmodel::Area* ground = ai != nullptr && ai->destinationArea != nullptr
                                          ? world.findArea(ai->destinationArea->str())
                                          : nullptr;
    // Out of every enemy's reach, he stands where nothing better is: the hexes he might have had instead
    // need no look.
    if (striking == 0)
    {
      continue;
    }
    std::set<int32_t> candidates;
    for (int32_t other = 0; other < world.hexCount(); ++other)
    {
      if ((ground == nullptr || ground->hexes().count(other) != 0) &&
          orders::DeploymentOrder::mayStandOnHex(general, other, game.store, world, game.positions,
                                                 game.entityInfo))
      {
        candidates.insert(other);
      }
    }
    // In reach: no hex he may stand on (of his area, for one sent to hold it) is reached by fewer.
    const int32_t wanted = ground != nullptr ? striking : 1;
    for (int32_t other : candidates)
    {
      const int32_t reaching = strikes.enemiesStriking(other);
      if (reaching < wanted)
      {
        ADD_FAILURE() << scenario.name << ": the general " << general << " on hex " << hex << " is where "
                      << striking << " enemy units could fire on or charge him in their opening turn, while "
                      << reaching << " could reach hex " << other;
        break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryBundledBattle, OpeningTurnGeneralsTest,
                         ::testing::Range(0, static_cast<int>(std::size(OPENING_SCENARIOS))),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::string(OPENING_SCENARIOS[info.param].name); });

} // namespace

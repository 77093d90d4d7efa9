// How often a general lives through the enemy's first two turns: every bundled battle with a general,
// and the river bend's army battles (each nation as the player's, the planner placing both armies), played
// between computer sides at Standard over a fixed list of dice. A general counts as living when his side's
// turn opens after the enemy's second turn has begun and ended with him still on the map. It reports; it
// does not pass or fail. STRENGTH_DICE and STRENGTH_FIRST_DIE split the dice as they do for the strength
// benchmark.
#include "bench/ArmyBattles.h"
#include "game/components/QualityComponent.h"
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/logic/ComponentLookup.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/game/utils/JsonTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

struct SurvivalScenario
{
  const char* name;
  // Empty for the sample mod in the bundle, else the era's mod beside it.
  const char* mod;
  // Empty for the river bend's army battles.
  const char* path;
  // For an army battle: the army (by its place in the list of templates) the player brings.
  int player;
};

const SurvivalScenario SURVIVAL_SCENARIOS[] = {
    {"ridge", "", "data/scenarios/pack-skirmishes/ridge/state.json", 0},
    {"outpost", "", "data/scenarios/pack-skirmishes/outpost/state.json", 0},
    {"orchard", "", "data/scenarios/pack-skirmishes/orchard/state.json", 0},
    {"crossing", "", "data/scenarios/campaign-danube/crossing/state.json", 0},
    {"village", "", "data/scenarios/campaign-danube/village/state.json", 0},
    {"ancient", "ancient", "data/scenarios/field/state.json", 0},
    {"tank", "tank", "data/scenarios/crossroads/state.json", 0},
    {"space", "space", "data/scenarios/outpost/state.json", 0},
    {"fireteam", "fireteam", "data/scenarios/outpost/state.json", 0},
    {"riverbend-army1", "", "", 0},
    {"riverbend-army2", "", "", 1},
};

constexpr int DICE = 30;
constexpr int64_t FRAME_CAP = 2000000;
constexpr int64_t CHUNK = 200;

int envNumber(const char* name, int fallback)
{
  const char* text = std::getenv(name);
  const int value = text != nullptr ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}

struct SurvivalEnvironment
{
  explicit SurvivalEnvironment(std::string bundleRoot) : root(std::move(bundleRoot)) {}

  std::string root;
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", root};
  z2d::utils::testing::SharedFiles files;
  core::testing::WritableFolder folder;
  core::Config config;
  bool searched = core::GameRoot::searchBundle(root);
};

SurvivalEnvironment& environment(const std::string& root)
{
  static std::unique_ptr<SurvivalEnvironment> current;
  static const bool logging = []
  {
    logger_initConsoleLogger(stderr);
    logger_setLevel(LOG_LEVEL_WARNING);
    return true;
  }();
  (void)logging;
  if (current == nullptr || current->root != root)
  {
    current.reset();
    current = std::make_unique<SurvivalEnvironment>(root);
  }
  return *current;
}

void BM_GeneralSurvival(benchmark::State& state, int scenario)
{
  const SurvivalScenario& entry = SURVIVAL_SCENARIOS[scenario];
  const std::string root = *entry.mod == '\0'
                               ? std::string(TARVEL_BUNDLE_DIR) + "/"
                               : std::string(TARVEL_BUNDLE_DIR) + "/../bundle-eras/" + entry.mod + "/";
  SurvivalEnvironment& env = environment(root);
  if (!env.searched)
  {
    state.SkipWithError("no file service");
    return;
  }
  const bool army = *entry.path == '\0';
  std::string bendPath;
  std::vector<std::string> armyNames;
  if (army)
  {
    armyNames = benchbattles::saveArmies(env.config, bendPath);
    if (bendPath.empty() || armyNames.size() < 2)
    {
      state.SkipWithError("no river bend or armies");
      return;
    }
  }
  // Generals by side: those placed, and those alive after the enemy's first two turns.
  std::map<uint32_t, int64_t> placed;
  std::map<uint32_t, int64_t> living;
  int64_t battles = 0;
  for (auto _ : state)
  {
    const int first = envNumber("STRENGTH_FIRST_DIE", 1);
    for (int die = first; die < first + envNumber("STRENGTH_DICE", DICE); ++die)
    {
      const std::string dieText = std::to_string(7919 * die + 17);
      auto battle = std::make_unique<battletest::ComputerBattle>(env.config, nullptr, std::nullopt, nullptr,
                                                                 static_cast<uint32_t>(die));
      bool started = false;
      if (army)
      {
        started = benchbattles::startArmyBattle(*battle, bendPath, armyNames, entry.player, dieText);
      }
      else
      {
        started = battle->start(root + entry.path, dieText,
                                battletest::computerSides(components::AIDifficulty::Standard,
                                                          components::AIDifficulty::Standard));
      }
      if (!started)
      {
        state.SkipWithError("the battle did not start");
        return;
      }
      core::GameServices& game = battle->game();
      std::map<uint32_t, uint32_t> generals; // general -> side
      for (const auto& [id, component] : game.store.componentMap(components::Quality))
      {
        if (static_cast<const components::QualityComponent&>(*component).leader &&
            game.positions.hexIndexOfEntity(id) >= 0)
        {
          generals[id] = logic::sideOf(game.store, id);
        }
      }
      const auto alive = [&](uint32_t general)
      {
        for (const auto& [side, tally] : battle->tally)
        {
          if (tally.died.count(general) != 0)
          {
            return false;
          }
        }
        return game.positions.hexIndexOfEntity(general) >= 0;
      };
      std::map<uint32_t, int32_t> enemyTurns;
      std::map<uint32_t, bool> judged;
      bool over = false;
      const auto atTurnStart = [&](int32_t, uint32_t phasing)
      {
        for (const auto& [general, side] : generals)
        {
          if (side != phasing)
          {
            ++enemyTurns[general];
          }
          else if (enemyTurns[general] >= 2 && judged.count(general) == 0)
          {
            judged[general] = alive(general);
          }
        }
      };
      while (!over && judged.size() < generals.size() && battle->frames() < FRAME_CAP)
      {
        over = battle->playToEnd(battle->frames() + CHUNK, atTurnStart);
      }
      ++battles;
      for (const auto& [general, side] : generals)
      {
        ++placed[side];
        const auto found = judged.find(general);
        if (found != judged.end() ? found->second : alive(general))
        {
          ++living[side];
        }
      }
    }
  }
  state.counters["battles"] = static_cast<double>(battles);
  for (const auto& [side, count] : placed)
  {
    state.counters["side" + std::to_string(side) + "_generals"] = static_cast<double>(count);
    state.counters["side" + std::to_string(side) + "_living"] = static_cast<double>(living[side]);
  }
}

const bool REGISTERED = []
{
  for (int scenario = 0; scenario < static_cast<int>(std::size(SURVIVAL_SCENARIOS)); ++scenario)
  {
    benchmark::RegisterBenchmark(
        (std::string("BM_GeneralSurvival/") + SURVIVAL_SCENARIOS[scenario].name).c_str(), BM_GeneralSurvival,
        scenario)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
  }
  return true;
}();

} // namespace

// How strong each difficulty of the computer player is: every bundled scenario, and the battle of
// each era's mod beside the bundle, is played between computer sides at every pair of difficulties, seated
// both ways, over a fixed list of dice; the river bend, which holds no unit of its own, is also played as
// the army builder's battles, each nation's army as the player's, the planner placing both. Each row is one
// scenario with one difficulty on side 0 and one on side 1: the wins of each side, the draws, the battles not
// over within the step cap, the mean game turn and steps at the end, the units each side lost on average, and
// the warnings and errors logged. A summary at the end folds the two seatings of each pair together. It
// reports; it does not pass or fail.
#include "bench/ArmyBattles.h"
#include "game/components/SideComponent.h"
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/game/utils/JsonTestSupport.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

struct StrengthScenario
{
  const char* name;
  // The mod the scenario belongs to: empty for the sample mod in the bundle, else the name of an
  // era's mod beside it (the era is a setting of the whole mod).
  const char* mod;
  const char* path;
  // For an army battle on the river bend: the army (by its place in the list of templates) the player
  // brings; -1 for a scenario played from its own state.
  int army = -1;
};

const StrengthScenario STRENGTH_SCENARIOS[] = {
    {"ridge", "", "data/scenarios/pack-skirmishes/ridge/state.json"},
    {"outpost", "", "data/scenarios/pack-skirmishes/outpost/state.json"},
    {"orchard", "", "data/scenarios/pack-skirmishes/orchard/state.json"},
    {"crossing", "", "data/scenarios/campaign-danube/crossing/state.json"},
    {"village", "", "data/scenarios/campaign-danube/village/state.json"},
    {"riverbend", "", "data/data-packs/rhine/scenarios/meeting/river-bend/state.json"},
    {"riverbend-army1", "", "", 0},
    {"riverbend-army2", "", "", 1},
    {"marchfeld", "", "data/scenarios/pack-battles/marchfeld/state.json"},
    {"ancient", "ancient", "data/scenarios/field/state.json"},
    {"tank", "tank", "data/scenarios/crossroads/state.json"},
    {"space", "space", "data/scenarios/outpost/state.json"},
    {"fireteam", "fireteam", "data/scenarios/outpost/state.json"},
};

const char* const DIFFICULTY_NAMES[] = {"Casual", "Standard", "Hard"};

// Dice per pairing and seating; the large battle takes far longer than the others and is played
// over fewer unless STRENGTH_ALL_DICE is set in the environment. STRENGTH_DICE sets another count
// for every scenario (more dice narrow the spread of the win rates).
constexpr int DICE_PER_SEATING = 30;
constexpr int LARGE_BATTLE_DICE = 2;
constexpr int64_t STEP_CAP = 2000000;

std::string strengthBundleRoot(const StrengthScenario& scenario)
{
  if (*scenario.mod == '\0')
  {
    return std::string(TARVEL_BUNDLE_DIR) + "/";
  }
  return std::string(TARVEL_BUNDLE_DIR) + "/../bundle-eras/" + scenario.mod + "/";
}

// Warnings and errors logged while a battle runs.
struct LoggedCounts
{
  int64_t warnings = 0;
  int64_t errors = 0;
  std::map<std::string, int64_t> texts;
};

LoggedCounts& logged()
{
  static LoggedCounts counts;
  return counts;
}

void countLogged(const char* message, LogLevel level)
{
  if (level == LOG_LEVEL_WARNING)
  {
    ++logged().warnings;
  }
  else if (level == LOG_LEVEL_ERROR)
  {
    ++logged().errors;
  }
  else
  {
    return;
  }
  ++logged().texts[message];
}

struct StrengthRow
{
  std::array<int64_t, 2> wins{};
  int64_t draws = 0;
  int64_t notOver = 0;
  int64_t battles = 0;
  int64_t turns = 0;
  int64_t steps = 0;
  int64_t warnings = 0;
  int64_t errors = 0;
  // Units each side lost, over every battle of the row.
  std::array<int64_t, 2> lost{};
};

// Rows by scenario index and the difficulties of sides 0 and 1.
std::map<std::tuple<int, int, int>, StrengthRow>& results()
{
  static std::map<std::tuple<int, int, int>, StrengthRow> rows;
  return rows;
}

// The file service searching one mod's bundle root.
struct StrengthEnvironment
{
  explicit StrengthEnvironment(std::string bundleRoot) : root(std::move(bundleRoot)) {}

  std::string root;
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", root};
  z2d::utils::testing::SharedFiles files;
  core::testing::WritableFolder folder;
  core::Config config;
  bool searched = core::GameRoot::searchBundle(root);
};

// The environment of the given root; the previous one is taken down first when the root changes,
// since the file service and the bundle variable are shared by the whole process.
StrengthEnvironment& environment(const std::string& root)
{
  static std::unique_ptr<StrengthEnvironment> current;
  static const bool logging = []
  {
    // The logger hands its lines to the counting sink only at debug level, so every line also goes
    // to standard error: run the benchmark with standard error sent elsewhere.
    logger_initConsoleLogger(stderr);
    logger_setLevel(LOG_LEVEL_DEBUG);
    logger_setHistorySink(&countLogged);
    return true;
  }();
  (void)logging;
  if (current == nullptr || current->root != root)
  {
    current.reset();
    current = std::make_unique<StrengthEnvironment>(root);
  }
  return *current;
}

// STRENGTH_FIRST_DIE starts the list of dice further on, so that one list can be split between
// processes run side by side (die N is the same battle in every process).
int firstDie()
{
  if (const char* first = std::getenv("STRENGTH_FIRST_DIE"); first != nullptr)
  {
    if (const int die = std::atoi(first); die > 0)
    {
      return die;
    }
  }
  return 1;
}

int diceFor(int scenario)
{
  if (const char* count = std::getenv("STRENGTH_DICE"); count != nullptr)
  {
    if (const int dice = std::atoi(count); dice > 0)
    {
      return dice;
    }
  }
  const bool large = std::string(STRENGTH_SCENARIOS[scenario].name) == "marchfeld";
  return large && std::getenv("STRENGTH_ALL_DICE") == nullptr ? LARGE_BATTLE_DICE : DICE_PER_SEATING;
}

// STRENGTH_PATH plays the large battle from another state file (a scratch copy of the scenario being
// tuned) instead of the bundled one.
std::string scenarioPath(int scenario, const std::string& root)
{
  const char* path = std::getenv("STRENGTH_PATH");
  if (path != nullptr && *path != '\0' && std::string(STRENGTH_SCENARIOS[scenario].name) == "marchfeld")
  {
    return path;
  }
  return root + STRENGTH_SCENARIOS[scenario].path;
}

void BM_AIStrength(benchmark::State& state, int scenario, int first, int second)
{
  const std::string root = strengthBundleRoot(STRENGTH_SCENARIOS[scenario]);
  StrengthEnvironment& env = environment(root);
  if (!env.searched)
  {
    state.SkipWithError("no file service");
    return;
  }
  const StrengthScenario& entry = STRENGTH_SCENARIOS[scenario];
  std::string bendPath;
  std::vector<std::string> armyNames;
  if (entry.army >= 0)
  {
    armyNames = benchbattles::saveArmies(env.config, bendPath);
    if (bendPath.empty() || armyNames.size() < 2)
    {
      state.SkipWithError("no river bend or armies");
      return;
    }
  }
  StrengthRow row;
  for (auto _ : state)
  {
    row = StrengthRow{};
    for (int die = firstDie(); die < firstDie() + diceFor(scenario); ++die)
    {
      const state::StartSetup setup = battletest::computerSides(
          static_cast<components::AIDifficulty>(first), static_cast<components::AIDifficulty>(second));
      const LoggedCounts before = logged();
      const std::string dieText = std::to_string(7919 * die + 17);
      // An army battle's placement shuffle follows the die, as the program draws it for each start.
      auto battle = std::make_unique<battletest::ComputerBattle>(
          env.config, nullptr, std::nullopt, nullptr, entry.army >= 0 ? static_cast<uint32_t>(die) : 1u);
      const bool started =
          entry.army >= 0
              ? benchbattles::startArmyBattle(*battle, bendPath, armyNames, entry.army, dieText,
                                              [&](state::StartSetup& armySetup)
                                              { armySetup.aiDifficulties = setup.aiDifficulties; })
              : battle->start(scenarioPath(scenario, root), dieText, setup);
      if (!started)
      {
        state.SkipWithError("the scenario did not start");
        return;
      }
      const bool over = battle->playToEnd(STEP_CAP);
      const components::TurnCounterComponent* counter = battle->counter();
      ++row.battles;
      if (!over || counter == nullptr)
      {
        ++row.notOver;
      }
      else if (counter->winnerSide < 2)
      {
        ++row.wins[counter->winnerSide];
      }
      else
      {
        ++row.draws;
      }
      row.turns += counter != nullptr ? counter->gameTurn : 0;
      row.steps += battle->frames();
      for (const uint32_t side : {0u, 1u})
      {
        row.lost[side] += static_cast<int64_t>(battle->tally[side].died.size());
      }
      row.warnings += logged().warnings - before.warnings;
      row.errors += logged().errors - before.errors;
    }
  }
  results()[{scenario, first, second}] = row;
  const auto battles = static_cast<double>(row.battles);
  state.counters["side0_wins"] = static_cast<double>(row.wins[0]);
  state.counters["side1_wins"] = static_cast<double>(row.wins[1]);
  state.counters["draws"] = static_cast<double>(row.draws);
  state.counters["not_over"] = static_cast<double>(row.notOver);
  state.counters["mean_end_turn"] = static_cast<double>(row.turns) / battles;
  state.counters["mean_steps"] = static_cast<double>(row.steps) / battles;
  state.counters["mean_side0_lost"] = static_cast<double>(row.lost[0]) / battles;
  state.counters["mean_side1_lost"] = static_cast<double>(row.lost[1]) / battles;
  state.counters["warnings"] = static_cast<double>(row.warnings);
  state.counters["errors"] = static_cast<double>(row.errors);
}

// Both seatings of each pair together: how often each difficulty won, and where the higher one did
// not win more often than the lower. Then the texts of every warning and error logged.
void BM_AIStrengthSummary(benchmark::State& state)
{
  for (auto _ : state)
  {
  }
  std::printf("\n%-10s %-9s %-9s %7s %7s %6s %9s %9s\n", "scenario", "A", "B", "A wins", "B wins", "draws",
              "not over", "B beats A");
  for (const auto& [key, row] : results())
  {
    const auto& [scenario, first, second] = key;
    if (first >= second)
    {
      continue;
    }
    const auto swapped = results().find({scenario, second, first});
    if (swapped == results().end())
    {
      continue;
    }
    const StrengthRow& other = swapped->second;
    const int64_t winsA = row.wins[0] + other.wins[1];
    const int64_t winsB = row.wins[1] + other.wins[0];
    // B is the higher difficulty here, so "NO" marks a higher difficulty that did not win more.
    std::printf("%-10s %-9s %-9s %7lld %7lld %6lld %9lld %9s\n", STRENGTH_SCENARIOS[scenario].name,
                DIFFICULTY_NAMES[first], DIFFICULTY_NAMES[second], static_cast<long long>(winsA),
                static_cast<long long>(winsB), static_cast<long long>(row.draws + other.draws),
                static_cast<long long>(row.notOver + other.notOver), winsB > winsA ? "yes" : "NO");
  }
  for (const auto& [text, count] : logged().texts)
  {
    std::printf("logged %lld times: %s\n", static_cast<long long>(count), text.c_str());
  }
  std::fflush(stdout);
}

const bool REGISTERED = []
{
  for (int scenario = 0; scenario < static_cast<int>(std::size(STRENGTH_SCENARIOS)); ++scenario)
  {
    for (int first = 0; first < 3; ++first)
    {
      for (int second = 0; second < 3; ++second)
      {
        const std::string name = std::string("BM_AIStrength/") + STRENGTH_SCENARIOS[scenario].name + "/" +
                                 DIFFICULTY_NAMES[first] + "_vs_" + DIFFICULTY_NAMES[second];
        benchmark::RegisterBenchmark(name.c_str(), BM_AIStrength, scenario, first, second)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
      }
    }
  }
  benchmark::RegisterBenchmark("BM_AIStrengthSummary", BM_AIStrengthSummary)->Iterations(1);
  return true;
}();

} // namespace

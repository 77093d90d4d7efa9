// The whole battle between computer sides on the ridge skirmish, headless, from its start to the end
// its script gives it: simulated steps per second, and simulated time against real time at the
// normal game speed of six steps a second (the goal is at least 200 times real time).
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/game/utils/JsonTestSupport.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

constexpr double STEPS_PER_REAL_SECOND = 6.0;
constexpr int64_t FRAME_CAP = 400000;

std::string bundleRoot()
{
  return std::string(TARVEL_BUNDLE_DIR) + "/";
}

void BM_ComputerBattleToItsEnd(benchmark::State& state)
{
  logger_initConsoleLogger(stderr);
  logger_setLevel(LOG_LEVEL_ERROR);
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", bundleRoot()};
  z2d::utils::testing::SharedFiles files;
  core::testing::WritableFolder folder;
  core::Config config;
  if (!core::GameRoot::searchBundle(bundleRoot()))
  {
    state.SkipWithError("no file service");
    return;
  }
  int64_t steps = 0;
  int64_t turns = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    auto battle = std::make_unique<battletest::ComputerBattle>(config);
    if (!battle->start(bundleRoot() + battletest::RIDGE, "20261214"))
    {
      state.SkipWithError("the scenario did not start");
      return;
    }
    state.ResumeTiming();
    if (!battle->playToEnd(FRAME_CAP))
    {
      state.SkipWithError("the battle did not end");
      return;
    }
    state.PauseTiming();
    steps += battle->frames();
    turns += battle->counter()->gameTurn;
    battle.reset();
    state.ResumeTiming();
  }
  state.counters["steps"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
  state.counters["game_turns"] =
      benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kAvgIterations);
  state.counters["steps_per_second"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  // Simulated seconds per real second: the factor against real time at normal speed.
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(steps) / STEPS_PER_REAL_SECOND, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComputerBattleToItsEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

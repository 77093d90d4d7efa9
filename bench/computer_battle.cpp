// The whole battle between computer sides on the ridge skirmish, headless, from its start to the end
// its script gives it: simulated steps per second, and simulated time against real time at the
// normal game speed of six steps a second (the goal is at least 200 times real time). The same for
// the large battle, with the longest single step (a computer side's decision runs within one step,
// so it bounds the longest decision), and the peak resident size of the large battle against the
// ridge skirmish's in the same run.
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/game/utils/JsonTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

namespace
{

constexpr double STEPS_PER_REAL_SECOND = 6.0;
constexpr int64_t FRAME_CAP = 400000;

std::string bundleRoot()
{
  return std::string(TARVEL_BUNDLE_DIR) + "/";
}

// Errors only on the console, the sample mod as the bundle, shared files, a writable folder and the
// settings, for as long as one benchmark runs.
struct BenchGame
{
  BenchGame()
  {
    logger_initConsoleLogger(stderr);
    logger_setLevel(LOG_LEVEL_ERROR);
    ready = core::GameRoot::searchBundle(bundleRoot());
  }
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", bundleRoot()};
  z2d::utils::testing::SharedFiles files;
  core::testing::WritableFolder folder;
  core::Config config;
  bool ready = false;
};

void BM_ComputerBattleToItsEnd(benchmark::State& state)
{
  BenchGame game;
  if (!game.ready)
  {
    state.SkipWithError("no file service");
    return;
  }
  int64_t steps = 0;
  int64_t turns = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    auto battle = std::make_unique<battletest::ComputerBattle>(game.config);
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

const std::string LARGE_BATTLE = "data/scenarios/pack-battles/marchfeld/state.json";

// The process's resident size now, in MiB; 0 where /proc does not tell.
double residentMiB()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
  {
    if (line.rfind("VmRSS:", 0) == 0)
    {
      return std::stod(line.substr(6)) / 1024.0;
    }
  }
  return 0.0;
}

struct BattleRun
{
  bool ended = false;
  int64_t steps = 0;
  int32_t turns = 0;
  double seconds = 0.0;
  // Processor time of the process over the battle: on a shared machine the wall clock also counts
  // the time others' work held the processor.
  double cpuSeconds = 0.0;
  double longestStepMs = 0.0;
  double peakMiB = 0.0;
};

// Plays one battle between computer sides at Standard to its end, step by step, timing each step
// and sampling the resident size every hundred steps.
BattleRun playTimed(core::Config& config, const std::string& scenario)
{
  using Clock = std::chrono::steady_clock;
  BattleRun run;
  state::StartSetup setup;
  setup.aiSides = {0u, 1u};
  setup.aiDifficulties = {{0u, 1u}, {1u, 1u}};
  auto battle = std::make_unique<battletest::ComputerBattle>(config);
  if (!battle->start(bundleRoot() + scenario, "20261214", setup))
  {
    return run;
  }
  run.peakMiB = residentMiB();
  const Clock::time_point start = Clock::now();
  const std::clock_t cpuStart = std::clock();
  while (battle->frames() < 4 * FRAME_CAP)
  {
    const Clock::time_point before = Clock::now();
    if (battle->playToEnd(battle->frames() + 1))
    {
      run.ended = true;
      break;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
    run.longestStepMs = std::max(run.longestStepMs, ms);
    if (battle->frames() % 100 == 0)
    {
      run.peakMiB = std::max(run.peakMiB, residentMiB());
    }
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  run.peakMiB = std::max(run.peakMiB, residentMiB());
  run.steps = battle->frames();
  run.turns = battle->counter() != nullptr ? battle->counter()->gameTurn : 0;
  return run;
}

// The large battle, once: steps per second, times real time, the longest step, and its peak resident
// size against the ridge skirmish's, both measured in this run.
void BM_LargeBattleToItsEnd(benchmark::State& state)
{
  BenchGame game;
  if (!game.ready)
  {
    state.SkipWithError("no file service");
    return;
  }
  BattleRun ridge;
  BattleRun large;
  for (auto _ : state)
  {
    ridge = playTimed(game.config, battletest::RIDGE);
    large = playTimed(game.config, LARGE_BATTLE);
  }
  if (!ridge.ended || !large.ended)
  {
    state.SkipWithError("a battle did not end");
    return;
  }
  const auto steps = static_cast<double>(large.steps);
  state.counters["steps"] = steps;
  state.counters["game_turns"] = large.turns;
  state.counters["steps_per_second"] = steps / large.seconds;
  state.counters["x_real_time"] = steps / STEPS_PER_REAL_SECOND / large.seconds;
  state.counters["x_real_time_cpu"] = steps / STEPS_PER_REAL_SECOND / large.cpuSeconds;
  state.counters["longest_step_ms"] = large.longestStepMs;
  state.counters["ridge_longest_step_ms"] = ridge.longestStepMs;
  state.counters["peak_MiB"] = large.peakMiB;
  state.counters["ridge_peak_MiB"] = ridge.peakMiB;
  state.counters["peak_vs_ridge"] = ridge.peakMiB > 0.0 ? large.peakMiB / ridge.peakMiB : 0.0;
}
BENCHMARK(BM_LargeBattleToItsEnd)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

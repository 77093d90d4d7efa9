// How long a player waits for the large battle (the marchfeld): the program is started under the display
// on that scenario, and reports the time from the start of the scenario's loading (the moment a player
// presses play) to the battle's first frame; each run is measured against loading the same files alone
// in the same run (the scenario's state, world and script, the mod's data, and the sheets, sounds list,
// music, font and windows the battle screen reads, as an open-file trace of one run finds them; the files
// the start-up alone reads are among them, as they are among the program's).
#include "bench/ProgramRun.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace
{

using benchprogram::runProgram;

const std::string kScenario = "data/scenarios/pack-battles/marchfeld/state.json";

void LargeBattleFirstFrame(benchmark::State& state)
{
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0')
  {
    state.SkipWithError("no display (run under Xvfb)");
    return;
  }
  if (!benchprogram::hasTracer())
  {
    state.SkipWithError("strace is needed to find the files the battle reads");
    return;
  }
  const std::string shot = std::filesystem::temp_directory_path() / "tarvel-bench-battle-start.png";
  const std::string arguments = "--scenario " + kScenario + " --screenshot '" + shot + "' --frames 1";
  static const std::regex firstFrame(R"(the battle's first frame after (\d+) ms of loading)");
  // One traced run finds the files the battle reads (and warms the file cache for both sides).
  const std::string trace = std::filesystem::temp_directory_path() / "tarvel-bench-battle-start.trace";
  runProgram(display, arguments, trace);
  const std::vector<std::string> files = benchprogram::filesOpened(trace);
  std::filesystem::remove(trace);
  if (files.empty())
  {
    state.SkipWithError("the traced run read no file of the bundle");
    return;
  }
  double total = 0.0;
  double alone = 0.0;
  std::size_t bytes = 0;
  for (auto _ : state)
  {
    const std::string log = runProgram(display, arguments);
    std::smatch match;
    if (!std::regex_search(log, match, firstFrame))
    {
      state.SkipWithError("the program did not report the battle's first frame");
      return;
    }
    const double ms = std::stod(match[1]);
    total += ms;
    state.SetIterationTime(ms / 1000.0);
    bool loaded = false;
    alone += benchprogram::loadFilesAlone(files, loaded, bytes);
    if (!loaded)
    {
      state.SkipWithError("a file the battle read could not be loaded alone");
      return;
    }
  }
  std::filesystem::remove(shot);
  const double mean = total / static_cast<double>(state.iterations());
  const double aloneMean = alone / static_cast<double>(state.iterations());
  state.counters["battle_ms"] = mean;
  state.counters["files_alone_ms"] = aloneMean;
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["file_kb"] = static_cast<double>(bytes) / 1024.0;
  state.counters["of_files_alone"] = mean / aloneMean;
  state.SetLabel(std::to_string(mean / aloneMean) + "x loading its " + std::to_string(files.size()) +
                 " files alone");
}
BENCHMARK(LargeBattleFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

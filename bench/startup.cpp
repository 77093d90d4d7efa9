// How long a player waits for the start menu: the program is started under the display, with a home of
// its own, and reports the time from its process start to the start menu's first frame; each run is
// measured against a floor of 3,000 ms (the wait that still feels immediate on this kind of machine),
// against loading the same files alone in the same run (the settings, the start-up file, the mod's data,
// the sheets, font and window the start menu reads, as an open-file trace of one run finds them), and
// against the same program run with no display at all, which loads its libraries and settings and ends
// (the part of the wait that is only the process starting).
#include "bench/ProgramRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace
{

constexpr double kFloorMs = 3000.0;

using benchprogram::runProgram;

void StartMenuFirstFrame(benchmark::State& state)
{
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0')
  {
    state.SkipWithError("no display (run under Xvfb)");
    return;
  }
  const std::string shot = std::filesystem::temp_directory_path() / "tarvel-bench-startup.png";
  static const std::regex firstFrame(R"(the start menu's first frame after (\d+) ms)");
  // One traced run finds the files the start-up reads (and warms the file cache for both sides).
  if (!benchprogram::hasTracer())
  {
    state.SkipWithError("strace is needed to find the files the start-up reads");
    return;
  }
  const std::string trace = std::filesystem::temp_directory_path() / "tarvel-bench-startup.trace";
  runProgram(display, "--screenshot '" + shot + "' --frames 1", trace);
  const std::vector<std::string> files = benchprogram::filesOpened(trace);
  std::filesystem::remove(trace);
  if (files.empty())
  {
    state.SkipWithError("the traced run read no file of the bundle");
    return;
  }
  double total = 0.0;
  double bare = 0.0;
  double alone = 0.0;
  std::size_t bytes = 0;
  for (auto _ : state)
  {
    const std::string log = runProgram(display, "--screenshot '" + shot + "' --frames 1");
    std::smatch match;
    if (!std::regex_search(log, match, firstFrame))
    {
      state.SkipWithError("the program did not report the start menu's first frame");
      return;
    }
    const double ms = std::stod(match[1]);
    total += ms;
    state.SetIterationTime(ms / 1000.0);
    // The same program without a display: process start, settings and start-up file, then its end.
    const auto begin = std::chrono::steady_clock::now();
    runProgram("", "");
    bare += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    // The same files loaded alone.
    bool loaded = false;
    alone += benchprogram::loadFilesAlone(files, loaded, bytes);
    if (!loaded)
    {
      state.SkipWithError("a file the start-up read could not be loaded alone");
      return;
    }
  }
  std::filesystem::remove(shot);
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["start_menu_ms"] = mean;
  state.counters["floor_ms"] = kFloorMs;
  state.counters["of_floor"] = mean / kFloorMs;
  state.counters["without_display_ms"] = bare / static_cast<double>(state.iterations());
  const double aloneMean = alone / static_cast<double>(state.iterations());
  state.counters["files_alone_ms"] = aloneMean;
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["file_kb"] = static_cast<double>(bytes) / 1024.0;
  state.counters["of_files_alone"] = mean / aloneMean;
  state.SetLabel(std::string(mean <= kFloorMs ? "within the 3000 ms floor" : "over the 3000 ms floor") +
                 "; " + std::to_string(mean / aloneMean) + "x loading its " + std::to_string(files.size()) +
                 " files alone");
}
BENCHMARK(StartMenuFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

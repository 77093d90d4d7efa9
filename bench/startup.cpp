// How long a player waits for the start menu: the program is started under the display, with a home of
// its own, and reports the time from its process start to the start menu's first frame; each run is
// measured against a floor of 3,000 ms (the wait that still feels immediate on this kind of machine),
// and against the same program run with no display at all, which loads its libraries and settings and
// ends (the part of the wait that is only the process starting).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace
{

constexpr double kFloorMs = 3000.0;

std::string readText(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program once; its log.
std::string runProgram(const std::string& display, const std::string& arguments)
{
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("tarvel-bench-startup-" + std::to_string(getpid()));
  std::filesystem::remove_all(home);
  const std::filesystem::path library = home / "share" / "Tarvel2D" / "Library";
  std::filesystem::create_directories(library);
  std::ofstream(library / "config.json") << R"({"screen-res": "1024x768", "full-screen": "0"})";
  const std::string log = (home / "run.log").string();
  const std::string command = "env DISPLAY='" + display + "' HOME='" + home.string() + "' XDG_DATA_HOME='" +
                              (home / "share").string() + "' BUNDLE_DIR='" + std::string(TARVEL_BUNDLE_DIR) +
                              "/' " + "ALSOFT_DRIVERS=null timeout 120 '" TARVEL_PROGRAM "' " + arguments +
                              " > '" + log + "' 2>&1";
  const int status = std::system(command.c_str());
  (void)status;
  std::string text = readText(log);
  std::filesystem::remove_all(home);
  return text;
}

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
  double total = 0.0;
  double bare = 0.0;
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
  }
  std::filesystem::remove(shot);
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["start_menu_ms"] = mean;
  state.counters["floor_ms"] = kFloorMs;
  state.counters["of_floor"] = mean / kFloorMs;
  state.counters["without_display_ms"] = bare / static_cast<double>(state.iterations());
  state.SetLabel(mean <= kFloorMs ? "within the 3000 ms floor" : "over the 3000 ms floor");
}
BENCHMARK(StartMenuFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

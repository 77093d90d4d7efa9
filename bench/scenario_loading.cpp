// Loading each sample scenario with its mod (map, entities, blueprints, weapons, behaviour trees)
// through the state reader, against RapidJSON alone reading and parsing the same files into documents,
// timed alternately in one benchmark per scenario. The ratio counter is the figure to watch; the goal
// is at most 2. The large battle (the marchfeld) is the largest scenario by far.
#include "game/state/ContentHash.h"
#include "tests/game/state/LoadedGame.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

const char* const SCENARIOS[] = {
    "data/scenarios/pack-battles/marchfeld/state.json",  "data/scenarios/campaign-danube/crossing/state.json",
    "data/scenarios/campaign-danube/village/state.json", "data/scenarios/pack-skirmishes/depot/state.json",
    "data/scenarios/pack-skirmishes/orchard/state.json", "data/scenarios/pack-skirmishes/outpost/state.json",
    "data/scenarios/pack-skirmishes/ridge/state.json",
};

statetest::SampleModBundle& sharedBundle()
{
  static statetest::SampleModBundle bundle;
  return bundle;
}

// The files that loading the scenario reads: the ones its content hash lists.
std::vector<std::string> scenarioFiles(const std::string& scenario)
{
  sharedBundle();
  std::vector<std::string> files;
  const state::ContentHash reached(scenario);
  for (const state::ContentHashEntry& entry : reached.entries())
  {
    if (entry.path.size() > 5 && entry.path.compare(entry.path.size() - 5, 5, ".json") == 0)
    {
      files.push_back(statetest::SampleModBundle::root() + entry.path);
    }
  }
  return files;
}

size_t parseWithRapidJson(const std::vector<std::string>& files)
{
  size_t members = 0;
  for (const std::string& file : files)
  {
    // Read in one piece, as the file service reads a file: a floor that read it a character at a
    // time would flatter the loader.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    std::string text(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    members += document.IsObject() ? document.MemberCount() : 0;
  }
  return members;
}

// A fresh game each time: every blueprint, weapon and tree is read anew, as on a real first load. Only
// the load is timed: building the game's services beforehand reads files the other side does not
// parse (the art catalogue, the data packs, the transporters), and tearing the battle down afterwards
// is not loading. RapidJSON's parse of the same files follows each load.
void LoadScenarioWithItsMod(benchmark::State& state, const std::string& scenario)
{
  statetest::SampleModBundle& bundle = sharedBundle();
  const std::string path = statetest::SampleModBundle::root() + scenario;
  const std::vector<std::string> files = scenarioFiles(scenario);
  double loadSeconds = 0;
  double parseSeconds = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    auto game = std::make_unique<statetest::LoadedGame>(bundle);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = game->load(path);
    const auto middle = std::chrono::steady_clock::now();
    const size_t members = parseWithRapidJson(files);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(members);
    loadSeconds += std::chrono::duration<double>(middle - start).count();
    parseSeconds += std::chrono::duration<double>(end - middle).count();
    state.PauseTiming();
    if (!loaded)
    {
      state.SkipWithError("the scenario did not load");
      return;
    }
    state.counters["entities"] = static_cast<double>(game->store.componentMap(components::Allegiance).size());
    game.reset();
    state.ResumeTiming();
  }
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["load_ms"] = 1000.0 * loadSeconds / static_cast<double>(state.iterations());
  state.counters["rapidjson_ms"] = 1000.0 * parseSeconds / static_cast<double>(state.iterations());
  state.counters["ratio"] = loadSeconds / parseSeconds;
  state.counters["goal"] = 2;
}

// One benchmark per scenario, named by its pack and folder.
const bool registered = []
{
  for (const char* scenario : SCENARIOS)
  {
    const std::string path(scenario);
    const size_t folderEnd = path.rfind('/');
    const size_t packStart = path.rfind('/', path.rfind('/', folderEnd - 1) - 1) + 1;
    benchmark::RegisterBenchmark(
        ("LoadScenarioWithItsMod/" + path.substr(packStart, folderEnd - packStart)).c_str(),
        [path](benchmark::State& state) { LoadScenarioWithItsMod(state, path); })
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

} // namespace

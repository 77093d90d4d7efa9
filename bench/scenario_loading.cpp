// Loading the largest sample scenario with its mod (map, entities, blueprints, weapons, behaviour
// trees) through the state reader, against RapidJSON alone reading and parsing the same files into
// documents. The ratio of the two is the figure to watch; the target is at most 2.
#include "game/state/ContentHash.h"
#include "tests/game/state/LoadedGame.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

const std::string SCENARIO = "data/scenarios/campaign-danube/crossing/state.json";

statetest::SampleModBundle& sharedBundle()
{
  static statetest::SampleModBundle bundle;
  return bundle;
}

// The files that loading the scenario reads: the ones its content hash lists.
std::vector<std::string> scenarioFiles()
{
  sharedBundle();
  std::vector<std::string> files;
  const state::ContentHash reached(SCENARIO);
  for (const state::ContentHashEntry& entry : reached.entries())
  {
    if (entry.path.size() > 5 && entry.path.compare(entry.path.size() - 5, 5, ".json") == 0)
    {
      files.push_back(statetest::SampleModBundle::root() + entry.path);
    }
  }
  return files;
}

// A fresh game each time: every blueprint, weapon and tree is read anew, as on a real first load. Only
// the load is timed: building the game's services beforehand reads files the other side does not
// parse (the art catalogue, the data packs, the transporters), and tearing the battle down afterwards
// is not loading.
void LoadScenarioWithItsMod(benchmark::State& state)
{
  statetest::SampleModBundle& bundle = sharedBundle();
  const std::string path = statetest::SampleModBundle::root() + SCENARIO;
  for (auto _ : state)
  {
    state.PauseTiming();
    auto game = std::make_unique<statetest::LoadedGame>(bundle);
    state.ResumeTiming();
    const bool loaded = game->load(path);
    benchmark::DoNotOptimize(loaded);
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
}
BENCHMARK(LoadScenarioWithItsMod)->Unit(benchmark::kMillisecond);

void ParseTheSameFilesWithRapidJson(benchmark::State& state)
{
  const std::vector<std::string> files = scenarioFiles();
  state.counters["files"] = static_cast<double>(files.size());
  for (auto _ : state)
  {
    size_t members = 0;
    for (const std::string& file : files)
    {
      std::ifstream in(file, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      rapidjson::Document document;
      document.Parse(text.c_str(), text.size());
      members += document.IsObject() ? document.MemberCount() : 0;
    }
    benchmark::DoNotOptimize(members);
  }
}
BENCHMARK(ParseTheSameFilesWithRapidJson)->Unit(benchmark::kMillisecond);

} // namespace

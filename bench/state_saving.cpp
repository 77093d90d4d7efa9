// Saving a running game: the saved-state text of a battle grown to 1,000 entities and its
// compressed network form, against RapidJSON alone writing the same document; and the size of the
// largest sample scenario's network state against the 1,048,576-byte limit of a state.
#include "game/replay/CompressedState.h"
#include "tests/game/state/LoadedGame.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <memory>
#include <string>

namespace
{

const std::string SCENARIO = "data/scenarios/campaign-danube/crossing/state.json";
constexpr size_t ENTITIES = 1000;

statetest::SampleModBundle& sharedBundle()
{
  static statetest::SampleModBundle bundle;
  return bundle;
}

// The sample battle in the game as the composition root builds it, played by two network users.
struct Battle
{
  Battle() : game(sharedBundle())
  {
    loaded = game.load(statetest::SampleModBundle::root() + SCENARIO);
    if (loaded)
    {
      game.services.players.setUpGame(*game.world, {}, {{0, "ann"}, {1, "bob"}}, "bench");
    }
  }
  ~Battle() { game.services.players.gameClosed(); }

  // Copies of the first unit until the store holds the count of entities.
  void growTo(size_t count)
  {
    const uint32_t model = game.store.componentMap(components::Allegiance).begin()->first;
    size_t entities = 0;
    for (uint32_t type = 0; type < components::COUNT; ++type)
    {
      entities =
          std::max(entities, game.store.componentMap(static_cast<components::ComponentType>(type)).size());
    }
    for (; entities < count; ++entities)
    {
      const uint32_t id = game.store.createEntity();
      for (uint32_t type = 0; type < components::COUNT; ++type)
      {
        const auto componentType = static_cast<components::ComponentType>(type);
        if (const components::Component* component = game.store.getComponent(model, componentType))
        {
          game.store.addComponent(component->clone(), id);
        }
      }
      game.store.setBlueprint(id, game.store.blueprintOf(model));
    }
  }

  std::string text() const { return game.services.stateWriter.text(SCENARIO, "world.json", ""); }

  statetest::LoadedGame game;
  bool loaded = false;
};

Battle& grownBattle()
{
  static Battle battle;
  static const bool grown = []
  {
    battle.growTo(ENTITIES);
    return true;
  }();
  (void)grown;
  return battle;
}

// The state writer and RapidJSON's writer on the same document (parsed from the state's text once),
// timed alternately so that the ratio counter compares like with like; the goal is at most 3.
void SaveStateOf1000Entities(benchmark::State& state)
{
  Battle& battle = grownBattle();
  if (!battle.loaded)
  {
    state.SkipWithError("the scenario did not load");
    return;
  }
  rapidjson::Document document;
  const std::string parsed = battle.text();
  document.Parse(parsed.c_str());
  size_t bytes = 0;
  double writerSeconds = 0;
  double baselineSeconds = 0;
  for (auto _ : state)
  {
    const auto start = std::chrono::steady_clock::now();
    {
      const std::string text = battle.text();
      bytes = text.size();
      benchmark::DoNotOptimize(text.data());
    }
    const auto middle = std::chrono::steady_clock::now();
    {
      rapidjson::StringBuffer buffer;
      rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
      document.Accept(writer);
      benchmark::DoNotOptimize(buffer.GetString());
    }
    const auto end = std::chrono::steady_clock::now();
    writerSeconds += std::chrono::duration<double>(middle - start).count();
    baselineSeconds += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["text_bytes"] = static_cast<double>(bytes);
  state.counters["writer_ms"] = 1000.0 * writerSeconds / static_cast<double>(state.iterations());
  state.counters["rapidjson_ms"] = 1000.0 * baselineSeconds / static_cast<double>(state.iterations());
  state.counters["ratio"] = writerSeconds / baselineSeconds;
  state.counters["goal"] = 3;
}
BENCHMARK(SaveStateOf1000Entities)->Unit(benchmark::kMillisecond);

void SaveCompressedStateOf1000Entities(benchmark::State& state)
{
  Battle& battle = grownBattle();
  size_t bytes = 0;
  for (auto _ : state)
  {
    const auto compressed = state::compressState(battle.text());
    bytes = compressed ? compressed->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(SaveCompressedStateOf1000Entities)->Unit(benchmark::kMillisecond);

// The baseline alone: RapidJSON writing the same document from a parsed tree into its buffer.
void RapidJsonWritesTheSameDocument(benchmark::State& state)
{
  rapidjson::Document document;
  const std::string text = grownBattle().text();
  document.Parse(text.c_str());
  for (auto _ : state)
  {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
}
BENCHMARK(RapidJsonWritesTheSameDocument)->Unit(benchmark::kMillisecond);

// The largest sample scenario as a network state, against the limit a state may not exceed.
void NetworkStateOfTheLargestScenario(benchmark::State& state)
{
  Battle battle;
  size_t text = 0;
  size_t file = 0;
  for (auto _ : state)
  {
    const std::string saved = battle.text();
    const auto compressed = state::compressState(saved);
    text = saved.size();
    file = compressed ? compressed->size() : 0;
  }
  state.counters["text_bytes"] = static_cast<double>(text);
  state.counters["file_bytes"] = static_cast<double>(file);
  state.counters["text_of_limit"] = static_cast<double>(text) / static_cast<double>(state::MAX_STATE_LENGTH);
}
BENCHMARK(NetworkStateOfTheLargestScenario)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// Trigger scripts: one StartTurn through a global script of 50 triggers whose condition walks 500
// units, against the same 50 walks made directly (the script's own cost is the difference); and
// reading a 2,000-line script, against the budget of one millisecond per 100 lines.

#include "engine/device/FileUtilsApple.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/ScriptComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/EventManager.h"
#include "game/scripting/QueryManager.h"
#include "game/scripting/Script.h"
#include "game/state/EntityFactory.h"
#include "game/state/EntityManager.h"
#include "game/systems/SystemManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

// An even split gives each side 250 units, exactly what the trigger condition asks of side 0. With
// fewer units the condition fails and no action runs.
constexpr int unitCount = 500;
constexpr int triggerCount = 50;

// The stream is a temporary, closed at the end of its statement, so the whole text is on disk
// before the path is returned.
std::string writeFile(const std::filesystem::path& path, const std::string& text)
{
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return path.string();
}

// A world of 500 units split between two sides, with the turn counter and the ScriptUI record.
struct World
{
  World()
  {
    // Static, so the logger is set up once although each benchmark call builds a new world.
    static const bool logging = [] { return logger_initConsoleLogger(stderr) == 1; }();
    (void)logging;
    engine::FileUtilsApple::installShared();
    const uint32_t world = store.createEntity();
    auto counter = std::make_unique<components::TurnCounterComponent>();
    counter->state = 1;
    store.addComponent(std::move(counter), world);
    store.addComponent(std::make_unique<components::ScriptComponent>(), world);
    for (int i = 0; i < unitCount; ++i)
    {
      const uint32_t unit = store.createEntity();
      auto side = std::make_unique<components::AllegianceComponent>();
      side->side = static_cast<uint32_t>(i % 2);
      store.addComponent(std::move(side), unit);
      auto strength = std::make_unique<components::HitPointsComponent>();
      strength->current = 10;
      store.addComponent(std::move(strength), unit);
    }
    // The query and the command capture this, so a world must stay where it was built and outlive
    // every script run against it.
    queries.addQuery("countUnitsOfSide",
                     scripting::QueryCallableU([this](uint32_t side) { return count(side); }));
    // The action only counts its runs: it adds next to nothing to the time and lets the benchmark
    // check that the triggers fired.
    commands.registerCommand(
        "reinforce", [this] { ++actionsRun; }, "", nullptr);
  }

  // Units of the side: the walk that a unit-counting query makes.
  float count(uint32_t side) const
  {
    // Walks the hit points and looks up each entity's allegiance by id; an entity without one is
    // passed over. The cast relies on the allegiance map holding only allegiance components.
    const auto& allegiances = store.componentMap(components::Allegiance);
    int n = 0;
    for (const auto& [id, strength] : store.componentMap(components::HitPoints))
    {
      auto found = allegiances.find(id);
      if (found != allegiances.end() &&
          static_cast<const components::AllegianceComponent&>(*found->second).side == side)
        ++n;
    }
    return static_cast<float>(n);
  }

  // The order of these members matters: the store is built from the two above it, and the commands
  // from the queries.
  systems::SystemManager systemManager;
  state::EntityFactory entityFactory;
  state::EntityManager store{systemManager, entityFactory};
  scripting::QueryManager queries;
  scripting::CommandManager commands{queries};
  scripting::EventManager bus;
  int actionsRun = 0;
};

// The process id keeps concurrent runs apart. Benchmarks within one process share the folder, so
// each writes its own files before reading and removes the folder at its end.
std::filesystem::path benchFolder()
{
  return std::filesystem::temp_directory_path() / ("tarvel_bench_scripts_" + std::to_string(getpid()));
}

void StartTurnThroughTheScript(benchmark::State& state)
{
  const std::filesystem::path folder = benchFolder();
  std::string global;
  // Both sides of the && are evaluated because the first holds with 250 units, so one StartTurn
  // makes 50 x 2 = 100 walks over 500 units.
  for (int i = 0; i < triggerCount; ++i)
    global +=
        "trigger(\"T" + std::to_string(i) +
        "\", StartTurn) {\n  conditions = { return countUnitsOfSide(0) >= 250 && countUnitsOfSide(1) > 0; }\n"
        "  actions = { reinforce(); }\n}\n";
  writeFile(folder / "bundle/data/scripts/global.script", global);
  const std::string own = writeFile(folder / "scenario.script", "// no triggers of its own\n");
  // The global script lies under this folder, so both the file and the variable must be in place
  // before the script object is built.
  setenv("BUNDLE_DIR", (folder / "bundle").c_str(), 1);

  World world;
  scripting::Script script(own, world.commands, world.queries, world.store, "scenario.script");
  // The scenario's own file holds only a comment, so finding exactly 50 StartTurn triggers shows
  // that the global script was read.
  if (script.error() != nullptr || script.triggersFor(scripting::events::StartTurn).size() != triggerCount)
  {
    state.SkipWithError("the benchmark script did not read");
    return;
  }
  world.bus.setScriptSink(&script);
  const scripting::EventData startTurn(scripting::events::StartTurn);
  for (auto _ : state)
    world.bus.raise(startTurn);
  // The world is new in each call, so the count starts at zero: 1,000 iterations must give 50,000
  // actions. A trigger that fired only once, or a condition that failed, would make the timing
  // meaningless.
  if (world.actionsRun != static_cast<int>(state.iterations()) * triggerCount)
    state.SkipWithError("not every trigger ran its action");
  // The bus holds a plain pointer to the script, which is destroyed before the world that owns the
  // bus, so it is detached first.
  world.bus.setScriptSink(nullptr);
  std::filesystem::remove_all(folder);
}
BENCHMARK(StartTurnThroughTheScript)->Unit(benchmark::kMicrosecond);

// The baseline: the same 100 walks over the units, called directly.
void StartTurnDirectWalks(benchmark::State& state)
{
  World world;
  for (auto _ : state)
  {
    for (int i = 0; i < triggerCount; ++i)
    {
      // The same condition as in the script, with both walks made; the counter gives the results a
      // visible use, so the walks can't be optimised away.
      if (world.count(0) >= 250 && world.count(1) > 0)
        ++world.actionsRun;
    }
    benchmark::DoNotOptimize(world.actionsRun);
  }
}
BENCHMARK(StartTurnDirectWalks)->Unit(benchmark::kMicrosecond);

void ReadTwoThousandLines(benchmark::State& state)
{
  const std::filesystem::path folder = benchFolder();
  std::string text = "// A long scenario script\n";
  int lines = 1;
  for (int i = 0; lines < 2000; ++i)
  {
    text += "trigger(\"Trigger" + std::to_string(i) +
            "\", StartTurn, EntityDestroyed) {\n"
            "  /* objectives of phase " +
            std::to_string(i) +
            " */\n"
            "  conditions = { return countUnitsOfSide(0) - 2 * countUnitsOfSide(1) >= -" +
            std::to_string(i) +
            " && entityID != 7; }\n"
            "  actions = {\n"
            "    setControlText(\"ingame\", \"messageText\", \"Phase " +
            std::to_string(i) +
            " begins\");\n"
            "    setVar(\"phase\", " +
            std::to_string(i) +
            ");\n"
            "    reinforce();\n"
            "  }\n"
            "}\n";
    // Each trigger adds nine lines to the heading line. After 222 triggers the count is 1,999, so
    // one more is written and the text ends at 2,008 lines, the figure the counters use.
    lines += 9;
  }
  const std::string path = writeFile(folder / "long.script", text);
  // An empty global script, replacing any left in the folder, so that the long script is the only
  // one with triggers to read.
  writeFile(folder / "bundle/data/scripts/global.script", "");
  setenv("BUNDLE_DIR", (folder / "bundle").c_str(), 1);

  World world;
  for (auto _ : state)
  {
    // Built and destroyed in every iteration, so the time covers reading the file, parsing it and
    // freeing the result.
    scripting::Script script(path, world.commands, world.queries, world.store, "long.script");
    if (script.error() != nullptr)
    {
      // The message belongs to the script, so it is passed on while the script still exists. The
      // break, unlike a return, still reaches the removal of the folder.
      state.SkipWithError(script.error());
      break;
    }
    benchmark::DoNotOptimize(script.triggers().size());
  }
  // Milliseconds per 100 lines: the budget is 1.
  state.counters["lines"] = lines;
  // The rate divides the value by the elapsed seconds and the inversion turns it over. For 100
  // iterations in 2 s: 100 x 2,008 / 100 x 0.001 = 2.008, over 2 s is 1.004, inverted about 0.996
  // ms.
  state.counters["ms_per_100_lines"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * lines / 100.0 * 1e-3,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  std::filesystem::remove_all(folder);
}
BENCHMARK(ReadTwoThousandLines)->Unit(benchmark::kMillisecond);

} // namespace

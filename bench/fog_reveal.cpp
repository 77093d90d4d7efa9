// What each side sees on a 64 x 48 map with hills and woods: the full rebuild at the start of a turn
// for 100 viewers of range 8 to 10, and the addition when one viewer enters a hex. The baseline is
// the bare line-of-sight walks the rebuild needs (one rule per viewer, every hex within range), so
// the ratio is what the system adds on top of them.
#include "game/components/VisionComponent.h"
#include "game/gamerules/LineOfSight.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/staticmodel/Hex.h"
#include "game/systems/FogOfWarSystem.h"
#include "tests/game/systems/MapGameSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace
{

constexpr int32_t COLUMNS = 64;
constexpr int32_t ROWS = 48;
constexpr int32_t VIEWERS = 100;
constexpr int32_t WOODS = 1;

std::vector<staticmodel::testing::HexValues> hillsAndWoods()
{
  std::mt19937 random(7);
  std::vector<staticmodel::testing::HexValues> hexes(COLUMNS * ROWS);
  for (auto& hex : hexes)
  {
    const uint32_t roll = random() % 100;
    hex.elevation = roll < 15 ? 1 : (roll < 20 ? 2 : 0);
    hex.secondary = roll >= 92 ? WOODS : 0;
  }
  return hexes;
}

class FogBattle
{
public:
  FogBattle() : game(COLUMNS, ROWS, {}, hillsAndWoods())
  {
    std::mt19937 random(11);
    for (uint32_t side : {1u, 2u})
    {
      game.addSide(side, side == 1 ? "red" : "blue");
      game.get<components::SideComponent>(side, components::Side)
          ->visibleHexes.assign(static_cast<std::size_t>(COLUMNS * ROWS), false);
    }
    for (int32_t i = 0; i < VIEWERS; ++i)
    {
      const uint32_t id = 100 + static_cast<uint32_t>(i);
      const int32_t hex = static_cast<int32_t>(random() % static_cast<uint32_t>(COLUMNS * ROWS));
      game.add<components::AllegianceComponent>(id).side = 1 + static_cast<uint32_t>(i % 2);
      auto& vision = game.add<components::VisionComponent>(id);
      vision.range = 8 + i % 3;
      vision.secondRange = i % 4 == 0 ? 2 : -1;
      game.place(id, game.centre(hex));
      viewers.emplace_back(id, hex);
    }
    fog.scenarioLoaded(*game.world);
  }

  // The line-of-sight walks of a rebuild without the system: one rule per viewer, every hex within
  // its range walked.
  int64_t walksAlone()
  {
    const gamerules::HexGrid& grid = game.world->gridGeometry();
    int64_t seen = 0;
    for (const auto& [id, hexIndex] : viewers)
    {
      const auto* vision = game.get<components::VisionComponent>(id, components::Vision);
      gamerules::StandardLineOfSightRule rule{*game.world, game.store, game.positions, false};
      const staticmodel::Hex* from = game.world->hexAt(hexIndex);
      for (const auto& hex : game.world->hexes())
      {
        if (from->distanceTo(hex.get()) <= vision->range &&
            grid.traceLineOfSight(hexIndex, hex->getIndex(), from->getElevation(), hex->getElevation(), rule))
        {
          ++seen;
        }
      }
    }
    return seen;
  }

  systemstest::MapGame game;
  systems::FogOfWarSystem fog{game.events, game.store, game.positions, &game.map.mod()};
  std::vector<std::pair<uint32_t, int32_t>> viewers;
};

using Clock = std::chrono::steady_clock;
double micros(Clock::duration d)
{
  return std::chrono::duration<double, std::micro>(d).count();
}

void RecomputeAgainstBareWalks(benchmark::State& state)
{
  FogBattle battle;
  Clock::duration fogTime{};
  Clock::duration walkTime{};
  for (auto _ : state)
  {
    const Clock::time_point t0 = Clock::now();
    battle.game.events.raise(scripting::EventData(scripting::events::StartTurn));
    const Clock::time_point t1 = Clock::now();
    benchmark::DoNotOptimize(battle.walksAlone());
    const Clock::time_point t2 = Clock::now();
    fogTime += t1 - t0;
    walkTime += t2 - t1;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["recompute_us"] = micros(fogTime) / runs;
  state.counters["bare_walks_us"] = micros(walkTime) / runs;
  state.counters["time_ratio_recompute_to_bare_walks"] = micros(fogTime) / micros(walkTime);
}
BENCHMARK(RecomputeAgainstBareWalks)->Unit(benchmark::kMillisecond);

// One viewer of range 10 stepping back and forth between two neighbouring hexes, each step one
// ChangeHexes; against the same viewer's share of the bare walks.
void RevealPerHexChange(benchmark::State& state)
{
  FogBattle battle;
  battle.game.events.raise(scripting::EventData(scripting::events::StartTurn));
  const auto [viewer, start] = battle.viewers[2];
  const int32_t next = battle.game.world->gridGeometry().neighbourIndex(start, 0) >= 0
                           ? battle.game.world->gridGeometry().neighbourIndex(start, 0)
                           : battle.game.world->gridGeometry().neighbourIndex(start, 3);
  int32_t at = start;
  Clock::duration revealTime{};
  int64_t steps = 0;
  for (auto _ : state)
  {
    const int32_t to = at == start ? next : start;
    battle.game.place(viewer, battle.game.centre(to));
    const Clock::time_point t0 = Clock::now();
    battle.game.events.raise(scripting::EventDataUII(scripting::events::ChangeHexes, viewer, at, to));
    revealTime += Clock::now() - t0;
    at = to;
    ++steps;
  }
  const Clock::time_point t0 = Clock::now();
  benchmark::DoNotOptimize(battle.walksAlone());
  const double perViewerWalks = micros(Clock::now() - t0) / VIEWERS;
  state.counters["reveal_us_per_hex_change"] = micros(revealTime) / static_cast<double>(steps);
  state.counters["time_ratio_reveal_to_one_viewers_bare_walks"] =
      micros(revealTime) / static_cast<double>(steps) / perViewerWalks;
}
BENCHMARK(RevealPerHexChange)->Unit(benchmark::kMicrosecond);

} // namespace

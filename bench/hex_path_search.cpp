// The rules' hex path search (every hex a foot unit can reach this turn) on a 64 x 48 map of open
// ground, woods, marsh, water and slopes, against a plain array-based Dijkstra search over the same
// step costs in the same run. The step costs and the steps that end a move are read once from the
// rules themselves (one step from every hex in every direction), so both searches price a path the
// same; the benchmark stops with an error when they disagree on a reachable hex or its cost.
#include "game/components/MobilityComponent.h"
#include "game/gamerules/HexPathSearch.h"
#include "game/staticmodel/Hex.h"
#include "tests/game/gamerules/MovementRig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <queue>
#include <random>
#include <utility>
#include <vector>

namespace
{

using gamerules::HexPathSearch;
using gamerules::StandardHexPath;

constexpr int32_t kColumns = 64;
constexpr int32_t kRows = 48;
constexpr float kAllowance = 12.0f;
constexpr int kStarts = 40;
// Far beyond any path on the map: a step priced under it ends the move only when the rules say so.
constexpr float kNoLimit = 1.0e6f;

// One reading of the rules' step from a hex in a direction: its cost (negative when refused) and
// whether it ends the move.
struct Step
{
  float cost = -1.0f;
  bool ends = false;
};

class PathField
{
public:
  PathField() : rig(R"("uphillCost": 1, "downhillCost": 0.5)")
  {
    logger_setLevel(LOG_LEVEL_WARNING);
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<rulestest::HexValues> hexes(static_cast<std::size_t>(kColumns * kRows));
    for (rulestest::HexValues& hex : hexes)
    {
      const int p = percent(random);
      hex.terrain = p < 6 ? rulestest::WATER : 0;
      hex.secondary = p >= 6 && p < 26 ? rulestest::LIGHT_WOODS : p >= 26 && p < 31 ? rulestest::MARSH : 0;
      hex.elevation = percent(random) < 30 ? 1 : 0;
    }
    rig.rules.makeWorld(kColumns, kRows, hexes);
    rig.sideRecord(1).visibleHexes.assign(hexes.size(), true);
    rig.sideRecord(2);
    rig.moveInfo.setWorld(rig.rules.world.get());
    mover = rig.unit(0, 1, "foot");
    mobility = &rig.rules.add<components::MobilityComponent>(mover);
    distances = std::make_unique<gamerules::EnemyDistanceMap>(rig.rules.store, *rig.rules.world, 1);
    const auto table = rig.rules.mod->hexSideTerrains().interpenetrationTypes();
    std::copy(table.begin(), table.end(), sideTypes.begin());
    readSteps();
  }

  std::shared_ptr<HexPathSearch> search(float allowance)
  {
    auto search = std::make_shared<HexPathSearch>(
        &rig.land, *rig.rules.world, &rig.sideRecord(1), mobility, rig.type("foot"), distances.get(), 1u,
        rig.rules.mod->uphillCost(), rig.rules.mod->downhillCost(), 0, nullptr, 3, 1, nullptr, nullptr, false,
        sideTypes, nullptr);
    search->allowance = allowance;
    search->mover = mover;
    return search;
  }

  HexPathSearch::PathTable reachable(int32_t from)
  {
    const std::shared_ptr<HexPathSearch> s = search(kAllowance);
    return s->reachablePaths(std::make_shared<StandardHexPath>(from, s), *rig.rules.world);
  }

  // The cheapest cost of every hex reachable from the start within the allowance (infinity for the
  // others), under the rules' allowance: the first step is always allowed, a step that reaches the
  // allowance or that the rules make final ends the move.
  void dijkstra(int32_t start, std::vector<float>& best, std::vector<uint8_t>& ended) const
  {
    const std::size_t count = static_cast<std::size_t>(kColumns * kRows);
    best.assign(count, std::numeric_limits<float>::infinity());
    ended.assign(count, 0);
    using Entry = std::pair<float, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    best[static_cast<std::size_t>(start)] = 0.0f;
    open.emplace(0.0f, start);
    while (!open.empty())
    {
      const auto [cost, hex] = open.top();
      open.pop();
      if (cost > best[static_cast<std::size_t>(hex)] || ended[static_cast<std::size_t>(hex)] != 0)
      {
        continue;
      }
      for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
      {
        const int32_t next = neighbours_[static_cast<std::size_t>(hex * 6 + d)];
        const Step& step = steps_[static_cast<std::size_t>(hex * 6 + d)];
        if (next < 0 || step.cost < 0.0f)
        {
          continue;
        }
        const float reached = cost + step.cost;
        if (!(reached <= kAllowance || hex == start) || !(reached < best[static_cast<std::size_t>(next)]))
        {
          continue;
        }
        best[static_cast<std::size_t>(next)] = reached;
        ended[static_cast<std::size_t>(next)] = step.ends || kAllowance <= reached ? 1 : 0;
        open.emplace(reached, next);
      }
    }
  }

  rulestest::MovementRig rig;
  uint32_t mover = 0;
  components::MobilityComponent* mobility = nullptr;
  std::unique_ptr<gamerules::EnemyDistanceMap> distances;
  HexPathSearch::HexSideTypes sideTypes{};

private:
  // One step from a fresh start path on every hex in every direction, with no allowance to reach.
  void readSteps()
  {
    const std::shared_ptr<HexPathSearch> unlimited = search(kNoLimit);
    const staticmodel::World& world = *rig.rules.world;
    for (int32_t hex = 0; hex < world.hexCount(); ++hex)
    {
      const auto start = std::make_shared<StandardHexPath>(hex, unlimited);
      for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
      {
        const staticmodel::Hex* n = world.hexAt(hex)->getNeighbour(d);
        neighbours_.push_back(n != nullptr ? n->getIndex() : -1);
        const std::shared_ptr<StandardHexPath> next = n != nullptr ? start->extend(n->getIndex()) : nullptr;
        steps_.push_back(next ? Step{next->cost(), next->ends()} : Step{});
      }
    }
  }

  std::vector<int32_t> neighbours_;
  std::vector<Step> steps_;
};

void ReachableHexesAgainstDijkstra(benchmark::State& state)
{
  logger_initConsoleLogger(stderr);
  PathField field;
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> anyHex(0, kColumns * kRows - 1);
  std::vector<int32_t> starts;
  while (static_cast<int>(starts.size()) < kStarts)
  {
    const int32_t hex = anyHex(random);
    if (field.rig.rules.world->hexAt(hex)->getTerrainId() != rulestest::WATER)
    {
      starts.push_back(hex);
    }
  }

  // Both searches must agree before their times mean anything.
  std::vector<float> best;
  std::vector<uint8_t> ended;
  double reachedHexes = 0.0;
  for (int32_t start : starts)
  {
    const HexPathSearch::PathTable table = field.reachable(start);
    field.dijkstra(start, best, ended);
    std::size_t found = 0;
    for (std::size_t hex = 0; hex < best.size(); ++hex)
    {
      if (static_cast<int32_t>(hex) == start || best[hex] == std::numeric_limits<float>::infinity())
      {
        continue;
      }
      ++found;
      const auto path = table.find(static_cast<int32_t>(hex));
      if (path == table.end() || path->second->cost() != best[hex])
      {
        state.SkipWithError("the rules' search and the baseline disagree on a reachable hex");
        return;
      }
    }
    if (found != table.size())
    {
      state.SkipWithError("the rules' search reaches hexes the baseline does not");
      return;
    }
    reachedHexes += static_cast<double>(found);
  }

  using Clock = std::chrono::steady_clock;
  Clock::duration searchTime{};
  Clock::duration dijkstraTime{};
  for (auto _ : state)
  {
    for (int32_t start : starts)
    {
      const Clock::time_point t0 = Clock::now();
      const HexPathSearch::PathTable table = field.reachable(start);
      benchmark::DoNotOptimize(table.size());
      const Clock::time_point t1 = Clock::now();
      field.dijkstra(start, best, ended);
      benchmark::DoNotOptimize(best.data());
      const Clock::time_point t2 = Clock::now();
      searchTime += t1 - t0;
      dijkstraTime += t2 - t1;
    }
  }
  const double searches = static_cast<double>(state.iterations()) * static_cast<double>(starts.size());
  const auto micros = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
  state.counters["hexes_per_search"] = reachedHexes / static_cast<double>(starts.size());
  state.counters["search_us"] = micros(searchTime) / searches;
  state.counters["dijkstra_us"] = micros(dijkstraTime) / searches;
  state.counters["time_ratio_search_to_dijkstra"] = micros(searchTime) / micros(dijkstraTime);
}
BENCHMARK(ReachableHexesAgainstDijkstra)->Unit(benchmark::kMillisecond);

} // namespace

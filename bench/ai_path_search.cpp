// The computer player's path search on a 60 x 40 map with scattered obstacles and hexes that stop
// movement, against a plain array-based Dijkstra search over the same steps and costs in the same run:
// each hex's neighbours and the cost of each step are read from the request once, before timing, into
// flat arrays. The finder stops at the first path that reaches the target, so it is reported with how
// much dearer its paths are than the cheapest. "time_ratio_finder_to_dijkstra" is the finder's time
// over the array search's (goal: within 2); "world_walk_dijkstra_us_per_search" is the same Dijkstra
// walking the world's hexes and asking the request at every step, as the finder does. The finder is a
// best-first search towards the target, so it beats a Dijkstra that spreads in every direction; the
// floor of its own kind is the same best-first search over the arrays ("array_astar_us_per_search",
// "time_ratio_finder_to_array_astar"), which must find the same costs.
#include "game/ai/PathFinder.h"
#include "tests/game/ai/PathTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <utility>
#include <vector>

namespace
{

using gamerules::StepResult;

// Answers from a per-hex vector, so both searches pay the same small price per step.
class TerrainAbility : public gamerules::MovementAbility
{
public:
  explicit TerrainAbility(std::vector<StepResult> verdicts) : verdicts_(std::move(verdicts)) {}

  StepResult stepResult(const gamerules::MoverContext&, gamerules::StepNote& note) const override
  {
    note = gamerules::StepNote::None;
    return StepResult::Enter;
  }
  StepResult terrainStepResult(const staticmodel::InterpenetrationType*, int32_t, int32_t toHex,
                               const staticmodel::World&, bool,
                               const components::ChildLinksComponent*) const override
  {
    return verdicts_[static_cast<std::size_t>(toHex)];
  }
  gamerules::MovementAbilityType abilityType() const override { return gamerules::MovementAbilityType::Land; }

private:
  std::vector<StepResult> verdicts_;
};

constexpr int32_t kColumns = 60;
constexpr int32_t kRows = 40;
constexpr float kStopCost = 4.0f;

std::vector<StepResult> scatteredTerrain()
{
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> percent(0, 99);
  std::vector<StepResult> verdicts(kColumns * kRows, StepResult::Enter);
  for (StepResult& v : verdicts)
  {
    const int p = percent(random);
    v = p < 15 ? StepResult::Blocked : p < 25 ? StepResult::EnterAndStop : StepResult::Enter;
  }
  return verdicts;
}

// The cheapest cost from start to target over the request's steps, asked at each step; -1 when there
// is no path.
float dijkstra(const staticmodel::World& world, int32_t start, int32_t target, const ai::PathRequest& request,
               std::vector<float>& best)
{
  best.assign(static_cast<std::size_t>(world.hexCount()), std::numeric_limits<float>::infinity());
  using Entry = std::pair<float, int32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  best[static_cast<std::size_t>(start)] = 0.0f;
  open.emplace(0.0f, start);
  while (!open.empty())
  {
    const auto [cost, hex] = open.top();
    open.pop();
    if (hex == target)
    {
      return cost;
    }
    if (cost > best[static_cast<std::size_t>(hex)])
    {
      continue;
    }
    const staticmodel::Hex* at = world.hexAt(hex);
    for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
    {
      const staticmodel::Hex* n = at->getNeighbour(d);
      if (n == nullptr)
      {
        continue;
      }
      const StepResult verdict = request.stepVerdict(hex, n->getIndex());
      if (verdict == StepResult::Blocked || request.avoids(n->getIndex()))
      {
        continue;
      }
      const float next = cost + (verdict == StepResult::EnterAndStop ? request.stepCost : 1.0f);
      if (next < best[static_cast<std::size_t>(n->getIndex())])
      {
        best[static_cast<std::size_t>(n->getIndex())] = next;
        open.emplace(next, n->getIndex());
      }
    }
  }
  return -1.0f;
}

// The steps of the request as flat arrays: the neighbour of each hex in each direction and the cost
// of stepping there (infinite where there is no neighbour or the step is refused).
struct StepTable
{
  StepTable(const staticmodel::World& world, const ai::PathRequest& request)
  {
    const auto hexes = static_cast<std::size_t>(world.hexCount());
    neighbour.assign(hexes * kDirections, -1);
    cost.assign(hexes * kDirections, std::numeric_limits<float>::infinity());
    for (int32_t hex = 0; hex < world.hexCount(); ++hex)
    {
      const staticmodel::Hex* at = world.hexAt(hex);
      for (int32_t d = 0; d < kDirections; ++d)
      {
        const staticmodel::Hex* n = at->getNeighbour(d);
        if (n == nullptr)
        {
          continue;
        }
        const std::size_t slot = static_cast<std::size_t>(hex) * kDirections + static_cast<std::size_t>(d);
        const StepResult verdict = request.stepVerdict(hex, n->getIndex());
        if (verdict == StepResult::Blocked || request.avoids(n->getIndex()))
        {
          continue;
        }
        neighbour[slot] = n->getIndex();
        cost[slot] = verdict == StepResult::EnterAndStop ? request.stepCost : 1.0f;
      }
    }
  }

  static constexpr std::size_t kDirections = staticmodel::Hex::kDirectionCount;
  std::vector<int32_t> neighbour;
  std::vector<float> cost;
};

// The cheapest cost from start to target over the table; -1 when there is no path.
float arrayDijkstra(const StepTable& steps, int32_t start, int32_t target, std::vector<float>& best,
                    std::vector<std::pair<float, int32_t>>& heap)
{
  best.assign(steps.neighbour.size() / StepTable::kDirections, std::numeric_limits<float>::infinity());
  heap.clear();
  const auto later = [](const std::pair<float, int32_t>& a, const std::pair<float, int32_t>& b)
  { return a.first > b.first; };
  best[static_cast<std::size_t>(start)] = 0.0f;
  heap.emplace_back(0.0f, start);
  while (!heap.empty())
  {
    std::pop_heap(heap.begin(), heap.end(), later);
    const auto [cost, hex] = heap.back();
    heap.pop_back();
    if (hex == target)
    {
      return cost;
    }
    if (cost > best[static_cast<std::size_t>(hex)])
    {
      continue;
    }
    const std::size_t first = static_cast<std::size_t>(hex) * StepTable::kDirections;
    for (std::size_t slot = first; slot < first + StepTable::kDirections; ++slot)
    {
      const int32_t n = steps.neighbour[slot];
      const float next = cost + steps.cost[slot];
      if (n >= 0 && next < best[static_cast<std::size_t>(n)])
      {
        best[static_cast<std::size_t>(n)] = next;
        heap.emplace_back(next, n);
        std::push_heap(heap.begin(), heap.end(), later);
      }
    }
  }
  return -1.0f;
}

// The finder's own search over the table: best first by cost plus hex distance to the target, ties
// in queueing order, a hex closed when it comes out, a neighbour queued only when no cheaper entry for
// it is queued, and the search ending as soon as a step reaches the target. The hex distance comes
// from axial coordinates kept per hex. Returns the cost found; -1 when there is no path.
struct ArrayAStar
{
  struct Entry
  {
    float priority;
    uint32_t order;
    int32_t hex;
    float cost;
  };

  explicit ArrayAStar(const staticmodel::World& world)
  {
    for (int32_t hex = 0; hex < world.hexCount(); ++hex)
    {
      const staticmodel::Hex* at = world.hexAt(hex);
      const int32_t row = at->getRow();
      const int32_t floorHalf = row >= 0 ? row / 2 : -((-row + 1) / 2);
      q.push_back(at->getColumn() - (row - floorHalf));
      p.push_back(at->getColumn() + floorHalf);
    }
    closed.assign(q.size(), 0);
    queued.assign(q.size(), 0);
    queuedCost.assign(q.size(), 0.0f);
  }

  int32_t distance(int32_t a, int32_t b) const
  {
    const int32_t dq = q[static_cast<std::size_t>(a)] - q[static_cast<std::size_t>(b)];
    const int32_t dp = p[static_cast<std::size_t>(a)] - p[static_cast<std::size_t>(b)];
    return (std::abs(dq) + std::abs(dp) + std::abs(dq - dp)) / 2;
  }

  float search(const StepTable& steps, int32_t start, int32_t target)
  {
    const auto later = [](const Entry& a, const Entry& b)
    { return a.priority > b.priority || (a.priority == b.priority && a.order > b.order); };
    ++mark;
    uint32_t order = 0;
    open.clear();
    if (start == target)
    {
      return -1.0f;
    }
    open.push_back(Entry{0.0f, order++, start, 0.0f});
    while (!open.empty())
    {
      std::pop_heap(open.begin(), open.end(), later);
      const Entry at = open.back();
      open.pop_back();
      if (closed[static_cast<std::size_t>(at.hex)] == mark)
      {
        continue;
      }
      closed[static_cast<std::size_t>(at.hex)] = mark;
      const std::size_t first = static_cast<std::size_t>(at.hex) * StepTable::kDirections;
      for (std::size_t slot = first; slot < first + StepTable::kDirections; ++slot)
      {
        const int32_t n = steps.neighbour[slot];
        if (n < 0 || closed[static_cast<std::size_t>(n)] == mark)
        {
          continue;
        }
        const float g = at.cost + steps.cost[slot];
        if (n == target)
        {
          return g;
        }
        if (queued[static_cast<std::size_t>(n)] == mark && queuedCost[static_cast<std::size_t>(n)] <= g)
        {
          continue;
        }
        queued[static_cast<std::size_t>(n)] = mark;
        queuedCost[static_cast<std::size_t>(n)] = g;
        open.push_back(Entry{g + static_cast<float>(distance(n, target)), order++, n, g});
        std::push_heap(open.begin(), open.end(), later);
      }
    }
    return -1.0f;
  }

  std::vector<int32_t> q;
  std::vector<int32_t> p;
  std::vector<uint32_t> closed;
  std::vector<uint32_t> queued;
  std::vector<float> queuedCost;
  uint32_t mark = 0;
  std::vector<Entry> open;
};

void PathSearchAgainstDijkstra(benchmark::State& state)
{
  logger_initConsoleLogger(stderr);
  logger_setLevel(LOG_LEVEL_WARNING);
  const aitest::PlainMap map(kColumns, kRows);
  const std::vector<StepResult> terrain = scatteredTerrain();
  const TerrainAbility ability(terrain);
  const ai::PathRequest request{&ability, kStopCost, &map.world(), nullptr, nullptr, false};
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> anyHex(0, kColumns * kRows - 1);
  std::vector<std::pair<int32_t, int32_t>> queries;
  while (queries.size() < 200)
  {
    const int32_t from = anyHex(random);
    const int32_t to = anyHex(random);
    if (from != to && terrain[static_cast<std::size_t>(from)] != StepResult::Blocked)
    {
      queries.emplace_back(from, to);
    }
  }

  ai::LongDistanceHexPathPool pool;
  ai::PathFinder finder(pool);
  const StepTable steps(map.world(), request);
  std::vector<float> best;
  std::vector<std::pair<float, int32_t>> heap;
  using Clock = std::chrono::steady_clock;
  Clock::duration finderTime{};
  Clock::duration dijkstraTime{};
  Clock::duration worldWalkTime{};
  Clock::duration astarTime{};
  ArrayAStar astar(map.world());
  for (int32_t hex = 0; hex < map.world().hexCount(); ++hex)
  {
    if (astar.distance(hex, 0) != map.world().hexAt(hex)->distanceTo(map.world().hexAt(0)))
    {
      state.SkipWithError("the array search's hex distance differs from the world's");
      return;
    }
  }
  double finderCost = 0.0;
  double cheapestCost = 0.0;
  for (auto _ : state)
  {
    finderCost = 0.0;
    cheapestCost = 0.0;
    for (const auto& [from, to] : queries)
    {
      const Clock::time_point t0 = Clock::now();
      finder.beginSearch();
      bool exhausted = false;
      const int64_t node = finder.findPath(to, map.world(), exhausted, false, map.hex(from), request);
      const float found = node >= 0 ? finder.nodes()[static_cast<std::size_t>(node)].cost() : -1.0f;
      finder.endSearch();
      const Clock::time_point t1 = Clock::now();
      const float cheapest = arrayDijkstra(steps, from, to, best, heap);
      const Clock::time_point t2 = Clock::now();
      const float walked = dijkstra(map.world(), from, to, request, best);
      const Clock::time_point t3 = Clock::now();
      const float sameSearch = astar.search(steps, from, to);
      const Clock::time_point t4 = Clock::now();
      astarTime += t4 - t3;
      if (sameSearch != found)
      {
        state.SkipWithError("the finder and the array search of the same kind disagree on a cost");
        return;
      }
      finderTime += t1 - t0;
      dijkstraTime += t2 - t1;
      worldWalkTime += t3 - t2;
      if (walked != cheapest)
      {
        state.SkipWithError("the two Dijkstra searches disagree on a cost");
        return;
      }
      if (found >= 0.0f && cheapest >= 0.0f)
      {
        finderCost += found;
        cheapestCost += cheapest;
      }
      benchmark::DoNotOptimize(found);
      benchmark::DoNotOptimize(cheapest);
    }
  }
  const double searches = static_cast<double>(state.iterations()) * static_cast<double>(queries.size());
  const auto micros = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
  state.counters["finder_us_per_search"] = micros(finderTime) / searches;
  state.counters["dijkstra_us_per_search"] = micros(dijkstraTime) / searches;
  state.counters["world_walk_dijkstra_us_per_search"] = micros(worldWalkTime) / searches;
  state.counters["array_astar_us_per_search"] = micros(astarTime) / searches;
  state.counters["time_ratio_finder_to_array_astar"] = micros(finderTime) / micros(astarTime);
  state.counters["time_ratio_finder_to_dijkstra"] = micros(finderTime) / micros(dijkstraTime);
  state.counters["path_cost_ratio_finder_to_cheapest"] = cheapestCost > 0.0 ? finderCost / cheapestCost : 0.0;
}
BENCHMARK(PathSearchAgainstDijkstra)->Unit(benchmark::kMillisecond);

} // namespace

// The computer player's path search on a 60 x 40 map with scattered obstacles and hexes that stop
// movement, against a plain Dijkstra search over the same steps and costs in the same run. The
// finder stops at the first path that reaches the target, so it is reported with how much dearer
// its paths are than the cheapest.
#include "game/ai/PathFinder.h"
#include "tests/game/ai/PathTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

// The cheapest cost from start to target over the request's steps; -1 when there is no path.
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
  std::vector<float> best;
  using Clock = std::chrono::steady_clock;
  Clock::duration finderTime{};
  Clock::duration dijkstraTime{};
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
      const float cheapest = dijkstra(map.world(), from, to, request, best);
      const Clock::time_point t2 = Clock::now();
      finderTime += t1 - t0;
      dijkstraTime += t2 - t1;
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
  state.counters["time_ratio_finder_to_dijkstra"] = micros(finderTime) / micros(dijkstraTime);
  state.counters["path_cost_ratio_finder_to_cheapest"] = cheapestCost > 0.0 ? finderCost / cheapestCost : 0.0;
}
BENCHMARK(PathSearchAgainstDijkstra)->Unit(benchmark::kMillisecond);

} // namespace

// Line-of-sight walks on a 64 x 48 map with hills, woods, cliffs and a few sight blockers: the
// standard visibility rule (terrain, blockers and the hill finders) between 2000 pairs of hexes up to
// 20 hexes apart. Reported as walks per second, and against the bare walk over the same lines in the
// same run (the trace rule, which only records the hexes a line passes): the ratio is what the
// visibility rule adds to the walk itself.
#include "game/components/SightBlockComponent.h"
#include "game/gamerules/LineOfSight.h"
#include "game/staticmodel/Hex.h"
#include "tests/game/gamerules/RulesTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

namespace
{

constexpr int32_t kColumns = 64;
constexpr int32_t kRows = 48;
constexpr int32_t kPairs = 2000;
constexpr int32_t kMaxDistance = 20;
constexpr int32_t kWoods = 1;
constexpr int32_t kCliff = 3;

class SightMap
{
public:
  SightMap()
  {
    // The seed is fixed and one generator feeds every draw below, so repeated runs of the same
    // build measure the same map and pairs. An extra draw anywhere shifts all that follow it, and
    // figures from before and after such a change no longer compare.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int32_t> column(0, kColumns - 1);
    std::uniform_int_distribution<int32_t> row(0, kRows - 1);
    // Hills: a few round bumps of one to three levels over flat ground.
    std::vector<int32_t> elevation(static_cast<std::size_t>(kColumns * kRows), 0);
    for (int hill = 0; hill < 25; ++hill)
    {
      const int32_t cx = column(random);
      const int32_t cy = row(random);
      const int32_t radius = 2 + percent(random) % 4;
      for (int32_t y = 0; y < kRows; ++y)
      {
        for (int32_t x = 0; x < kColumns; ++x)
        {
          // The larger of the column and row differences, not the hex distance, so a hill covers a
          // square block of the grid, cut off at the map's edge.
          const int32_t d = std::max(std::abs(x - cx), std::abs(y - cy));
          if (d <= radius)
          {
            int32_t& e = elevation[static_cast<std::size_t>(x + y * kColumns)];
            // The height drops one level every two steps from the centre. With radius 5 the centre
            // gets 1 + 5 / 2 = 3, d = 3 gets 2 and the rim gets 1. Where hills overlap the higher
            // one stays.
            e = std::max(e, 1 + (radius - d) / 2);
          }
        }
      }
    }
    std::vector<rulestest::HexValues> hexes;
    for (int32_t e : elevation)
    {
      // One roll decides both terrain values, so a hex never has cliff and woods together: 0 and 1
      // give a cliff, 2 to 13 woods, and the other 86 of 100 neither.
      const int p = percent(random);
      hexes.push_back({p < 2 ? kCliff : 0, p >= 2 && p < 14 ? kWoods : 0, e, ""});
    }
    rules.makeWorld(kColumns, kRows, hexes);
    for (int blocker = 0; blocker < 40; ++blocker)
    {
      const uint32_t id = rules.entityInHex(column(random) + row(random) * kColumns);
      // Even blockers have the flag set and odd ones carry the component with it off, so the rule
      // meets both cases.
      rules.add<components::SightBlockComponent>(id).blocksSight = blocker % 2 == 0;
    }
    rules.positions.rebuildOccupancy();

    std::uniform_int_distribution<int32_t> anyHex(0, kColumns * kRows - 1);
    while (static_cast<int32_t>(pairs.size()) < kPairs)
    {
      const int32_t a = anyHex(random);
      const int32_t b = anyHex(random);
      const int32_t d = rules.world->hexAt(a)->distanceTo(rules.world->hexAt(b));
      // Pairs outside the range are thrown away and drawn again until 2000 are kept. The lower
      // limit of 2 leaves at least one hex between the two ends.
      if (d >= 2 && d <= kMaxDistance)
      {
        pairs.emplace_back(a, b);
      }
    }
  }

  // Both measurements go through this one call and differ only in the rule. The rule is a
  // non-const reference because the trace gathers its hexes in it.
  bool walk(int32_t a, int32_t b, gamerules::LineOfSightRule& rule) const
  {
    const staticmodel::World& world = *rules.world;
    return world.gridGeometry().traceLineOfSight(a, b, world.hexAt(a)->getElevation(),
                                                 world.hexAt(b)->getElevation(), rule);
  }

  rulestest::RulesWorld rules;
  std::vector<std::pair<int32_t, int32_t>> pairs;
};

void LineOfSightWalks(benchmark::State& state)
{
  logger_initConsoleLogger(stderr);
  logger_setLevel(LOG_LEVEL_WARNING);
  const SightMap map;
  gamerules::StandardLineOfSightRule sight(*map.rules.world, map.rules.store, map.rules.positions, true);
  gamerules::LineOfSightTrace trace;
  using Clock = std::chrono::steady_clock;
  Clock::duration sightTime{};
  Clock::duration traceTime{};
  int64_t seen = 0;
  int64_t passed = 0;
  for (auto _ : state)
  {
    // The counts start again in each iteration and end up holding one pass over the pairs, while
    // the two times add up over all iterations. That is why the shares below divide by the pairs
    // alone and the rates by all walks.
    seen = 0;
    passed = 0;
    const Clock::time_point t0 = Clock::now();
    for (const auto& [a, b] : map.pairs)
    {
      seen += map.walk(a, b, sight) ? 1 : 0;
    }
    const Clock::time_point t1 = Clock::now();
    for (const auto& [a, b] : map.pairs)
    {
      map.walk(a, b, trace);
      passed += static_cast<int64_t>(trace.hexes().size());
    }
    const Clock::time_point t2 = Clock::now();
    sightTime += t1 - t0;
    traceTime += t2 - t1;
    benchmark::DoNotOptimize(seen);
    benchmark::DoNotOptimize(passed);
  }
  // The walks done under each rule, not under both together: 10 iterations over 2000 pairs make
  // 20,000.
  const double walks = static_cast<double>(state.iterations()) * static_cast<double>(map.pairs.size());
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  state.counters["sight_walks_per_s"] = walks / seconds(sightTime);
  state.counters["trace_walks_per_s"] = walks / seconds(traceTime);
  state.counters["time_ratio_sight_to_trace"] = seconds(sightTime) / seconds(traceTime);
  state.counters["visible_share"] = static_cast<double>(seen) / static_cast<double>(map.pairs.size());
  state.counters["hexes_per_line"] = static_cast<double>(passed) / static_cast<double>(map.pairs.size());
}
// The time the library prints covers both passes of an iteration; only the counters tell them
// apart.
BENCHMARK(LineOfSightWalks)->Unit(benchmark::kMillisecond);

} // namespace

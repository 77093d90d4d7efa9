// The computer players' region maps and shared search records on a 60 x 40 map with scattered
// obstacles. Building a region map walks the whole map; the cache makes that a once-per-game cost,
// reported as the time of a repeated request against the time of a build in the same run. The path
// searches share one record pool that they take back between searches; reported against searches
// that each start with a new pool, in time and in heap allocations per search.
#include "bench/AllocationCounter.h"
#include "game/ai/LongDistanceHexPathPool.h"
#include "game/ai/PathFinder.h"
#include "game/ai/ReachableRegionCache.h"
#include "game/core/log/Logger.h"
#include "tests/game/ai/PathTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace
{

using gamerules::StepResult;

constexpr int32_t kColumns = 60;
constexpr int32_t kRows = 40;

// A seventh of the hexes may not be entered, a tenth stop the mover.
void scatterTerrain(aitest::TableAbility& ability)
{
  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> percent(0, 99);
  for (int32_t hex = 0; hex < kColumns * kRows; ++hex)
  {
    const int p = percent(random);
    if (p < 15)
    {
      ability.enter[hex] = StepResult::Blocked;
    }
    else if (p < 25)
    {
      ability.enter[hex] = StepResult::EnterAndStop;
    }
  }
}

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d)
{
  return std::chrono::duration<double, std::micro>(d).count();
}

void RegionMapCachedAgainstBuilt(benchmark::State& state)
{
  logger_initConsoleLogger(stderr);
  logger_setLevel(LOG_LEVEL_WARNING);
  const aitest::PlainMap map(kColumns, kRows);
  aitest::TableAbility ability;
  scatterTerrain(ability);
  ai::LongDistanceHexPathPool pool;
  ai::ReachableRegionCache cache(pool);
  cache.setWorld(&map.world());
  benchmark::DoNotOptimize(cache.regionsFor(ability, nullptr, nullptr));
  Clock::duration buildTime{};
  Clock::duration cachedTime{};
  constexpr int kRequestsPerBuild = 100;
  for (auto _ : state)
  {
    const Clock::time_point t0 = Clock::now();
    const ai::RegionMap built(ability, nullptr, nullptr, map.world(), pool);
    const Clock::time_point t1 = Clock::now();
    for (int i = 0; i < kRequestsPerBuild; ++i)
    {
      benchmark::DoNotOptimize(cache.regionsFor(ability, nullptr, nullptr));
    }
    const Clock::time_point t2 = Clock::now();
    benchmark::DoNotOptimize(built.regionOf(0));
    buildTime += t1 - t0;
    cachedTime += t2 - t1;
  }
  const double builds = static_cast<double>(state.iterations());
  state.counters["build_us"] = micros(buildTime) / builds;
  state.counters["cached_request_us"] = micros(cachedTime) / (builds * kRequestsPerBuild);
  state.counters["time_ratio_cached_to_build"] =
      (micros(cachedTime) / kRequestsPerBuild) / std::max(micros(buildTime), 1e-9);
}
BENCHMARK(RegionMapCachedAgainstBuilt)->Unit(benchmark::kMillisecond);

void PathSearchesSharedPoolAgainstNewPools(benchmark::State& state)
{
  logger_initConsoleLogger(stderr);
  logger_setLevel(LOG_LEVEL_WARNING);
  const aitest::PlainMap map(kColumns, kRows);
  aitest::TableAbility ability;
  scatterTerrain(ability);
  const ai::PathRequest request{&ability, 4.0f, &map.world(), nullptr, nullptr, false};
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> anyHex(0, kColumns * kRows - 1);
  std::vector<std::pair<int32_t, int32_t>> queries;
  while (queries.size() < 100)
  {
    const int32_t from = anyHex(random);
    const int32_t to = anyHex(random);
    if (from != to && ability.enter.count(from) == 0)
    {
      queries.emplace_back(from, to);
    }
  }
  const auto searchAll = [&](ai::PathFinder& finder)
  {
    for (const auto& [from, to] : queries)
    {
      finder.beginSearch();
      bool exhausted = false;
      benchmark::DoNotOptimize(finder.findPath(to, map.world(), exhausted, false, map.hex(from), request));
      finder.endSearch();
    }
  };

  ai::LongDistanceHexPathPool shared;
  ai::PathFinder sharedFinder(shared);
  searchAll(sharedFinder);
  Clock::duration sharedTime{};
  Clock::duration freshTime{};
  uint64_t sharedAllocations = 0;
  uint64_t freshAllocations = 0;
  for (auto _ : state)
  {
    const uint64_t a0 = bench::allocationCount();
    const Clock::time_point t0 = Clock::now();
    searchAll(sharedFinder);
    const Clock::time_point t1 = Clock::now();
    const uint64_t a1 = bench::allocationCount();
    for (const auto& query : queries)
    {
      // A pool and finder of its own for each search, as if records were not kept.
      ai::LongDistanceHexPathPool fresh;
      ai::PathFinder freshFinder(fresh);
      freshFinder.beginSearch();
      bool exhausted = false;
      benchmark::DoNotOptimize(
          freshFinder.findPath(query.second, map.world(), exhausted, false, map.hex(query.first), request));
      freshFinder.endSearch();
    }
    const Clock::time_point t2 = Clock::now();
    const uint64_t a2 = bench::allocationCount();
    sharedTime += t1 - t0;
    freshTime += t2 - t1;
    sharedAllocations += a1 - a0;
    freshAllocations += a2 - a1;
  }
  const double searches = static_cast<double>(state.iterations()) * static_cast<double>(queries.size());
  state.counters["shared_pool_us_per_search"] = micros(sharedTime) / searches;
  state.counters["new_pool_us_per_search"] = micros(freshTime) / searches;
  state.counters["time_ratio_shared_to_new"] = micros(sharedTime) / std::max(micros(freshTime), 1e-9);
  state.counters["shared_pool_allocations_per_search"] = static_cast<double>(sharedAllocations) / searches;
  state.counters["new_pool_allocations_per_search"] = static_cast<double>(freshAllocations) / searches;
}
BENCHMARK(PathSearchesSharedPoolAgainstNewPools)->Unit(benchmark::kMillisecond);

} // namespace

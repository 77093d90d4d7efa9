// The script query canSeeEnemy on a 64 x 48 map for a unit in the middle with a sight range of 10,
// among 300 enemy units. Its walk is bounded by the range: the baseline, timed in the same run, does
// the same per-hex work over every hex of the map, as a walk of the whole map would. The counter
// "ratio" is the query's time over the baseline's: well below 1 means the query stays bounded.
// Two placements: no enemy within range (the whole range is walked and no line traced), and one enemy
// at the far edge of the range behind the others (the walk finds it last and traces its line).
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/BlueprintManager.h"
#include "game/components/SideComponent.h"
#include "game/components/VisionComponent.h"
#include "game/core/Config.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/CombatInfo.h"
#include "game/scripting/QueryManager.h"
#include "game/scripting/queries/GameQueries.h"
#include "game/staticmodel/Hex.h"
#include "tests/game/gamerules/RulesTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

constexpr int32_t COLUMNS = 64;
constexpr int32_t ROWS = 48;
constexpr int32_t RANGE = 10;
constexpr int32_t ENEMIES = 300;

constexpr uint64_t bit(components::ComponentType type)
{
  return uint64_t{1} << type;
}

class SightField
{
public:
  explicit SightField(bool enemyAtTheEdge)
  {
    rules.makeWorld(COLUMNS, ROWS);
    own = side();
    enemy = side();
    viewer = unit(rules.at(COLUMNS / 2, ROWS / 2), own);
    rules.add<components::VisionComponent>(viewer).range = RANGE;
    centre = rules.world->hexAt(rules.at(COLUMNS / 2, ROWS / 2));

    // Enemies everywhere out of sight, in a fixed scatter.
    uint32_t draw = 12345;
    int32_t placed = 0;
    while (placed < ENEMIES)
    {
      draw = draw * 1103515245u + 12345u;
      const int32_t hex = static_cast<int32_t>((draw >> 8) % static_cast<uint32_t>(COLUMNS * ROWS));
      if (centre->distanceTo(rules.world->hexAt(hex)) <= RANGE)
        continue;
      unit(hex, enemy);
      ++placed;
    }
    if (enemyAtTheEdge)
      unit(rules.at(COLUMNS / 2, ROWS / 2 + RANGE), enemy);
    rules.positions.rebuildOccupancy();
    queries.setWorld(rules.world.get());
  }
  ~SightField() { queries.clearWorld(); }
  SightField(const SightField&) = delete;
  SightField& operator=(const SightField&) = delete;

  // The same per-hex work as the query, over the whole map: distance, then the hex's units.
  double wholeMapWalk()
  {
    const uint64_t mask =
        bit(components::Position) | bit(components::Allegiance) | bit(components::BehaviourTree);
    for (int32_t hex = 0; hex < rules.world->hexCount(); ++hex)
    {
      const staticmodel::Hex* other = rules.world->hexAt(hex);
      if (centre->distanceTo(other) > RANGE)
        continue;
      seen.clear();
      rules.positions.entitiesInHex(hex, mask, seen);
      for (uint32_t id : seen)
      {
        if (rules.get<components::AllegianceComponent>(id, components::Allegiance)->side != own)
          return 1.0;
      }
    }
    return 0.0;
  }

  rulestest::RulesWorld rules;
  components::BlueprintManager blueprints{rules.entityFactory};
  logic::CombatInfo combat{rules.store, blueprints, *rules.mod, rules.positions};
  core::Config config;
  gamerules::Die die;
  scripting::QueryManager registry;
  scripting::GameQueries queries{registry, rules.store, config, rules.positions, die, combat};
  const staticmodel::Hex* centre = nullptr;
  uint32_t own = 0;
  uint32_t enemy = 0;
  uint32_t viewer = 0;
  std::vector<uint32_t> seen;

private:
  uint32_t side()
  {
    const uint32_t id = rules.store.createEntity();
    rules.add<components::SideComponent>(id);
    return id;
  }
  uint32_t unit(int32_t hex, uint32_t ofSide)
  {
    const uint32_t id = rules.entityInHex(hex);
    rules.add<components::AllegianceComponent>(id).side = ofSide;
    rules.add<components::BehaviourTreeComponent>(id);
    return id;
  }
};

// Times the query and the baseline alternately, so that both see the same machine load.
void measure(benchmark::State& state, bool enemyAtTheEdge)
{
  SightField field(enemyAtTheEdge);
  const double expected = enemyAtTheEdge ? 1.0 : 0.0;
  if (field.queries.canSeeEnemy(field.viewer) != expected || field.wholeMapWalk() != expected)
  {
    state.SkipWithError("the query and the baseline disagree with the placement");
    return;
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration query{};
  Clock::duration baseline{};
  for (auto _ : state)
  {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(field.queries.canSeeEnemy(field.viewer));
    const auto middle = Clock::now();
    benchmark::DoNotOptimize(field.wholeMapWalk());
    const auto end = Clock::now();
    query += middle - start;
    baseline += end - middle;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["query_us"] = std::chrono::duration<double, std::micro>(query).count() / iterations;
  state.counters["baseline_us"] = std::chrono::duration<double, std::micro>(baseline).count() / iterations;
  state.counters["ratio"] =
      std::chrono::duration<double>(query).count() / std::chrono::duration<double>(baseline).count();
}

void BM_CanSeeEnemyNoneInRange(benchmark::State& state)
{
  measure(state, false);
}
BENCHMARK(BM_CanSeeEnemyNoneInRange);

void BM_CanSeeEnemyAtTheEdgeOfRange(benchmark::State& state)
{
  measure(state, true);
}
BENCHMARK(BM_CanSeeEnemyAtTheEdgeOfRange);

} // namespace

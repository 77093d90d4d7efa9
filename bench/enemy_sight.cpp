// The script query canSeeEnemy on a 64 x 48 map for a unit in the middle with a sight range of 10,
// among 300 enemy units, against the least work the answer needs, timed in the same run: a plain loop
// over the enemies' hexes (sorted and kept in an array before timing) that drops those out of range
// and traces the line to each of the others with the same line-of-sight rule, in the same order as
// the query, until one is seen. The counter "ratio" is the query's time over that floor's (goal:
// within 2). "whole_map_walk_us" is the query's per-hex work done over every hex of the map, which
// shows that the query's walk stays bounded by the range.
// Three placements: no enemy within range (the range is walked and no line traced), one enemy at the
// far edge of the range behind the others (the walk finds it last and traces its line), and twelve
// enemies within range behind a ring of cliffs (twelve lines traced, each blocked).
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/BlueprintManager.h"
#include "game/components/SideComponent.h"
#include "game/components/VisionComponent.h"
#include "game/core/Config.h"
#include "game/gamerules/LineOfSight.h"
#include "game/gamerules/base/Die.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/CombatInfo.h"
#include "game/scripting/QueryManager.h"
#include "game/scripting/queries/GameQueries.h"
#include "game/staticmodel/Hex.h"
#include "tests/game/gamerules/RulesTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
constexpr int32_t CLIFF_DISTANCE = 4;
constexpr int32_t HIDDEN = 12;

enum class Placement
{
  NoneInRange,
  AtTheEdge,
  BehindCliffs,
};

constexpr uint64_t bit(components::ComponentType type)
{
  return uint64_t{1} << type;
}

class SightField
{
public:
  explicit SightField(Placement placement)
  {
    rules.makeWorld(COLUMNS, ROWS);
    if (placement == Placement::BehindCliffs)
    {
      // Every hex at the cliff distance from the centre is a cliff, which blocks sight.
      const staticmodel::Hex* middle = rules.world->hexAt(rules.at(COLUMNS / 2, ROWS / 2));
      std::vector<staticmodel::testing::HexValues> values(COLUMNS * ROWS);
      for (int32_t hex = 0; hex < COLUMNS * ROWS; ++hex)
        if (middle->distanceTo(rules.world->hexAt(hex)) == CLIFF_DISTANCE)
          values[static_cast<std::size_t>(hex)].terrain = 3;
      rules.makeWorld(COLUMNS, ROWS, values);
    }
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
    if (placement == Placement::AtTheEdge)
      unit(rules.at(COLUMNS / 2, ROWS / 2 + RANGE), enemy);
    if (placement == Placement::BehindCliffs)
    {
      // Beyond the cliffs, within range, spread round the centre.
      int32_t hidden = 0;
      for (int32_t hex = 0; hex < COLUMNS * ROWS && hidden < HIDDEN; hex += 7)
      {
        const int32_t distance = centre->distanceTo(rules.world->hexAt(hex));
        if (distance > CLIFF_DISTANCE + 1 && distance <= RANGE)
        {
          unit(hex, enemy);
          ++hidden;
        }
      }
    }
    rules.positions.rebuildOccupancy();
    for (uint32_t id : enemies)
      enemyHexes.push_back(rules.positions.hexIndexOfEntity(id));
    std::sort(enemyHexes.begin(), enemyHexes.end());
    enemyHexes.erase(std::unique(enemyHexes.begin(), enemyHexes.end()), enemyHexes.end());
    queries.setWorld(rules.world.get());
  }
  ~SightField() { queries.clearWorld(); }
  SightField(const SightField&) = delete;
  SightField& operator=(const SightField&) = delete;

  // The floor: the enemies' hexes in map order, those in range traced with the same rule as the
  // query, until a line is clear. 1 when an enemy is seen.
  double enemyLines()
  {
    std::unique_ptr<gamerules::StandardLineOfSightRule> sight;
    const staticmodel::World& world = *rules.world;
    for (int32_t hex : enemyHexes)
    {
      const staticmodel::Hex* other = world.hexAt(hex);
      if (centre->distanceTo(other) > RANGE)
        continue;
      if (!sight)
        sight =
            std::make_unique<gamerules::StandardLineOfSightRule>(world, rules.store, rules.positions, false);
      if (world.gridGeometry().traceLineOfSight(centre->getIndex(), hex, centre->getElevation(),
                                                other->getElevation(), *sight))
        return 1.0;
    }
    return 0.0;
  }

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
  std::vector<uint32_t> enemies;
  std::vector<int32_t> enemyHexes;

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
    if (ofSide == enemy)
      enemies.push_back(id);
    return id;
  }
};

// Times the query, the floor and the whole-map walk in turn, so that all see the same machine load.
void measure(benchmark::State& state, Placement placement)
{
  SightField field(placement);
  if (placement == Placement::BehindCliffs &&
      std::count_if(field.enemyHexes.begin(), field.enemyHexes.end(),
                    [&field](int32_t hex)
                    { return field.centre->distanceTo(field.rules.world->hexAt(hex)) <= RANGE; }) != HIDDEN)
  {
    state.SkipWithError("the enemies behind the cliffs were not all placed within range");
    return;
  }
  const double expected = placement == Placement::AtTheEdge ? 1.0 : 0.0;
  if (field.queries.canSeeEnemy(field.viewer) != expected || field.enemyLines() != expected ||
      (placement != Placement::BehindCliffs && field.wholeMapWalk() != expected))
  {
    state.SkipWithError("the query and the baselines disagree with the placement");
    return;
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration query{};
  Clock::duration floor{};
  Clock::duration wholeMap{};
  for (auto _ : state)
  {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(field.queries.canSeeEnemy(field.viewer));
    const auto queried = Clock::now();
    benchmark::DoNotOptimize(field.enemyLines());
    const auto traced = Clock::now();
    benchmark::DoNotOptimize(field.wholeMapWalk());
    const auto walked = Clock::now();
    query += queried - start;
    floor += traced - queried;
    wholeMap += walked - traced;
  }
  const double iterations = static_cast<double>(state.iterations());
  const auto micros = [iterations](Clock::duration d)
  { return std::chrono::duration<double, std::micro>(d).count() / iterations; };
  state.counters["query_us"] = micros(query);
  state.counters["floor_us"] = micros(floor);
  state.counters["whole_map_walk_us"] = micros(wholeMap);
  state.counters["ratio"] =
      std::chrono::duration<double>(query).count() / std::chrono::duration<double>(floor).count();
}

void BM_CanSeeEnemyNoneInRange(benchmark::State& state)
{
  measure(state, Placement::NoneInRange);
}
BENCHMARK(BM_CanSeeEnemyNoneInRange);

void BM_CanSeeEnemyAtTheEdgeOfRange(benchmark::State& state)
{
  measure(state, Placement::AtTheEdge);
}
BENCHMARK(BM_CanSeeEnemyAtTheEdgeOfRange);

void BM_CanSeeEnemyBehindCliffs(benchmark::State& state)
{
  measure(state, Placement::BehindCliffs);
}
BENCHMARK(BM_CanSeeEnemyBehindCliffs);

} // namespace

// The per-hex occupancy index on the sample scenario's map (the crossing, 20 x 15 hexes) under an
// army made from the sample's unit blueprints: the rebuild that the first query after any move pays,
// and the queries that movement, combat and the AI make of every hex they look at.
#include "SampleMod.h"

#include "game/components/FacingComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/PositionComponent.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/PositionInfo.h"
#include "game/state/EntityManager.h"
#include "game/state/WorldBuilder.h"
#include "game/staticmodel/StaticItemSpec.h"
#include "game/staticmodel/World.h"
#include "game/systems/SystemManager.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace components;

constexpr uint64_t bit(ComponentType type)
{
  return uint64_t{1} << type;
}

// What the stacking and combat rules ask of a hex: the units of a side that fight in formation.
constexpr uint64_t UNIT_MASK = bit(Allegiance) | bit(NapoleonicDefence);

// The sample map loaded into a store wired as the composition root wires it, with `count` units
// placed on it: drawn in turn from the sample's unit blueprints, in hexes picked at random (so some
// hexes stack several), anywhere inside their hex, facing every way. Every eighth unit also covers
// the hex in front of it, as large units do, so the index lists it twice.
class SampleBattle
{
public:
  explicit SampleBattle(int64_t count)
  {
    systems.setEntityManager(store);
    store.setPositionInfo(positions);
    const std::string path =
        statetest::SampleModBundle::root() + "data/scenarios/campaign-danube/crossing/world.json";
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    world = state::WorldBuilder(sample.bundle.mod, staticItems).build(text.c_str(), "world.json");
    if (world == nullptr)
    {
      return;
    }
    store.setWorld(world.get());

    bench::Scatter scatter(11);
    const gamerules::HexGrid& grid = world->gridGeometry();
    for (int64_t i = 0; i < count; ++i)
    {
      const Blueprint& blueprint = *sample.units[static_cast<std::size_t>(i) % sample.units.size()];
      ComponentSlots draft;
      draft.fillFromBlueprint(blueprint);
      const engine::Vector2F centre =
          grid.hexCentre(static_cast<int32_t>(scatter.below(static_cast<uint32_t>(world->hexCount()))));
      auto position = std::make_unique<PositionComponent>();
      position->position = {centre.x + scatter.between(-0.3f, 0.3f), centre.y + scatter.between(-0.3f, 0.3f),
                            0.0f};
      draft[Position] = std::move(position);
      auto facing = std::make_unique<FacingComponent>();
      facing->direction = gamerules::vectorFromFacing(static_cast<int32_t>(scatter.below(6)));
      draft[Facing] = std::move(facing);
      if (i % 8 == 7 && draft[Obstruction] != nullptr)
      {
        static_cast<ObstructionComponent&>(*draft[Obstruction]).neighbourMask = 1;
      }
      const uint32_t id = store.createEntity();
      store.addComponents(draft, id);
      store.setBlueprint(id, &blueprint);
    }
    positions.rebuildOccupancy();
  }

  ~SampleBattle() { store.clearWorld(); }
  SampleBattle(const SampleBattle&) = delete;
  SampleBattle& operator=(const SampleBattle&) = delete;

  bool ready() const { return sample.ready() && world != nullptr; }

  bench::SampleMod& sample = bench::SampleMod::shared();
  staticmodel::StaticItemSpecManager staticItems;
  std::unique_ptr<staticmodel::World> world;
  systems::SystemManager systems;
  state::EntityManager store{systems, sample.factories.entityFactory};
  logic::PositionInfo positions{store};
};

// Units listed over all hexes, to tell an index that lost or doubled units from a fast one.
int64_t listedUnits(SampleBattle& battle)
{
  int64_t listed = 0;
  std::vector<uint32_t> ids;
  for (int32_t hex = 0; hex < battle.world->hexCount(); ++hex)
  {
    ids.clear();
    battle.positions.entitiesInHex(hex, 0, ids);
    listed += static_cast<int64_t>(ids.size());
  }
  return listed;
}

void occupancyRebuild(benchmark::State& state)
{
  SampleBattle battle(state.range(0));
  if (!battle.ready())
  {
    state.SkipWithError("the sample mod or its map did not load");
    return;
  }
  for (auto _ : state)
  {
    battle.positions.invalidateOccupancy();
    battle.positions.rebuildOccupancy();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["listed"] = static_cast<double>(listedUnits(battle));
}

// The lazy path as callers meet it: something moved, and the next query rebuilds before answering.
void firstQueryAfterInvalidation(benchmark::State& state)
{
  SampleBattle battle(state.range(0));
  if (!battle.ready())
  {
    state.SkipWithError("the sample mod or its map did not load");
    return;
  }
  std::vector<uint32_t> ids;
  int32_t hex = 0;
  for (auto _ : state)
  {
    battle.positions.invalidateOccupancy();
    ids.clear();
    battle.positions.entitiesInHex(hex, UNIT_MASK, ids);
    benchmark::DoNotOptimize(ids.data());
    hex = (hex + 37) % battle.world->hexCount();
  }
  state.SetItemsProcessed(state.iterations());
}

// One sweep asks every hex of the map once; the index is current throughout.
void entitiesInHexSweep(benchmark::State& state)
{
  SampleBattle battle(state.range(0));
  if (!battle.ready())
  {
    state.SkipWithError("the sample mod or its map did not load");
    return;
  }
  std::vector<uint32_t> ids;
  const int32_t hexes = battle.world->hexCount();
  for (auto _ : state)
  {
    for (int32_t hex = 0; hex < hexes; ++hex)
    {
      ids.clear();
      battle.positions.entitiesInHex(hex, UNIT_MASK, ids);
      benchmark::DoNotOptimize(ids.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * hexes);
}

// The hex and its six neighbours, as zones of control and close combat look at them.
void entitiesInAndAroundHexSweep(benchmark::State& state)
{
  SampleBattle battle(state.range(0));
  if (!battle.ready())
  {
    state.SkipWithError("the sample mod or its map did not load");
    return;
  }
  std::vector<uint32_t> ids;
  const int32_t hexes = battle.world->hexCount();
  for (auto _ : state)
  {
    for (int32_t hex = 0; hex < hexes; ++hex)
    {
      ids.clear();
      battle.positions.entitiesInAndAroundHex(battle.world->hexAt(hex), UNIT_MASK, ids);
      benchmark::DoNotOptimize(ids.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * hexes);
}

BENCHMARK(occupancyRebuild)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond);
BENCHMARK(firstQueryAfterInvalidation)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(entitiesInHexSweep)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond);
BENCHMARK(entitiesInAndAroundHexSweep)->Arg(400)->Unit(benchmark::kMicrosecond);

} // namespace

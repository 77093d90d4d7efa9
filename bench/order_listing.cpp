// The order listings the battle screen runs after every action: the possible-order rebuild for one
// selected unit (its moves over an open 30 x 30 map, the side and leader listings) with 100 enemy
// units on the map, and nothingLeftToOrder for 100 units against 100. Reported as time per call.
#include "game/orders/PossibleOrders.h"
#include "tests/game/orders/OrdersRig.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int kUnitsPerSide = 100;

struct Battle
{
  Battle() : rig(R"("actionPoints": true)", true)
  {
    rig.map(30, 30);
    rig.moveInfo.setWorld(rig.rules.world.get());
    rig.side(1, 5);
    rig.side(2, 5);
    rig.turnEntity(1, 1);
    for (int i = 0; i < kUnitsPerSide; ++i)
    {
      own.push_back(unit(rig.rules.at(i % 10, i / 10), 1));
      unit(rig.rules.at(20 + i % 10, 20 + i / 10), 2);
    }
    // Everybody sees everybody: enemies count for the strategic distance.
    for (int32_t hex = 0; hex < rig.rules.world->hexCount(); ++hex)
    {
      rig.sees(1, hex);
      rig.sees(2, hex);
    }
    rig.setUpGame();
    list = rig.players.possibleOrdersOf(1);
  }
  uint32_t unit(int32_t hex, uint32_t side)
  {
    const uint32_t id = rig.unit(hex, side);
    auto* mobility = rig.rules.get<components::MobilityComponent>(id, components::Mobility);
    mobility->movementAbility = &rig.land;
    mobility->speed = 4.0f;
    rig.rules.add<components::ObstructionComponent>(id).interpenetrationType =
        rig.rules.mod->interpenetrationTypes().find("foot");
    return id;
  }
  orderstest::OrdersRig rig;
  std::vector<uint32_t> own;
  orders::PossibleOrders* list = nullptr;
};

void rebuildForSelectedUnit(benchmark::State& state)
{
  Battle battle;
  battle.list->selectEntity(battle.own[55]);
  for (auto _ : state)
  {
    battle.list->rebuild();
    benchmark::DoNotOptimize(battle.list->orders().size());
  }
  state.counters["orders"] = static_cast<double>(battle.list->orders().size());
}
BENCHMARK(rebuildForSelectedUnit)->Unit(benchmark::kMicrosecond);

void nothingLeftToOrder(benchmark::State& state)
{
  Battle battle;
  bool offMapOnly = false;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(battle.list->nothingLeftToOrder(offMapOnly));
  }
}
BENCHMARK(nothingLeftToOrder)->Unit(benchmark::kMicrosecond);

} // namespace

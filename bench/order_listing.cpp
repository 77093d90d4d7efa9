// The order listings the battle screen runs after every action: the possible-order rebuild for one
// selected unit (its moves over an open 30 x 30 map, its ranged attacks on 100 enemy units in range,
// and every other listing) and nothingLeftToOrder for 100 units against 100 when none of them may
// move any more, so that the ranged listing runs for every unit. Reported as time per call.
#include "game/components/HitPointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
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
    // Long enough to reach across the map.
    std::string byRange = "1";
    for (int range = 2; range <= 40; ++range)
    {
      byRange += ", 1";
    }
    musket = rig.weapon("musket", R"("attacks": [{"byrange": [)" + byRange + "]}]");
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
    rig.rules.add<components::HitPointsComponent>(id).current = 10;
    rig.rules.add<components::NapoleonicDefenceComponent>(id);
    rig.arm(id, musket);
    rig.tree(id).tree = rig.treeFor({orders::Move, orders::RangedAttack, orders::Morph, orders::Face});
    return id;
  }
  orderstest::OrdersRig rig;
  const staticmodel::RangedWeaponSpec* musket = nullptr;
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
  // Every unit has moved and may still fire.
  for (const uint32_t id : battle.own)
  {
    battle.rig.rules.get<components::MobilityComponent>(id, components::Mobility)->movedThisTurn =
        components::MovedThisTurn::Normal;
  }
  bool offMapOnly = false;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(battle.list->nothingLeftToOrder(offMapOnly));
  }
}
BENCHMARK(nothingLeftToOrder)->Unit(benchmark::kMicrosecond);

} // namespace

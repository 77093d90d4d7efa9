// The order listings the battle screen runs after every action: the possible-order rebuild for one
// selected unit (its moves over an open 30 x 30 map, its ranged attacks on 100 enemy units in range,
// and every other listing), and nothingLeftToOrder for 100 units against 100 in each state of a turn:
// before anybody moved, when none of them may move any more (so that the ranged listing runs for every
// unit), and when nothing is left. Reported as time per call, nothingLeftToOrder against its goal.
#include "game/components/HitPointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/orders/PossibleOrders.h"
#include "tests/game/orders/OrdersRig.h"

#include <benchmark/benchmark.h>

#include <chrono>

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

// The listing must answer within this many milliseconds per call for 100 units a side, in every state.
constexpr double kGoalMs = 2.0;

// The states the question is asked in: 0 nobody has moved (the move listing answers), 1 every unit
// has moved and may still fire (the ranged listing runs for every unit until it finds a shot worth
// firing), 2 every unit has moved and fired (nothing is left: every unit is looked at and refused).
void nothingLeftToOrder(benchmark::State& state)
{
  Battle battle;
  const int64_t phase = state.range(0);
  for (const uint32_t id : battle.own)
  {
    if (phase >= 1)
    {
      battle.rig.rules.get<components::MobilityComponent>(id, components::Mobility)->movedThisTurn =
          components::MovedThisTurn::Normal;
    }
    if (phase >= 2)
    {
      for (components::WeaponLink& link :
           battle.rig.rules.get<components::RangedWeaponComponent>(id, components::RangedWeapon)->links)
      {
        link.fired = true;
      }
    }
  }
  bool offMapOnly = false;
  const bool expected = phase >= 2;
  bool answer = false;
  using Clock = std::chrono::steady_clock;
  Clock::duration total{};
  for (auto _ : state)
  {
    const Clock::time_point start = Clock::now();
    answer = battle.list->nothingLeftToOrder(offMapOnly);
    total += Clock::now() - start;
    benchmark::DoNotOptimize(answer);
  }
  const double ms =
      std::chrono::duration<double, std::milli>(total).count() / static_cast<double>(state.iterations());
  state.counters["ms_per_call"] = ms;
  state.counters["goal_ms"] = kGoalMs;
  state.counters["time_ratio_to_goal"] = ms / kGoalMs;
  state.counters["answer_as_expected"] = answer == expected ? 1 : 0;
}
BENCHMARK(nothingLeftToOrder)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

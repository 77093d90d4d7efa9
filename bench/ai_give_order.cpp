// One decision of the computer player for a side of 40 units against 40 on an open 60 x 40 map: the
// unit order, the candidate orders of the first unit that gets one, the whole filter chain with its
// path searches, and the order issued. Reported as time per decision and as the share of the 99 ms
// above which a decision counts as slow thinking.
#include "game/ai/AIPlayer.h"
#include "game/ai/LongDistanceHexPathPool.h"
#include "game/ai/PathFinder.h"
#include "game/ai/ReachableRegionCache.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "tests/game/ai/AIRig.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

constexpr int kUnitsPerSide = 40;
constexpr double kBudgetMs = 99.0;

struct Battle
{
  Battle()
  {
    logger_setLevel(LOG_LEVEL_WARNING);
    rig.map(60, 40);
    rig.moveInfo.setWorld(rig.rules.world.get());
    rig.side(1, 1000000);
    rig.side(2, 1000000);
    musket = rig.weapon("musket", R"("attacks": [{"byrange": [1, 0.8, 0.6, 0.4]}])");
    const uint32_t turn = rig.turnEntity(1, 1);
    rig.rules.add<components::BehaviourTreeComponent>(turn).tree = rig.treeFor({orders::EndTurn});
    for (int i = 0; i < kUnitsPerSide; ++i)
    {
      unit(rig.rules.at(2 + i % 8, 5 + (i / 8) * 6), 1);
      unit(rig.rules.at(50 + i % 8, 5 + (i / 8) * 6), 2);
    }
    for (int32_t hex = 0; hex < rig.rules.world->hexCount(); ++hex)
    {
      rig.sees(1, hex);
      rig.sees(2, hex);
    }
    rig.makeComputerPlayer = [this](uint32_t, orders::PossibleOrders& list)
    {
      shared.setWorld(rig.rules.world.get());
      auto made = std::make_unique<ai::AIPlayer>(
          rig.rules.store, rig.events, *rig.rules.mod, *rig.rules.world, rig.combatFactory, rig.combatInfo,
          rig.entityInfo, rig.rules.positions, rig.moveInfo, list, rig.timer, shared, rig.blueprints, finder,
          rig.replay, std::make_unique<ai::SeededDraws>(1), 1, [] { return int64_t{0}; });
      player = made.get();
      return made;
    };
    rig.setUpGame({1});
  }
  void unit(int32_t hex, uint32_t side)
  {
    const uint32_t id =
        rig.unit(hex, side, {orders::Move, orders::RangedAttack, orders::Morph, orders::Face});
    auto* mobility = rig.rules.get<components::MobilityComponent>(id, components::Mobility);
    mobility->movementAbility = &rig.land;
    mobility->speed = 4.0f;
    rig.rules.add<components::ObstructionComponent>(id).interpenetrationType =
        rig.rules.mod->interpenetrationTypes().find("foot");
    rig.rules.add<components::HitPointsComponent>(id).current = 10;
    rig.rules.add<components::NapoleonicDefenceComponent>(id);
    rig.arm(id, musket);
  }
  aitest::AIRig rig;
  ai::LongDistanceHexPathPool pool;
  ai::PathFinder finder{pool};
  ai::ReachableRegionCache shared{pool};
  const staticmodel::RangedWeaponSpec* musket = nullptr;
  ai::AIPlayer* player = nullptr;
};

void giveOrderForFortyUnits(benchmark::State& state)
{
  Battle battle;
  double total = 0.0;
  int64_t decisions = 0;
  for (auto _ : state)
  {
    // Each decision sees the battle afresh, as after a completed action.
    battle.rig.events.raise(scripting::EventData(scripting::events::ActionCompleted));
    const auto start = std::chrono::steady_clock::now();
    battle.player->giveOrder();
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++decisions;
  }
  const double perDecision = decisions > 0 ? total / static_cast<double>(decisions) : 0.0;
  state.counters["ms_per_decision"] = perDecision;
  state.counters["share_of_99ms_budget"] = perDecision / kBudgetMs;
  state.counters["orders_issued"] = static_cast<double>(battle.rig.displays.log.size());
}
BENCHMARK(giveOrderForFortyUnits)->Unit(benchmark::kMillisecond);

} // namespace

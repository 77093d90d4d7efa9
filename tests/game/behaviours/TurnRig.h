#pragma once
// A battle for the turn-flow and organisation actions: the orders rig (map, turn entity, sides, units,
// dispatcher and player manager) with the combat queries, the rule die, the tree library and the
// behaviour-tree system whose context the actions are ticked with, plus a recorder of raised events.

#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/BehaviourTreeLibrary.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/CombatInfo.h"
#include "game/state/Spawner.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/systems/BehaviourTreeSystem.h"
#include "tests/game/orders/OrdersRig.h"

#include <memory>
#include <string>
#include <vector>

namespace turntest
{

class TurnRig : public orderstest::OrdersRig
{
public:
  explicit TurnRig(const std::string& modSet = R"("actionPoints": true)") : OrdersRig(modSet)
  {
    rules.systemManager.addSystem(&system);
    system.scenarioLoaded(*rules.world);
    events.subscribeAll([this](const scripting::EventData* event) { raised.push_back(event->event); });
  }

  // Replaces the map (for deployment points and terrain) and tells the queries about it.
  void remakeWorld(int32_t columns, int32_t rows, const std::vector<staticmodel::testing::HexValues>& hexes,
                   staticmodel::testing::WorldParts parts)
  {
    rules.makeWorld(columns, rows, hexes, std::move(parts));
    system.scenarioLoaded(*rules.world);
  }

  behaviours::BehaviourContext& context() { return system.context(); }
  // Ticks a node for the entity with its behaviour-tree component (made when it has none).
  behaviours::NodeStatus tick(const behaviours::BehaviourNode& node, uint32_t entity)
  {
    auto* component = rules.get<components::BehaviourTreeComponent>(entity, components::BehaviourTree);
    if (component == nullptr)
    {
      component = &rules.add<components::BehaviourTreeComponent>(entity);
    }
    return node.tick(*component, context(), entity, systems::STEP_LENGTH);
  }
  // The events raised since the last clear, in order.
  std::vector<int32_t> takeRaised()
  {
    std::vector<int32_t> taken;
    taken.swap(raised);
    return taken;
  }
  int count(int32_t event) const
  {
    int n = 0;
    for (int32_t e : raised)
    {
      n += e == event ? 1 : 0;
    }
    return n;
  }

  logic::CombatInfo combatInfo{rules.store, blueprints, *rules.mod, rules.positions};
  gamerules::Die die;
  staticmodel::WeaponSpecManager weapons;
  state::Spawner spawner{rules.store, blueprints, events, rules.positions, moveInfo, combatInfo, *rules.mod};
  behaviours::BehaviourTreeLibrary library{blueprints,  &replay,     *rules.mod, events,  weapons,
                                           rules.store, &combatInfo, &spawner,   nullptr, die};
  systems::BehaviourTreeSystem system{rules.store, events,   rules.positions, &entityInfo, &combatInfo,
                                      &moveInfo,   library,  &replay,         nullptr,     commands,
                                      blueprints,  &spawner, *rules.mod};
  std::vector<int32_t> raised;
};

} // namespace turntest

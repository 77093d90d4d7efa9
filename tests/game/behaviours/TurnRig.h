#pragma once
// A battle for the turn-flow and organisation actions: the orders rig (map, turn entity, sides, units,
// dispatcher and player manager) with the combat queries, the rule die, the tree library and the
// behaviour-tree system whose context the actions are ticked with, plus a recorder of raised events.

#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/BehaviourTreeLibrary.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/MorphableComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/VictoryPointsComponent.h"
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
    // The readers of the unit blueprints that tests write; they live as long as the program, so they
    // outlive every rig's entity factory.
    static components::MorphableComponentFactory morphable;
    static components::NapoleonicDefenceComponentFactory napoleonic;
    static components::HitPointsComponentFactory hitPoints;
    static components::MoralePointsComponentFactory morale;
    static components::VictoryPointsComponentFactory victory;
    static components::QualityComponentFactory quality;
    for (components::ComponentFactory* factory : std::initializer_list<components::ComponentFactory*>{
             &morphable, &napoleonic, &hitPoints, &morale, &victory, &quality})
    {
      rules.entityFactory.addFactory(*factory);
    }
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

  // Moves the entity to the centre of the hex.
  void place(uint32_t id, int32_t hex)
  {
    const engine::Vector2F centre = rules.world->gridGeometry().hexCentre(hex);
    rules.get<components::PositionComponent>(id, components::Position)->position = {centre.x, centre.y, 0.0f};
    rules.positions.invalidateOccupancy();
  }

  // Writes a blueprint file of the components given as JSON members.
  void blueprint(const std::string& name, const std::string& components)
  {
    rules.bundle.write("data/blueprints/" + name + ".json", R"({"components": {)" + components + "}}");
  }
  const components::Blueprint* find(const std::string& name) { return blueprints.getBlueprint(name, false); }
  // A unit of the side in the hex made from the blueprint (its own copies of the components), with a
  // behaviour tree handling the usual orders and a Mobility.
  uint32_t unitOf(const std::string& name, int32_t hex, uint32_t side)
  {
    const uint32_t id = unit(hex, side);
    for (const auto& [type, model] : find(name)->components())
    {
      if (rules.store.getComponent(id, type) == nullptr)
      {
        rules.store.addComponent(model->clone(), id);
      }
    }
    rules.store.setBlueprint(id, find(name));
    rules.positions.invalidateOccupancy();
    return id;
  }
  // Ticks a node for the entity with its behaviour-tree component (made when it has none).
  behaviours::NodeStatus tick(const behaviours::BehaviourNode& node, uint32_t entity)
  {
    return node.tick(treeOf(entity), context(), entity, systems::STEP_LENGTH);
  }
  // The entity's behaviour-tree component, made when it has none.
  components::BehaviourTreeComponent& treeOf(uint32_t entity)
  {
    auto* component = rules.get<components::BehaviourTreeComponent>(entity, components::BehaviourTree);
    return component != nullptr ? *component : rules.add<components::BehaviourTreeComponent>(entity);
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

namespace turntest
{

// Sets the die to the first state from which the next rolls come out as given: pairs of (sides, value)
// for d3, d6 and d12 rolls.
inline void loadDie(gamerules::Die& die, const std::vector<std::pair<int, int>>& rolls)
{
  for (uint32_t state = 1; state < 10000000u; ++state)
  {
    gamerules::Die trial;
    trial.restoreStateText(std::to_string(state));
    bool matches = true;
    for (const auto& [sides, value] : rolls)
    {
      const int roll = sides == 3 ? trial.rollD3() : sides == 6 ? trial.rollD6() : trial.rollD12();
      matches = matches && roll == value;
    }
    if (matches)
    {
      die.restoreStateText(std::to_string(state));
      return;
    }
  }
  ADD_FAILURE() << "no die state gives the rolls";
}

// The two sides the rigs' battles are fought between.
inline constexpr uint32_t SIDE_A = 1;
inline constexpr uint32_t SIDE_B = 2;

} // namespace turntest

#pragma once
// A world for behaviour-tree tests: a private bundle folder holding a minimal mod and the test's tree
// files, the entity store with its static-data managers, the tree library and the behaviour-tree
// system wired as the composition root wires them; plus a leaf node whose statuses a test scripts
// per entity, and a recorder of raised events.

#include "game/behaviours/BehaviourTree.h"
#include "game/behaviours/BehaviourTreeLibrary.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/BlueprintManager.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/Order.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/EventManager.h"
#include "game/scripting/ParserContext.h"
#include "game/state/EntityFactory.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/systems/BehaviourTreeSystem.h"
#include "game/systems/SystemManager.h"
#include "tests/game/staticmodel/ModTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace behaviourtest
{

using behaviours::NodeStatus;

// An order of any type for one unit.
class TestOrder : public orders::Order
{
public:
  TestOrder(int32_t type, uint32_t unit) : type_(type), unit_(unit) {}
  int32_t type() const override { return type_; }
  uint32_t entity() const override { return unit_; }
  bool finishesUnit(const state::EntityManager&) const override { return false; }
  std::string describe() const override { return "test order"; }
  bool equals(const Order& other) const override { return other.type() == type_ && other.entity() == unit_; }
  int32_t actionPointCost() const override { return 0; }
  std::shared_ptr<Order> clone() const override { return std::make_shared<TestOrder>(type_, unit_); }
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder&, uint8_t& unionType) const override
  {
    unionType = 0;
    return 0;
  }

private:
  int32_t type_;
  uint32_t unit_;
};

// A leaf that returns, per entity, the statuses queued for it one tick at a time (NotApplicable once
// the queue is empty, or a repeated status), and logs "<name>:<entity>" for every tick.
class ScriptedNode : public behaviours::BehaviourNode
{
public:
  ScriptedNode(uint32_t id, std::string name, std::vector<std::string>& log)
      : BehaviourNode(id), name_(std::move(name)), log_(log)
  {
  }

  uint32_t nodeType() const override { return behaviours::PathMove; }
  NodeStatus tick(components::BehaviourTreeComponent&, behaviours::BehaviourContext&, uint32_t entity,
                  float) const override
  {
    log_.push_back(name_ + ":" + std::to_string(entity));
    std::deque<NodeStatus>& queue = script[entity];
    if (queue.empty())
    {
      const auto repeated = repeat.find(entity);
      return repeated != repeat.end() ? repeated->second : NodeStatus::NotApplicable;
    }
    const NodeStatus status = queue.front();
    queue.pop_front();
    return status;
  }

  mutable std::map<uint32_t, std::deque<NodeStatus>> script;
  std::map<uint32_t, NodeStatus> repeat;

private:
  std::string name_;
  std::vector<std::string>& log_;
};

// A bundle folder searched by the file service, holding the minimal mod (with a change applied) and
// whatever tree files a test writes.
class BundleFolder
{
public:
  explicit BundleFolder(const std::string& modChange = "{}")
  {
    logger_initConsoleLogger(stderr);
    folder.writeFile("data/mod.json", staticmodel::testing::minimalModWith(modChange));
    files->assignSearchDirectories({folder.path()});
  }

  void writeTree(const std::string& name, const std::string& json)
  {
    folder.writeFile("data/behaviours/" + name + ".json", json);
  }

  staticmodel::testing::TempFolder folder;
  staticmodel::testing::SharedFiles files;
};

// The stores, static data and tree library of one world, with the behaviour-tree system registered
// with the system manager.
class TreeWorld
{
public:
  explicit TreeWorld(const std::string& modChange = "{}") : bundle(modChange)
  {
    systemManager.setEntityManager(store);
    store.setPositionInfo(positionInfo);
    systemManager.addSystem(&system);
    events.subscribeAll([this](const scripting::EventData* event) { raised.push_back(event->event); });
  }

  // Gives the entity a component running the tree.
  components::BehaviourTreeComponent& giveTree(uint32_t entity, const behaviours::BehaviourTree& tree)
  {
    auto component = std::make_unique<components::BehaviourTreeComponent>();
    component->tree = &tree;
    components::BehaviourTreeComponent& held = *component;
    store.addComponent(std::move(component), entity);
    return held;
  }
  components::TurnCounterComponent& addTurnCounter(uint32_t entity = 1)
  {
    auto counter = std::make_unique<components::TurnCounterComponent>();
    components::TurnCounterComponent& held = *counter;
    store.addComponent(std::move(counter), entity);
    return held;
  }
  components::TurnCounterComponent* turnCounter()
  {
    const auto& counters = store.componentMap(components::TurnCounter);
    return counters.empty() ? nullptr
                            : static_cast<components::TurnCounterComponent*>(counters.begin()->second.get());
  }
  components::BehaviourTreeComponent* treeComponent(uint32_t entity)
  {
    return static_cast<components::BehaviourTreeComponent*>(
        store.getComponent(entity, components::BehaviourTree));
  }

  void step() { systemManager.update(false, systems::STEP_LENGTH); }

  // How often an event was raised since the last clear.
  int count(int32_t event) const
  {
    int n = 0;
    for (int32_t raisedEvent : raised)
    {
      n += raisedEvent == event ? 1 : 0;
    }
    return n;
  }

  BundleFolder bundle;
  staticmodel::SideSpecList sides;
  staticmodel::Mod mod{sides, false, 1.0f, 1.0f};
  systems::SystemManager systemManager;
  state::EntityFactory entityFactory;
  state::EntityManager store{systemManager, entityFactory};
  logic::PositionInfo positionInfo{store};
  components::BlueprintManager blueprints{entityFactory};
  staticmodel::WeaponSpecManager weapons;
  gamerules::Die die;
  scripting::EventManager events;
  scripting::ParserContext parser;
  scripting::CommandManager commands{parser};
  behaviours::BehaviourTreeLibrary library{blueprints, nullptr, mod,     events,  weapons,
                                           store,      nullptr, nullptr, nullptr, die};
  systems::BehaviourTreeSystem system{store,   events,  positionInfo, nullptr,    nullptr, nullptr, library,
                                      nullptr, nullptr, commands,     blueprints, nullptr, mod};
  std::vector<int32_t> raised;
};

// Builds a tree from nodes made by the test; the first node is the root.
inline std::unique_ptr<behaviours::BehaviourTree>
treeOf(std::vector<std::unique_ptr<behaviours::BehaviourNode>> nodes,
       behaviours::BehaviourNode* arrival = nullptr)
{
  behaviours::BehaviourNode* root = nodes.front().get();
  return std::make_unique<behaviours::BehaviourTree>(std::move(nodes), root, arrival, "test");
}

} // namespace behaviourtest

#pragma once
// Reactions to combat instead of orders: a unit that lost a close combat by enough, a leader that
// survived an attack, or a unit that must evade a mover coming close flees along the rout search's
// path; and a unit with Napoleonic formations loses its formation after a lost fight or a failed
// leadership test.

#include "game/behaviours/BehaviourNode.h"
#include "game/behaviours/base/NodeData.h"
#include "game/staticmodel/Mod.h"

#include <cstdint>
#include <set>

namespace logic
{
class EntityInfo;
}

namespace state
{
class EntityManager;
}

namespace behaviours
{

// Ticks left until the rout node reports the flight done; -1 when idle.
struct RoutActionData : NodeData
{
  int32_t countdown = -1;
};

class RoutAction : public BehaviourNode
{
public:
  // Ticks the node answers Running after a rout is set, before it answers Succeeded.
  static constexpr int32_t ROUT_TICKS = 4;

  RoutAction(uint32_t id, staticmodel::Era era) : BehaviourNode(id), era_(era) {}

  uint32_t nodeType() const override { return Rout; }
  void collectEvents(std::set<int32_t>& events) const override;
  void handleEvent(const scripting::EventData* event, components::BehaviourTreeComponent& component,
                   BehaviourContext& context, uint32_t entity) const override;
  // Running while a set rout is under way, Succeeded once, then Failed until the next rout.
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

  // Searches a flight for the router away from the enemy and hands it to the router's path move;
  // true when a route was set. A compulsory flight with no way out destroys a router that has not
  // routed before.
  bool routUnit(BehaviourContext& context, uint32_t enemy, std::set<int32_t> forbidden,
                const std::set<int32_t>& excludedEnds, bool compulsory, uint32_t router,
                int32_t avoidHex) const;

private:
  void closeCombat(const scripting::EventData& event, components::BehaviourTreeComponent& component,
                   BehaviourContext& context, uint32_t entity) const;
  void collisionWarning(const scripting::EventData& event, components::BehaviourTreeComponent& component,
                        BehaviourContext& context, uint32_t entity) const;

  staticmodel::Era era_;
};

// Simulated time left before the unit loses its formation; -1 when idle.
struct GoUnformedActionData : NodeData
{
  float timer = -1.0f;
};

class GoUnformedAction : public BehaviourNode
{
public:
  GoUnformedAction(uint32_t id, bool acceptDisrupted) : BehaviourNode(id), acceptDisrupted_(acceptDisrupted)
  {
  }

  uint32_t nodeType() const override { return GoUnformed; }
  void collectEvents(std::set<int32_t>& events) const override;
  void handleEvent(const scripting::EventData* event, components::BehaviourTreeComponent& component,
                   BehaviourContext& context, uint32_t entity) const override;
  // Running while the wait lasts; then Succeeded when the unit can still go unformed, else Failed.
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

  // A unit in line, column or square (or without Napoleonic formations) whose morph chain offers an
  // unformed formation; with acceptDisrupted, also a steady one-point unit.
  static bool canGoUnformed(uint32_t unit, const logic::EntityInfo* entityInfo,
                            const state::EntityManager& entities, bool acceptDisrupted);

  bool acceptDisrupted() const { return acceptDisrupted_; }

private:
  void start(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity) const;

  bool acceptDisrupted_;
};

} // namespace behaviours

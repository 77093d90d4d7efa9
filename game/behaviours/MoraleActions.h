#pragma once
// Small actions on a unit's morale and movement state: a leader's rally, the return to line or column
// after an obstacle forced the unit out of it, and the roll that decides a force march.

#include "game/behaviours/BehaviourNode.h"
#include "game/behaviours/UnitMorph.h"
#include "game/behaviours/base/NodeData.h"

namespace gamerules
{
class Die;
}

namespace behaviours
{

// The unit regains one morale point from the leader named in its Rally order.
class RallyAction : public BehaviourNode
{
public:
  explicit RallyAction(uint32_t id) : BehaviourNode(id) {}
  uint32_t nodeType() const override { return Rally; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;
};

// Steps left before the unit reforms, and the formation it returns to.
struct AutoReformActionData : NodeData
{
  int32_t countdown = -1;
  int32_t formation = 0;
};

// Five steps after an obstacle morphed the unit out of line or column, it morphs back.
class AutoReformAction : public BehaviourNode
{
public:
  AutoReformAction(uint32_t id, const MorphServices& morph) : BehaviourNode(id), morph_(morph) {}
  uint32_t nodeType() const override { return AutoReform; }
  void collectEvents(std::set<int32_t>& events) const override;
  void handleEvent(const scripting::EventData* event, components::BehaviourTreeComponent& component,
                   BehaviourContext& context, uint32_t entity) const override;
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

private:
  MorphServices morph_;
};

// A roll of a d6 against the unit's morale points decides whether it may force-march this turn.
class ForceMarchRollAction : public BehaviourNode
{
public:
  ForceMarchRollAction(uint32_t id, gamerules::Die& die) : BehaviourNode(id), die_(die) {}
  uint32_t nodeType() const override { return ForceMarchRoll; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

private:
  gamerules::Die& die_;
};

} // namespace behaviours

#pragma once
// Behaviour-tree nodes of the turn phases and of a unit's organisation: entering pre-game
// deployment, rolling a side's action points, leaving the game, a leader joining and leaving a unit,
// becoming disrupted, the fatigue roll after a force march, a transport's door, and two conditions
// (a one-shot script mark, and whether a ranged attack uses a turret).

#include "game/behaviours/BehaviourNode.h"
#include "game/behaviours/UnitMorph.h"
#include "game/behaviours/base/NodeData.h"

#include <string>

namespace gamerules
{
class Die;
}

namespace core
{
class PlayerManager;
}

namespace gameui
{
class EventLogView;
}

namespace scripting
{
class EventManager;
}

namespace behaviours
{

// Succeeds when the current RangedAttack order is (turret set) or is not (turret clear) fired by an
// entity other than the unit itself.
class AttackingWithTurretCondition : public BehaviourNode
{
public:
  AttackingWithTurretCondition(uint32_t id, bool turret) : BehaviourNode(id), turret_(turret) {}
  uint32_t nodeType() const override { return AttackingWithTurret; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

private:
  bool turret_;
};

// The unit leaves the game for good.
class LeaveGameAction : public BehaviourNode
{
public:
  explicit LeaveGameAction(uint32_t id) : BehaviourNode(id) {}
  uint32_t nodeType() const override { return LeaveGame; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;
};

// Succeeds once per entity that a script marked under the name, taking the mark away.
class ScriptCondition : public BehaviourNode
{
public:
  ScriptCondition(uint32_t id, std::string mark) : BehaviourNode(id), mark_(std::move(mark)) {}
  uint32_t nodeType() const override { return Script; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

private:
  std::string mark_;
};

// Rolls the phasing side's action points with a d3 (and the first side's when the game starts).
class PointsDeterminationAction : public BehaviourNode
{
public:
  // The event log may be null (no screen keeps one).
  PointsDeterminationAction(uint32_t id, gamerules::Die& die, gameui::EventLogView* eventLog)
      : BehaviourNode(id), die_(die), eventLog_(eventLog)
  {
  }
  uint32_t nodeType() const override { return PointsDetermination; }
  void collectEvents(std::set<int32_t>& events) const override;
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;
  void handleEvent(const scripting::EventData* event, components::BehaviourTreeComponent& component,
                   BehaviourContext& context, uint32_t entity) const override;

private:
  // Rolls every ActionPoints component of the side; the log line names the logged side. True when
  // any was rolled.
  bool rollSide(BehaviourContext& context, uint32_t side, uint32_t loggedSide) const;

  gamerules::Die& die_;
  gameui::EventLogView* eventLog_;
};

// A leader joins a unit in its hex: by a Join order, or (for a computer side) by itself.
class JoinAction : public BehaviourNode
{
public:
  JoinAction(uint32_t id, const MorphServices& morph, const core::PlayerManager* players)
      : BehaviourNode(id), morph_(morph), players_(players)
  {
  }
  uint32_t nodeType() const override { return Join; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

private:
  MorphServices morph_;
  const core::PlayerManager* players_;
};

// A joined leader and its unit separate; either may run it.
class UnjoinAction : public BehaviourNode
{
public:
  UnjoinAction(uint32_t id, const MorphServices& morph) : BehaviourNode(id), morph_(morph) {}
  uint32_t nodeType() const override { return Unjoin; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

private:
  MorphServices morph_;
};

// A steady one-point unit loses its last morale point.
class GoDisruptedAction : public BehaviourNode
{
public:
  GoDisruptedAction(uint32_t id, const staticmodel::Mod& mod) : BehaviourNode(id), mod_(mod) {}
  uint32_t nodeType() const override { return GoDisrupted; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

private:
  const staticmodel::Mod& mod_;
};

// After a force march the unit rolls a d6: on 4-6 it loses a morale point, or is destroyed at none.
class PostForceMarchRollAction : public BehaviourNode
{
public:
  // The event log may be null (no screen keeps one).
  PostForceMarchRollAction(uint32_t id, gamerules::Die& die, gameui::EventLogView* eventLog)
      : BehaviourNode(id), die_(die), eventLog_(eventLog)
  {
  }
  uint32_t nodeType() const override { return PostForceMarchRoll; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

private:
  void tellEventLog(uint32_t entity, int roll) const;

  gamerules::Die& die_;
  gameui::EventLogView* eventLog_;
};

// The local side (in a network game the phasing side, on every machine) enters pre-game deployment
// when it has units to deploy before play.
class PreGameDeploymentAction : public BehaviourNode
{
public:
  PreGameDeploymentAction(uint32_t id, const core::PlayerManager* players)
      : BehaviourNode(id), players_(players)
  {
  }
  uint32_t nodeType() const override { return PreGameDeployment; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

private:
  const core::PlayerManager* players_;
};

// The door time still to wait, in simulated time.
struct DoorOpenCloseActionData : NodeData
{
  float remaining = 0.0f;
};

// A transport opens (towards open ground or beach) or closes its door and waits for the animation.
class DoorOpenCloseAction : public BehaviourNode
{
public:
  DoorOpenCloseAction(uint32_t id, bool open) : BehaviourNode(id), open_(open) {}
  uint32_t nodeType() const override { return DoorOpenClose; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

private:
  bool open_;
};

} // namespace behaviours

#pragma once
// The behaviour-tree leaves of the game's flow: starting play after set-up, placing a unit on the hex
// a deployment order names, and the phasing side's resignation.

#include "game/behaviours/BehaviourNode.h"

#include "engine/foundation/Vector2F.h"

namespace components
{
class TurnCounterComponent;
}

namespace state
{
class EntityManager;
class Spawner;
} // namespace state

namespace staticmodel
{
class World;
}

namespace scripting
{
class EventManager;
}

namespace logic
{
class PositionInfo;
}

namespace behaviours
{

// Ends the set-up stage: minefields become inert, the sides' initial strength is counted, every side
// gets a camera, StartGame is raised and the first side enters deployment when it has units due on
// turn 1.
class StartGameAction : public BehaviourNode
{
public:
  explicit StartGameAction(uint32_t id) : BehaviourNode(id) {}
  uint32_t nodeType() const override { return StartGame; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;
};

// Places the unit on the hex of its Deployment order, facing the way of a "deploy" point there.
class DeploymentAction : public BehaviourNode
{
public:
  DeploymentAction(uint32_t id, state::Spawner* spawner) : BehaviourNode(id), spawner_(spawner) {}
  uint32_t nodeType() const override { return Deployment; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

  // Puts the unit (and the children linked to it, by the same displacement) on the centre of the hex
  // at ground height, turns it to the facing when asked, marks it deployed, and raises Deployment.
  // False, changing nothing, when the unit has no Position or the hex is not on the map.
  static bool deploy(uint32_t unit, int32_t hexIndex, state::EntityManager& entities,
                     const staticmodel::World& world, scripting::EventManager& events, bool useFacing,
                     const engine::Vector2F& facing, logic::PositionInfo& positionInfo);

private:
  state::Spawner* spawner_;
};

// The phasing side resigns; the game ends when one side is left.
class ResignAction : public BehaviourNode
{
public:
  explicit ResignAction(uint32_t id) : BehaviourNode(id) {}
  uint32_t nodeType() const override { return Resign; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;
};

// The world's turn counter, or null.
components::TurnCounterComponent* findTurnCounter(const state::EntityManager& entities);

} // namespace behaviours

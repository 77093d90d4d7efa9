#pragma once
// The blow of a Melee or Charge order once the attacker stands next to its target: announces the
// attack, waits for the strike frame of the attacker's melee animation, then hands the blow to the
// close-weapon system and succeeds one step later.

#include "game/behaviours/BehaviourNode.h"
#include "game/behaviours/base/NodeData.h"

#include <cstdint>

namespace state
{
class EntityManager;
}

namespace behaviours
{

// One attacker's blow in progress, kept in its BehaviourTree component under the CloseAttack type.
class CloseAttackActionData : public NodeData
{
public:
  // Simulation time left until the strike; negative while no attack is under way.
  float timer = -1.0f;
  // The blow was handed on in the previous step.
  bool struck = false;
};

class CloseAttackAction : public BehaviourNode
{
public:
  explicit CloseAttackAction(uint32_t id) : BehaviourNode(id) {}

  uint32_t nodeType() const override { return CloseAttack; }
  // Running while the attacker winds up, Succeeded the step after the blow, Failed when there is no
  // blow to strike (no order, a target that moves, is gone or out of reach).
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

  // The time from the start of the attack to the blow: the longest strike moment among the melee
  // animations of the attacker and the entities linked to it as children, times ten; 0 without any.
  static float strikeTime(const state::EntityManager& store, uint32_t attacker);
};

} // namespace behaviours

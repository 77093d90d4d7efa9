#pragma once
// Carries out a ranged attack on a unit or an area attack on a hex: times the firing animation, raises
// the events that start its sound, muzzle flashes and model animation, and queues the fire request at
// the moment the shot leaves. After a shot at a hex the unit may take the weapon's post-attack form.

#include "game/behaviours/BehaviourNode.h"
#include "game/behaviours/base/NodeData.h"

namespace components
{
class BlueprintManager;
}
namespace state
{
class Spawner;
}
namespace staticmodel
{
class Mod;
}

namespace behaviours
{

// An entity's progress through one attack, in units of simulated time.
class RangedAttackActionData : public NodeData
{
public:
  // Back to idle; the post-attack countdown is left alone.
  void reset()
  {
    elapsed = 0.0f;
    fireTime = 0.0f;
    endTime = -1.0f;
  }
  bool underWay() const { return endTime >= 0.0f; }

  float elapsed = 0.0f;
  float fireTime = 0.0f;
  // Negative while no attack is under way.
  float endTime = -1.0f;
  // Steps left before the post-attack morph of a shot at a hex; negative when none.
  int32_t morphCountdown = -1;
};

class RangedAttackAction : public BehaviourNode
{
public:
  // Animation seconds to simulated time.
  static constexpr float TIME_SCALE = 10.0f;

  // The blueprint manager, spawner and mod are handed to the post-attack morph; the spawner may be null.
  RangedAttackAction(uint32_t id, components::BlueprintManager& blueprints, state::Spawner* spawner,
                     const staticmodel::Mod& mod)
      : BehaviourNode(id), blueprints_(blueprints), spawner_(spawner), mod_(mod)
  {
  }

  uint32_t nodeType() const override { return RangedAttack; }
  // Running while the animation plays; Succeeded when it has ended (a ranged attack) or the step after
  // the shot (a hex attack); Failed without an order or when the weapon has already fired. A shot that
  // finds the fire-request queue full waits and is tried again in the next step.
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

private:
  components::BlueprintManager& blueprints_;
  state::Spawner* spawner_;
  const staticmodel::Mod& mod_;
};

} // namespace behaviours

#pragma once
// A unit with a ranged weapon that sees an enemy charge coming at it turns towards the hex the charger
// is heading for and, once the charger is close, takes a leadership test: passed, it fires one shot at
// the charger just before the impact, or, infantry charged by cavalry, forms square. The charge is
// noticed through the charger's collision warning.

#include "game/behaviours/BehaviourNode.h"
#include "game/behaviours/base/NodeData.h"

#include <cstdint>

namespace components
{
class BlueprintManager;
}
namespace gamerules
{
class Die;
}
namespace staticmodel
{
class LeadershipModifierTable;
class Mod;
} // namespace staticmodel
namespace state
{
class Spawner;
}
namespace systems
{
class ReplaySystem;
}

namespace behaviours
{

// One unit's reaction to a charge, kept in its BehaviourTree component under the
// ImpactSupportShooting type.
class ImpactSupportShootingActionData : public NodeData
{
public:
  // The unit charging this one; -1 none. Entity ids use all 32 bits, so only -1 itself means none.
  int32_t charger = -1;
  // The charger's destination hex; -1 none.
  int32_t impactHex = -1;
  // Simulation time until the shot leaves; negative while no shot is pending.
  float shotTimer = -1.0f;
  // The reaction is forming square, not firing.
  bool formSquare = false;

  void forgetCharger()
  {
    charger = -1;
    impactHex = -1;
  }
};

class ImpactSupportShootingAction : public BehaviourNode
{
public:
  // The replay system and the spawner may be null (the square morph then does without them).
  ImpactSupportShootingAction(uint32_t id, const staticmodel::Mod& mod,
                              const staticmodel::LeadershipModifierTable& leadershipModifiers,
                              components::BlueprintManager& blueprints, systems::ReplaySystem* replay,
                              state::Spawner* spawner, gamerules::Die& die)
      : BehaviourNode(id), mod_(mod), leadershipModifiers_(leadershipModifiers), blueprints_(blueprints),
        replay_(replay), spawner_(spawner), die_(die)
  {
  }

  uint32_t nodeType() const override { return ImpactSupportShooting; }
  void collectEvents(std::set<int32_t>& events) const override;
  void handleEvent(const scripting::EventData* event, components::BehaviourTreeComponent& component,
                   BehaviourContext& context, uint32_t entity) const override;
  // Running while the unit turns towards the impact and waits for the charger, Succeeded once it has
  // formed square, Failed when it has nothing to react to or a shot is pending.
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

  // The charger's distance to the impact hex at which the unit reacts, by the charger's top speed.
  static float triggerRange(float chargerTopSpeed);

private:
  NodeStatus react(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                   ImpactSupportShootingActionData& record, float dt) const;

  const staticmodel::Mod& mod_;
  const staticmodel::LeadershipModifierTable& leadershipModifiers_;
  components::BlueprintManager& blueprints_;
  systems::ReplaySystem* replay_;
  state::Spawner* spawner_;
  gamerules::Die& die_;
};

} // namespace behaviours

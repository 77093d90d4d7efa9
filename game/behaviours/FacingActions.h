#pragma once
// The leaf nodes that turn a unit, or one of its turret members, toward something: the target of its
// order, an attacker that hit it, the shore, or the target of a turret's weapon. None turns anything
// itself: each step they queue a request that the move system carries out at its own turn rate, and
// they succeed once the remaining angle is below 0.001 rad.

#include "engine/foundation/Vector3F.h"
#include "game/behaviours/BehaviourNode.h"
#include "game/behaviours/base/NodeData.h"

namespace logic
{
class CombatInfo;
}
namespace scripting
{
class EventManager;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class WeaponSpecManager;
}
namespace systems
{
class ReplaySystem;
}

namespace behaviours
{

class FaceTargetActionData : public NodeData
{
public:
  // The entity to face; -1 to face the angle.
  int32_t target = 0;
  bool started = false;
  // Radians.
  float angle = 0.0f;
};

// Turns the unit toward the target of its RangedAttack, AttackHex, Melee or Face order.
class FaceTargetAction : public BehaviourNode
{
public:
  // The replay system may be null; the context's stands in for it.
  FaceTargetAction(uint32_t id, systems::ReplaySystem* replay) : BehaviourNode(id), replay_(replay) {}
  uint32_t nodeType() const override { return FaceTarget; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

private:
  systems::ReplaySystem* replay_;
};

class FaceAttackerActionData : public NodeData
{
public:
  bool active = false;
  // The position to face.
  engine::Vector3F point;
};

// Turns a unit toward a direct-fire attacker that hit it, or toward the hex from which a charge
// against it will come.
class FaceAttackerAction : public BehaviourNode
{
public:
  // Subscribes to Hit on the event bus, which must outlive the node.
  FaceAttackerAction(uint32_t id, staticmodel::WeaponSpecManager& weapons, state::EntityManager& entities,
                     logic::CombatInfo* combatInfo, scripting::EventManager& events);
  ~FaceAttackerAction() override;

  uint32_t nodeType() const override { return FaceAttacker; }
  void collectEvents(std::set<int32_t>& events) const override;
  void handleEvent(const scripting::EventData* event, components::BehaviourTreeComponent& component,
                   BehaviourContext& context, uint32_t entity) const override;
  // NotApplicable while there is nothing to face.
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

  // A primary hit by a named direct-fire weapon: the unit turns toward the attacker when its defence
  // cares where ranged hits come from.
  void onHit(uint32_t attacker, uint32_t hit, const std::string& weapon, uint32_t indirect, uint32_t primary);

private:
  staticmodel::WeaponSpecManager& weapons_;
  state::EntityManager& entities_;
  logic::CombatInfo* combatInfo_;
  scripting::EventManager& events_;
};

// Turns a unit that floats on water toward land.
class FaceShoreAction : public BehaviourNode
{
public:
  explicit FaceShoreAction(uint32_t id) : BehaviourNode(id) {}
  uint32_t nodeType() const override { return FaceShore; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;
};

class AimTurretActionData : public NodeData
{
public:
  int32_t target = 0;
  int32_t turret = 0;
  int32_t slot = -1;
  bool started = false;
};

// Turns the turret member that carries the ordered weapon toward the target.
class AimTurretAction : public BehaviourNode
{
public:
  explicit AimTurretAction(uint32_t id) : BehaviourNode(id) {}
  uint32_t nodeType() const override { return AimTurret; }
  // Failed, with the order removed, when the unit has no turret with the weapon.
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;
};

} // namespace behaviours

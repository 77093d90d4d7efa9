#pragma once
// Units joining other units through child links: a leader or a battery attaching to a unit in its
// hex, a unit boarding a transporter there, or two like units merging into one; and a transporter
// that flies to a unit, takes it aboard and lifts off again.

#include "game/behaviours/BehaviourNode.h"
#include "game/behaviours/UnitMorph.h"

namespace behaviours
{

// Run by the unit that loads: Succeeded once it is attached, aboard or has nothing to join; Running
// when it merged into another unit and is gone.
class LoadAction : public BehaviourNode
{
public:
  LoadAction(uint32_t id, const MorphServices& morph) : BehaviourNode(id), morph_(morph) {}
  uint32_t nodeType() const override { return Load; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

private:
  // Attaches the unit to the host, which morphs into its variant first when it is not one yet.
  void attach(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
              uint32_t host, bool leader, float dt) const;
  // The unit goes into the first transporter among the candidates with room; false when none has.
  bool board(BehaviourContext& context, uint32_t entity, const std::vector<uint32_t>& candidates) const;
  void merge(BehaviourContext& context, uint32_t entity, uint32_t partner, float dt) const;

  MorphServices morph_;
};

// Run by a transporter carrying out a Load order: flies to the unit, takes it aboard and climbs away.
// Running while it takes the unit aboard or climbs; Succeeded when it was sent on its way or has
// climbed and holds its height; Failed when the order does not apply.
class ReturnAndLoadAction : public BehaviourNode
{
public:
  // Within this distance of the pick-up point the transporter takes the unit aboard without flying.
  static constexpr float PICK_UP_DISTANCE = 0.5f;
  // The height it climbs to after the pick-up, and the climb rate it asks for.
  static constexpr float LIFT_HEIGHT = 0.5f;
  static constexpr float CLIMB_RATE = 20.0f;

  explicit ReturnAndLoadAction(uint32_t id) : BehaviourNode(id) {}
  uint32_t nodeType() const override { return ReturnAndLoad; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;
};

} // namespace behaviours

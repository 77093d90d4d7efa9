#pragma once
// Puts a unit that stands off the centre of its hex back onto the centre, along a straight line
// walked by its path-move node.

#include "game/behaviours/BehaviourNode.h"

namespace behaviours
{

class SetBackAction : public BehaviourNode
{
public:
  explicit SetBackAction(uint32_t id) : BehaviourNode(id) {}

  uint32_t nodeType() const override { return SetBack; }
  // Succeeded when it gave the unit a line back to the centre, Failed when the unit is near enough
  // to the centre or off the map.
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;
};

} // namespace behaviours

#pragma once
// Succeeds while the unit holds an order of one type. A tree acts on an order only below such a
// condition, which is also how the tree tells whether a unit accepts an order kind at all.

#include "game/behaviours/BehaviourNode.h"

namespace behaviours
{

class HaveOrderCondition : public BehaviourNode
{
public:
  HaveOrderCondition(uint32_t id, int32_t orderType) : BehaviourNode(id), orderType_(orderType) {}

  uint32_t nodeType() const override { return HaveOrder; }
  // Succeeded when the component holds an order of the condition's type, else Failed.
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

  int32_t orderType() const { return orderType_; }

private:
  int32_t orderType_;
};

} // namespace behaviours

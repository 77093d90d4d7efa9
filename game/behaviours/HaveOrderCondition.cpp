/*
 * Answers a tree's question about the unit's order by comparing its type with the stored one; a
 * missing order fails, and nothing is changed.
 */
#include "game/behaviours/HaveOrderCondition.h"

#include "game/components/BehaviourTreeComponent.h"
#include "game/orders/Order.h"

namespace behaviours
{

NodeStatus HaveOrderCondition::tick(components::BehaviourTreeComponent& component, BehaviourContext&,
                                    uint32_t, float) const
{
  if (component.order == nullptr)
  {
    return NodeStatus::Failed;
  }
  return component.order->type() == orderType_ ? NodeStatus::Succeeded : NodeStatus::Failed;
}

} // namespace behaviours

/*
 * Copies a unit's behaviour tree link without its progress, and clears that progress on request.
 */
#include "game/components/BehaviourTreeComponent.h"

namespace components
{

std::unique_ptr<Component> BehaviourTreeComponent::clone() const
{
  auto copy = std::make_unique<BehaviourTreeComponent>();
  copy->tree = tree;
  copy->doneForTurn = doneForTurn;
  return copy;
}

bool BehaviourTreeComponent::equals(const Component&) const
{
  return false;
}

// The tree and doneForTurn stay as they are.
void BehaviourTreeComponent::reset()
{
  order.reset();
  nodeData.clear();
  actionData.clear();
}

} // namespace components

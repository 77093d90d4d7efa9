/*
 * Starts again at the first child on each tick and keeps no memory, so an earlier child can cut in
 * before one that was Running.
 */
#include "game/behaviours/PrioritySelector.h"

namespace behaviours
{

NodeStatus PrioritySelector::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                  uint32_t entity, float dt) const
{
  NodeStatus status = NodeStatus::Failed;
  for (const BehaviourNode* child : children_)
  {
    status = child->tick(component, context, entity, dt);
    traceWatched(entity, *child, status);
    // Once entityGone() holds, no later child may run for the unit.
    if (status == NodeStatus::Running || status == NodeStatus::Succeeded || entityGone(context, entity))
    {
      return status;
    }
  }
  return status;
}

} // namespace behaviours

/*
 * Ticks the children in order from the place this entity had reached, and stores where to resume.
 * The node itself is const and holds no progress; the resume index lives in the component's
 * nodeData under this node's id. The loop settles both the returned status and the index to keep,
 * which is written back only if the entity still exists.
 */
#include "game/behaviours/SequenceSelector.h"

#include "game/behaviours/BehaviourContext.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/state/EntityManager.h"

namespace behaviours
{

NodeStatus SequenceSelector::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                  uint32_t entity, float dt) const
{
  int32_t start = 0;
  if (auto found = component.nodeData.find(nodeId()); found != component.nodeData.end())
  {
    const int32_t kept = static_cast<const SequenceSelectorData&>(*found->second).resumeIndex;
    start = kept == -1 ? 0 : kept;
  }

  // An empty child list, or a stored index past its end, skips the loop and returns Failed with -1
  // kept.
  NodeStatus result = NodeStatus::Failed;
  int32_t keep = -1;
  const auto count = static_cast<int32_t>(children_.size());
  for (int32_t index = start; index >= 0 && index < count; ++index)
  {
    const BehaviourNode& child = *children_[static_cast<size_t>(index)];
    const NodeStatus status = child.tick(component, context, entity, dt);
    traceWatched(entity, child, status);
    if (entityGone(context, entity))
    {
      result = status;
      break;
    }
    const bool last = index == count - 1;
    if (status == NodeStatus::Succeeded)
    {
      result = NodeStatus::Succeeded;
      if (!last)
      {
        continue;
      }
      break;
    }
    if (status == NodeStatus::Running)
    {
      result = NodeStatus::Running;
      // With three children and the second one running, 1 is kept, so the next tick starts at the
      // second without repeating the first.
      keep = index;
      break;
    }
    if (status == NodeStatus::Failed)
    {
      result = NodeStatus::Failed;
      // A tolerated failure moves on to the next sibling, whose status replaces Failed; a failing
      // last child still fails the sequence.
      if (ignoreChildSequenceFailure_ && child.nodeType() == Sequence && !last)
      {
        continue;
      }
      break;
    }
    // NotApplicable, or any other value, is passed on as it is.
    result = status;
    break;
  }

  // The tick may have removed the entity; its component must not be written then.
  if (context.entities.entityExists(entity))
  {
    std::unique_ptr<NodeData>& record = component.nodeData[nodeId()];
    if (record == nullptr)
    {
      record = std::make_unique<SequenceSelectorData>();
    }
    static_cast<SequenceSelectorData&>(*record).resumeIndex = keep;
  }
  return result;
}

} // namespace behaviours

/*
 * Holds the child list behind the selector nodes and passes tree-wide requests down through it.
 * Searches, type collection and events recurse through the children in list order, whereas
 * choosing which child to tick is left to the derived class. The two static helpers serve that
 * tick: one logs a running child, the other tells the caller to stop.
 */
#include "game/behaviours/SelectorNode.h"

#include "game/behaviours/BehaviourContext.h"
#include "game/core/log/Logger.h"
#include "game/state/EntityManager.h"

#include <string>

namespace behaviours
{

void SelectorNode::addChild(BehaviourNode* child)
{
  // Null children are dropped here, so the loops over children_ can dereference each entry without
  // a check.
  if (child != nullptr)
  {
    children_.push_back(child);
  }
}

bool SelectorNode::contains(const BehaviourNode* node) const
{
  if (node == this)
  {
    return true;
  }
  for (const BehaviourNode* child : children_)
  {
    if (child == node || child->contains(node))
    {
      return true;
    }
  }
  return false;
}

void SelectorNode::collectNodeTypes(NodeTypeSet& types) const
{
  for (const BehaviourNode* child : children_)
  {
    child->collectNodeTypes(types);
  }
}

void SelectorNode::handleEvent(const scripting::EventData* event,
                               components::BehaviourTreeComponent& component, BehaviourContext& context,
                               uint32_t entity) const
{
  for (const BehaviourNode* child : children_)
  {
    child->handleEvent(event, component, context, entity);
  }
}

bool SelectorNode::entityGone(const BehaviourContext& context, uint32_t entity)
{
  return !context.entities.entityExists(entity);
}

void SelectorNode::traceWatched(uint32_t entity, const BehaviourNode& child, NodeStatus status)
{
  // Priority and Sequence children are skipped because they only wrap the node that is really
  // running.
  if (entity != kWatchedEntity || status != NodeStatus::Running || child.nodeType() == Priority ||
      child.nodeType() == Sequence)
  {
    return;
  }
  const std::string name(nodeTypeName(child.nodeType()));
  logger_log(LOG_LEVEL_INFO, "  Entity %d behaviour: %s (node %d)", static_cast<int>(entity), name.c_str(),
             static_cast<int>(child.nodeId()));
}

} // namespace behaviours

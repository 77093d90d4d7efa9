/*
 * Builds the summary of a finished node tree, its event set and node-type set, and answers queries
 * from it. Both sets are computed once from the root subtree, so an event the tree ignores costs a
 * single lookup. Order types have no such summary: that search walks the nodes on each call.
 */
#include "game/behaviours/BehaviourTree.h"

#include "game/behaviours/HaveOrderCondition.h"
#include "game/scripting/EventData.h"

#include <utility>

namespace behaviours
{

namespace
{

void collectSubtreeEvents(const BehaviourNode& node, std::set<int32_t>& events)
{
  node.collectEvents(events);
  if (const std::vector<BehaviourNode*>* children = node.children())
  {
    for (const BehaviourNode* child : *children)
    {
      collectSubtreeEvents(*child, events);
    }
  }
}

} // namespace

BehaviourTree::BehaviourTree(std::vector<std::unique_ptr<BehaviourNode>> nodes, BehaviourNode* root,
                             BehaviourNode* arrivalRoot, std::string name)
    : nodes_(std::move(nodes)), root_(root), arrivalRoot_(arrivalRoot), name_(std::move(name))
{
  // The arrival subtree is left out of both sets, so neither dispatch nor treeHasNodeType takes
  // account of it.
  collectSubtreeEvents(*root_, events_);
  root_->collectNodeTypes(nodeTypes_);
}

void BehaviourTree::dispatchEvent(const scripting::EventData* event,
                                  components::BehaviourTreeComponent& component, BehaviourContext& context,
                                  uint32_t entity) const
{
  if (event != nullptr && events_.count(event->event) != 0)
  {
    root_->handleEvent(event, component, context, entity);
  }
}

bool treeHandlesOrderType(const BehaviourNode& node, int32_t orderType)
{
  const std::vector<BehaviourNode*>* children = node.children();
  if (children == nullptr)
  {
    return false;
  }
  for (const BehaviourNode* child : *children)
  {
    // A HaveOrder child is compared and not descended into; other children are searched
    // recursively.
    if (child->nodeType() == HaveOrder)
    {
      if (static_cast<const HaveOrderCondition*>(child)->orderType() == orderType)
      {
        return true;
      }
    }
    else if (treeHandlesOrderType(*child, orderType))
    {
      return true;
    }
  }
  return false;
}

bool treeHasNodeType(const BehaviourTree& tree, uint32_t nodeType)
{
  // The range check must come first, because bitset::test throws for a position of 41 or more.
  return nodeType < COUNT && tree.nodeTypes().test(nodeType);
}

} // namespace behaviours

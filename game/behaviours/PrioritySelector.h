#pragma once
// The first-that-applies node: offers the step to its children in file order and stops at the first
// one that is busy or done. Also what a tree file's unknown node type becomes.

#include "game/behaviours/SelectorNode.h"

namespace behaviours
{

class PrioritySelector : public SelectorNode
{
public:
  explicit PrioritySelector(uint32_t id) : SelectorNode(id) {}

  uint32_t nodeType() const override { return Priority; }
  // The first child's Running or Succeeded; otherwise the last child's status; Failed without
  // children.
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;
};

} // namespace behaviours

#pragma once
// What the two selectors share: an ordered child list that the tree owns, a subtree search, and the
// forwarding of node types and events to every child.

#include "game/behaviours/BehaviourNode.h"

#include <vector>

namespace behaviours
{

class SelectorNode : public BehaviourNode
{
public:
  void addChild(BehaviourNode* child) override;
  const std::vector<BehaviourNode*>* children() const override { return &children_; }
  bool contains(const BehaviourNode* node) const override;
  void collectNodeTypes(NodeTypeSet& types) const override;
  void handleEvent(const scripting::EventData* event, components::BehaviourTreeComponent& component,
                   BehaviourContext& context, uint32_t entity) const override;

protected:
  explicit SelectorNode(uint32_t id) : BehaviourNode(id) {}

  // Logs which action the watched entity is busy with.
  static void traceWatched(uint32_t entity, const BehaviourNode& child, NodeStatus status);
  // True when a child's tick has removed the entity (it left the game or was destroyed): its component
  // is gone with it, so no further child may run for it.
  static bool entityGone(const BehaviourContext& context, uint32_t entity);

  std::vector<BehaviourNode*> children_;
};

} // namespace behaviours

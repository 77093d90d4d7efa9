#pragma once
// One loaded behaviour tree: its root, its optional arrival root (run once for a newly spawned
// entity), the events its nodes react to and the node types it holds. Owns its nodes; the tree
// library owns the trees, which every entity naming them shares.

#include "game/behaviours/BehaviourNode.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace behaviours
{

class BehaviourTree
{
public:
  // Takes the nodes of both subtrees; root must be one of them, arrivalRoot one of them or null.
  BehaviourTree(std::vector<std::unique_ptr<BehaviourNode>> nodes, BehaviourNode* root,
                BehaviourNode* arrivalRoot, std::string name);
  BehaviourTree(const BehaviourTree&) = delete;
  BehaviourTree& operator=(const BehaviourTree&) = delete;

  const BehaviourNode& root() const { return *root_; }
  // The arrival root, or null.
  const BehaviourNode* arrivalRoot() const { return arrivalRoot_; }
  const std::string& name() const { return name_; }
  // The events the root subtree reacts to; the arrival subtree adds none.
  const std::set<int32_t>& events() const { return events_; }
  const NodeTypeSet& nodeTypes() const { return nodeTypes_; }

  // Hands the event to the root when the tree reacts to its index.
  void dispatchEvent(const scripting::EventData* event, components::BehaviourTreeComponent& component,
                     BehaviourContext& context, uint32_t entity) const;

private:
  std::vector<std::unique_ptr<BehaviourNode>> nodes_;
  BehaviourNode* root_;
  BehaviourNode* arrivalRoot_;
  std::string name_;
  std::set<int32_t> events_;
  NodeTypeSet nodeTypes_;
};

// True when some node below the given one (not the node itself) is a HaveOrder condition for the
// order type.
bool treeHandlesOrderType(const BehaviourNode& node, int32_t orderType);
// Whether the tree holds a node of the type; false for types of 41 and above.
bool treeHasNodeType(const BehaviourTree& tree, uint32_t nodeType);

} // namespace behaviours

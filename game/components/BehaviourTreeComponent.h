#pragma once
// A unit's link to its behaviour tree: the shared tree it runs, the order it carries out, its own
// progress through the tree's nodes, and whether it is finished for the turn.

#include "game/behaviours/base/NodeData.h"
#include "game/components/Component.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace behaviours
{
class BehaviourTree;
}

namespace orders
{
class Order;
}

namespace components
{

class BehaviourTreeComponent : public Component
{
public:
  using NodeDataMap = std::unordered_map<uint32_t, std::unique_ptr<behaviours::NodeData>>;

  ComponentType type() const override { return BehaviourTree; }
  // Same tree and finished flag; no order and no node progress.
  std::unique_ptr<Component> clone() const override;
  // Never equal, so that a saved state always carries the component.
  bool equals(const Component& other) const override;

  // Drops the order and every progress record.
  void reset();

  // The shared tree, owned by the tree library; null only while a read builds the component.
  const behaviours::BehaviourTree* tree = nullptr;
  // The order being carried out; not saved.
  std::shared_ptr<orders::Order> order;
  // Progress records of nodes that may occur several times in one tree, by node id.
  NodeDataMap nodeData;
  // Progress records of actions, one per action kind, by node type.
  NodeDataMap actionData;
  // The unit has nothing more to do this turn.
  bool doneForTurn = false;
};

} // namespace components

#pragma once
// Base of the per-entity progress records that behaviour-tree nodes keep. Nodes are shared by every
// entity running a tree, so what one entity has reached lives in records that its BehaviourTree
// component owns and deletes.

namespace behaviours
{

class NodeData
{
public:
  virtual ~NodeData();

protected:
  NodeData() = default;
  NodeData(const NodeData&) = default;
  NodeData& operator=(const NodeData&) = default;
};

} // namespace behaviours

#pragma once
// Runs its children one after the other, across steps: a child that is still running is resumed in
// the next tick, and the sequence starts again from its first child once it has finished, failed or
// not applied. Each entity keeps its own place.

#include "game/behaviours/SelectorNode.h"
#include "game/behaviours/base/NodeData.h"

namespace behaviours
{

// The child a sequence resumes at for one entity; -1 for none.
class SequenceSelectorData : public NodeData
{
public:
  int32_t resumeIndex = -1;
};

class SequenceSelector : public SelectorNode
{
public:
  // ignoreChildSequenceFailure: a child that is itself a sequence and fails does not stop this one.
  SequenceSelector(uint32_t id, bool ignoreChildSequenceFailure)
      : SelectorNode(id), ignoreChildSequenceFailure_(ignoreChildSequenceFailure)
  {
  }

  uint32_t nodeType() const override { return Sequence; }
  NodeStatus tick(components::BehaviourTreeComponent& component, BehaviourContext& context, uint32_t entity,
                  float dt) const override;

  bool ignoresChildSequenceFailure() const { return ignoreChildSequenceFailure_; }

private:
  bool ignoreChildSequenceFailure_;
};

} // namespace behaviours

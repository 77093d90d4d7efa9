// Runs every action of the program: per target node, the node's actions in the order they were
// added, stepped once per frame unless the target is paused. A target with actions is kept alive by
// one reference; finished actions are removed after their step.
#pragma once

#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <vector>

namespace engine
{

class Action;
class Node;

class ActionManager : public Ref
{
public:
  ActionManager() = default;
  ~ActionManager() override;

  // Nothing for a null action or target; an existing target keeps its paused state.
  virtual void enlistAction(Action* action, Node* target, bool paused);
  virtual void haltAllForTarget(Node* target);
  virtual void haltAction(Action* action);
  virtual Action* findActionByTag(std::int32_t tag, const Node* target) const;
  virtual std::int64_t countForTarget(const Node* target) const;
  virtual void freezeTarget(Node* target);
  virtual void thawTarget(Node* target);
  virtual void stepFrame(float dt);

  bool isTargetPaused(const Node* target) const;

private:
  struct TargetEntry
  {
    Node* target = nullptr;
    std::vector<Action*> actions;
    bool paused = false;
  };

  TargetEntry* findEntry(const Node* target);
  const TargetEntry* findEntry(const Node* target) const;
  void removeEntry(const Node* target);

  // In the order the targets got their first action.
  std::vector<TargetEntry*> targets;
};

} // namespace engine

// Runs every action of the program: per target node, the node's actions in the order they were
// added, stepped once per frame unless the target is paused. A target with actions is kept alive by
// one reference and dropped when that is the only one left; finished actions are removed after their
// step. Actions may start and halt actions of any node from inside their own step: the manager never
// frees an action or an entry it is stepping.
#pragma once

#include "engine/runtime/memory/Ref.h"
#include "engine/scene/RefVector.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace engine
{

class Action;
class Node;
struct PtrArray;

class ActionManager : public Ref
{
public:
  ActionManager() = default;
  ~ActionManager() override;

  // Nothing for a null action or target; an existing target keeps its paused state.
  virtual void enlistAction(Action* action, Node* target, bool paused);
  virtual void haltEverything();
  virtual void haltAllForTarget(Node* target);
  // Found through the action's start target; the action's halt is not called.
  virtual void haltAction(Action* action);
  virtual void haltFirstWithTag(std::int32_t tag, Node* target);
  virtual void haltAllWithTag(std::int32_t tag, Node* target);
  // Removes the actions whose flags share a bit with flags; nothing for flags 0.
  virtual void haltAllWithFlags(std::uint32_t flags, Node* target);
  // Compares the tag only, not the action's start target.
  virtual Action* findActionByTag(std::int32_t tag, const Node* target) const;
  virtual std::int64_t countForTarget(const Node* target) const;
  virtual std::int64_t countAll() const;
  virtual std::int32_t countForTargetWithTag(const Node* target, std::int32_t tag) const;
  // Pause state lives in the target's entry: a node without actions keeps none here.
  virtual void freezeTarget(Node* target);
  virtual void thawTarget(Node* target);
  // Pauses every running target and returns those it paused.
  virtual RefVector<Node> freezeAll();
  virtual void thawTargets(const RefVector<Node>& targets);
  virtual void stepFrame(float dt);

  bool isTargetPaused(const Node* target) const;

private:
  struct TargetEntry
  {
    // The target's actions in the order they were added, each holding one reference.
    PtrArray* actions = nullptr;
    // Holds one reference.
    Node* target = nullptr;
    std::int32_t actionIndex = 0;
    Action* currentAction = nullptr;
    // The action being stepped was removed during its step; the entry holds an extra reference on
    // it until the step returns.
    bool currentActionSalvaged = false;
    bool paused = false;
    // The order in which the targets got their first action.
    TargetEntry* previous = nullptr;
    TargetEntry* next = nullptr;
  };

  TargetEntry* findEntry(const Node* target) const;
  void discardTargetEntry(TargetEntry* entry);
  // Removes the action at index from the entry, keeping the entry's step consistent.
  void removeActionAt(std::int64_t index, TargetEntry* entry);
  // Removes the target's actions that the predicate selects, each examined once in list order.
  template <typename Match> void haltMatching(Node* target, bool firstOnly, Match match);

  std::unordered_map<const Node*, std::unique_ptr<TargetEntry>> targets;
  TargetEntry* firstEntry = nullptr;
  TargetEntry* lastEntry = nullptr;
  TargetEntry* currentTarget = nullptr;
  bool currentTargetSalvaged = false;
};

} // namespace engine

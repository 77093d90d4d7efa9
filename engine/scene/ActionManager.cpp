/*
 * Keeps actions grouped in one entry per target node: a hash map finds an entry by node, and a
 * linked list through the same entries gives the order in which a frame visits them. stepFrame
 * walks that list and advances the actions of running entries, while halting calls may arrive from
 * inside such a step. currentTarget and the entry's currentAction tell a removal what is in use:
 * the action then gets an extra reference, and the entry stays until stepFrame has finished with
 * it. Otherwise an entry goes as soon as its last action is removed.
 */
#include "engine/scene/ActionManager.h"

#include "engine/foundation/PtrArray.h"
#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

namespace engine
{

namespace
{

Action* actionAt(const PtrArray* actions, std::int64_t index)
{
  return static_cast<Action*>(actions->items[index]);
}

std::int64_t countOf(const PtrArray* actions)
{
  return actions == nullptr ? 0 : actions->count;
}

} // namespace

ActionManager::~ActionManager()
{
  // Entries hold their nodes, so removing one never destroys a node that has another entry.
  for (TargetEntry* entry = firstEntry; entry != nullptr;)
  {
    // Read first, because the call below may free entry.
    TargetEntry* next = entry->next;
    haltAllForTarget(entry->target);
    entry = next;
  }
}

ActionManager::TargetEntry* ActionManager::findEntry(const Node* target) const
{
  auto found = targets.find(target);
  return found == targets.end() ? nullptr : found->second.get();
}

// Frees the entry before returning, so a caller walking the list must have read entry->next
// beforehand. The entry must be in both the map and the list.
void ActionManager::discardTargetEntry(TargetEntry* entry)
{
  PtrArray::destroy(entry->actions);
  (entry->previous != nullptr ? entry->previous->next : firstEntry) = entry->next;
  (entry->next != nullptr ? entry->next->previous : lastEntry) = entry->previous;
  auto found = targets.find(entry->target);
  // Ownership moves out of the map first, which keeps the entry readable after the erase; its
  // target is still needed.
  std::unique_ptr<TargetEntry> owned = std::move(found->second);
  targets.erase(found);
  // The entry is already gone from the table when the node's own teardown asks for its actions.
  owned->target->dropReference();
}

void ActionManager::enlistAction(Action* action, Node* target, bool paused)
{
  if (action == nullptr || target == nullptr)
  {
    return;
  }
  TargetEntry* entry = findEntry(target);
  if (entry == nullptr)
  {
    auto created = std::make_unique<TargetEntry>();
    entry = created.get();
    entry->target = target;
    entry->paused = paused;
    // Joining at the tail means that a target first used during a frame is still visited in that
    // frame.
    entry->previous = lastEntry;
    (lastEntry != nullptr ? lastEntry->next : firstEntry) = entry;
    lastEntry = entry;
    targets.emplace(target, std::move(created));
    target->addReference();
  }
  if (entry->actions == nullptr)
  {
    // Room for four at first, so the fifth action is the first to need doubleCapacity. When no
    // room can be had, the action is neither stored nor started.
    entry->actions = PtrArray::make(4);
    if (entry->actions == nullptr)
    {
      return;
    }
  }
  else if (entry->actions->count == entry->actions->capacity && !entry->actions->doubleCapacity())
  {
    return;
  }
  entry->actions->append(action);
  action->startWithTarget(target);
}

void ActionManager::haltEverything()
{
  for (TargetEntry* entry = firstEntry; entry != nullptr;)
  {
    TargetEntry* next = entry->next;
    haltAllForTarget(entry->target);
    entry = next;
  }
}

void ActionManager::haltAllForTarget(Node* target)
{
  TargetEntry* entry = target == nullptr ? nullptr : findEntry(target);
  if (entry == nullptr)
  {
    return;
  }
  if (entry->actions != nullptr)
  {
    // releaseAll takes the array's reference from the running action, so it gets one of its own
    // first. The mark keeps a second removal within the same step from adding another, which
    // stepFrame would not drop.
    if (entry->currentAction != nullptr && !entry->currentActionSalvaged &&
        entry->actions->holds(entry->currentAction))
    {
      entry->currentAction->addReference();
      entry->currentActionSalvaged = true;
    }
    entry->actions->releaseAll();
  }
  // stepFrame reads this entry again after the step returns, so it is only marked here.
  if (entry == currentTarget)
  {
    currentTargetSalvaged = true;
  }
  else
  {
    discardTargetEntry(entry);
  }
}

// index must be a valid position in the entry's array. The entry may be gone on return.
void ActionManager::removeActionAt(std::int64_t index, TargetEntry* entry)
{
  Action* action = actionAt(entry->actions, index);
  if (action == entry->currentAction && !entry->currentActionSalvaged)
  {
    // It is stepping right now: keep it alive until its step returns.
    action->addReference();
    entry->currentActionSalvaged = true;
  }
  entry->actions->eraseIndex(index, true);
  // Actions behind index move up one place, so the loop position follows. With A, B, C and B being
  // stepped at 1, removing A or B turns 1 into 0, and the loop's increment then leads to C, now at
  // 1.
  if (entry->actionIndex >= index)
  {
    --entry->actionIndex;
  }
  if (entry->actions->count > 0)
  {
    return;
  }
  if (entry == currentTarget)
  {
    currentTargetSalvaged = true;
  }
  else
  {
    discardTargetEntry(entry);
  }
}

void ActionManager::haltAction(Action* action)
{
  if (action == nullptr)
  {
    return;
  }
  TargetEntry* entry = findEntry(action->readStartTarget());
  if (entry == nullptr || entry->actions == nullptr)
  {
    return;
  }
  const std::int64_t index = entry->actions->indexOf(action);
  if (index >= 0)
  {
    removeActionAt(index, entry);
  }
}

// index moves on only past an action that stays: after a removal the next one has slid into the
// same place. With tags 7, 7, 3 and a search for 7, both removals happen at index 0.
template <typename Match> void ActionManager::haltMatching(Node* target, bool firstOnly, Match match)
{
  TargetEntry* entry = target == nullptr ? nullptr : findEntry(target);
  if (entry == nullptr)
  {
    return;
  }
  for (std::int64_t index = 0; index < countOf(entry->actions);)
  {
    Action* action = actionAt(entry->actions, index);
    if (action == nullptr || action->readStartTarget() != target || !match(action))
    {
      ++index;
      continue;
    }
    // Removing the last action may free the entry.
    const bool last = entry->actions->count == 1;
    removeActionAt(index, entry);
    if (firstOnly || last)
    {
      return;
    }
  }
}

void ActionManager::haltFirstWithTag(std::int32_t tag, Node* target)
{
  haltMatching(target, true, [tag](const Action* action) { return action->readTag() == tag; });
}

void ActionManager::haltAllWithTag(std::int32_t tag, Node* target)
{
  haltMatching(target, false, [tag](const Action* action) { return action->readTag() == tag; });
}

void ActionManager::haltAllWithFlags(std::uint32_t flags, Node* target)
{
  if (flags == 0)
  {
    return;
  }
  haltMatching(target, false, [flags](const Action* action) { return (action->readFlags() & flags) != 0; });
}

// Returns the first match in list order. A null target finds nothing, as enlistAction makes no
// entry for it.
Action* ActionManager::findActionByTag(std::int32_t tag, const Node* target) const
{
  const TargetEntry* entry = findEntry(target);
  const std::int64_t count = entry == nullptr ? 0 : countOf(entry->actions);
  for (std::int64_t index = 0; index < count; ++index)
  {
    Action* action = actionAt(entry->actions, index);
    if (action != nullptr && action->readTag() == tag)
    {
      return action;
    }
  }
  return nullptr;
}

std::int64_t ActionManager::countForTarget(const Node* target) const
{
  const TargetEntry* entry = findEntry(target);
  return entry == nullptr ? 0 : countOf(entry->actions);
}

std::int64_t ActionManager::countAll() const
{
  std::int64_t total = 0;
  for (const TargetEntry* entry = firstEntry; entry != nullptr; entry = entry->next)
  {
    total += countOf(entry->actions);
  }
  return total;
}

std::int32_t ActionManager::countForTargetWithTag(const Node* target, std::int32_t tag) const
{
  const TargetEntry* entry = findEntry(target);
  const std::int64_t count = entry == nullptr ? 0 : countOf(entry->actions);
  std::int32_t matches = 0;
  for (std::int64_t index = 0; index < count; ++index)
  {
    const Action* action = actionAt(entry->actions, index);
    if (action != nullptr && action->readTag() == tag)
    {
      ++matches;
    }
  }
  return matches;
}

// stepFrame tests the pause once per entry, before its first action. A node paused from its own
// step therefore still has its remaining actions stepped in that frame.
void ActionManager::freezeTarget(Node* target)
{
  if (TargetEntry* entry = findEntry(target))
  {
    entry->paused = true;
  }
}

void ActionManager::thawTarget(Node* target)
{
  if (TargetEntry* entry = findEntry(target))
  {
    entry->paused = false;
  }
}

// Targets already paused are left out, so handing the result to thawTargets does not wake those
// that were paused before.
RefVector<Node> ActionManager::freezeAll()
{
  RefVector<Node> paused;
  for (TargetEntry* entry = firstEntry; entry != nullptr; entry = entry->next)
  {
    if (!entry->paused)
    {
      entry->paused = true;
      paused.append(entry->target);
    }
  }
  return paused;
}

void ActionManager::thawTargets(const RefVector<Node>& list)
{
  for (Node* target : list)
  {
    thawTarget(target);
  }
}

bool ActionManager::isTargetPaused(const Node* target) const
{
  const TargetEntry* entry = findEntry(target);
  return entry != nullptr && entry->paused;
}

void ActionManager::stepFrame(float dt)
{
  for (TargetEntry* entry = firstEntry; entry != nullptr;)
  {
    currentTarget = entry;
    currentTargetSalvaged = false;
    if (!entry->paused)
    {
      // The length and the index are read afresh on every round: the steps may add and remove
      // actions of this entry.
      for (entry->actionIndex = 0; entry->actionIndex < countOf(entry->actions); ++entry->actionIndex)
      {
        Action* action = actionAt(entry->actions, entry->actionIndex);
        if (action == nullptr)
        {
          continue;
        }
        entry->currentAction = action;
        // Cleared for every action: a mark left by the previous one would make this one lose a
        // reference it was never given.
        entry->currentActionSalvaged = false;
        action->advance(dt);
        if (entry->currentActionSalvaged)
        {
          // Removed during its own step: not asked whether it finished.
          action->dropReference();
        }
        else if (action->isFinished())
        {
          action->halt();
          // With this cleared, haltAction treats the action as a plain removal and adds no extra
          // reference; it also moves actionIndex back.
          entry->currentAction = nullptr;
          haltAction(action);
        }
        entry->currentAction = nullptr;
      }
    }
    // Read only now: the next entry may have been removed or added by the steps.
    TargetEntry* next = entry->next;
    // An entry emptied and then refilled during the same step has actions again and is kept.
    if (currentTargetSalvaged && countOf(entry->actions) == 0)
    {
      discardTargetEntry(entry);
    }
    else if (entry->target->readReferenceCount() == 1)
    {
      // Nobody but this manager holds the node any more.
      discardTargetEntry(entry);
    }
    entry = next;
  }
  currentTarget = nullptr;
}

} // namespace engine

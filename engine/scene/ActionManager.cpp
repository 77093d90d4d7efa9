#include "engine/scene/ActionManager.h"

#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <memory>

namespace engine
{

ActionManager::~ActionManager()
{
  while (!targets.empty())
  {
    haltAllForTarget(targets.front()->target);
  }
}

ActionManager::TargetEntry* ActionManager::findEntry(const Node* target)
{
  for (TargetEntry* entry : targets)
  {
    if (entry->target == target)
    {
      return entry;
    }
  }
  return nullptr;
}

const ActionManager::TargetEntry* ActionManager::findEntry(const Node* target) const
{
  return const_cast<ActionManager*>(this)->findEntry(target);
}

void ActionManager::removeEntry(const Node* target)
{
  auto it = std::find_if(targets.begin(), targets.end(),
                         [target](const TargetEntry* entry) { return entry->target == target; });
  if (it == targets.end())
  {
    return;
  }
  std::unique_ptr<TargetEntry> entry(*it);
  targets.erase(it);
  for (auto action = entry->actions.rbegin(); action != entry->actions.rend(); ++action)
  {
    (*action)->dropReference();
  }
  entry->target->dropReference();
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
    entry = new TargetEntry();
    entry->target = target;
    entry->paused = paused;
    target->addReference();
    targets.push_back(entry);
  }
  action->addReference();
  entry->actions.push_back(action);
  action->startWithTarget(target);
}

void ActionManager::haltAllForTarget(Node* target)
{
  if (target != nullptr)
  {
    removeEntry(target);
  }
}

void ActionManager::haltAction(Action* action)
{
  if (action == nullptr)
  {
    return;
  }
  TargetEntry* entry = findEntry(action->readStartTarget());
  if (entry == nullptr)
  {
    return;
  }
  auto it = std::find(entry->actions.begin(), entry->actions.end(), action);
  if (it == entry->actions.end())
  {
    return;
  }
  entry->actions.erase(it);
  action->dropReference();
  if (entry->actions.empty())
  {
    removeEntry(entry->target);
  }
}

Action* ActionManager::findActionByTag(std::int32_t tag, const Node* target) const
{
  const TargetEntry* entry = findEntry(target);
  if (entry == nullptr)
  {
    return nullptr;
  }
  for (Action* action : entry->actions)
  {
    if (action->readTag() == tag)
    {
      return action;
    }
  }
  return nullptr;
}

std::int64_t ActionManager::countForTarget(const Node* target) const
{
  const TargetEntry* entry = findEntry(target);
  return entry == nullptr ? 0 : static_cast<std::int64_t>(entry->actions.size());
}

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

bool ActionManager::isTargetPaused(const Node* target) const
{
  const TargetEntry* entry = findEntry(target);
  return entry != nullptr && entry->paused;
}

void ActionManager::stepFrame(float dt)
{
  // Actions may start and halt actions of any target while they step: work on held copies.
  std::vector<Node*> running;
  for (TargetEntry* entry : targets)
  {
    if (!entry->paused)
    {
      entry->target->addReference();
      running.push_back(entry->target);
    }
  }
  for (Node* target : running)
  {
    TargetEntry* entry = findEntry(target);
    if (entry != nullptr && !entry->paused)
    {
      std::vector<Action*> actions = entry->actions;
      for (Action* action : actions)
      {
        action->addReference();
      }
      for (Action* action : actions)
      {
        action->step(dt);
        if (action->isDone())
        {
          action->halt();
          haltAction(action);
        }
        action->dropReference();
      }
    }
    target->dropReference();
  }
}

} // namespace engine

#pragma once
// Access to the per-entity records that actions keep in a unit's behaviour-tree component, one per
// action kind.

#include "game/components/BehaviourTreeComponent.h"

#include <memory>

namespace behaviours
{

// The action's record, or null when the entity has none yet.
template <class Record> Record* findActionRecord(components::BehaviourTreeComponent& component, uint32_t kind)
{
  const auto found = component.actionData.find(kind);
  return found != component.actionData.end() ? static_cast<Record*>(found->second.get()) : nullptr;
}

// The action's record, made with its initial values on first use.
template <class Record> Record& actionRecord(components::BehaviourTreeComponent& component, uint32_t kind)
{
  std::unique_ptr<NodeData>& slot = component.actionData[kind];
  if (slot == nullptr)
  {
    slot = std::make_unique<Record>();
  }
  return static_cast<Record&>(*slot);
}

} // namespace behaviours

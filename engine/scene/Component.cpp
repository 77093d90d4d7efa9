/*
 * Keeps a node's components in a map by name, holds one reference to each, and passes attach,
 * detach, enter, leave and step events on to them. Callbacks may change the table while they run,
 * so the loops that call them walk a separate list or map, not the live one.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Node.h"

#include <vector>

namespace engine
{

namespace
{

// The held components, each with an extra reference, so that a component's callback may change the
// table while the others are visited.
std::vector<Component*> holdAll(const std::unordered_map<std::string, Component*>& components)
{
  std::vector<Component*> held;
  held.reserve(components.size());
  for (const auto& entry : components)
  {
    entry.second->addReference();
    held.push_back(entry.second);
  }
  return held;
}

void dropAll(const std::vector<Component*>& held)
{
  for (Component* component : held)
  {
    component->dropReference();
  }
}

} // namespace

ComponentTable::ComponentTable(Node* owner) : owner(owner)
{
  components.max_load_factor(1.0f);
}

ComponentTable::~ComponentTable()
{
  for (const auto& entry : components)
  {
    // A component that is still referenced elsewhere outlives the table, so its owner pointer is
    // cleared. No detach callback runs here.
    entry.second->assignOwner(nullptr);
    entry.second->dropReference();
  }
}

Component* ComponentTable::find(const std::string& name) const
{
  auto it = components.find(name);
  return it == components.end() ? nullptr : it->second;
}

bool ComponentTable::attach(Component* component)
{
  if (component == nullptr || components.count(component->readName()) != 0)
  {
    return false;
  }
  components.emplace(component->readName(), component);
  component->addReference();
  // The owner is set before the callback, so attachedToOwner can already use it.
  component->assignOwner(owner);
  component->attachedToOwner();
  return true;
}

bool ComponentTable::detachNamed(const std::string& name)
{
  auto it = components.find(name);
  if (it == components.end())
  {
    return false;
  }
  Component* component = it->second;
  // The entry goes first, so the callback finds the name free. The table's reference keeps the
  // component alive until the drop below, and its owner stays readable during the callback.
  components.erase(it);
  component->detachingFromOwner();
  component->assignOwner(nullptr);
  component->dropReference();
  return true;
}

bool ComponentTable::detach(Component* component)
{
  // The lookup goes by the current name, which must still be the one used at attach.
  return component != nullptr && detachNamed(component->readName());
}

void ComponentTable::detachAll()
{
  if (components.empty())
  {
    return;
  }
  std::unordered_map<std::string, Component*> detached;
  detached.swap(components);
  for (const auto& entry : detached)
  {
    entry.second->detachingFromOwner();
    entry.second->assignOwner(nullptr);
    entry.second->dropReference();
  }
  owner->stopPerFrameUpdate();
}

void ComponentTable::stepAll(float dt)
{
  if (components.empty())
  {
    return;
  }
  // A component may detach the owner from its parent during its step.
  owner->addReference();
  const std::vector<Component*> held = holdAll(components);
  for (Component* component : held)
  {
    // Skips a component that an earlier one detached during this same pass.
    if (component->readOwner() == owner)
    {
      component->stepFrame(dt);
    }
  }
  dropAll(held);
  // Dropped last, because this may destroy the node and its table with it.
  owner->dropReference();
}

void ComponentTable::ownerEntered()
{
  const std::vector<Component*> held = holdAll(components);
  for (Component* component : held)
  {
    component->ownerEnteredStage();
  }
  dropAll(held);
}

void ComponentTable::ownerLeft()
{
  const std::vector<Component*> held = holdAll(components);
  for (Component* component : held)
  {
    component->ownerLeftStage();
  }
  dropAll(held);
}

} // namespace engine

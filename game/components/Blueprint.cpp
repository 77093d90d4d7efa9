/*
 * Stores a blueprint's components and child names and answers look-ups on them and on its parent
 * chain. The parent is a plain pointer that is not owned, so it must outlive this blueprint.
 */
#include "game/components/Blueprint.h"

namespace components
{

Blueprint::Blueprint(ComponentMap components, const Blueprint* parent, ChildMap children, std::string name,
                     int named)
    : Blueprint(std::move(components), parent, TypeSet(), std::move(children), std::move(name), named)
{
}

Blueprint::Blueprint(ComponentMap components, const Blueprint* parent, TypeSet inheritedTypes,
                     ChildMap children, std::string name, int named)
    : components_(std::move(components)), children_(std::move(children)), parent_(parent),
      inheritedTypes_(std::move(inheritedTypes)), name_(std::move(name)), named_(named)
{
}

const Blueprint* Blueprint::namedAncestor() const
{
  // Starts at this blueprint itself, so a named one returns itself at once.
  for (const Blueprint* blueprint = this; blueprint != nullptr; blueprint = blueprint->parent_)
  {
    if (blueprint->named_ != 0)
    {
      return blueprint;
    }
  }
  return nullptr;
}

const Component* Blueprint::component(ComponentType type) const
{
  const auto found = components_.find(type);
  // The pointer stays owned by the blueprint.
  return found == components_.end() ? nullptr : found->second.get();
}

} // namespace components

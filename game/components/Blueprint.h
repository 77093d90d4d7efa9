#pragma once
// A named template of an entity: a full set of components plus the blueprints of the children that
// its child links expect. Entities record the blueprint they came from, and a saved state writes only
// the components that differ from it. The same record serves for templates derived at run time
// (spawnables, planned deployments), which have a parent but no file of their own.

#include "game/components/Component.h"

#include <memory>
#include <set>
#include <string>
#include <unordered_map>

namespace components
{

class Blueprint
{
public:
  using ComponentMap = std::unordered_map<ComponentType, std::unique_ptr<Component>>;
  // Child-link index -> name of the blueprint spawned into that link.
  using ChildMap = std::unordered_map<int, std::string>;
  using TypeSet = std::set<ComponentType>;

  // A blueprint read from a file: named is 1 (the loader passes it), and no type is marked inherited
  // even where the component was copied from the base.
  Blueprint(ComponentMap components, const Blueprint* parent, ChildMap children, std::string name, int named);
  // A template derived at run time (named 0): inheritedTypes lists the types whose component was
  // copied unchanged from the parent.
  Blueprint(ComponentMap components, const Blueprint* parent, TypeSet inheritedTypes, ChildMap children,
            std::string name, int named);

  Blueprint(const Blueprint&) = delete;
  Blueprint& operator=(const Blueprint&) = delete;

  // This blueprint when it is named, else the nearest named one up the parent chain; null when none.
  const Blueprint* namedAncestor() const;

  // The component of the given type, or null when the blueprint has none.
  const Component* component(ComponentType type) const;

  const ComponentMap& components() const { return components_; }
  const ChildMap& children() const { return children_; }
  const Blueprint* parent() const { return parent_; }
  const TypeSet& inheritedTypes() const { return inheritedTypes_; }
  const std::string& name() const { return name_; }
  int named() const { return named_; }

private:
  ComponentMap components_;
  ChildMap children_;
  const Blueprint* parent_;
  TypeSet inheritedTypes_;
  std::string name_;
  int named_;
};

} // namespace components

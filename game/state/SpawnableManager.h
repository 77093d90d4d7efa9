#pragma once
// The scenario's named entity templates that scripts spawn during play: registered while a state
// loads, found by name, and written back into saved states. Each template derives from a file
// blueprint or from another template and holds copies of the parent components it did not give.

#include "game/components/Blueprint.h"
#include "game/components/ComponentFactory.h"
#include "game/components/ComponentSlots.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace components
{
class BlueprintManager;
}

namespace state
{

class EntityFactory;

class SpawnableManager
{
public:
  explicit SpawnableManager(EntityFactory& entityFactory);
  ~SpawnableManager();
  SpawnableManager(const SpawnableManager&) = delete;
  SpawnableManager& operator=(const SpawnableManager&) = delete;

  // The template registered under the name, or null.
  const components::Blueprint* find(const std::string& name) const;
  // Registers the template under the name and returns true; when the name is taken the first
  // template stays and this one is destroyed (false).
  bool add(const std::string& name, std::unique_ptr<components::Blueprint> spawnable);
  // Destroys every template.
  void clear();

  // Builds a template from an entity object read into the draft (its "blueprint" value is the
  // parent's name, empty for none) and registers it. The parent is the file blueprint of that name,
  // else a template registered earlier; the draft receives a copy of each parent component of a type
  // it did not give, and those types are remembered as inherited. False, with the template
  // abandoned, when a component fails its type's check. The draft is left empty.
  bool registerFromDraft(const std::string& name, components::ComponentSlots& draft,
                         const std::string& parentName, components::BlueprintManager& blueprints);

  // Writes every template as a member of the object that the caller has opened: the name, then an
  // entity object holding "blueprint" (the parent's name) and the components that were not copied
  // from the parent. A template comes after the template it derives from, so that reading the
  // section back in order finds every parent.
  void write(components::JsonWriter& writer) const;

private:
  // parentName is null for a template without a parent.
  void writeTemplate(const std::string& name, const std::string* parentName,
                     const components::Blueprint& spawnable, components::JsonWriter& writer) const;

  std::unordered_map<std::string, std::unique_ptr<components::Blueprint>> templates_;
  EntityFactory& entityFactory_;
};

} // namespace state

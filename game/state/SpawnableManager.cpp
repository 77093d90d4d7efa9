/*
 * Owns the named templates in an unordered map and hands them out as raw pointers, so a pointer
 * from a lookup is good only until the map is cleared. Registration merges a draft with its
 * parent's components, checks the result and stores it, remembering which types were copied.
 * Writing leaves those copied types out and names the parent instead, and registering the written
 * entry again fills them in from that parent. This works only if parents are registered before
 * their children, which is why the writer orders the entries by descent.
 */
#include "game/state/SpawnableManager.h"

#include "game/components/BlueprintManager.h"
#include "game/core/log/Logger.h"
#include "game/state/EntityFactory.h"

#include <algorithm>
#include <map>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <set>
#include <vector>

namespace state
{

SpawnableManager::SpawnableManager(EntityFactory& entityFactory) : entityFactory_(entityFactory)
{
}

SpawnableManager::~SpawnableManager() = default;

const components::Blueprint* SpawnableManager::find(const std::string& name) const
{
  const auto found = templates_.find(name);
  return found == templates_.end() ? nullptr : found->second.get();
}

bool SpawnableManager::add(const std::string& name, std::unique_ptr<components::Blueprint> spawnable)
{
  if (spawnable == nullptr)
  {
    return false;
  }
  // emplace leaves the map alone when the name is taken; the offered template is then destroyed here.
  return templates_.emplace(name, std::move(spawnable)).second;
}

void SpawnableManager::clear()
{
  templates_.clear();
}

// Works in three passes: find the parent, fill the draft's gaps from it, then check and move the
// components into a new blueprint. A false result means either a failed check or a name already
// taken, as add() reports it.
bool SpawnableManager::registerFromDraft(const std::string& name, components::ComponentSlots& draft,
                                         const std::string& parentName,
                                         components::BlueprintManager& blueprints)
{
  const components::Blueprint* parent = nullptr;
  if (!parentName.empty())
  {
    // A file blueprint wins over a template of the same name, because the templates are asked only
    // when this lookup gives null.
    parent = blueprints.getBlueprint(parentName, false);
    if (parent == nullptr)
    {
      parent = find(parentName);
    }
    if (parent == nullptr)
    {
      // An unknown parent is not fatal: the template is still built from the draft's own
      // components, with no parent and no children.
      logger_log(LOG_LEVEL_WARNING, "StateBuilder: Needed a blueprint called '%s'", parentName.c_str());
    }
  }

  components::Blueprint::TypeSet inherited;
  if (parent != nullptr)
  {
    for (uint32_t t = 0; t < components::COUNT; ++t)
    {
      const auto type = static_cast<components::ComponentType>(t);
      const components::Component* original = parent->component(type);
      // What the draft gives takes precedence. With a parent holding Position and Mobility and a
      // draft holding only Position, Mobility alone is cloned and recorded as inherited.
      if (draft[type] == nullptr && original != nullptr)
      {
        draft[type] = original->clone();
        inherited.insert(type);
      }
    }
  }

  const std::string context = "in spawnable entity '" + name + "'";
  components::Blueprint::ComponentMap components;
  for (uint32_t t = 0; t < components::COUNT; ++t)
  {
    const auto type = static_cast<components::ComponentType>(t);
    std::unique_ptr<components::Component>& slot = draft[type];
    if (slot == nullptr)
    {
      continue;
    }
    // The check runs after the merge, so components copied from the parent are checked too.
    if (!entityFactory_.validateComponent(type, *slot, context))
    {
      draft.clear();
      return false;
    }
    components.emplace(type, std::move(slot));
  }
  draft.clear();

  // Child names come from the parent alone, as a copy.
  components::Blueprint::ChildMap children =
      parent != nullptr ? parent->children() : components::Blueprint::ChildMap();
  return add(name, std::make_unique<components::Blueprint>(
                       std::move(components), parent, std::move(inherited), std::move(children), name, 0));
}

void SpawnableManager::write(components::JsonWriter& writer) const
{
  // Sorted by name for a stable file, then each template after the templates it derives from.
  std::vector<const std::string*> names;
  // Maps back from blueprint to registered name, which tells a template parent from a file
  // blueprint and gives the key to write for it.
  std::map<const components::Blueprint*, const std::string*> nameOf;
  names.reserve(templates_.size());
  for (const auto& [name, spawnable] : templates_)
  {
    names.push_back(&name);
    nameOf.emplace(spawnable.get(), &name);
  }
  std::sort(names.begin(), names.end(), [](const std::string* a, const std::string* b) { return *a < *b; });

  std::set<const components::Blueprint*> written;
  for (const std::string* name : names)
  {
    // This template and its ancestors that are templates not written yet, written from the top down.
    std::vector<const components::Blueprint*> chain;
    // The walk ends at a file blueprint or at a template already written. If A derives from C and
    // C from a file blueprint, the chain at A is A, C; written in reverse, C comes first, and when
    // the loop reaches C its chain is empty.
    for (const components::Blueprint* spawnable = find(*name);
         spawnable != nullptr && nameOf.count(spawnable) != 0 && written.insert(spawnable).second;
         spawnable = spawnable->parent())
    {
      chain.push_back(spawnable);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
      const components::Blueprint* parent = (*it)->parent();
      const auto parentTemplate = nameOf.find(parent);
      const std::string* parentName = parent == nullptr                ? nullptr
                                      : parentTemplate != nameOf.end() ? parentTemplate->second
                                                                       : &parent->name();
      writeTemplate(*nameOf.at(*it), parentName, **it, writer);
    }
  }
}

void SpawnableManager::writeTemplate(const std::string& name, const std::string* parentName,
                                     const components::Blueprint& spawnable,
                                     components::JsonWriter& writer) const
{
  writer.Key(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
  writer.StartObject();
  if (parentName != nullptr)
  {
    writer.Key("blueprint");
    writer.String(parentName->c_str(), static_cast<rapidjson::SizeType>(parentName->size()));
  }
  for (uint32_t t = 0; t < components::COUNT; ++t)
  {
    const auto type = static_cast<components::ComponentType>(t);
    const components::Component* component = spawnable.component(type);
    // Inherited components are skipped because registerFromDraft() clones them from the parent
    // again.
    if (component == nullptr || spawnable.inheritedTypes().count(type) != 0)
    {
      continue;
    }
    writer.Key(components::factoryCodeOf(type));
    entityFactory_.writeComponent(*component, writer);
  }
  writer.EndObject();
}

} // namespace state

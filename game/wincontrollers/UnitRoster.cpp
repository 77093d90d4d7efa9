/*
 * Builds two name-sorted lists of entities, one for a given side and one for all other sides, and
 * walks them as rings. The constructor reads the entity store once. Later steps ask the store only
 * for the blueprint of the unit they start from, then find its place by kind name in the maps made
 * at construction.
 */
#include "game/wincontrollers/UnitRoster.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/ComponentType.h"
#include "game/state/EntityManager.h"

#include <algorithm>

namespace wincontrollers
{

namespace
{

const components::Blueprint* rosterNamedBlueprint(const state::EntityManager& entities, uint32_t id)
{
  const components::Blueprint* blueprint = entities.blueprintOf(id);
  return blueprint != nullptr ? blueprint->namedAncestor() : nullptr;
}

std::vector<uint32_t> sortedIds(const std::unordered_map<std::string, uint32_t>& byName)
{
  // Pointers into the map are sorted instead of copied names; they hold because the map does not
  // change here.
  std::vector<const std::pair<const std::string, uint32_t>*> entries;
  entries.reserve(byName.size());
  for (const auto& entry : byName)
  {
    entries.push_back(&entry);
  }
  std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  std::vector<uint32_t> ids;
  ids.reserve(entries.size());
  for (const auto* entry : entries)
  {
    ids.push_back(entry->second);
  }
  return ids;
}

} // namespace

UnitRoster::UnitRoster(uint32_t side, const state::EntityManager& entities) : entityManager(entities)
{
  for (const auto& [id, component] : entities.componentMap(components::Allegiance))
  {
    if (!entities.hasAllComponents(id, components::componentBit(components::Selectable)))
    {
      continue;
    }
    // A unit whose blueprint has no named ancestor has no kind to list it under.
    const components::Blueprint* named = rosterNamedBlueprint(entities, id);
    if (named == nullptr)
    {
      continue;
    }
    const auto& allegiance = static_cast<const components::AllegianceComponent&>(*component);
    auto& byName = allegiance.side == side ? ownByName : otherByName;
    // emplace keeps the first entity met for a name and ignores later ones, so one unit stands for
    // its whole kind.
    byName.emplace(named->name(), id);
  }
  ownUnits = sortedIds(ownByName);
  otherUnits = sortedIds(otherByName);
}

uint32_t UnitRoster::next(uint32_t x) const
{
  return step(x, true);
}

uint32_t UnitRoster::previous(uint32_t x) const
{
  return step(x, false);
}

uint32_t UnitRoster::step(uint32_t x, bool forward) const
{
  const components::Blueprint* named = rosterNamedBlueprint(entityManager, x);
  if (named == nullptr)
  {
    return x;
  }
  const std::vector<uint32_t>* list = nullptr;
  uint32_t mapped = kNone;
  // The lookup goes by kind name alone, own side first.
  if (const auto own = ownByName.find(named->name()); own != ownByName.end())
  {
    list = &ownUnits;
    mapped = own->second;
  }
  else if (const auto other = otherByName.find(named->name()); other != otherByName.end())
  {
    list = &otherUnits;
    mapped = other->second;
  }
  if (list == nullptr || list->empty())
  {
    return x;
  }
  // The search is for the kind's listed entity, since x may be another unit of that kind. On the
  // list 4, 9, 2 with 2 mapped, next wraps to 4 and previous gives 9.
  const auto at = std::find(list->begin(), list->end(), mapped);
  if (at == list->end())
  {
    return kNone;
  }
  if (forward)
  {
    return std::next(at) == list->end() ? list->front() : *std::next(at);
  }
  return at == list->begin() ? list->back() : *std::prev(at);
}

} // namespace wincontrollers

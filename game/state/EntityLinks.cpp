#include "game/state/EntityLinks.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/QualityComponent.h"
#include "game/state/EntityManager.h"

#include <fmt/format.h>

#include <unordered_set>
#include <vector>

namespace state
{

namespace
{

template <typename T>
const T* linkPart(const EntityManager& store, uint32_t id, components::ComponentType type)
{
  return static_cast<const T*>(store.getComponent(id, type));
}

uint32_t parentNamedBy(const EntityManager& store, uint32_t id)
{
  const auto* link = linkPart<components::ParentLinkComponent>(store, id, components::ParentLink);
  return link != nullptr ? link->parent : NO_ENTITY;
}

bool leaderEntity(const EntityManager& store, uint32_t id)
{
  const auto* quality = linkPart<components::QualityComponent>(store, id, components::Quality);
  return quality != nullptr && quality->leader;
}

// The side of the entity's Allegiance; NO_ENTITY without one.
uint32_t sideNamedBy(const EntityManager& store, uint32_t id)
{
  const auto* allegiance = linkPart<components::AllegianceComponent>(store, id, components::Allegiance);
  return allegiance != nullptr ? allegiance->side : NO_ENTITY;
}

// The indices of the parent's slots that hold the child.
std::vector<std::size_t> slotsHolding(const components::ChildLinksComponent& links, uint32_t child)
{
  std::vector<std::size_t> slots;
  for (std::size_t i = 0; i < links.links.size(); ++i)
  {
    if (links.links[i].entity == child)
    {
      slots.push_back(i);
    }
  }
  return slots;
}

// The slot is one the parent's make-up keeps for a unit that joins or boards, not one of its own
// figures: free in the parent's own links and, where the parent comes from a blueprint with links,
// in the blueprint's too (a battery's links are all its guns, so it has no place for a leader).
bool slotForAJoiner(const EntityManager& store, uint32_t parent, const components::ChildLinksComponent& links,
                    std::size_t slot)
{
  if (links.links[slot].permanent)
  {
    return false;
  }
  const components::Blueprint* blueprint = store.blueprintOf(parent);
  const auto* madeUp =
      blueprint != nullptr
          ? static_cast<const components::ChildLinksComponent*>(blueprint->component(components::ChildLinks))
          : nullptr;
  return madeUp == nullptr || (slot < madeUp->links.size() && !madeUp->links[slot].permanent);
}

// Whether walking up the parents from `from` comes back to `child`. A loop that does not pass
// through the child ends where it comes round again; it is found at one of its own members.
bool carriedBy(const EntityManager& store, uint32_t from, uint32_t child)
{
  std::unordered_set<uint32_t> seen{child};
  for (uint32_t above = from; above != NO_ENTITY; above = parentNamedBy(store, above))
  {
    if (above == child)
    {
      return true;
    }
    if (!seen.insert(above).second)
    {
      return false;
    }
  }
  return false;
}

// What is wrong with the child's own link to its parent; empty when it holds.
std::string childLinkFault(const EntityManager& store, uint32_t child, uint32_t parent)
{
  if (parent == child)
  {
    return fmt::format("unit {} names itself as its parent", child);
  }
  if (!store.entityExists(parent))
  {
    return fmt::format("unit {} names entity {} as its parent, which does not exist", child, parent);
  }
  if (carriedBy(store, parent, child))
  {
    return fmt::format("unit {} names entity {} as its parent, which unit {} itself carries", child, parent,
                       child);
  }
  const auto* links = linkPart<components::ChildLinksComponent>(store, parent, components::ChildLinks);
  const std::vector<std::size_t> slots =
      links != nullptr ? slotsHolding(*links, child) : std::vector<std::size_t>();
  if (slots.empty())
  {
    return fmt::format("unit {} names entity {} as its parent, which does not hold it", child, parent);
  }
  if (slots.size() > 1)
  {
    return fmt::format("unit {} is held in {} slots of entity {}", child, slots.size(), parent);
  }
  const std::size_t slot = slots.front();
  const uint32_t side = sideNamedBy(store, child);
  const uint32_t parentSide = sideNamedBy(store, parent);
  if (!links->links[slot].permanent && side != NO_ENTITY && parentSide != NO_ENTITY && side != parentSide)
  {
    return fmt::format("unit {} of side {} is held by entity {} of side {}", child, side, parent, parentSide);
  }
  const bool passenger = links->transport && links->leader != child;
  if (!leaderEntity(store, child) || passenger)
  {
    return {};
  }
  if (links->leader != child)
  {
    return links->leader == NO_ENTITY
               ? fmt::format("leader {} is held by entity {}, which names no leader", child, parent)
               : fmt::format("leader {} is held by entity {}, whose leader is unit {}", child, parent,
                             links->leader);
  }
  if (!slotForAJoiner(store, parent, *links, slot))
  {
    return fmt::format("leader {} is held by entity {}, which has no place for a leader", child, parent);
  }
  return {};
}

// What is wrong with the parent's side of its links; empty when every child it names names it back.
std::string parentLinksFault(const EntityManager& store, uint32_t parent,
                             const components::ChildLinksComponent& links)
{
  for (const components::ChildLink& link : links.links)
  {
    // A slot may still name a figure the spawner makes again, or a unit long gone: it holds nobody.
    if (link.entity == NO_ENTITY || !store.entityExists(link.entity))
    {
      continue;
    }
    if (parentNamedBy(store, link.entity) != parent)
    {
      return fmt::format("entity {} holds unit {}, which does not name it as its parent", parent,
                         link.entity);
    }
  }
  const uint32_t leader = links.leader;
  if (leader != NO_ENTITY &&
      (!store.entityExists(leader) || !leaderEntity(store, leader) || parentNamedBy(store, leader) != parent))
  {
    return fmt::format("entity {} names unit {} as its leader, which is not a leader joined to it", parent,
                       leader);
  }
  return {};
}

} // namespace

uint32_t holdingParent(const EntityManager& store, uint32_t id)
{
  const uint32_t parent = parentNamedBy(store, id);
  if (parent == NO_ENTITY || parent == id)
  {
    return NO_ENTITY;
  }
  const auto* links = linkPart<components::ChildLinksComponent>(store, parent, components::ChildLinks);
  return links != nullptr && !slotsHolding(*links, id).empty() ? parent : NO_ENTITY;
}

std::optional<BrokenLink> firstBrokenLink(const EntityManager& store)
{
  for (const auto& [child, component] : store.componentMap(components::ParentLink))
  {
    const uint32_t parent = static_cast<const components::ParentLinkComponent&>(*component).parent;
    if (parent == NO_ENTITY)
    {
      continue;
    }
    std::string why = childLinkFault(store, child, parent);
    if (!why.empty())
    {
      return BrokenLink{child, std::move(why)};
    }
  }
  for (const auto& [parent, component] : store.componentMap(components::ChildLinks))
  {
    std::string why =
        parentLinksFault(store, parent, static_cast<const components::ChildLinksComponent&>(*component));
    if (!why.empty())
    {
      return BrokenLink{parent, std::move(why)};
    }
  }
  return std::nullopt;
}

} // namespace state

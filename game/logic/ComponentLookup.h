// Typed access to one component of an entity in the store, and the few one-component questions
// (leader, side, parent) that rules, orders, actions and systems all ask.
#pragma once

#include "game/components/AllegianceComponent.h"
#include "game/components/ComponentType.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/QualityComponent.h"
#include "game/state/EntityManager.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace logic
{

// The entity's component of that type as its concrete class; null when it has none.
template <class T>
T* componentOf(const state::EntityManager& store, uint32_t id, components::ComponentType type)
{
  return static_cast<T*>(store.getComponent(id, type));
}

// The entity's Quality marks it a leader; false without a Quality.
inline bool isLeader(const state::EntityManager& store, uint32_t id)
{
  const auto* quality = componentOf<components::QualityComponent>(store, id, components::Quality);
  return quality != nullptr && quality->leader;
}

// The side of the entity's Allegiance; AllegianceComponent::NO_SIDE without one.
inline uint32_t sideOf(const state::EntityManager& store, uint32_t id)
{
  const auto* allegiance = componentOf<components::AllegianceComponent>(store, id, components::Allegiance);
  return allegiance != nullptr ? allegiance->side : components::AllegianceComponent::NO_SIDE;
}

// The parent of the entity's ParentLink; state::NO_ENTITY without one.
inline uint32_t parentOf(const state::EntityManager& store, uint32_t id)
{
  const auto* link = componentOf<components::ParentLinkComponent>(store, id, components::ParentLink);
  return link != nullptr ? link->parent : state::NO_ENTITY;
}

// The entity is linked to a parent.
inline bool hasParent(const state::EntityManager& store, uint32_t id)
{
  return parentOf(store, id) != state::NO_ENTITY;
}

// The entity's ParentLink, added (linked to nobody) when it has none.
inline components::ParentLinkComponent& parentLinkOf(state::EntityManager& store, uint32_t id)
{
  auto* link = componentOf<components::ParentLinkComponent>(store, id, components::ParentLink);
  if (link == nullptr)
  {
    auto made = std::make_unique<components::ParentLinkComponent>();
    link = made.get();
    store.addComponent(std::move(made), id);
  }
  return *link;
}

// The entities that have a component of the type, in ascending id.
inline std::vector<uint32_t> entitiesWith(const state::EntityManager& store, components::ComponentType type)
{
  std::vector<uint32_t> ids;
  for (const auto& entry : store.componentMap(type))
  {
    ids.push_back(entry.first);
  }
  return ids;
}

} // namespace logic

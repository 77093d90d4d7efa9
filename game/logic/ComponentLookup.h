// Typed access to one component of an entity in the store, for the rules' queries.
#pragma once

#include "game/components/ComponentType.h"
#include "game/state/EntityManager.h"

#include <cstdint>

namespace logic
{

// The entity's component of that type as its concrete class; null when it has none.
template <class T>
T* componentOf(const state::EntityManager& store, uint32_t id, components::ComponentType type)
{
  return static_cast<T*>(store.getComponent(id, type));
}

} // namespace logic

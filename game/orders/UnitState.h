#pragma once
// Small reads of a unit's turn state that several order kinds share: its ranged weapon entries
// (its own and those of the entities linked to it as children), whether it fired or fought in close
// combat this player turn, and its side's action points.

#include "game/components/BuffComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/ComponentType.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/state/EntityManager.h"

#include <cstdint>
#include <limits>

namespace logic
{
class EntityInfo;
}
namespace staticmodel
{
class World;
}

namespace orders
{

// A weapon entry may fire in a turn its unit moved when its move-and-shoot multiplier is above zero.
inline bool entryFiresAfterMoving(const components::WeaponLink& entry)
{
  return entry.moveAndShootMultiplier > std::numeric_limits<float>::epsilon();
}

// Calls visit(component, entry) for every ranged weapon entry of the unit, then of each entity
// linked to it as a child, in link order.
template <typename Visit>
void forEachRangedEntry(const state::EntityManager& store, uint32_t unit, Visit visit)
{
  auto visitEntity = [&](uint32_t id)
  {
    const auto* weapons = static_cast<const components::RangedWeaponComponent*>(
        store.getComponent(id, components::RangedWeapon));
    if (weapons == nullptr)
    {
      return;
    }
    for (const components::WeaponLink& entry : weapons->links)
    {
      visit(*weapons, entry);
    }
  };
  visitEntity(unit);
  const auto* children =
      static_cast<const components::ChildLinksComponent*>(store.getComponent(unit, components::ChildLinks));
  if (children == nullptr)
  {
    return;
  }
  for (const components::ChildLink& link : children->links)
  {
    if (link.entity != state::NO_ENTITY && link.entity != unit)
    {
      visitEntity(link.entity);
    }
  }
}

// The unit's behaviour tree carries out orders of the type (it holds a HaveOrder node for it).
bool treeHandlesOrder(const state::EntityManager& store, uint32_t unit, int32_t orderType);
// The unit carries the buff; false without a Buff component.
bool carriesBuff(const state::EntityManager& store, uint32_t unit, components::BuffType buff);
// The hex is in the side's visible set; false without a Side record or for a hex outside the set.
bool sideSeesHex(const state::EntityManager& store, uint32_t side, int32_t hex);

// Asks the unit's movement ability whether it may enter the hex from outside the map (true for
// "enter" and "enter and stop"); false without a movement ability. The Obstruction's "no" and "lt"
// flags are handed on only when withObstructionFlags is set.
bool mayEnterFromOffMap(const state::EntityManager& store, const logic::EntityInfo& entityInfo, uint32_t unit,
                        int32_t hex, const staticmodel::World& world, int32_t zoneOfControlMode,
                        bool withObstructionFlags);

// Some ranged weapon entry of the unit or its children has fired this player turn.
bool hasFiredThisTurn(const state::EntityManager& store, uint32_t unit);
// The unit's CloseWeapon has attacked this player turn; false without the component.
bool hasCloseAttackedThisTurn(const state::EntityManager& store, uint32_t unit);
// The side's available action points; -1 when the side has no ActionPoints component.
int64_t availableActionPoints(const state::EntityManager& store, uint32_t side);
// The world's TurnCounter component, or null; holder (when given) receives the entity holding it.
components::TurnCounterComponent* findTurnCounter(const state::EntityManager& store,
                                                  uint32_t* holder = nullptr);

template <typename T>
T* componentOf(const state::EntityManager& store, uint32_t id, components::ComponentType type)
{
  return static_cast<T*>(store.getComponent(id, type));
}

} // namespace orders

#include "game/orders/UnitState.h"

#include "game/components/ActionPointsComponent.h"
#include "game/components/CloseWeaponComponent.h"

namespace orders
{

bool hasFiredThisTurn(const state::EntityManager& store, uint32_t unit)
{
  bool fired = false;
  forEachRangedEntry(store, unit,
                     [&](const components::RangedWeaponComponent&, const components::WeaponLink& entry)
                     { fired = fired || entry.fired; });
  return fired;
}

bool hasCloseAttackedThisTurn(const state::EntityManager& store, uint32_t unit)
{
  const auto* close = componentOf<components::CloseWeaponComponent>(store, unit, components::CloseWeapon);
  return close != nullptr && close->attackedThisTurn;
}

int64_t availableActionPoints(const state::EntityManager& store, uint32_t side)
{
  const components::ActionPointsComponent* points = store.findSideActionPoints(side);
  return points == nullptr ? -1 : static_cast<int64_t>(points->available);
}

components::TurnCounterComponent* findTurnCounter(const state::EntityManager& store, uint32_t* holder)
{
  const auto& counters = store.componentMap(components::TurnCounter);
  if (counters.empty())
  {
    return nullptr;
  }
  if (holder != nullptr)
  {
    *holder = counters.begin()->first;
  }
  return static_cast<components::TurnCounterComponent*>(counters.begin()->second.get());
}

} // namespace orders

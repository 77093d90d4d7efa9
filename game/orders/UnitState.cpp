#include "game/orders/UnitState.h"

#include "game/behaviours/BehaviourTree.h"
#include "game/components/ActionPointsComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/SideComponent.h"

namespace orders
{

bool treeHandlesOrder(const state::EntityManager& store, uint32_t unit, int32_t orderType)
{
  const auto* tree = componentOf<components::BehaviourTreeComponent>(store, unit, components::BehaviourTree);
  return tree != nullptr && tree->tree != nullptr &&
         behaviours::treeHandlesOrderType(tree->tree->root(), orderType);
}

bool carriesBuff(const state::EntityManager& store, uint32_t unit, components::BuffType buff)
{
  const auto* buffs = componentOf<components::BuffComponent>(store, unit, components::Buff);
  return buffs != nullptr && buffs->hasBuff(buff);
}

bool sideSeesHex(const state::EntityManager& store, uint32_t side, int32_t hex)
{
  const auto* record = componentOf<components::SideComponent>(store, side, components::Side);
  return record != nullptr && hex >= 0 && static_cast<std::size_t>(hex) < record->visibleHexes.size() &&
         record->visibleHexes[static_cast<std::size_t>(hex)];
}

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

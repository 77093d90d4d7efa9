/*
 * Builds the list from the store's Allegiance components, in one pass that gathers the hexes held
 * by other sides and this side's units that have a position and a behaviour tree. Those units are
 * then measured against the enemy hexes and sorted, while units without a hex skip the measuring.
 * Between rebuilds addUnit appends to the same list without sorting, and the next rebuild gives
 * such units their sorted place.
 */
#include "game/ai/UnitOrderList.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/orders/UnitState.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <climits>
#include <set>
#include <utility>

namespace ai
{

namespace
{

const staticmodel::Hex* hexUnder(const state::EntityManager& store, const staticmodel::World& world,
                                 uint32_t id)
{
  const auto* position = logic::componentOf<components::PositionComponent>(store, id, components::Position);
  return position != nullptr ? world.hexAtPosition(position->position) : nullptr;
}

} // namespace

void UnitOrderList::refresh()
{
  const components::TurnCounterComponent* counter = orders::findTurnCounter(store_);
  // Without a turn counter the list stays as it was. lastGameTurn_ starts at -1, so a first turn
  // numbered 0 still triggers a build.
  if (counter == nullptr || counter->gameTurn == lastGameTurn_)
  {
    return;
  }
  lastGameTurn_ = counter->gameTurn;
  units_.clear();

  // A set, so a hex with several enemy units is measured once. Its pointer order has no effect,
  // because only the smallest distance is used.
  std::set<const staticmodel::Hex*> enemyHexes;
  std::vector<std::pair<uint32_t, const staticmodel::Hex*>> own;
  for (const auto& [id, component] : store_.componentMap(components::Allegiance))
  {
    const auto& allegiance = static_cast<const components::AllegianceComponent&>(*component);
    const bool ours = static_cast<int32_t>(allegiance.side) == side_;
    if (!ours)
    {
      if (const staticmodel::Hex* hex = hexUnder(store_, world_, id))
      {
        enemyHexes.insert(hex);
      }
      continue;
    }
    if (store_.hasAllComponents(id, components::componentBit(components::Position) |
                                        components::componentBit(components::BehaviourTree)))
    {
      own.emplace_back(id, hexUnder(store_, world_, id));
    }
  }

  std::vector<std::pair<int32_t, uint32_t>> onMap;
  for (const auto& [id, hex] : own)
  {
    if (hex == nullptr)
    {
      units_.push_back(id);
      continue;
    }
    // With no enemy on the map each unit keeps INT_MAX, so all tie. Distances 5, 2 and 5 for units
    // 3, 7 and 9 give the order 7, 3, 9.
    int32_t nearest = INT_MAX;
    for (const staticmodel::Hex* enemy : enemyHexes)
    {
      nearest = std::min(nearest, enemy->distanceTo(hex));
    }
    onMap.emplace_back(nearest, id);
  }
  // Units at equal distance keep ascending id order, so every run considers them alike.
  std::stable_sort(onMap.begin(), onMap.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : onMap)
  {
    units_.push_back(entry.second);
  }
}

void UnitOrderList::addUnit(uint32_t entity)
{
  constexpr uint64_t needed = components::componentBit(components::Position) |
                              components::componentBit(components::Allegiance) |
                              components::componentBit(components::BehaviourTree);
  if (!store_.hasAllComponents(entity, needed))
  {
    return;
  }
  // The bits tested above include Allegiance, so the pointer is used without a null check.
  const auto* allegiance =
      logic::componentOf<components::AllegianceComponent>(store_, entity, components::Allegiance);
  if (static_cast<int32_t>(allegiance->side) != side_ ||
      std::find(units_.begin(), units_.end(), entity) != units_.end())
  {
    return;
  }
  units_.push_back(entity);
}

} // namespace ai

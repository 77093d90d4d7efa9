/*
 * Works out how much of a path's cost is still ahead at each hex along it, and turns that into
 * scores for moves. Two searches can supply the costs: the path finder with a request filled from
 * the unit's components, or the move order's own hex search. Both add to the same map, where the
 * smaller value wins, so several paths can be merged before the candidates are scored.
 */
#include "game/ai/RemainingCost.h"

#include "game/ai/PathFinder.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/gamerules/HexPathSearch.h"
#include "game/logic/ComponentLookup.h"
#include "game/orders/MoveOrder.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <memory>

namespace ai
{

namespace
{

void keepSmaller(RemainingCosts& remaining, int32_t hex, float left)
{
  // emplace leaves an existing entry alone, so a hex seen with 7 and then 5 left ends at 5,
  // whatever the order of the paths.
  const auto [entry, added] = remaining.emplace(hex, left);
  if (!added)
  {
    entry->second = std::min(entry->second, left);
  }
}

} // namespace

// Returns false before writing anything when the unit has no movement ability. The request keeps
// plain pointers to the world and the avoided set, so both must outlive it.
bool pathRequestFor(const state::EntityManager& store, uint32_t unit, const staticmodel::World& world,
                    float stopCost, const std::set<int32_t>* avoided, PathSearchParameters& request)
{
  const auto* mobility = logic::componentOf<components::MobilityComponent>(store, unit, components::Mobility);
  if (mobility == nullptr || mobility->movementAbility == nullptr)
  {
    return false;
  }
  const auto* obstruction =
      logic::componentOf<components::ObstructionComponent>(store, unit, components::Obstruction);
  request.movementAbility = mobility->movementAbility;
  request.stepCost = stopCost;
  request.world = &world;
  request.obstructionSpec = obstruction != nullptr ? obstruction->interpenetrationType : nullptr;
  request.area = avoided;
  // Without an obstruction component the flag is false and the type above is null.
  request.flag = obstruction != nullptr && obstruction->neighbourMask != 0;
  return true;
}

bool addRemainingCosts(PathFinder& finder, const staticmodel::Hex& start, int32_t target,
                       const PathSearchParameters& request, const staticmodel::World& world,
                       RemainingCosts& remaining)
{
  finder.beginSearch();
  bool exhausted = false;
  const int64_t end = finder.findPath(target, world, exhausted, false, start, request);
  if (end >= 0)
  {
    const auto& nodes = finder.nodes();
    const float total = nodes[static_cast<std::size_t>(end)].cost();
    // Walks the parents back from the target until a negative index. With a total of 9, a node
    // reached at cost 4 has 5 left and the target itself 0. The nodes are read before endSearch()
    // gives up the search.
    for (int64_t i = end; i >= 0; i = nodes[static_cast<std::size_t>(i)].parent())
    {
      const PathNode& node = nodes[static_cast<std::size_t>(i)];
      keepSmaller(remaining, node.hex()->getIndex(), total - node.cost());
    }
  }
  finder.endSearch();
  return end >= 0;
}

bool addNearestTargetCosts(uint32_t unit, const std::set<int32_t>& targets, state::EntityManager& store,
                           const staticmodel::World& world, logic::EntityInfo& entityInfo,
                           logic::MoveInfo& moveInfo, const staticmodel::Mod& mod, RemainingCosts& remaining)
{
  using logic::componentOf;
  const auto* allegiance = componentOf<components::AllegianceComponent>(store, unit, components::Allegiance);
  const auto* mobility = componentOf<components::MobilityComponent>(store, unit, components::Mobility);
  const auto* position = componentOf<components::PositionComponent>(store, unit, components::Position);
  const staticmodel::Hex* here = position != nullptr ? world.hexAtPosition(position->position) : nullptr;
  // Tested before the side and the speed are read below; on failure the map is left as it was.
  if (allegiance == nullptr || mobility == nullptr || here == nullptr ||
      componentOf<components::SideComponent>(store, allegiance->side, components::Side) == nullptr)
  {
    return false;
  }
  gamerules::EnemyDistanceMap distances(store, world, static_cast<int32_t>(allegiance->side));
  const auto search =
      orders::MoveOrder::makeMoveSearch(unit, store, world, entityInfo, moveInfo, mod, distances);
  if (search == nullptr)
  {
    return false;
  }
  // Four times the speed, held between 6 and 16: speed 1 gives 6, speed 3 gives 12, speed 5 gives
  // 16.
  search->allowance = std::clamp(4.0f * mobility->speed, 6.0f, 16.0f);
  search->targetHexes = targets;
  const auto path =
      search->pathToTarget(std::make_shared<gamerules::StandardHexPath>(here->getIndex(), search), world);
  if (path == nullptr)
  {
    return false;
  }
  const float total = path->cost();
  // The raw pointers are enough here because path holds the chain until the loop is done.
  for (const gamerules::StandardHexPath* step = path.get(); step != nullptr; step = step->previous().get())
  {
    keepSmaller(remaining, step->hex(), total - step->cost());
  }
  return true;
}

void scoreByRemainingCost(const orders::PossibleOrderList& candidates, std::vector<float>& scores,
                          const RemainingCosts& remaining)
{
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    // Overwrites the earlier score, so orders that are not moves and moves ending off the recorded
    // paths get 0. The scores must already have a slot for each candidate.
    scores[i] = 0.0f;
    if (!isMove(*candidates[i]))
    {
      continue;
    }
    const auto entry = remaining.find(destinationOf(*candidates[i]));
    if (entry != remaining.end())
    {
      // Less cost left scores higher: 5 left gives 99995, the target 100000. The large base keeps
      // even distant path hexes above 0, but floats of this size lie about 0.008 apart, so smaller
      // cost differences can vanish.
      scores[i] = 100000.0f - entry->second;
    }
  }
}

} // namespace ai

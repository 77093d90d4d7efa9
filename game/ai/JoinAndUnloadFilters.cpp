/*
 * Scores a unit's candidate orders so that it joins friends, closes in on control points held by
 * others, or unloads. The two movement filters first settle the cases that need no search, then
 * pick target hexes, add up the remaining path costs towards them and let scoreByRemainingCost
 * turn those into scores. Scores run parallel to the candidates by index, so the vector must
 * already have an entry for each. An early return leaves the remaining scores as the caller passed
 * them.
 */
#include "game/ai/JoinAndUnloadFilters.h"

#include "game/ai/FilterSupport.h"
#include "game/ai/PathFinder.h"
#include "game/ai/RegionMap.h"
#include "game/ai/RemainingCost.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/gamerules/MovementAbility.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/LeaderOrders.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <utility>

namespace ai
{

using logic::componentOf;

namespace
{

constexpr float FAR_SCORE = 100000.0f;
constexpr std::size_t NEAREST_FRIENDS = 3;

const staticmodel::Hex* hexUnder(const state::EntityManager& store, const staticmodel::World& world,
                                 uint32_t id)
{
  const auto* position = componentOf<components::PositionComponent>(store, id, components::Position);
  return position != nullptr ? world.hexAtPosition(position->position) : nullptr;
}

// The 0 for a unit without Mobility is only a fallback here, since the join filter has already
// turned such units away.
float mobilityAllowance(const state::EntityManager& store, uint32_t unit)
{
  const auto* mobility = componentOf<components::MobilityComponent>(store, unit, components::Mobility);
  return mobility != nullptr ? mobility->speed : 0.0f;
}

} // namespace

void JoinFriendlyUnit::scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores,
                                   uint32_t unit, int32_t side, const staticmodel::World& world)
{
  const staticmodel::Hex* here = hexUnder(store_, world, unit);
  if (here == nullptr || !store_.hasAllComponents(unit, components::componentBit(components::Mobility)))
  {
    return;
  }
  const auto* link = componentOf<components::ParentLinkComponent>(store_, unit, components::ParentLink);
  // A unit already linked to a parent has nothing left to join, so only moves ending in its
  // present hex are goals and the others get FAR_SCORE. Orders that are not moves keep their
  // scores.
  if (link != nullptr && link->parent != state::NO_ENTITY)
  {
    for (std::size_t i = 0; i < candidates.size(); ++i)
    {
      if (isMove(*candidates[i]))
      {
        scores[i] = destinationOf(*candidates[i]) == here->getIndex() ? GOAL : FAR_SCORE;
      }
    }
    return;
  }
  // A free leader standing with a unit he can join joins it where he stands.
  bool joins = false;
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    if (orderTypeOf(*candidates[i]) == orders::Join &&
        entityInfo_.leaderVariantBlueprint(
            static_cast<const orders::JoinOrder&>(*candidates[i]->order).joinedUnit()) != nullptr)
    {
      scores[i] = GOAL;
      joins = true;
    }
  }
  if (joins)
  {
    return;
  }
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    if (isMove(*candidates[i]))
    {
      // With no such move, each move has FAR_SCORE when the search for distant friends starts.
      const bool ontoJoinable = static_cast<const orders::PossibleMove&>(*candidates[i]).stepValue == 1;
      scores[i] = ontoJoinable ? GOAL : FAR_SCORE;
      joins = joins || ontoJoinable;
    }
  }
  if (joins)
  {
    return;
  }

  // The units of the side, nearest first; joinable ones when there are any.
  std::vector<std::pair<int32_t, const staticmodel::Hex*>> joinable;
  std::vector<std::pair<int32_t, const staticmodel::Hex*>> friends;
  for (const auto& [id, component] : store_.componentMap(components::Allegiance))
  {
    const auto& allegiance = static_cast<const components::AllegianceComponent&>(*component);
    // The unit itself and friends without a Position are dropped here, so every stored hex is
    // non-null.
    const staticmodel::Hex* hex =
        id != unit && static_cast<int32_t>(allegiance.side) == side ? hexUnder(store_, world, id) : nullptr;
    if (hex == nullptr)
    {
      continue;
    }
    friends.emplace_back(here->distanceTo(hex), hex);
    if (entityInfo_.leaderVariantBlueprint(id) != nullptr)
    {
      joinable.emplace_back(here->distanceTo(hex), hex);
    }
  }
  // With friends at distances 1, 2, 5 and 7, of which those at 5 and 7 can be joined, only 5 and 7
  // become targets; the nearer two are ignored.
  auto& targets = joinable.empty() ? friends : joinable;
  std::stable_sort(targets.begin(), targets.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Each target costs a path search, so the list is cut to three, after sorting so that the
  // nearest remain. The stable sort keeps friends at equal distance in map order.
  targets.resize(std::min(targets.size(), NEAREST_FRIENDS));

  PathSearchParameters request;
  RemainingCosts remaining;
  if (pathRequestFor(store_, unit, world, mobilityAllowance(store_, unit), nullptr, request))
  {
    for (const auto& target : targets)
    {
      addRemainingCosts(finder_, *here, target.second->getIndex(), request, world, remaining);
    }
  }
  scoreByRemainingCost(candidates, scores, remaining);
}

void ApproachControlPoint::scoreOrders(const orders::PossibleOrderList& candidates,
                                       std::vector<float>& scores, uint32_t unit, int32_t side,
                                       const staticmodel::World& world)
{
  const staticmodel::Hex* here = positions_.hexOfEntity(unit);
  if (here == nullptr ||
      !store_.hasAllComponents(unit, components::componentBit(components::Mobility) |
                                         components::componentBit(components::Obstruction)))
  {
    return;
  }
  const auto* mobility = componentOf<components::MobilityComponent>(store_, unit, components::Mobility);
  // A set, so that several control points in one hex lead to a single search.
  std::set<int32_t> targets;
  // Without a movement ability, or with one of type Air, the targets stay empty and scoring goes
  // ahead with no remaining costs.
  if (mobility->movementAbility != nullptr &&
      mobility->movementAbility->abilityType() != gamerules::MovementAbilityType::Air)
  {
    for (const auto& [id, component] : store_.componentMap(components::ControlPoint))
    {
      const auto* allegiance =
          componentOf<components::AllegianceComponent>(store_, id, components::Allegiance);
      const int32_t hex = positions_.hexIndexOfEntity(id);
      // Control points without Allegiance are passed over. The test for a negative index has to
      // come before the region lookup, which needs a real hex; the lookup then spares searches for
      // hexes the unit's region does not connect to.
      if (allegiance != nullptr && static_cast<int32_t>(allegiance->side) != side && hex >= 0 &&
          regions_.connected(here->getIndex(), hex))
      {
        targets.insert(hex);
      }
    }
  }
  PathSearchParameters request;
  RemainingCosts remaining;
  if (!targets.empty() && pathRequestFor(store_, unit, world, mobility->speed, nullptr, request))
  {
    for (const int32_t target : targets)
    {
      addRemainingCosts(finder_, *here, target, request, world, remaining);
    }
  }
  scoreByRemainingCost(candidates, scores, remaining);
}

void Unload::scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores, uint32_t,
                         int32_t, const staticmodel::World&)
{
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    if (orderTypeOf(*candidates[i]) == orders::Unload)
    {
      scores[i] = GOAL;
    }
  }
}

} // namespace ai

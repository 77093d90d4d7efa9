/*
 * Scores a unit's candidate orders against one concern per filter: minefields, areas to avoid or
 * reach, dropping a passenger, control points, close attacks and shooting. The filters mark the
 * orders they favour with GOAL and leave the others at the zero they started with; MoveToArea can
 * instead grade moves by the cost that remains to its area. A filter that does not apply to the
 * unit returns early, so all candidates stay tied and pass on through the non-goal link. The two
 * attack filters mark at most one order as the goal, and both first ask playsWeakly whether to
 * pick a poor attack on purpose.
 */
#include "game/ai/OrderFilters.h"

#include "game/ai/FilterSupport.h"
#include "game/ai/PathFinder.h"
#include "game/ai/ReachableRegionCache.h"
#include "game/ai/RegionMap.h"
#include "game/ai/RemainingCost.h"
#include "game/components/AIComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/AncientDefenceComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/gamerules/MovementAbility.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/MoveInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/UnitState.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"

#include <vector>

namespace ai
{

using logic::componentOf;

namespace
{

// Gathers the entities in the hex that have a close weapon and stops at the first whose weapon
// spec is a minefield. The side that owns it plays no part.
bool holdsMinefield(const state::EntityManager& store, logic::PositionInfo& positions, int32_t hex)
{
  std::vector<uint32_t> armed;
  positions.entitiesInHex(hex, components::componentBit(components::CloseWeapon), armed);
  for (const uint32_t id : armed)
  {
    const auto* weapon = componentOf<components::CloseWeaponComponent>(store, id, components::CloseWeapon);
    if (weapon != nullptr && weapon->spec != nullptr && weapon->spec->isMinefield())
    {
      return true;
    }
  }
  return false;
}

// The named area of the unit's AI component, or null when it names none or the world has none.
const staticmodel::Area* areaNamed(const z2d::utils::InternedString* name, const staticmodel::World& world)
{
  return name != nullptr ? world.findArea(name->str()) : nullptr;
}

bool isCloseAttack(const orders::PossibleOrder& candidate)
{
  const int32_t type = orderTypeOf(candidate);
  return type == orders::Melee || type == orders::Charge;
}

// The expected losses of the defender and the attacker of a melee or charge candidate.
void closeEstimates(const orders::PossibleOrder& candidate, float& defender, float& attacker)
{
  // The caller must have checked isCloseAttack first: whatever is not a melee is cast to a charge
  // without a further test.
  if (orderTypeOf(candidate) == orders::Melee)
  {
    const auto& melee = static_cast<const orders::PossibleMelee&>(candidate);
    defender = melee.expectedDefenderLosses;
    attacker = melee.expectedAttackerLosses;
    return;
  }
  const auto& charge = static_cast<const orders::PossibleCharge&>(candidate);
  defender = charge.expectedDefenderLosses;
  attacker = charge.expectedAttackerLosses;
}

// The gain-to-loss ratio of a close attack; false when both estimates are negligible.
bool closeRatio(float defender, float attacker, float& ratio)
{
  constexpr float NEGLIGIBLE = 1e-4f;
  if (defender < NEGLIGIBLE && attacker < NEGLIGIBLE)
  {
    return false;
  }
  // Losses of 3 against 2 give 1.5. When the attacker loses next to nothing, the division is
  // replaced by a large factor, so 0.5 against 0 gives 500000 and passes the ratio limits used
  // below.
  ratio = attacker < NEGLIGIBLE ? defender * 1000000.0f : defender / attacker;
  return true;
}

// Valid for ranged attack candidates only; the cast is unchecked, so callers test the order type
// first.
float rangedEstimate(const orders::PossibleOrder& candidate)
{
  return static_cast<const orders::PossibleRangedAttack&>(candidate).expectedResult;
}

int32_t stanceOf(const state::EntityManager& store, uint32_t unit)
{
  const auto* ancient =
      componentOf<components::AncientDefenceComponent>(store, unit, components::AncientDefence);
  // A positive fanatic value overrides the stance in the AI component. A unit with neither
  // component gets 0.
  if (ancient != nullptr && ancient->fanatic > 0)
  {
    return static_cast<int32_t>(components::AIStance::Fanatical);
  }
  const auto* ai = componentOf<components::AIComponent>(store, unit, components::AI);
  return ai != nullptr ? static_cast<int32_t>(ai->stance) : 0;
}

} // namespace

// Makes every order a goal except a move onto another hex that holds a minefield. If all
// candidates are such moves there is no goal, and they go on as ties, so the unit is not left
// without an order by this filter.
void AvoidEnteringMinefields::scoreOrders(const orders::PossibleOrderList& candidates,
                                          std::vector<float>& scores, uint32_t unit, int32_t,
                                          const staticmodel::World&)
{
  const int32_t here = positions_.hexIndexOfEntity(unit);
  if (here < 0)
  {
    return;
  }
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    // For orders other than moves this is -1; the isMove test below keeps that value from reaching
    // the hex lookup.
    const int32_t destination = destinationOf(*candidates[i]);
    const bool ontoMinefield =
        isMove(*candidates[i]) && destination != here && holdsMinefield(store_, positions_, destination);
    scores[i] = ontoMinefield ? 0.0f : GOAL;
  }
}

// Favours every order that does not move the unit into the area its AI component tells it to
// avoid. Orders that keep it in place count as goals too.
void AvoidArea::scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores,
                            uint32_t unit, int32_t, const staticmodel::World& world)
{
  // The component lookups further down are dereferenced without null checks and rely on this test.
  if (!store_.hasAllComponents(unit, components::componentBit(components::Mobility) |
                                         components::componentBit(components::Obstruction) |
                                         components::componentBit(components::AI)))
  {
    return;
  }
  const int32_t here = positions_.hexIndexOfEntity(unit);
  const auto* ai = componentOf<components::AIComponent>(store_, unit, components::AI);
  const staticmodel::Area* area = areaNamed(ai->avoidArea, world);
  // A unit already inside the avoided area is not restricted, because otherwise its moves within
  // the area would lose to staying put.
  if (here < 0 || area == nullptr || area->hexes().contains(here))
  {
    return;
  }
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    const bool intoArea = isMove(*candidates[i]) && area->hexes().contains(destinationOf(*candidates[i]));
    scores[i] = intoArea ? 0.0f : GOAL;
  }
}

// Keeps a unit inside its destination area once it is there, and otherwise scores the candidates
// by the cost still left to reach the area. The costs come from one search for the nearest target
// where that suits, or from a search for each connected hex.
void MoveToArea::scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores,
                             uint32_t unit, int32_t, const staticmodel::World& world)
{
  if (!store_.hasAllComponents(unit, components::componentBit(components::Mobility) |
                                         components::componentBit(components::Obstruction) |
                                         components::componentBit(components::AI)))
  {
    return;
  }
  const staticmodel::Hex* here = positions_.hexOfEntity(unit);
  const auto* ai = componentOf<components::AIComponent>(store_, unit, components::AI);
  const staticmodel::Area* destination = areaNamed(ai->destinationArea, world);
  if (here == nullptr || destination == nullptr)
  {
    return;
  }
  const staticmodel::Area* avoided = areaNamed(ai->avoidArea, world);
  // Once inside, anything but a move out of the area is a goal, so attacks and moves within it
  // remain open to the next filter.
  if (destination->hexes().contains(here->getIndex()))
  {
    for (std::size_t i = 0; i < candidates.size(); ++i)
    {
      const bool leaves =
          isMove(*candidates[i]) && !destination->hexes().contains(destinationOf(*candidates[i]));
      scores[i] = leaves ? 0.0f : GOAL;
    }
    return;
  }
  const auto* mobility = componentOf<components::MobilityComponent>(store_, unit, components::Mobility);
  if (mobility->movementAbility == nullptr)
  {
    return;
  }
  const auto* obstruction =
      componentOf<components::ObstructionComponent>(store_, unit, components::Obstruction);
  // The region map depends on how the unit moves, what it may pass through and the avoided area,
  // so these must match the unit being scored. Without a map, each hex of the area is treated as
  // connected.
  const RegionMap* regions =
      obstruction->interpenetrationType != nullptr
          ? regionCache_.regionsFor(*mobility->movementAbility, obstruction->interpenetrationType, avoided)
          : nullptr;
  std::size_t reachable = 0;
  std::size_t near = 0;
  for (const int32_t hex : destination->hexes())
  {
    if (regions == nullptr || regions->connected(here->getIndex(), hex))
    {
      ++reachable;
      const staticmodel::Hex* record = world.hexAt(hex);
      // Near means at most 6 hexes away in a straight count, not by path.
      near += record != nullptr && here->distanceTo(record) < 7 ? 1 : 0;
    }
  }

  RemainingCosts remaining;
  // The nearest-target search is tried when at least three connected hexes are near, or when all
  // the connected ones are. With 10 connected and 2 near, each hex gets its own search; with 2
  // connected and both near, the nearest-target search is tried first. If it returns false, the
  // code falls back to the separate searches.
  if ((near <= 2 && near != reachable) || !addNearestTargetCosts(unit, destination->hexes(), store_, world,
                                                                 entityInfo_, moveInfo_, mod_, remaining))
  {
    PathSearchParameters request;
    // The request uses the full allowance, base speed plus additional speed, and passes the
    // avoided hexes along when there is such an area.
    if (pathRequestFor(store_, unit, world, mobility->speed + mobility->additionalSpeed,
                       avoided != nullptr ? &avoided->hexes() : nullptr, request))
    {
      for (const int32_t hex : destination->hexes())
      {
        // Hexes in another region are skipped, which saves a path search toward a place the unit
        // is not connected to.
        if (regions == nullptr || regions->connected(here->getIndex(), hex))
        {
          addRemainingCosts(finder_, *here, hex, request, world, remaining);
        }
      }
    }
  }
  scoreByRemainingCost(candidates, scores, remaining);
}

// Steers an air unit that carries a passenger toward hexes where that passenger could enter the
// map. Only moves can become goals; if no destination suits, the scores stay tied.
void ApproachDropZone::scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores,
                                   uint32_t unit, int32_t, const staticmodel::World& world)
{
  const auto* links = componentOf<components::ChildLinksComponent>(store_, unit, components::ChildLinks);
  const auto* mobility = componentOf<components::MobilityComponent>(store_, unit, components::Mobility);
  if (links == nullptr || mobility == nullptr || mobility->movementAbility == nullptr ||
      mobility->movementAbility->abilityType() != gamerules::MovementAbilityType::Air)
  {
    return;
  }
  uint32_t passenger = state::NO_ENTITY;
  for (const components::ChildLink& link : links->links)
  {
    // Permanent links are not passengers. The first other link whose entity has all three
    // components is used, and later ones are not considered.
    if (!link.permanent && link.entity != state::NO_ENTITY &&
        store_.hasAllComponents(link.entity, components::componentBit(components::Position) |
                                                 components::componentBit(components::Allegiance) |
                                                 components::componentBit(components::Mobility)))
    {
      passenger = link.entity;
      break;
    }
  }
  if (passenger == state::NO_ENTITY)
  {
    return;
  }
  const auto* carried = componentOf<components::MobilityComponent>(store_, passenger, components::Mobility);
  // A passenger that itself moves by air gives the carrier no drop to aim for.
  if (carried->movementAbility == nullptr ||
      carried->movementAbility->abilityType() == gamerules::MovementAbilityType::Air)
  {
    return;
  }
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    // The entry test is made for the passenger, not for the carrier, because it is the passenger
    // that has to stand in the destination hex.
    if (isMove(*candidates[i]) && orders::mayEnterFromOffMap(store_, entityInfo_, passenger,
                                                             destinationOf(*candidates[i]), world, 2, true))
    {
      scores[i] = GOAL;
    }
  }
}

// Makes a goal of each move that ends in a hex with a control point worth victory points. Air
// units are left out, while a unit with Mobility but no movement ability set still takes part.
void OccupyControlPoint::scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores,
                                     uint32_t unit, int32_t, const staticmodel::World&)
{
  const auto* mobility = componentOf<components::MobilityComponent>(store_, unit, components::Mobility);
  if (mobility == nullptr ||
      (mobility->movementAbility != nullptr &&
       mobility->movementAbility->abilityType() == gamerules::MovementAbilityType::Air))
  {
    return;
  }
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    // The isMove test comes first so that the -1 destination of other orders is not looked up.
    if (isMove(*candidates[i]) &&
        positions_.anyEntityInHexWith(destinationOf(*candidates[i]),
                                      components::componentBit(components::VictoryPoints) |
                                          components::componentBit(components::ControlPoint)))
    {
      scores[i] = GOAL;
    }
  }
}

// Picks at most one attack as the goal. In weak play it is the close attack expected to hurt the
// defender least; otherwise it is the one expected to hurt the defender most among those that pass
// the ratio and survival limits.
void CloseAttack::scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores,
                              uint32_t unit, int32_t side, const staticmodel::World&)
{
  if (playsWeakly(store_, side, random_))
  {
    int64_t weakest = -1;
    for (std::size_t i = 0; i < candidates.size(); ++i)
    {
      float defender = 0.0f;
      float attacker = 0.0f;
      float ratio = 0.0f;
      if (!isCloseAttack(*candidates[i]))
      {
        continue;
      }
      closeEstimates(*candidates[i], defender, attacker);
      // Even weak play skips attacks with a ratio of 0.1 or less: 0.1 against 2 gives 0.05 and is
      // passed over, while 0.5 against 2 gives 0.25 and may be chosen.
      if (!closeRatio(defender, attacker, ratio) || ratio <= 0.1f)
      {
        continue;
      }
      if (weakest < 0)
      {
        weakest = static_cast<int64_t>(i);
        continue;
      }
      float weakestDefender = 0.0f;
      float weakestAttacker = 0.0f;
      closeEstimates(*candidates[static_cast<std::size_t>(weakest)], weakestDefender, weakestAttacker);
      // The strict comparison keeps the earlier candidate when two attacks promise equal losses.
      if (defender < weakestDefender)
      {
        weakest = static_cast<int64_t>(i);
      }
    }
    if (weakest >= 0)
    {
      scores[static_cast<std::size_t>(weakest)] = GOAL;
    }
    return;
  }

  const int32_t stance = stanceOf(store_, unit);
  const auto* hitPoints = componentOf<components::HitPointsComponent>(store_, unit, components::HitPoints);
  // Without a hit points component the unit counts as having 10, which only limits the losses it
  // will accept.
  const float strength = hitPoints != nullptr ? static_cast<float>(hitPoints->current) : 10.0f;
  // An ordinary unit needs slightly more gain than loss, so 2 against 2 is refused and 3 against 2
  // accepted. A fanatical one accepts 0.5 against 2, a ratio of 0.25.
  const float threshold = stance == static_cast<int32_t>(components::AIStance::Fanatical) ? 0.1f : 1.001f;
  float best = 0.0f;
  int64_t choice = -1;
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    const orders::PossibleOrder& candidate = *candidates[i];
    if (isCloseAttack(candidate))
    {
      float defender = 0.0f;
      float attacker = 0.0f;
      float ratio = 0.0f;
      closeEstimates(candidate, defender, attacker);
      // The expected own losses must stay below the current hit points, whatever the stance. Since
      // best starts at 0, an attack that promises no damage is not chosen.
      if (closeRatio(defender, attacker, ratio) && ratio > threshold && attacker < strength &&
          defender > best)
      {
        choice = static_cast<int64_t>(i);
        best = defender;
      }
    }
    else if (mod_.usesActionPoints() && orderTypeOf(candidate) == orders::RangedAttack &&
             candidate.order->actionPointCost() <= 1 && rangedEstimate(candidate) > 0.5f &&
             random_.next() % 100 >= 50)
    {
      choice = static_cast<int64_t>(i);
      break;
    }
  }
  if (choice >= 0)
  {
    scores[static_cast<std::size_t>(choice)] = GOAL;
  }
}

// Makes one shot the goal: the one with the highest expected result, or in weak play the one with
// the lowest. Other order types keep their zero.
void RangedAttack::scoreOrders(const orders::PossibleOrderList& candidates, std::vector<float>& scores,
                               uint32_t, int32_t side, const staticmodel::World&)
{
  // Asked once before the loop, so that all shots in this pass are compared by the same rule.
  const bool weak = playsWeakly(store_, side, random_);
  int64_t choice = -1;
  float chosen = 0.0f;
  for (std::size_t i = 0; i < candidates.size(); ++i)
  {
    if (orderTypeOf(*candidates[i]) != orders::RangedAttack)
    {
      continue;
    }
    const float estimate = rangedEstimate(*candidates[i]);
    // In normal play a shot must beat the starting 0, so one with an estimate of 0 is never
    // picked. Weak play takes the first shot as its start and may settle on 0. With 0.4, 1.2 and
    // 0.9, normal play picks 1.2 and weak play 0.4; equal estimates keep the earlier shot.
    const bool better = weak ? (choice < 0 || estimate < chosen) : estimate > chosen;
    if (better)
    {
      choice = static_cast<int64_t>(i);
      chosen = estimate;
    }
  }
  // Without a suitable shot no goal is set, and the candidates pass on as ties.
  if (choice >= 0)
  {
    scores[static_cast<std::size_t>(choice)] = GOAL;
  }
}

} // namespace ai

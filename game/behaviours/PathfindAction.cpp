/*
 * Turns a move or charge order into one route of hexes and hands it to the record the walking or
 * flying node works from. tick() searches twice from the unit's hex with one search object, first
 * as the side sees the map, then without fog, and fits the shown route to the true one. When that
 * fit fails, choosePath() walks the shown hexes and notes the enemy it meets in the blocking
 * fields of the path-move record. tick() reads those fields at once to make a charge, and again
 * when that charge is planned, so they must survive a failed tick.
 */
#include "game/behaviours/PathfindAction.h"

#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/MorphAction.h"
#include "game/behaviours/PathFlyAction.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/BuffComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/HexPathSearch.h"
#include "game/gamerules/MovementAbility.h"
#include "game/gameui/EventLogView.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/MoveInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/replay/ReplaySystem.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <limits>
#include <set>

namespace behaviours
{

using components::ComponentType;
using logic::componentOf;
using logic::isLeader;
using logic::sideOf;

namespace
{

// A link component whose parent is NO_ENTITY counts as having no parent.
bool hasParent(const state::EntityManager& store, uint32_t unit)
{
  const auto* parent = componentOf<components::ParentLinkComponent>(store, unit, components::ParentLink);
  return parent != nullptr && parent->parent != state::NO_ENTITY;
}

// The units with Allegiance and HitPoints in the hex, and for a unit that covers its neighbours too,
// in those; ascending ids.
std::vector<uint32_t> unitsCovering(BehaviourContext& context, const staticmodel::Hex* hex, bool big)
{
  std::vector<uint32_t> units;
  const uint64_t mask =
      components::componentBit(components::Allegiance) | components::componentBit(components::HitPoints);
  if (big)
  {
    context.positionInfo.entitiesInAndAroundHex(hex, mask, units);
  }
  else
  {
    context.positionInfo.entitiesInHexRecord(hex, mask, units);
  }
  // Sorting has to come before unique, which drops only adjacent duplicates. The ascending order
  // also decides which enemy choosePath() meets first when several stand in reach.
  std::sort(units.begin(), units.end());
  units.erase(std::unique(units.begin(), units.end()), units.end());
  return units;
}

// The units next to the hex (for a big unit, next to each of its neighbours); ascending ids.
std::vector<uint32_t> unitsBeside(BehaviourContext& context, const staticmodel::Hex* hex, bool big)
{
  std::vector<uint32_t> units;
  const uint64_t mask =
      components::componentBit(components::Allegiance) | components::componentBit(components::HitPoints);
  if (big)
  {
    for (int32_t direction = 0; direction < 6; ++direction)
    {
      // Directions without a hex are skipped.
      if (const staticmodel::Hex* neighbour = hex->getNeighbour(direction))
      {
        context.positionInfo.entitiesAroundHex(neighbour, mask, units);
      }
    }
  }
  else
  {
    context.positionInfo.entitiesAroundHex(hex, mask, units);
  }
  // The rings round neighbouring hexes share hexes, so a unit can be gathered several times for a
  // big unit.
  std::sort(units.begin(), units.end());
  units.erase(std::unique(units.begin(), units.end()), units.end());
  return units;
}

} // namespace

// The node keeps only references and plain pointers, so everything passed in must outlive it.
PathfindAction::PathfindAction(uint32_t id, const staticmodel::Mod& mod,
                               components::BlueprintManager& blueprints, systems::ReplaySystem* replay,
                               state::Spawner* spawner, gameui::EventLogView* eventLog)
    : BehaviourNode(id), mod_(mod), blueprints_(blueprints), replay_(replay), spawner_(spawner),
      eventLog_(eventLog)
{
}

// Works in a fixed order: check the order and the map, search with and without fog, settle a
// route, store it, and only then change the unit's other state. Each failure returns before the
// carrier is left or a buff is removed, so a unit that cannot go stays as it was.
NodeStatus PathfindAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                uint32_t entity, float) const
{
  const std::shared_ptr<orders::Order> order = component.order;
  if (order == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "PathfindAction: null order");
    return NodeStatus::Failed;
  }
  const bool charging = order->type() == orders::Charge;
  if (order->type() != orders::Move && !charging)
  {
    logger_log(LOG_LEVEL_WARNING, "PathfindAction: expected move order, got %s", order->describe().c_str());
    return NodeStatus::Failed;
  }
  // The static casts rest on the type test above; another order type let through there needs its
  // own branch here.
  const int32_t destination = charging ? static_cast<const orders::ChargeOrder&>(*order).destinationHex()
                                       : static_cast<const orders::MoveOrder&>(*order).destinationHex();
  const uint32_t target =
      charging ? static_cast<const orders::ChargeOrder&>(*order).targetEntity() : state::NO_ENTITY;
  if (order->entity() != entity)
  {
    logger_log(LOG_LEVEL_WARNING, "PathfindAction: orderEntity=%u, entity=%u", order->entity(), entity);
  }

  state::EntityManager& store = context.entities;
  // A missing world is treated like a unit off the map, so this one null test also covers the uses
  // of context.world further down.
  const staticmodel::Hex* here =
      context.world != nullptr ? context.positionInfo.hexOfEntity(entity) : nullptr;
  if (here == nullptr)
  {
    const auto* position = componentOf<components::PositionComponent>(store, entity, components::Position);
    if (position == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "PathfindAction: Entity %u is off-map (no position)", entity);
    }
    else
    {
      logger_log(LOG_LEVEL_WARNING, "PathfindAction: Entity %u is off-map (%f, %f, %f)", entity,
                 static_cast<double>(position->position.x), static_cast<double>(position->position.y),
                 static_cast<double>(position->position.z));
    }
    component.order.reset();
    return NodeStatus::Failed;
  }
  if (context.entityInfo == nullptr || context.moveInfo == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "PathfindAction: no movement rules to plan with for entity %u", entity);
    component.order.reset();
    return NodeStatus::Failed;
  }

  // Fetched for aircraft too, because choosePath() keeps the blocking enemy here; only their route
  // goes to the flight record.
  PathMoveActionData& record = pathMoveRecordOf(component);
  const auto* allegiance =
      componentOf<components::AllegianceComponent>(store, entity, components::Allegiance);
  gamerules::EnemyDistanceMap distances(store, *context.world,
                                        static_cast<int32_t>(allegiance != nullptr ? allegiance->side : 0));
  const auto search = orders::MoveOrder::makeMoveSearch(entity, store, *context.world, *context.entityInfo,
                                                        *context.moveInfo, mod_, distances);
  // Stays empty when no search could be made, so the lookup of the destination fails and the order
  // is dropped on the same path as for an unreachable hex.
  PathTable shownTable;
  if (search != nullptr)
  {
    search->allowance = context.moveInfo->movementAllowance(entity);
    search->purpose = charging ? 1 : 0;
    // A charge at an enemy found in the fog is planned with what is really there.
    search->fog =
        !(charging && record.blockingUnit != -1 && target == static_cast<uint32_t>(record.blockingUnit));
    shownTable = search->reachablePaths(
        std::make_shared<gamerules::StandardHexPath>(here->getIndex(), search), *context.world);
  }
  const auto shown = shownTable.find(destination);
  if (shown == shownTable.end())
  {
    logger_log(LOG_LEVEL_WARNING, "Could not find a highlight path to %d for entity %u", destination, entity);
    component.order.reset();
    // Forgetting the enemy means that a later charge at the same unit is planned through the fog
    // again.
    if (charging)
    {
      record.blockingUnit = -1;
      record.blockingHex = -1;
    }
    return NodeStatus::Failed;
  }

  // A shown route was found, so the search cannot be null here. Only the fog changes between the
  // two searches; start and allowance stay the same.
  search->fog = false;
  const PathTable trueTable = search->reachablePaths(
      std::make_shared<gamerules::StandardHexPath>(here->getIndex(), search), *context.world);
  const std::vector<int32_t> shownHexes = shown->second->hexSequence();
  std::shared_ptr<gamerules::StandardHexPath> route;
  // Goes back from the destination to the farthest shown hex that can truly be reached. With shown
  // hexes 10, 11, 12, 13 and 13 out of reach, the true route to 12 is taken if the unit may stop
  // there. If it may not, the loop still ends at 12 and does not try 11; choosePath() decides
  // instead. The route taken is the true search's own, which may pass other hexes than the shown
  // one.
  for (auto hex = shownHexes.rbegin(); hex != shownHexes.rend(); ++hex)
  {
    const auto reached = trueTable.find(*hex);
    if (reached != trueTable.end())
    {
      if (reached->second->canStop())
      {
        route = reached->second;
      }
      break;
    }
  }
  if (route == nullptr)
  {
    route = choosePath(shownHexes, trueTable, context, entity, charging, record);
  }
  if (route == nullptr)
  {
    if (record.blockingUnit == -1 || record.blockingHex == -1)
    {
      // Without an enemy to charge, or without a hex to charge it from, the order cannot be carried out.
      logger_log(LOG_LEVEL_WARNING, "Could not find an actual path to %d for entity %u", destination, entity);
      component.order.reset();
      record.blockingUnit = -1;
      return NodeStatus::Failed;
    }
    const auto found = static_cast<uint32_t>(record.blockingUnit);
    logger_log(LOG_LEVEL_INFO, "Active entity %u: Found charge target in Fog of War: %u", entity, found);
    // The charge starts from blockingHex, which choosePath() set to a hex on the shown route, and
    // names the enemy's present hex and id.
    auto charge = std::make_shared<orders::ChargeOrder>(entity, record.blockingHex,
                                                        context.positionInfo.hexIndexOfEntity(found), found);
    // The log tells this charge's probable outcome once: a charge held already is not told again.
    const bool told = component.order != nullptr && component.order->equals(*charge);
    component.order = charge;
    if (eventLog_ != nullptr && !told)
    {
      eventLog_->logOrderAnalysis(*charge);
    }
    // Failed although a new order now stands, since there is no route to walk yet. When the charge
    // is planned, its target equals record.blockingUnit, so even the first search runs without
    // fog.
    return NodeStatus::Failed;
  }

  const std::vector<int32_t> hexes = route->hexSequence();
  const auto* mobility = componentOf<components::MobilityComponent>(store, entity, components::Mobility);
  // A cost equal to the speed is still within the allowance: speed 4 covers cost 4 but not 4.5. A
  // unit without Mobility is never marked as beyond it.
  const bool beyond =
      mobility != nullptr && mobility->speed + std::numeric_limits<float>::epsilon() < route->cost();
  const bool aircraft = mobility != nullptr && mobility->movementAbility != nullptr &&
                        mobility->movementAbility->abilityType() == gamerules::MovementAbilityType::Air;
  if (aircraft)
  {
    PathFlyActionData& flight = pathFlyRecordOf(component);
    flight.hexes = std::make_unique<std::vector<int32_t>>(hexes);
    // Clearing the path and setting the phase back to TakeOff removes what an earlier flight left
    // in the record.
    flight.path.reset();
    flight.overAllowance = beyond;
    flight.phase = PathFlyActionData::TakeOff;
  }
  else
  {
    record.assignPath(hexes);
    record.overAllowance = beyond;
    // An ordinary move must not keep turning at the pace of a unit noted during an earlier rout.
    record.turnFactorEntity = -1;
    record.warnEntities.clear();
    // The target need not stand on a hex of the route, so the loop below could miss it. Being a
    // set, warnEntities holds it once even if both find it.
    if (target != state::NO_ENTITY)
    {
      record.warnEntities.insert(target);
    }
    const uint32_t side = sideOf(store, entity);
    // Index 0 is the hex the unit starts from, so the scan begins with the first hex it enters.
    for (size_t i = 1; i < hexes.size(); ++i)
    {
      std::vector<uint32_t> units;
      context.positionInfo.entitiesInHex(hexes[i],
                                         components::componentBit(components::Allegiance) |
                                             components::componentBit(components::Obstruction),
                                         units);
      for (uint32_t unit : units)
      {
        // Units hanging on a parent are left out; only units without one are put in the set.
        if (sideOf(store, unit) != side && !hasParent(store, unit))
        {
          record.warnEntities.insert(unit);
        }
      }
    }
  }

  if (charging)
  {
    // The node's own replay system takes precedence, and the context's serves only when the node
    // was given none.
    systems::ReplaySystem* replay = replay_ != nullptr ? replay_ : context.replaySystem;
    if (replay != nullptr)
    {
      replay->setAttackPath(entity, hexes);
    }
    context.events.raise(scripting::EventDataUUI(scripting::events::AttackOrdered, entity, target, -1));
  }
  // Done only now that a route is stored, so a unit whose order fails stays with its carrier.
  leaveCarrier(component, context, entity);
  const auto* space = componentOf<components::SpaceDefenceComponent>(store, entity, components::SpaceDefence);
  // A unit without SpaceDefence loses the buff as well; only keepsGoneToGround preserves it.
  if (space == nullptr || !space->keepsGoneToGround)
  {
    if (auto* buffs = componentOf<components::BuffComponent>(store, entity, components::Buff))
    {
      buffs->removeBuff(components::BuffType::GoneToGround);
    }
  }
  return NodeStatus::Succeeded;
}

// Cuts the link between the unit and its parent on both sides. A unit without a parent is instead
// searched for in all ChildLinks, and slots still naming it are emptied. With a parent, the slot
// is cleared first, then the parent morphs, and the unit's own link goes last.
void PathfindAction::leaveCarrier(components::BehaviourTreeComponent&, BehaviourContext& context,
                                  uint32_t entity) const
{
  state::EntityManager& store = context.entities;
  auto* parentLink = componentOf<components::ParentLinkComponent>(store, entity, components::ParentLink);
  if (parentLink == nullptr || parentLink->parent == state::NO_ENTITY)
  {
    // Ascending ids, so that the warnings come out the same on every machine.
    std::vector<uint32_t> holders;
    for (const auto& [holder, held] : store.componentMap(components::ChildLinks))
    {
      holders.push_back(holder);
    }
    std::sort(holders.begin(), holders.end());
    for (uint32_t holder : holders)
    {
      // Not tested for null, because the holder's id was just taken from the ChildLinks map.
      auto* links = componentOf<components::ChildLinksComponent>(store, holder, components::ChildLinks);
      for (components::ChildLink& link : links->links)
      {
        if (link.entity == entity)
        {
          logger_log(LOG_LEVEL_WARNING, "Asymmetric ChildLink existed from %u to %u", holder, entity);
          link.entity = state::NO_ENTITY;
        }
      }
    }
    return;
  }
  const uint32_t parent = parentLink->parent;
  bool cleared = false;
  if (auto* links = componentOf<components::ChildLinksComponent>(store, parent, components::ChildLinks))
  {
    for (components::ChildLink& link : links->links)
    {
      if (link.entity == entity && !link.permanent)
      {
        // The slot is emptied and not erased, since links are matched with the figures of the
        // formation layout by index, as the ranged attack does; erasing one would shift all those
        // behind it.
        link.entity = state::NO_ENTITY;
        cleared = true;
      }
    }
  }
  if (cleared && context.entityInfo != nullptr)
  {
    // The unit it leaves changes back to its form without the leader or the guns at once.
    components::MorphTo kind = components::MorphTo::Standard;
    // The leader form is tried first, so a parent that has both forms changes to the one without
    // the leader.
    if (context.entityInfo->withoutLeaderBlueprint(parent) != nullptr)
    {
      kind = components::MorphTo::WithoutLeader;
    }
    else if (context.entityInfo->withoutArtilleryBlueprint(parent) != nullptr)
    {
      kind = components::MorphTo::WithoutArtillery;
    }
    auto* parentTree =
        componentOf<components::BehaviourTreeComponent>(store, parent, components::BehaviourTree);
    // Standard serves here as the mark that neither form exists, in which case the parent keeps
    // its present form.
    if (kind != components::MorphTo::Standard && parentTree != nullptr)
    {
      // A temporary node is ticked once on the parent's own tree, so the change does not wait for
      // the parent's next step.
      const MorphAction morph(0, blueprints_, replay_, spawner_, kind, false, mod_);
      morph.tick(*parentTree, context, parent, 0.0f);
    }
  }
  // Looked up afresh instead of using the earlier pointer, because the morph in between may have
  // changed the stored components.
  if (auto* link = componentOf<components::ParentLinkComponent>(store, entity, components::ParentLink))
  {
    link->parent = state::NO_ENTITY;
  }
}

// Walks the shown hexes from the start until an enemy blocks the way, either standing in a hex or
// beside it with a zone of control; leaders do not block. After that it only watches whether a
// later shown hex can still be reached. A null result together with a blocking unit and hex tells
// tick() to charge.
std::shared_ptr<gamerules::StandardHexPath> PathfindAction::choosePath(const std::vector<int32_t>& shown,
                                                                       const PathTable& reached,
                                                                       BehaviourContext& context,
                                                                       uint32_t entity, bool charging,
                                                                       PathMoveActionData& record) const
{
  // Cleared before the early return, so no enemy from an earlier plan can be mistaken for one met
  // now.
  record.blockingUnit = -1;
  record.blockingHex = -1;
  record.turnFactorEntity = -1;
  const state::EntityManager& store = context.entities;
  const uint32_t side = sideOf(store, entity);
  // Without a side of its own, the comparisons below would take units of every side for enemies.
  if (context.world == nullptr || side == components::AllegianceComponent::NO_SIDE)
  {
    return nullptr;
  }
  const auto* obstruction =
      componentOf<components::ObstructionComponent>(store, entity, components::Obstruction);
  const bool big = obstruction != nullptr && obstruction->neighbourMask != 0;

  // candidate is the true route to the latest shown hex reached. good is the last candidate that
  // stood when a hex proved free of enemies, and it is kept when an enemy clears candidate.
  std::shared_ptr<gamerules::StandardHexPath> good;
  std::shared_ptr<gamerules::StandardHexPath> candidate;
  bool looking = true;
  bool enemyFound = false;
  for (size_t i = 1; i < shown.size(); ++i)
  {
    const auto found = reached.find(shown[i]);
    if (found != reached.end())
    {
      candidate = found->second;
    }
    // Past the enemy only candidate is still updated. If a shown hex behind it can be reached by a
    // way round, that route wins over both stopping short and charging.
    if (!looking)
    {
      continue;
    }
    const staticmodel::Hex* hex = context.world->hexAt(shown[i]);
    if (hex == nullptr)
    {
      continue;
    }
    for (uint32_t unit : unitsCovering(context, hex, big))
    {
      if (unit != entity && sideOf(store, unit) != side && !isLeader(store, unit))
      {
        record.blockingUnit = static_cast<int32_t>(unit);
        // The hidden enemy stands on the route itself: the charge starts from the route hex before
        // it, when the unit may end its move there.
        const int32_t before = shown[i - 1];
        // With shown hexes 40, 41, 42 and the enemy in 42, the charge starts from 41 if the unit
        // can truly reach it and stop there; otherwise blockingHex stays -1 and tick() drops the
        // order. With the enemy in 41 it starts from 40, where the unit already stands, so no test
        // is needed.
        const auto reachedBefore = reached.find(before);
        if (i == 1 || (reachedBefore != reached.end() && reachedBefore->second->canStop()))
        {
          record.blockingHex = before;
        }
        candidate.reset();
        looking = false;
        enemyFound = true;
        break;
      }
    }
    if (!looking)
    {
      continue;
    }
    // Placed between the two enemy checks: a hex holding an enemy never gets this far, while a hex
    // merely beside one still counts as a place to go.
    if (candidate != nullptr)
    {
      good = candidate;
    }
    for (uint32_t unit : unitsBeside(context, hex, big))
    {
      // Not tested for null, since unitsBeside() gathers only units that have HitPoints.
      const auto* hitPoints = componentOf<components::HitPointsComponent>(store, unit, components::HitPoints);
      if (unit != entity && sideOf(store, unit) != side && !isLeader(store, unit) && hitPoints->zoc)
      {
        record.blockingUnit = static_cast<int32_t>(unit);
        // Here the enemy is beside the hex and not in it, so the charge can start from this very
        // hex.
        record.blockingHex = shown[i];
        candidate.reset();
        looking = false;
        enemyFound = true;
        break;
      }
    }
  }
  if (candidate != nullptr)
  {
    return candidate;
  }
  if (charging && enemyFound)
  {
    logger_log(LOG_LEVEL_INFO, "Choose path to different target.");
  }
  // A unit with a close weapon gets no shortened route, which lets tick() turn the order into a
  // charge. Others go as far as good leads, and good may be null too.
  if (store.getComponent(entity, components::CloseWeapon) != nullptr)
  {
    return nullptr;
  }
  return good;
}

} // namespace behaviours

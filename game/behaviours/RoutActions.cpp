/*
 * Turns combat events into flight or loss of formation through two behaviour nodes that share one
 * pattern: an event handler decides and sets a counter in the entity's own record, and later ticks
 * run that counter down and report the outcome. For a rout, the three event paths each gather
 * closed hexes and call routUnit, which searches a route and writes it into the unit's path move
 * record; the rout node itself moves nothing. Going unformed works with a timer instead, and the
 * conditions are tested once when it starts and again when it runs out. The nodes hold just their
 * settings, so per-unit state lives in the records.
 */
#include "game/behaviours/RoutActions.h"

#include "game/behaviours/ActionRecords.h"
#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SideComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/HexPathSearch.h"
#include "game/gamerules/RoutEvadeHexPath.h"
#include "game/logic/ActionDuration.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/MoveInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/replay/ReplaySystem.h"
#include "game/scripting/EventData.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/World.h"
#include "game/systems/BehaviourTreeSystem.h"

#include <memory>
#include <vector>

namespace behaviours
{

namespace
{

using logic::componentOf;
using logic::isLeader;
namespace ev = scripting::events;

// Directions run from 0 to 5 and wrap by modulo. The ring arithmetic below relies on consecutive
// numbers being adjacent sides of a hex.
constexpr int32_t DIRECTIONS = 6;
// A unit moving faster than this keeps clear of the attacker's surroundings when it routs.
constexpr float FAST_ALLOWANCE = 1.99f;
// A leader's flight may take it this much further, to reach friends.
constexpr float LEADER_EXTRA_ALLOWANCE = 128.0f;
// The wait before going unformed lasts this many times the unit's taken-hit animation.
constexpr float UNFORMED_WAIT_FACTOR = 10.0f;

components::BehaviourTreeComponent* treeOf(const state::EntityManager& entities, uint32_t id)
{
  return componentOf<components::BehaviourTreeComponent>(entities, id, components::BehaviourTree);
}

// The hex the path move's record walks towards, or -1 without a path.
const std::vector<int32_t>* plannedPath(const components::BehaviourTreeComponent* tree)
{
  // Returns the whole hex sequence, borrowed from the record rather than copied, so it must not be
  // kept once the record may take another path. Null stands for no tree, no record or no path, and
  // callers have to test for it.
  const PathMoveActionData* record = tree != nullptr ? findPathMoveRecord(*tree) : nullptr;
  return record != nullptr ? record->path.get() : nullptr;
}

} // namespace

void RoutAction::collectEvents(std::set<int32_t>& events) const
{
  events.insert(ev::CloseCombat);
  events.insert(ev::CollisionWarning);
  events.insert(ev::ActionCompleted);
  events.insert(ev::LeaderSurvived);
}

void RoutAction::handleEvent(const scripting::EventData* event, components::BehaviourTreeComponent& component,
                             BehaviourContext& context, uint32_t entity) const
{
  if (event == nullptr)
  {
    return;
  }
  // The record signature is tested along with the event code because the handlers cast the event
  // to its concrete type without a further check. An event with the right code but another record
  // layout is ignored.
  if (event->event == ev::CloseCombat && event->recordSignature() == scripting::signatureCloseCombat)
  {
    closeCombat(*event, component, context, entity);
  }
  else if (event->event == ev::CollisionWarning && event->recordSignature() == scripting::signatureUU)
  {
    collisionWarning(*event, component, context, entity);
  }
  else if (event->event == ev::LeaderSurvived && event->recordSignature() == scripting::signatureUU)
  {
    const auto& survived = static_cast<const scripting::EventDataUU&>(*event);
    // The event names the leader first and the attacker second. Leaders other than this entity do
    // not react, and the attacker's own hex is handed to the search as the one to avoid.
    if (survived.arg0 != entity)
    {
      return;
    }
    const uint32_t attacker = survived.arg1;
    // The countdown starts only when a route was really set. Starting it after a refused flight
    // would make the node report a rout that never happened.
    if (routUnit(context, attacker, {}, {}, true, entity, context.positionInfo.hexIndexOfEntity(attacker)))
    {
      actionRecord<RoutActionData>(component, Rout).countdown = ROUT_TICKS;
    }
  }
}

void RoutAction::closeCombat(const scripting::EventData& event, components::BehaviourTreeComponent& component,
                             BehaviourContext& context, uint32_t entity) const
{
  const auto& combat = static_cast<const scripting::EventDataCloseCombat&>(event);
  const state::EntityManager& entities = context.entities;
  if (combat.defenderID != entity || entities.getComponent(entity, components::Allegiance) == nullptr)
  {
    return;
  }
  // A unit with no hit points left does not rout. One without a hit points component at all goes
  // on to the test below.
  if (const auto* hits = componentOf<components::HitPointsComponent>(entities, entity, components::HitPoints);
      hits != nullptr && hits->current == 0)
  {
    return;
  }
  const auto* quality = componentOf<components::QualityComponent>(entities, entity, components::Quality);
  const int32_t needed = quality != nullptr ? static_cast<int32_t>(quality->quality) : 2;
  // Retreat results reduce the loss, and the remainder is measured against the unit's quality, or
  // against 2 when it has none. With 3 hits, 1 retreat and no quality component the difference is
  // 2, so the unit routs; with 2 hits and 1 retreat it is 1 and the unit holds.
  const int32_t difference = combat.hits - combat.retreat;
  const bool routs = difference >= needed;
  logger_log(LOG_LEVEL_INFO, " Loss difference=%d; loss difference for rout=%d; D. will %srout.", difference,
             needed, routs ? "" : "not ");
  if (!routs)
  {
    return;
  }

  std::set<int32_t> forbidden;
  std::set<int32_t> excluded;
  // The hexes of the attack path are closed to the flight, so the unit does not run back along the
  // way the attack came. Without a replay system nothing is added here.
  if (context.replaySystem != nullptr)
  {
    const std::vector<int32_t>& attackPath = context.replaySystem->attackPath();
    forbidden.insert(attackPath.begin(), attackPath.end());
  }
  const auto* mobility = componentOf<components::MobilityComponent>(entities, entity, components::Mobility);
  const staticmodel::Hex* attackerHex = context.positionInfo.hexOfEntity(combat.attackerID);
  if (mobility != nullptr && mobility->speed > FAST_ALLOWANCE && attackerHex != nullptr)
  {
    // A fast unit keeps clear of the attacker: it may not pass beside it, nor stop two hexes away.
    for (int32_t d = 0; d < DIRECTIONS; ++d)
    {
      const staticmodel::Hex* next = attackerHex->getNeighbour(d);
      if (next == nullptr)
      {
        continue;
      }
      forbidden.insert(next->getIndex());
      // Stepping on from neighbour d in directions d and d+1 covers the ring two hexes out without
      // repeats: six neighbours times two gives its 12 hexes, less those off the map. For d = 5
      // the pair is 5 and 0. Neighbours go into the forbidden set, while this outer ring is merely
      // excluded as an end, so the route may still cross it.
      for (const int32_t onward : {d, (d + 1) % DIRECTIONS})
      {
        if (const staticmodel::Hex* further = next->getNeighbour(onward))
        {
          excluded.insert(further->getIndex());
        }
      }
    }
  }
  if (routUnit(context, combat.attackerID, std::move(forbidden), excluded, true, entity, -1))
  {
    actionRecord<RoutActionData>(component, Rout).countdown = ROUT_TICKS;
  }
}

void RoutAction::collisionWarning(const scripting::EventData& event,
                                  components::BehaviourTreeComponent& component, BehaviourContext& context,
                                  uint32_t entity) const
{
  const auto& warning = static_cast<const scripting::EventDataUU&>(event);
  const uint32_t mover = warning.arg0;
  const state::EntityManager& entities = context.entities;
  // The warning carries the mover first and the warned unit second. A unit already following a
  // path is left alone, since a new route would replace the one it is walking.
  if (warning.arg1 != entity || isFollowingPath(component))
  {
    return;
  }
  const components::BehaviourTreeComponent* moverTree = treeOf(entities, mover);
  const auto* mobility = componentOf<components::MobilityComponent>(entities, entity, components::Mobility);
  const auto* parent = componentOf<components::ParentLinkComponent>(entities, entity, components::ParentLink);
  // A unit attached to a parent does not evade by itself, and a mover without a behaviour tree has
  // no path to evade from.
  if (moverTree == nullptr || mobility == nullptr ||
      (parent != nullptr && parent->parent != state::NO_ENTITY))
  {
    return;
  }
  if (findPathMoveRecord(*moverTree) == nullptr)
  {
    return;
  }
  // Ordinary units evade once: routUnit changes this state when it sets a route, and any value but
  // No stops them here. Leaders are exempt and may flee repeatedly.
  if (!isLeader(entities, entity) && mobility->routedOrEvaded != components::RoutedOrEvaded::No)
  {
    return;
  }
  const std::vector<int32_t>* path = plannedPath(moverTree);
  const staticmodel::Hex* here = context.positionInfo.hexOfEntity(entity);
  if (path == nullptr || path->empty() || here == nullptr || context.world == nullptr)
  {
    return;
  }
  const staticmodel::Hex* contact = nullptr;
  // Takes the first hex on the mover's path that touches this unit, which is where contact would
  // first occur. The combat rules are then asked about that hex, and an answer of 0 means the unit
  // stays.
  for (const int32_t hex : *path)
  {
    const staticmodel::Hex* onPath = context.world->hexAt(hex);
    if (onPath != nullptr && here->directionOfNeighbour(onPath) >= 0)
    {
      contact = onPath;
      break;
    }
  }
  if (contact == nullptr || context.combatInfo == nullptr ||
      context.combatInfo->closeCombatReaction(entity, mover, contact) == 0)
  {
    return;
  }

  // The mover's whole path is closed, which includes its destination. That is why only the two
  // hexes flanking the destination need adding below.
  std::set<int32_t> forbidden(path->begin(), path->end());
  const int32_t destination = path->back();
  // The two neighbours beside the one towards the mover's destination are closed too. A destination
  // that is not next to the unit has no such side, and then no neighbour is closed for it.
  const int32_t side = here->directionOfNeighbour(context.world->hexAt(destination));
  if (side >= 0)
  {
    // DIRECTIONS - 1 is added instead of subtracting 1, because % on a negative number gives a
    // negative result in C++. For side 0 the pair is 1 and 5.
    for (const int32_t d : {(side + 1) % DIRECTIONS, (side + DIRECTIONS - 1) % DIRECTIONS})
    {
      if (const staticmodel::Hex* beside = here->getNeighbour(d))
      {
        forbidden.insert(beside->getIndex());
      }
    }
  }
  if (routUnit(context, mover, std::move(forbidden), {}, true, entity, destination))
  {
    actionRecord<RoutActionData>(component, Rout).countdown = ROUT_TICKS;
  }
}

// Runs in three stages: checks that may refuse the flight, collection of closed hexes and the
// search itself, then either a stored route or the fate of a unit with no way out. False therefore
// covers a unit that stands, one that found no path and one queued for destruction. The forbidden
// set is taken by value because it is extended here.
bool RoutAction::routUnit(BehaviourContext& context, uint32_t enemy, std::set<int32_t> forbidden,
                          const std::set<int32_t>& excludedEnds, bool compulsory, uint32_t router,
                          int32_t avoidHex) const
{
  state::EntityManager& entities = context.entities;
  const staticmodel::Hex* routerHex = context.positionInfo.hexOfEntity(router);
  const staticmodel::Hex* enemyHex = context.positionInfo.hexOfEntity(enemy);
  auto* mobility = componentOf<components::MobilityComponent>(entities, router, components::Mobility);
  const auto* allegiance =
      componentOf<components::AllegianceComponent>(entities, router, components::Allegiance);
  const auto* enemyAllegiance =
      componentOf<components::AllegianceComponent>(entities, enemy, components::Allegiance);
  // This and the refusals that follow return before the destruction step, so a compulsory flight
  // turned down here does not cost the unit its life.
  if (routerHex == nullptr || enemyHex == nullptr || mobility == nullptr || allegiance == nullptr ||
      enemyAllegiance == nullptr || context.world == nullptr)
  {
    return false;
  }
  const auto* sideRecord =
      componentOf<components::SideComponent>(entities, allegiance->side, components::Side);
  components::BehaviourTreeComponent* tree = treeOf(entities, router);
  if (sideRecord == nullptr || tree == nullptr || mobility->movementAbility == nullptr)
  {
    return false;
  }
  // Leaders escape the claimed-hex rule, get the larger cost limit and use the same search mode as
  // units of later eras. The comparison with Renaissance depends on the eras being declared in
  // chronological order.
  const bool leader = isLeader(entities, router);
  // In the earlier eras a unit caught in a hex another side claims stands and fights it out.
  if (!leader && era_ <= staticmodel::Era::Renaissance && context.moveInfo != nullptr &&
      context.moveInfo->hexClaimedByOther(allegiance->side, routerHex->getIndex()))
  {
    return false;
  }
  if (enemyHex == routerHex)
  {
    return false;
  }
  // Nor may it cross the hexes that units of the router's friends are about to walk.
  for (const auto& [id, component] : entities.componentMap(components::BehaviourTree))
  {
    const auto* other = componentOf<components::AllegianceComponent>(entities, id, components::Allegiance);
    // Units on the enemy's side are skipped; planned paths of all other sides count, the router's
    // own side included. The router's old path is left out, since it is about to be replaced and
    // must not block its own flight.
    if (id == router || other == nullptr || other->side == enemyAllegiance->side)
    {
      continue;
    }
    if (const std::vector<int32_t>* path =
            plannedPath(static_cast<const components::BehaviourTreeComponent*>(component.get())))
    {
      forbidden.insert(path->begin(), path->end());
    }
  }

  const auto* hitPoints =
      componentOf<components::HitPointsComponent>(entities, router, components::HitPoints);
  // The search receives this map by address, so it has to stay alive until the path search below
  // has finished.
  gamerules::EnemyDistanceMap distances(entities, *context.world, static_cast<int32_t>(allegiance->side));
  gamerules::RoutEvadeSearch search(
      mobility->movementAbility, *context.world, sideRecord,
      componentOf<components::ObstructionComponent>(entities, router, components::Obstruction), &distances,
      static_cast<int32_t>(allegiance->side), 2,
      componentOf<components::QualityComponent>(entities, router, components::Quality),
      static_cast<int32_t>(context.entityInfo != nullptr ? context.entityInfo->troopCategory(router)
                                                         : logic::TroopCategory::Other),
      hitPoints != nullptr ? static_cast<int32_t>(hitPoints->current) : 0,
      componentOf<components::RangedWeaponComponent>(entities, router, components::RangedWeapon),
      allegiance->sideSpec, entities.blueprintOf(router), context.positionInfo, entities);
  // A leader with speed 4 may spend 132, while another unit with that speed may spend 4.
  search.costLimit = mobility->speed + (leader ? LEADER_EXTRA_ALLOWANCE : 0.0f);
  search.strategicAllowance = mobility->additionalSpeed;
  search.router = router;
  // The set is moved into the search and must not be read after this line.
  search.forbiddenHexes = std::move(forbidden);
  search.excludedEnds = excludedEnds;
  search.avoidHex = avoidHex;
  search.routMode = leader || era_ > staticmodel::Era::Renaissance ? 2 : 1;

  const auto path = gamerules::HexPathSearch::routPathToTarget(
      std::make_shared<gamerules::RoutEvadeHexPath>(routerHex->getIndex(), search), *context.world);
  if (path != nullptr)
  {
    logger_log(LOG_LEVEL_DEBUG, "Entity %u will rout to hex %d", router, path->hex());
    // Handing over the route is the whole effect on movement; the path move node finds it in this
    // record. The enemy is stored alongside as the entity for the turn factor.
    PathMoveActionData& record = pathMoveRecordOf(*tree);
    record.assignPath(path->hexSequence());
    record.overAllowance = false;
    record.turnFactorEntity = static_cast<int32_t>(enemy);
    // Only the value No is advanced. A leader fleeing again keeps the state it already had.
    if (mobility->routedOrEvaded == components::RoutedOrEvaded::No)
    {
      mobility->routedOrEvaded = components::RoutedOrEvaded::InProgress;
    }
    return true;
  }
  // Destruction needs both a compulsory flight and a unit that has not routed or evaded before. A
  // unit past its first flight simply stays where it is when no path turns up.
  if (!compulsory || mobility->routedOrEvaded != components::RoutedOrEvaded::No)
  {
    logger_log(LOG_LEVEL_INFO, "Could not find a rout path for entity %u", router);
    return false;
  }
  logger_log(LOG_LEVEL_INFO,
             "Destroying entity %u because no path could be found for its compulsory rout move.", router);
  // Both requests go through the behaviour tree system's queues. Mind the argument order: the
  // destruction takes the router first, the event takes the enemy first. The result is still
  // false, so callers start no countdown for a unit on its way out.
  if (context.behaviourTreeSystem != nullptr)
  {
    context.behaviourTreeSystem->queueDestruction(router, enemy);
    context.behaviourTreeSystem->queueEvent(
        std::make_shared<scripting::EventDataUUI>(ev::AutoRout, enemy, router, routerHex->getIndex()));
  }
  return false;
}

NodeStatus RoutAction::tick(components::BehaviourTreeComponent& component, BehaviourContext&, uint32_t,
                            float) const
{
  auto* data = findActionRecord<RoutActionData>(component, Rout);
  if (data == nullptr || data->countdown < 0)
  {
    return NodeStatus::Failed;
  }
  // A countdown set to 4 answers Running three times, leaving 3, 2 and 1, and Succeeded on the
  // fourth tick. It then goes to -1, so Succeeded is reported once per rout.
  if (data->countdown < 2)
  {
    data->countdown = -1;
    return NodeStatus::Succeeded;
  }
  --data->countdown;
  return NodeStatus::Running;
}

void GoUnformedAction::collectEvents(std::set<int32_t>& events) const
{
  events.insert(ev::LeadershipTest);
  events.insert(ev::CloseCombat);
}

bool GoUnformedAction::canGoUnformed(uint32_t unit, const logic::EntityInfo* entityInfo,
                                     const state::EntityManager& entities, bool acceptDisrupted)
{
  using components::NapoleonicFormation;
  const auto* defence =
      componentOf<components::NapoleonicDefenceComponent>(entities, unit, components::NapoleonicDefence);
  // A missing defence component counts as being able to lose formation, but the morph chain must
  // still offer an unformed blueprint. Units in other formations skip the chain and can qualify
  // only through the morale test below.
  if (entityInfo != nullptr && (defence == nullptr || defence->formation == NapoleonicFormation::Line ||
                                defence->formation == NapoleonicFormation::Column ||
                                defence->formation == NapoleonicFormation::Square))
  {
    for (const components::Blueprint* blueprint : entityInfo->morphChain(unit))
    {
      const auto* formation = blueprint != nullptr
                                  ? static_cast<const components::NapoleonicDefenceComponent*>(
                                        blueprint->component(components::NapoleonicDefence))
                                  : nullptr;
      if (formation != nullptr && formation->formation == NapoleonicFormation::Unformed)
      {
        return true;
      }
    }
  }
  if (!acceptDisrupted)
  {
    return false;
  }
  // Both the full and the current value must be exactly 1. A unit reduced to 1 from a higher full
  // value does not pass, nor does one without a morale component.
  const auto* morale =
      componentOf<components::MoralePointsComponent>(entities, unit, components::MoralePoints);
  return morale != nullptr && morale->full == 1 && morale->current == 1;
}

void GoUnformedAction::start(components::BehaviourTreeComponent& component, BehaviourContext& context,
                             uint32_t entity) const
{
  // The drawing system's own measure, which headless games compute just the same.
  const float duration =
      logic::longestActionDuration(context.entities, entity, staticmodel::ModelSpec::TakenHit);
  // A taken-hit animation of 1.5 gives a timer of 15. Starting again during a wait overwrites the
  // timer, so the wait begins anew; a duration of 0 ends it on the next tick.
  actionRecord<GoUnformedActionData>(component, GoUnformed).timer = UNFORMED_WAIT_FACTOR * duration;
}

void GoUnformedAction::handleEvent(const scripting::EventData* event,
                                   components::BehaviourTreeComponent& component, BehaviourContext& context,
                                   uint32_t entity) const
{
  if (event == nullptr)
  {
    return;
  }
  const state::EntityManager& entities = context.entities;
  if (event->event == ev::CloseCombat && event->recordSignature() == scripting::signatureCloseCombat)
  {
    const auto& combat = static_cast<const scripting::EventDataCloseCombat&>(*event);
    const auto* hits = componentOf<components::HitPointsComponent>(entities, entity, components::HitPoints);
    // Any loss beyond the retreat result is enough here, whereas a rout needs the difference to
    // reach the unit's quality. With 2 hits, 1 retreat and a quality of 2 the unit starts to go
    // unformed but does not rout. A unit without hit points data is accepted, one at zero is not.
    if (combat.defenderID == entity && combat.retreat < combat.hits &&
        canGoUnformed(entity, context.entityInfo, entities, acceptDisrupted_) &&
        (hits == nullptr || hits->current >= 1))
    {
      start(component, context, entity);
    }
  }
  else if (event->event == ev::LeadershipTest && event->recordSignature() == scripting::signatureUII)
  {
    const auto& test = static_cast<const scripting::EventDataUII&>(*event);
    // The unit must be the one tested, and the wait starts only with a second value of 1 and a
    // third value other than 1.
    if (test.arg0 == entity && test.arg1 == 1 && test.arg2 != 1 &&
        canGoUnformed(entity, context.entityInfo, entities, acceptDisrupted_))
    {
      start(component, context, entity);
    }
  }
}

NodeStatus GoUnformedAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                  uint32_t entity, float dt) const
{
  auto* data = findActionRecord<GoUnformedActionData>(component, GoUnformed);
  // Written as a negated comparison so that a NaN timer also counts as idle; a plain test for less
  // than zero would let it through.
  if (data == nullptr || !(data->timer >= 0.0f))
  {
    return NodeStatus::Failed;
  }
  data->timer -= dt;
  if (data->timer > 0.0f)
  {
    return NodeStatus::Running;
  }
  // The timer is cleared before the answer, so the node is idle again whichever way the check
  // goes. Eligibility is tested afresh because the formation or morale may have changed during the
  // wait. The node changes no formation itself; it reports Succeeded to its tree.
  data->timer = -1.0f;
  return canGoUnformed(entity, context.entityInfo, context.entities, acceptDisrupted_) ? NodeStatus::Succeeded
                                                                                       : NodeStatus::Failed;
}

} // namespace behaviours

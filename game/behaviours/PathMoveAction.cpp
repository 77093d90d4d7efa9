#include "game/behaviours/PathMoveAction.h"

#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/MorphAction.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/MovementAbility.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/MoveInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/state/EntityTree.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <cmath>

namespace behaviours
{

using components::ComponentType;
using logic::componentOf;
using logic::sideOf;

namespace
{

constexpr float ARRIVED = 0.1f;
constexpr float OVERSHOT = 0.2f;
constexpr float LOOK_AHEAD = 0.5f;
constexpr float SHORT_CURVE = 0.5f;
constexpr float TURN_ONLY_ANGLE = 0.52f;
constexpr float STOP_MARGIN = 0.05f;
constexpr float WARNING_DISTANCE = 2.309401f;
constexpr float FAST_ATTACKER_SPEED = 0.62f;
constexpr float RETARGET_DISTANCE = 0.7f;
// A unit at rest this near the centre of the hex its move ends on stands on it.
constexpr float ON_CENTRE = 1e-4f;
// Slower than this the move system does not move a unit at all.
constexpr float LEAST_SPEED = 1e-4f;

float length3(const engine::Vector3F& v)
{
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

engine::Vector2F pathMovePlanar(const engine::Vector3F& v)
{
  return engine::Vector2F(v.x, v.y);
}

engine::Vector2F towards(const engine::Vector2F& from, const engine::Vector2F& to)
{
  return engine::Vector2F(to.x - from.x, to.y - from.y).unitCopy();
}

// The highest speed for the coming step from which the unit can still come to rest on the end, not
// beyond it. The move system changes a unit's speed by at most b = maxAcceleration x dt in a step and
// then moves it by the new speed x dt, so from a speed s it covers dt (s + (s - b) + (s - 2b) + ...),
// the terms running while they are positive. Braking from (n + 1) b covers dt b (n + 1)(n + 2) / 2;
// the speed sought lies in the first such band that covers the distance, where
// dt ((n + 1) s - b n (n + 1) / 2) equals it. Its last step ends on the end itself. Computed in double
// precision, with only operations that round the same on every machine.
float stoppingSpeed(float distance, float maxAcceleration, float dt)
{
  const double oneStep = static_cast<double>(distance) / static_cast<double>(dt);
  const double b = static_cast<double>(maxAcceleration) * static_cast<double>(dt);
  if (!(oneStep > 0.0))
  {
    return 0.0f;
  }
  if (!(b > 0.0) || oneStep <= b)
  {
    return static_cast<float>(oneStep);
  }
  const auto covered = [b](double n) { return b * (n + 1.0) * (n + 2.0) / 2.0; };
  double n = std::max(0.0, std::floor((std::sqrt(1.0 + 8.0 * oneStep / b) - 3.0) / 2.0));
  while (covered(n) < oneStep)
  {
    n += 1.0;
  }
  while (n > 0.0 && covered(n - 1.0) >= oneStep)
  {
    n -= 1.0;
  }
  return static_cast<float>(oneStep / (n + 1.0) + b * n / 2.0);
}

// The drift that takes a unit at rest after its move the rest of the way onto the centre of the hex
// the move ends on, no faster than a single step can stop it again; false when it stands there (or
// off the map, or cannot move). A drift moves the unit without turning it.
bool settlingDrift(const PathMoveActionData& record, const BehaviourContext& context,
                   const staticmodel::Hex* under, const engine::Vector2F& here,
                   const components::MoveComponent& move, float dt, engine::Vector2F& drift)
{
  if (context.world == nullptr || !(dt > 0.0f))
  {
    return false;
  }
  const staticmodel::Hex* rest = record.restHex >= 0 ? context.world->hexAt(record.restHex) : under;
  if (rest == nullptr)
  {
    return false;
  }
  const engine::Vector2F centre = rest->getPosition();
  const engine::Vector2F off(centre.x - here.x, centre.y - here.y);
  const float apart = off.euclideanLength();
  const float speed = std::min({apart / dt, move.maxSpeed, move.maxAcceleration * dt});
  if (apart <= ON_CENTRE || !(speed >= LEAST_SPEED))
  {
    return false;
  }
  drift = engine::Vector2F(off.x * speed / apart, off.y * speed / apart);
  return true;
}

// The curve for a path: through the hexes, or straight to the only hex.
std::unique_ptr<Path> curveFor(const std::vector<int32_t>& hexes, int32_t approachHex,
                               const staticmodel::World& world, const engine::Vector2F& from)
{
  if (hexes.size() == 1)
  {
    return std::make_unique<Path>(from, world.gridGeometry().hexCentre(hexes.front()));
  }
  return std::make_unique<Path>(hexes, approachHex, world);
}

// A unit that blocks the way back: on a side, not a leader, and not destroyed.
bool blocksRetreat(const state::EntityManager& store, uint32_t unit, uint32_t mover)
{
  if (unit == mover || !store.hasAllComponents(unit, components::componentBit(components::Allegiance) |
                                                         components::componentBit(components::Obstruction)))
  {
    return false;
  }
  const auto* quality = componentOf<components::QualityComponent>(store, unit, components::Quality);
  if (quality != nullptr && quality->leader)
  {
    return false;
  }
  const auto* hitPoints = componentOf<components::HitPointsComponent>(store, unit, components::HitPoints);
  return hitPoints == nullptr || hitPoints->current > 0;
}

} // namespace

void PathMoveActionData::assignPath(std::vector<int32_t> hexes)
{
  path = std::make_unique<std::vector<int32_t>>(std::move(hexes));
  curve.reset();
}

PathMoveActionData& pathMoveRecordOf(components::BehaviourTreeComponent& component)
{
  std::unique_ptr<NodeData>& record = component.actionData[PathMove];
  if (record == nullptr)
  {
    record = std::make_unique<PathMoveActionData>();
  }
  return static_cast<PathMoveActionData&>(*record);
}

PathMoveActionData* findPathMoveRecord(const components::BehaviourTreeComponent& component)
{
  const auto found = component.actionData.find(PathMove);
  return found != component.actionData.end() ? static_cast<PathMoveActionData*>(found->second.get())
                                             : nullptr;
}

bool isFollowingPath(const components::BehaviourTreeComponent& component)
{
  const PathMoveActionData* record = findPathMoveRecord(component);
  return record != nullptr && record->path != nullptr && !record->path->empty();
}

const Path* pathCurveOf(const components::BehaviourTreeComponent& component)
{
  const PathMoveActionData* record = findPathMoveRecord(component);
  return record != nullptr ? record->curve.get() : nullptr;
}

PathMoveAction::PathMoveAction(uint32_t id, bool minesweeper, const staticmodel::Mod& mod,
                               components::BlueprintManager& blueprints, systems::ReplaySystem* replay,
                               state::Spawner* spawner)
    : BehaviourNode(id), minesweeper_(minesweeper), mod_(mod), blueprints_(blueprints), replay_(replay),
      spawner_(spawner)
{
}

void PathMoveAction::collectEvents(std::set<int32_t>& events) const
{
  events.insert(scripting::events::LeadershipTest);
}

NodeStatus PathMoveAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                uint32_t entity, float dt) const
{
  state::EntityManager& store = context.entities;
  auto* position = componentOf<components::PositionComponent>(store, entity, components::Position);
  auto* facing = componentOf<components::FacingComponent>(store, entity, components::Facing);
  auto* move = componentOf<components::MoveComponent>(store, entity, components::Move);
  if (position == nullptr || facing == nullptr || move == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Not all necessary components exist when moving %u", entity);
    return NodeStatus::Failed;
  }
  const engine::Vector2F here = pathMovePlanar(position->position);
  const staticmodel::Hex* hex =
      context.world != nullptr ? context.world->hexAtPosition(position->position) : nullptr;
  const engine::Vector2F heading = facing->direction;
  PathMoveActionData& record = pathMoveRecordOf(component);

  // An empty path has nowhere to lead: it is dropped rather than turned into a curve without an end.
  if (record.path != nullptr && record.path->empty() && record.curve == nullptr)
  {
    record.path.reset();
  }
  if (record.path != nullptr && record.curve == nullptr && context.world != nullptr)
  {
    int32_t approach = -1;
    if (component.order != nullptr && component.order->type() == orders::Charge)
    {
      approach = static_cast<const orders::ChargeOrder&>(*component.order).attackHex();
    }
    record.curve = curveFor(*record.path, approach, *context.world, here);
    record.closestDistance = std::numeric_limits<float>::max();
    record.arrived = false;
    record.restHex = -1;
    uint32_t mask = 0;
    for (size_t i = 1; i < record.path->size(); ++i)
    {
      const staticmodel::Hex* a = context.world->hexAt((*record.path)[i - 1]);
      const staticmodel::Hex* b = context.world->hexAt((*record.path)[i]);
      const int32_t side = a != nullptr ? a->directionOfNeighbour(b) : -1;
      if (side >= 0)
      {
        mask |= 1u << side;
      }
    }
    context.events.raise(scripting::EventDataUU(scripting::events::EntityWillMove, entity, mask));
  }

  engine::Vector2F newHeading = heading;
  engine::Vector2F velocityDirection;
  float speed = 0.0f;
  bool shortCurve = false;
  if (record.curve != nullptr)
  {
    record.ownerNode = static_cast<int32_t>(nodeId());
    float distance = here.distanceBetween(record.curve->endPoint());
    // Near the end of a charge the target may have got away: another enemy there may be struck.
    if (distance < RETARGET_DISTANCE && component.order != nullptr &&
        component.order->type() == orders::Charge)
    {
      orders::ChargeOrder::retargetEvadedCharge(component, context, entity, record, mod_);
      distance = here.distanceBetween(record.curve->endPoint());
    }
    const float bestBefore = record.closestDistance;
    record.closestDistance = std::min(record.closestDistance, distance);
    if (distance < ARRIVED || (distance < OVERSHOT && bestBefore < distance))
    {
      record.restHex = record.path != nullptr && !record.path->empty() ? record.path->back() : -1;
      record.curve.reset();
      record.path.reset();
      record.arrived = true;
      record.warnEntities.clear();
    }
    else if (!record.arrived)
    {
      const float curveLength = record.curve->length();
      shortCurve = curveLength < SHORT_CURVE;
      size_t item = 0;
      float along = 0.0f;
      const engine::Vector2F nearest = record.curve->nearestPoint(here, item, along);
      // A path bent towards a look hex runs on past its stop. A unit that finds itself beyond the
      // stop (it set out off the path, nearer its far part) heads straight back for the stop: led on
      // along the path it would circle the path's end and never come near enough to arrive.
      size_t stopItem = 0;
      float stopAlong = 0.0f;
      record.curve->nearestPoint(record.curve->endPoint(), stopItem, stopAlong);
      engine::Vector2F travel;
      const engine::Vector2F target =
          along > stopAlong + ARRIVED
              ? record.curve->endPoint()
              : record.curve->advance(item, nearest, std::min(LOOK_AHEAD, curveLength - along), travel);
      bool turnOnly = false;
      if (shortCurve)
      {
        velocityDirection = towards(here, target);
      }
      else
      {
        newHeading = towards(here, target);
        turnOnly = gamerules::angleBetween(newHeading, heading) >= TURN_ONLY_ANGLE;
      }
      if (!turnOnly)
      {
        for (auto it = record.warnEntities.begin(); it != record.warnEntities.end();)
        {
          const auto* other = componentOf<components::PositionComponent>(store, *it, components::Position);
          if (other != nullptr && other->position.distanceBetween(position->position) < WARNING_DISTANCE)
          {
            context.events.raise(scripting::EventDataUU(scripting::events::CollisionWarning, entity, *it));
            it = record.warnEntities.erase(it);
          }
          else
          {
            ++it;
          }
        }
        speed = std::sqrt(std::max(0.0f, (distance - STOP_MARGIN) * 2.0f * move->maxAcceleration));
        // The speed to stop from holds for smooth motion only. The move system moves a unit in whole
        // steps, a sixth of a time unit long: a unit let reach the end at speed could not shed it in
        // the next step, and came to rest a quarter of a hex beyond. It goes no faster than it can
        // stop from on the end, step by step, and no step goes further than the end.
        if (dt > 0.0f)
        {
          speed = std::min(speed, stoppingSpeed(distance, move->maxAcceleration, dt));
        }
      }
    }
  }

  NodeStatus result = NodeStatus::Running;
  const bool still = length3(move->velocity) <= AT_REST && length3(move->acceleration) <= AT_REST;
  engine::Vector2F settle;
  if (record.arrived && still && settlingDrift(record, context, hex, here, *move, dt, settle))
  {
    // Arrived is near the end, not on it: the unit is taken the rest of the way before it rests,
    // so that every unit at rest stands on its hex's centre whatever brought it there.
    context.driftRequests.push({entity, settle.x, settle.y});
  }
  else if (record.arrived && still)
  {
    completeMove(component, context, entity, record);
    result = NodeStatus::Succeeded;
  }
  else if (shortCurve)
  {
    context.driftRequests.push({entity, velocityDirection.x * speed, velocityDirection.y * speed});
  }
  else
  {
    float factor = 1.0f;
    if (record.turnFactorEntity != -1)
    {
      const auto* attackerMove = componentOf<components::MoveComponent>(
          store, static_cast<uint32_t>(record.turnFactorEntity), components::Move);
      factor = attackerMove != nullptr && attackerMove->maxSpeed > FAST_ATTACKER_SPEED ? 16.0f : 2.0f;
    }
    context.turnRequests.push({entity, newHeading.x, newHeading.y, factor});
    context.speedRequests.push({entity, speed});
  }

  if (minesweeper_)
  {
    for (uint32_t minefield : record.minefieldsToClear)
    {
      if (store.entityExists(minefield))
      {
        store.destroyEntity(minefield, systems::RemovalReason::Destroyed);
      }
    }
    record.minefieldsToClear.clear();
  }

  const int32_t hexIndex = hex != nullptr ? hex->getIndex() : -1;
  if (hexIndex != record.currentHex && store.entityExists(entity))
  {
    const staticmodel::Hex* from = record.currentHex != -1 && context.world != nullptr
                                       ? context.world->hexAt(record.currentHex)
                                       : nullptr;
    record.currentHex = hexIndex;
    enterHex(component, context, entity, record, from, hex);
  }
  return result;
}

void PathMoveAction::completeMove(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                  uint32_t entity, const PathMoveActionData& record) const
{
  state::EntityManager& store = context.entities;
  if (auto* mobility = componentOf<components::MobilityComponent>(store, entity, components::Mobility))
  {
    using components::MovedThisTurn;
    MovedThisTurn moved = MovedThisTurn::Normal;
    if (record.overAllowance)
    {
      moved = MovedThisTurn::Strategic;
    }
    else if (component.order != nullptr && component.order->type() == orders::Move)
    {
      if (static_cast<const orders::MoveOrder&>(*component.order).isForceMarch())
      {
        moved = MovedThisTurn::Leader;
      }
    }
    else if (component.order != nullptr && component.order->type() == orders::Charge)
    {
      moved = MovedThisTurn::Charge;
    }
    mobility->movedThisTurn = moved;
    if (mobility->routedOrEvaded == components::RoutedOrEvaded::InProgress)
    {
      mobility->routedOrEvaded = components::RoutedOrEvaded::Completed;
    }
    const auto* links = componentOf<components::ChildLinksComponent>(store, entity, components::ChildLinks);
    const bool sea = mobility->movementAbility != nullptr &&
                     mobility->movementAbility->abilityType() == gamerules::MovementAbilityType::Sea;
    if (links != nullptr && (!links->transport || !sea))
    {
      for (const components::ChildLink& link : links->links)
      {
        if (link.permanent)
        {
          continue;
        }
        if (auto* child =
                componentOf<components::MobilityComponent>(store, link.entity, components::Mobility))
        {
          child->movedThisTurn = moved;
        }
      }
    }
  }
  // A finished move is done with: left in place, the order would have the tree plan it again every
  // step and keep the unit acting.
  if (component.order != nullptr && component.order->type() == orders::Move)
  {
    component.order.reset();
  }
  context.events.raise(scripting::EventData(scripting::events::MoveCompleted));
}

void PathMoveAction::enterHex(components::BehaviourTreeComponent& component, BehaviourContext& context,
                              uint32_t entity, PathMoveActionData& record, const staticmodel::Hex* from,
                              const staticmodel::Hex* to) const
{
  state::EntityManager& store = context.entities;
  const int32_t fromIndex = from != nullptr ? from->getIndex() : -1;
  const int32_t toIndex = to != nullptr ? to->getIndex() : -1;
  context.events.raise(scripting::EventDataUII(scripting::events::ChangeHexes, entity, fromIndex, toIndex));
  if (to == nullptr)
  {
    return;
  }

  const auto* allegiance =
      componentOf<components::AllegianceComponent>(store, entity, components::Allegiance);
  if (from != nullptr && allegiance != nullptr && context.world != nullptr)
  {
    std::vector<const staticmodel::Area*> areas;
    context.world->areasContaining(toIndex, areas);
    for (const staticmodel::Area* area : areas)
    {
      if (area->hexes().count(fromIndex) == 0)
      {
        context.events.raise(scripting::EventDataUUS(scripting::events::UnitEnteredArea, entity,
                                                     allegiance->side, area->name()));
      }
    }
  }

  std::vector<uint32_t> weapons;
  context.positionInfo.entitiesInHex(toIndex,
                                     components::componentBit(components::CloseWeapon) |
                                         components::componentBit(components::Position),
                                     weapons);
  std::sort(weapons.begin(), weapons.end());
  for (uint32_t minefield : weapons)
  {
    const auto* weapon =
        componentOf<components::CloseWeaponComponent>(store, minefield, components::CloseWeapon);
    if (minefield == entity || weapon->spec == nullptr || !weapon->spec->isMinefield())
    {
      continue;
    }
    context.contactRequests.push({minefield, entity, weapon->spec});
    if (minesweeper_)
    {
      record.minefieldsToClear.insert(minefield);
    }
  }

  morphOnEntering(component, context, entity, from, to, blueprints_, replay_, spawner_, mod_,
                  ObstacleMorph::SameKind);
  if (!store.entityExists(entity))
  {
    return;
  }
  if (mod_.usesActionPoints() && allegiance != nullptr)
  {
    captureLeader(context, entity, *to);
  }
}

void morphOnEntering(components::BehaviourTreeComponent& component, BehaviourContext& context,
                     uint32_t entity, const staticmodel::Hex* from, const staticmodel::Hex* to,
                     components::BlueprintManager& blueprints, systems::ReplaySystem* replay,
                     state::Spawner* spawner, const staticmodel::Mod& mod, ObstacleMorph obstacleMorph)
{
  if (to == nullptr)
  {
    return;
  }
  components::MorphTo kind = components::MorphTo::Unformed;
  bool forced = false;
  if (context.moveInfo != nullptr && context.entityInfo != nullptr)
  {
    forced = context.moveInfo->forcedMorphOnEntering(entity, from != nullptr ? from->getIndex() : -1,
                                                     to->getIndex(), kind, *context.entityInfo);
  }
  bool obstacle = false;
  if (!forced && from != nullptr)
  {
    const auto* defence = componentOf<components::NapoleonicDefenceComponent>(context.entities, entity,
                                                                              components::NapoleonicDefence);
    const int32_t side = from->directionOfNeighbour(to);
    if (defence != nullptr && side >= 0 &&
        (defence->formation == components::NapoleonicFormation::Line ||
         defence->formation == components::NapoleonicFormation::Column))
    {
      using staticmodel::HexSideTerrainType;
      const auto type = [](HexSideTerrainType t) { return static_cast<int32_t>(t); };
      obstacle = from->hasSideTerrain(side, type(HexSideTerrainType::Fence)) ||
                 from->hasSideTerrain(side, type(HexSideTerrainType::FarmWall)) ||
                 from->hasSideTerrainTowards(type(HexSideTerrainType::DefensiveWall), side) ||
                 from->hasSideTerrainTowards(type(HexSideTerrainType::Palisade), side) ||
                 from->hasSideTerrain(side, type(HexSideTerrainType::EdgeStream));
    }
    if (obstacle && obstacleMorph == ObstacleMorph::Unformed)
    {
      kind = components::MorphTo::Unformed;
    }
  }
  if (forced || obstacle)
  {
    const MorphAction morph(0, blueprints, replay, spawner, kind, obstacle, mod);
    morph.tick(component, context, entity, 0.0f);
  }
}

void PathMoveAction::captureLeader(BehaviourContext& context, uint32_t entity,
                                   const staticmodel::Hex& hex) const
{
  state::EntityManager& store = context.entities;
  const uint32_t side = sideOf(store, entity);
  std::vector<uint32_t> units;
  context.positionInfo.entitiesInHex(hex.getIndex(),
                                     components::componentBit(components::BehaviourTree) |
                                         components::componentBit(components::MoralePoints),
                                     units);
  uint32_t leader = state::NO_ENTITY;
  bool guarded = false;
  for (uint32_t unit : units)
  {
    // A unit without a side is nobody's enemy: neither a leader to take nor a guard.
    if (unit == entity || store.getComponent(unit, components::Allegiance) == nullptr ||
        sideOf(store, unit) == side)
    {
      continue;
    }
    const auto* quality = componentOf<components::QualityComponent>(store, unit, components::Quality);
    if (quality != nullptr && quality->leader)
    {
      leader = unit;
    }
    else
    {
      guarded = true;
    }
  }
  if (leader != state::NO_ENTITY && !guarded)
  {
    state::destroyEntityTree(leader, entity, store, context.events, false);
  }
}

void PathMoveAction::handleEvent(const scripting::EventData* event,
                                 components::BehaviourTreeComponent& component, BehaviourContext& context,
                                 uint32_t entity) const
{
  if (event == nullptr || event->event != scripting::events::LeadershipTest ||
      event->recordSignature() != scripting::signatureUII)
  {
    return;
  }
  const auto& test = static_cast<const scripting::EventDataUII&>(*event);
  if (test.arg0 != entity || test.arg1 != 1 || test.arg2 != 1)
  {
    return;
  }
  PathMoveActionData* record = findPathMoveRecord(component);
  if (record == nullptr || record->ownerNode != static_cast<int32_t>(nodeId()))
  {
    return;
  }
  state::EntityManager& store = context.entities;

  std::vector<int32_t> back;
  if (record->path != nullptr && record->path->size() >= 2)
  {
    const std::vector<int32_t>& path = *record->path;
    back.push_back(path.back());
    for (size_t i = path.size() - 1; i-- > 0;)
    {
      back.push_back(path[i]);
      std::vector<uint32_t> occupants;
      context.positionInfo.entitiesInHex(path[i], 0, occupants);
      const bool blocked = std::any_of(occupants.begin(), occupants.end(),
                                       [&](uint32_t unit) { return blocksRetreat(store, unit, entity); });
      if (!blocked)
      {
        break;
      }
    }
  }
  if (back.empty())
  {
    record->path = std::make_unique<std::vector<int32_t>>();
    record->curve.reset();
    record->arrived = true;
    record->restHex = -1;
  }
  else if (context.world != nullptr)
  {
    const auto* position = componentOf<components::PositionComponent>(store, entity, components::Position);
    record->curve = curveFor(back, -1, *context.world,
                             position != nullptr ? pathMovePlanar(position->position) : engine::Vector2F());
    record->path = std::make_unique<std::vector<int32_t>>(std::move(back));
    record->arrived = false;
  }
  if (auto* weapon = componentOf<components::CloseWeaponComponent>(store, entity, components::CloseWeapon))
  {
    weapon->attackedThisTurn = true;
  }
  record->overAllowance = false;
  record->closestDistance = std::numeric_limits<float>::max();
  record->warnEntities.clear();
  component.order.reset();
}

} // namespace behaviours

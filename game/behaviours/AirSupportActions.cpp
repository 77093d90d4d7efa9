/*
 * Steers aircraft through four jobs: bombing a target, leaving the map, setting down cargo, and
 * falling once immobilised. The tick methods are const and keep what they must remember between
 * steps in records on the unit's behaviour tree component. They do not move the aircraft
 * themselves: they push turn, speed, climb and fire requests into the context, or leave a path-fly
 * record for another action to carry out. Leaving as air support and crashing both start from an
 * event, whose handler writes the record that a later tick reads.
 */
#include "game/behaviours/AirSupportActions.h"

#include "game/art/FrameAnimation.h"
#include "game/art/ModelResource.h"
#include "game/behaviours/ActionRecords.h"
#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/GameFlowActions.h"
#include "game/behaviours/Path.h"
#include "game/behaviours/PathFlyAction.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/BuffComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/ProjectileComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/AttackHexOrder.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/state/EntityTree.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace behaviours
{

using state::NO_ENTITY;

namespace
{

using components::ComponentType;
using logic::componentOf;
namespace ev = scripting::events;

constexpr float PI = 3.1415927f;
// 2^-23: below this a length or a height counts as none.
constexpr float TINY = 1.1920929e-7f;
// The release window: the target straight ahead within this angle (radians).
constexpr float RELEASE_ANGLE = 0.1745f;
// A step of one hex width along a row.
constexpr float HEX_STEP = 1.1547005f;
// Without a drawn model, the distance an aircraft overshoots while it turns back.
constexpr float DEFAULT_OVERSHOOT = 14.0f;
constexpr float FULL_SPEED = std::numeric_limits<float>::max();
// An immobilised aircraft at least this high falls.
constexpr float FALL_HEIGHT = 0.5f;
constexpr float HIT_LIFT = 0.001f;

engine::Vector2F planar(const engine::Vector3F& v)
{
  return {v.x, v.y};
}

// Ground elevation under a point. Without a world the ground counts as 0, so a height measured
// against it is then simply the z coordinate.
float groundAt(const BehaviourContext& context, float x, float y)
{
  return context.world != nullptr ? context.world->elevationModel().heightAt(x, y) : 0.0f;
}

// Midpoint of the grid's two corners: corners (0, 0) and (20, 10) give (10, 5). The bombing run
// turns back towards it, and both actions that leave the map use it to tell outwards from inwards.
engine::Vector2F mapCentre(const staticmodel::World& world)
{
  const engine::Vector2F& lower = world.gridGeometry().lowerCorner();
  const engine::Vector2F& upper = world.gridGeometry().upperCorner();
  return {(lower.x + upper.x) / 2.0f, (lower.y + upper.y) / 2.0f};
}

// A fresh flight record for the path-fly action: a straight two-point flight from start to end.
void giveFlightPath(components::BehaviourTreeComponent& component, const engine::Vector2F& start,
                    const engine::Vector2F& end)
{
  // Replaces a path-fly record the component already holds, so an earlier flight's path is dropped
  // and the new one begins at its own start point.
  auto record = std::make_unique<PathFlyActionData>();
  record->path = std::make_unique<Path>(start, end);
  component.actionData[PathFly] = std::move(record);
}

// Permanent links do not count as cargo. Unloading leaves them in place, so counting them would
// keep a transport on the ground with nothing left to unload.
bool hasCargo(const components::ChildLinksComponent& links)
{
  return std::any_of(links.links.begin(), links.links.end(),
                     [](const components::ChildLink& link)
                     { return link.entity != NO_ENTITY && !link.permanent; });
}

bool carriesBuff(const state::EntityManager& entities, uint32_t entity, components::BuffType type)
{
  const auto* buffs = componentOf<components::BuffComponent>(entities, entity, components::Buff);
  return buffs != nullptr && buffs->hasBuff(type);
}

// How far past its target an aircraft flies while it turns round: its top speed over the time one
// turn of its standing frames takes.
float overshootOf(const state::EntityManager& entities, uint32_t entity,
                  const components::MoveComponent& move)
{
  const auto* draw = componentOf<components::ModelDrawComponent>(entities, entity, components::ModelDraw);
  if (draw == nullptr)
  {
    return DEFAULT_OVERSHOOT;
  }
  const art::FrameAnimation* standing =
      draw->modelResource != nullptr ? draw->modelResource->standingFrames() : nullptr;
  // A model without standing frames gives 0 frames and so no overshoot, unlike a missing draw
  // component, which gives the default. With a top speed of 3 and 16 frames the result is 3 * 16 *
  // 10 / 30 = 16.
  const float frames = standing != nullptr ? static_cast<float>(standing->frameCount()) : 0.0f;
  return move.maxSpeed * frames * 10.0f / 30.0f;
}

// Looks through the projectiles of the whole battle for one fired by this entity. The bombing run
// uses it to stay under way until its own bombs are gone.
bool ownProjectilesInFlight(const state::EntityManager& entities, uint32_t entity)
{
  for (const auto& [id, component] : entities.componentMap(components::Projectile))
  {
    if (static_cast<const components::ProjectileComponent&>(*component).attacker == entity)
    {
      return true;
    }
  }
  return false;
}

} // namespace

// The run has two phases, divided by the released flag. Before release it steers at the target and
// looks for the moment to drop; afterwards it pushes no more requests and only waits until the
// aircraft is well off the map. Hex changes are reported in both phases.
NodeStatus BombingRunAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                  uint32_t entity, float) const
{
  state::EntityManager& store = context.entities;
  const auto* position = componentOf<components::PositionComponent>(store, entity, components::Position);
  const auto* move = componentOf<components::MoveComponent>(store, entity, components::Move);
  if (position == nullptr || move == nullptr || context.world == nullptr)
  {
    return NodeStatus::NotApplicable;
  }
  const staticmodel::World& world = *context.world;
  BombingRunActionData& data = actionRecord<BombingRunActionData>(component, BombingRun);
  const engine::Vector2F here = planar(position->position);

  // The target is read from the order once and then kept in the record. The released flag belongs
  // in this test because the order is dropped at release: without a target, the lookup would
  // otherwise run again and warn about a missing order.
  if (data.targetEntity == NO_ENTITY && data.targetHex == nullptr && !data.released)
  {
    if (component.order == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "BombingRunAction: Entity %u lacks an order", entity);
    }
    else if (component.order->type() == orders::RangedAttack)
    {
      data.targetEntity = static_cast<const orders::RangedAttackOrder&>(*component.order).targetEntity();
    }
    else if (component.order->type() == orders::AttackHex)
    {
      data.targetHex = world.hexAt(static_cast<const orders::AttackHexOrder&>(*component.order).targetHex());
    }
    else
    {
      logger_log(LOG_LEVEL_WARNING, "BombingRunAction: Entity %u had the wrong kind of order", entity);
    }
    if (data.targetEntity != NO_ENTITY || data.targetHex != nullptr)
    {
      // Starting from the hex the aircraft is in now keeps the first step of the run from
      // reporting a hex change that did not happen.
      data.lastHex = context.positionInfo.hexIndexOfEntity(entity);
      data.released = false;
    }
  }

  NodeStatus result = NodeStatus::Running;
  const engine::Vector2F velocity = planar(move->velocity);
  if (data.released)
  {
    const engine::Vector2F& lower = world.gridGeometry().lowerCorner();
    const engine::Vector2F& upper = world.gridGeometry().upperCorner();
    // The margin grows with altitude: at height 3 the aircraft must be 5 beyond a map edge before
    // it counts as outside.
    const float margin = position->position.z + 2.0f;
    const bool inside = here.x > lower.x - margin && here.x < upper.x + margin && here.y < upper.y + margin &&
                        here.y > lower.y - margin;
    const engine::Vector2F centre = mapCentre(world);
    // The dot product with the direction to the centre is negative only when the aircraft flies
    // away from it. A zero velocity gives 0 and counts as heading back, so the run goes on.
    const bool headingBack = engine::Vector2F(centre.x - here.x, centre.y - here.y).dotWith(velocity) >= 0.0f;
    if (!inside && !headingBack && !ownProjectilesInFlight(store, entity))
    {
      result = NodeStatus::Succeeded;
    }
  }
  else if (data.targetEntity != NO_ENTITY || data.targetHex != nullptr)
  {
    engine::Vector2F target;
    // An entity's position is read anew in each step, so the aim follows a moving unit. The hex
    // centre serves when the order was to attack a hex.
    if (const auto* aim =
            componentOf<components::PositionComponent>(store, data.targetEntity, components::Position))
    {
      target = planar(aim->position);
    }
    else if (data.targetHex != nullptr)
    {
      target = data.targetHex->getPosition();
    }
    const engine::Vector2F toTarget(target.x - here.x, target.y - here.y);
    const float angle = gamerules::angleBetween(toTarget.unitCopy(), velocity.unitCopy());
    const float distance = toTarget.euclideanLength();
    const float speed =
        std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + move->velocity.z * move->velocity.z);
    const float gravity = mod_.accelerationDueToGravity() / mod_.physicsGroundScale();
    // How far a released bomb travels forwards while it falls from this height.
    const float drop = std::sqrt(2.0f * position->position.z / gravity) * speed;

    // The distance window is wider on the near side and scales with speed. With a drop of 4 at
    // speed 4 it runs from 4 - 3 = 1 to 4 + 2 = 6, both ends excluded. The target must also lie
    // nearly straight ahead.
    if (angle < RELEASE_ANGLE && drop - 0.75f * speed < distance && distance < drop + 0.5f * speed)
    {
      systems::FireRequest request;
      request.shooter = entity;
      request.firingEntity = entity;
      request.weaponIndex = 0;
      if (component.order == nullptr)
      {
        logger_log(LOG_LEVEL_WARNING, "BombingRunAction: Entity %u lacks an order", entity);
        result = NodeStatus::Failed;
      }
      else if (component.order->type() == orders::RangedAttack)
      {
        const auto& order = static_cast<const orders::RangedAttackOrder&>(*component.order);
        request.targetEntity = order.targetEntity();
        // Entity and hex exclude each other in a request: a shot at a unit carries hex -1, and a
        // shot at a hex carries no entity.
        request.targetHex = -1;
        request.weapon = &order.weaponSpec();
      }
      else if (component.order->type() == orders::AttackHex)
      {
        const auto& order = static_cast<const orders::AttackHexOrder&>(*component.order);
        request.targetEntity = NO_ENTITY;
        request.targetHex = order.targetHex();
        request.weapon = &order.weapon();
      }
      else
      {
        logger_log(LOG_LEVEL_WARNING, "BombingRunAction: Entity %u has the wrong kind of order", entity);
        result = NodeStatus::Failed;
      }
      // The bombs go only when the request is stored; with the queue full the run keeps flying and
      // tries again in the next step.
      if (result == NodeStatus::Running && context.fireRequests.push(request))
      {
        // The request has already taken its target and weapon from the order, so the order may go
        // only now. The released flag must be set in the same step, or the next tick would treat
        // the run as one still seeking its target.
        component.order.reset();
        data.released = true;
      }
    }
    else
    {
      if (data.turningBack)
      {
        // The overshoot is the length of a full turn, so dividing it by pi gives the diameter of
        // the turning circle. With a drop of 4 and an overshoot of 14 the aircraft flies out to 4
        // + 4.46 + 0.5 = 8.96 before it aims at the target again.
        if (distance > drop + overshootOf(store, entity, *move) / PI + 0.5f)
        {
          data.turningBack = false;
          // Just after the turn back the distance still grows while the aircraft comes round. This
          // flag keeps that growth from being counted as another miss; it is cleared once the
          // distance stops growing.
          data.receding = true;
        }
      }
      else if (distance <= data.previousDistance)
      {
        data.receding = false;
        data.recedingCount = 0;
      }
      else if (!data.receding)
      {
        // The old count is compared before it is raised, so counts 0 and 1 pass and the third
        // growing step in a row starts the turn back. One or two such steps, as when the target
        // moves, do not break off the approach.
        if (data.recedingCount++ >= 2)
        {
          const engine::Vector2F centre = mapCentre(world);
          const engine::Vector2F back = engine::Vector2F(centre.x - here.x, centre.y - here.y).unitCopy();
          data.turningBack = true;
          // The direction to the centre is fixed at this moment and held for the whole turn back,
          // rather than worked out again from each new position.
          data.turnBackX = back.x;
          data.turnBackY = back.y;
        }
      }
      // Must follow the comparisons above, which need the distance of the step before.
      data.previousDistance = distance;
      const engine::Vector2F heading =
          data.turningBack ? engine::Vector2F(data.turnBackX, data.turnBackY) : toTarget.unitCopy();
      context.turnRequests.push({entity, heading.x, heading.y, 1.0f});
      context.speedRequests.push({entity, FULL_SPEED});
    }
  }

  // The old hex is copied out and the new one stored before the record may be erased below; after
  // that, data no longer refers to a living object.
  const int32_t previousHex = data.lastHex;
  const int32_t hex = context.positionInfo.hexIndexOfEntity(entity);
  data.lastHex = hex;
  if (result != NodeStatus::Running)
  {
    // A finished run leaves no record behind, so that the next order starts a new run.
    component.actionData.erase(BombingRun);
  }
  if (hex != previousHex)
  {
    // Raised last: anti-aircraft fire may destroy the aircraft and its component with it.
    context.events.raise(scripting::EventDataUII(ev::ChangeHexes, entity, previousHex, hex));
  }
  return result;
}

// Only the air support variant waits for a departure event. The other one needs no signal and acts
// whenever it is ticked.
void RemoveByAirAction::collectEvents(std::set<int32_t>& events) const
{
  if (airSupport_)
  {
    events.insert(ev::AirSupportDeparture);
  }
}

void RemoveByAirAction::handleEvent(const scripting::EventData* event,
                                    components::BehaviourTreeComponent& component, BehaviourContext&,
                                    uint32_t entity) const
{
  // The signature is checked before the cast, since the event number alone does not prove the
  // record's type. Departures of other entities are ignored.
  if (event == nullptr || event->event != ev::AirSupportDeparture ||
      event->recordSignature() != scripting::signatureU ||
      static_cast<const scripting::EventDataU&>(*event).arg0 != entity)
  {
    return;
  }
  // Stored under the node's id rather than an action type, so two such nodes in one tree would
  // each keep their own pending flag.
  std::unique_ptr<NodeData>& record = component.nodeData[nodeId()];
  if (record == nullptr)
  {
    record = std::make_unique<RemoveByAirActionData>();
  }
  static_cast<RemoveByAirActionData&>(*record).departurePending = true;
}

NodeStatus RemoveByAirAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                   uint32_t entity, float) const
{
  if (airSupport_)
  {
    // Uses find rather than the index operator, so a tick before the event leaves no empty entry
    // in the map.
    const auto found = component.nodeData.find(nodeId());
    auto* data = found != component.nodeData.end() ? static_cast<RemoveByAirActionData*>(found->second.get())
                                                   : nullptr;
    if (data == nullptr || !data->departurePending)
    {
      return NodeStatus::NotApplicable;
    }
    // Cleared as soon as it is seen, so that one departure event starts one flight and the next
    // tick does not begin another.
    data->departurePending = false;
  }
  if (context.world == nullptr)
  {
    return NodeStatus::NotApplicable;
  }
  const staticmodel::World& world = *context.world;
  const engine::Vector2F start = context.positionInfo.planarPositionOf(entity);
  engine::Vector2F exit;
  if (airSupport_)
  {
    const engine::Vector2F centre = mapCentre(world);
    engine::Vector2F direction(start.x - centre.x, start.y - centre.y);
    // An aircraft exactly over the centre has no outward direction, and a zero step would keep the
    // loop below on the same hex for ever. It leaves along the x axis instead.
    direction = direction.euclideanLength() <= TINY ? engine::Vector2F(1.0f, 0.0f) : direction.unitCopy();
    const engine::Vector2F step(direction.x * HEX_STEP, direction.y * HEX_STEP);
    engine::Vector2F point = start;
    if (world.hexAtPoint(start) != nullptr)
    {
      // Steps outwards until the first point off the map; the exit then lies one step further.
      // Starting at x = 10, heading along x on a map that ends at 11, the walk stops at 11.15 and
      // the exit is 12.31. An aircraft already off the map goes just one step.
      do
      {
        point = engine::Vector2F(point.x + step.x, point.y + step.y);
      } while (world.hexAtPoint(point) != nullptr);
    }
    exit = engine::Vector2F(point.x + step.x, point.y + step.y);
  }
  else
  {
    exit = context.positionInfo.mapExitPoint(entity);
  }
  giveFlightPath(component, start, exit);
  // Success means only that the path has been handed over; the flight itself is still to come.
  return NodeStatus::Succeeded;
}

// Works over several ticks: sink while there is cargo and height, unload everything on the ground,
// then, with no cargo left, set a path off the map. An entity lacking one of the three components
// merely loses its order and succeeds.
NodeStatus UnloadAndLeaveAction::tick(components::BehaviourTreeComponent& component,
                                      BehaviourContext& context, uint32_t entity, float) const
{
  state::EntityManager& store = context.entities;
  const bool equipped = store.hasAllComponents(entity, components::componentBit(components::Position) |
                                                           components::componentBit(components::Move) |
                                                           components::componentBit(components::ChildLinks));
  if (equipped)
  {
    auto* links = componentOf<components::ChildLinksComponent>(store, entity, components::ChildLinks);
    const auto* position = componentOf<components::PositionComponent>(store, entity, components::Position);
    const auto* move = componentOf<components::MoveComponent>(store, entity, components::Move);
    if (hasCargo(*links))
    {
      const engine::Vector3F at = position->position;
      const float height = at.z - groundAt(context, at.x, at.y);
      if (height > TINY)
      {
        // The square root is the speed from which maxAcceleration can still brake over the
        // remaining height less 0.05. At height 2.05 with acceleration 4 it gives -4. Near the
        // ground it falls to 0, and the slow rate from maxSpeed, -0.2 for a speed of 8, takes over
        // so that the aircraft does touch down. The inner max keeps the root's argument from going
        // negative.
        const float sink =
            std::min(move->maxSpeed * -0.025f,
                     -std::sqrt(std::max((height - 0.05f) * 2.0f * move->maxAcceleration, 0.0f)));
        context.climbRequests.push({entity, sink});
        return NodeStatus::Running;
      }
      // On the ground: all the cargo gets off in this step.
      std::vector<uint32_t> unloaded;
      for (components::ChildLink& link : links->links)
      {
        if (link.entity == NO_ENTITY || link.permanent)
        {
          continue;
        }
        const uint32_t unit = link.entity;
        // The link is cut from both sides, here and in the unit's parent component. Emptying it
        // here is also what makes the next tick find no cargo and leave.
        link.entity = NO_ENTITY;
        links->lastUnloaded = unit;
        if (auto* parent = componentOf<components::ParentLinkComponent>(store, unit, components::ParentLink))
        {
          parent->parent = NO_ENTITY;
        }
        if (auto* placed = componentOf<components::PositionComponent>(store, unit, components::Position))
        {
          placed->position = at;
        }
        // A unit's own members are placed with it, one level deep; otherwise they would keep the
        // positions they had before the landing.
        if (const auto* own =
                componentOf<components::ChildLinksComponent>(store, unit, components::ChildLinks))
        {
          for (const components::ChildLink& member : own->links)
          {
            if (auto* placed =
                    componentOf<components::PositionComponent>(store, member.entity, components::Position))
            {
              placed->position = at;
            }
          }
        }
        unloaded.push_back(unit);
      }
      // The positions were written straight into the components, so the occupancy must be
      // invalidated before a handler of the events below asks who stands where.
      context.positionInfo.invalidateOccupancy();
      // Raised from a separate list once all units are down, so a handler sees the finished
      // unloading and cannot disturb the loop over the links.
      for (uint32_t unit : unloaded)
      {
        context.events.raise(scripting::EventDataUU(ev::UnloadUnit, unit, entity));
      }
      return NodeStatus::Running;
    }
    giveFlightPath(component, planar(position->position), context.positionInfo.mapExitPoint(entity));
  }
  component.order.reset();
  return NodeStatus::Succeeded;
}

void CrashAction::collectEvents(std::set<int32_t>& events) const
{
  events.insert(ev::Hit);
  events.insert(ev::BuffAdded);
}

// A newly added buff opens the crash record if the aircraft is immobilised and high enough; a hit
// then fills in who caused it and with which weapon. A hit that arrives before the record exists
// is ignored.
void CrashAction::handleEvent(const scripting::EventData* event,
                              components::BehaviourTreeComponent& component, BehaviourContext& context,
                              uint32_t entity) const
{
  if (event == nullptr)
  {
    return;
  }
  state::EntityManager& store = context.entities;
  if (event->event == ev::BuffAdded && event->recordSignature() == scripting::signatureUUI)
  {
    const auto& added = static_cast<const scripting::EventDataUUI&>(*event);
    const auto* position = componentOf<components::PositionComponent>(store, entity, components::Position);
    if (added.arg0 != entity || position == nullptr ||
        !carriesBuff(store, entity, components::BuffType::Immobilised))
    {
      return;
    }
    const float height = position->position.z - groundAt(context, position->position.x, position->position.y);
    if (height < FALL_HEIGHT)
    {
      return;
    }
    // This record is what sets the tick going: until it exists the action does not apply. The
    // height is measured above the ground, not above zero.
    actionRecord<CrashActionData>(component, Crash).startHeight = height;
    // The fall counts as an action under way until the aircraft is gone.
    if (components::TurnCounterComponent* counter = findTurnCounter(store))
    {
      counter->actingEntities.insert(entity);
      counter->crashingEntities.insert(entity);
    }
    return;
  }
  if (event->event == ev::Hit && event->recordSignature() == scripting::signatureHit)
  {
    const auto& hit = static_cast<const scripting::EventDataHit&>(*event);
    auto* data = findActionRecord<CrashActionData>(component, Crash);
    const auto* strength = componentOf<components::HitPointsComponent>(store, entity, components::HitPoints);
    // A hit on an aircraft with no strength left is passed over, so the hit that the tick raises
    // on impact, after zeroing the strength, does not change the record.
    if (hit.hitEntity != entity || data == nullptr || strength == nullptr || strength->current == 0 ||
        !carriesBuff(store, entity, components::BuffType::Immobilised))
    {
      return;
    }
    // Each later hit during the fall overwrites the one before, so the crash is credited to the
    // last.
    data->attacker = hit.entityThatCausedHit;
    data->weapon = hit.weaponSpec.empty() ? nullptr : weapons_.rangedWeaponSpec(hit.weaponSpec);
  }
}

NodeStatus CrashAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                             uint32_t entity, float) const
{
  state::EntityManager& store = context.entities;
  const auto* data = findActionRecord<CrashActionData>(component, Crash);
  const auto* position = componentOf<components::PositionComponent>(store, entity, components::Position);
  if (data == nullptr || position == nullptr)
  {
    return NodeStatus::NotApplicable;
  }
  const engine::Vector3F at = position->position;
  const float ground = groundAt(context, at.x, at.y);
  const float height = at.z - ground;
  // The rate is -0.1 at the start, which gets the fall going while nothing has been lost yet.
  // Having dropped from 3 to 1, the aircraft sinks at 2 * -0.3 - 0.1 = -0.7.
  if (height > 0.0f)
  {
    // The further it has fallen, the faster it falls.
    context.climbRequests.push({entity, (data->startHeight - height) * -0.3f - 0.1f});
    return NodeStatus::Running;
  }
  // The impact takes all the strength that is left; an entity without hit points reports a loss of
  // 1.
  int32_t loss = 1;
  if (auto* strength = componentOf<components::HitPointsComponent>(store, entity, components::HitPoints))
  {
    loss = static_cast<int32_t>(strength->current);
    strength->current = 0;
  }
  // Copied out of the record before the event is raised, since a handler may change the component
  // that holds it.
  const staticmodel::RangedWeaponSpec* weapon = data->weapon;
  const uint32_t attacker = data->attacker;
  // Without a known weapon no hit is reported, but the aircraft is destroyed all the same. The
  // loss goes out negative: 4 points left are reported as -4.
  if (weapon != nullptr)
  {
    context.events.raise(scripting::EventDataHit(attacker, entity, weapon->name(), 0, 0, 0, at.x, at.y,
                                                 ground + HIT_LIFT, 1, -loss));
  }
  // Comes last because the entity and its components must still be there for the hit event and the
  // reads above.
  state::destroyEntityTree(entity, NO_ENTITY, store, context.events, false);
  return NodeStatus::Succeeded;
}

} // namespace behaviours

/*
 * Flies an entity in a straight line from the first to the last hex of its order, through take-off
 * and cruise to either a landing or a hover. The state of the flight lives in a record inside the
 * entity's behaviour component, so the const node keeps none itself. Each tick reads position and
 * motion, advances the phase and queues climb, turn and speed requests instead of moving the
 * entity. The order starts when the record holds hexes and ends when they are dropped; the tick
 * succeeds once the entity has arrived and its horizontal motion has stopped. Hex changes are
 * noticed at the end of the tick and passed to enterHex.
 */
#include "game/behaviours/PathFlyAction.h"

#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/PositionComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace behaviours
{

using logic::componentOf;

namespace
{

constexpr float END_REACHED = 0.2f;
constexpr float NEAR_END = 0.4f;
constexpr float TAKE_OFF_HEIGHT = 0.5f;
constexpr float CLIMB_RATE = 20.0f;
constexpr float CRUISE_HEIGHT = 1.1f;
constexpr float APPROACH = 2.0f;
constexpr float FLIGHT_LOOK_AHEAD = 1.5f;
constexpr float FLIGHT_TURN_ONLY_ANGLE = 0.52f;
constexpr float SLOW = 0.1f;
constexpr float TOUCH_DOWN = 0.05f;
constexpr float SINK_RATE = 0.025f;

float planarLength(const engine::Vector3F& v)
{
  return std::sqrt(v.x * v.x + v.y * v.y);
}

} // namespace

PathFlyActionData& pathFlyRecordOf(components::BehaviourTreeComponent& component)
{
  std::unique_ptr<NodeData>& record = component.actionData[PathFly];
  if (record == nullptr)
  {
    record = std::make_unique<PathFlyActionData>();
  }
  // The cast is unchecked, so the PathFly slot must hold no other type of record.
  return static_cast<PathFlyActionData&>(*record);
}

PathFlyAction::PathFlyAction(uint32_t id, const staticmodel::Mod& mod,
                             components::BlueprintManager& blueprints, systems::ReplaySystem* replay,
                             state::Spawner* spawner)
    : BehaviourNode(id), mod_(mod), blueprints_(blueprints), replay_(replay), spawner_(spawner)
{
}

NodeStatus PathFlyAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                               uint32_t entity, float) const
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
  PathFlyActionData& record = pathFlyRecordOf(component);
  const engine::Vector2F here(position->position.x, position->position.y);
  const staticmodel::World* world = context.world;
  const auto ground = [world](const engine::Vector2F& point)
  { return world != nullptr ? world->elevationModel().heightAt(point.x, point.y) : 0.0f; };

  // After arrival the path block below is idle until new hexes come, so a hovering entity gets its
  // levelling request here for as long as vertical acceleration remains.
  if (record.arrived && record.phase == PathFlyActionData::Hold && move->acceleration.z != 0.0f)
  {
    context.climbRequests.push({entity, 0.0f});
  }
  engine::Vector2F heading = facing->direction;
  float speed = 0.0f;
  // The path is built once per order, and only the first and last hexes shape it. The phase is
  // left alone here, and it must be TakeOff or Cruise for the entity to fly.
  if (record.hexes != nullptr && record.path == nullptr && world != nullptr && !record.hexes->empty())
  {
    // A straight flight from the first hex to the last.
    const gamerules::HexGrid& grid = world->gridGeometry();
    record.path =
        std::make_unique<Path>(grid.hexCentre(record.hexes->front()), grid.hexCentre(record.hexes->back()));
    // The largest value lets the first measured distance become the closest one.
    record.closestDistance = std::numeric_limits<float>::max();
    record.arrived = false;
    // Recording the starting hex keeps it from being reported as a hex change at the end of this
    // tick.
    record.currentHex = context.positionInfo.hexIndexOfEntity(entity);
  }
  if (record.path != nullptr)
  {
    record.nodeId = static_cast<int32_t>(nodeId());
    const float distance = here.distanceBetween(record.path->endPoint());
    record.closestDistance = std::min(record.closestDistance, distance);
    const float height = position->position.z - ground(here);
    const auto* mobility = componentOf<components::MobilityComponent>(store, entity, components::Mobility);
    const bool lands = mobility == nullptr || mobility->lands;
    // Between 0.2 and 0.4 from the end the flight goes on only while it still gets closer.
    // Distances of 0.38, 0.31 and 0.27 keep flying, but a following 0.29 ends the approach, so an
    // overshoot does not lead to circling. The exact comparison works because closestDistance has
    // just been lowered to this very value if it was the smallest.
    const bool flying =
        distance >= END_REACHED &&
        (record.phase == PathFlyActionData::TakeOff || record.phase == PathFlyActionData::Cruise) &&
        (distance >= NEAR_END || distance == record.closestDistance);
    if (flying)
    {
      if (!record.arrived && record.phase == PathFlyActionData::TakeOff)
      {
        if (height < TAKE_OFF_HEIGHT)
        {
          context.climbRequests.push({entity, CLIMB_RATE});
          speed = SLOW * move->maxSpeed;
        }
        else
        {
          // The cruise test below is a separate condition, so heading and speed for the cruise are
          // already set in this tick.
          record.phase = PathFlyActionData::Cruise;
        }
      }
      if (!record.arrived && record.phase == PathFlyActionData::Cruise)
      {
        heading = engine::Vector2F(record.path->endPoint().x - here.x, record.path->endPoint().y - here.y)
                      .unitCopy();
        const float turn = gamerules::angleBetween(heading, facing->direction);
        size_t item = 0;
        float along = 0.0f;
        const engine::Vector2F nearest = record.path->nearestPoint(here, item, along);
        engine::Vector2F travel;
        // The ground is sampled up to 1.5 further along the path, so the climb begins before
        // rising terrain is reached; the limit keeps the sample from going past the end.
        const engine::Vector2F ahead = record.path->advance(
            item, nearest, std::min(FLIGHT_LOOK_AHEAD, record.path->length() - along), travel);
        // When a landing follows, the height shrinks with the distance: 1.1 at 2.0, 0.55 at 1.0.
        // The factor 0.5 is the inverse of APPROACH, and changing only one of them would make the
        // height jump where the approach starts.
        const float cruise = distance < APPROACH && (lands || record.landAtEnd)
                                 ? distance * 0.5f * CRUISE_HEIGHT
                                 : CRUISE_HEIGHT;
        context.climbRequests.push({entity, ground(ahead) + cruise - position->position.z});
        // Stopping within a distance d allows a speed of sqrt(2ad); this is half of that, so
        // braking needs only a quarter of the way. With distance 8 and acceleration 1 the speed is
        // 2, which takes 2 units to shed. A large turn is flown slowly to avoid a wide swing.
        speed = turn >= FLIGHT_TURN_ONLY_ANGLE
                    ? SLOW * move->maxSpeed
                    : std::sqrt(std::max(0.0f, distance * move->maxAcceleration * 0.5f));
      }
    }
    else
    {
      // Leaving TakeOff and Cruise makes the flying test fail from now on, so drifting away from
      // the end does not restart the cruise.
      record.phase = lands || record.landAtEnd ? PathFlyActionData::Descent : PathFlyActionData::Hold;
      if (record.phase == PathFlyActionData::Descent)
      {
        // Both values are negative, so the minimum is the faster descent. With maximum speed 4 and
        // acceleration 1, a height of 0.55 gives -1; at 0.05 and below the root is zero and the
        // fixed -0.1 brings the entity the rest of the way down.
        context.climbRequests.push({entity, std::min(-SINK_RATE * move->maxSpeed,
                                                     -std::sqrt(std::max(0.0f, 2.0f * move->maxAcceleration *
                                                                                   (height - TOUCH_DOWN))))});
      }
      else
      {
        context.climbRequests.push({entity, ground(here) + CRUISE_HEIGHT - position->position.z});
      }
      // The epsilons are so small that height and vertical motion must in effect be exactly zero.
      // Hold tests horizontal motion instead and does not look at the height.
      const bool down = record.phase == PathFlyActionData::Descent &&
                        std::fabs(height) <= std::numeric_limits<float>::epsilon() &&
                        std::fabs(move->velocity.z) <= std::numeric_limits<float>::epsilon() &&
                        std::fabs(move->acceleration.z) <= std::numeric_limits<float>::epsilon();
      const bool still = record.phase == PathFlyActionData::Hold &&
                         planarLength(move->velocity) <= std::numeric_limits<float>::epsilon() &&
                         planarLength(move->acceleration) <= std::numeric_limits<float>::epsilon();
      if (down || still)
      {
        record.path.reset();
        // The hexes must go together with the path; if they stayed, the next tick would build the
        // path again and clear the arrival.
        record.hexes.reset();
        record.arrived = true;
        if (down && world != nullptr)
        {
          std::vector<uint32_t> weapons;
          context.positionInfo.entitiesInHex(context.positionInfo.hexIndexOfEntity(entity),
                                             components::componentBit(components::CloseWeapon) |
                                                 components::componentBit(components::Position),
                                             weapons);
          // Sorting by id makes the order of the contact requests independent of the order in
          // which the hex lists its entities.
          std::sort(weapons.begin(), weapons.end());
          for (uint32_t minefield : weapons)
          {
            const auto* weapon =
                componentOf<components::CloseWeaponComponent>(store, minefield, components::CloseWeapon);
            if (minefield != entity && weapon->spec != nullptr && weapon->spec->isMinefield())
            {
              context.contactRequests.push({minefield, entity, weapon->spec});
            }
          }
        }
      }
    }
  }

  NodeStatus result = NodeStatus::Running;
  // Vertical motion is left out, so a hovering entity may still be levelling when the action
  // succeeds.
  const float moving = std::max(planarLength(move->velocity), planarLength(move->acceleration));
  // Speed and heading keep their starting values, zero and the present facing, outside take-off
  // and cruise, so the entity is asked to stop without turning.
  if (!record.arrived || moving > std::numeric_limits<float>::epsilon())
  {
    context.turnRequests.push({entity, heading.x, heading.y, 1.0f});
    context.speedRequests.push({entity, speed});
  }
  else
  {
    const components::MovedThisTurn moved =
        record.overAllowance ? components::MovedThisTurn::Strategic : components::MovedThisTurn::Normal;
    if (auto* mobility = componentOf<components::MobilityComponent>(store, entity, components::Mobility))
    {
      mobility->movedThisTurn = moved;
    }
    if (const auto* links =
            componentOf<components::ChildLinksComponent>(store, entity, components::ChildLinks))
    {
      for (const components::ChildLink& link : links->links)
      {
        auto* child = componentOf<components::MobilityComponent>(store, link.entity, components::Mobility);
        // Temporarily linked entities were carried along and get the same movement mark as the
        // carrier; permanent links are passed over.
        if (!link.permanent && child != nullptr)
        {
          child->movedThisTurn = moved;
        }
      }
    }
    // The wish to land holds for one flight only; if it stayed set, an entity that normally hovers
    // would land after its next flight too.
    record.landAtEnd = false;
    result = NodeStatus::Succeeded;
  }

  const int32_t hex = context.positionInfo.hexIndexOfEntity(entity);
  // Only the hexes at successive ticks are compared, so a hex crossed entirely between two ticks
  // is not reported.
  if (hex != record.currentHex)
  {
    const int32_t old = record.currentHex;
    record.currentHex = hex;
    enterHex(component, old, hex, context, entity);
  }
  return result;
}

void PathFlyAction::enterHex(components::BehaviourTreeComponent& component, int32_t oldHex, int32_t newHex,
                             BehaviourContext& context, uint32_t entity) const
{
  // The event goes out even without a world; only the morph below needs the hexes themselves.
  context.events.raise(scripting::EventDataUII(scripting::events::ChangeHexes, entity, oldHex, newHex));
  if (context.world == nullptr)
  {
    return;
  }
  morphOnEntering(component, context, entity, context.world->hexAt(oldHex), context.world->hexAt(newHex),
                  blueprints_, replay_, spawner_, mod_, ObstacleMorph::Unformed);
}

} // namespace behaviours

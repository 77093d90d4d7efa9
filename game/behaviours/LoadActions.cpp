/*
 * Brings a unit into another one, or a transporter to its passenger. LoadAction looks at the units
 * in the same hex and tries in turn to attach a leader or artillery to a host, to merge into a
 * partner, and to board a transporter; the first that fits wins, and a merge runs the same search
 * again for units that rode along. ReturnAndLoadAction works from the transporter's side over
 * several ticks: fly there, take the passenger in, climb, stop, drop the order. A ride is recorded
 * twice, in the holder's child slot and in the rider's parent link.
 */
#include "game/behaviours/LoadActions.h"

#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/PathFlyAction.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/TransportOrders.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/TransporterSpec.h"
#include "game/staticmodel/World.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace behaviours
{

using state::NO_ENTITY;

namespace
{

using components::ComponentType;
using logic::componentOf;
using logic::isLeader;
using logic::parentLinkOf;
using logic::parentOf;
namespace ev = scripting::events;

// Below this a speed counts as none.
constexpr float AT_REST = 1.1920929e-7f;

// The first slot that is not part of the entity's make-up and holds nobody; null when none.
components::ChildLink* freeSlot(components::ChildLinksComponent* links)
{
  if (links == nullptr)
  {
    return nullptr;
  }
  for (components::ChildLink& link : links->links)
  {
    if (!link.permanent && link.entity == NO_ENTITY)
    {
      return &link;
    }
  }
  return nullptr;
}

// Permanent links are the entity's own parts, so they never count as a passenger.
bool holds(const components::ChildLinksComponent* links, uint32_t id)
{
  if (links == nullptr)
  {
    return false;
  }
  for (const components::ChildLink& link : links->links)
  {
    if (!link.permanent && link.entity == id)
    {
      return true;
    }
  }
  return false;
}

// The unit goes into the slot and names its new parent.
void putInto(state::EntityManager& entities, components::ChildLink& slot, uint32_t unit, uint32_t parent)
{
  // Both ends of the link are written together. The slot must be an empty one, since its former
  // occupant would be overwritten without notice.
  slot.entity = unit;
  parentLinkOf(entities, unit).parent = parent;
}

} // namespace

NodeStatus LoadAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                            uint32_t entity, float dt) const
{
  state::EntityManager& entities = context.entities;
  // Without a hex the candidate list stays empty, none of the three ways applies, and the tick
  // ends as Succeeded.
  const staticmodel::Hex* hex = context.positionInfo.hexOfEntity(entity);
  std::vector<uint32_t> candidates;
  if (hex != nullptr)
  {
    context.positionInfo.entitiesInHex(hex->getIndex(),
                                       components::componentBit(components::Allegiance) |
                                           components::componentBit(components::ChildLinks),
                                       candidates);
    // The unit stands in its own hex too and must not become its own host, partner or transporter.
    std::erase(candidates, entity);
  }
  // A unit that already has a parent is not attached to a host, but merging and boarding are still
  // tried below.
  const bool attached = parentOf(entities, entity) != NO_ENTITY;
  const logic::EntityInfo* info = context.entityInfo;

  uint32_t host = NO_ENTITY;
  bool leader = false;
  if (info != nullptr && hex != nullptr && !attached)
  {
    // The leader test comes first, so a leader is never handled as artillery. The first candidate
    // with a suitable variant is taken, in list order.
    if (isLeader(entities, entity))
    {
      leader = true;
      for (const uint32_t candidate : candidates)
      {
        if (info->leaderVariantBlueprint(candidate) != nullptr)
        {
          host = candidate;
          break;
        }
      }
    }
    else if (info->troopCategory(entity) == logic::TroopCategory::Artillery)
    {
      for (const uint32_t candidate : candidates)
      {
        if (info->artilleryVariantBlueprint(candidate) != nullptr)
        {
          host = candidate;
          break;
        }
      }
    }
  }
  if (host != NO_ENTITY)
  {
    attach(component, context, entity, host, leader, dt);
    return NodeStatus::Succeeded;
  }

  if (info != nullptr)
  {
    // Also reached by leaders and artillery that found no host.
    for (const uint32_t candidate : candidates)
    {
      if (info->canMerge(entity, candidate))
      {
        // The merge destroys this entity, so the tick must return at once without touching the
        // unit or its components again.
        merge(context, entity, candidate, dt);
        return NodeStatus::Running;
      }
    }
  }
  // The result is not used: a unit that finds no room stays where it is, and the action still
  // counts as done.
  board(context, entity, candidates);
  return NodeStatus::Succeeded;
}

// Relies on entity info being present and on the host having the variant asked for; tick checks
// both before calling.
void LoadAction::attach(components::BehaviourTreeComponent& component, BehaviourContext& context,
                        uint32_t entity, uint32_t host, bool leader, float dt) const
{
  state::EntityManager& entities = context.entities;
  components::ParentLinkComponent& parent = parentLinkOf(entities, entity);
  // Chosen before the morph, because it is compared with the host's present blueprint to tell
  // whether a morph is needed at all.
  const components::Blueprint* variant = leader ? context.entityInfo->leaderVariantBlueprint(host)
                                                : context.entityInfo->artilleryVariantBlueprint(host);
  const bool morphs = entities.blueprintOf(host) != variant;
  if (morphs)
  {
    morphOnce(morph_, leader ? components::MorphTo::WithLeader : components::MorphTo::WithArtillery,
              component, context, host, dt);
  }
  parent.parent = host;
  // The morph may have rebuilt the host's links: they are looked up afterwards.
  auto* links = componentOf<components::ChildLinksComponent>(entities, host, components::ChildLinks);
  if (components::ChildLink* slot = freeSlot(links))
  {
    slot->entity = entity;
  }
  // Only a host that has just morphed gets the new leader value. One already in the leader variant
  // keeps the value it has.
  if (leader && morphs && links != nullptr)
  {
    // The host's leader value names the leader now with it.
    links->leader = entity;
  }
  // The rider comes first and its holder second, the same order that board uses.
  context.events.raise(scripting::EventDataUU(ev::LoadUnit, entity, host));
}

// Takes the first transporter with room and returns false, changing nothing, when there is none.
bool LoadAction::board(BehaviourContext& context, uint32_t entity,
                       const std::vector<uint32_t>& candidates) const
{
  state::EntityManager& entities = context.entities;
  for (const uint32_t candidate : candidates)
  {
    auto* links = componentOf<components::ChildLinksComponent>(entities, candidate, components::ChildLinks);
    if (links == nullptr || !links->transport)
    {
      continue;
    }
    // A transporter without a spec carries one unit.
    const int32_t capacity = links->transporterSpec != nullptr ? links->transporterSpec->capacity : 1;
    int32_t aboard = 0;
    for (const components::ChildLink& link : links->links)
    {
      // Only occupied slots that are not permanent count. With a capacity of 2, one permanent
      // link, one passenger and one empty slot, the count is 1 and the unit may board.
      aboard += !link.permanent && link.entity != NO_ENTITY ? 1 : 0;
    }
    components::ChildLink* slot = freeSlot(links);
    // Both tests are needed, since the number of slots and the capacity come from different places
    // and either may run out first.
    if (aboard >= capacity || slot == nullptr)
    {
      continue;
    }
    putInto(entities, *slot, entity, candidate);
    context.events.raise(scripting::EventDataUU(ev::LoadUnit, entity, candidate));
    return true;
  }
  return false;
}

// Folds the unit into its partner, which takes over hit points, the lower quality and the victory
// point record, and then removes the unit.
void LoadAction::merge(BehaviourContext& context, uint32_t entity, uint32_t partner, float dt) const
{
  state::EntityManager& entities = context.entities;
  const auto* hits = componentOf<components::HitPointsComponent>(entities, entity, components::HitPoints);
  // Hit points are added without an upper limit here: 6 joining 4 gives 10.
  if (auto* partnerHits =
          componentOf<components::HitPointsComponent>(entities, partner, components::HitPoints);
      hits != nullptr && partnerHits != nullptr)
  {
    partnerHits->current += hits->current;
  }
  const auto* quality = componentOf<components::QualityComponent>(entities, entity, components::Quality);
  auto* partnerQuality = componentOf<components::QualityComponent>(entities, partner, components::Quality);
  // The lower quality number wins, so a partner with an equal or lower one is left alone.
  if (quality != nullptr && partnerQuality != nullptr && quality->quality < partnerQuality->quality)
  {
    partnerQuality->quality = quality->quality;
    context.events.raise(scripting::EventDataU(ev::ChangeQuality, entity));
  }
  // A partner that has not moved this turn now counts as having moved normally. Any other value is
  // kept.
  if (auto* mobility = componentOf<components::MobilityComponent>(entities, partner, components::Mobility);
      mobility != nullptr && mobility->movedThisTurn == components::MovedThisTurn::No)
  {
    mobility->movedThisTurn = components::MovedThisTurn::Normal;
  }
  auto* points =
      componentOf<components::VictoryPointsComponent>(entities, partner, components::VictoryPoints);
  if (points == nullptr)
  {
    auto made = std::make_unique<components::VictoryPointsComponent>();
    // The pointer is taken before ownership moves to the entity manager, because the unique
    // pointer is empty afterwards.
    points = made.get();
    entities.addComponent(std::move(made), partner);
  }
  if (const auto* own =
          componentOf<components::VictoryPointsComponent>(entities, entity, components::VictoryPoints))
  {
    points->mergedValue += own->value;
    // Earlier merges are carried along: a unit that had taken in 2 others adds 2 here and 1 for
    // itself below, 3 in all.
    points->mergedCount += own->mergedCount;
  }
  points->mergedCount += 1;

  // Units that rode with the merged unit are set free and look for a place of their own.
  std::vector<uint32_t> guests;
  if (auto* links = componentOf<components::ChildLinksComponent>(entities, entity, components::ChildLinks))
  {
    for (components::ChildLink& link : links->links)
    {
      // The guest must name this unit as its parent as well, so a slot whose occupant belongs
      // elsewhere is left as it is.
      if (!link.permanent && link.entity != NO_ENTITY && parentOf(entities, link.entity) == entity)
      {
        guests.push_back(link.entity);
        // Both ends are cleared before any guest is ticked; with the parent still set, a guest
        // would count as attached and could not join a host.
        parentLinkOf(entities, link.entity).parent = NO_ENTITY;
        link.entity = NO_ENTITY;
      }
    }
  }
  // Guests are gathered first and ticked afterwards, so the links are not changed by a nested load
  // while the loop above walks them.
  for (const uint32_t guest : guests)
  {
    auto* tree = componentOf<components::BehaviourTreeComponent>(entities, guest, components::BehaviourTree);
    // A guest without a behaviour tree gets a throwaway one, because tick needs a component to
    // refer to. A guest may itself merge, which leads back into this method.
    components::BehaviourTreeComponent spare;
    tick(tree != nullptr ? *tree : spare, context, guest, dt);
  }
  // Has to come last: the hit points, quality and links read above belong to this entity.
  entities.destroyEntity(entity, systems::RemovalReason::Replaced);
}

NodeStatus ReturnAndLoadAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                     uint32_t entity, float) const
{
  state::EntityManager& entities = context.entities;
  auto* links = componentOf<components::ChildLinksComponent>(entities, entity, components::ChildLinks);
  // Needs a transporter that leaves the map on unloading and holds a load order. If not, the tick
  // fails and any order stays in place.
  if (component.order == nullptr || component.order->type() != orders::Load || links == nullptr ||
      !links->transport || !links->leavesMapOnUnload)
  {
    return NodeStatus::Failed;
  }
  const uint32_t passenger = static_cast<const orders::LoadOrder&>(*component.order).cargo();
  const auto* position = componentOf<components::PositionComponent>(entities, entity, components::Position);
  // Tells the two stages apart: a passenger not yet aboard is fetched, and one aboard starts the
  // climb.
  const bool aboard = holds(links, passenger);
  components::ChildLink* slot = freeSlot(links);

  if (!aboard && slot != nullptr)
  {
    const auto* passengerPosition =
        componentOf<components::PositionComponent>(entities, passenger, components::Position);
    // A passenger carried by something else is not taken away from it.
    if (parentOf(entities, passenger) != NO_ENTITY || position == nullptr || passengerPosition == nullptr)
    {
      return NodeStatus::Failed;
    }
    // The flight aims at the centre of the passenger's hex, or at the passenger itself when it
    // stands in no hex.
    const staticmodel::Hex* hex = context.positionInfo.hexOfEntity(passenger);
    const engine::Vector2F pickUp =
        hex != nullptr ? hex->getPosition()
                       : engine::Vector2F(passengerPosition->position.x, passengerPosition->position.y);
    const engine::Vector2F here(position->position.x, position->position.y);
    // Measured on the ground plane, so the transporter's height plays no part. At exactly the
    // pick-up distance the passenger is taken in.
    if (here.distanceBetween(pickUp) > PICK_UP_DISTANCE)
    {
      // The record may still hold an earlier flight, so its progress is reset along with the new
      // path. The closest distance starts at the largest float so that any real distance is
      // smaller.
      PathFlyActionData& flight = pathFlyRecordOf(component);
      flight.closestDistance = std::numeric_limits<float>::max();
      flight.arrived = false;
      flight.currentHex = -1;
      flight.hexes.reset();
      flight.overAllowance = false;
      flight.path = std::make_unique<Path>(here, pickUp);
      flight.nodeId = -1;
      flight.phase = PathFlyActionData::TakeOff;
      flight.landAtEnd = true;
      // The order is kept, so a later tick that finds the transporter close enough can go on to
      // the pick-up.
      return NodeStatus::Succeeded;
    }
    putInto(entities, *slot, passenger, entity);
    // The climb begins on the next tick, when the passenger is found aboard.
    return NodeStatus::Running;
  }

  if (aboard && position != nullptr)
  {
    // A full request queue is asked again in the next step, so that the climb is never lost.
    const float ground =
        context.world != nullptr
            ? context.world->elevationModel().heightAt(position->position.x, position->position.y)
            : 0.0f;
    // Height is taken above the ground below: at z 12 over ground at 10, the transporter has risen
    // 2.
    if (position->position.z - ground < LIFT_HEIGHT)
    {
      // The outcome of the push need not be checked, because the request is made again on each
      // tick until the height is reached.
      context.climbRequests.push({entity, CLIMB_RATE});
      return NodeStatus::Running;
    }
    // A rate of 0 ends the climb. Until the queue accepts it the order must stay, or the
    // transporter would go on rising.
    if (!context.climbRequests.push({entity, 0.0f}))
    {
      return NodeStatus::Running;
    }
    // The stop may take effect some steps later, so the order is held until vertical speed and
    // acceleration are both practically zero.
    const auto* move = componentOf<components::MoveComponent>(entities, entity, components::Move);
    // Without motion of its own it cannot be climbing any more.
    if (move == nullptr ||
        (std::fabs(move->velocity.z) <= AT_REST && std::fabs(move->acceleration.z) <= AT_REST))
    {
      component.order.reset();
      return NodeStatus::Succeeded;
    }
    return NodeStatus::Running;
  }
  // Reached when the passenger is not aboard and no slot is free, or when it is aboard a
  // transporter without a Position.
  return NodeStatus::Failed;
}

} // namespace behaviours

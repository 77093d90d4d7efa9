/*
 * Behaviour tree steps that change how units are organised between fights: joining and separating
 * leaders, action point rolls, disruption, march fatigue, deployment, doors and removal. The ticks
 * are const, so what changes lies in the entities' components, in the turn counter and, for the
 * door wait, in the action record of the tree component. Joining and separating mirror each other:
 * both may morph the unit first, then write the leader's parent link, the unit's leader field and
 * its child slot together. The counter's phasing side ties the point rolls to the deployment step.
 * Changes are announced through events once the components have been written.
 */
#include "game/behaviours/OrganisationActions.h"

#include "game/art/ModelResource.h"
#include "game/behaviours/ActionRecords.h"
#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/GameFlowActions.h"
#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/Die.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gameui/EventLogView.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/LeaderOrders.h"
#include "game/orders/PlayerManager.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/state/EntityTree.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <limits>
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
using logic::sideOf;
namespace ev = scripting::events;

// The door animation time of the entity's own model, or of the first permanent child's model that has
// one; negative when no model is found at all.
float doorTime(const state::EntityManager& entities, uint32_t id)
{
  // Sets found but never clears it, so after several calls it tells whether at least one of the
  // owners had a model. The returned 0 alone cannot tell a missing model from a door without
  // length.
  const auto modelTime = [&](uint32_t owner, bool& found)
  {
    const auto* draw = componentOf<components::ModelDrawComponent>(entities, owner, components::ModelDraw);
    if (draw == nullptr || draw->modelResource == nullptr)
    {
      return 0.0f;
    }
    found = true;
    return draw->modelResource->modelSpec().getDoorOpenDuration();
  };
  bool found = false;
  const float own = modelTime(id, found);
  // The entity's own model settles the matter even when its door time is 0; the children are asked
  // only if it has no model.
  if (found)
  {
    return own;
  }
  if (const auto* links = componentOf<components::ChildLinksComponent>(entities, id, components::ChildLinks))
  {
    for (const components::ChildLink& link : links->links)
    {
      if (!link.permanent)
      {
        continue;
      }
      const float time = modelTime(link.entity, found);
      // A child whose model has no door length is passed over, yet it has set found. With children
      // of 0 and 1.5 the result is 1.5, with only the first it is 0, and with no model among them
      // it is -1.
      if (time > std::numeric_limits<float>::epsilon())
      {
        return time;
      }
    }
  }
  return found ? 0.0f : -1.0f;
}

} // namespace

// Tells an attack fired by another entity than the one under orders, taken as the turret, from one
// the unit fires itself. turret_ says which of the two cases succeeds, so one class serves both
// branches of a tree. Without a ranged attack order both variants fail, so one failing does not
// prove that the other would succeed.
NodeStatus AttackingWithTurretCondition::tick(components::BehaviourTreeComponent& component,
                                              BehaviourContext&, uint32_t, float) const
{
  if (component.order == nullptr || component.order->type() != orders::RangedAttack)
  {
    return NodeStatus::Failed;
  }
  const auto& attack = static_cast<const orders::RangedAttackOrder&>(*component.order);
  const bool turret = attack.firingEntity() != attack.entity();
  return turret == turret_ ? NodeStatus::Succeeded : NodeStatus::Failed;
}

// The event follows the destruction, so a listener gets the id of an entity that has already been
// handed over for removal and should not count on its components.
NodeStatus LeaveGameAction::tick(components::BehaviourTreeComponent&, BehaviourContext& context,
                                 uint32_t entity, float) const
{
  context.entities.destroyEntity(entity, systems::RemovalReason::Retired);
  context.events.raise(scripting::EventDataU(ev::EntityRemoved, entity));
  return NodeStatus::Succeeded;
}

// Succeeds once for each time the entity was marked: the erase that tests for the mark also uses
// it up. A second tick fails until the entity is put under mark_ again, and the marks of other
// entities stay as they are.
NodeStatus ScriptCondition::tick(components::BehaviourTreeComponent&, BehaviourContext& context,
                                 uint32_t entity, float) const
{
  const auto mark = context.entityMarks.find(mark_);
  if (mark == context.entityMarks.end() || mark->second.erase(entity) == 0)
  {
    return NodeStatus::Failed;
  }
  return NodeStatus::Succeeded;
}

void PointsDeterminationAction::collectEvents(std::set<int32_t>& events) const
{
  events.insert(ev::StartGame);
  events.insert(ev::StartTurn);
}

// Gives each action point pool of the side its own roll and returns whether there was such a pool.
// The new value replaces the old one, so unspent points are not carried over. loggedSide goes into
// the log line only and has no part in choosing the pools.
bool PointsDeterminationAction::rollSide(BehaviourContext& context, uint32_t side, uint32_t loggedSide) const
{
  bool rolled = false;
  for (const auto& entry : context.entities.componentMap(components::ActionPoints))
  {
    auto* points = static_cast<components::ActionPointsComponent*>(entry.second.get());
    if (points->side != side)
    {
      continue;
    }
    const int roll = die_.rollD3();
    // The values are unsigned, so the comparison keeps a large deduction from wrapping round. With
    // 5 per turn, a deduction of 2 and a roll of 3, base is 3 and 6 points are available; with a
    // deduction of 7, base is 0 and the roll alone counts.
    const uint32_t base = points->perTurn > points->deduction ? points->perTurn - points->deduction : 0;
    points->available = base + static_cast<uint32_t>(roll);
    logger_log(LOG_LEVEL_INFO, "Side %u, Rolled: %d, Available Action Points: %d", loggedSide, roll,
               static_cast<int>(points->available));
    if (eventLog_ != nullptr)
    {
      eventLog_->logActionPoints(static_cast<int32_t>(base), roll);
    }
    rolled = true;
  }
  return rolled;
}

// Rolls for the phasing side. NotApplicable covers a missing turn counter, a game without action
// point pools and a side that owns none, so a tree can tell "nothing to roll" from a roll made.
NodeStatus PointsDeterminationAction::tick(components::BehaviourTreeComponent&, BehaviourContext& context,
                                           uint32_t, float) const
{
  const components::TurnCounterComponent* counter = findTurnCounter(context.entities);
  if (counter == nullptr || context.entities.componentMap(components::ActionPoints).empty())
  {
    return NodeStatus::NotApplicable;
  }
  return rollSide(context, counter->phasingSide, counter->phasingSide) ? NodeStatus::Succeeded
                                                                       : NodeStatus::NotApplicable;
}

// Rolls for the first side when the game starts; other events leave the points alone. The event's
// type is checked before anything is written, because collectEvents also subscribes to the start
// of a turn.
void PointsDeterminationAction::handleEvent(const scripting::EventData* event,
                                            components::BehaviourTreeComponent&, BehaviourContext& context,
                                            uint32_t) const
{
  const components::TurnCounterComponent* counter = findTurnCounter(context.entities);
  if (event == nullptr || event->event != ev::StartGame || counter == nullptr)
  {
    return;
  }
  rollSide(context, counter->firstSide, counter->phasingSide);
}

// Attaches a leader to a unit, either from a Join order, which names both, or by choice for a
// computer side's leader without an order. An order of another type is left untouched. Cases with
// nothing to join also return Succeeded, so success does not prove that a link was made.
NodeStatus JoinAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                            uint32_t entity, float dt) const
{
  state::EntityManager& entities = context.entities;
  if (entities.getComponent(entity, components::BehaviourTree) == nullptr)
  {
    return NodeStatus::Succeeded;
  }
  uint32_t unit = NO_ENTITY;
  uint32_t leader = NO_ENTITY;
  if (component.order != nullptr)
  {
    if (component.order->type() != orders::Join)
    {
      return NodeStatus::Succeeded;
    }
    // Both ids are copied out here because the order is destroyed at the end of the tick. The
    // leader is the order's entity, which need not be the entity being ticked.
    unit = static_cast<const orders::JoinOrder&>(*component.order).joinedUnit();
    leader = component.order->entity();
  }
  else
  {
    // A computer side's leader joins by itself the first unit in its hex that is not artillery.
    const uint32_t side = sideOf(entities, entity);
    if (!isLeader(entities, entity) || side == NO_ENTITY || players_ == nullptr || !players_->isAISide(side))
    {
      return NodeStatus::Succeeded;
    }
    std::vector<uint32_t> candidates;
    context.positionInfo.entitiesInHex(context.positionInfo.hexIndexOfEntity(entity),
                                       components::componentBit(components::Allegiance) |
                                           components::componentBit(components::BehaviourTree) |
                                           components::componentBit(components::NapoleonicDefence) |
                                           components::componentBit(components::MoralePoints),
                                       candidates);
    for (uint32_t candidate : candidates)
    {
      if (candidate == entity || sideOf(entities, candidate) != side)
      {
        continue;
      }
      // The troop type looked up is that of the unit held so far, not of the new candidate: a held
      // battery gives way to the next candidate, anything else stays. Battery, infantry, cavalry
      // yields the infantry; with two batteries and nothing else the second one is kept.
      const auto* defence =
          componentOf<components::NapoleonicDefenceComponent>(entities, unit, components::NapoleonicDefence);
      if (unit == NO_ENTITY ||
          (defence != nullptr && defence->troopType == staticmodel::NapoleonicTroopType::Artillery))
      {
        unit = candidate;
      }
    }
    leader = entity;
  }
  if (unit == NO_ENTITY || leader == NO_ENTITY)
  {
    return NodeStatus::Succeeded;
  }

  // The morph is skipped when the unit already has the blueprint of its leader variant. It must
  // come before the search for a slot, since the new form's child links decide whether there is a
  // place for the leader.
  if (context.entityInfo != nullptr &&
      entities.blueprintOf(unit) != context.entityInfo->leaderVariantBlueprint(unit))
  {
    morphOnce(morph_, components::MorphTo::WithLeader, component, context, unit, dt);
  }
  // Looked up only after the morph, which can replace the unit's components; a pointer taken
  // earlier could be left dangling.
  auto* links = componentOf<components::ChildLinksComponent>(entities, unit, components::ChildLinks);
  components::ChildLink* slot = nullptr;
  for (std::size_t i = 0; links != nullptr && slot == nullptr && i < links->links.size(); ++i)
  {
    if (!links->links[i].permanent && links->links[i].entity == NO_ENTITY)
    {
      slot = &links->links[i];
    }
  }
  // The leader is linked only into a slot that holds him: linked to a unit with none (a battery's links
  // are all its guns), he would be drawn nowhere, never selectable again, and left behind when the unit
  // is destroyed. The order is done all the same, so that the leader does not stay acting until the
  // duration limit cuts it off.
  if (slot != nullptr)
  {
    // These three writes belong together: the leader knows his unit, the unit its leader, and the
    // slot whom it holds. UnjoinAction clears the same three, and the event follows when all
    // agree.
    parentLinkOf(entities, leader).parent = unit;
    links->leader = leader;
    slot->entity = leader;
    context.events.raise(scripting::EventDataUU(ev::Join, leader, unit));
  }
  if (component.order != nullptr && component.order->type() == orders::Join)
  {
    component.order.reset();
  }
  return NodeStatus::Succeeded;
}

// Works from either end: ticked for a leader it finds the unit through his parent link, ticked for
// a unit it finds the leader through the child links. Both ids end up set or the pair counts as
// not joined. An Unjoin order is dropped in either case, while other orders stay.
NodeStatus UnjoinAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                              uint32_t entity, float dt) const
{
  state::EntityManager& entities = context.entities;
  uint32_t unit = NO_ENTITY;
  uint32_t leader = NO_ENTITY;
  if (isLeader(entities, entity))
  {
    const auto* parent =
        componentOf<components::ParentLinkComponent>(entities, entity, components::ParentLink);
    unit = parent != nullptr ? parent->parent : NO_ENTITY;
    leader = unit != NO_ENTITY ? entity : NO_ENTITY;
  }
  else
  {
    const auto* links =
        componentOf<components::ChildLinksComponent>(entities, entity, components::ChildLinks);
    leader = links != nullptr ? links->leader : NO_ENTITY;
    unit = leader != NO_ENTITY ? entity : NO_ENTITY;
  }
  const bool unjoinOrder = component.order != nullptr && component.order->type() == orders::Unjoin;
  // Neither a joined leader nor a unit with one: nothing to separate.
  if (unit == NO_ENTITY || leader == NO_ENTITY)
  {
    if (unjoinOrder)
    {
      component.order.reset();
    }
    return NodeStatus::Succeeded;
  }
  // The unit changes form while the leader is still linked, and the links are cleared afterwards
  // on whatever components the new form has. Both ids were fixed beforehand, so the morph cannot
  // alter who is separated.
  if (context.entityInfo != nullptr &&
      context.entityInfo->withoutLeaderBlueprint(unit) != entities.blueprintOf(unit))
  {
    morphOnce(morph_, components::MorphTo::WithoutLeader, component, context, unit, dt);
  }
  if (auto* links = componentOf<components::ChildLinksComponent>(entities, unit, components::ChildLinks))
  {
    links->leader = NO_ENTITY;
    // The slot itself stays in the list and is only emptied, which is what lets a later join find
    // it again. Permanent links are never touched.
    for (components::ChildLink& link : links->links)
    {
      if (!link.permanent && link.entity == leader)
      {
        link.entity = NO_ENTITY;
      }
    }
  }
  parentLinkOf(entities, leader).parent = NO_ENTITY;
  context.events.raise(scripting::EventDataUU(ev::Unjoin, leader, unit));
  if (unjoinOrder)
  {
    component.order.reset();
  }
  return NodeStatus::Succeeded;
}

// Disrupts units with a single morale point by taking it to 0 while full stays 1. Units with a
// larger full value, such as 1 of 3, are left alone, and a unit already at 0 of 1 raises no second
// event.
NodeStatus GoDisruptedAction::tick(components::BehaviourTreeComponent&, BehaviourContext& context,
                                   uint32_t entity, float) const
{
  auto* morale =
      componentOf<components::MoralePointsComponent>(context.entities, entity, components::MoralePoints);
  if (morale == nullptr)
  {
    // A unit without morale points gets them here only if it stands on the map for a side and the
    // mod lets units become disrupted. It starts at 1 of 1, so the test below disrupts it in the
    // same tick.
    if (!context.entities.hasAllComponents(entity, components::componentBit(components::Position) |
                                                       components::componentBit(components::Allegiance)) ||
        !mod_.unitsBecomeDisrupted())
    {
      return NodeStatus::Succeeded;
    }
    auto made = std::make_unique<components::MoralePointsComponent>();
    made->current = 1;
    made->full = 1;
    // The raw pointer has to be taken before the move, which leaves made empty.
    morale = made.get();
    context.entities.addComponent(std::move(made), entity);
  }
  if (morale->current == 1 && morale->full == 1)
  {
    morale->current = 0;
    context.events.raise(scripting::EventDataU(ev::ChangeMorale, entity));
  }
  return NodeStatus::Succeeded;
}

void PostForceMarchRollAction::tellEventLog(uint32_t entity, int roll) const
{
  if (eventLog_ != nullptr)
  {
    eventLog_->logPostMarchFatigue(entity, roll);
  }
}

// Rolls for fatigue after a forced march: 1 to 3 costs nothing and returns NotApplicable, 4 to 6
// costs one morale point and returns Succeeded. A unit that did not force march also returns
// Succeeded, but without a roll or a log entry.
NodeStatus PostForceMarchRollAction::tick(components::BehaviourTreeComponent&, BehaviourContext& context,
                                          uint32_t entity, float) const
{
  auto* mobility = componentOf<components::MobilityComponent>(context.entities, entity, components::Mobility);
  auto* morale =
      componentOf<components::MoralePointsComponent>(context.entities, entity, components::MoralePoints);
  if (mobility == nullptr || morale == nullptr)
  {
    return NodeStatus::Failed;
  }
  if (!mobility->forceMarched)
  {
    return NodeStatus::Succeeded;
  }
  const int roll = die_.rollD6();
  logger_log(LOG_LEVEL_INFO, "PostForceMarchRoll: Entity %u, rolls: %d, entity will %sbe depleted", entity,
             roll, roll > 3 ? "" : "not ");
  if (roll <= 3)
  {
    tellEventLog(entity, roll);
    return NodeStatus::NotApplicable;
  }
  // Raising the unsigned value to at least 1 before subtracting keeps 0 from wrapping to a huge
  // number. So 3 becomes 2 and the unit takes a hit, while 1 and 0 both end at 0 and the unit is
  // destroyed with its tree.
  morale->current = std::max(morale->current, 1u) - 1;
  if (morale->current > 0)
  {
    const engine::Vector3F at = context.positionInfo.positionOf(entity);
    context.events.raise(scripting::EventDataHit(NO_ENTITY, entity, "", 3, 0, 0, at.x, at.y, at.z, 1, -1));
  }
  else
  {
    state::destroyEntityTree(entity, NO_ENTITY, context.entities, context.events, false);
  }
  tellEventLog(entity, roll);
  return NodeStatus::Succeeded;
}

// Moves the counter's deploymentPhase from 0 to 1 when a side has units to set up, and from 1 to 2
// when a computer player takes over a deployment already entered. Only entering returns Succeeded;
// ending one returns NotApplicable, like the cases where nothing is done.
NodeStatus PreGameDeploymentAction::tick(components::BehaviourTreeComponent&, BehaviourContext& context,
                                         uint32_t, float) const
{
  components::TurnCounterComponent* counter = findTurnCounter(context.entities);
  if (players_ == nullptr || counter == nullptr)
  {
    return NodeStatus::NotApplicable;
  }
  const uint32_t phasing = counter->phasingSide;
  // In a network game every machine follows the phasing side into its deployment, as that side's
  // own machine enters it: the peers then list the set-up orders its steps bring, count the same
  // action steps and wait for the same end of the deployment (its EndTurn order) before play starts.
  const uint32_t deploying = players_->isNetworkGame() ? phasing : players_->localSide();
  // A computer player is offered nothing to end a deployment with outside a network game (no EndTurn
  // in the set-up stage, and play starts only once the deployment has ended), so it never enters one
  // and one entered for its side before it took over is ended here, as the deployment panel ends a
  // player's; the game then starts in the same tick.
  const bool computerPlays =
      !players_->isNetworkGame() && (players_->isAISide(phasing) || players_->hasTestAIPlayer(phasing));
  if (counter->state == 0 && counter->deploymentPhase == 1 && computerPlays)
  {
    logger_log(LOG_LEVEL_INFO, "Ending Deployment Phase");
    counter->deploymentPhase = 2;
    return NodeStatus::NotApplicable;
  }
  // Outside a network game only the local side's own phase passes: with local side 1 and phasing
  // side 0 nothing is entered. In a network game the two sides compared are the same by
  // construction, so that test never stops a peer.
  if (counter->state != 0 || counter->deploymentPhase != 0 || phasing != deploying || computerPlays)
  {
    return NodeStatus::NotApplicable;
  }
  // One unit of the side due in turn 0 is enough. Without one the phase stays at 0, so no
  // deployment is entered and a later tick looks again.
  for (const auto& [id, component] : context.entities.componentMap(components::Deployment))
  {
    if (static_cast<const components::DeploymentComponent*>(component.get())->turn == 0 &&
        sideOf(context.entities, id) == deploying)
    {
      counter->deploymentEntered = true;
      counter->deploymentPhase = 1;
      context.events.raise(scripting::EventDataU(ev::EnterDeployment, deploying));
      return NodeStatus::Succeeded;
    }
  }
  return NodeStatus::NotApplicable;
}

// The first tick changes the door state and starts the wait, later ticks only count it down. The
// remaining time lives in the component's action record, so one const node can serve many
// entities. A door that may not open, or is already shut when closing, gives Succeeded so that the
// tree goes on.
NodeStatus DoorOpenCloseAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                     uint32_t entity, float dt) const
{
  auto& data = actionRecord<DoorOpenCloseActionData>(component, DoorOpenClose);
  // Time left means the door is already moving, so the checks and the event below are not
  // repeated. When the count runs out, the record is at or below zero and the next tick starts a
  // new movement.
  if (data.remaining > std::numeric_limits<float>::epsilon())
  {
    data.remaining -= dt;
    return data.remaining > std::numeric_limits<float>::epsilon() ? NodeStatus::Running
                                                                  : NodeStatus::Succeeded;
  }
  state::EntityManager& entities = context.entities;
  auto* links = componentOf<components::ChildLinksComponent>(entities, entity, components::ChildLinks);
  if (open_)
  {
    const auto* facing = componentOf<components::FacingComponent>(entities, entity, components::Facing);
    const staticmodel::Hex* hex = context.positionInfo.hexOfEntity(entity);
    if (facing == nullptr || hex == nullptr)
    {
      return NodeStatus::Succeeded;
    }
    const int32_t direction = gamerules::facingFromVector(facing->direction);
    const staticmodel::Hex* next = hex->getNeighbour(direction);
    // The terrain that counts is two hexes ahead in the facing direction, not the adjacent one. If
    // either hex lies off the map, ahead is null and the door stays shut.
    const staticmodel::Hex* ahead = next != nullptr ? next->getNeighbour(direction) : nullptr;
    // The door opens only towards open ground or a beach.
    if (ahead == nullptr || ahead->getTerrainId() >= 2)
    {
      return NodeStatus::Succeeded;
    }
  }
  else if (links != nullptr && !links->doorsOpen)
  {
    return NodeStatus::Succeeded;
  }
  if (links != nullptr)
  {
    // Set when the movement starts, not when it ends, so during the wait the flag already shows
    // the state being moved to. An entity without child links has no flag, but its event is still
    // raised.
    links->doorsOpen = open_;
  }
  context.events.raise(scripting::EventDataU(ev::DoorOpenClose, entity));
  const float time = doorTime(entities, entity);
  // A door without an animation length is done at once; waiting for no time would open it again
  // on every step.
  if (time <= std::numeric_limits<float>::epsilon())
  {
    return NodeStatus::Succeeded;
  }
  // A door time of 0.5 gives a wait of 5. This tick takes nothing off it; with a dt of 2 the
  // following ticks leave 3, then 1, then -1, and the third of them returns Succeeded.
  data.remaining = time * 10.0f;
  return NodeStatus::Running;
}

} // namespace behaviours

/*
 * Decides whether a unit that attacked in close combat follows into the fought-over hex, falls
 * back along its charge path or stays. Events only write to the unit's record: a close combat
 * stores its outcome, and a rout of the charge's target may set an advance path directly. A tick
 * that finds a stored outcome turns it into a path at most, and a later tick hands that path to
 * the unit's path-move record, which does the walking. The replay system supplies the charge path
 * for a recoil, so it must still hold this unit's charge when the outcome is processed.
 */
#include "game/behaviours/AdvanceOrRecoilAction.h"

#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/QualityComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/MovementAbility.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/ChargeOrder.h"
#include "game/replay/ReplaySystem.h"
#include "game/scripting/EventData.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <algorithm>

namespace behaviours
{

using components::ComponentType;
using logic::componentOf;
using logic::isLeader;
using logic::sideOf;

namespace
{

// Hit points above zero, or none kept at all.
bool standing(const state::EntityManager& store, uint32_t unit)
{
  const auto* hitPoints = componentOf<components::HitPointsComponent>(store, unit, components::HitPoints);
  return hitPoints == nullptr || hitPoints->current > 0;
}

// A unit of another side that can still fight: not a leader and not destroyed.
bool liveEnemy(const state::EntityManager& store, uint32_t unit, uint32_t side)
{
  const uint32_t theirs = sideOf(store, unit);
  // A unit without a side is nobody's enemy here.
  return theirs != components::AllegianceComponent::NO_SIDE && theirs != side && !isLeader(store, unit) &&
         standing(store, unit);
}

// Some unit with all the components of the mask in a hex next to the hex passes the test.
template <typename Test>
bool anyAround(BehaviourContext& context, const staticmodel::Hex* hex, uint64_t mask, Test test)
{
  if (hex == nullptr)
  {
    return false;
  }
  std::vector<uint32_t> around;
  context.positionInfo.entitiesAroundHex(hex, mask, around);
  return std::any_of(around.begin(), around.end(), test);
}

// The unit's terrain allows the step from one hex into the other.
bool mayStep(BehaviourContext& context, uint32_t unit, int32_t from, int32_t to)
{
  const state::EntityManager& store = context.entities;
  const auto* mobility = componentOf<components::MobilityComponent>(store, unit, components::Mobility);
  const auto* obstruction =
      componentOf<components::ObstructionComponent>(store, unit, components::Obstruction);
  // Whatever the step test needs is checked first; if anything is missing, the answer is that the
  // unit may not step.
  if (mobility == nullptr || mobility->movementAbility == nullptr || obstruction == nullptr ||
      context.world == nullptr || context.world->hexAt(from) == nullptr ||
      context.world->hexAt(to) == nullptr)
  {
    return false;
  }
  const gamerules::StepResult step = mobility->movementAbility->terrainStepResult(
      obstruction->interpenetrationType, from, to, *context.world, obstruction->neighbourMask != 0,
      componentOf<components::ChildLinksComponent>(store, unit, components::ChildLinks));
  // Having to stop on entering is no obstacle, as the callers ask about a single step.
  return step == gamerules::StepResult::Enter || step == gamerules::StepResult::EnterAndStop;
}

// Hands the hexes to the unit's path-move record, which walks them from the next tick.
void handOver(components::BehaviourTreeComponent& component, std::vector<int32_t>& hexes)
{
  // The list is emptied once the path is assigned, so a caller that still needs the hexes must
  // copy them beforehand.
  PathMoveActionData& record = pathMoveRecordOf(component);
  record.assignPath(hexes);
  record.overAllowance = false;
  // processOutcome takes a path with a value other than -1 here for a rout, so an advance or
  // recoil must carry -1.
  record.turnFactorEntity = -1;
  hexes.clear();
}

} // namespace

// Names the two events that handleEvent acts on; a new branch there needs its event added here.
void AdvanceOrRecoilAction::collectEvents(std::set<int32_t>& events) const
{
  events.insert(scripting::events::CloseCombat);
  events.insert(scripting::events::AutoRout);
}

// Marks the unit's next fight as struck without a charge. It must be called before the
// close-combat event arrives, which consumes the mark. The record is made here if needed, so that
// the mark is not lost on a unit's first fight.
void noteStruckFromPlace(components::BehaviourTreeComponent& component)
{
  std::unique_ptr<NodeData>& slot = component.actionData[AdvanceOrRecoil];
  if (slot == nullptr)
  {
    slot = std::make_unique<AdvanceOrRecoilActionData>();
  }
  static_cast<AdvanceOrRecoilActionData&>(*slot).struckFromPlace = true;
}

void AdvanceOrRecoilAction::handleEvent(const scripting::EventData* event,
                                        components::BehaviourTreeComponent& component,
                                        BehaviourContext& context, uint32_t entity) const
{
  if (event == nullptr)
  {
    return;
  }
  // The signature is tested along with the event number because it vouches for the type that the
  // cast below relies on.
  if (event->event == scripting::events::CloseCombat &&
      event->recordSignature() == scripting::signatureCloseCombat)
  {
    const auto& combat = static_cast<const scripting::EventDataCloseCombat&>(*event);
    // Only the attacker advances or recoils. Returning here also leaves a defender's own
    // struckFromPlace mark untouched.
    if (combat.attackerID != entity)
    {
      return;
    }
    std::unique_ptr<NodeData>& slot = component.actionData[AdvanceOrRecoil];
    if (slot == nullptr)
    {
      slot = std::make_unique<AdvanceOrRecoilActionData>();
    }
    auto& record = static_cast<AdvanceOrRecoilActionData&>(*slot);
    record.combatHex = combat.hexIndex;
    // A value other than -1 is what tells tick that an outcome is waiting. A second fight before
    // that tick overwrites the first.
    record.combatAttacker = static_cast<int32_t>(combat.attackerID);
    record.combatDefender = static_cast<int32_t>(combat.defenderID);
    // The mark moves into this outcome and is then reset, so it counts for one fight only.
    record.combatFromPlace = record.struckFromPlace;
    record.struckFromPlace = false;
    record.combatRetreat = combat.retreat;
    record.combatHits = combat.hits;
  }
  else if (event->event == scripting::events::AutoRout && event->recordSignature() == scripting::signatureUUI)
  {
    const auto& rout = static_cast<const scripting::EventDataUUI&>(*event);
    if (rout.arg0 == entity)
    {
      onRout(component, context, entity, rout.arg1, rout.arg2);
    }
  }
}

// Sets a two-hex advance path for a charger whose target has routed. The path starts at the
// charge's destination, not at the unit's present hex: a charge ending in hex 40 against a
// defender in hex 41 gives {40, 41}. Nothing is set if another enemy threatens the destination,
// the hex is still held or the terrain forbids the step.
void AdvanceOrRecoilAction::onRout(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                   uint32_t entity, uint32_t defender, int32_t hex) const
{
  const state::EntityManager& store = context.entities;
  // The null test must precede the type test, and the type test makes the cast to ChargeOrder
  // below valid.
  if (!store.hasAllComponents(entity, components::componentBit(components::Allegiance) |
                                          components::componentBit(components::Mobility) |
                                          components::componentBit(components::Obstruction)) ||
      component.order == nullptr || component.order->type() != orders::Charge || context.world == nullptr)
  {
    return;
  }
  const auto& charge = static_cast<const orders::ChargeOrder&>(*component.order);
  // The rout of a unit other than the charge's target is no reason to advance.
  if (charge.targetEntity() != defender)
  {
    return;
  }
  const int32_t destination = charge.destinationHex();
  const uint32_t side = sideOf(store, entity);
  const uint64_t unitMask = components::componentBit(components::Allegiance) |
                            components::componentBit(components::NapoleonicDefence);
  // A fresh enemy beside the charge's end holds the attacker where it is.
  const bool threatened =
      anyAround(context, context.world->hexAt(destination), unitMask,
                [&](uint32_t unit)
                {
                  // An enemy already following a path is no threat. One without a behaviour tree
                  // cannot be on a path, so it counts.
                  const auto* tree =
                      componentOf<components::BehaviourTreeComponent>(store, unit, components::BehaviourTree);
                  return liveEnemy(store, unit, side) && (tree == nullptr || !isFollowingPath(*tree));
                });
  if (threatened)
  {
    return;
  }
  std::vector<uint32_t> inHex;
  context.positionInfo.entitiesInHex(hex, unitMask, inHex);
  // Hit points are not asked about here, so a unit of another side holds the hex even at zero;
  // leaders do not hold it.
  const bool held =
      std::any_of(inHex.begin(), inHex.end(),
                  [&](uint32_t unit) { return sideOf(store, unit) != side && !isLeader(store, unit); });
  if (!held && mayStep(context, entity, destination, hex))
  {
    std::unique_ptr<NodeData>& slot = component.actionData[AdvanceOrRecoil];
    if (slot == nullptr)
    {
      slot = std::make_unique<AdvanceOrRecoilActionData>();
    }
    static_cast<AdvanceOrRecoilActionData&>(*slot).advancePath = {destination, hex};
  }
}

// Works in two stages. A waiting outcome is processed first and gives Running, so that the path it
// produced is taken up on a later tick. A stored path is then handed over and gives Succeeded,
// with a recoil going before an advance. With nothing to do, or no need to recoil, the result is
// Failed.
NodeStatus AdvanceOrRecoilAction::tick(components::BehaviourTreeComponent& component,
                                       BehaviourContext& context, uint32_t entity, float) const
{
  const auto found = component.actionData.find(AdvanceOrRecoil);
  if (found == component.actionData.end() || found->second == nullptr)
  {
    return NodeStatus::Failed;
  }
  auto& record = static_cast<AdvanceOrRecoilActionData&>(*found->second);
  if (record.combatAttacker != -1)
  {
    processOutcome(component, context, entity, record);
    // Cleared whether or not a path came out of it, so that one fight is judged once.
    record.clearOutcome();
    return NodeStatus::Running;
  }

  const state::EntityManager& store = context.entities;
  const uint32_t side = sideOf(store, entity);
  if (!record.recoilPath.empty())
  {
    const staticmodel::Hex* hex = context.positionInfo.hexOfEntity(entity);
    // The situation may have changed since the path was built, so the need is tested again: the
    // unit must be on the map, not yet at the path's last hex, and have a live enemy beside it.
    // The mask 0 demands no particular components.
    const bool pressed =
        side != components::AllegianceComponent::NO_SIDE && hex != nullptr &&
        hex->getIndex() != record.recoilPath.back() &&
        anyAround(context, hex, 0, [&](uint32_t unit) { return liveEnemy(store, unit, side); });
    // The path stays in the record, so a later tick can test it again.
    if (!pressed)
    {
      return NodeStatus::Failed;
    }
    handOver(component, record.recoilPath);
    return NodeStatus::Succeeded;
  }
  if (!record.advancePath.empty())
  {
    // Copied because handOver empties the record's list, while the loop below still needs the
    // hexes.
    const std::vector<int32_t> hexes = record.advancePath;
    handOver(component, record.advancePath);
    if (side != components::AllegianceComponent::NO_SIDE)
    {
      PathMoveActionData& move = pathMoveRecordOf(component);
      move.warnEntities.clear();
      // Starts at 1 because the first hex is the one the advance starts from.
      for (size_t i = 1; i < hexes.size(); ++i)
      {
        std::vector<uint32_t> units;
        context.positionInfo.entitiesInHex(hexes[i],
                                           components::componentBit(components::Allegiance) |
                                               components::componentBit(components::Obstruction),
                                           units);
        for (uint32_t unit : units)
        {
          const auto* parent =
              componentOf<components::ParentLinkComponent>(store, unit, components::ParentLink);
          // Units attached to a parent are left out, so only free-standing units of other sides
          // enter the list.
          if (sideOf(store, unit) != side && (parent == nullptr || parent->parent == state::NO_ENTITY))
          {
            move.warnEntities.insert(unit);
          }
        }
      }
    }
    return NodeStatus::Succeeded;
  }
  return NodeStatus::Failed;
}

// Sorts the outcome into advance, recoil or stay. The attacker has won if the defender is routing,
// or is dead and the hits reach the retreat value: 3 hits against 2 win, 1 against 2 does not. A
// winner advances if the hex is free and the terrain allows it; if the hex is blocked, it recoils
// only under pressure from another enemy. In the remaining cases it recoils if it stands next to
// the fought-over hex.
void AdvanceOrRecoilAction::processOutcome(components::BehaviourTreeComponent&, BehaviourContext& context,
                                           uint32_t entity, AdvanceOrRecoilActionData& record) const
{
  const state::EntityManager& store = context.entities;
  const uint32_t side = sideOf(store, entity);
  const auto* hitPoints = componentOf<components::HitPointsComponent>(store, entity, components::HitPoints);
  // The component test must come before hitPoints is read, since the pointer is null without that
  // component. A side is itself an entity, and it must still have its Side component.
  if (!store.hasAllComponents(entity, components::componentBit(components::Position) |
                                          components::componentBit(components::Allegiance) |
                                          components::componentBit(components::Mobility) |
                                          components::componentBit(components::Obstruction) |
                                          components::componentBit(components::HitPoints)) ||
      store.getComponent(side, components::Side) == nullptr || hitPoints->current == 0)
  {
    return;
  }
  // Paths left by an earlier fight or set by onRout give way to this outcome.
  record.recoilPath.clear();
  record.advancePath.clear();

  const auto defender = static_cast<uint32_t>(record.combatDefender);
  const auto* defenderPoints =
      componentOf<components::HitPointsComponent>(store, defender, components::HitPoints);
  // A defender without hit points counts as dead here, whereas standing() would accept it.
  const bool alive = defenderPoints != nullptr && defenderPoints->current >= 1;
  const auto* defenderTree =
      componentOf<components::BehaviourTreeComponent>(store, defender, components::BehaviourTree);
  const PathMoveActionData* defenderMove =
      defenderTree != nullptr ? findPathMoveRecord(*defenderTree) : nullptr;
  // Merely moving is not routing: the path must also carry a turnFactorEntity, which handOver
  // resets to -1 for advances and recoils.
  const bool routing = alive && defenderMove != nullptr && defenderMove->path != nullptr &&
                       defenderMove->turnFactorEntity != -1;
  const staticmodel::Hex* own = context.positionInfo.hexOfEntity(entity);
  const int32_t ownIndex = own != nullptr ? own->getIndex() : -1;
  const int32_t fightHex = record.combatHex;
  // A fight from where the attacker stands came along no charge path: there is nothing to fall back
  // along, and the last charge remembered is another unit's.
  const bool fromPlace = record.combatFromPlace;

  if (routing || (!alive && record.combatHits >= record.combatRetreat))
  {
    std::vector<uint32_t> there;
    context.positionInfo.entitiesInHex(fightHex,
                                       components::componentBit(components::Allegiance) |
                                           components::componentBit(components::Obstruction),
                                       there);
    const bool blocked = std::any_of(
        there.begin(), there.end(),
        [&](uint32_t unit)
        {
          // The routing defender may still be in the hex while it leaves, so it does not block; a
          // dead one is already ruled out by standing().
          if (sideOf(store, unit) == side || !standing(store, unit) || (routing && unit == defender))
          {
            return false;
          }
          // Only a verdict of 2 lets the attacker ignore the unit. Without combat info the verdict
          // is 0, so every standing unit of another side blocks.
          const int32_t verdict =
              context.combatInfo != nullptr ? context.combatInfo->closeCombatReaction(unit, entity, own) : 0;
          return verdict != 2;
        });
    if (blocked)
    {
      const bool pressed = anyAround(context, own,
                                     components::componentBit(components::Allegiance) |
                                         components::componentBit(components::Obstruction),
                                     [&](uint32_t unit)
                                     {
                                       // The defender is left out, as its own presence must not
                                       // drive the winner back.
                                       return unit != defender && sideOf(store, unit) != side &&
                                              !isLeader(store, unit) && standing(store, unit);
                                     });
      if (recoil_ && !fromPlace && pressed)
      {
        buildRecoilPath(context, entity, record);
      }
    }
    else if (mayStep(context, entity, ownIndex, fightHex))
    {
      // The path includes the starting hex: a unit in hex 12 that fought over hex 13 gets {12,
      // 13}.
      record.advancePath = {ownIndex, fightHex};
    }
    return;
  }
  const staticmodel::Hex* fight = context.world != nullptr ? context.world->hexAt(fightHex) : nullptr;
  // At distance 0 the unit is already in the fought-over hex, and at 2 or more it is no longer at
  // the fight; either way it stays. Enemies nearby are not checked here, because tick does so
  // before the move.
  if (recoil_ && !fromPlace && own != nullptr && fight != nullptr && own->distanceTo(fight) == 1)
  {
    buildRecoilPath(context, entity, record);
  }
}

// Retraces the last charge backwards from its end. For a charge along {5, 6, 7, 8} with hex 7 held
// and hex 6 free, the recoil path is {8, 7, 6}. If every hex behind is held, the path runs back to
// the charge's first hex.
void AdvanceOrRecoilAction::buildRecoilPath(BehaviourContext& context, uint32_t entity,
                                            AdvanceOrRecoilActionData& record) const
{
  if (context.replaySystem == nullptr)
  {
    return;
  }
  const uint32_t charger = context.replaySystem->attackMoveUnit();
  // The replay system is asked for one charge path, so the path may be used only if that charge
  // was this unit's own.
  if (charger != entity)
  {
    logger_log(LOG_LEVEL_WARNING, "Expected last charged entity to be %u, but it was actually %u", entity,
               charger);
    return;
  }
  const std::vector<int32_t>& path = context.replaySystem->attackPath();
  // A single hex has nothing behind it; recoilPath then stays as the caller left it.
  if (path.size() < 2)
  {
    return;
  }
  const state::EntityManager& store = context.entities;
  // The hex the charge reached is left in any case; the unit falls back to the first hex behind it
  // that no fighting unit holds.
  record.recoilPath = {path.back()};
  // The test lowers the unsigned index before the body runs. With four hexes the body sees 2, 1
  // and 0, and the loop ends without using a wrapped index.
  for (size_t i = path.size() - 1; i-- > 0;)
  {
    // Added before the test, so held hexes become part of the way back and the first free one ends
    // it.
    record.recoilPath.push_back(path[i]);
    std::vector<uint32_t> units;
    context.positionInfo.entitiesInHex(path[i], components::componentBit(components::Obstruction), units);
    // Units of either side hold a hex, friends included; leaders, destroyed units and the
    // recoiling unit itself do not.
    const bool held = std::any_of(
        units.begin(), units.end(),
        [&](uint32_t unit) { return unit != entity && !isLeader(store, unit) && standing(store, unit); });
    if (!held)
    {
      break;
    }
  }
}

} // namespace behaviours

/*
 * Carries a charged unit's answer in two stages, joined by a record in its BehaviourTree
 * component. handleEvent filters the collision warnings and notes the charger, the impact hex and
 * whether to form square. On later ticks react turns the unit, waits for the charger to come close
 * and takes the leadership test, while tick itself counts down a pending shot and sends the fire
 * request. The charger is forgotten after a failed test, a square or a shot, so nothing more
 * happens until another warning arrives.
 */
#include "game/behaviours/ImpactSupportShootingAction.h"

#include "game/behaviours/ActionRecords.h"
#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/behaviours/UnitMorph.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/gamerules/Leadership.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/MoveInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/ChargeOrder.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/World.h"

namespace behaviours
{

using components::NapoleonicFormation;
using logic::componentOf;

namespace
{

// Angles below this count as facing the impact hex, so that firing need not wait for an exact
// match.
constexpr float FACING_TOLERANCE = 0.01f;
// Above this top speed the unit turns with factor 16 instead of 2.
constexpr float FAST_CHARGER_SPEED = 0.62f;
// A shot leaves at this share of the firing animation's firing moment.
constexpr float SHOT_MOMENT_SHARE = 0.125f;
// The hexes charged when the charger's path is not known.
constexpr int32_t DEFAULT_HEXES_CHARGED = 2;

// The unit's first ranged weapon entry, or null.
const components::WeaponLink* firstWeaponEntry(const state::EntityManager& store, uint32_t unit)
{
  const auto* weapons = componentOf<components::RangedWeaponComponent>(store, unit, components::RangedWeapon);
  return weapons != nullptr && !weapons->links.empty() ? &weapons->links.front() : nullptr;
}

const components::NapoleonicDefenceComponent* defenceOf(const state::EntityManager& store, uint32_t unit)
{
  return componentOf<components::NapoleonicDefenceComponent>(store, unit, components::NapoleonicDefence);
}

// A unit without a NapoleonicDefence component is in no formation at all, so the answer is false
// even for Unformed.
bool inFormation(const state::EntityManager& store, uint32_t unit, NapoleonicFormation formation)
{
  const auto* defence = defenceOf(store, unit);
  return defence != nullptr && defence->formation == formation;
}

} // namespace

// Faster chargers are met further out, which leaves time to react. Each bound belongs to the step
// above it: a speed of 0.354 gives 1.0, and 0.6 gives 1.2.
float ImpactSupportShootingAction::triggerRange(float chargerTopSpeed)
{
  if (chargerTopSpeed < 0.354f)
  {
    return 0.8f;
  }
  if (chargerTopSpeed < 0.531f)
  {
    return 1.0f;
  }
  if (chargerTopSpeed < 0.708f)
  {
    return 1.2f;
  }
  return 1.4f;
}

// Names the one event that handleEvent acts on; the two have to stay in step.
void ImpactSupportShootingAction::collectEvents(std::set<int32_t>& events) const
{
  events.insert(scripting::events::CollisionWarning);
}

void ImpactSupportShootingAction::handleEvent(const scripting::EventData* event,
                                              components::BehaviourTreeComponent& component,
                                              BehaviourContext& context, uint32_t entity) const
{
  // The signature is checked before the cast below, because the two arguments exist only in a
  // record of that layout.
  if (event == nullptr || event->event != scripting::events::CollisionWarning ||
      event->recordSignature() != scripting::signatureUU)
  {
    return;
  }
  const auto& warning = static_cast<const scripting::EventDataUU&>(*event);
  const uint32_t charger = warning.arg0;
  // The first argument is the charging unit and the second the one being warned. Warnings for
  // other units are dropped.
  if (warning.arg1 != entity)
  {
    return;
  }
  state::EntityManager& store = context.entities;
  const auto* chargerTree =
      componentOf<components::BehaviourTreeComponent>(store, charger, components::BehaviourTree);
  const components::WeaponLink* weapon = firstWeaponEntry(store, entity);
  // A weapon that has already fired rules out the whole reaction, forming square included.
  if (chargerTree == nullptr || weapon == nullptr || weapon->fired)
  {
    return;
  }
  // The cast gives null both for no order and for an order of another kind. A charge aimed at some
  // other unit is ignored as well.
  const auto* charge = dynamic_cast<const orders::ChargeOrder*>(chargerTree->order.get());
  if (charge == nullptr || charge->targetEntity() != entity)
  {
    return;
  }
  const staticmodel::Hex* impact =
      context.world != nullptr ? context.world->hexAt(charge->destinationHex()) : nullptr;
  // Any reaction other than 0 takes precedence over standing and firing. Without combat info the
  // unit is taken not to evade.
  const bool evades =
      context.combatInfo != nullptr && context.combatInfo->closeCombatReaction(entity, charger, impact) != 0;
  if (evades)
  {
    return;
  }

  // Stays null when the unit is already in square or has no square form, which leaves firing as
  // the only answer.
  const components::Blueprint* square = nullptr;
  if (!inFormation(store, entity, NapoleonicFormation::Square) && context.entityInfo != nullptr)
  {
    square = context.entityInfo->morphTargetInFormation(entity, NapoleonicFormation::Square);
  }
  // A square is chosen only against a charger in Cavalry formation, and only if the hex the unit
  // stands in allows that formation.
  const bool squareFits =
      square != nullptr && context.moveInfo != nullptr &&
      inFormation(store, charger, NapoleonicFormation::Cavalry) &&
      context.moveInfo->formationAllowedInHex(square, context.positionInfo.hexIndexOfEntity(entity));
  // An unformed unit may still form square, but it may not fire.
  if (!squareFits && inFormation(store, entity, NapoleonicFormation::Unformed))
  {
    return;
  }
  // The charger's id is stored as a signed number and cast back in react, which restores the same
  // 32 bits. The shot timer is not written here, since only react starts a countdown.
  auto& record = actionRecord<ImpactSupportShootingActionData>(component, ImpactSupportShooting);
  record.charger = static_cast<int32_t>(charger);
  record.impactHex = charge->destinationHex();
  record.formSquare = squareFits;
}

NodeStatus ImpactSupportShootingAction::tick(components::BehaviourTreeComponent& component,
                                             BehaviourContext& context, uint32_t entity, float dt) const
{
  auto* record = findActionRecord<ImpactSupportShootingActionData>(component, ImpactSupportShooting);
  if (record == nullptr)
  {
    return NodeStatus::Failed;
  }
  // A pending shot comes before everything else: while it runs, react is not called, so there is
  // no turning and no second test.
  if (record->shotTimer >= 0.0f)
  {
    // With 0.05 left and steps of 0.02 the timer goes to 0.03, 0.01 and -0.01, and the shot leaves
    // on the third tick. A timer of exactly 0 still waits for the next step.
    record->shotTimer -= dt;
    if (record->shotTimer >= 0.0f)
    {
      return NodeStatus::Failed;
    }
    if (const components::WeaponLink* weapon = firstWeaponEntry(context.entities, entity))
    {
      if (!context.fireRequests.push(
              {entity, entity, 0, static_cast<uint32_t>(record->charger), -1, weapon->spec}))
      {
        // The shot leaves in a later step, as soon as the queue has room.
        record->shotTimer = 0.0f;
        return NodeStatus::Failed;
      }
    }
    // Reached after the request was accepted, or when the unit no longer has a weapon. Either way
    // the reaction is over.
    record->shotTimer = -1.0f;
    record->forgetCharger();
    return NodeStatus::Failed;
  }
  return react(component, context, entity, *record, dt);
}

NodeStatus ImpactSupportShootingAction::react(components::BehaviourTreeComponent& component,
                                              BehaviourContext& context, uint32_t entity,
                                              ImpactSupportShootingActionData& record, float dt) const
{
  state::EntityManager& store = context.entities;
  // After forgetCharger the record still exists but holds -1, and this is where such a record
  // ends.
  if (record.charger == -1 || record.impactHex < 0 || context.world == nullptr ||
      context.world->hexAt(record.impactHex) == nullptr)
  {
    return NodeStatus::Failed;
  }
  const auto charger = static_cast<uint32_t>(record.charger);
  const auto* position = componentOf<components::PositionComponent>(store, entity, components::Position);
  const auto* chargerPosition =
      componentOf<components::PositionComponent>(store, charger, components::Position);
  const auto* facing = componentOf<components::FacingComponent>(store, entity, components::Facing);
  const auto* chargerMove = componentOf<components::MoveComponent>(store, charger, components::Move);
  // Everything is looked up afresh on each tick, because the charger may have lost its components
  // since the warning.
  if (position == nullptr || chargerPosition == nullptr || facing == nullptr || chargerMove == nullptr ||
      firstWeaponEntry(store, entity) == nullptr)
  {
    return NodeStatus::Failed;
  }
  const engine::Vector2F impact = context.world->gridGeometry().hexCentre(record.impactHex);
  const engine::Vector2F here(position->position.x, position->position.y);
  const engine::Vector2F toImpact = engine::Vector2F(impact.x - here.x, impact.y - here.y).unitCopy();

  NodeStatus result = NodeStatus::Running;
  float turnFactor = 1.0f;
  // Forming square needs no particular facing. A unit that means to fire must first have turned
  // towards the impact.
  if (record.formSquare || gamerules::angleBetween(toImpact, facing->direction) < FACING_TOLERANCE)
  {
    // The distance runs from the charger to the impact hex, not to this unit. With a top speed of
    // 0.6 the range is 1.2, so a charger 1.3 away is awaited and one 1.1 away triggers the test.
    if (engine::Vector2F(chargerPosition->position.x, chargerPosition->position.y).distanceBetween(impact) <
        triggerRange(chargerMove->maxSpeed))
    {
      if (context.combatInfo == nullptr)
      {
        return NodeStatus::Failed;
      }
      int32_t hexesCharged = DEFAULT_HEXES_CHARGED;
      if (const auto* chargerTree =
              componentOf<components::BehaviourTreeComponent>(store, charger, components::BehaviourTree))
      {
        const PathMoveActionData* path = findPathMoveRecord(*chargerTree);
        if (path != nullptr && path->path != nullptr)
        {
          hexesCharged = static_cast<int32_t>(path->path->size());
        }
      }
      // The die is rolled once per noted charge: each branch below either forgets the charger or
      // starts the shot timer, and both keep the next tick from coming here again.
      const bool passed = gamerules::takeChargedLeadershipTest(
          leadershipModifiers_, entity, charger, hexesCharged, store, *context.combatInfo,
          context.positionInfo, context.events, record.formSquare, die_);
      if (!passed)
      {
        record.forgetCharger();
      }
      else if (record.formSquare)
      {
        record.forgetCharger();
        morphOnce(MorphServices{blueprints_, replay_, spawner_, mod_}, components::MorphTo::Square, component,
                  context, entity, dt);
        result = NodeStatus::Succeeded;
      }
      else
      {
        // Stays 0 without entity info, and the shot then leaves on the next tick that has a
        // positive step. A firing moment of 0.8 gives a delay of 0.1.
        float shotTime = 0.0f;
        if (context.entityInfo != nullptr)
        {
          context.entityInfo->actionDuration(entity, staticmodel::ModelSpec::Shoot, shotTime);
        }
        record.shotTimer = shotTime * SHOT_MOMENT_SHARE;
        const components::WeaponLink* weapon = firstWeaponEntry(store, entity);
        // PreFire goes out when the countdown starts, ahead of the fire request that tick makes
        // when it ends.
        context.events.raise(scripting::EventDataUUSII(scripting::events::PreFire, entity, charger,
                                                       weapon->spec != nullptr ? weapon->spec->name() : "", 0,
                                                       8));
      }
    }
    // A unit bound for square leaves before the turn request, whether it is still waiting or has
    // been tested.
    if (record.formSquare)
    {
      return result;
    }
  }
  else
  {
    turnFactor = chargerMove->maxSpeed > FAST_CHARGER_SPEED ? 16.0f : 2.0f;
  }
  // Dropped when the queue is full: the unit asks again in the next step.
  context.turnRequests.push({entity, toImpact.x, toImpact.y, turnFactor});
  // Still Running in the step where the test failed or the shot was prepared. The next tick
  // reports Failed, unless a new warning has come in.
  return result;
}

} // namespace behaviours

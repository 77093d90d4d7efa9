/*
 * Carries out three small unit actions: a rally, a delayed return to line or column, and a force
 * march roll. The rally and the roll drop the order in the behaviour tree component once they have
 * used it. The reform works in two halves: the event handler notes the old formation and starts a
 * countdown in an action record, and later ticks count it down and ask for the morph. Without a
 * matching event there is no countdown, and the reform fails.
 */
#include "game/behaviours/MoraleActions.h"

#include "game/behaviours/ActionRecords.h"
#include "game/behaviours/BehaviourContext.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/ComponentLookup.h"
#include "game/orders/ForceMarchRollOrder.h"
#include "game/orders/LeaderOrders.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"

namespace behaviours
{

using state::NO_ENTITY;

namespace
{

using logic::componentOf;
namespace ev = scripting::events;

constexpr int32_t REFORM_STEPS = 5;

} // namespace

// A unit already at full morale gets neither a point nor its own rally mark, yet a Rally order is
// still consumed, its leader marked and the event raised. Without a Rally order the event carries
// NO_ENTITY as the leader.
NodeStatus RallyAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                             uint32_t entity, float) const
{
  state::EntityManager& entities = context.entities;
  if (auto* morale =
          componentOf<components::MoralePointsComponent>(entities, entity, components::MoralePoints);
      morale != nullptr && morale->current < morale->full)
  {
    morale->current += 1;
    morale->rallyUsed = true;
  }
  uint32_t leader = NO_ENTITY;
  if (component.order != nullptr && component.order->type() == orders::Rally)
  {
    leader = static_cast<const orders::RallyOrder&>(*component.order).leader();
    if (auto* morale =
            componentOf<components::MoralePointsComponent>(entities, leader, components::MoralePoints))
    {
      morale->rallyUsed = true;
    }
    component.order.reset();
  }
  context.events.raise(scripting::EventDataUU(ev::Rally, leader, entity));
  return NodeStatus::Succeeded;
}

void AutoReformAction::collectEvents(std::set<int32_t>& events) const
{
  events.insert(ev::FormationChanged);
}

void AutoReformAction::handleEvent(const scripting::EventData* event,
                                   components::BehaviourTreeComponent& component, BehaviourContext&,
                                   uint32_t entity) const
{
  // The signature is tested before the cast below, which is unchecked. MorphAction fills the
  // record with the unit, the obstacle flag and the formation held before the change.
  if (event == nullptr || event->event != ev::FormationChanged ||
      event->recordSignature() != scripting::signatureUII)
  {
    return;
  }
  const auto& changed = static_cast<const scripting::EventDataUII&>(*event);
  // Only a change forced by an obstacle is undone; an ordered one stands.
  if (changed.arg0 != entity || changed.arg1 != 1)
  {
    return;
  }
  // A second forced change during the countdown restarts it at 5 and replaces the formation to
  // return to.
  auto& data = actionRecord<AutoReformActionData>(component, AutoReform);
  data.countdown = REFORM_STEPS;
  data.formation = changed.arg2;
}

NodeStatus AutoReformAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                  uint32_t entity, float dt) const
{
  auto* data = findActionRecord<AutoReformActionData>(component, AutoReform);
  if (data == nullptr || data->countdown < 0)
  {
    return NodeStatus::Failed;
  }
  // The value is compared before it is decremented: four ticks see 5, 4, 3 and 2 and return
  // Running, and the fifth sees 1 and reforms.
  if (data->countdown-- > 1)
  {
    return NodeStatus::Running;
  }
  data->countdown = -1;
  const auto* defence = componentOf<components::NapoleonicDefenceComponent>(context.entities, entity,
                                                                            components::NapoleonicDefence);
  if (defence == nullptr || static_cast<int32_t>(defence->formation) == data->formation)
  {
    return NodeStatus::Succeeded;
  }
  // Formations other than column and line end the wait without a morph.
  if (data->formation == static_cast<int32_t>(components::NapoleonicFormation::Column))
  {
    morphOnce(morph_, components::MorphTo::Column, component, context, entity, dt);
  }
  else if (data->formation == static_cast<int32_t>(components::NapoleonicFormation::Line))
  {
    morphOnce(morph_, components::MorphTo::Line, component, context, entity, dt);
  }
  return NodeStatus::Succeeded;
}

NodeStatus ForceMarchRollAction::tick(components::BehaviourTreeComponent& component,
                                      BehaviourContext& context, uint32_t entity, float) const
{
  auto* mobility = componentOf<components::MobilityComponent>(context.entities, entity, components::Mobility);
  if (component.order == nullptr || mobility == nullptr)
  {
    return NodeStatus::Failed;
  }
  bool succeeded = false;
  if (const auto* morale =
          componentOf<components::MoralePointsComponent>(context.entities, entity, components::MoralePoints))
  {
    const int roll = die_.rollD6();
    if (component.order->type() == orders::ForceMarchRoll)
    {
      static_cast<orders::ForceMarchRollOrder&>(*component.order).setRoll(roll);
    }
    logger_log(LOG_LEVEL_DEBUG, "Force March Entity: %u, rolls: %d, current MP: %d", entity, roll,
               static_cast<int>(morale->current));
    // The roll must not exceed the current morale: with 4 points a 4 passes and a 5 fails. A unit
    // without morale points does not roll and is not allowed the march.
    succeeded = static_cast<int>(morale->current) >= roll;
  }
  if (succeeded)
  {
    mobility->forceMarched = true;
  }
  // Set after a failed attempt too, so that it differs from a unit that has not tried.
  mobility->forceMarchRolled = true;
  component.order.reset();
  return NodeStatus::Succeeded;
}

} // namespace behaviours

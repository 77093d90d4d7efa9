/*
 * Drives a close attack as a small state machine that tick moves along once per call. The state
 * lives in the attacker's CloseAttackActionData, since tick is const: a negative timer means the
 * attack has yet to be announced, zero or more is the wind-up, and struck marks the step after the
 * blow. Until the blow falls, each step checks the order and the target again before it touches
 * the timer, so an attack can still be called off during the wind-up. The pushes to
 * closeAttackRequests and then contactRequests can each be refused and are then tried again.
 */
#include "game/behaviours/CloseAttackAction.h"

#include "game/art/FacingAnimationSet.h"
#include "game/art/ModelResource.h"
#include "game/behaviours/ActionRecords.h"
#include "game/behaviours/AdvanceOrRecoilAction.h"
#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/core/log/Logger.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MeleeOrder.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/ModelSpec.h"

#include <algorithm>

namespace behaviours
{

using logic::componentOf;

namespace
{

// The strike moment of the entity's melee animation, scaled as the blow's wind-up; false when its
// model has none.
bool meleeStrike(const state::EntityManager& store, uint32_t entity, float& strike)
{
  const auto* draw = componentOf<components::ModelDrawComponent>(store, entity, components::ModelDraw);
  if (draw == nullptr || draw->modelResource == nullptr)
  {
    return false;
  }
  art::FacingAnimationSet* melee = draw->modelResource->actionFrames(staticmodel::ModelSpec::Melee);
  if (melee == nullptr)
  {
    return false;
  }
  const int32_t attackTime = draw->modelResource->modelSpec().getMeleeAttackTime();
  // Without a usable attack time or frame count, the blow falls at the end of the animation.
  strike = melee->getDuration();
  if (attackTime >= 1 && melee->frameCount() > 0)
  {
    // The attack time counts frames, so its share of the frames gives the moment: frame 6 of 12 in
    // an animation lasting 1.2 strikes at 0.6.
    strike = static_cast<float>(attackTime) / static_cast<float>(melee->frameCount()) * melee->getDuration();
  }
  return true;
}

// The target of a Melee or Charge order; false for any other order.
bool orderTarget(const orders::Order& order, uint32_t& target)
{
  if (order.type() == orders::Melee)
  {
    // The cast is unchecked and relies on the type test above it.
    target = static_cast<const orders::MeleeOrder&>(order).targetEntity();
    return true;
  }
  if (order.type() == orders::Charge)
  {
    target = static_cast<const orders::ChargeOrder&>(order).targetEntity();
    return true;
  }
  return false;
}

// True for a unit whose obstruction reaches into neighbouring hexes; tick lengthens the allowed
// distance for it.
bool coversNeighbours(const state::EntityManager& store, uint32_t unit)
{
  const auto* obstruction =
      componentOf<components::ObstructionComponent>(store, unit, components::Obstruction);
  return obstruction != nullptr && obstruction->neighbourMask != 0;
}

// Null both for a unit without the component and for a component without a spec; tick passes that
// null on in its requests.
const staticmodel::CloseWeaponSpec* closeWeaponOf(const state::EntityManager& store, uint32_t unit)
{
  const auto* weapon = componentOf<components::CloseWeaponComponent>(store, unit, components::CloseWeapon);
  return weapon != nullptr ? weapon->spec : nullptr;
}

} // namespace

float CloseAttackAction::strikeTime(const state::EntityManager& store, uint32_t attacker)
{
  float timer = 0.0f;
  float strike = 0.0f;
  if (meleeStrike(store, attacker, strike))
  {
    timer = std::max(timer, strike * 10.0f);
  }
  const auto* links = componentOf<components::ChildLinksComponent>(store, attacker, components::ChildLinks);
  if (links != nullptr)
  {
    for (const components::ChildLink& link : links->links)
    {
      // strike is written only when meleeStrike returns true, so a child without a melee animation
      // leaves the maximum alone. Strikes of 0.4 for the attacker and 0.6 for a child give a timer
      // of 6.
      if (link.entity != state::NO_ENTITY && meleeStrike(store, link.entity, strike))
      {
        timer = std::max(timer, strike * 10.0f);
      }
    }
  }
  return timer;
}

NodeStatus CloseAttackAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                   uint32_t entity, float dt) const
{
  state::EntityManager& store = context.entities;
  auto& record = actionRecord<CloseAttackActionData>(component, CloseAttack);
  // This test has to come before the order check: the order was dropped together with the blow, so
  // a finished attack would otherwise end as Failed.
  if (record.struck)
  {
    record.struck = false;
    return NodeStatus::Succeeded;
  }
  if (store.getComponent(entity, components::BehaviourTree) == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "CloseAttackAction: Entity %u lacks the necessary components", entity);
    return NodeStatus::Failed;
  }
  uint32_t target = state::NO_ENTITY;
  if (component.order == nullptr || !orderTarget(*component.order, target))
  {
    logger_log(LOG_LEVEL_DEBUG, "CloseAttackAction: Entity %u lacks an order", entity);
    return NodeStatus::Failed;
  }
  // A target destroyed while the attacker closed in or wound up is not struck: the blow would name
  // an entity that no longer exists.
  if (!store.entityExists(target))
  {
    logger_log(LOG_LEVEL_INFO, "%u not attacking %u as target is gone", entity, target);
    component.order.reset();
    // Back to negative, so that the next order starts with a fresh announcement instead of
    // resuming this wind-up.
    record.timer = -1.0f;
    return NodeStatus::Failed;
  }
  if (const auto* targetTree =
          componentOf<components::BehaviourTreeComponent>(store, target, components::BehaviourTree);
      targetTree != nullptr && isFollowingPath(*targetTree))
  {
    logger_log(LOG_LEVEL_INFO, "%u not attacking %u as target is moving", entity, target);
    component.order.reset();
    record.timer = -1.0f;
    return NodeStatus::Failed;
  }
  // Adjacent means distance 1, plus one for each side that covers its neighbours: 2 if one of them
  // does, 3 if both do.
  const int32_t reach =
      1 + (coversNeighbours(store, target) ? 1 : 0) + (coversNeighbours(store, entity) ? 1 : 0);
  const staticmodel::Hex* targetHex = context.positionInfo.hexOfEntity(target);
  const staticmodel::Hex* ownHex = context.positionInfo.hexOfEntity(entity);
  // A target without a hex skips the distance test, while an attacker without one fails against a
  // target that has one.
  if (targetHex != nullptr && (ownHex == nullptr || targetHex->distanceTo(ownHex) > reach))
  {
    logger_log(LOG_LEVEL_INFO, "%u not attacking %u as target is no longer adjacent", entity, target);
    component.order.reset();
    record.timer = -1.0f;
    return NodeStatus::Failed;
  }

  const staticmodel::CloseWeaponSpec* weapon = closeWeaponOf(store, entity);
  if (record.timer < 0.0f)
  {
    // A full queue takes nothing: the attack starts in a later step instead.
    if (!context.closeAttackRequests.push({entity, target, weapon}))
    {
      return NodeStatus::Running;
    }
    // Set only after the push succeeded, so the attack is announced once. With a strike time of 0
    // the blow falls on the next step that has a positive dt.
    record.timer = strikeTime(store, entity);
    return NodeStatus::Running;
  }
  record.timer -= dt;
  if (record.timer >= 0.0f)
  {
    return NodeStatus::Running;
  }
  if (!context.contactRequests.push({entity, target, weapon}))
  {
    // The blow is handed on in a later step, as soon as the queue has room.
    record.timer = 0.0f;
    // Zero rather than a negative value: the next positive dt takes the timer below zero and
    // retries the push, whereas a negative timer would announce the attack a second time.
    return NodeStatus::Running;
  }
  record.timer = -1.0f;
  record.struck = true;
  // The type has to be read before the order is reset below.
  if (component.order->type() == orders::Melee)
  {
    noteStruckFromPlace(component);
  }
  component.order.reset();
  if (auto* closeWeapon =
          componentOf<components::CloseWeaponComponent>(store, entity, components::CloseWeapon))
  {
    closeWeapon->attackedThisTurn = true;
  }
  return NodeStatus::Running;
}

} // namespace behaviours

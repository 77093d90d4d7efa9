/*
 * Plays a unit's shooting animation and puts the shot in the fire queue at the right moment, for
 * orders against a unit or against a hex. The first tick raises the start events and sets the
 * clock in the node's record; later ticks add dt until fireTime, when the request is pushed, and
 * endTime, when the animation is over. An attack on a unit gives up its order as soon as the shot
 * is queued, and the rest of the animation runs on the record alone. An attack on a hex keeps its
 * order one tick longer for the change to the post-attack form.
 */
#include "game/behaviours/RangedAttackAction.h"

#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/MorphAction.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/core/log/Logger.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/orders/AttackHexOrder.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/RangedWeaponSpec.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

namespace behaviours
{

using logic::componentOf;

namespace
{

// Durations up to this length count as none, which spares the code exact comparisons with zero.
constexpr float kNoTime = std::numeric_limits<float>::epsilon();

// The entry of the firing entity at the index when it carries the weapon, else its first entry that
// does; null when none.
components::WeaponLink* entryFor(const state::EntityManager& entities, uint32_t firing, int32_t index,
                                 const staticmodel::RangedWeaponSpec& weapon)
{
  auto* weapons = componentOf<components::RangedWeaponComponent>(entities, firing, components::RangedWeapon);
  if (weapons == nullptr)
  {
    return nullptr;
  }
  // Specs are compared by address, so an equal spec in another object does not match. A negative
  // or too large index falls through to the search.
  if (index >= 0 && static_cast<std::size_t>(index) < weapons->links.size() &&
      weapons->links[static_cast<std::size_t>(index)].spec == &weapon)
  {
    return &weapons->links[static_cast<std::size_t>(index)];
  }
  const auto found =
      std::find_if(weapons->links.begin(), weapons->links.end(),
                   [&weapon](const components::WeaponLink& link) { return link.spec == &weapon; });
  // The pointer leads into the links vector and holds only until that vector changes.
  return found != weapons->links.end() ? &*found : nullptr;
}

// What one attack's animation looks like.
struct Timing
{
  // Seconds from the start at which the shot leaves, and the whole animation.
  float fire = 0.0f;
  float total = 0.0f;
  // StartMuzzleFlash rather than PreFire starts it.
  bool muzzleFlash = false;
  // The first muzzle listed for the weapon's entry; 0 when there is no entry or it lists none.
  int32_t muzzle = 0;
};

// Frames are turned into seconds at 30 per second. With a 2 s animation, a shot at 0.8 s and
// release frame 15, an attack on a unit uses the flash: it fires at 0.5 s and lasts 2.5 s. With
// release frame 0 it fires at 0.8 s and lasts 2 s. For a hex, the presence of a flash name
// decides, not the frame.
Timing timingOf(BehaviourContext& context, uint32_t entity, uint32_t firing, int32_t index,
                const staticmodel::RangedWeaponSpec& weapon, bool hexAttack)
{
  Timing timing;
  float shot = 0.0f;
  const float animation =
      context.entityInfo != nullptr
          ? context.entityInfo->actionDuration(entity, staticmodel::ModelSpec::Shoot, shot)
          : 0.0f;
  const float release = static_cast<float>(weapon.muzzleFlashReleaseFrame()) / 30.0f;
  timing.fire = shot;
  timing.total = animation;
  timing.muzzleFlash = hexAttack ? weapon.muzzleFlashName() != nullptr : release > kNoTime;
  if (timing.muzzleFlash)
  {
    timing.fire = release;
    timing.total = animation + release;
  }
  else if (!hexAttack)
  {
    timing.total = animation + release;
  }
  const components::WeaponLink* entry = entryFor(context.entities, firing, index, weapon);
  timing.muzzle = entry != nullptr && !entry->muzzles.empty() ? entry->muzzles.front() : 0;
  return timing;
}

// Raises one PreFire for the unit, or StartMuzzleFlash for whatever shows the shot: the unit
// itself if it has a ModelDraw, else each member whose figure takes part in ranged combat.
void raiseStartEvents(BehaviourContext& context, uint32_t entity, uint32_t target,
                      const staticmodel::RangedWeaponSpec& weapon, const Timing& timing)
{
  if (!timing.muzzleFlash)
  {
    context.events.raise(
        scripting::EventDataUUSII(scripting::events::PreFire, entity, target, weapon.name(), 0, 1));
    return;
  }
  const auto flash = [&](uint32_t from)
  {
    context.events.raise(scripting::EventDataUUSIII(scripting::events::StartMuzzleFlash, from, target,
                                                    weapon.name(), 0, 1, timing.muzzle));
  };
  if (context.entities.getComponent(entity, components::ModelDraw) != nullptr)
  {
    flash(entity);
    return;
  }
  const auto* links =
      componentOf<components::ChildLinksComponent>(context.entities, entity, components::ChildLinks);
  if (links == nullptr || links->formationLayout == nullptr)
  {
    return;
  }
  // A copy: handlers of the event may change the links.
  const std::vector<components::ChildLink> members = links->links;
  const auto& figures = links->formationLayout->figures();
  // Members and figures belong together by index, and the shorter list ends the loop; empty slots
  // are skipped.
  for (std::size_t i = 0; i < members.size() && i < figures.size(); ++i)
  {
    if (figures[i].takesPartInRangedCombat() && members[i].entity != state::NO_ENTITY)
    {
      flash(members[i].entity);
    }
  }
}

// The smaller of the two times is used, so a shot due after the end of the animation leaves at its
// end: fire 1.4 with total 1.0 gives 1.0 before scaling.
void start(RangedAttackActionData& data, const Timing& timing)
{
  data.elapsed = 0.0f;
  data.fireTime = std::min(timing.total, timing.fire) * RangedAttackAction::TIME_SCALE;
  data.endTime = timing.total * RangedAttackAction::TIME_SCALE;
}

} // namespace

// The order of the branches matters: the step after a hex shot comes first, then the two kinds of
// order, and last a leftover animation without either.
NodeStatus RangedAttackAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                    uint32_t entity, float dt) const
{
  if (context.entities.getComponent(entity, components::BehaviourTree) == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "RangedAttackAction: Entity %u lacks the necessary components", entity);
    return NodeStatus::Failed;
  }
  const auto found = component.nodeData.find(nodeId());
  auto* data =
      found != component.nodeData.end() ? static_cast<RangedAttackActionData*>(found->second.get()) : nullptr;
  // This copy keeps the order alive while the raw pointers below are in use, even after
  // component.order is reset.
  const std::shared_ptr<orders::Order> order = component.order;
  const auto* hexOrder = dynamic_cast<const orders::AttackHexOrder*>(order.get());
  const auto* attackOrder = dynamic_cast<const orders::RangedAttackOrder*>(order.get());
  const auto record = [&]() -> RangedAttackActionData&
  {
    std::unique_ptr<NodeData>& slot = component.nodeData[nodeId()];
    if (slot == nullptr)
    {
      slot = std::make_unique<RangedAttackActionData>();
    }
    return static_cast<RangedAttackActionData&>(*slot);
  };

  // The step after a shot at a hex: the post-attack form, then done.
  if (data != nullptr && hexOrder != nullptr && data->morphCountdown >= 0)
  {
    if (data->morphCountdown-- > 0)
    {
      return NodeStatus::Running;
    }
    if (!hexOrder->weapon().postAttackBlueprint().empty())
    {
      MorphAction morph(nodeId(), blueprints_, context.replaySystem, spawner_,
                        components::MorphTo::PostAttack, false, mod_);
      morph.tick(component, context, entity, dt);
    }
    component.order.reset();
    return NodeStatus::Succeeded;
  }

  if (attackOrder != nullptr)
  {
    const staticmodel::RangedWeaponSpec& weapon = attackOrder->weaponSpec();
    const systems::FireRequest request{
        entity, attackOrder->firingEntity(), attackOrder->weaponIndex(), attackOrder->targetEntity(), -1,
        &weapon};
    RangedAttackActionData& d = record();
    if (!d.underWay())
    {
      const components::WeaponLink* entry =
          entryFor(context.entities, attackOrder->firingEntity(), attackOrder->weaponIndex(), weapon);
      // Tested only before the animation starts; a weapon that has fired already loses its order
      // without any event.
      if (entry != nullptr && entry->fired)
      {
        logger_log(LOG_LEVEL_WARNING, "RangedAttackAction: Entity %u weapon %s has already fired.", entity,
                   weapon.name().c_str());
        component.order.reset();
        return NodeStatus::Failed;
      }
      const Timing timing =
          timingOf(context, entity, attackOrder->firingEntity(), attackOrder->weaponIndex(), weapon, false);
      if (timing.total <= kNoTime)
      {
        // A full queue keeps the order: the shot is tried again in the next step.
        if (!context.fireRequests.push(request))
        {
          return NodeStatus::Running;
        }
        component.order.reset();
        return NodeStatus::Succeeded;
      }
      raiseStartEvents(context, entity, attackOrder->targetEntity(), weapon, timing);
      start(d, timing);
      return NodeStatus::Running;
    }
    d.elapsed += dt;
    if (d.elapsed >= d.fireTime)
    {
      // With a full queue fireTime stays as it is, so the push is tried again on each following
      // tick while elapsed runs on.
      if (!context.fireRequests.push(request))
      {
        return NodeStatus::Running;
      }
      // The largest float puts the next shot out of reach, so the rest of the animation cannot
      // fire again.
      d.fireTime = std::numeric_limits<float>::max();
      NodeStatus status = NodeStatus::Running;
      if (d.elapsed >= d.endTime)
      {
        d.reset();
        status = NodeStatus::Succeeded;
      }
      component.order.reset();
      return status;
    }
    // Ends an animation whose shot has left when a new order came in meanwhile. That order stays
    // in the component, and its own shot can start on a later tick.
    if (d.elapsed >= d.endTime)
    {
      d.reset();
      return NodeStatus::Succeeded;
    }
    return NodeStatus::Running;
  }

  if (hexOrder != nullptr)
  {
    const staticmodel::RangedWeaponSpec& weapon = hexOrder->weapon();
    // The unit fires itself with weapon index 0, and the hex takes the place of a target entity.
    const systems::FireRequest request{entity, entity, 0, state::NO_ENTITY, hexOrder->targetHex(), &weapon};
    RangedAttackActionData& d = record();
    const auto fire = [&]()
    {
      if (!context.fireRequests.push(request))
      {
        return false;
      }
      // Set only after the push succeeded, as it opens the post-attack branch on the next tick.
      // The shot is also booked as a normal move of this turn, which the attack on a unit does not
      // do here.
      d.morphCountdown = 0;
      if (auto* mobility =
              componentOf<components::MobilityComponent>(context.entities, entity, components::Mobility))
      {
        mobility->movedThisTurn = components::MovedThisTurn::Normal;
      }
      return true;
    };
    if (!d.underWay())
    {
      const Timing timing = timingOf(context, entity, entity, 0, weapon, true);
      if (timing.total <= kNoTime)
      {
        // The result can be ignored: after a failed push the countdown is untouched and the order
        // stays, so the next tick tries again.
        fire();
        return NodeStatus::Running;
      }
      raiseStartEvents(context, entity, state::NO_ENTITY, weapon, timing);
      start(d, timing);
      return NodeStatus::Running;
    }
    d.elapsed += dt;
    if (d.elapsed >= d.fireTime)
    {
      if (!fire())
      {
        return NodeStatus::Running;
      }
      d.fireTime = std::numeric_limits<float>::max();
      if (d.elapsed >= d.endTime)
      {
        d.reset();
      }
      return NodeStatus::Running;
    }
    if (d.elapsed >= d.endTime)
    {
      d.reset();
      return NodeStatus::Succeeded;
    }
    return NodeStatus::Running;
  }

  // The animation of a shot whose order was removed when it left runs out.
  if (data == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "RangedAttackAction: Entity %u lacks an order", entity);
    return NodeStatus::Failed;
  }
  // Only the clock runs here; no shot is queued, because the request left before the order was
  // removed.
  data->elapsed += dt;
  if (data->elapsed >= data->endTime)
  {
    data->reset();
    return NodeStatus::Succeeded;
  }
  return NodeStatus::Running;
}

} // namespace behaviours

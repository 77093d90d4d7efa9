/*
 * Drains two queues that the behaviour tree system fills: close-attack requests become PreFire
 * events, and contact requests become losses and destroyed entities. Components are looked up
 * again by entity id for each request, because an earlier one may have removed them. A contact
 * goes either to the minefield dice or to one of three close-combat models, chosen by the defence
 * component the defender carries. The mod's action-point setting decides whether hit points or
 * morale points lead to destruction.
 */
#include "game/systems/CloseWeaponSystem.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/BuffComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/components/StaticDrawComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/AncientCloseCombat.h"
#include "game/gamerules/NapoleonicCloseCombat.h"
#include "game/gamerules/SpaceCloseCombat.h"
#include "game/gamerules/base/Die.h"
#include "game/logic/ComponentLookup.h"
#include "game/orders/PlayerManager.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/state/EntityTree.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/Mod.h"
#include "game/systems/BehaviourTreeSystem.h"

#include <string>

namespace systems
{

using logic::componentOf;

namespace
{

} // namespace

CloseWeaponSystem::CloseWeaponSystem(state::EntityManager& entities, BehaviourTreeSystem& behaviourTrees,
                                     scripting::EventManager& events, const staticmodel::Mod& mod,
                                     logic::CombatInfo& combatInfo, logic::PositionInfo& positionInfo,
                                     logic::EntityInfo& entityInfo, core::PlayerManager& players,
                                     ReplaySystem& replay, gamerules::Die& die)
    : entities_(entities), behaviourTrees_(behaviourTrees), events_(events), mod_(mod),
      combatInfo_(combatInfo), positionInfo_(positionInfo), entityInfo_(entityInfo), players_(players),
      replay_(replay), die_(die)
{
}

void CloseWeaponSystem::update(bool, float)
{
  // Announcing comes first: resolving a contact can destroy an attacker, and an attacker without a
  // position is no longer announced.
  announceCloseAttacks();
  resolveContacts();
}

void CloseWeaponSystem::announceCloseAttacks()
{
  // This is a reference to the other system's own queue, so the clear at the end is what keeps the
  // same requests from being announced again next step.
  auto& queue = behaviourTrees_.closeAttackRequests();
  for (const CloseAttackRequest& request : queue)
  {
    // The queued weapon pointer is not trusted: the attacker may have been destroyed or morphed since
    // the request was made, so its component is read again.
    if (componentOf<components::PositionComponent>(entities_, request.attacker, components::Position) ==
        nullptr)
    {
      continue;
    }
    const auto* weapon =
        componentOf<components::CloseWeaponComponent>(entities_, request.attacker, components::CloseWeapon);
    // A target without hit points, or an attacker whose weapon is missing or is a minefield,
    // raises no PreFire event.
    if (entities_.getComponent(request.target, components::HitPoints) == nullptr || weapon == nullptr ||
        weapon->spec == nullptr || weapon->spec->isMinefield())
    {
      continue;
    }
    events_.raise(scripting::EventDataUUSII(scripting::events::PreFire, request.attacker, request.target,
                                            weapon->spec->name(), 0, 1));
  }
  queue.clear();
}

void CloseWeaponSystem::resolveContacts()
{
  auto& queue = behaviourTrees_.contactRequests();
  // Requests run in queue order and each sees the losses of those before it, so reordering them
  // can change who survives.
  for (const ContactRequest& request : queue)
  {
    resolveContact(request.entity, request.touched);
  }
  queue.clear();
}

// Applies one contact in which first touched second. Without action points the pair is settled in
// hit points and either may be destroyed; with them the touched entity needs morale points and is
// the only one tested for destruction here.
void CloseWeaponSystem::resolveContact(uint32_t first, uint32_t second)
{
  // An earlier contact of this step may have destroyed either entity: every lookup below then finds
  // nothing and the request is skipped.
  if (componentOf<components::PositionComponent>(entities_, first, components::Position) == nullptr)
  {
    return;
  }
  const auto* mobility = componentOf<components::MobilityComponent>(entities_, first, components::Mobility);
  // Any recorded movement this turn makes the contact a charge; an entity without a mobility
  // component never charges.
  const bool charge = mobility != nullptr && mobility->movedThisTurn != components::MovedThisTurn::No;
  auto* weapon = componentOf<components::CloseWeaponComponent>(entities_, first, components::CloseWeapon);

  if (!mod_.usesActionPoints())
  {
    auto* hitPoints = componentOf<components::HitPointsComponent>(entities_, second, components::HitPoints);
    if (hitPoints == nullptr)
    {
      return;
    }
    if (weapon != nullptr && weapon->spec != nullptr && weapon->spec->isMinefield())
    {
      // The position can be dereferenced unchecked because the method has already returned if
      // first had none.
      minefieldAttack(first, second, *weapon,
                      *componentOf<components::PositionComponent>(entities_, first, components::Position),
                      *hitPoints);
    }
    else
    {
      closeAttack(first, second, weapon, charge);
    }
    // Both units may fall in one step; each names the other as its destroyer. Destroying the first
    // may take the second with it (a linked entity), so each is looked up again.
    const auto* secondPoints =
        componentOf<components::HitPointsComponent>(entities_, second, components::HitPoints);
    if (secondPoints != nullptr && secondPoints->current < 1)
    {
      state::destroyEntityTree(second, first, entities_, events_, false);
    }
    const auto* firstPoints =
        componentOf<components::HitPointsComponent>(entities_, first, components::HitPoints);
    if (firstPoints != nullptr && firstPoints->current < 1)
    {
      state::destroyEntityTree(first, second, entities_, events_, false);
    }
    return;
  }

  if (entities_.getComponent(second, components::MoralePoints) == nullptr)
  {
    return;
  }
  // Under action points minefields have no effect and losses are counted in morale.
  if (weapon != nullptr && !(weapon->spec != nullptr && weapon->spec->isMinefield()))
  {
    closeAttack(first, second, weapon, charge);
  }
  const auto* morale =
      componentOf<components::MoralePointsComponent>(entities_, second, components::MoralePoints);
  // The morale test runs even when no attack was resolved, and the component is read after the
  // attack so that it shows the result.
  if (morale != nullptr && morale->current < 1)
  {
    state::destroyEntityTree(second, first, entities_, events_, false);
  }
}

// Rolls the minefield's dice against hitPoints, which is changed in place, and reports the result
// as a hit event. It destroys nothing itself: resolveContact checks the remaining strength
// afterwards.
void CloseWeaponSystem::minefieldAttack(uint32_t minefield, uint32_t victim,
                                        const components::CloseWeaponComponent& weapon,
                                        const components::PositionComponent& position,
                                        components::HitPointsComponent& hitPoints)
{
  const auto* defence =
      componentOf<components::SpaceDefenceComponent>(entities_, victim, components::SpaceDefence);
  // A victim at strength 4 normally faces four rolls; 2, 5, 6 and 3 give a loss of 2 and leave it
  // at 2. With usesHitPoints set it faces a single roll, so it loses at most 1.
  const uint32_t attacks = defence != nullptr && defence->usesHitPoints ? 1 : hitPoints.current;
  uint32_t loss = 0;
  for (uint32_t i = 0; i < attacks; ++i)
  {
    if (die_.rollD6() >= 5)
    {
      ++loss;
    }
  }
  logger_log(LOG_LEVEL_INFO, "Minefield %u causing a strength loss of %u to %u (%u attacks)", minefield, loss,
             victim, attacks);
  const uint32_t before = hitPoints.current;
  // The clamp matters for a usesHitPoints victim already at 0: its one roll can still cost a
  // point, and the unsigned subtraction would wrap to a huge value.
  hitPoints.current = loss >= before ? 0 : before - loss;

  const auto* own =
      componentOf<components::AllegianceComponent>(entities_, minefield, components::Allegiance);
  const auto* other = componentOf<components::AllegianceComponent>(entities_, victim, components::Allegiance);
  // Both sides must be known and differ. Once the allegiance is gone a later touch finds own null,
  // so the minefield still rolls its dice but this step is not repeated.
  if (own != nullptr && other != nullptr && own->side != other->side)
  {
    entities_.removeComponent(minefield, components::Allegiance);
    if (auto* draw =
            componentOf<components::StaticDrawComponent>(entities_, minefield, components::StaticDraw))
    {
      draw->refresh = true;
    }
  }

  static const std::string noWeapon;
  // The event is raised even for a loss of 0. Its last value is the signed change in strength,
  // such as 2 - 4 = -2; both operands are cast first because the unsigned difference would wrap.
  events_.raise(
      scripting::EventDataHit(minefield, victim, weapon.spec != nullptr ? weapon.spec->name() : noWeapon, 2,
                              0, 0, position.position.x, position.position.y, position.position.z, 1,
                              static_cast<int32_t>(hitPoints.current) - static_cast<int32_t>(before)));
}

// Tests the defender's defence components in a fixed order, Napoleonic, Space, then Ancient, and
// resolves only the first match. A defender with none of them takes no result, yet the attacker
// still loses its GoneToGround buff.
void CloseWeaponSystem::closeAttack(uint32_t attacker, uint32_t defender,
                                    const components::CloseWeaponComponent* weapon, bool charge)
{
  const staticmodel::CloseWeaponSpec* spec = weapon != nullptr ? weapon->spec : nullptr;
  bool flank = false;
  if (entities_.getComponent(defender, components::NapoleonicDefence) != nullptr)
  {
    gamerules::NapoleonicCloseCombat::resolve(attacker, defender, spec != nullptr ? &spec->name() : nullptr,
                                              entities_, combatInfo_, positionInfo_, flank, events_, die_,
                                              mod_, entityInfo_);
  }
  else if (entities_.getComponent(defender, components::SpaceDefence) != nullptr)
  {
    // The space model is called only with a weapon spec, whereas the other two are also called
    // without one.
    if (spec != nullptr)
    {
      const core::PlayerManager& players = players_;
      gamerules::SpaceCloseCombat::resolve(
          attacker, defender, spec, charge, entities_, positionInfo_, flank, events_,
          [&players](uint32_t side) { return players.isAISide(side); }, die_);
    }
  }
  else if (entities_.getComponent(defender, components::AncientDefence) != nullptr)
  {
    gamerules::AncientCloseCombat::resolve(attacker, defender, spec, entities_, mod_.ancientCloseModifiers(),
                                           combatInfo_, positionInfo_, flank, mod_.ancientTroops(), events_,
                                           charge, die_);
  }
  if (auto* buffs = componentOf<components::BuffComponent>(entities_, attacker, components::Buff))
  {
    buffs->removeBuff(components::BuffType::GoneToGround);
  }
}

} // namespace systems

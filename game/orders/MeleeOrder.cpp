/*
 * Lists the melees a unit may start, each with its expected losses, and builds the close combat
 * for a chosen one. The listing first rules out units that may not fight now, then gathers targets
 * by component mask from the hexes around, drops friends, riders and some leaders, and estimates
 * each fight with the rules that match the target's defence component. The same defence components
 * pick the combat class again in makeCloseCombat. The list passed in serves as input too, since
 * the moves already in it decide whether a lone leader is a target.
 */
#include "game/orders/MeleeOrder.h"

#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BuffComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/QualityComponent.h"
#include "game/gamerules/AncientCloseCombat.h"
#include "game/gamerules/NapoleonicCloseCombat.h"
#include "game/gamerules/SpaceCloseCombat.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/OrderRecordTable.h"
#include "game/orders/UnitState.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"

#include <fmt/format.h>

#include <set>

namespace orders
{

namespace
{

using logic::isLeader;

// Infantry of the horse-and-musket eras may not fight hand to hand in a formation its close weapon
// lists as unavailable.
bool formationForbidsCloseCombat(const state::EntityManager& store, const staticmodel::Mod& mod,
                                 uint32_t unit, const staticmodel::CloseWeaponSpec& weapon)
{
  if (mod.era() != staticmodel::Era::Napoleonic && mod.era() != staticmodel::Era::ACW)
  {
    return false;
  }
  // A unit without this component, or one that is not infantry, is not held back by its formation.
  const auto* defence =
      componentOf<components::NapoleonicDefenceComponent>(store, unit, components::NapoleonicDefence);
  return defence != nullptr && defence->troopType == components::NapoleonicTroopType::Infantry &&
         !weapon.isAvailableInFormation(static_cast<int32_t>(defence->formation));
}

// The side has action points to spend on a melee: more than 1 (the undetermined value, all bits set,
// counts as plenty).
bool sideCanAffordMelee(const state::EntityManager& store, uint32_t side)
{
  // A side without an action points component counts as unable to pay, so its units get no melee
  // in a mod that uses action points.
  const components::ActionPointsComponent* points = store.findSideActionPoints(side);
  return points != nullptr && points->available > 1;
}

bool possibleMoveInto(const PossibleOrderList& list, int32_t hex)
{
  for (const auto& entry : list)
  {
    // The type test must precede the static_cast, which does no check of its own. It also passes
    // over the melees the caller adds to the same list while this search is in use.
    if (entry->order != nullptr && entry->order->type() == Move &&
        static_cast<const MoveOrder&>(*entry->order).destinationHex() == hex)
    {
      return true;
    }
  }
  return false;
}

// A leader is not a target of its own when it shares its hex (it falls with the unit it is with) or,
// standing alone, when the unit could simply walk onto it.
bool leaderSkipped(uint32_t candidate, uint64_t mask, const PossibleOrderList& list,
                   logic::PositionInfo& positions)
{
  const int32_t hex = positions.hexIndexOfEntity(candidate);
  std::vector<uint32_t> there;
  // The mask is the one the caller gathers targets with, so only an entity that has a target's
  // components counts as company for the leader.
  positions.entitiesInHex(hex, mask, there);
  for (const uint32_t other : there)
  {
    if (other != candidate)
    {
      return true;
    }
  }
  return possibleMoveInto(list, hex);
}

} // namespace

std::string MeleeOrder::describe() const
{
  return fmt::format("Melee attack {} with {}", target_, unit_);
}

bool MeleeOrder::equals(const Order& other) const
{
  const auto* melee = dynamic_cast<const MeleeOrder*>(&other);
  // The cost is part of the identity: the same attack listed at 2 and, after a leader has joined,
  // at 3 gives two unequal orders.
  return melee != nullptr && melee->unit_ == unit_ && melee->target_ == target_ && melee->cost_ == cost_;
}

uint32_t MeleeOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  unionType = Melee + 1;
  RecordTable table(builder);
  table.addUnsigned(1, target_);
  table.addUnsigned(0, unit_);
  // Only the low eight bits are written; the costs set by appendPossibleMelees, 0, 2 and 3, fit.
  table.addByte(2, static_cast<uint8_t>(cost_ & 0xFF), 2);
  return table.finish();
}

// The unit's moves must already be in out when this is called. Without them possibleMoveInto finds
// nothing, and a lone leader the unit could walk onto would be listed as a target.
void MeleeOrder::appendPossibleMelees(uint32_t unit, state::EntityManager& store, const staticmodel::Mod& mod,
                                      const staticmodel::World&, PossibleOrderList& out,
                                      logic::CombatInfo& combatInfo, logic::EntityInfo& entityInfo,
                                      logic::PositionInfo& positions)
{
  const staticmodel::Hex* here = positions.hexOfEntity(unit);
  const auto* allegiance = componentOf<components::AllegianceComponent>(store, unit, components::Allegiance);
  const auto* weapon = componentOf<components::CloseWeaponComponent>(store, unit, components::CloseWeapon);
  const auto* obstruction =
      componentOf<components::ObstructionComponent>(store, unit, components::Obstruction);
  if (here == nullptr || allegiance == nullptr || weapon == nullptr || weapon->spec == nullptr ||
      obstruction == nullptr || !treeHandlesOrder(store, unit, Melee))
  {
    return;
  }
  const components::TurnCounterComponent* counter = findTurnCounter(store);
  // A missing turn counter means no ceasefire, not a refusal. The spec can be dereferenced for the
  // formation test because the check above has already ruled out a null one.
  if (carriesBuff(store, unit, components::BuffType::Immobilised) ||
      (counter != nullptr && counter->ceasefire) || entityInfo.isDisrupted(unit) ||
      weapon->attackedThisTurn || combatInfo.hasRangedAttackedThisPlayerTurn(unit) ||
      formationForbidsCloseCombat(store, mod, unit, *weapon->spec))
  {
    return;
  }
  const bool actionPoints = mod.usesActionPoints();
  if (actionPoints)
  {
    const auto* morale =
        componentOf<components::MoralePointsComponent>(store, unit, components::MoralePoints);
    const auto* mobility = componentOf<components::MobilityComponent>(store, unit, components::Mobility);
    // These limits hold only in a mod that uses action points. A unit without morale or mobility
    // components is not stopped by the test for that component.
    if (!sideCanAffordMelee(store, allegiance->side) || (morale != nullptr && morale->rallyUsed) ||
        (mobility != nullptr && mobility->movedThisTurn != components::MovedThisTurn::No))
    {
      return;
    }
  }

  uint64_t mask = components::componentBit(components::Allegiance) |
                  components::componentBit(components::Obstruction) |
                  components::componentBit(components::HitPoints);
  // Action points are asked about before the era, so in a mod that uses them a target needs morale
  // points and no particular defence component, whatever the era.
  if (actionPoints)
  {
    mask |= components::componentBit(components::MoralePoints);
  }
  else if (mod.era() == staticmodel::Era::Space || mod.era() == staticmodel::Era::Modern)
  {
    mask |= components::componentBit(components::SpaceDefence);
  }
  else
  {
    mask |= components::componentBit(components::AncientDefence);
  }

  // A unit that covers its neighbouring hexes reaches the ring beyond them instead.
  std::set<uint32_t> candidates;
  if (obstruction->neighbourMask != 0)
  {
    positions.entitiesInSecondRing(here, mask, candidates);
  }
  else
  {
    positions.entitiesAroundHexSet(here, mask, candidates);
  }

  // Without action points a melee costs 0; with them it costs 2, or 3 when a leader is joined to
  // the attacker.
  const int32_t cost = !actionPoints ? 0 : entityInfo.hasJoinedLeader(unit) ? 3 : 2;
  // The set gives each candidate once and in ascending id, which fixes the order in which the
  // melees are listed.
  for (const uint32_t candidate : candidates)
  {
    if (actionPoints && isLeader(store, candidate) && leaderSkipped(candidate, mask, out, positions))
    {
      continue;
    }
    const auto* theirs =
        componentOf<components::AllegianceComponent>(store, candidate, components::Allegiance);
    // Allegiance is in the mask, so theirs is not null. A candidate that has a parent is left out,
    // as it is not attacked apart from that parent.
    if (theirs->side == allegiance->side || logic::hasParent(store, candidate))
    {
      continue;
    }
    float defenderLosses = 0.0f;
    float attackerLosses = 0.0f;
    // The target's defence component chooses the rules, not the attacker's. A target with none of
    // the three is still listed, with both losses at 0.
    if (store.getComponent(candidate, components::SpaceDefence) != nullptr)
    {
      const gamerules::SpaceCloseCombat estimate(unit, candidate, weapon->spec, false, store);
      defenderLosses = estimate.expectedDefenderLosses();
      attackerLosses = estimate.expectedAttackerLosses();
    }
    else if (store.getComponent(candidate, components::AncientDefence) != nullptr)
    {
      const gamerules::AncientCloseCombat estimate(unit, candidate, weapon->spec, store, here,
                                                   mod.ancientCloseModifiers(), combatInfo, positions,
                                                   mod.ancientTroops(), false);
      defenderLosses = estimate.expectedDefenderLosses();
      attackerLosses = estimate.expectedAttackerLosses();
    }
    else if (store.getComponent(candidate, components::NapoleonicDefence) != nullptr)
    {
      const auto estimate = gamerules::NapoleonicCloseCombat::fromPositions(
          unit, candidate, &weapon->spec->name(), store, combatInfo, positions, entityInfo, mod);
      // This estimate counts hits by who scores them, so the names cross over: the attacker's
      // expected hits are the defender's losses, and the reverse.
      defenderLosses = estimate.attackerExpectedHits();
      attackerLosses = estimate.defenderExpectedHits();
    }
    out.push_back(std::make_shared<PossibleMelee>(std::make_shared<MeleeOrder>(unit, candidate, cost),
                                                  defenderLosses, attackerLosses));
  }
}

// Works from the weapon and positions at the time of the call, not from the losses shown in the
// listing. The checks on side, movement and action points are not repeated, so the order should
// come from a current listing.
std::shared_ptr<const gamerules::CloseCombat>
MeleeOrder::makeCloseCombat(const MeleeOrder& order, const staticmodel::World&, state::EntityManager& store,
                            const staticmodel::Mod& mod, logic::CombatInfo& combatInfo,
                            logic::PositionInfo& positions, logic::EntityInfo& entityInfo)
{
  const uint32_t unit = order.entity();
  const uint32_t target = order.targetEntity();
  const auto* weapon = componentOf<components::CloseWeaponComponent>(store, unit, components::CloseWeapon);
  const staticmodel::Hex* here = positions.hexOfEntity(unit);
  // Null means that no combat can be built: the attacker has no close weapon or stands in no hex.
  // The caller has to test for it.
  if (weapon == nullptr || weapon->spec == nullptr || here == nullptr)
  {
    return nullptr;
  }
  if (store.getComponent(target, components::NapoleonicDefence) != nullptr)
  {
    return std::make_shared<const gamerules::NapoleonicCloseCombat>(
        gamerules::NapoleonicCloseCombat::fromPositions(unit, target, &weapon->spec->name(), store,
                                                        combatInfo, positions, entityInfo, mod));
  }
  if (store.getComponent(target, components::SpaceDefence) != nullptr)
  {
    return std::make_shared<const gamerules::SpaceCloseCombat>(unit, target, weapon->spec, false, store);
  }
  if (store.getComponent(target, components::AncientDefence) != nullptr)
  {
    return std::make_shared<const gamerules::AncientCloseCombat>(unit, target, weapon->spec, store, here,
                                                                 mod.ancientCloseModifiers(), combatInfo,
                                                                 positions, mod.ancientTroops(), false);
  }
  // A target without any of the three defence components also gives null, although
  // appendPossibleMelees can list one when action points are in use.
  return nullptr;
}

} // namespace orders

/*
 * Finds the charges a unit may make, estimates their outcome, builds the close combat of a chosen
 * one and redirects a charge under way whose target has got away. A charge is a move to a
 * destination hex followed by a fight with a defender in an attack hex nearby. chargeDestinations
 * decides whether the unit may charge at all and searches its paths; both the order listing and
 * the display of reach start from its result. For the listing, appendChargesFromHex then looks for
 * defenders around each destination, and pruneLongCharges may drop detours once all charges are
 * known.
 */
#include "game/orders/ChargeOrder.h"

#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/Path.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/BuffComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/PositionComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/AncientCloseCombat.h"
#include "game/gamerules/HexPathSearch.h"
#include "game/gamerules/MovementAbility.h"
#include "game/gamerules/NapoleonicCloseCombat.h"
#include "game/gamerules/SpaceCloseCombat.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/MoveInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/OrderRecordTable.h"
#include "game/orders/UnitState.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <map>

namespace orders
{

namespace
{

// Each of these components belongs to one set of close combat rules. Callers filter by this check
// first, so that after testing for two of the components they can take the third for granted in a
// plain else.
bool hasCloseDefence(const state::EntityManager& store, uint32_t unit)
{
  return store.getComponent(unit, components::NapoleonicDefence) != nullptr ||
         store.getComponent(unit, components::SpaceDefence) != nullptr ||
         store.getComponent(unit, components::AncientDefence) != nullptr;
}

// Used on defenders: one that is following a path is on its way out of its hex and no longer
// counts as standing there.
bool followsPath(const state::EntityManager& store, uint32_t unit)
{
  const auto* tree = componentOf<components::BehaviourTreeComponent>(store, unit, components::BehaviourTree);
  return tree != nullptr && behaviours::isFollowingPath(*tree);
}

// Gives null both for a unit without a close weapon component and for a component without a spec,
// so callers need one test for the two cases.
const staticmodel::CloseWeaponSpec* closeWeaponOf(const state::EntityManager& store, uint32_t unit)
{
  const auto* weapon = componentOf<components::CloseWeaponComponent>(store, unit, components::CloseWeapon);
  return weapon != nullptr ? weapon->spec : nullptr;
}

// The hexes a charge ending in the hex strikes into: its neighbours, or, for a unit that covers its
// neighbouring hexes too, the ring two steps out (k = 0..11: neighbour k/2, then from there
// neighbour k/2 for even k and (k/2 + 1) mod 6 for odd k; missing hexes stay null).
std::vector<const staticmodel::Hex*> attackHexesFrom(const staticmodel::Hex& destination, bool secondRing)
{
  std::vector<const staticmodel::Hex*> hexes;
  if (!secondRing)
  {
    for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
    {
      hexes.push_back(destination.getNeighbour(d));
    }
    return hexes;
  }
  for (int32_t k = 0; k < 2 * staticmodel::Hex::kDirectionCount; ++k)
  {
    const staticmodel::Hex* first = destination.getNeighbour(k / 2);
    // Even k goes straight on and odd k bends by one direction, which fills the gaps between the
    // straight ones. k = 2 takes neighbour 1 twice; k = 3 takes neighbour 1, then 2; k = 11 takes
    // neighbour 5, then (5 + 1) % 6 = 0, closing the ring.
    const int32_t onward = k % 2 == 0 ? k / 2 : (k / 2 + 1) % staticmodel::Hex::kDirectionCount;
    hexes.push_back(first != nullptr ? first->getNeighbour(onward) : nullptr);
  }
  return hexes;
}

// The search of the unit's charges: as for its moves, but as a charge, limited to its plain
// allowance, with no strategic bonus, zone-of-control mode or child links.
std::shared_ptr<gamerules::HexPathSearch> makeChargeSearch(uint32_t unit, state::EntityManager& store,
                                                           const staticmodel::World& world,
                                                           logic::EntityInfo& entityInfo,
                                                           const staticmodel::Mod& mod,
                                                           gamerules::EnemyDistanceMap& distances)
{
  auto search = MoveOrder::makeBaseSearch(unit, store, world, entityInfo, mod, distances, 1);
  if (search != nullptr)
  {
    // The Mobility component is not tested here; both callers have made sure of it before they ask
    // for a search.
    search->allowance = componentOf<components::MobilityComponent>(store, unit, components::Mobility)->speed;
  }
  return search;
}

// Infantry of the horse-and-musket eras may not fight hand to hand in a formation its close weapon
// lists as unavailable.
bool formationForbidsCharge(const state::EntityManager& store, const staticmodel::Mod& mod, uint32_t unit)
{
  if (mod.era() != staticmodel::Era::Napoleonic && mod.era() != staticmodel::Era::ACW)
  {
    return false;
  }
  const auto* defence =
      componentOf<components::NapoleonicDefenceComponent>(store, unit, components::NapoleonicDefence);
  const staticmodel::CloseWeaponSpec* weapon = closeWeaponOf(store, unit);
  // A unit that lacks the defence component or a close weapon is not held back by this rule; other
  // checks deal with it.
  return defence != nullptr && weapon != nullptr &&
         defence->troopType == components::NapoleonicTroopType::Infantry &&
         !weapon->isAvailableInFormation(static_cast<int32_t>(defence->formation));
}

// Keeps, for each defender, only the charges along the shortest way to it: entries whose path is
// longer than 1 + the least hex distance from the charger to any of that defender's destinations.
void pruneLongCharges(uint32_t unit, const staticmodel::World& world, logic::PositionInfo& positions,
                      PossibleOrderList& out, const std::vector<ChargeOrder::NotedCharge>& noted)
{
  const staticmodel::Hex* here = positions.hexOfEntity(unit);
  if (here == nullptr)
  {
    return;
  }
  // The first pass has to see all charges before anything is removed, since the nearest
  // destination for a defender may come last in the list.
  std::map<uint32_t, int32_t> limit;
  for (const auto& entry : out)
  {
    if (entry->order == nullptr || entry->order->type() != Charge)
    {
      continue;
    }
    const auto& charge = static_cast<const ChargeOrder&>(*entry->order);
    const int32_t distance = here->distanceTo(world.hexAt(charge.destinationHex()));
    auto [slot, inserted] = limit.emplace(charge.targetEntity(), distance + 1);
    if (!inserted)
    {
      slot->second = std::min(slot->second, distance + 1);
    }
  }
  // Erasing shifts all later entries down. The noted positions grow from front to back, so going
  // through them backwards keeps the ones still to be visited correct.
  for (auto it = noted.rbegin(); it != noted.rend(); ++it)
  {
    const auto& [position, length] = *it;
    const auto& charge = static_cast<const ChargeOrder&>(*out[position]->order);
    // If a defender's nearest destination is 2 hexes from the charger, its limit is 3: a path of
    // length 3 stays and one of length 4 goes. The one spare step allows for a small detour.
    if (limit[charge.targetEntity()] < length)
    {
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(position));
    }
  }
}

// What the path move keeps back from the end of a curve when it sets a speed, and a little slack for
// the speed a step of the move system leaves.
constexpr float STOP_MARGIN = 0.05f;
constexpr float STOP_TOLERANCE = 1e-3f;

bool canStopBefore(const state::EntityManager& store, uint32_t unit, const behaviours::Path& curve)
{
  // A charger closes in at the speed from which it can just stop at the end of its curve. A curve
  // rebuilt towards another target may end much nearer (at the destination's centre when the new
  // target stands straight ahead); the unit would count as arrived at full speed and coast on into
  // the enemy's hex. It keeps its old curve then, which ends in the same destination hex.
  const auto* move = componentOf<components::MoveComponent>(store, unit, components::Move);
  const auto* position = componentOf<components::PositionComponent>(store, unit, components::Position);
  if (move == nullptr || position == nullptr)
  {
    // Without a velocity or a position there is nothing to compare, so the new curve is accepted.
    return true;
  }
  const engine::Vector2F here(position->position.x, position->position.y);
  // Measured in a straight line to the end of the curve. Closer than the margin the rest is
  // clamped to 0, and then only a unit that is almost at a standstill passes.
  const float left = std::max(0.0f, here.distanceBetween(curve.endPoint()) - STOP_MARGIN);
  const float speed = engine::Vector2F(move->velocity.x, move->velocity.y).euclideanLength();
  // Braking evenly from speed v takes a distance of v * v / (2 * a); the test is written without
  // the division and the root. With an acceleration of 2 and 1.0 left the right side is 4.001, so
  // a speed of 2 (4.0) passes and 2.1 (4.41) does not.
  return speed * speed <= 2.0f * move->maxAcceleration * left + STOP_TOLERANCE;
}

} // namespace

std::string ChargeOrder::describe() const
{
  return fmt::format("Charge {} to hex {}, attack enemy in hex {}", unit_, destination_, attackHex_);
}

bool ChargeOrder::equals(const Order& other) const
{
  const auto* charge = dynamic_cast<const ChargeOrder*>(&other);
  // All four fields count: the same defender charged from another destination hex is a different
  // order.
  return charge != nullptr && charge->unit_ == unit_ && charge->defender_ == defender_ &&
         charge->destination_ == destination_ && charge->attackHex_ == attackHex_;
}

uint32_t ChargeOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  // The stored type is one higher than the order's own, as 0 stands for "none" in a FlatBuffers
  // union.
  unionType = Charge + 1;
  RecordTable table(builder);
  table.addSigned(3, attackHex_);
  table.addSigned(2, destination_);
  table.addUnsigned(1, defender_);
  table.addUnsigned(0, unit_);
  return table.finish();
}

// Maps each hex the unit can reach in a charge to the length of the path there. The result is
// empty when the unit may not charge now, so callers need no separate check. With stoppingOnly
// false it also holds hexes the unit may only pass through, which suits a display of reach but not
// a list of orders.
std::map<int32_t, int32_t>
ChargeOrder::chargeDestinations(uint32_t unit, state::EntityManager& store, const staticmodel::World& world,
                                logic::EntityInfo& entityInfo, logic::CombatInfo& combatInfo,
                                logic::PositionInfo& positions, logic::MoveInfo& moveInfo,
                                const staticmodel::Mod& mod, bool stoppingOnly)
{
  if (mod.usesSuppressed() && carriesBuff(store, unit, components::BuffType::Suppressed))
  {
    return {};
  }
  constexpr uint64_t needed =
      components::componentBit(components::Position) | components::componentBit(components::Allegiance) |
      components::componentBit(components::BehaviourTree) | components::componentBit(components::Mobility);
  // This check must stay ahead of the rest: the tree, the mobility and the allegiance are
  // dereferenced further down on the strength of it. A unit that already stands in an enemy zone
  // cannot start a charge.
  if (!store.hasAllComponents(unit, needed) || entityInfo.hasMorphedThisTurn(unit) ||
      moveInfo.unitInEnemyZone(unit))
  {
    return {};
  }
  const auto* tree = componentOf<components::BehaviourTreeComponent>(store, unit, components::BehaviourTree);
  const components::TurnCounterComponent* counter = findTurnCounter(store);
  // Mods that use action points get no charges from here at all, and a ceasefire rules them out
  // for every unit. A store without a turn counter is treated as having no ceasefire.
  if (!treeHandlesOrder(store, unit, Charge) || tree->doneForTurn || mod.usesActionPoints() ||
      entityInfo.isDisrupted(unit) || (counter != nullptr && counter->ceasefire) ||
      formationForbidsCharge(store, mod, unit))
  {
    return {};
  }
  const staticmodel::Hex* here = positions.hexOfEntity(unit);
  const auto* mobility = componentOf<components::MobilityComponent>(store, unit, components::Mobility);
  const auto* weapon = componentOf<components::CloseWeaponComponent>(store, unit, components::CloseWeapon);
  // A charge takes the unit's whole move and its close attack together, so either one used this
  // turn rules it out. The null test on the weapon has to come before its flag is read.
  if (here == nullptr || mobility->movedThisTurn != components::MovedThisTurn::No || weapon == nullptr ||
      weapon->attackedThisTurn || carriesBuff(store, unit, components::BuffType::Immobilised) ||
      carriesBuff(store, unit, components::BuffType::CrewStunned))
  {
    return {};
  }
  // Having fired also forbids a charge; the first link's flag speaks for the whole weapon. A unit
  // without a ranged weapon passes.
  if (const components::RangedWeaponComponent* ranged = combatInfo.rangedWeaponOf(unit);
      ranged != nullptr && !ranged->links.empty() && ranged->links.front().fired)
  {
    return {};
  }

  const auto* allegiance = componentOf<components::AllegianceComponent>(store, unit, components::Allegiance);
  gamerules::EnemyDistanceMap distances(store, world, static_cast<int32_t>(allegiance->side));
  const auto search = makeChargeSearch(unit, store, world, entityInfo, mod, distances);
  if (search == nullptr)
  {
    return {};
  }
  const auto table =
      search->reachablePaths(std::make_shared<gamerules::StandardHexPath>(here->getIndex(), search), world);
  std::map<int32_t, int32_t> destinations;
  for (const auto& [hex, path] : table)
  {
    // Hexes where the path cannot stop are left out of the listing, since a charge must be able to
    // end in its destination hex.
    if (path->canStop() || !stoppingOnly)
    {
      destinations.emplace(hex, path->length());
    }
  }
  return destinations;
}

// Appends to a list that may already hold other orders. The noted positions are indices into that
// list, so nothing else may insert into it or remove from it between collecting the charges and
// pruning them.
void ChargeOrder::appendPossibleCharges(uint32_t unit, state::EntityManager& store,
                                        const staticmodel::World& world, PossibleOrderList& out,
                                        logic::EntityInfo& entityInfo, logic::CombatInfo& combatInfo,
                                        logic::PositionInfo& positions, logic::MoveInfo& moveInfo,
                                        const staticmodel::Mod& mod)
{
  std::vector<NotedCharge> noted;
  for (const auto& [hex, length] :
       chargeDestinations(unit, store, world, entityInfo, combatInfo, positions, moveInfo, mod, true))
  {
    appendChargesFromHex(unit, hex, length, store, world, out, entityInfo, combatInfo, positions, mod, noted);
  }
  // Pruning waits until the charges from all destinations are in, because it compares the routes
  // to the same defender with each other.
  if (mod.restrictedChargeMoves())
  {
    pruneLongCharges(unit, world, positions, out, noted);
  }
}

// Collects the hexes a charge could strike into, whether or not an enemy stands there or the side
// sees them. Several destinations can reach the same hex; the set keeps it once.
void ChargeOrder::hexesWithinChargeReach(uint32_t unit, state::EntityManager& store,
                                         const staticmodel::World& world, logic::EntityInfo& entityInfo,
                                         logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                                         logic::MoveInfo& moveInfo, const staticmodel::Mod& mod,
                                         std::set<int32_t>& hexes)
{
  const staticmodel::Hex* here = positions.hexOfEntity(unit);
  if (here == nullptr)
  {
    return;
  }
  const auto* obstruction =
      componentOf<components::ObstructionComponent>(store, unit, components::Obstruction);
  // A non-zero mask means that the unit covers neighbouring hexes as well, so its enemies can only
  // be met one ring further out.
  const bool secondRing = obstruction != nullptr && obstruction->neighbourMask != 0;
  for (const auto& [hex, length] :
       chargeDestinations(unit, store, world, entityInfo, combatInfo, positions, moveInfo, mod, false))
  {
    (void)length;
    for (const staticmodel::Hex* attackHex : attackHexesFrom(*world.hexAt(hex), secondRing))
    {
      // The same room to gather speed as the listing asks: an enemy next to the charger is no charge's.
      if (attackHex != nullptr && attackHex->distanceTo(here) > 1)
      {
        hexes.insert(attackHex->getIndex());
      }
    }
  }
}

// Adds one order for each defender that can be struck from the destination hex, so a single
// destination may yield several charges and the same defender may turn up again from another
// destination.
void ChargeOrder::appendChargesFromHex(uint32_t unit, int32_t destination, int32_t pathLength,
                                       state::EntityManager& store, const staticmodel::World& world,
                                       PossibleOrderList& out, logic::EntityInfo& entityInfo,
                                       logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                                       const staticmodel::Mod& mod, std::vector<NotedCharge>& noted)
{
  const staticmodel::Hex* here = positions.hexOfEntity(unit);
  const staticmodel::Hex* fightHex = world.hexAt(destination);
  const auto* allegiance = componentOf<components::AllegianceComponent>(store, unit, components::Allegiance);
  if (here == nullptr || fightHex == nullptr || allegiance == nullptr)
  {
    return;
  }
  const auto* obstruction =
      componentOf<components::ObstructionComponent>(store, unit, components::Obstruction);
  const bool secondRing = obstruction != nullptr && obstruction->neighbourMask != 0;
  const staticmodel::CloseWeaponSpec* weapon = closeWeaponOf(store, unit);
  for (const staticmodel::Hex* attackHex : attackHexesFrom(*fightHex, secondRing))
  {
    // A charge needs room to gather speed: an enemy next to the charger's own hex is meleed instead.
    if (attackHex == nullptr || attackHex->distanceTo(here) <= 1 ||
        !sideSeesHex(store, allegiance->side, attackHex->getIndex()))
    {
      continue;
    }
    std::vector<uint32_t> occupants;
    // Asking for both components here is what allows the loop to read the side and the hit points
    // of an occupant without a null test.
    positions.entitiesInHex(attackHex->getIndex(),
                            components::componentBit(components::Allegiance) |
                                components::componentBit(components::HitPoints),
                            occupants);
    for (const uint32_t candidate : occupants)
    {
      const auto* theirs =
          componentOf<components::AllegianceComponent>(store, candidate, components::Allegiance);
      const auto* candidateMobility =
          componentOf<components::MobilityComponent>(store, candidate, components::Mobility);
      const auto* hitPoints =
          componentOf<components::HitPointsComponent>(store, candidate, components::HitPoints);
      // A unit without Mobility or without a movement ability is not afloat and can be charged.
      const bool afloat =
          candidateMobility != nullptr && candidateMobility->movementAbility != nullptr &&
          candidateMobility->movementAbility->abilityType() == gamerules::MovementAbilityType::Sea;
      // Units with a parent are passed over, as are those with no hit points left. The last test
      // guarantees one of the three defence components, on which the choice of rules below relies.
      if (theirs->side == allegiance->side || afloat || logic::hasParent(store, candidate) ||
          hitPoints->current <= 0 || !hasCloseDefence(store, candidate))
      {
        continue;
      }
      float defenderLosses = 0.0f;
      float attackerLosses = 0.0f;
      bool evades = false;
      // The defender's component picks the rules for the estimate. The final else needs no test of
      // its own, since only the ancient defence is left by then.
      if (store.getComponent(candidate, components::NapoleonicDefence) != nullptr)
      {
        const gamerules::NapoleonicCloseCombat estimate(unit, candidate,
                                                        weapon != nullptr ? &weapon->name() : nullptr, store,
                                                        fightHex, combatInfo, positions, entityInfo, mod);
        // When the rules reject the fight, the charge is not offered at all, rather than offered
        // with zero losses.
        if (!estimate.isValid())
        {
          continue;
        }
        // Hits scored by the attacker are the defender's losses, so the two names cross over here.
        defenderLosses = estimate.attackerExpectedHits();
        attackerLosses = estimate.expectedHitsOnAttacker();
        evades = estimate.reaction() != 0;
      }
      else if (store.getComponent(candidate, components::SpaceDefence) != nullptr)
      {
        const gamerules::SpaceCloseCombat estimate(unit, candidate, weapon, true, store);
        defenderLosses = estimate.expectedDefenderLosses();
        attackerLosses = estimate.expectedAttackerLosses();
      }
      else
      {
        const gamerules::AncientCloseCombat estimate(unit, candidate, weapon, store, fightHex,
                                                     mod.ancientCloseModifiers(), combatInfo, positions,
                                                     mod.ancientTroops(), true);
        if (!estimate.isValid())
        {
          continue;
        }
        defenderLosses = estimate.expectedDefenderLosses();
        attackerLosses = estimate.expectedAttackerLosses();
        evades = estimate.evadeOutcome() != gamerules::EvadeOutcome::Stands;
      }
      // The size has to be read before the push, when it is the index the new entry is about to
      // get: with 7 orders in the list, position 7 is noted and the charge lands there.
      noted.emplace_back(out.size(), pathLength);
      out.push_back(std::make_shared<PossibleCharge>(
          std::make_shared<ChargeOrder>(unit, destination, attackHex->getIndex(), candidate), defenderLosses,
          attackerLosses, evades));
    }
  }
}

// Appends the hexes of the path to one destination and leaves the list as it was when there is no
// such path. It checks the components it needs but not the turn rules of chargeDestinations, so a
// path is no sign that the unit may charge now.
void ChargeOrder::chargePathHexes(std::vector<const staticmodel::Hex*>& out, uint32_t unit,
                                  int32_t destination, state::EntityManager& store,
                                  const staticmodel::World& world, const staticmodel::Mod& mod,
                                  logic::EntityInfo& entityInfo)
{
  constexpr uint64_t needed =
      components::componentBit(components::Position) | components::componentBit(components::Allegiance) |
      components::componentBit(components::Mobility) | components::componentBit(components::Obstruction);
  if (!store.hasAllComponents(unit, needed))
  {
    return;
  }
  const auto* position = componentOf<components::PositionComponent>(store, unit, components::Position);
  // The hex is taken from the unit's actual position in the world, not from PositionInfo as in the
  // listing.
  const staticmodel::Hex* here = world.hexAtPosition(position->position);
  const auto* allegiance = componentOf<components::AllegianceComponent>(store, unit, components::Allegiance);
  if (here == nullptr)
  {
    return;
  }
  gamerules::EnemyDistanceMap distances(store, world, static_cast<int32_t>(allegiance->side));
  const auto search = makeChargeSearch(unit, store, world, entityInfo, mod, distances);
  if (search == nullptr)
  {
    return;
  }
  // The drawn path is the one a single-hex unit would take.
  search->neighbourMask = 0;
  search->loadable = false;
  // The search is run anew over everything in reach and the wanted destination is then picked from
  // the table, as no paths are kept from the listing.
  const auto table =
      search->reachablePaths(std::make_shared<gamerules::StandardHexPath>(here->getIndex(), search), world);
  const auto found = table.find(destination);
  if (found == table.end())
  {
    return;
  }
  for (const int32_t hex : found->second->hexSequence())
  {
    out.push_back(world.hexAt(hex));
  }
}

// Here the charger's own defence component chooses the rules. A unit with neither of the first two
// falls through to the space rules, which need a close weapon; without one the result is null, and
// the caller has to be ready for that.
std::shared_ptr<const gamerules::CloseCombat>
ChargeOrder::makeCloseCombat(const ChargeOrder& order, const staticmodel::World& world,
                             state::EntityManager& store, const staticmodel::Mod& mod,
                             logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                             logic::EntityInfo& entityInfo)
{
  const uint32_t unit = order.entity();
  const uint32_t target = order.targetEntity();
  const staticmodel::CloseWeaponSpec* weapon = closeWeaponOf(store, unit);
  if (store.getComponent(unit, components::NapoleonicDefence) != nullptr)
  {
    // The weapon goes in by name, and null is passed on for a unit that has none.
    return std::make_shared<const gamerules::NapoleonicCloseCombat>(
        unit, target, weapon != nullptr ? &weapon->name() : nullptr, store,
        world.hexAt(order.destinationHex()), combatInfo, positions, entityInfo, mod);
  }
  if (store.getComponent(unit, components::AncientDefence) != nullptr)
  {
    return std::make_shared<const gamerules::AncientCloseCombat>(
        unit, target, weapon, store, positions.hexOfEntity(unit), mod.ancientCloseModifiers(), combatInfo,
        positions, mod.ancientTroops(), true);
  }
  if (weapon != nullptr)
  {
    return std::make_shared<const gamerules::SpaceCloseCombat>(unit, target, weapon, true, store);
  }
  return nullptr;
}

// Looks for another victim next to the end of the path when the target has left. The destination
// never changes, so the path stays valid; only the order and perhaps the last curve are replaced.
// If nothing suitable is found the charge goes on under its old order.
void ChargeOrder::retargetEvadedCharge(components::BehaviourTreeComponent& component,
                                       behaviours::BehaviourContext& context, uint32_t unit,
                                       behaviours::PathMoveActionData& record, const staticmodel::Mod& mod)
{
  state::EntityManager& store = context.entities;
  const auto* charge = dynamic_cast<const ChargeOrder*>(component.order.get());
  const auto* allegiance = componentOf<components::AllegianceComponent>(store, unit, components::Allegiance);
  const staticmodel::CloseWeaponSpec* weapon = closeWeaponOf(store, unit);
  if (charge == nullptr || allegiance == nullptr || weapon == nullptr || context.world == nullptr ||
      context.combatInfo == nullptr || context.entityInfo == nullptr || record.path == nullptr ||
      record.path->empty())
  {
    return;
  }
  logic::PositionInfo& positions = context.positionInfo;
  // A target destroyed meanwhile stands nowhere: it, too, has got away.
  const uint32_t defender = charge->targetEntity();
  // The target still counts as present only if it stands in the attack hex and is not following a
  // path; one that has started to leave may still be inside the hex at this moment.
  if (!followsPath(store, defender) && positions.hexIndexOfEntity(defender) == charge->attackHex())
  {
    return;
  }
  const int32_t destination = record.path->back();
  const staticmodel::Hex* end = context.world->hexAt(destination);
  if (end == nullptr)
  {
    return;
  }
  // Entity ids are unsigned 32-bit numbers, so the wider signed type leaves -1 free to mean that
  // none has been chosen.
  int64_t chosen = -1;
  int32_t chosenHex = -1;
  float best = 0.0f;
  for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
  {
    const staticmodel::Hex* neighbour = end->getNeighbour(d);
    if (neighbour == nullptr)
    {
      continue;
    }
    std::vector<uint32_t> occupants;
    positions.entitiesInHex(neighbour->getIndex(),
                            components::componentBit(components::Allegiance) |
                                components::componentBit(components::HitPoints),
                            occupants);
    for (const uint32_t candidate : occupants)
    {
      const auto* theirs =
          componentOf<components::AllegianceComponent>(store, candidate, components::Allegiance);
      // Enemies that are themselves moving along a path are skipped, or the charge could lose its
      // new target the same way as the first.
      if (!hasCloseDefence(store, candidate) || theirs->side == allegiance->side ||
          followsPath(store, candidate) || logic::hasParent(store, candidate))
      {
        continue;
      }
      float expected = 0.0f;
      // As one of the three defences is certain after the filter above, the last branch stands for
      // the space defence.
      if (store.getComponent(candidate, components::AncientDefence) != nullptr)
      {
        expected = gamerules::AncientCloseCombat(unit, candidate, weapon, store, positions.hexOfEntity(unit),
                                                 mod.ancientCloseModifiers(), *context.combatInfo, positions,
                                                 mod.ancientTroops(), false)
                       .expectedDefenderLosses();
      }
      else if (store.getComponent(candidate, components::NapoleonicDefence) != nullptr)
      {
        expected = gamerules::NapoleonicCloseCombat(unit, candidate, &weapon->name(), store, end,
                                                    *context.combatInfo, positions, *context.entityInfo, mod)
                       .attackerExpectedHits();
      }
      else
      {
        expected = gamerules::SpaceCloseCombat(unit, candidate, weapon, true, store).expectedDefenderLosses();
      }
      // The first candidate is taken whatever its value, so even an expected loss of 0 gives a
      // target. After that only a strictly higher value wins: with 1.5, 2.0 and 2.0 in turn the
      // second is kept.
      if (chosen < 0 || expected > best)
      {
        chosen = candidate;
        chosenHex = neighbour->getIndex();
        best = expected;
      }
    }
  }
  if (chosen < 0)
  {
    return;
  }
  logger_log(LOG_LEVEL_INFO, "The original charge target evaded, but found secondary target: %u",
             static_cast<uint32_t>(chosen));
  // This drops the component's hold on the old order, which may destroy it. The charge pointer
  // read from it earlier must not be used after this line.
  component.order =
      std::make_shared<ChargeOrder>(unit, destination, chosenHex, static_cast<uint32_t>(chosen));
  auto curve = std::make_unique<behaviours::Path>(*record.path, chosenHex, *context.world);
  // The new order stands whichever way this goes; only the curve depends on the charger's speed.
  if (canStopBefore(store, unit, *curve))
  {
    record.curve = std::move(curve);
    // The closest distance so far was measured to the end of the old curve, so it starts again
    // from the largest value with the new one.
    record.closestDistance = std::numeric_limits<float>::max();
  }
}

} // namespace orders

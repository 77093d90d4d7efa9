/*
 * Works out where a unit may move, what the move costs and whether it leaves the unit anything to
 * do. appendPossibleMoves turns away units that cannot move, fixes the allowance, runs the path
 * search that makeMoveSearch builds on top of makeBaseSearch, and turns the hexes where the unit
 * may stop into PossibleMove entries, with applyForceMarch setting the price. An advance after
 * combat comes ready-made from the replay system and bypasses the search. collectMovableUnits
 * answers the cheaper question of which units are worth asking, without searching paths.
 */
#include "game/orders/MoveOrder.h"

#include "game/behaviours/BehaviourTree.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/BuffComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/SideComponent.h"
#include "game/gamerules/HexPathSearch.h"
#include "game/gamerules/MovementAbility.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/MoveInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/OrderRecordTable.h"
#include "game/orders/UnitState.h"
#include "game/replay/ReplaySystem.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace orders
{

namespace
{

// A missing component or an empty tree gives false, so callers can pass a lookup result unchecked,
// and a true result proves that the pointer is not null.
bool treeHandles(const components::BehaviourTreeComponent* tree, int32_t orderType)
{
  return tree != nullptr && tree->tree != nullptr &&
         behaviours::treeHandlesOrderType(tree->tree->root(), orderType);
}
} // namespace

// The move finishes the unit unless something is left for it to do: fire a weapon that may fire
// after moving, morph, unload cargo or change facing. One such option is enough.
bool MoveOrder::finishesUnit(const state::EntityManager& store) const
{
  bool mayFireAfterMoving = false;
  forEachRangedEntry(store, unit_,
                     [&](const components::RangedWeaponComponent&, const components::WeaponLink& entry)
                     { mayFireAfterMoving = mayFireAfterMoving || entryFiresAfterMoving(entry); });
  if (mayFireAfterMoving || store.getComponent(unit_, components::Morphable) != nullptr)
  {
    return false;
  }
  const auto* tree = componentOf<components::BehaviourTreeComponent>(store, unit_, components::BehaviourTree);
  const auto* children = componentOf<components::ChildLinksComponent>(store, unit_, components::ChildLinks);
  if (children != nullptr && treeHandles(tree, Unload))
  {
    for (const components::ChildLink& link : children->links)
    {
      // Empty slots and permanent links are not cargo. A carrier with one of each falls through to
      // the facing test.
      if (link.entity != state::NO_ENTITY && !link.permanent)
      {
        return false; // it still carries cargo it could unload
      }
    }
  }
  // A unit without a behaviour tree cannot face, so its move finishes it.
  return !treeHandles(tree, Face);
}

std::string MoveOrder::describe() const
{
  return fmt::format("Move {} to {}", unit_, destination_);
}

// Force march and cost are left out of the comparison: two orders for the same unit and hex match
// even if one costs 2 and the other 1.
bool MoveOrder::equals(const Order& other) const
{
  const auto* move = dynamic_cast<const MoveOrder*>(&other);
  return move != nullptr && move->unit_ == unit_ && move->destination_ == destination_;
}

std::shared_ptr<Order> MoveOrder::clone() const
{
  // The four-argument constructor is needed here, since the short one would reset a force march to
  // a plain move of cost 1.
  return std::make_shared<MoveOrder>(unit_, destination_, forceMarch_, cost_);
}

uint32_t MoveOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  unionType = Move + 1;
  RecordTable table(builder);
  // The first argument is the field's slot, so the unit is field 0 although it is added second.
  // The force-march flag gets no field; of the two values applyForceMarch sets, the cost alone is
  // written, cut to its low eight bits.
  table.addSigned(1, destination_);
  table.addUnsigned(0, unit_);
  table.addByte(2, static_cast<uint8_t>(cost_ & 0xFF), 1);
  return table.finish();
}

void MoveOrder::collectMovableUnits(std::set<uint32_t>& units, const state::EntityManager& store,
                                    const staticmodel::World&, const logic::EntityInfo& entityInfo,
                                    const systems::ReplaySystem& replay, const staticmodel::Mod& mod)
{
  const auto* counter = findTurnCounter(store);
  if (counter == nullptr)
  {
    return;
  }
  const uint32_t phasing = counter->phasingSide;
  // Points are held per side, so one look before the loop serves for the whole scan. Mods without
  // action points never run out.
  const bool outOfPoints = mod.usesActionPoints() && availableActionPoints(store, phasing) <= 0;
  for (const auto& [unit, component] : store.componentMap(components::Mobility))
  {
    const auto& mobility = static_cast<const components::MobilityComponent&>(*component);
    // One of these is enough to rule out an ordinary move, including a speed of zero or a lack of
    // points for the whole side.
    const bool spent = mobility.movedThisTurn != components::MovedThisTurn::No || mobility.speed <= 0.0f ||
                       hasFiredThisTurn(store, unit) || hasCloseAttackedThisTurn(store, unit) ||
                       entityInfo.hasMorphedThisTurn(unit) || entityInfo.hasRalliedThisTurn(unit) ||
                       outOfPoints;
    if (spent)
    {
      // A unit that has attacked counts as spent, so without this exception the one holding an
      // advance offer would drop out of the set. The tree, side and suppression tests below are
      // not applied to it.
      if (unit == replay.advanceOfferEntity())
      {
        units.insert(unit);
      }
      continue;
    }
    const auto* tree =
        componentOf<components::BehaviourTreeComponent>(store, unit, components::BehaviourTree);
    const auto* allegiance =
        componentOf<components::AllegianceComponent>(store, unit, components::Allegiance);
    const auto* buffs = componentOf<components::BuffComponent>(store, unit, components::Buff);
    // A unit without Allegiance passes the side test here, though appendPossibleMoves requires
    // that component and would list no move for it.
    if (tree != nullptr && !tree->doneForTurn && (allegiance == nullptr || allegiance->side == phasing) &&
        !(mod.usesSuppressed() && buffs != nullptr && buffs->hasBuff(components::BuffType::Suppressed)))
    {
      units.insert(unit);
    }
  }
}

// Prices the move by straight hex distance, not by path cost. Infantry force marches when the
// distance exceeds its speed: at speed 3, a hex 3 away costs 1 and a hex 4 away costs 2. The
// cavalry types force march from 4 hexes on, whatever their speed. Other troop types, and units
// without a Napoleonic defence, do not force march.
void MoveOrder::applyForceMarch(uint32_t unit, int32_t destination, bool forceMarchPossible, MoveOrder& order,
                                logic::PositionInfo& positions, const staticmodel::World& world,
                                const state::EntityManager& store)
{
  const staticmodel::Hex* target = world.hexAt(destination);
  // A destination off the map leaves the order's flag and cost as they were.
  if (target == nullptr)
  {
    return;
  }
  const auto* defence =
      componentOf<components::NapoleonicDefenceComponent>(store, unit, components::NapoleonicDefence);
  const staticmodel::Hex* here = positions.hexOfEntity(unit);
  // A unit that stands on no hex gets distance 0, which keeps cavalry below its limit of 4.
  const int32_t distance = here == nullptr ? 0 : here->distanceTo(target);
  bool forceMarch = false;
  if (defence != nullptr && forceMarchPossible)
  {
    using components::NapoleonicTroopType;
    switch (defence->troopType)
    {
    case NapoleonicTroopType::Infantry:
    {
      const auto* mobility = componentOf<components::MobilityComponent>(store, unit, components::Mobility);
      // Missing Mobility counts as speed 1, so a distance of 2 is already a force march.
      forceMarch = (mobility == nullptr ? 1.0f : mobility->speed) < static_cast<float>(distance);
      break;
    }
    case NapoleonicTroopType::ArmouredCavalry:
    case NapoleonicTroopType::HeavyCavalry:
    case NapoleonicTroopType::Lancers:
    case NapoleonicTroopType::LightCavalry:
      forceMarch = distance >= 4;
      break;
    default:
      break;
    }
  }
  // Flag and cost are written together in both cases, so an earlier force march on the order is
  // cleared as well.
  order.setForceMarch(forceMarch, forceMarch ? 2 : 1);
}

std::shared_ptr<gamerules::HexPathSearch>
MoveOrder::makeBaseSearch(uint32_t unit, state::EntityManager& store, const staticmodel::World& world,
                          logic::EntityInfo& entityInfo, const staticmodel::Mod& mod,
                          gamerules::EnemyDistanceMap& distances, int32_t purpose)
{
  const auto* allegiance = componentOf<components::AllegianceComponent>(store, unit, components::Allegiance);
  const auto* mobility = componentOf<components::MobilityComponent>(store, unit, components::Mobility);
  if (allegiance == nullptr || mobility == nullptr || mobility->movementAbility == nullptr)
  {
    return nullptr;
  }
  const auto* obstruction =
      componentOf<components::ObstructionComponent>(store, unit, components::Obstruction);
  gamerules::HexPathSearch::HexSideTypes sideTypes{};
  const auto crossing = mod.hexSideTerrains().interpenetrationTypes();
  // Copies no more than the shorter of the two holds. With 3 entries for an array of 6, the last 3
  // would keep their value-initialised state.
  std::copy_n(crossing.begin(), std::min(crossing.size(), sideTypes.size()), sideTypes.begin());
  const auto* hitPoints = componentOf<components::HitPointsComponent>(store, unit, components::HitPoints);
  // Allegiance, Mobility and the movement ability were checked above. The other records are
  // optional: a unit without Obstruction passes a null interpenetration type, and one without
  // HitPoints passes 0.
  auto search = std::make_shared<gamerules::HexPathSearch>(
      mobility->movementAbility, world,
      componentOf<components::SideComponent>(store, allegiance->side, components::Side), mobility,
      obstruction == nullptr ? nullptr : obstruction->interpenetrationType, &distances, allegiance->side,
      mod.uphillCost(), mod.downhillCost(), purpose,
      componentOf<components::QualityComponent>(store, unit, components::Quality),
      static_cast<int32_t>(entityInfo.troopCategory(unit)), hitPoints == nullptr ? 0 : hitPoints->current,
      componentOf<components::RangedWeaponComponent>(store, unit, components::RangedWeapon),
      allegiance->sideSpec, entityInfo.isDisrupted(unit), sideTypes, store.blueprintOf(unit));
  search->fog = true;
  search->mover = unit;
  search->neighbourMask = obstruction == nullptr ? 0 : obstruction->neighbourMask;
  search->loadable = obstruction != nullptr && obstruction->lt;
  search->enemyDistanceThreshold = mod.strategicEnemyDistance();
  return search;
}

std::shared_ptr<gamerules::HexPathSearch>
MoveOrder::makeMoveSearch(uint32_t unit, state::EntityManager& store, const staticmodel::World& world,
                          logic::EntityInfo& entityInfo, logic::MoveInfo& moveInfo,
                          const staticmodel::Mod& mod, gamerules::EnemyDistanceMap& distances)
{
  auto search = makeBaseSearch(unit, store, world, entityInfo, mod, distances, 0);
  if (search == nullptr)
  {
    return nullptr;
  }
  // The lookup needs no null test, because makeBaseSearch returns a search only for a unit that
  // has Mobility.
  search->strategicBonus =
      componentOf<components::MobilityComponent>(store, unit, components::Mobility)->additionalSpeed;
  search->zoneOfControlRule = moveInfo.zoneOfControlMode(unit);
  search->childLinks = componentOf<components::ChildLinksComponent>(store, unit, components::ChildLinks);
  return search;
}

// The order of the tests matters. Suppression, missing components, morphing, rallying and a
// finished tree stop every move; then comes the advance offer; the tests for points, earlier
// attacks and earlier movement follow it and so apply to ordinary moves alone.
void MoveOrder::appendPossibleMoves(uint32_t unit, state::EntityManager& store,
                                    const staticmodel::World& world, PossibleOrderList& out,
                                    logic::EntityInfo& entityInfo, logic::PositionInfo& positions,
                                    logic::MoveInfo& moveInfo, const staticmodel::Mod& mod,
                                    const systems::ReplaySystem& replay)
{
  const auto* buffs = componentOf<components::BuffComponent>(store, unit, components::Buff);
  if (mod.usesSuppressed() && buffs != nullptr && buffs->hasBuff(components::BuffType::Suppressed))
  {
    return;
  }
  // Allegiance and Mobility are dereferenced further down without a null test, which this mask
  // makes possible.
  constexpr uint64_t needed =
      components::componentBit(components::Position) | components::componentBit(components::Allegiance) |
      components::componentBit(components::BehaviourTree) | components::componentBit(components::Mobility);
  if (!store.hasAllComponents(unit, needed) || entityInfo.hasMorphedThisTurn(unit) ||
      entityInfo.hasRalliedThisTurn(unit))
  {
    return;
  }
  const auto* tree = componentOf<components::BehaviourTreeComponent>(store, unit, components::BehaviourTree);
  // The second half may dereference the tree because treeHandles has already ruled out null.
  if (!treeHandles(tree, Move) || tree->doneForTurn)
  {
    return;
  }
  const auto* allegiance = componentOf<components::AllegianceComponent>(store, unit, components::Allegiance);
  const auto* mobility = componentOf<components::MobilityComponent>(store, unit, components::Mobility);
  const int64_t points = availableActionPoints(store, allegiance->side);
  const bool advanceOnly = mod.usesActionPoints() && points < 1;
  // An advance is free and replaces the ordinary moves. With 0 points left and two hexes on offer,
  // the unit gets two entries of cost 0 and nothing else. Placed after the point test, this branch
  // would lose the advance of a side that has spent its points.
  if (unit == replay.advanceOfferEntity())
  {
    for (const int32_t hex : replay.advanceOfferHexes())
    {
      out.push_back(
          std::make_shared<PossibleMove>(std::make_shared<MoveOrder>(unit, hex, false, 0), false, true, 0));
    }
    return;
  }
  if (advanceOnly)
  {
    return;
  }
  const staticmodel::Hex* here = positions.hexOfEntity(unit);
  if (here == nullptr || hasCloseAttackedThisTurn(store, unit) || hasFiredThisTurn(store, unit) ||
      mobility->movedThisTurn != components::MovedThisTurn::No ||
      (buffs != nullptr && (buffs->hasBuff(components::BuffType::Immobilised) ||
                            buffs->hasBuff(components::BuffType::CrewStunned))) ||
      entityInfo.isAboardAirborneAircraft(unit))
  {
    return;
  }
  const auto* obstruction =
      componentOf<components::ObstructionComponent>(store, unit, components::Obstruction);
  const staticmodel::InterpenetrationType* moverClass =
      obstruction == nullptr ? nullptr : obstruction->interpenetrationType;
  // A force march needs a joined leader who has not moved yet this turn, and a mover whose
  // interpenetration class is known and does not have index 1.
  bool forceMarchPossible = false;
  if (mod.usesActionPoints() && entityInfo.hasJoinedLeader(unit))
  {
    const auto* children = componentOf<components::ChildLinksComponent>(store, unit, components::ChildLinks);
    const auto* leaderMobility =
        componentOf<components::MobilityComponent>(store, children->leader, components::Mobility);
    forceMarchPossible = leaderMobility != nullptr &&
                         leaderMobility->movedThisTurn == components::MovedThisTurn::No &&
                         moverClass != nullptr && moverClass->index() != 1;
  }
  float allowance = mobility->speed;
  // A force march costs 2 points, hence the test for more than 1. At speed 3 with such a leader, 2
  // points give an allowance of 4, while 1 point leaves it at 3. A unit that has already force
  // marched gets the extra hex without these conditions.
  if (mod.usesActionPoints() && (mobility->forceMarched || (forceMarchPossible && points > 1)))
  {
    allowance += 1.0f;
  }
  if (const auto* parent = componentOf<components::ParentLinkComponent>(store, unit, components::ParentLink))
  {
    const auto* carrier =
        componentOf<components::ChildLinksComponent>(store, parent->parent, components::ChildLinks);
    const auto* carrierMobility =
        componentOf<components::MobilityComponent>(store, parent->parent, components::Mobility);
    // A unit carried by a sea transport gets an allowance of at least 2: speed 1 is raised to 2,
    // speed 3 stays 3.
    if (carrier != nullptr && carrier->transport && carrierMobility != nullptr &&
        carrierMobility->movementAbility != nullptr &&
        carrierMobility->movementAbility->abilityType() == gamerules::MovementAbilityType::Sea &&
        allowance < 2.0f)
    {
      allowance = 2.0f;
    }
  }

  // The search keeps the address of this map, so the map is declared first and is destroyed after
  // the search and the path table. The listed entries take just the hex and the note from a path,
  // so they do not hold on to it.
  gamerules::EnemyDistanceMap distances(store, world, static_cast<int32_t>(allegiance->side));
  const auto search = makeMoveSearch(unit, store, world, entityInfo, moveInfo, mod, distances);
  if (search == nullptr)
  {
    return;
  }
  // Must be set before reachablePaths runs, as makeMoveSearch does not fill it in.
  search->allowance = allowance;
  const auto table =
      search->reachablePaths(std::make_shared<gamerules::StandardHexPath>(here->getIndex(), search), world);
  const bool ancientRules =
      mod.era() == staticmodel::Era::Ancient || mod.era() == staticmodel::Era::Renaissance;
  for (const auto& [hex, path] : table)
  {
    // A hex the unit can pass through but not stop on is reached by the search yet not offered.
    if (!path->canStop())
    {
      continue;
    }
    const float cost = path->cost();
    // Such hexes are still listed, but flagged. With an allowance of 4, a cost of 4 is within
    // reach and a cost of 5 is beyond.
    const bool beyond = cost > allowance;
    bool usable = false;
    bool noFireAfterMoving = true;
    if (!beyond)
    {
      // Looks for a weapon that has at least one attack with an effect, and whether one of those
      // may fire after moving. Entries without a spec or without such an attack count as no
      // weapon. For hexes beyond the allowance the scan is skipped, which gives the same result as
      // a unit without weapons.
      forEachRangedEntry(store, unit,
                         [&](const components::RangedWeaponComponent&, const components::WeaponLink& entry)
                         {
                           if (entry.spec == nullptr)
                           {
                             return;
                           }
                           const auto& attacks = entry.spec->attacks();
                           if (std::none_of(attacks.begin(), attacks.end(),
                                            [](const auto& attack) { return attack.second.hasEffect(); }))
                           {
                             return;
                           }
                           usable = true;
                           if (entryFiresAfterMoving(entry))
                           {
                             noFireAfterMoving = false;
                           }
                         });
    }
    // A usable weapon that may fire after moving makes this false. If the usable weapons cannot do
    // so, it is true in every era. With no usable weapon it is true except under Ancient and
    // Renaissance rules.
    const bool second = noFireAfterMoving && (usable || !ancientRules);
    auto order = std::make_shared<MoveOrder>(unit, hex);
    // The order starts as a plain move of cost 1; its final price has to be set before it goes
    // into the list.
    applyForceMarch(unit, hex, forceMarchPossible, *order, positions, world, store);
    out.push_back(std::make_shared<PossibleMove>(order, beyond, second, static_cast<int32_t>(path->note())));
  }
}

} // namespace orders

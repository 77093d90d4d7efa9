/*
 * Counts how many enemy units could strike or see each hex, or close with a given unit, within the
 * first turn. It has no rules of its own for fire, charges, moves or melees: it asks the order
 * classes what they would offer. To ask about another place, it puts a unit there in the live
 * store, changes facing or sight as needed, and puts the old values back afterwards. Each change
 * of position must be followed by an occupancy invalidation, or the next question is answered for
 * the old place. Nothing else should read the store while a query runs.
 */
#include "game/orders/FirstTurnReach.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/gamerules/LineOfSight.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/orders/UnitState.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <map>
#include <vector>

namespace orders
{

namespace
{

// A figure linked to its unit for good (a gun of a battery) fires as part of that unit, not by itself.
bool isPermanentPart(const state::EntityManager& store, uint32_t entity)
{
  // The parent link alone does not tell whether the tie is permanent; that flag sits in the
  // parent's list of children. So the entity is looked up there, and a missing parent, list or
  // entry counts as not permanent.
  const auto* parent = componentOf<components::ParentLinkComponent>(store, entity, components::ParentLink);
  if (parent == nullptr || parent->parent == state::NO_ENTITY)
  {
    return false;
  }
  const auto* links =
      componentOf<components::ChildLinksComponent>(store, parent->parent, components::ChildLinks);
  if (links == nullptr)
  {
    return false;
  }
  for (const components::ChildLink& link : links->links)
  {
    if (link.entity == entity)
    {
      return link.permanent;
    }
  }
  return false;
}

} // namespace

// Lists the units that count as enemies: owned by another side that really has a Side component,
// with hit points, standing on a hex, and not a permanent part of another unit. A battery is
// therefore counted once and not again for each of its guns.
std::vector<uint32_t> FirstTurnReach::enemiesOf(uint32_t side) const
{
  std::vector<uint32_t> enemies;
  for (const auto& [id, component] : store_.componentMap(components::Allegiance))
  {
    const uint32_t owner = static_cast<const components::AllegianceComponent&>(*component).side;
    if (owner != side && store_.getComponent(owner, components::Side) != nullptr &&
        store_.getComponent(id, components::HitPoints) != nullptr && !isPermanentPart(store_, id) &&
        positions_.hexOfEntity(id) != nullptr)
    {
      enemies.push_back(id);
    }
  }
  return enemies;
}

// The set gathered for one enemy holds a hex once, however many ways lead to it: an enemy that
// reaches hex 12 both by fire and by charge adds 1 there, and two such enemies make 2. Hexes that
// no enemy reaches are absent from the result, not stored as 0.
std::map<int32_t, int32_t> FirstTurnReach::unitsReaching(const staticmodel::World& world, uint32_t side,
                                                         uint32_t general)
{
  std::map<int32_t, int32_t> reaching;
  for (uint32_t enemy : enemiesOf(side))
  {
    std::set<int32_t> hexes;
    unitReach(enemy, general, world, hexes);
    for (int32_t hex : hexes)
    {
      ++reaching[hex];
    }
  }
  return reaching;
}

// Traces one line from each enemy's hex to every hex of the map, using the elevations of both
// ends, so the work grows with enemies times hexes. Hexes nobody sees have no entry.
std::map<int32_t, int32_t> FirstTurnReach::unitsSeeing(const staticmodel::World& world, uint32_t side)
{
  std::map<int32_t, int32_t> seeing;
  // Soft blockers count: a line of troops hides what stands behind it as it stops direct fire.
  gamerules::StandardLineOfSightRule rule(world, store_, positions_, true);
  for (uint32_t enemy : enemiesOf(side))
  {
    const staticmodel::Hex* from = positions_.hexOfEntity(enemy);
    for (int32_t hex = 0; hex < world.hexCount(); ++hex)
    {
      const staticmodel::Hex* to = world.hexAt(hex);
      if (to != nullptr && world.gridGeometry().traceLineOfSight(from->getIndex(), hex, from->getElevation(),
                                                                 to->getElevation(), rule))
      {
        ++seeing[hex];
      }
    }
  }
  return seeing;
}

// Returns -1 when the unit stands on no hex, which keeps "cannot be asked" apart from 0, "no enemy
// closes".
int32_t FirstTurnReach::unitsClosing(const staticmodel::World& world, uint32_t side, uint32_t unit)
{
  if (positions_.hexOfEntity(unit) == nullptr)
  {
    return -1;
  }
  int32_t closing = 0;
  for (uint32_t enemy : enemiesOf(side))
  {
    closing += closesWith(enemy, unit, world) ? 1 : 0;
  }
  return closing;
}

// Answers for the place where the enemy stands at the moment of the call. closesWith relies on
// this when it moves the enemy from hex to hex and asks again.
bool FirstTurnReach::meleesWith(uint32_t enemy, uint32_t unit, const staticmodel::World& world)
{
  PossibleOrderList melees;
  MeleeOrder::appendPossibleMelees(enemy, store_, mod_, world, melees, combatInfo_, entityInfo_, positions_);
  return std::any_of(melees.begin(), melees.end(),
                     [&](const auto& possible)
                     {
                       // The type is tested first because the static_cast is only valid for a
                       // melee order.
                       return possible->order != nullptr && possible->order->type() == Melee &&
                              static_cast<const MeleeOrder&>(*possible->order).targetEntity() == unit;
                     });
}

// Tries the cheaper answers first: a charge or a melee from where the enemy stands, and only then
// a move followed by a melee. Sight, position and the moved state are altered on the way, so a new
// return placed between the first change and the last line would leave them altered in the store.
bool FirstTurnReach::closesWith(uint32_t enemy, uint32_t unit, const staticmodel::World& world)
{
  const auto* allegiance =
      componentOf<components::AllegianceComponent>(store_, enemy, components::Allegiance);
  auto* sight = allegiance != nullptr
                    ? componentOf<components::SideComponent>(store_, allegiance->side, components::Side)
                    : nullptr;
  auto* position = componentOf<components::PositionComponent>(store_, enemy, components::Position);
  if (sight == nullptr || position == nullptr)
  {
    return false;
  }
  // A unit that moves finds what it closes with: its side sees every hex while it is asked.
  const std::vector<bool> seen = sight->visibleHexes;
  sight->visibleHexes.assign(static_cast<std::size_t>(world.hexCount()), true);
  PossibleOrderList charges;
  ChargeOrder::appendPossibleCharges(enemy, store_, world, charges, entityInfo_, combatInfo_, positions_,
                                     moveInfo_, mod_);
  bool closes = std::any_of(charges.begin(), charges.end(),
                            [&](const auto& possible)
                            {
                              return possible->order != nullptr && possible->order->type() == Charge &&
                                     static_cast<const ChargeOrder&>(*possible->order).targetEntity() == unit;
                            }) ||
                meleesWith(enemy, unit, world);
  auto* mobility = componentOf<components::MobilityComponent>(store_, enemy, components::Mobility);
  if (!closes && mobility != nullptr)
  {
    PossibleOrderList moves;
    // The moves are listed before the position is touched, so all of them start from the enemy's
    // real hex.
    MoveOrder::appendPossibleMoves(enemy, store_, world, moves, entityInfo_, positions_, moveInfo_, mod_,
                                   replay_);
    const engine::Vector3F home = position->position;
    const components::MovedThisTurn moved = mobility->movedThisTurn;
    for (const auto& possible : moves)
    {
      const auto& move = static_cast<const PossibleMove&>(*possible);
      // A move past the allowance takes more than the first turn.
      if (move.firstFlag || move.order == nullptr || move.order->type() != Move)
      {
        continue;
      }
      const staticmodel::Hex* to = world.hexAt(static_cast<const MoveOrder&>(*move.order).destinationHex());
      if (to == nullptr)
      {
        continue;
      }
      position->position = to->positionRef();
      // The melee question is asked of a unit that has already made a normal move, not of one
      // still fresh.
      mobility->movedThisTurn = components::MovedThisTurn::Normal;
      positions_.invalidateOccupancy();
      closes = meleesWith(enemy, unit, world);
      if (closes)
      {
        // Leaves only the loop, so the enemy is still put back below.
        break;
      }
    }
    position->position = home;
    mobility->movedThisTurn = moved;
    positions_.invalidateOccupancy();
  }
  sight->visibleHexes = seen;
  return closes;
}

// Adds to the set what the unit can strike from its own hex, then by charging, then by moving and
// firing. The order matters for cost: the charge step skips hexes already in the set, and each one
// it does test needs a full charge listing.
void FirstTurnReach::unitReach(uint32_t unit, uint32_t general, const staticmodel::World& world,
                               std::set<int32_t>& hexes)
{
  auto* position = componentOf<components::PositionComponent>(store_, unit, components::Position);
  if (position == nullptr || positions_.hexOfEntity(unit) == nullptr)
  {
    return;
  }
  reachFromHere(unit, world, false, hexes);
  // A charge moves and strikes in one order: horse that cannot fire a shot still reaches a general.
  chargeReach(unit, general, world, hexes);

  bool firesAfterMoving = false;
  forEachRangedEntry(store_, unit,
                     [&](const components::RangedWeaponComponent&, const components::WeaponLink& entry)
                     { firesAfterMoving = firesAfterMoving || entryFiresAfterMoving(entry); });
  // With no weapon that fires after moving, the loop below could add nothing, so the listing of
  // moves is spared.
  if (!firesAfterMoving)
  {
    return;
  }
  PossibleOrderList moves;
  MoveOrder::appendPossibleMoves(unit, store_, world, moves, entityInfo_, positions_, moveInfo_, mod_,
                                 replay_);
  const engine::Vector3F home = position->position;
  for (const auto& possible : moves)
  {
    const auto& move = static_cast<const PossibleMove&>(*possible);
    const staticmodel::Hex* to = world.hexAt(static_cast<const MoveOrder&>(*move.order).destinationHex());
    // A move past the allowance takes more than the first turn.
    if (move.firstFlag || to == nullptr)
    {
      continue;
    }
    // The unit is stood on each destination in turn, and only weapons that may fire after a move
    // are counted from there.
    position->position = to->positionRef();
    positions_.invalidateOccupancy();
    reachFromHere(unit, world, true, hexes);
  }
  position->position = home;
  positions_.invalidateOccupancy();
}

// Adds the reach for all six facings, 0 to 5, or makes a single pass for a unit without a facing.
// After a move the weapons are taken entry by entry, since one carrier may hold both entries that
// fire after moving and entries that do not.
void FirstTurnReach::reachFromHere(uint32_t unit, const staticmodel::World& world, bool afterMovingOnly,
                                   std::set<int32_t>& hexes)
{
  auto* facing = componentOf<components::FacingComponent>(store_, unit, components::Facing);
  const engine::Vector2F kept = facing != nullptr ? facing->direction : engine::Vector2F{};
  // A unit turns to its target before it fires: every facing counts.
  for (int32_t way = 0; way < (facing != nullptr ? 6 : 1); ++way)
  {
    if (facing != nullptr)
    {
      facing->direction = gamerules::vectorFromFacing(way);
    }
    if (!afterMovingOnly)
    {
      RangedAttackOrder::reachHexesOfAllWeapons(unit, store_, world, combatInfo_, positions_, hexes, mod_);
      continue;
    }
    std::vector<logic::EntityRangedWeapon> weapons;
    combatInfo_.collectUsableRangedWeapons(unit, weapons);
    for (const logic::EntityRangedWeapon& carrier : weapons)
    {
      for (const components::WeaponLink& entry : carrier.component->links)
      {
        if (entry.spec != nullptr && entryFiresAfterMoving(entry))
        {
          RangedAttackOrder::weaponReachHexes(unit, store_, world, *entry.spec, combatInfo_, positions_,
                                              hexes, mod_);
        }
      }
    }
  }
  // The loop leaves the last facing tried in the component, so the unit's own must be written
  // back.
  if (facing != nullptr)
  {
    facing->direction = kept;
  }
}

// The candidates are wider than the true reach, because a charge path may run out before it meets
// an enemy. So the general is stood on each candidate hex and the real charges are listed; the hex
// counts only if one of them targets him.
void FirstTurnReach::chargeReach(uint32_t unit, uint32_t general, const staticmodel::World& world,
                                 std::set<int32_t>& hexes)
{
  auto* position = componentOf<components::PositionComponent>(store_, general, components::Position);
  const auto* allegiance = componentOf<components::AllegianceComponent>(store_, unit, components::Allegiance);
  auto* sight = allegiance != nullptr
                    ? componentOf<components::SideComponent>(store_, allegiance->side, components::Side)
                    : nullptr;
  if (position == nullptr || sight == nullptr)
  {
    return;
  }
  std::set<int32_t> candidates;
  ChargeOrder::hexesWithinChargeReach(unit, store_, world, entityInfo_, combatInfo_, positions_, moveInfo_,
                                      mod_, candidates);
  const engine::Vector3F home = position->position;
  const std::vector<bool> seen = sight->visibleHexes;
  // Sight is opened to the whole map so that the general can be a target on hexes the charger's
  // side does not see now.
  sight->visibleHexes.assign(static_cast<std::size_t>(world.hexCount()), true);
  for (int32_t hex : candidates)
  {
    const staticmodel::Hex* probe = world.hexAt(hex);
    // A hex already reached by fire needs no second proof.
    if (probe == nullptr || hexes.count(hex) != 0)
    {
      continue;
    }
    position->position = probe->positionRef();
    positions_.invalidateOccupancy();
    PossibleOrderList charges;
    ChargeOrder::appendPossibleCharges(unit, store_, world, charges, entityInfo_, combatInfo_, positions_,
                                       moveInfo_, mod_);
    for (const auto& possible : charges)
    {
      if (static_cast<const ChargeOrder&>(*possible->order).targetEntity() == general)
      {
        hexes.insert(hex);
        break;
      }
    }
  }
  // Sight and the general's place are restored together, and the occupancy is invalidated once
  // more so that later queries find him on his own hex.
  sight->visibleHexes = seen;
  position->position = home;
  positions_.invalidateOccupancy();
}

} // namespace orders

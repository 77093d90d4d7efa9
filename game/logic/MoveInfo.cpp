/*
 * Turns the entity store and the hex map into per-side zone sets, a per-hex obstruction table and
 * a minefield set, then answers movement questions from them. setWorld creates one zone record per
 * Side entity and calls refresh, which runs again on each ActionCompleted event; in between, the
 * zone, obstruction and minefield answers describe the last refresh, not the current positions.
 * Allowances, forced morphs and formation tests read components at the moment of the call instead.
 * The formation methods share the helpers for disordering terrain and forced forms, so a change
 * there affects both the forcing and the admitting side. Without a world the queries fall back to
 * false, null or "allowed" and do not fail.
 */
#include "game/logic/MoveInfo.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MorphableComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/gamerules/MovementAbility.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/logic/UnitOrderQueries.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"

#include <algorithm>

namespace logic
{

namespace
{

using components::ComponentType;
using components::MorphTo;
using components::NapoleonicFormation;

// Side terrain ids passed to hexDisorders; they must match the ids the map data uses for hex
// sides.
constexpr int32_t STREAM = 3;
constexpr int32_t DITCH = 4;
// Height above the terrain from which a unit no longer counts as standing on the ground. With
// ground at 3.0, a unit at z 3.4 still exerts a zone, one at 3.5 does not.
constexpr float GROUND_CLEARANCE = 0.5f;

// The ids of a component map in ascending order, so that walks that keep "the last one met" keep the
// same one on every machine.
std::vector<uint32_t> sortedIds(const state::EntityManager::ComponentMap& map)
{
  std::vector<uint32_t> ids;
  ids.reserve(map.size());
  for (const auto& entry : map)
  {
    ids.push_back(entry.first);
  }
  // The component map has no order to rely on, so the sort fixes which entity wins when a later
  // one overwrites an earlier one.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The map hex under the entity's Position; null without one or off the map.
const staticmodel::Hex* hexUnder(const staticmodel::World& world, const state::EntityManager& store,
                                 uint32_t id)
{
  const auto* position =
      static_cast<const components::PositionComponent*>(store.getComponent(id, components::Position));
  return position != nullptr ? world.hexAtPosition(position->position) : nullptr;
}

// A link component alone does not mean attached: the parent value 0xFFFFFFFF stands for no parent,
// so such a unit is treated as free-standing.
bool attachedToParent(const state::EntityManager& store, uint32_t id)
{
  const auto* link =
      static_cast<const components::ParentLinkComponent*>(store.getComponent(id, components::ParentLink));
  return link != nullptr && link->parent != 0xFFFFFFFF;
}

// The mask is used only as a yes or no. Any bit set makes the unit large, and the zone code then
// treats every existing neighbour as covered, whichever bits are set.
bool isLarge(const components::ObstructionComponent* obstruction)
{
  return obstruction != nullptr && obstruction->neighbourMask != 0;
}

// Woods that break formations, or streams and ditches along its sides.
bool hexDisorders(const staticmodel::Hex& hex)
{
  const staticmodel::SecondaryHexTerrainSpec* secondary = hex.getSecondaryTerrain();
  return (secondary != nullptr && secondary->isDisordering()) || hex.hasSideTerrainOnAnySide(STREAM) ||
         hex.hasSideTerrainOnAnySide(DITCH);
}

// The formations that disordering terrain and a forced Unformed refuse. OpenOrder and Unformed are
// outside this group and pass both tests.
bool isCloseOrder(NapoleonicFormation formation)
{
  return formation == NapoleonicFormation::Line || formation == NapoleonicFormation::Column ||
         formation == NapoleonicFormation::Square;
}

// Whether an obstruction's forced form ("fe") refuses a formation.
bool obstructionRefuses(MorphTo forced, NapoleonicFormation formation)
{
  // A forced form refuses the formations that conflict with it, but never OpenOrder. Forced Line,
  // for example, turns away Column, Square and Unformed and admits Line and OpenOrder; forced
  // Unformed admits Unformed and OpenOrder. Forms without a case of their own, Standard among
  // them, refuse nothing.
  switch (forced)
  {
  case MorphTo::Unformed:
    return isCloseOrder(formation);
  case MorphTo::Line:
    return formation == NapoleonicFormation::Column || formation == NapoleonicFormation::Square ||
           formation == NapoleonicFormation::Unformed;
  case MorphTo::Column:
    return formation == NapoleonicFormation::Line || formation == NapoleonicFormation::Square ||
           formation == NapoleonicFormation::Unformed;
  default:
    return false;
  }
}

} // namespace

// ---- One side's zone ----

SideZoneOfControl::SideZoneOfControl(const staticmodel::World* world, uint32_t side,
                                     const state::EntityManager& entityManager)
    : world_(world), side_(side), entityManager_(entityManager)
{
}

// Both sets are emptied before the world test, so a record without a world answers no to
// everything and does not keep old hexes. The walk needs no sorted ids, because the results are
// sets and come out the same in any order.
void SideZoneOfControl::refresh()
{
  zoneHexes_.clear();
  occupiedHexes_.clear();
  if (world_ == nullptr)
  {
    return;
  }
  // Checking both bits first is what allows the Allegiance and Position pointers below to be used
  // without null tests.
  const uint64_t mask =
      components::componentBit(components::Position) | components::componentBit(components::Allegiance);
  for (const auto& [id, component] : entityManager_.componentMap(components::HitPoints))
  {
    const auto& hits = static_cast<const components::HitPointsComponent&>(*component);
    // Dead units, units without the zoc flag and units attached to a parent exert nothing. A
    // carried unit therefore adds no zone to that of its carrier.
    if (!hits.zoc || hits.current == 0 || !entityManager_.hasAllComponents(id, mask) ||
        attachedToParent(entityManager_, id))
    {
      continue;
    }
    const auto* allegiance = static_cast<const components::AllegianceComponent*>(
        entityManager_.getComponent(id, components::Allegiance));
    if (allegiance->side != side_)
    {
      continue;
    }
    const auto* position = static_cast<const components::PositionComponent*>(
        entityManager_.getComponent(id, components::Position));
    const staticmodel::Hex* hex = world_->hexAtPosition(position->position);
    // Units off the map or at least GROUND_CLEARANCE above the terrain are left out. The hex test
    // must come first, since the height is looked up only for a position known to be on the map.
    if (hex == nullptr ||
        position->position.z >=
            world_->elevationModel().heightAt(position->position.x, position->position.y) + GROUND_CLEARANCE)
    {
      continue;
    }
    occupiedHexes_.insert(hex->getIndex());
    const bool large = isLarge(static_cast<const components::ObstructionComponent*>(
        entityManager_.getComponent(id, components::Obstruction)));
    for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
    {
      const staticmodel::Hex* neighbour = hex->getNeighbour(d);
      if (neighbour == nullptr)
      {
        continue;
      }
      // A small unit occupies one hex and controls its direct neighbours, six in the open and
      // fewer at the map's edge. Its own hex is not added to the zone, though another unit of the
      // side may put it there.
      if (!large)
      {
        zoneHexes_.insert(neighbour->getIndex());
        continue;
      }
      // A unit that covers its neighbours projects its zone onto the ring two steps out. Each hex of
      // that ring between two directions is reached through both neighbours, since at the map's
      // ragged edge one of them may be missing.
      occupiedHexes_.insert(neighbour->getIndex());
      // Adding 5 modulo 6 is one direction back without going negative. For d = 0 the steps are 0,
      // 1 and 5; the hex between directions 0 and 1 is met again from neighbour 1 by its step 0,
      // and the set absorbs the duplicate. On an open map this yields 12 zone hexes around 7
      // occupied ones.
      for (const staticmodel::Hex* outer : {neighbour->getNeighbour(d), neighbour->getNeighbour((d + 1) % 6),
                                            neighbour->getNeighbour((d + 5) % 6)})
      {
        if (outer != nullptr)
        {
          zoneHexes_.insert(outer->getIndex());
        }
      }
    }
  }
}

// A side knows of a zone only through what it sees: the hex must be in the zone and at least one
// adjacent hex occupied by this side must be visible to the asker. For a large unit the covered
// neighbours count as occupied, so seeing one of them is enough even when its centre is hidden. An
// askingSide without a Side component gets false.
bool SideZoneOfControl::inVisibleZone(int32_t hex, uint32_t askingSide) const
{
  const auto* asking = static_cast<const components::SideComponent*>(
      entityManager_.getComponent(askingSide, components::Side));
  if (!inZone(hex) || asking == nullptr || world_ == nullptr)
  {
    return false;
  }
  const staticmodel::Hex* centre = world_->hexAt(hex);
  if (centre == nullptr)
  {
    return false;
  }
  for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
  {
    const staticmodel::Hex* neighbour = centre->getNeighbour(d);
    if (neighbour == nullptr || !occupiedHexes_.contains(neighbour->getIndex()))
    {
      continue;
    }
    // The size test treats a hex beyond the end of the visibility list as unseen, which also
    // covers a list that has not been filled.
    const auto index = static_cast<std::size_t>(neighbour->getIndex());
    if (index < asking->visibleHexes.size() && asking->visibleHexes[index])
    {
      return true;
    }
  }
  return false;
}

// ---- Movement information ----

MoveInfo::MoveInfo(state::EntityManager& entityManager, PositionInfo& positionInfo,
                   scripting::EventManager& eventManager, const staticmodel::Mod& mod)
    : entityManager_(entityManager), positionInfo_(positionInfo), eventManager_(eventManager), mod_(mod)
{
  // The handler captures this, so the subscription must not outlive the object; the destructor
  // removes it under the same key.
  eventManager_.subscribe(scripting::events::ActionCompleted, this, [this] { refresh(); });
}

MoveInfo::~MoveInfo()
{
  eventManager_.unsubscribe(scripting::events::ActionCompleted, this);
}

// The id of an entity with a Side component serves as the side id, the same value that Allegiance
// stores. Side entities must therefore exist before this call, because refresh adds no records
// later.
void MoveInfo::setWorld(const staticmodel::World* world)
{
  world_ = world;
  for (const auto& entry : entityManager_.componentMap(components::Side))
  {
    // An existing record is kept together with the world pointer it was built with. Changing to
    // another world thus needs reset first, so that new records are made for it.
    sideZones_.try_emplace(entry.first,
                           std::make_unique<SideZoneOfControl>(world, entry.first, entityManager_));
  }
  refresh();
}

// Dropping the records matters as much as dropping the world, since each record holds its own
// world pointer. From here until the next setWorld, refresh returns at once, so an ActionCompleted
// event in between does no harm.
void MoveInfo::reset()
{
  world_ = nullptr;
  sideZones_.clear();
}

void MoveInfo::refresh()
{
  if (world_ == nullptr)
  {
    return;
  }
  // Refilling with null clears the previous state and sizes the table to the map, so a hex index
  // can be used directly as a subscript.
  staticInterpenetration_.assign(static_cast<std::size_t>(world_->hexCount()), nullptr);
  for (uint32_t id : sortedIds(entityManager_.componentMap(components::Obstruction)))
  {
    // Anything that can move or has hit points is a unit rather than a fixed obstacle and stays
    // out of the table. Units that block are found live through obstructionsIn instead.
    if (entityManager_.hasAnyComponent(id, components::componentBit(components::Move) |
                                               components::componentBit(components::HitPoints)))
    {
      continue;
    }
    if (const staticmodel::Hex* hex = hexUnder(*world_, entityManager_, id))
    {
      const auto* obstruction = static_cast<const components::ObstructionComponent*>(
          entityManager_.getComponent(id, components::Obstruction));
      // One entry per hex: with static obstructions 12 and 40 in the same hex, the ids arrive in
      // ascending order and the type of 40 remains.
      staticInterpenetration_[static_cast<std::size_t>(hex->getIndex())] = obstruction->interpenetrationType;
    }
  }
  // Minefields go into a set, so several in one hex count once and the order of the walk does not
  // matter.
  minefieldHexes_.clear();
  for (const auto& [id, component] : entityManager_.componentMap(components::CloseWeapon))
  {
    const auto& weapon = static_cast<const components::CloseWeaponComponent&>(*component);
    if (weapon.spec == nullptr || !weapon.spec->isMinefield())
    {
      continue;
    }
    if (const staticmodel::Hex* hex = hexUnder(*world_, entityManager_, id))
    {
      minefieldHexes_.insert(hex->getIndex());
    }
  }
  for (auto& entry : sideZones_)
  {
    entry.second->refresh();
  }
}

// Null means an index outside the table, no static obstruction or one without a type; callers
// cannot tell these apart. Before the first refresh the table is empty, so every hex gives null.
const staticmodel::InterpenetrationType* MoveInfo::staticInterpenetrationAt(int32_t hex) const
{
  if (hex < 0 || static_cast<std::size_t>(hex) >= staticInterpenetration_.size())
  {
    return nullptr;
  }
  return staticInterpenetration_[static_cast<std::size_t>(hex)];
}

const SideZoneOfControl* MoveInfo::zoneOf(uint32_t side) const
{
  const auto found = sideZones_.find(side);
  return found != sideZones_.end() ? found->second.get() : nullptr;
}

// Every side except the asker's counts as other; there is no test for alliances. A side without a
// record of its own can still ask, since only the other records are searched.
bool MoveInfo::hexClaimedByOther(uint32_t side, int32_t hex) const
{
  return std::any_of(sideZones_.begin(), sideZones_.end(),
                     [side, hex](const auto& entry)
                     { return entry.first != side && entry.second->inZone(hex); });
}

// Same search as hexClaimedByOther, but a zone counts only if the asker can see a hex its owner
// occupies beside it. It can therefore be false where hexClaimedByOther is true, which is the case
// for a hidden enemy.
bool MoveInfo::hexInVisibleEnemyZone(uint32_t side, int32_t hex) const
{
  return std::any_of(sideZones_.begin(), sideZones_.end(),
                     [side, hex](const auto& entry)
                     { return entry.first != side && entry.second->inVisibleZone(hex, side); });
}

// Tests the direct neighbours only, not the hex itself, and stops at the first hit. Directions
// that lead off the map are skipped, so the test always receives a valid index.
template <typename Test> bool MoveInfo::anyNeighbour(int32_t hex, Test test) const
{
  const staticmodel::Hex* centre = world_ != nullptr ? world_->hexAt(hex) : nullptr;
  if (centre == nullptr)
  {
    return false;
  }
  for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
  {
    const staticmodel::Hex* neighbour = centre->getNeighbour(d);
    if (neighbour != nullptr && test(neighbour->getIndex()))
    {
      return true;
    }
  }
  return false;
}

bool MoveInfo::neighbourInEnemyZone(uint32_t side, int32_t hex) const
{
  return anyNeighbour(hex, [this, side](int32_t n) { return hexClaimedByOther(side, n); });
}

bool MoveInfo::neighbourInVisibleEnemyZone(uint32_t side, int32_t hex) const
{
  return anyNeighbour(hex, [this, side](int32_t n) { return hexInVisibleEnemyZone(side, n); });
}

// Looks at the hex the unit stands in now, against zones from the last refresh. Units without
// Allegiance or off the map are never in an enemy zone.
bool MoveInfo::unitInEnemyZone(uint32_t entity) const
{
  const auto* allegiance = static_cast<const components::AllegianceComponent*>(
      entityManager_.getComponent(entity, components::Allegiance));
  if (world_ == nullptr || allegiance == nullptr)
  {
    return false;
  }
  const staticmodel::Hex* hex = hexUnder(*world_, entityManager_, entity);
  if (hex == nullptr)
  {
    return false;
  }
  if (hexClaimedByOther(allegiance->side, hex->getIndex()))
  {
    return true;
  }
  const auto* obstruction = static_cast<const components::ObstructionComponent*>(
      entityManager_.getComponent(entity, components::Obstruction));
  // A large unit also covers the hexes around its centre, so an enemy zone that touches one of
  // them counts as well. For a small unit only its own hex matters.
  return isLarge(obstruction) && neighbourInEnemyZone(allegiance->side, hex->getIndex());
}

// The era decides first: in the Modern era each unit gets 1 and no component is read. In other
// eras the answer is 2, except for an armoured space unit that cannot charge, which gets 0.
int32_t MoveInfo::zoneOfControlMode(uint32_t entity) const
{
  if (mod_.era() == staticmodel::Era::Modern)
  {
    return 1;
  }
  const auto* space = static_cast<const components::SpaceDefenceComponent*>(
      entityManager_.getComponent(entity, components::SpaceDefence));
  if (space == nullptr || !space->armoured)
  {
    return 2;
  }
  // An armoured space unit holds an enemy zone only when it can fight its way in: a close weapon
  // and a behaviour tree that carries out charges.
  const auto* weapon = static_cast<const components::CloseWeaponComponent*>(
      entityManager_.getComponent(entity, components::CloseWeapon));
  // The whole chain of conditions selects between 2 and 0. Without order queries
  // handlesChargeOrders says no, so an armoured space unit then gets 0 even with a close weapon.
  return weapon != nullptr && weapon->spec != nullptr && handlesChargeOrders(entity) ? 2 : 0;
}

bool MoveInfo::handlesChargeOrders(uint32_t entity) const
{
  // The order type number the behaviour tree is asked about; it must stay equal to the number of
  // the Charge order.
  constexpr int32_t chargeOrder = 4;
  return orderQueries_ != nullptr && orderQueries_->treeHandlesOrderType(entity, chargeOrder);
}

bool MoveInfo::isOrderedToForceMarch(uint32_t entity) const
{
  return orderQueries_ != nullptr && orderQueries_->holdsForceMarchMove(entity);
}

// Starts from the unit's speed, applies the minimum for units aboard ships, then the forced-march
// point. The order matters, because the second step recognises an untouched allowance by comparing
// it with the speed. A unit without Mobility gets 0.
float MoveInfo::movementAllowance(uint32_t entity) const
{
  const auto* mobility = static_cast<const components::MobilityComponent*>(
      entityManager_.getComponent(entity, components::Mobility));
  if (mobility == nullptr)
  {
    return 0.0f;
  }
  float allowance = mobility->speed;
  const auto* parentLink = static_cast<const components::ParentLinkComponent*>(
      entityManager_.getComponent(entity, components::ParentLink));
  if (parentLink != nullptr && parentLink->parent != 0xFFFFFFFF)
  {
    const auto* carrierLinks = static_cast<const components::ChildLinksComponent*>(
        entityManager_.getComponent(parentLink->parent, components::ChildLinks));
    const auto* carrierMobility = static_cast<const components::MobilityComponent*>(
        entityManager_.getComponent(parentLink->parent, components::Mobility));
    // Units carried by a ship move at least 2.
    if (carrierLinks != nullptr && carrierLinks->transport && carrierMobility != nullptr &&
        carrierMobility->movementAbility != nullptr &&
        carrierMobility->movementAbility->abilityType() == gamerules::MovementAbilityType::Sea &&
        allowance > 1.1754944e-38f && allowance < 1.9999999f)
    {
      allowance = 2.0f;
    }
  }
  if (mod_.usesActionPoints())
  {
    // A forced march adds one point once, whether the unit has force-marched or is ordered to.
    if (allowance == mobility->speed && mobility->forceMarched)
    {
      allowance += 1.0f;
    }
    if (allowance == mobility->speed && isOrderedToForceMarch(entity))
    {
      allowance += 1.0f;
    }
  }
  return allowance;
}

// Works in two stages: the terrain of the target hex, then each obstruction in it. Either can set
// the result to true, and a later obstruction never takes it back. morphTo carries a meaning only
// when the result is true, as it may be written along the way in other cases too.
bool MoveInfo::forcedMorphOnEntering(uint32_t entity, int32_t fromHex, int32_t toHex, MorphTo& morphTo,
                                     const EntityInfo& entityInfo)
{
  const staticmodel::Hex* to = world_ != nullptr ? world_->hexAt(toHex) : nullptr;
  const auto* morphable = static_cast<const components::MorphableComponent*>(
      entityManager_.getComponent(entity, components::Morphable));
  // Units that cannot morph, and those whose morph is a dismount, are never forced. A non-null
  // target hex also proves that world_ is set, which the later lookup of the starting hex relies
  // on.
  if (to == nullptr || morphable == nullptr || morphable->morphType == components::MorphType::Dismount)
  {
    return false;
  }
  const auto* defence = static_cast<const components::NapoleonicDefenceComponent*>(
      entityManager_.getComponent(entity, components::NapoleonicDefence));
  // Stays false for a unit without a NapoleonicDefence, so disordering terrain forces such a unit
  // as well.
  const bool looseOrder = defence != nullptr && (defence->formation == NapoleonicFormation::OpenOrder ||
                                                 defence->formation == NapoleonicFormation::Unformed);
  bool forced = false;
  if (hexDisorders(*to) && !looseOrder)
  {
    forced = true;
    // OpenOrder is preferred if the unit's morphs can reach it; otherwise the terrain leaves it
    // Unformed.
    morphTo = entityInfo.canMorphToFormation(entity, NapoleonicFormation::OpenOrder) ? MorphTo::OpenOrder
                                                                                     : MorphTo::Unformed;
  }

  const staticmodel::Hex* from = world_->hexAt(fromHex);
  // A side of -1 covers both an unknown starting hex and hexes that are not adjacent. The test
  // side >= 0 below must stay first, because it also guards the use of from when that is null.
  const int32_t side = from != nullptr ? from->directionTo(to) : -1;
  const auto* mobility = static_cast<const components::MobilityComponent*>(
      entityManager_.getComponent(entity, components::Mobility));
  // Crossing a road or paved road side with an rpu unit spares it from obstructions that force
  // Unformed. The exemption covers neither the terrain stage above nor obstructions that force
  // Line or Column.
  const bool roadExempt = side >= 0 &&
                          (from->hasSideTerrain(side, staticmodel::kRoadSide) ||
                           from->hasSideTerrain(side, staticmodel::kPavedRoadSide)) &&
                          mobility != nullptr && mobility->rpu;

  std::vector<uint32_t> occupants;
  obstructionsIn(toHex, occupants);
  for (uint32_t id : occupants)
  {
    const auto* obstruction = static_cast<const components::ObstructionComponent*>(
        entityManager_.getComponent(id, components::Obstruction));
    const MorphTo f = obstruction->firstMorphTo;
    const MorphTo g = obstruction->secondMorphTo;
    if (f == MorphTo::Standard)
    {
      continue;
    }
    // Written before it is known whether this obstruction forces anything. Among several, the last
    // one whose first form is not Standard names the form, replacing one set by terrain or an
    // earlier obstruction.
    morphTo = f;
    // The second form is an alternative the obstruction also accepts. With first form Line and
    // second form Column, a unit already in Column enters without being forced by it; only Column
    // and Unformed are recognised here.
    const bool alreadyInForm =
        defence != nullptr &&
        ((g == MorphTo::Column && defence->formation == NapoleonicFormation::Column) ||
         (g == MorphTo::Unformed && defence->formation == NapoleonicFormation::Unformed));
    if (alreadyInForm)
    {
      continue;
    }
    // Without a formation to compare, any obstruction that names a form forces the unit. This
    // branch also protects the ones below, which read defence.
    if (defence == nullptr)
    {
      forced = true;
    }
    else if (f == MorphTo::Unformed)
    {
      forced = forced || (!looseOrder && !roadExempt);
    }
    else if (f == MorphTo::Column)
    {
      forced = forced || defence->formation != NapoleonicFormation::Column;
    }
    else if (f == MorphTo::Line)
    {
      forced = forced || defence->formation != NapoleonicFormation::Line;
    }
  }
  return forced;
}

// Asks for the present occupants, units included, unlike the static table built by refresh. As
// each id returned has an Obstruction, the callers use that component without a null test.
void MoveInfo::obstructionsIn(int32_t hex, std::vector<uint32_t>& out)
{
  positionInfo_.entitiesInHex(hex, components::componentBit(components::Obstruction), out);
}

// An unknown hex, a missing blueprint or one without a NapoleonicDefence is allowed, since there
// is no formation to refuse. All occupants with an Obstruction count, attached ones too, and only
// formations are compared; filterMorphCandidates is the variant that skips some occupants and
// checks stacking.
bool MoveInfo::formationAllowedInHex(const components::Blueprint* blueprint, int32_t hex)
{
  const staticmodel::Hex* target = world_ != nullptr ? world_->hexAt(hex) : nullptr;
  const auto* defence = blueprint != nullptr ? static_cast<const components::NapoleonicDefenceComponent*>(
                                                   blueprint->component(components::NapoleonicDefence))
                                             : nullptr;
  if (target == nullptr || defence == nullptr)
  {
    return true;
  }
  if (hexDisorders(*target) && isCloseOrder(defence->formation))
  {
    return false;
  }
  std::vector<uint32_t> occupants;
  obstructionsIn(hex, occupants);
  for (uint32_t id : occupants)
  {
    const auto* obstruction = static_cast<const components::ObstructionComponent*>(
        entityManager_.getComponent(id, components::Obstruction));
    if (obstructionRefuses(obstruction->firstMorphTo, defence->formation))
    {
      return false;
    }
  }
  return true;
}

// The occupants are fetched once and shared by all candidates. With an unknown hex the list is
// left as it was.
void MoveInfo::filterMorphCandidates(std::vector<const components::Blueprint*>& candidates, int32_t hex,
                                     uint32_t entity)
{
  const staticmodel::Hex* target = world_ != nullptr ? world_->hexAt(hex) : nullptr;
  if (target == nullptr || candidates.empty())
  {
    return;
  }
  std::vector<uint32_t> occupants;
  obstructionsIn(hex, occupants);
  const auto admits = [&](const components::Blueprint* candidate)
  {
    const auto* defence = candidate != nullptr ? static_cast<const components::NapoleonicDefenceComponent*>(
                                                     candidate->component(components::NapoleonicDefence))
                                               : nullptr;
    // Null candidates and those without a formation are kept, and the interpenetration test is
    // skipped for them too.
    if (defence == nullptr)
    {
      return true;
    }
    if (hexDisorders(*target) && isCloseOrder(defence->formation))
    {
      return false;
    }
    const auto* own =
        static_cast<const components::ObstructionComponent*>(candidate->component(components::Obstruction));
    for (uint32_t id : occupants)
    {
      // The morphing unit stands in the hex itself and must not block its own change; attached
      // units are left out as well.
      if (id == entity || attachedToParent(entityManager_, id))
      {
        continue;
      }
      const auto* obstruction = static_cast<const components::ObstructionComponent*>(
          entityManager_.getComponent(id, components::Obstruction));
      if (obstructionRefuses(obstruction->firstMorphTo, defence->formation))
      {
        return false;
      }
      // Compared only when both sides have a type. The occupant's type is asked about the
      // candidate's, in the role of the moving unit.
      if (own != nullptr && own->interpenetrationType != nullptr &&
          obstruction->interpenetrationType != nullptr)
      {
        const auto relation =
            obstruction->interpenetrationType->relationTo(own->interpenetrationType->index());
        // A relation that lets a unit pass but not stop is refused too, because a unit that morphs
        // here remains in the hex.
        if (relation == staticmodel::InterpenetrationRelation::none ||
            relation == staticmodel::InterpenetrationRelation::movingCannotStop)
        {
          return false;
        }
      }
    }
    return true;
  };
  std::vector<const components::Blueprint*> kept;
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
  {
    if (admits(*it))
    {
      kept.push_back(*it);
    }
  }
  // The candidates were collected from back to front, so this restores their original order: from
  // A, B, C with B refused, kept holds C, A and becomes A, C.
  std::reverse(kept.begin(), kept.end());
  candidates = std::move(kept);
}

} // namespace logic

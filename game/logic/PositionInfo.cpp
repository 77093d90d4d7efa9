/*
 * Answers which entities stand in or cover a map hex, and where an entity is, by combining the
 * entity store's components with the map's hex grid. Queries by hex go through listOf or
 * occupancyTable, which first call rebuildOccupancy; that does work only while dirty_ is set and
 * fills hexLists_ through coveredHexes. Queries by entity id read the components directly and
 * leave the lists alone. Code that moves, turns or removes entities must therefore mark the index
 * dirty, or queries by hex keep answering from the old lists.
 */
#include "game/logic/PositionInfo.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/ComponentLookup.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <cmath>

namespace logic
{

namespace
{

// A unit must be this far above the ground at its point to count as flying.
constexpr float AIRBORNE_HEIGHT = 0.5f;
// Exit directions shorter than this point nowhere.
constexpr float SHORTEST_DIRECTION = 1.1920929e-7f;
// Exit points may lie this far outside the map's box.
constexpr float EXIT_MARGIN = 0.5f;

} // namespace

// Fills the array from the front, own hex first, and leaves entries past the returned count unset,
// so callers must read no further than the count.
int32_t PositionInfo::coveredHexes(uint32_t id, int32_t (&hexes)[7]) const
{
  const int32_t own = hexIndexOfEntity(id);
  // A non-negative index also proves that world_ is set, since hexIndexOfEntity answers -1 without
  // a map; the use of world_ further down relies on this.
  if (own < 0)
  {
    return 0;
  }
  hexes[0] = own;
  int32_t count = 1;
  const auto* obstruction =
      componentOf<components::ObstructionComponent>(*entityManager_, id, components::Obstruction);
  if (obstruction == nullptr || obstruction->neighbourMask == 0)
  {
    return count;
  }
  const auto* facing = componentOf<components::FacingComponent>(*entityManager_, id, components::Facing);
  // Without a Facing component the mask is taken unturned, so its bits are map directions as they
  // stand.
  const int32_t turn = facing != nullptr ? gamerules::facingFromVector(facing->direction) : 0;
  const gamerules::HexGrid& grid = world_->gridGeometry();
  for (int32_t i = 0; i < 6; ++i)
  {
    if ((obstruction->neighbourMask & (1u << i)) == 0)
    {
      continue;
    }
    // Mask bits count from the unit's facing. With turn 5 and bits 0 and 2 set, the covered
    // directions are 5 and (5 + 2) % 6 = 1. Neighbours off the map come back negative and are left
    // out.
    const int32_t neighbour = grid.neighbourIndex(own, (turn + i) % 6);
    if (neighbour >= 0)
    {
      hexes[count++] = neighbour;
    }
  }
  return count;
}

void PositionInfo::rebuildOccupancy()
{
  if (!dirty_)
  {
    return;
  }
  // The lists are emptied before the resize, so those that survive it start clean while keeping
  // their capacity.
  for (std::vector<uint32_t>& list : hexLists_)
  {
    list.clear();
  }
  // Reset before the map test: without a map the lists stay empty, and later queries skip this
  // work until something marks the index dirty again.
  dirty_ = false;
  if (world_ == nullptr)
  {
    return;
  }
  // A negative count would turn into a huge size in the cast, hence the floor of 0.
  hexLists_.resize(static_cast<std::size_t>(std::max(world_->hexCount(), 0)));
  for (const auto& [id, component] : entityManager_->componentMap(components::Position))
  {
    int32_t hexes[7];
    const int32_t count = coveredHexes(id, hexes);
    for (int32_t i = 0; i < count; ++i)
    {
      // The subscript is not checked, so the grid's indices must stay below the map's hexCount().
      // Ids enter each list in the order the component map yields them, and the queries keep that
      // order.
      hexLists_[static_cast<std::size_t>(hexes[i])].push_back(id);
    }
  }
}

// The pointer leads into hexLists_, so it must not be held across a rebuild or a change of map.
// Marking the index dirty does not disturb it by itself; the next query by hex does.
const std::vector<uint32_t>* PositionInfo::listOf(int32_t hexIndex)
{
  rebuildOccupancy();
  if (world_ == nullptr || hexIndex < 0 || static_cast<std::size_t>(hexIndex) >= hexLists_.size())
  {
    return nullptr;
  }
  return &hexLists_[static_cast<std::size_t>(hexIndex)];
}

std::span<const std::vector<uint32_t>> PositionInfo::occupancyTable()
{
  rebuildOccupancy();
  // clearWorld empties the inner lists but leaves the outer vector at its old size, so without
  // this test a span of empty lists for the former map would be returned.
  if (world_ == nullptr)
  {
    return {};
  }
  return hexLists_;
}

const staticmodel::Hex* PositionInfo::hexOfEntity(uint32_t id) const
{
  return world_ != nullptr ? world_->hexAt(hexIndexOfEntity(id)) : nullptr;
}

// Only x and y count, so a unit in the air belongs to the hex beneath it.
int32_t PositionInfo::hexIndexOfEntity(uint32_t id) const
{
  if (world_ == nullptr)
  {
    return -1;
  }
  const auto* position =
      componentOf<components::PositionComponent>(*entityManager_, id, components::Position);
  if (position == nullptr)
  {
    return -1;
  }
  return world_->gridGeometry().hexIndexAtPosition({position->position.x, position->position.y});
}

void PositionInfo::entitiesInHex(int32_t hexIndex, uint64_t mask, std::vector<uint32_t>& out)
{
  const std::vector<uint32_t>* list = listOf(hexIndex);
  if (list == nullptr)
  {
    return;
  }
  for (const uint32_t id : *list)
  {
    // The mask is tested against the store as it is now, not as it was at the last rebuild.
    // Matches are added to whatever the caller's vector already holds.
    if (entityManager_->hasAllComponents(id, mask))
    {
      out.push_back(id);
    }
  }
}

void PositionInfo::entitiesInHexRecord(const staticmodel::Hex* hex, uint64_t mask, std::vector<uint32_t>& out)
{
  if (hex != nullptr)
  {
    entitiesInHex(hex->getIndex(), mask, out);
  }
}

void PositionInfo::entitiesInHexSet(const staticmodel::Hex* hex, uint64_t mask, std::set<uint32_t>& out)
{
  if (hex == nullptr)
  {
    return;
  }
  const std::vector<uint32_t>* list = listOf(hex->getIndex());
  if (list == nullptr)
  {
    return;
  }
  for (const uint32_t id : *list)
  {
    if (entityManager_->hasAllComponents(id, mask))
    {
      out.insert(id);
    }
  }
}

// A large unit is listed in each hex it covers, so it can be appended more than once: one that
// covers the centre and two neighbours appears three times. Callers that need each id once can use
// the set variants.
void PositionInfo::entitiesInAndAroundHex(const staticmodel::Hex* hex, uint64_t mask,
                                          std::vector<uint32_t>& out)
{
  if (hex == nullptr)
  {
    return;
  }
  entitiesInHexRecord(hex, mask, out);
  entitiesAroundHex(hex, mask, out);
}

void PositionInfo::entitiesAroundHex(const staticmodel::Hex* hex, uint64_t mask, std::vector<uint32_t>& out)
{
  if (hex == nullptr)
  {
    return;
  }
  for (int32_t d = 0; d < 6; ++d)
  {
    entitiesInHexRecord(hex->getNeighbour(d), mask, out);
  }
}

void PositionInfo::entitiesAroundHexSet(const staticmodel::Hex* hex, uint64_t mask, std::set<uint32_t>& out)
{
  if (hex == nullptr)
  {
    return;
  }
  for (int32_t d = 0; d < 6; ++d)
  {
    entitiesInHexSet(hex->getNeighbour(d), mask, out);
  }
}

void PositionInfo::entitiesInSecondRing(const staticmodel::Hex* hex, uint64_t mask, std::set<uint32_t>& out)
{
  if (hex == nullptr)
  {
    return;
  }
  for (int32_t d = 0; d < 6; ++d)
  {
    const staticmodel::Hex* neighbour = hex->getNeighbour(d);
    if (neighbour == nullptr)
    {
      continue;
    }
    // Going straight on in direction d and then one direction further gives two hexes per
    // neighbour, twelve in all; for d = 5 these are directions 5 and 0. A missing neighbour drops
    // both hexes reached through it.
    entitiesInHexSet(neighbour->getNeighbour(d), mask, out);
    entitiesInHexSet(neighbour->getNeighbour((d + 1) % 6), mask, out);
  }
}

bool PositionInfo::anyEntityInHexWith(int32_t hexIndex, uint64_t mask)
{
  const std::vector<uint32_t>* list = listOf(hexIndex);
  if (list == nullptr)
  {
    return false;
  }
  return std::any_of(list->begin(), list->end(),
                     [&](uint32_t id) { return entityManager_->hasAllComponents(id, mask); });
}

// True for any hex the entity covers, not just the one under its position.
bool PositionInfo::isEntityInHex(int32_t hexIndex, uint32_t id)
{
  const std::vector<uint32_t>* list = listOf(hexIndex);
  return list != nullptr && std::find(list->begin(), list->end(), id) != list->end();
}

// Worked out from the components at the time of the call, so it needs no rebuild and can be const.
// The hexes are added to the set without clearing it.
void PositionInfo::hexesCoveredBy(uint32_t id, std::set<int32_t>& out) const
{
  int32_t hexes[7];
  const int32_t count = coveredHexes(id, hexes);
  out.insert(hexes, hexes + count);
}

int32_t PositionInfo::centreHexOfLargeUnitIn(const staticmodel::Hex* hex)
{
  if (hex == nullptr)
  {
    return -1;
  }
  const std::vector<uint32_t>* list = listOf(hex->getIndex());
  if (list == nullptr)
  {
    return -1;
  }
  for (const uint32_t id : *list)
  {
    const auto* obstruction =
        componentOf<components::ObstructionComponent>(*entityManager_, id, components::Obstruction);
    // A nonzero neighbour mask is what makes a unit large here.
    if (obstruction != nullptr && obstruction->neighbourMask != 0 &&
        entityManager_->hasAllComponents(id, components::componentBit(components::Position)))
    {
      // The answer can differ from the hex asked about: for a unit standing in hex 12 that also
      // covers 13, asking about 13 gives 12.
      return hexIndexOfEntity(id);
    }
  }
  return -1;
}

// A caller cannot tell a missing Position from a unit that really stands at the origin.
engine::Vector3F PositionInfo::positionOf(uint32_t id) const
{
  const auto* position =
      componentOf<components::PositionComponent>(*entityManager_, id, components::Position);
  return position != nullptr ? position->position : engine::Vector3F();
}

engine::Vector2F PositionInfo::planarPositionOf(uint32_t id) const
{
  const engine::Vector3F position = positionOf(id);
  return {position.x, position.y};
}

bool PositionInfo::isAirborne(uint32_t id) const
{
  const auto* position =
      componentOf<components::PositionComponent>(*entityManager_, id, components::Position);
  if (position == nullptr)
  {
    return false;
  }
  // Without a map there is no ground but the zero plane.
  const float ground = world_ != nullptr
                           ? world_->elevationModel().heightAt(position->position.x, position->position.y)
                           : 0.0f;
  // The limit itself counts as flying: over ground at 2.0, a height of 2.5 is airborne and 2.4 is
  // not.
  return position->position.z >= ground + AIRBORNE_HEIGHT;
}

// Each role has one slot, so a later unit of the same role replaces the earlier one, while units
// keeps them all. Infantry followed by artillery fills both slots and ends with ArtilleryKind.
UnitStack PositionInfo::unitStackAt(int32_t hexIndex)
{
  UnitStack stack;
  const std::vector<uint32_t>* list = listOf(hexIndex);
  if (list == nullptr)
  {
    return stack;
  }
  constexpr uint64_t STACKED_UNIT = components::componentBit(components::Allegiance) |
                                    components::componentBit(components::BehaviourTree) |
                                    components::componentBit(components::NapoleonicDefence);
  for (const uint32_t id : *list)
  {
    if (!entityManager_->hasAllComponents(id, STACKED_UNIT))
    {
      continue;
    }
    stack.units.push_back(id);
    const auto* quality = componentOf<components::QualityComponent>(*entityManager_, id, components::Quality);
    // Leaders are sorted out before the troop type is looked at, so a leader does not also take an
    // infantry, cavalry or artillery slot.
    if (quality != nullptr && quality->leader)
    {
      stack.leader = id;
      stack.kind = UnitStack::LeaderKind;
      continue;
    }
    const auto* defence = componentOf<components::NapoleonicDefenceComponent>(*entityManager_, id,
                                                                              components::NapoleonicDefence);
    if (defence == nullptr)
    {
      continue;
    }
    switch (defence->troopType)
    {
    case components::NapoleonicTroopType::Infantry:
      stack.infantryOrCavalryUnit = id;
      stack.kind = UnitStack::InfantryKind;
      break;
    case components::NapoleonicTroopType::Artillery:
      stack.artilleryUnit = id;
      stack.kind = UnitStack::ArtilleryKind;
      break;
    case components::NapoleonicTroopType::ArmouredCavalry:
    case components::NapoleonicTroopType::HeavyCavalry:
    case components::NapoleonicTroopType::Lancers:
    case components::NapoleonicTroopType::LightCavalry:
      stack.infantryOrCavalryUnit = id;
      stack.kind = UnitStack::CavalryKind;
      break;
    default:
      // Wagons, ships and camps stack without a role.
      break;
    }
  }
  return stack;
}

engine::Vector2F PositionInfo::mapExitPoint(uint32_t id) const
{
  if (world_ == nullptr)
  {
    return {};
  }
  const engine::Vector2F own = planarPositionOf(id);
  const auto* allegiance =
      componentOf<components::AllegianceComponent>(*entityManager_, id, components::Allegiance);
  // A unit without Allegiance is grouped with the entities whose side is NO_SIDE.
  const uint32_t side = allegiance != nullptr ? allegiance->side : components::AllegianceComponent::NO_SIDE;

  // Where the side stands on average: it leaves the map on that side of the centre.
  engine::Vector2F sum;
  int32_t count = 0;
  for (const auto& [otherId, component] : entityManager_->componentMap(components::Allegiance))
  {
    // The cast relies on this map holding nothing but Allegiance components.
    const auto& otherAllegiance = static_cast<const components::AllegianceComponent&>(*component);
    if (otherAllegiance.side != side ||
        !entityManager_->hasAllComponents(otherId, components::componentBit(components::Position)))
    {
      continue;
    }
    const engine::Vector2F position = planarPositionOf(otherId);
    sum.x += position.x;
    sum.y += position.y;
    ++count;
  }
  // The unit itself is part of the mean when it has both components. With nobody to average, its
  // own position stands in and the division by zero is avoided.
  const engine::Vector2F mean =
      count > 0 ? engine::Vector2F(sum.x / static_cast<float>(count), sum.y / static_cast<float>(count))
                : own;

  const gamerules::HexGrid& grid = world_->gridGeometry();
  const engine::Vector2F& lower = grid.lowerCorner();
  const engine::Vector2F& upper = grid.upperCorner();
  engine::Vector2F direction(mean.x - (lower.x + upper.x) / 2.0f, mean.y - (lower.y + upper.y) / 2.0f);
  const float length = direction.euclideanLength();
  // A side standing right at the centre gives no usable direction, and dividing by its length
  // would blow up, so a fixed direction along negative y is used.
  if (length <= SHORTEST_DIRECTION)
  {
    direction = engine::Vector2F(0.0f, -1.0f);
  }
  else
  {
    direction = engine::Vector2F(direction.x / length, direction.y / length);
  }
  // Width plus height is at least the box's diagonal. On a box from (0, 0) to (20, 10) with the
  // mean at (13, 9), the direction is (3, 4) / 5 = (0.6, 0.8) and the reach 30; a unit at (10, 5)
  // aims at (28, 29).
  const float reach = (upper.x - lower.x) + (upper.y - lower.y);
  // Each axis is clamped on its own, so the result can leave the line of travel: the aim at (28,
  // 29) becomes the corner point (20.5, 10.5).
  return {std::clamp(own.x + reach * direction.x, lower.x - EXIT_MARGIN, upper.x + EXIT_MARGIN),
          std::clamp(own.y + reach * direction.y, lower.y - EXIT_MARGIN, upper.y + EXIT_MARGIN)};
}

} // namespace logic

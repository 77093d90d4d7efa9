#pragma once
// The per-hex occupancy index of entity ids over the entity store, with the position queries built on
// it. Changes of positions only mark it dirty; the next query rebuilds it from the store's Position
// components. Units with an occupied-neighbours mask are listed in every hex they cover.

#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <vector>

namespace state
{
class EntityManager;
}

namespace staticmodel
{
class Hex;
class World;
} // namespace staticmodel

namespace logic
{

// The units stacked in one hex, sorted out by role.
class UnitStack
{
public:
  enum Kind : int32_t
  {
    LeaderKind = 0,
    ArtilleryKind = 1,
    InfantryKind = 2,
    CavalryKind = 3,
    NoKind = 4
  };

  static constexpr uint32_t NO_UNIT = 0xFFFFFFFF;

  UnitStack() = default;

  // True when a cursor over units has passed the last one.
  bool atEnd(std::size_t cursor) const { return cursor >= units.size(); }

  uint32_t artilleryUnit = NO_UNIT;
  uint32_t infantryOrCavalryUnit = NO_UNIT;
  uint32_t leader = NO_UNIT;
  // Every stacked unit, in the hex's order.
  std::vector<uint32_t> units;
  // The role of the last unit classified.
  Kind kind = NoKind;
};

class PositionInfo
{
public:
  explicit PositionInfo(state::EntityManager& entityManager) : entityManager_(&entityManager) {}
  PositionInfo(const PositionInfo&) = delete;
  PositionInfo& operator=(const PositionInfo&) = delete;

  // The store calls the next three; they stay inline so that the store needs none of the queries.

  // Hooks the index up to a loaded map; the occupancy is rebuilt on the next query.
  void setWorld(const staticmodel::World* world)
  {
    world_ = world;
    dirty_ = true;
  }

  // Drops the map and empties every hex's list, keeping the lists' storage for the next map.
  void clearWorld()
  {
    world_ = nullptr;
    for (std::vector<uint32_t>& list : hexLists_)
    {
      list.clear();
    }
    dirty_ = true;
  }

  // Positions, facings, obstructions or entities changed: rebuild before the next query.
  void invalidateOccupancy() { dirty_ = true; }

  // Rebuilds the per-hex lists from the store when they are stale.
  void rebuildOccupancy();

  // The map hex under the entity's Position; null without Position, without a map or off the map.
  const staticmodel::Hex* hexOfEntity(uint32_t id) const;
  // Its index; -1 in the same cases.
  int32_t hexIndexOfEntity(uint32_t id) const;

  // Append the entities listed in a hex whose components include every bit of the mask, in the
  // hex's order; nothing for an index outside the map or a null hex.
  void entitiesInHex(int32_t hexIndex, uint64_t mask, std::vector<uint32_t>& out);
  // Every hex's list by hex index, rebuilt first when stale, for walks over many hexes that would
  // otherwise look each one up; empty without a map. It stays valid until the occupancy is next
  // rebuilt or the map changes.
  std::span<const std::vector<uint32_t>> occupancyTable();
  void entitiesInHexRecord(const staticmodel::Hex* hex, uint64_t mask, std::vector<uint32_t>& out);
  void entitiesInHexSet(const staticmodel::Hex* hex, uint64_t mask, std::set<uint32_t>& out);
  // The hex first, then its six neighbours in direction order.
  void entitiesInAndAroundHex(const staticmodel::Hex* hex, uint64_t mask, std::vector<uint32_t>& out);
  // The six neighbours in direction order.
  void entitiesAroundHex(const staticmodel::Hex* hex, uint64_t mask, std::vector<uint32_t>& out);
  void entitiesAroundHexSet(const staticmodel::Hex* hex, uint64_t mask, std::set<uint32_t>& out);
  // The ring of hexes two steps away: for each existing neighbour n in direction i, n's neighbours in
  // directions i and i + 1.
  void entitiesInSecondRing(const staticmodel::Hex* hex, uint64_t mask, std::set<uint32_t>& out);
  bool anyEntityInHexWith(int32_t hexIndex, uint64_t mask);
  bool isEntityInHex(int32_t hexIndex, uint32_t id);

  // The hexes the entity covers: its own and, for an occupied-neighbours mask, the neighbours that
  // the mask turned by the entity's facing points at; nothing without Position or off the map.
  void hexesCoveredBy(uint32_t id, std::set<int32_t>& out) const;
  // The hex under the first large unit listed in the hex; -1 when there is none.
  int32_t centreHexOfLargeUnitIn(const staticmodel::Hex* hex);

  // The Position's point, zero without one.
  engine::Vector3F positionOf(uint32_t id) const;
  engine::Vector2F planarPositionOf(uint32_t id) const;
  // At least 0.5 above the ground at its map point; false without a Position.
  bool isAirborne(uint32_t id) const;

  // The leader, artillery and infantry or cavalry units stacked in a hex.
  UnitStack unitStackAt(int32_t hexIndex);

  // Where a unit leaves the map: from its position, away from the map's centre towards where its
  // side stands, clamped to just outside the map. (0, 0) without a map.
  engine::Vector2F mapExitPoint(uint32_t id) const;

private:
  // The hex the entity stands in (-1 off the map) and the further hexes it covers; returns the count
  // written to hexes (at most 7).
  int32_t coveredHexes(uint32_t id, int32_t (&hexes)[7]) const;
  // The hex's list after a rebuild when stale; null outside the table.
  const std::vector<uint32_t>* listOf(int32_t hexIndex);

  const staticmodel::World* world_ = nullptr;
  state::EntityManager* entityManager_;
  // One list per hex index; emptied lists keep their storage, so a steady game rebuilds without
  // allocating.
  std::vector<std::vector<uint32_t>> hexLists_;
  bool dirty_ = true;
};

} // namespace logic

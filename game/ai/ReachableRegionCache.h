// Which hexes of the battle map each kind of mover can reach from which: the region maps of the
// attached world, one per movement ability, interpenetration type and bounding area, built on first
// request and handed out again until the game closes. One cache serves every computer player.
#pragma once

#include "game/ai/RegionMap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace gamerules
{
class MovementAbility;
}

namespace staticmodel
{
class Area;
class InterpenetrationType;
class World;
} // namespace staticmodel

namespace ai
{

class LongDistanceHexPathPool;

class ReachableRegionCache
{
public:
  // The region labelling runs its searches in this pool, shared with the path finder.
  explicit ReachableRegionCache(LongDistanceHexPathPool& pathPool);
  ReachableRegionCache(const ReachableRegionCache&) = delete;
  ReachableRegionCache& operator=(const ReachableRegionCache&) = delete;

  // The world the maps are built on. Another world than the attached one drops every map first: its
  // labels belong to the old map.
  void setWorld(const staticmodel::World* world);

  // The region map for movers of that ability and interpenetration type (null for none) searching
  // outside the area (null for none), built on the first request. Valid until clear() or a new world.
  // Null, with an error logged, while no world is attached.
  const RegionMap* regionsFor(const gamerules::MovementAbility& movementAbility,
                              const staticmodel::InterpenetrationType* interpenetrationType,
                              const staticmodel::Area* area);

  // Drops every map and the world; called when the game closes, since the next world may take the
  // same address.
  void clear();

private:
  // Every part of a request that can change the labels. The ability is part of it: movers of one
  // interpenetration type may move by land or by sea. Areas are told apart by their number.
  struct Key
  {
    const gamerules::MovementAbility* ability;
    // The type's index in the mod's list, -1 for none.
    int64_t type;
    // The area's number + 1, 0 for none.
    int64_t area;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash
  {
    std::size_t operator()(const Key& key) const;
  };

  const staticmodel::World* world_ = nullptr;
  std::unordered_map<Key, std::unique_ptr<RegionMap>, KeyHash> regions_;
  LongDistanceHexPathPool& pathPool_;
};

} // namespace ai

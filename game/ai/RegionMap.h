// Which hexes one kind of mover can travel between at all: every hex of the map is labelled with the
// number of the connected region it lies in, so that the computer player can rule out a target
// before it spends a path search on it.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

namespace gamerules
{
class MovementAbility;
}

namespace staticmodel
{
class InterpenetrationType;
class World;
} // namespace staticmodel

namespace ai
{

class LongDistanceHexPathPool;

class RegionMap
{
public:
  static constexpr int32_t kNoRegion = -1;

  // Labels the map at once. The avoided area (null for none) is never entered: its hexes keep
  // kNoRegion. The pool serves the floods and is free again afterwards unless the caller held it.
  RegionMap(const gamerules::MovementAbility& movementAbility,
            const staticmodel::InterpenetrationType* obstructionSpec, const std::set<int32_t>* area,
            const staticmodel::World& world, LongDistanceHexPathPool& pool);

  // False for an index outside the map. From a labelled hex: whether the target has the same label;
  // from an unlabelled one (the mover stands where it could not be set down): whether the target
  // has any label.
  bool connected(int32_t startHex, int32_t targetHex) const;

  // The label of a hex; kNoRegion outside the map.
  int32_t regionOf(int32_t hex) const;

private:
  std::vector<int32_t> regions_;
};

} // namespace ai

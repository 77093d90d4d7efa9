// What every computer player may share about the loaded map: the region maps of each kind of mover,
// built on first request and kept for the rest of the battle.
#pragma once

#include "game/ai/RegionMap.h"

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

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

class SharedAICache
{
public:
  explicit SharedAICache(LongDistanceHexPathPool& pool) : pool_(pool) {}
  SharedAICache(const SharedAICache&) = delete;
  SharedAICache& operator=(const SharedAICache&) = delete;

  // The region map of movers with that ability and interpenetration type (null for none) that keep
  // out of the area (null for none). Maps of another world than the one asked about are dropped
  // first, so a new battle never reads the labels of the last one.
  const RegionMap& regionMap(const gamerules::MovementAbility& movementAbility,
                             const staticmodel::InterpenetrationType* obstructionSpec,
                             const staticmodel::Area* area, const staticmodel::World& world);
  // Drops every map; called when a game closes, since the next world may take the same address.
  void clear();

private:
  using Key =
      std::tuple<const gamerules::MovementAbility*, const staticmodel::InterpenetrationType*, int32_t>;

  LongDistanceHexPathPool& pool_;
  const staticmodel::World* world_ = nullptr;
  std::map<Key, std::unique_ptr<RegionMap>> regionMaps_;
};

} // namespace ai

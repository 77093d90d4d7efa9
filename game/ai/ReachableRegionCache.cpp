/*
 * Builds region maps lazily and keeps them in a hash table under the ability's address, the type
 * index and the area number. setWorld() has to come before regionsFor(), because a map is labelled
 * on the attached world at the moment it is first requested.
 */
#include "game/ai/ReachableRegionCache.h"

#include "game/core/log/Logger.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/staticmodel/World.h"

#include <functional>

namespace ai
{

ReachableRegionCache::ReachableRegionCache(LongDistanceHexPathPool& pathPool) : pathPool_(pathPool)
{
  regions_.max_load_factor(1.0f);
}

void ReachableRegionCache::setWorld(const staticmodel::World* world)
{
  if (world != world_)
  {
    regions_.clear();
  }
  world_ = world;
}

std::size_t ReachableRegionCache::KeyHash::operator()(const Key& key) const
{
  const std::size_t ability = std::hash<const void*>{}(key.ability);
  const std::size_t number = std::hash<int64_t>{}(key.type * 100000 + key.area);
  // Type 2 with area 3 gives 200003. Different keys may still share a hash; Key's equality then
  // tells them apart.
  return ability ^ (number + 0x9e3779b97f4a7c15ULL + (ability << 6) + (ability >> 2));
}

const RegionMap*
ReachableRegionCache::regionsFor(const gamerules::MovementAbility& movementAbility,
                                 const staticmodel::InterpenetrationType* interpenetrationType,
                                 const staticmodel::Area* area)
{
  if (world_ == nullptr)
  {
    logger_log(LOG_LEVEL_ERROR, "ReachableRegionCache: no world attached for a region map.");
    return nullptr;
  }
  const Key key{&movementAbility,
                interpenetrationType != nullptr ? static_cast<int64_t>(interpenetrationType->index()) : -1,
                area != nullptr ? static_cast<int64_t>(area->ordinal()) + 1 : 0};
  // A new key gets an empty slot here, filled below. Rehashing moves only the owning pointers, so
  // maps already handed out keep their addresses.
  std::unique_ptr<RegionMap>& entry = regions_[key];
  if (entry == nullptr)
  {
    entry = std::make_unique<RegionMap>(movementAbility, interpenetrationType,
                                        area != nullptr ? &area->hexes() : nullptr, *world_, pathPool_);
  }
  return entry.get();
}

void ReachableRegionCache::clear()
{
  regions_.clear();
  world_ = nullptr;
}

} // namespace ai

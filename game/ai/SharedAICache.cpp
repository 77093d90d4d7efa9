#include "game/ai/SharedAICache.h"

#include "game/staticmodel/World.h"

namespace ai
{

const RegionMap& SharedAICache::regionMap(const gamerules::MovementAbility& movementAbility,
                                          const staticmodel::InterpenetrationType* obstructionSpec,
                                          const staticmodel::Area* area, const staticmodel::World& world)
{
  if (world_ != &world)
  {
    regionMaps_.clear();
    world_ = &world;
  }
  // The ability is part of the key: movers of one interpenetration type may move by land or by sea.
  const Key key{&movementAbility, obstructionSpec, area != nullptr ? area->ordinal() : -1};
  std::unique_ptr<RegionMap>& entry = regionMaps_[key];
  if (entry == nullptr)
  {
    entry = std::make_unique<RegionMap>(movementAbility, obstructionSpec,
                                        area != nullptr ? &area->hexes() : nullptr, world, pool_);
  }
  return *entry;
}

void SharedAICache::clear()
{
  regionMaps_.clear();
  world_ = nullptr;
}

} // namespace ai

/*
 * Labels the map by scanning hexes in index order and flooding outwards from each one that has no
 * label yet and can be stood on. Everything a flood reaches takes the current number, so later
 * scans skip it. The queries afterwards only compare stored labels and run no search.
 */
#include "game/ai/RegionMap.h"

#include "game/ai/LongDistanceHexPathPool.h"
#include "game/ai/PathCostFlood.h"
#include "game/ai/PathNode.h"
#include "game/staticmodel/World.h"

namespace ai
{

RegionMap::RegionMap(const gamerules::MovementAbility& movementAbility,
                     const staticmodel::InterpenetrationType* obstructionSpec, const std::set<int32_t>* area,
                     const staticmodel::World& world, LongDistanceHexPathPool& pool)
{
  const int32_t hexCount = world.hexCount();
  regions_.assign(static_cast<std::size_t>(hexCount), kNoRegion);
  const PathSearchParameters parameters{&movementAbility, 1.0f, &world, obstructionSpec, area, false};
  PathCostMap reached;
  int32_t nextRegion = 0;
  int32_t labelled = 0;
  // Stops early once every hex has a label; hexes that keep kNoRegion make the scan run to the
  // end.
  for (int32_t scan = 0; scan < hexCount && labelled < hexCount; ++scan)
  {
    if (regions_[static_cast<std::size_t>(scan)] != kNoRegion || parameters.avoids(scan))
    {
      continue;
    }
    // The -1 stands in place of a hex the mover comes from. A hex that fails this test starts no
    // region of its own.
    const gamerules::StepResult standing = parameters.stepVerdict(-1, scan);
    if (standing == gamerules::StepResult::Blocked || standing == gamerules::StepResult::PassThrough)
    {
      continue;
    }
    // A pool already held by a search keeps its nodes: the flood only adds to it then.
    const bool began = pool.beginUse();
    floodPathCosts(reached, world, scan, parameters, pool);
    reached.emplace(scan, -1);
    for (const auto& entry : reached)
    {
      int32_t& label = regions_[static_cast<std::size_t>(entry.first)];
      // Counts a hex only on its first label, since a later flood may overwrite it and counting
      // twice would end the scan too soon.
      labelled += label == kNoRegion ? 1 : 0;
      label = nextRegion;
    }
    if (began)
    {
      pool.endUse();
    }
    ++nextRegion;
  }
}

bool RegionMap::connected(int32_t startHex, int32_t targetHex) const
{
  const int32_t count = static_cast<int32_t>(regions_.size());
  if (startHex < 0 || targetHex < 0 || startHex >= count || targetHex >= count)
  {
    return false;
  }
  const int32_t from = regions_[static_cast<std::size_t>(startHex)];
  const int32_t to = regions_[static_cast<std::size_t>(targetHex)];
  // Labels 2 and 3 give false, kNoRegion to 3 gives true, and two unlabelled hexes give false.
  return from != kNoRegion ? from == to : to != kNoRegion;
}

int32_t RegionMap::regionOf(int32_t hex) const
{
  return hex >= 0 && hex < static_cast<int32_t>(regions_.size()) ? regions_[static_cast<std::size_t>(hex)]
                                                                 : kNoRegion;
}

} // namespace ai

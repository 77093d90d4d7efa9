// The cheapest way to every hex a mover can reach from a start hex, found in the shared node pool.
#pragma once

#include <cstdint>
#include <map>

namespace staticmodel
{
class World;
}

namespace ai
{

class LongDistanceHexPathPool;
struct PathSearchParameters;

// Hex index -> index of the cheapest node reaching it, ordered by hex index.
using PathCostMap = std::map<int32_t, int64_t>;

// Fills result (emptied first) with the cheapest node of every hex reachable from the start hex by
// the parameters' steps, the start hex itself excluded. The pool must be in use; the node indices
// are meaningful until its use ends. An index outside the map leaves the result empty.
void floodPathCosts(PathCostMap& result, const staticmodel::World& world, int32_t startHex,
                    const PathSearchParameters& parameters, LongDistanceHexPathPool& pool);

} // namespace ai

#include "game/ai/PathCostFlood.h"

#include "game/ai/LongDistanceHexPathPool.h"
#include "game/ai/PathNode.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <vector>

namespace ai
{

void floodPathCosts(PathCostMap& result, const staticmodel::World& world, int32_t startHex,
                    const PathSearchParameters& parameters, LongDistanceHexPathPool& pool)
{
  result.clear();
  const staticmodel::Hex* start = world.hexAt(startHex);
  if (start == nullptr)
  {
    return;
  }
  result[startHex] = pool.acquireStart(start, &parameters);
  // Ordered by the cost of each hex's current node, highest first, so the cheapest is taken from the
  // back. A hex that gets a cheaper node is appended again; its older entry stays and is expanded
  // from the current node when it comes up.
  std::vector<int32_t> open{startHex};
  while (!open.empty())
  {
    const int32_t v = open.back();
    open.pop_back();
    const int64_t t = result[v];
    const staticmodel::Hex* hex = world.hexAt(v);
    for (int32_t direction = 0; direction < staticmodel::Hex::kDirectionCount; ++direction)
    {
      const staticmodel::Hex* neighbour = hex->getNeighbour(direction);
      if (neighbour == nullptr)
      {
        continue;
      }
      const int64_t b = pool.record(t).step(*neighbour, 0, t, pool);
      if (b < 0)
      {
        continue;
      }
      const int32_t n = neighbour->getIndex();
      const float cost = pool.record(b).cost();
      const auto known = result.find(n);
      if (known != result.end() && !(cost < pool.record(known->second).cost()))
      {
        continue;
      }
      result[n] = b;
      open.push_back(n);
      for (std::size_t i = open.size() - 1; i > 0 && pool.record(result[open[i - 1]]).cost() < cost; --i)
      {
        std::swap(open[i], open[i - 1]);
      }
    }
  }
  result.erase(startHex);
}

} // namespace ai

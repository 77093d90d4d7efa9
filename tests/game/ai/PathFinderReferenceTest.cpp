// The path finder against a plain reference search that queues a node for every open neighbour, the
// way the search is described step by step, with the same order among equal estimates (the order the
// nodes were queued). Skipping neighbours that already wait in the open list at no greater cost, and
// dropping the dearer copies of a hex when they come out, must not change a single path.
#include "game/ai/PathFinder.h"
#include "game/staticmodel/Hex.h"
#include "tests/game/ai/PathTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using aitest::PlainMap;
using aitest::TableAbility;
using gamerules::StepResult;

// What a search found: the hexes from start to target with the cost so far at each, empty when
// none; gaveUp when the reference passed the node cap (its result is then not compared).
struct Found
{
  std::vector<int32_t> hexes;
  std::vector<float> costs;
  bool exhausted = false;
  bool gaveUp = false;
};

Found referenceSearch(const PlainMap& map, int32_t from, int32_t to, bool markOnPush,
                      const ai::PathRequest& request)
{
  struct Node
  {
    int32_t hex;
    int64_t parent;
    float cost;
  };
  std::vector<Node> nodes{{from, -1, 0.0f}};
  // Estimate, then the order of queueing.
  using Entry = std::tuple<float, uint64_t, int64_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  std::set<int32_t> closed;
  uint64_t queued = 0;
  int32_t created = 0;
  Found found;
  const staticmodel::Hex& target = map.hex(to);
  if (from != to)
  {
    open.emplace(0.0f, queued++, 0);
  }
  while (!open.empty())
  {
    const int64_t n = std::get<2>(open.top());
    open.pop();
    const Node at = nodes[static_cast<std::size_t>(n)];
    closed.insert(at.hex);
    for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
    {
      const staticmodel::Hex* m = map.hex(at.hex).getNeighbour(d);
      if (m == nullptr || closed.count(m->getIndex()) != 0)
      {
        continue;
      }
      if (created > ai::PathFinder::kNodeLimit)
      {
        found.gaveUp = true;
        return found;
      }
      const StepResult verdict = request.stepVerdict(at.hex, m->getIndex());
      if (verdict == StepResult::Blocked || request.avoids(m->getIndex()))
      {
        continue;
      }
      const float g = at.cost + (verdict == StepResult::EnterAndStop ? request.stepCost : 1.0f);
      const float f = g + static_cast<float>(m->distanceTo(&target));
      nodes.push_back({m->getIndex(), n, g});
      if (m->getIndex() == to)
      {
        for (int64_t i = static_cast<int64_t>(nodes.size()) - 1; i >= 0;
             i = nodes[static_cast<std::size_t>(i)].parent)
        {
          found.hexes.insert(found.hexes.begin(), nodes[static_cast<std::size_t>(i)].hex);
          found.costs.insert(found.costs.begin(), nodes[static_cast<std::size_t>(i)].cost);
        }
        return found;
      }
      open.emplace(f, queued++, static_cast<int64_t>(nodes.size()) - 1);
      ++created;
      if (markOnPush)
      {
        closed.insert(m->getIndex());
      }
    }
  }
  found.exhausted = true;
  return found;
}

Found finderSearch(ai::PathFinder& finder, const PlainMap& map, int32_t from, int32_t to, bool markOnPush,
                   const ai::PathRequest& request)
{
  Found found;
  finder.beginSearch();
  const int64_t node = finder.findPath(to, map.world(), found.exhausted, markOnPush, map.hex(from), request);
  for (int64_t at = node; at >= 0; at = finder.nodes()[static_cast<std::size_t>(at)].parent())
  {
    found.hexes.insert(found.hexes.begin(), finder.nodes()[static_cast<std::size_t>(at)].hex()->getIndex());
    found.costs.insert(found.costs.begin(), finder.nodes()[static_cast<std::size_t>(at)].cost());
  }
  finder.endSearch();
  return found;
}

struct MapCase
{
  const char* name;
  int32_t columns;
  int32_t rows;
  uint32_t seed;
  // Shares of hexes, in percent, that refuse entry, that stop movement and that are avoided.
  int blocked;
  int stopping;
  int avoided;
  float stopCost;
};

// Open and cluttered maps, stops dearer and cheaper than a plain step (a cheap stop makes the
// distance estimate overrate what is left, so hexes are found again at lower cost), fractional stop
// costs, and avoided areas.
const MapCase kMaps[] = {
    {"open", 20, 14, 1, 0, 0, 0, 1.0f},
    {"scattered blocks", 24, 18, 2, 15, 10, 0, 4.0f},
    {"dense blocks", 18, 18, 3, 35, 10, 0, 3.0f},
    {"many stops", 22, 16, 4, 5, 40, 0, 6.0f},
    {"cheap stops", 22, 16, 5, 10, 30, 0, 0.5f},
    {"fractional stops", 26, 12, 6, 10, 25, 0, 2.7f},
    {"avoided area", 20, 20, 7, 10, 10, 15, 4.0f},
    {"one row", 40, 1, 8, 5, 20, 0, 2.0f},
    {"cheap stops avoided", 30, 20, 9, 20, 35, 10, 0.25f},
};

TEST(PathFinderReference, SkippingDearerQueuedNodesKeepsEveryPath)
{
  for (const MapCase& c : kMaps)
  {
    SCOPED_TRACE(c.name);
    const PlainMap map(c.columns, c.rows);
    const int32_t count = c.columns * c.rows;
    std::mt19937 random(c.seed);
    std::uniform_int_distribution<int> percent(0, 99);
    TableAbility ability;
    std::set<int32_t> avoided;
    for (int32_t hex = 0; hex < count; ++hex)
    {
      const int p = percent(random);
      if (p < c.blocked)
      {
        ability.enter[hex] = StepResult::Blocked;
      }
      else if (p < c.blocked + c.stopping)
      {
        ability.enter[hex] = StepResult::EnterAndStop;
      }
      if (percent(random) < c.avoided)
      {
        avoided.insert(hex);
      }
    }
    const ai::PathRequest request{&ability, c.stopCost, &map.world(), nullptr, &avoided, false};
    ai::LongDistanceHexPathPool pool;
    ai::PathFinder finder(pool);
    std::uniform_int_distribution<int32_t> anyHex(0, count - 1);
    int paths = 0;
    int refused = 0;
    for (int query = 0; query < 40; ++query)
    {
      const int32_t from = anyHex(random);
      const int32_t to = anyHex(random);
      for (bool markOnPush : {false, true})
      {
        const Found expected = referenceSearch(map, from, to, markOnPush, request);
        ASSERT_FALSE(expected.gaveUp) << "the maps are too small to reach the cap";
        const Found actual = finderSearch(finder, map, from, to, markOnPush, request);
        const std::string where = "from " + std::to_string(from) + " to " + std::to_string(to) +
                                  (markOnPush ? ", closing on queueing" : "");
        EXPECT_EQ(actual.hexes, expected.hexes) << where;
        EXPECT_EQ(actual.costs, expected.costs) << where;
        EXPECT_EQ(actual.exhausted, expected.exhausted) << where;
        (expected.hexes.empty() ? refused : paths) += 1;
      }
    }
    // Each map must test something: found paths, and (but on the open map) searches that find none.
    EXPECT_GT(paths, 20);
    if (c.blocked + c.avoided > 0)
    {
      EXPECT_GT(refused, 0);
    }
  }
}

} // namespace

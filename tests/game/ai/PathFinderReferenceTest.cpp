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
#include <utility>
#include <vector>

namespace
{

using aitest::PlainMap;
using aitest::TableAbility;
using gamerules::StepResult;

// What a search found: the hexes from start to target with the cost so far at each, empty when
// none; gaveUp when the reference passed its budget (its result is then not compared).
struct Found
{
  std::vector<int32_t> hexes;
  std::vector<float> costs;
  bool exhausted = false;
  bool gaveUp = false;
};

// Gives up (and is not compared) once it has queued budget nodes, under the finder's cap, so that
// the searches whose copies multiply stay quick.
Found referenceSearch(const PlainMap& map, int32_t from, int32_t to, bool markOnPush,
                      const ai::PathRequest& request, int32_t budget = 8000)
{
  struct Node
  {
    int32_t hex;
    int64_t parent;
    float cost;
  };
  std::vector<Node> nodes{{from, -1, 0.0f}};
  // Ordered by estimate, then by the order of queueing.
  struct Entry
  {
    float estimate;
    uint64_t order;
    int64_t node;
    bool operator>(const Entry& other) const
    {
      return estimate > other.estimate || (estimate == other.estimate && order > other.order);
    }
  };
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  std::vector<char> closed(static_cast<std::size_t>(map.world().hexCount()), false);
  uint64_t queued = 0;
  int32_t created = 0;
  Found found;
  const staticmodel::Hex& target = map.hex(to);
  if (from != to)
  {
    open.push({0.0f, queued++, 0});
  }
  while (!open.empty())
  {
    const int64_t n = open.top().node;
    open.pop();
    const Node at = nodes[static_cast<std::size_t>(n)];
    closed[static_cast<std::size_t>(at.hex)] = 1;
    for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
    {
      const staticmodel::Hex* m = map.hex(at.hex).getNeighbour(d);
      if (m == nullptr || closed[static_cast<std::size_t>(m->getIndex())] != 0)
      {
        continue;
      }
      if (created > budget)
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
      open.push({f, queued++, static_cast<int64_t>(nodes.size()) - 1});
      ++created;
      if (markOnPush)
      {
        closed[static_cast<std::size_t>(m->getIndex())] = 1;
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

// One map of the table with its ability, avoided area and queries.
struct Field
{
  explicit Field(const MapCase& c) : map(c.columns, c.rows)
  {
    const int32_t count = c.columns * c.rows;
    std::mt19937 random(c.seed);
    std::uniform_int_distribution<int> percent(0, 99);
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
    std::uniform_int_distribution<int32_t> anyHex(0, count - 1);
    for (int query = 0; query < 25; ++query)
    {
      const int32_t from = anyHex(random);
      queries.emplace_back(from, anyHex(random));
    }
    request = ai::PathRequest{&ability, c.stopCost, &map.world(), nullptr, &avoided, false};
  }

  PlainMap map;
  TableAbility ability;
  std::set<int32_t> avoided;
  ai::PathRequest request;
  std::vector<std::pair<int32_t, int32_t>> queries;
};

std::string describe(int32_t from, int32_t to, bool markOnPush)
{
  return "from " + std::to_string(from) + " to " + std::to_string(to) +
         (markOnPush ? ", closing on queueing" : "");
}

TEST(PathFinderReference, SkippingDearerQueuedNodesKeepsEveryPath)
{
  for (const MapCase& c : kMaps)
  {
    SCOPED_TRACE(c.name);
    const Field field(c);
    ai::LongDistanceHexPathPool pool;
    ai::PathFinder finder(pool);
    int paths = 0;
    int refused = 0;
    int skipped = 0;
    for (const auto& [from, to] : field.queries)
    {
      for (bool markOnPush : {false, true})
      {
        const Found expected = referenceSearch(field.map, from, to, markOnPush, field.request);
        if (expected.gaveUp)
        {
          ++skipped;
          continue;
        }
        const Found actual = finderSearch(finder, field.map, from, to, markOnPush, field.request);
        EXPECT_EQ(actual.hexes, expected.hexes) << describe(from, to, markOnPush);
        EXPECT_EQ(actual.costs, expected.costs) << describe(from, to, markOnPush);
        EXPECT_EQ(actual.exhausted, expected.exhausted) << describe(from, to, markOnPush);
        (expected.hexes.empty() ? refused : paths) += 1;
      }
    }
    // Each map must test something: found paths, and (but on the open map) searches that find none;
    // and most searches must stay within the reference's budget.
    EXPECT_GT(paths, 20);
    EXPECT_LT(skipped * 2, paths + refused);
    if (c.blocked + c.avoided > 0)
    {
      EXPECT_GT(refused, 0);
    }
  }
}

// Queueing a copy of a hex for every way into it, and expanding every copy, multiplies the copies
// wherever estimates tie; on maps of a few hundred hexes that passed the cap and gave up on paths that
// exist. Queueing only cheaper copies makes at most a few per hex.
TEST(PathFinderReference, SmallMapsNeverReachTheCap)
{
  for (const MapCase& c : kMaps)
  {
    SCOPED_TRACE(c.name);
    const Field field(c);
    ai::LongDistanceHexPathPool pool;
    ai::PathFinder finder(pool);
    for (const auto& [from, to] : field.queries)
    {
      for (bool markOnPush : {false, true})
      {
        const Found found = finderSearch(finder, field.map, from, to, markOnPush, field.request);
        EXPECT_TRUE(!found.hexes.empty() || found.exhausted) << describe(from, to, markOnPush);
      }
    }
  }
}

} // namespace

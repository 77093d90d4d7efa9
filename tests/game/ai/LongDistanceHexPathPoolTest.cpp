// The computer players' shared store of search records: the order in which records are handed out
// and taken back, what a record holds, the misuse the in-use mark reports, and that the path finder
// and the region labelling reuse one another's records instead of growing the store.

#include "game/ai/LongDistanceHexPathPool.h"
#include "game/ai/PathFinder.h"
#include "game/ai/RegionMap.h"
#include "tests/game/ai/PathTestSupport.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using aitest::PlainMap;
using aitest::TableAbility;

class PathPool : public ::testing::Test
{
protected:
  // Takes n records of the pool in one use, the first a start record; their indices in order of taking.
  std::vector<int64_t> use(int32_t n) { return use(pool, n); }
  std::vector<int64_t> use(ai::LongDistanceHexPathPool& into, int32_t n)
  {
    std::vector<int64_t> taken;
    EXPECT_TRUE(into.beginUse());
    for (int32_t i = 0; i < n; ++i)
    {
      const float f = static_cast<float>(i);
      taken.push_back(i == 0 ? into.acquireStart(&map.hex(i), &context)
                             : into.acquireStep(&map.hex(i), &context, taken.back(), f, 2.0f * f));
    }
    into.endUse();
    return taken;
  }

  testsupport::LogLines log;
  PlainMap map{4, 4};
  TableAbility ability;
  const ai::PathSearchParameters context{&ability, 1.0f, &map.world(), nullptr, nullptr, false};
  ai::LongDistanceHexPathPool pool;
};

// Within a use, records come back from the highest free index down to 0, and only then does the
// store grow past its old end.
TEST_F(PathPool, HandsOutFreeRecordsFromTheTopDownThenAppends)
{
  struct Case
  {
    int32_t grownTo; // records taken by an earlier use
    int32_t taken;
    std::vector<int64_t> indices;
  };
  const Case cases[] = {
      {0, 5, {0, 1, 2, 3, 4}},
      {5, 2, {4, 3}},
      {5, 5, {4, 3, 2, 1, 0}},
      {3, 5, {2, 1, 0, 3, 4}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.grownTo << " records, " << c.taken << " taken");
    ai::LongDistanceHexPathPool fresh;
    use(fresh, c.grownTo);
    EXPECT_EQ(use(fresh, c.taken), c.indices);
    EXPECT_EQ(fresh.records().size(), static_cast<std::size_t>(std::max(c.grownTo, c.taken)));
    EXPECT_FALSE(fresh.inUse());
  }
  EXPECT_TRUE(log.errors().empty());
}

TEST_F(PathPool, ARecordHoldsWhatItWasTakenWithAlsoWhenReused)
{
  use(3);
  ASSERT_TRUE(pool.beginUse());
  const int64_t step = pool.acquireStep(&map.hex(9), &context, 7, 2.5f, 4.5f);
  const int64_t start = pool.acquireStart(&map.hex(6), &context);
  ASSERT_EQ(step, 2);
  ASSERT_EQ(start, 1);
  const ai::PathNode& s = pool.record(start);
  EXPECT_EQ(s.parent(), -1);
  EXPECT_EQ(s.hex(), &map.hex(6));
  EXPECT_EQ(s.parameters(), &context);
  EXPECT_EQ(s.cost(), 0.0f);
  EXPECT_EQ(s.priority(), 0.0f);
  const ai::PathNode& t = pool.records()[static_cast<std::size_t>(step)];
  EXPECT_EQ(t.parent(), 7);
  EXPECT_EQ(t.hex(), &map.hex(9));
  EXPECT_EQ(t.cost(), 2.5f);
  EXPECT_EQ(t.priority(), 4.5f);
  pool.endUse();
}

TEST_F(PathPool, ASecondBeginIsReportedAndOneEndFreesThePool)
{
  ASSERT_TRUE(pool.beginUse());
  EXPECT_FALSE(pool.beginUse());
  EXPECT_EQ(log.errors(), std::vector<std::string>{"LongDistanceHexPathPool already in use."});
  EXPECT_TRUE(pool.inUse());
  pool.acquireStart(&map.hex(0), &context);
  pool.endUse();
  EXPECT_FALSE(pool.inUse());
  EXPECT_EQ(log.errors().size(), 1u) << "the one end was proper";
  EXPECT_EQ(use(1), std::vector<int64_t>{0}) << "the record was freed";
}

// An end without a begin frees nothing: records taken outside a use wait for the next proper end.
TEST_F(PathPool, AnEndWithoutABeginIsReportedAndFreesNothing)
{
  EXPECT_EQ(pool.acquireStart(&map.hex(0), &context), 0);
  EXPECT_EQ(pool.acquireStart(&map.hex(1), &context), 1);
  pool.endUse();
  EXPECT_EQ(log.errors(), std::vector<std::string>{"LongDistanceHexPathPool was not in use."});
  EXPECT_FALSE(pool.inUse());
  EXPECT_EQ(pool.acquireStart(&map.hex(2), &context), 2) << "a record taken outside the use was freed";
  // The next use grows the pool, and its proper end frees every record, those taken outside too.
  EXPECT_EQ(use(2), (std::vector<int64_t>{3, 4}));
  EXPECT_EQ(use(1), std::vector<int64_t>{4});
}

// The path finder and the region labelling share the store: after the largest search so far, their
// searches take records back instead of growing it.
TEST(PathPoolSharing, SearchesOfThePathFinderAndTheRegionLabellingReuseTheRecords)
{
  testsupport::LogLines log;
  const PlainMap map(12, 9);
  const TableAbility ability;
  const ai::PathRequest request{&ability, 1.0f, &map.world(), nullptr, nullptr, false};
  ai::LongDistanceHexPathPool pool;
  ai::PathFinder finder(pool);
  const auto search = [&]
  {
    finder.beginSearch();
    bool exhausted = false;
    const int64_t end = finder.findPath(map.at(11, 8), map.world(), exhausted, false, map.hex(0), request);
    const float cost = end >= 0 ? finder.nodes()[static_cast<std::size_t>(end)].cost() : -1.0f;
    finder.endSearch();
    return cost;
  };

  const float cost = search();
  EXPECT_GT(cost, 0.0f);
  const ai::RegionMap regions(ability, nullptr, nullptr, map.world(), pool);
  EXPECT_TRUE(regions.connected(0, map.at(11, 8)));
  const std::size_t largest = pool.records().size();
  const ai::PathNode* storage = pool.records().data();
  for (int round = 0; round < 3; ++round)
  {
    EXPECT_EQ(search(), cost);
    const ai::RegionMap again(ability, nullptr, nullptr, map.world(), pool);
    EXPECT_EQ(again.regionOf(map.at(11, 8)), regions.regionOf(map.at(11, 8)));
  }
  EXPECT_EQ(pool.records().size(), largest);
  EXPECT_EQ(pool.records().data(), storage) << "the records were allocated again";
  EXPECT_FALSE(pool.inUse());
  EXPECT_TRUE(log.errors().empty());
}

} // namespace

/*
 * Checks the cost flood from one start hex and the region labels that tell whether a mover can get
 * from one hex to another. A flood test sets verdicts per hex in a TableAbility, lets Flood hold
 * the node pool, and compares the cheapest cost of each reached hex. The region tests block or
 * open one column of an 8x6 map and see whether its halves share a label. Both kinds of search
 * take their nodes from a LongDistanceHexPathPool, which one user holds at a time between beginUse
 * and endUse.
 */
#include "game/ai/PathCostFlood.h"
#include "game/ai/LongDistanceHexPathPool.h"
#include "game/ai/RegionMap.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "tests/game/ai/PathTestSupport.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using aitest::PlainMap;
using aitest::TableAbility;
using gamerules::StepResult;

// Holds the pool from construction to destruction, so the node numbers in result can still be
// looked up after costsFrom returns. The parameters keep the addresses of the ability, world and
// area, which must therefore outlive this object.
struct Flood
{
  Flood(const PlainMap& map, const TableAbility& ability, float stepCost = 1.0f,
        const std::set<int32_t>* area = nullptr)
      : parameters{&ability, stepCost, &map.world(), nullptr, area, false}
  {
    pool.beginUse();
  }
  ~Flood() { pool.endUse(); }

  // Hex index -> cost of its cheapest node.
  std::map<int32_t, float> costsFrom(const PlainMap& map, int32_t start)
  {
    // The flood replaces what result held, so one Flood can serve several starts in turn.
    ai::floodPathCosts(result, map.world(), start, parameters, pool);
    std::map<int32_t, float> costs;
    for (const auto& [hex, node] : result)
    {
      costs[hex] = pool.record(node).cost();
    }
    return costs;
  }

  ai::PathSearchParameters parameters;
  ai::LongDistanceHexPathPool pool;
  ai::PathCostMap result;
};

TEST(PathCostFlood, CostOfEveryHexOnAnOpenMapIsItsHexDistance)
{
  const PlainMap map(9, 7);
  const TableAbility ability;
  Flood flood(map, ability);
  const int32_t start = map.at(4, 3);
  const std::map<int32_t, float> costs = flood.costsFrom(map, start);

  // The start is left out of the result, so a 9x7 map gives 62 entries, not 63. Its node is still
  // in the pool, as the parent chains below end there.
  EXPECT_EQ(costs.count(start), 0u);
  ASSERT_EQ(costs.size(), static_cast<std::size_t>(map.world().hexCount() - 1));
  for (const auto& [hex, cost] : costs)
  {
    EXPECT_FLOAT_EQ(cost, static_cast<float>(map.hex(start).distanceTo(&map.hex(hex)))) << "hex " << hex;
  }
  // Each node's parent chain walks back one hex and one cost unit at a time to the start node.
  for (const auto& [hex, node] : flood.result)
  {
    int64_t at = node;
    // A negative parent marks the start node, which ends the walk.
    while (flood.pool.record(at).parent() >= 0)
    {
      const ai::PathNode& child = flood.pool.record(at);
      const ai::PathNode& parent = flood.pool.record(child.parent());
      // A direction of 0 or more means the two hexes are neighbours, so no step of the chain skips
      // a hex.
      ASSERT_GE(child.hex()->directionOfNeighbour(parent.hex()), 0);
      EXPECT_FLOAT_EQ(child.cost(), parent.cost() + 1.0f);
      at = child.parent();
    }
    EXPECT_EQ(flood.pool.record(at).hex()->getIndex(), start);
    EXPECT_FLOAT_EQ(flood.pool.record(at).cost(), 0.0f);
  }
}

// A corridor of one row: the only way east passes hex 2, whose verdict decides what entering it costs.
TEST(PathCostFlood, EnteringAHexCostsTheStepCostOnlyWhereTheMoveMustStop)
{
  struct Case
  {
    StepResult verdict;
    std::map<int32_t, float> costs;
  };
  // The step cost of 4 replaces the normal 1 instead of being added to it: with EnterAndStop hex 2
  // costs 1 + 4 = 5, and the hexes behind it go on by 1 to 6 and 7. PassThrough costs the same as
  // Enter, and Blocked cuts off hexes 2 to 4.
  const std::vector<Case> cases = {
      {StepResult::Enter, {{1, 1.0f}, {2, 2.0f}, {3, 3.0f}, {4, 4.0f}}},
      {StepResult::EnterAndStop, {{1, 1.0f}, {2, 5.0f}, {3, 6.0f}, {4, 7.0f}}},
      {StepResult::PassThrough, {{1, 1.0f}, {2, 2.0f}, {3, 3.0f}, {4, 4.0f}}},
      {StepResult::Blocked, {{1, 1.0f}}},
  };
  const PlainMap map(5, 1);
  for (const Case& c : cases)
  {
    // The ability is new for each case, so no verdict is carried over.
    TableAbility ability;
    ability.enter[2] = c.verdict;
    Flood flood(map, ability, 4.0f);
    EXPECT_EQ(flood.costsFrom(map, 0), c.costs) << "verdict " << static_cast<int>(c.verdict);
  }
}

TEST(PathCostFlood, TakesTheCheaperWayAroundAHexWhereTheMoveMustStop)
{
  const PlainMap map(5, 3);
  TableAbility ability;
  ability.enter[map.at(1, 1)] = StepResult::EnterAndStop;
  Flood flood(map, ability, 10.0f);
  const std::map<int32_t, float> costs = flood.costsFrom(map, map.at(0, 1));
  EXPECT_FLOAT_EQ(costs.at(map.at(1, 1)), 10.0f);
  // Two steps away through the stopping hex, three around it through row 0 or 2.
  EXPECT_EQ(map.hex(map.at(0, 1)).distanceTo(&map.hex(map.at(2, 1))), 2);
  // Through the stopping hex the cost would be 10 + 1 = 11; the way around takes three steps of 1.
  // Fewer hexes therefore do not mean a cheaper path.
  EXPECT_FLOAT_EQ(costs.at(map.at(2, 1)), 3.0f);
}

TEST(PathCostFlood, NeverEntersTheAvoidedArea)
{
  const PlainMap map(5, 1);
  const TableAbility ability;
  const std::set<int32_t> area{2};
  Flood flood(map, ability, 1.0f, &area);
  // Hex 2 fills the whole width of the corridor, so leaving it out also cuts off hexes 3 and 4.
  EXPECT_EQ(flood.costsFrom(map, 0), (std::map<int32_t, float>{{1, 1.0f}}));
  // Starting inside the area, the mover may leave it.
  EXPECT_EQ(flood.costsFrom(map, 2), (std::map<int32_t, float>{{0, 2.0f}, {1, 1.0f}, {3, 1.0f}, {4, 2.0f}}));
}

TEST(PathCostFlood, StartOffTheMapReachesNothing)
{
  const PlainMap map(3, 3);
  const TableAbility ability;
  Flood flood(map, ability);
  // A leftover entry shows that a flood without a valid start still clears the result. On the 3x3
  // map index 9 is the first one past the end.
  flood.result[0] = 5;
  EXPECT_TRUE(flood.costsFrom(map, 9).empty());
  EXPECT_TRUE(flood.costsFrom(map, -1).empty());
}

// Region labels ------------------------------------------------------------------------------------

class RegionMapOnASplitMap : public ::testing::Test
{
protected:
  PlainMap map{8, 6};
  TableAbility ability;
  ai::LongDistanceHexPathPool pool;
};

TEST_F(RegionMapOnASplitMap, ABandWhereTheMoverMayNotStandSeparatesTheHalves)
{
  for (int32_t hex : map.column(3))
  {
    ability.enter[hex] = StepResult::Blocked;
  }
  const ai::RegionMap regions(ability, nullptr, nullptr, map.world(), pool);

  const int32_t left = regions.regionOf(map.at(0, 0));
  const int32_t right = regions.regionOf(map.at(7, 5));
  // Labels count up from 0 in the order of the hex indexes, so the half that holds hex 0 gets 0
  // and the other 1. A hex without a region has -1.
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 1);
  for (int32_t hex = 0; hex < map.world().hexCount(); ++hex)
  {
    const int32_t column = hex % 8;
    EXPECT_EQ(regions.regionOf(hex), column < 3 ? left : column > 3 ? right : -1) << "hex " << hex;
  }
  EXPECT_TRUE(regions.connected(map.at(0, 0), map.at(2, 5)));
  EXPECT_FALSE(regions.connected(map.at(0, 0), map.at(7, 5)));
  EXPECT_FALSE(regions.connected(map.at(7, 5), map.at(0, 0)));
  // From a hex without a region every labelled hex counts as reachable, no unlabelled one does.
  EXPECT_TRUE(regions.connected(map.at(3, 2), map.at(0, 0)));
  EXPECT_TRUE(regions.connected(map.at(3, 2), map.at(7, 0)));
  EXPECT_FALSE(regions.connected(map.at(3, 2), map.at(3, 4)));
  EXPECT_FALSE(regions.connected(map.at(0, 0), map.at(3, 4)));
  // Indexes off the map, -1 and 48 on this map of 48 hexes, connect to nothing on either end. This
  // differs from a hex on the map without a region, which may still be a start.
  for (const auto& [from, to] : std::vector<std::pair<int32_t, int32_t>>{{-1, 0}, {0, -1}, {48, 0}, {0, 48}})
  {
    EXPECT_FALSE(regions.connected(from, to)) << from << " -> " << to;
  }
  // Building the regions gives the pool back, so the next search can take it.
  EXPECT_FALSE(pool.inUse());
}

TEST_F(RegionMapOnASplitMap, AHexOnlyPassedThroughJoinsTheRegionsAroundIt)
{
  // The band blocks everything but one hex that may be crossed but not stopped in, and one where a
  // mover may step but not be set down.
  for (int32_t hex : map.column(3))
  {
    ability.enter[hex] = StepResult::Blocked;
  }
  // Entering a hex and being set down on it are separate verdicts. A hex that can be entered joins
  // the regions on both sides, even when no mover may be placed there, so one such gap in the band
  // makes the map a single region.
  ability.enter[map.at(3, 2)] = StepResult::PassThrough;
  ability.enter[map.at(3, 4)] = StepResult::EnterAndStop;
  ability.setDown[map.at(3, 4)] = StepResult::PassThrough;
  ability.setDown[map.at(0, 0)] = StepResult::Blocked;
  const ai::RegionMap regions(ability, nullptr, nullptr, map.world(), pool);

  EXPECT_TRUE(regions.connected(map.at(0, 5), map.at(7, 0)));
  EXPECT_EQ(regions.regionOf(map.at(3, 2)), regions.regionOf(map.at(0, 5)));
  EXPECT_EQ(regions.regionOf(map.at(3, 4)), regions.regionOf(map.at(0, 5)));
  // Hex 0 cannot be a start, but the flood from its neighbours reaches it.
  EXPECT_EQ(regions.regionOf(map.at(0, 0)), regions.regionOf(map.at(0, 5)));
  EXPECT_EQ(regions.regionOf(map.at(3, 0)), -1);
}

TEST_F(RegionMapOnASplitMap, TheAvoidedAreaIsNeverEnteredAndStaysUnlabelled)
{
  // The area covers the band but its top hex: the halves meet only there.
  std::set<int32_t> area = map.column(3);
  // With the top hex taken out, the area still covers five of the column's six hexes, and the one
  // left open is enough to join the halves.
  area.erase(map.at(3, 0));
  const ai::RegionMap around(ability, nullptr, &area, map.world(), pool);
  EXPECT_TRUE(around.connected(map.at(0, 5), map.at(7, 5)));
  EXPECT_EQ(around.regionOf(map.at(3, 0)), around.regionOf(map.at(0, 5)));
  for (int32_t hex : area)
  {
    EXPECT_EQ(around.regionOf(hex), -1) << "hex " << hex;
    // A mover standing inside the area may leave it.
    EXPECT_TRUE(around.connected(hex, map.at(0, 5)));
  }

  // Closing the last gap and building again splits the map. The ability blocks nothing here, so
  // the area alone does it.
  area.insert(map.at(3, 0));
  const ai::RegionMap split(ability, nullptr, &area, map.world(), pool);
  EXPECT_FALSE(split.connected(map.at(0, 5), map.at(7, 5)));
}

TEST_F(RegionMapOnASplitMap, TheMoverTypeReachesTheAbility)
{
  const staticmodel::InterpenetrationType infantry({}, {}, 0, "", "");
  const staticmodel::InterpenetrationType* type = &infantry;
  ability.blockedType = type;
  // The column is blocked just for this type. Hexes 0 and 7 are the ends of the top row, so they
  // connect when no type is passed and are cut apart when it is.
  ability.typedBlocked = map.column(3);
  EXPECT_TRUE(ai::RegionMap(ability, nullptr, nullptr, map.world(), pool).connected(0, 7));
  EXPECT_FALSE(ai::RegionMap(ability, type, nullptr, map.world(), pool).connected(0, 7));
}

TEST_F(RegionMapOnASplitMap, BuildingWhileASearchHoldsThePoolKeepsTheSearchNodes)
{
  testsupport::LogLines log;
  ASSERT_TRUE(pool.beginUse());
  const ai::PathSearchParameters parameters{&ability, 1.0f, &map.world(), nullptr, nullptr, false};
  // Two live nodes are put in the pool first, so that a build which reused their records would
  // change the values compared below.
  const int64_t start = pool.acquireStart(&map.hex(5), &parameters);
  const int64_t next = pool.acquireStep(&map.hex(6), &parameters, start, 1.0f, 3.0f);
  const ai::RegionMap regions(ability, nullptr, nullptr, map.world(), pool);

  EXPECT_TRUE(regions.connected(0, 47));
  // The build asks for a pool that is taken, which logs this one error, and it still labels the
  // whole map.
  EXPECT_EQ(log.errors(), std::vector<std::string>{"LongDistanceHexPathPool already in use."});
  // The build must not end a use it did not begin; otherwise the outer search would lose its hold
  // on the pool.
  EXPECT_TRUE(pool.inUse());
  EXPECT_EQ(pool.record(start).hex(), &map.hex(5));
  EXPECT_EQ(pool.record(next).hex(), &map.hex(6));
  EXPECT_EQ(pool.record(next).parent(), start);
  EXPECT_FLOAT_EQ(pool.record(next).priority(), 3.0f);
  pool.endUse();
}

} // namespace

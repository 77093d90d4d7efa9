/*
 * Runs the path finder on small maps with hand-set step verdicts and checks the path, its costs,
 * the exhausted flag and the log lines. Most tests go through search(), which brackets one
 * findPath call with beginSearch and endSearch and copies the path out of the node table, so
 * results can be compared after the bracket closes. requestFor() ties a map and its ability into
 * the request, and expectWalkablePath() checks a path step by step against the same verdict table.
 * The later tests cover the node cap, unbalanced brackets and a finder used twice.
 */
#include "game/ai/PathFinder.h"
#include "tests/game/ai/PathTestSupport.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using aitest::PlainMap;
using aitest::TableAbility;
using gamerules::StepResult;

// One bracketed search and what it found.
struct Search
{
  // Index of the target's node in the finder's table, or -1 without a path. Tests holding a Search
  // after its finder is gone can only compare it with -1.
  int64_t node = -1;
  // Tells the two kinds of failure apart: true when the reachable hexes ran out, false when the
  // search gave up at its cap. A found path also leaves it false.
  bool exhausted = false;
  // Hexes from the start to the target, with the cost so far at each.
  std::vector<int32_t> hexes;
  std::vector<float> costs;
};

Search search(ai::PathFinder& finder, const PlainMap& map, int32_t from, int32_t to,
              const ai::PathRequest& request, bool markOnPush = false)
{
  Search s;
  finder.beginSearch();
  s.exhausted = !s.exhausted; // findPath must set it either way
  s.node = finder.findPath(to, map.world(), s.exhausted, markOnPush, map.hex(from), request);
  // Parents lead from the target back to the start, so inserting each hex at the front gives
  // walking order. With node -1 the loop never runs and both lists stay empty.
  for (int64_t at = s.node; at >= 0; at = finder.nodes()[static_cast<std::size_t>(at)].parent())
  {
    s.hexes.insert(s.hexes.begin(), finder.nodes()[static_cast<std::size_t>(at)].hex()->getIndex());
    s.costs.insert(s.costs.begin(), finder.nodes()[static_cast<std::size_t>(at)].cost());
  }
  finder.endSearch();
  return s;
}

// The request keeps the addresses of the ability, the world and the avoided set, so all three must
// outlive every search made with it.
ai::PathRequest requestFor(const PlainMap& map, const TableAbility& ability, float stopCost = 1.0f,
                           const std::set<int32_t>* avoided = nullptr, bool large = false)
{
  return ai::PathRequest{&ability, stopCost, &map.world(), nullptr, avoided, large};
}

// A path is a chain of neighbours from the start to the target, each step costing 1 unless the
// hex stops movement, never on a refused hex.
void expectWalkablePath(const PlainMap& map, const TableAbility& ability, const Search& s, int32_t from,
                        int32_t to, float stopCost)
{
  // A failed ASSERT leaves only this helper, not the calling test. The two here guard the front()
  // and back() calls and the step loop below.
  ASSERT_GE(s.node, 0);
  ASSERT_GE(s.hexes.size(), 2u);
  EXPECT_EQ(s.hexes.front(), from);
  EXPECT_EQ(s.hexes.back(), to);
  EXPECT_FLOAT_EQ(s.costs.front(), 0.0f);
  for (std::size_t i = 1; i < s.hexes.size(); ++i)
  {
    EXPECT_GE(map.hex(s.hexes[i - 1]).directionOfNeighbour(&map.hex(s.hexes[i])), 0) << "step " << i;
    // Hexes missing from the table count as Enter, matching what TableAbility answers during the
    // search.
    const auto verdict = ability.enter.find(s.hexes[i]);
    const StepResult v = verdict != ability.enter.end() ? verdict->second : StepResult::Enter;
    EXPECT_NE(v, StepResult::Blocked) << "hex " << s.hexes[i];
    EXPECT_FLOAT_EQ(s.costs[i] - s.costs[i - 1], v == StepResult::EnterAndStop ? stopCost : 1.0f);
  }
}

TEST(PathFinder, StartEqualToTargetIsNoPath)
{
  const PlainMap map(5, 5);
  const TableAbility ability;
  ai::LongDistanceHexPathPool pool;
  ai::PathFinder finder(pool);
  testsupport::LogLines log;
  const Search s = search(finder, map, 12, 12, requestFor(map, ability));
  EXPECT_EQ(s.node, -1);
  // Nothing is queued when start and target are the same, so the search counts as run out, with 0
  // hexes visited.
  EXPECT_TRUE(s.exhausted);
  EXPECT_EQ(log.at(LOG_LEVEL_INFO),
            std::vector<std::string>{" No path found, visited 0 hexes, found 0 paths."});
}

TEST(PathFinder, NextHexCostsOneStepOrTheStopCost)
{
  const PlainMap map(5, 5);
  ai::LongDistanceHexPathPool pool;
  ai::PathFinder finder(pool);
  for (const auto& [verdict, cost] : std::vector<std::pair<StepResult, float>>{
           {StepResult::Enter, 1.0f}, {StepResult::PassThrough, 1.0f}, {StepResult::EnterAndStop, 6.0f}})
  {
    // Hex 13 lies right of 12 in the middle row. With a stop cost of 6 the direct step still wins,
    // because a detour pays the 6 on entering 13 as well: at least 1 + 6 = 7.
    TableAbility ability;
    ability.enter[13] = verdict;
    const Search s = search(finder, map, 12, 13, requestFor(map, ability, 6.0f));
    EXPECT_EQ(s.hexes, (std::vector<int32_t>{12, 13}));
    EXPECT_EQ(s.costs, (std::vector<float>{0.0f, cost}));
    EXPECT_FALSE(s.exhausted);
  }
}

TEST(PathFinder, WalksAroundAWallThroughItsGap)
{
  // Column 4 is blocked but for its bottom hex; the gap hex stops movement.
  const PlainMap map(9, 7);
  TableAbility ability;
  for (int32_t hex : map.column(4))
  {
    ability.enter[hex] = StepResult::Blocked;
  }
  // Must follow the loop, which blocks the whole column, this hex included.
  ability.enter[map.at(4, 6)] = StepResult::EnterAndStop;
  ai::LongDistanceHexPathPool pool;
  ai::PathFinder finder(pool);
  const Search s = search(finder, map, map.at(1, 1), map.at(7, 1), requestFor(map, ability, 3.0f));
  expectWalkablePath(map, ability, s, map.at(1, 1), map.at(7, 1), 3.0f);
  EXPECT_NE(std::find(s.hexes.begin(), s.hexes.end(), map.at(4, 6)), s.hexes.end());
}

TEST(PathFinder, SurroundedTargetExhaustsTheReachableHexes)
{
  const PlainMap map(7, 7);
  TableAbility ability;
  const int32_t target = map.at(3, 3);
  for (int32_t d = 0; d < 6; ++d)
  {
    // The target at column 3, row 3 is an inner hex of the 7 x 7 map, so all six neighbours exist
    // and need no null check.
    ability.enter[map.hex(target).getNeighbour(d)->getIndex()] = StepResult::Blocked;
  }
  ai::LongDistanceHexPathPool pool;
  ai::PathFinder finder(pool);
  for (bool markOnPush : {false, true})
  {
    testsupport::LogLines log;
    const Search s = search(finder, map, 0, target, requestFor(map, ability), markOnPush);
    EXPECT_EQ(s.node, -1);
    EXPECT_TRUE(s.exhausted);
    ASSERT_EQ(log.at(LOG_LEVEL_INFO).size(), 1u);
    // Every hex but the target and its ring was visited.
    EXPECT_EQ(log.at(LOG_LEVEL_INFO)[0].rfind(" No path found, visited 42 hexes, found ", 0), 0u)
        << log.at(LOG_LEVEL_INFO)[0];
  }
}

TEST(PathFinder, NeverEntersTheAvoidedArea)
{
  const PlainMap map(9, 7);
  TableAbility ability;
  std::set<int32_t> wall = map.column(4);
  for (int32_t hex : wall)
  {
    ability.enter[hex] = StepResult::Blocked;
  }
  // Makes the gap a plain Enter hex, so that only the avoided set can refuse it in the first
  // search.
  ability.enter.erase(map.at(4, 6));
  ai::LongDistanceHexPathPool pool;
  ai::PathFinder finder(pool);

  // The gap is avoided: the only path is refused.
  const std::set<int32_t> gap{map.at(4, 6)};
  const Search refused =
      search(finder, map, map.at(1, 1), map.at(7, 1), requestFor(map, ability, 1.0f, &gap));
  EXPECT_EQ(refused.node, -1);
  EXPECT_TRUE(refused.exhausted);

  // On an open map the straight way through the area is replaced by a detour.
  const TableAbility open;
  const std::set<int32_t> area{map.at(3, 3), map.at(4, 3), map.at(5, 3), map.at(4, 2), map.at(4, 4)};
  const Search detour = search(finder, map, map.at(1, 3), map.at(7, 3), requestFor(map, open, 1.0f, &area));
  expectWalkablePath(map, open, detour, map.at(1, 3), map.at(7, 3), 1.0f);
  for (int32_t hex : detour.hexes)
  {
    EXPECT_EQ(area.count(hex), 0u) << "hex " << hex;
  }
  // Each step costs 1 here, so the last cost is the path's length; exceeding the plain hex
  // distance proves that the detour took extra steps.
  EXPECT_GT(detour.costs.back(),
            static_cast<float>(map.hex(map.at(1, 3)).distanceTo(&map.hex(map.at(7, 3)))));
}

TEST(PathFinder, TheMoverTypeAndNeighbourFlagReachTheAbility)
{
  const PlainMap map(9, 1);
  TableAbility ability;
  // In a single row every way from 0 to 8 crosses hex 4, so the large flag alone decides between a
  // path and none.
  ability.largeBlocked = {4};
  ai::LongDistanceHexPathPool pool;
  ai::PathFinder finder(pool);
  EXPECT_GE(search(finder, map, 0, 8, requestFor(map, ability)).node, 0);
  EXPECT_EQ(search(finder, map, 0, 8, requestFor(map, ability, 1.0f, nullptr, true)).node, -1);
}

// A target nobody can reach in the corner of a square map: every hex but the target and its three
// neighbours is searched.
Search searchForUnreachableCorner(const PlainMap& map, bool markOnPush, testsupport::LogLines& log)
{
  TableAbility ability;
  const int32_t target = map.at(map.world().columnCount() - 1, map.world().rowCount() - 1);
  for (int32_t d = 0; d < 6; ++d)
  {
    // At the corner some directions lead off the map and give null.
    if (const staticmodel::Hex* n = map.hex(target).getNeighbour(d))
    {
      ability.enter[n->getIndex()] = StepResult::Blocked;
    }
  }
  ai::LongDistanceHexPathPool pool;
  ai::PathFinder finder(pool);
  // The caller shares one log between searches; clearing it lets each check see this search's
  // lines alone.
  log.clear();
  return search(finder, map, 0, target, requestFor(map, ability), markOnPush);
}

TEST(PathFinder, GivesUpAfterFiftyThousandNodes)
{
  testsupport::LogLines log;
  // The cap counts queued nodes, and a hex is queued again only at a lower cost: a map of 40000
  // hexes is searched to its end...
  const PlainMap small(200, 200);
  for (bool markOnPush : {false, true})
  {
    const Search ranOut = searchForUnreachableCorner(small, markOnPush, log);
    EXPECT_EQ(ranOut.node, -1);
    EXPECT_TRUE(ranOut.exhausted);
    ASSERT_EQ(log.at(LOG_LEVEL_INFO).size(), 1u);
    // 200 x 200 = 40000 hexes, less the target and its three blocked neighbours, gives 39996.
    EXPECT_EQ(log.at(LOG_LEVEL_INFO)[0].rfind(" No path found, visited 39996 hexes", 0), 0u)
        << log.at(LOG_LEVEL_INFO)[0];
  }
  // ...and one of more than 50000 is not.
  const PlainMap large(230, 230);
  for (bool markOnPush : {false, true})
  {
    const Search gaveUp = searchForUnreachableCorner(large, markOnPush, log);
    EXPECT_EQ(gaveUp.node, -1);
    EXPECT_FALSE(gaveUp.exhausted);
    EXPECT_EQ(log.at(LOG_LEVEL_INFO),
              std::vector<std::string>{"PathFinder: Gave up due to trying more than 50000 paths."});
  }
}

TEST(PathFinder, MisusedBracketsAreLoggedAndTheSearchStillRuns)
{
  const PlainMap map(5, 5);
  const TableAbility ability;
  ai::LongDistanceHexPathPool pool;
  ai::PathFinder finder(pool);
  testsupport::LogLines log;
  // Leaves the pool in use, so the beginSearch inside search() logs the first error. The endSearch
  // in there then releases the pool, which makes the extra endSearch below the second misuse.
  finder.beginSearch();
  const Search s = search(finder, map, 0, 24, requestFor(map, ability));
  EXPECT_GE(s.node, 0);
  EXPECT_EQ(log.errors(), std::vector<std::string>{"LongDistanceHexPathPool already in use."});
  log.clear();
  finder.endSearch();
  EXPECT_EQ(log.errors(), std::vector<std::string>{"LongDistanceHexPathPool was not in use."});
}

TEST(PathFinder, ASecondSearchReusesTheNodesOfTheFirst)
{
  const PlainMap map(12, 9);
  TableAbility ability;
  for (int32_t hex : map.column(6))
  {
    ability.enter[hex] = StepResult::Blocked;
  }
  ability.enter.erase(map.at(6, 8));
  ai::LongDistanceHexPathPool pool;
  ai::PathFinder finder(pool);
  const ai::PathRequest request = requestFor(map, ability);
  const Search first = search(finder, map, map.at(1, 1), map.at(10, 1), request);
  // Read after the first bracket has closed. An equal size after the same search again shows that
  // nodes were reused, not appended, and the equal hexes and costs show that nothing left in them
  // from the first search leaked into the second.
  const std::size_t grown = finder.nodes().size();
  const Search second = search(finder, map, map.at(1, 1), map.at(10, 1), request);
  EXPECT_EQ(finder.nodes().size(), grown);
  EXPECT_EQ(second.hexes, first.hexes);
  EXPECT_EQ(second.costs, first.costs);
  expectWalkablePath(map, ability, second, map.at(1, 1), map.at(10, 1), 1.0f);
}

} // namespace

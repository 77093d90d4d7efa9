#include "game/core/log/Logger.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/gamerules/base/LineOfSightRule.h"
#include "tests/game/gamerules/base/GridTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using gridtest::at;

using gamerules::HexGrid;
using gamerules::LineOfSightRule;

// Writes every call into a shared list and stops where told to.
class RecordingRule : public LineOfSightRule
{
public:
  RecordingRule(std::vector<std::string>& calls, std::string name, bool ordersByElevation = false)
      : LineOfSightRule(ordersByElevation), calls_(calls), name_(std::move(name))
  {
  }

  int32_t stopAt = -2;     // the hex (or either hex of a pair) whose visit answers stop
  bool stopAlways = false; // answer stop on every visit
  bool blocked = false;    // the answer of targetHidden
  LineOfSightRule* preliminary = nullptr;
  LineOfSightRule* followUp = nullptr;
  int visits = 0;
  int blockedQuestions = 0;

  LineOfSightRule* begin(int32_t start, int32_t target) override
  {
    record("begin " + std::to_string(start) + "->" + std::to_string(target));
    visits = 0;
    return preliminary;
  }
  bool visitHex(int32_t hex) override
  {
    record("hex " + std::to_string(hex));
    ++visits;
    return stopAlways || hex == stopAt;
  }
  bool visitHexPair(int32_t clockwiseHex, int32_t anticlockwiseHex) override
  {
    record("pair " + std::to_string(clockwiseHex) + "," + std::to_string(anticlockwiseHex));
    ++visits;
    return stopAlways || clockwiseHex == stopAt || anticlockwiseHex == stopAt;
  }
  LineOfSightRule* nextFinder() override
  {
    record("followUp");
    return followUp;
  }
  void finish() override { record("finish"); }
  bool targetHidden() override
  {
    record("blocked?");
    ++blockedQuestions;
    return blocked;
  }

private:
  void record(const std::string& call) { calls_.push_back(name_ + ": " + call); }

  std::vector<std::string>& calls_;
  std::string name_;
};

using Calls = std::vector<std::string>;

class LineOfSightWalkTest : public testing::Test
{
protected:
  void SetUp() override { logger_initConsoleLogger(stderr); }

  Calls calls;
};

TEST_F(LineOfSightWalkTest, EqualEndsAreVisibleAndNegativeEndsAreNotWithoutAskingTheRule)
{
  const HexGrid grid(4, 5);
  RecordingRule rule(calls, "r");
  EXPECT_TRUE(grid.traceLineOfSight(6, 6, 0, 3, rule));
  EXPECT_TRUE(grid.traceLineOfSight(-1, -1, 0, 0, rule));
  EXPECT_FALSE(grid.traceLineOfSight(-1, 6, 0, 0, rule));
  EXPECT_FALSE(grid.traceLineOfSight(6, -1, 0, 0, rule));
  EXPECT_TRUE(calls.empty());
}

// A line straight up the map runs along hex borders: pairs of flanking hexes alternate with the
// hexes whose centres lie on the line.
TEST_F(LineOfSightWalkTest, LineAlongBordersVisitsPairsAndSingleHexes)
{
  const HexGrid grid(4, 5);
  RecordingRule rule(calls, "r");
  rule.stopAt = at(grid, 2, 4);
  EXPECT_TRUE(grid.traceLineOfSight(at(grid, 2, 0), at(grid, 2, 4), 0, 0, rule));
  const Calls expected = {"r: begin 2->18", "r: pair 7,6", "r: hex 10",
                          "r: pair 15,14",  "r: hex 18",   "r: blocked?"};
  EXPECT_EQ(calls, expected);
}

TEST_F(LineOfSightWalkTest, StandardOrderingWalksFromTheHigherEndOrTheLargerIndex)
{
  const HexGrid grid(4, 5);
  const Calls fromTop = {"r: begin 18->2", "r: pair 14,15", "r: hex 10",
                         "r: pair 6,7",    "r: hex 2",      "r: blocked?"};
  for (const bool reversed : {false, true})
  {
    calls.clear();
    RecordingRule rule(calls, "r", true);
    rule.stopAt = 2;
    const bool visible =
        reversed ? grid.traceLineOfSight(18, 2, 0, 0, rule) : grid.traceLineOfSight(2, 18, 0, 0, rule);
    EXPECT_TRUE(visible);
    EXPECT_EQ(calls, fromTop) << "reversed " << reversed;
  }

  // The higher end starts even when its index is smaller.
  calls.clear();
  RecordingRule rule(calls, "r", true);
  rule.stopAt = 18;
  EXPECT_TRUE(grid.traceLineOfSight(18, 2, 0, 1, rule));
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "r: begin 2->18");
}

// The bearing is taken in the float steps every client shares: of two lines through a corner, one
// comes out a hair below 480 degrees and is walked across sides, the other along borders.
TEST_F(LineOfSightWalkTest, BearingInFloatStepsChoosesTheWalk)
{
  const HexGrid grid(16, 3);
  {
    RecordingRule rule(calls, "r");
    rule.stopAt = at(grid, 14, 1);
    EXPECT_TRUE(grid.traceLineOfSight(at(grid, 12, 2), at(grid, 14, 1), 0, 0, rule));
    const Calls expected = {"r: begin 44->30", "r: pair 29,45", "r: hex 30", "r: blocked?"};
    EXPECT_EQ(calls, expected);
  }
  {
    calls.clear();
    RecordingRule rule(calls, "r");
    rule.stopAt = at(grid, 15, 1);
    EXPECT_TRUE(grid.traceLineOfSight(at(grid, 13, 2), at(grid, 15, 1), 0, 0, rule));
    for (const std::string& call : calls)
    {
      EXPECT_EQ(call.find("pair"), std::string::npos) << call;
    }
  }
}

TEST_F(LineOfSightWalkTest, DirectNeighboursAreTheFirstVisit)
{
  const HexGrid grid(5, 5);
  for (const int32_t row : {1, 2})
  {
    const int32_t centre = at(grid, 2, row);
    for (int32_t d = 0; d < 6; ++d)
    {
      calls.clear();
      const int32_t neighbour = grid.neighbourIndex(centre, d);
      RecordingRule rule(calls, "r");
      rule.stopAt = neighbour;
      EXPECT_TRUE(grid.traceLineOfSight(centre, neighbour, 0, 0, rule)) << row << " " << d;
      const Calls expected = {"r: begin " + std::to_string(centre) + "->" + std::to_string(neighbour),
                              "r: hex " + std::to_string(neighbour), "r: blocked?"};
      EXPECT_EQ(calls, expected) << row << " " << d;
    }
  }
}

TEST_F(LineOfSightWalkTest, BlockedAnswerAndEarlyStops)
{
  const HexGrid grid(5, 5);
  {
    RecordingRule rule(calls, "r");
    rule.stopAt = 3;
    rule.blocked = true;
    EXPECT_FALSE(grid.traceLineOfSight(0, 3, 0, 0, rule));
    EXPECT_EQ(rule.visits, 3);
    EXPECT_EQ(rule.blockedQuestions, 1);
  }
  {
    // Stopped before the target: not visible, and the blocked question is never asked.
    RecordingRule rule(calls, "r");
    rule.stopAlways = true;
    EXPECT_FALSE(grid.traceLineOfSight(0, 3, 0, 0, rule));
    EXPECT_EQ(rule.visits, 1);
    EXPECT_EQ(rule.blockedQuestions, 0);
  }
  {
    // A stop at a pair after the target was seen answers visible without the blocked question.
    RecordingRule rule(calls, "r");
    rule.stopAt = at(grid, 3, 3);
    rule.blocked = true;
    EXPECT_TRUE(grid.traceLineOfSight(at(grid, 2, 0), at(grid, 2, 2), 0, 0, rule));
    EXPECT_EQ(rule.visits, 3);
    EXPECT_EQ(rule.blockedQuestions, 0);
  }
}

TEST_F(LineOfSightWalkTest, ARuleThatNeverStopsRunsOffTheMap)
{
  const HexGrid grid(4, 5);
  {
    // Along row 0 to the right: past the target to the edge.
    RecordingRule rule(calls, "r");
    EXPECT_FALSE(grid.traceLineOfSight(0, 2, 0, 0, rule));
    const Calls expected = {"r: begin 0->2", "r: hex 1", "r: hex 2", "r: hex 3", "r: hex -1"};
    EXPECT_EQ(calls, expected);
  }
  {
    // Along borders up the map: the last pair would lie above the top row, so its
    // anticlockwise hex is visited alone, and it is missing too.
    calls.clear();
    RecordingRule rule(calls, "r");
    EXPECT_FALSE(grid.traceLineOfSight(at(grid, 2, 0), at(grid, 2, 4), 0, 0, rule));
    const Calls expected = {"r: begin 2->18", "r: pair 7,6", "r: hex 10",
                            "r: pair 15,14",  "r: hex 18",   "r: hex -1"};
    EXPECT_EQ(calls, expected);
  }
}

TEST_F(LineOfSightWalkTest, PreliminaryPassesRunFirstAndBothWays)
{
  const HexGrid grid(4, 1);
  RecordingRule outer(calls, "outer");
  RecordingRule first(calls, "first");
  RecordingRule back(calls, "back");
  outer.preliminary = &first;
  first.followUp = &back;
  first.stopAt = 2;
  back.stopAt = 0;
  outer.stopAt = 2;
  EXPECT_TRUE(grid.traceLineOfSight(0, 2, 0, 0, outer));
  const Calls expected = {"outer: begin 0->2", "first: begin 0->2", "first: hex 1",     "first: hex 2",
                          "first: blocked?",   "first: followUp",   "back: begin 2->0", "back: hex 1",
                          "back: hex 0",       "back: blocked?",    "outer: finish",    "outer: hex 1",
                          "outer: hex 2",      "outer: blocked?"};
  EXPECT_EQ(calls, expected);

  // Without a preliminary rule there is no finish call.
  calls.clear();
  RecordingRule alone(calls, "alone");
  alone.stopAt = 2;
  EXPECT_TRUE(grid.traceLineOfSight(0, 2, 0, 0, alone));
  for (const std::string& call : calls)
  {
    EXPECT_EQ(call.find("finish"), std::string::npos);
  }
}

TEST_F(LineOfSightWalkTest, WalksGiveUpAfterFiveHundredAndThirteenVisits)
{
  {
    const HexGrid longRow(600, 1);
    RecordingRule rule(calls, "r");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(longRow.traceLineOfSight(0, 599, 0, 0, rule));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rule.visits, 513);
    EXPECT_NE(log.find("Infinite loop in general line-of-sight 0->599."), std::string::npos) << log;
  }
  {
    const HexGrid tallMap(3, 600);
    RecordingRule rule(calls, "r");
    EXPECT_FALSE(tallMap.traceLineOfSight(at(tallMap, 1, 0), at(tallMap, 1, 598), 0, 0, rule));
    EXPECT_EQ(rule.visits, 513);
  }
}

// Over every pair of hexes of a small map, the walk reaches the target through hexes that the line
// between the centres passes through, each next to the one before, in at most two visits per step.
TEST_F(LineOfSightWalkTest, EveryLineOnASmallMapPassesThroughTheHexesBetween)
{
  const HexGrid grid(6, 6);
  const auto hexDistance = [&](int32_t a, int32_t b)
  {
    const auto axial = [&](int32_t index, int32_t& q, int32_t& p)
    {
      const int32_t column = index % 6;
      const int32_t row = index / 6;
      q = column - (row + 1) / 2;
      p = column + row / 2;
    };
    int32_t qa = 0, pa = 0, qb = 0, pb = 0;
    axial(a, qa, pa);
    axial(b, qb, pb);
    const int32_t dq = qa - qb;
    const int32_t dp = pa - pb;
    return (std::abs(dq) + std::abs(dp) + std::abs(dq - dp)) / 2;
  };

  class PathRule : public LineOfSightRule
  {
  public:
    std::vector<std::vector<int32_t>> visited;
    int32_t target = -1;
    LineOfSightRule* begin(int32_t, int32_t) override { return nullptr; }
    bool visitHex(int32_t hex) override
    {
      visited.push_back({hex});
      return hex == target || hex < 0;
    }
    bool visitHexPair(int32_t a, int32_t b) override
    {
      visited.push_back({a, b});
      return a == target || b == target;
    }
    LineOfSightRule* nextFinder() override { return nullptr; }
    void finish() override {}
    bool targetHidden() override { return false; }
  };

  for (int32_t from = 0; from < 36; ++from)
  {
    for (int32_t to = 0; to < 36; ++to)
    {
      if (from == to)
      {
        continue;
      }
      SCOPED_TRACE(testing::Message() << from << "->" << to);
      PathRule rule;
      rule.target = to;
      ASSERT_TRUE(grid.traceLineOfSight(from, to, 0, 0, rule));
      const engine::Vector2F a = grid.hexCentre(from);
      const engine::Vector2F b = grid.hexCentre(to);
      const int32_t steps = hexDistance(from, to);
      ASSERT_GE(static_cast<int32_t>(rule.visited.size()), steps);
      ASSERT_LE(static_cast<int32_t>(rule.visited.size()), 2 * steps);
      int32_t previous = from;
      for (const std::vector<int32_t>& visit : rule.visited)
      {
        // The first hex of a visit carries the walk on; a pair's second hex flanks the line too.
        const int32_t hex = visit.front();
        ASSERT_GE(hex, 0);
        ASSERT_EQ(hexDistance(previous, hex), 1);
        for (const int32_t flanking : visit)
        {
          if (flanking >= 0)
          {
            ASSERT_LE(gamerules::distanceToLine(a, b, grid.hexCentre(flanking)), 0.6667f);
          }
        }
        previous = hex;
      }
      const std::vector<int32_t>& last = rule.visited.back();
      ASSERT_TRUE(last.front() == to || (last.size() == 2 && last.back() == to));
    }
  }
}

} // namespace

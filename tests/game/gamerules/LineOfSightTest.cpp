/*
 * Checks which hexes can see each other across hills, woods, cliffs and units or objects that
 * block sight. The grid geometry walks the line from hex to hex and a rule object judges what it
 * meets; most tests use the standard rule, one uses a rule that records the hexes walked. Each
 * test first builds a small map, then adds blockers to it, then asks. Blockers live in the entity
 * store and not in the map, so a test that reuses the store has to clear it before the next map.
 */
#include "game/gamerules/LineOfSight.h"

#include "game/components/SightBlockComponent.h"
#include "tests/game/gamerules/RulesTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using rulestest::HexValues;
using ::testing::ElementsAre;

// WOODS belongs in the second field of HexValues and CLIFF in the first, so the two numbers are
// not interchangeable.
constexpr int32_t WOODS = 1;
constexpr int32_t CLIFF = 3;

class LineOfSightTest : public ::testing::Test
{
protected:
  // One row of open hexes with the given elevations.
  void makeRow(const std::vector<int32_t>& elevations)
  {
    std::vector<HexValues> values;
    for (int32_t e : elevations)
    {
      values.push_back({0, 0, e, ""});
    }
    rules.makeWorld(static_cast<int32_t>(elevations.size()), 1, values);
  }

  void addBlocker(int32_t hex, bool hard)
  {
    // The blocker is attached to the entity of the hex, so the map has to be built before this is
    // called.
    const uint32_t id = rules.entityInHex(hex);
    rules.add<components::SightBlockComponent>(id).blocksSight = hard;
  }

  bool sees(int32_t a, int32_t b, bool softBlockers = true)
  {
    // A new rule is made for each question, so blockers added since the last one are taken into
    // account.
    gamerules::StandardLineOfSightRule rule(*rules.world, rules.store, rules.positions, softBlockers);
    return trace(a, b, rule);
  }

  bool trace(int32_t a, int32_t b, gamerules::LineOfSightRule& rule) const
  {
    const staticmodel::World& world = *rules.world;
    // The elevations of both ends are passed in from the map, so the caller has only the hexes to
    // name.
    return world.gridGeometry().traceLineOfSight(a, b, world.hexAt(a)->getElevation(),
                                                 world.hexAt(b)->getElevation(), rule);
  }

  rulestest::RulesWorld rules{rulestest::rulesModChange()};
};

// A level 1 hill hides low ground behind it even from a viewer at level 2, as in {2, 0, 1, 0, 0}.
// Raise the far end to 2 and the same hill no longer hides it. Each row is asked from both ends.
TEST_F(LineOfSightTest, ElevationsAlongARowDecideWhatIsSeen)
{
  struct Case
  {
    std::vector<int32_t> elevations;
    int32_t from;
    int32_t to;
    bool visible;
    const char* why;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0}, 0, 4, true, "flat ground"},
      {{0, 0, 1, 0, 0}, 0, 4, false, "a hill between two low ends"},
      {{0, 1, 1, 1, 0}, 4, 0, false, "a ridge between two low ends"},
      {{2, 0, 1, 0, 0}, 0, 4, false, "dead ground behind a lower hill"},
      {{0, 0, 1, 0, 0}, 0, 2, true, "the hill itself"},
      {{0, 1, 0, 0, 0}, 0, 1, true, "an adjacent higher hex"},
      {{1, 0, 0, 0, 1}, 0, 4, true, "both ends at the highest level see over the valley"},
      {{2, 0, 1, 0, 2}, 0, 4, true, "both ends at the highest level see over a lower hill"},
  };
  for (const Case& c : cases)
  {
    makeRow(c.elevations);
    EXPECT_EQ(sees(c.from, c.to), c.visible) << c.why;
    EXPECT_EQ(sees(c.to, c.from), c.visible) << c.why << " (reversed)";
  }
}

TEST_F(LineOfSightTest, AnswersAreTheSameInBothDirectionsOnHillyGround)
{
  std::vector<HexValues> values;
  for (int32_t i = 0; i < 8 * 7; ++i)
  {
    // Fixed arithmetic gives a mixed but repeatable map. Hex 0 gets level 2, hex 1 level 1, and
    // hex 3 woods at level 0.
    values.push_back({0, i % 11 == 3 ? WOODS : 0, (i * 7 + i / 8) % 4 == 0 ? 2 : (i % 5 == 1 ? 1 : 0), ""});
  }
  rules.makeWorld(8, 7, values);
  // One rule serves all pairs, so anything it wrongly carried over from one line to the next could
  // show up as a difference.
  gamerules::StandardLineOfSightRule rule(*rules.world, rules.store, rules.positions, true);
  int32_t visible = 0;
  int32_t hidden = 0;
  for (int32_t a = 0; a < rules.world->hexCount(); ++a)
  {
    // Starting at a + 1 leaves out a hex paired with itself and pairs already traced both ways.
    for (int32_t b = a + 1; b < rules.world->hexCount(); ++b)
    {
      const bool forward = trace(a, b, rule);
      EXPECT_EQ(forward, trace(b, a, rule)) << a << " -> " << b;
      (forward ? visible : hidden) += 1;
    }
  }
  // The map is varied enough for both answers to occur.
  EXPECT_GT(visible, 0);
  EXPECT_GT(hidden, 0);
}

TEST_F(LineOfSightTest, TerrainWoodsAndBlockersStopTheLine)
{
  struct Case
  {
    HexValues middle;
    int32_t blocker; // -1 none, 0 soft, 1 hard
    bool includeSoft;
    bool visible;
    const char* why;
  };
  const Case cases[] = {
      {{0, 0, 0, ""}, -1, true, true, "open"},
      {{CLIFF, 0, 0, ""}, -1, true, false, "terrain that blocks sight"},
      {{0, WOODS, 0, ""}, -1, true, false, "woods"},
      {{0, 0, 0, ""}, 1, false, false, "a hard blocker always"},
      {{0, 0, 0, ""}, 0, true, false, "a soft blocker at the ends' level"},
      {{0, 0, 0, ""}, 0, false, true, "a soft blocker left out of the rule"},
  };
  for (const Case& c : cases)
  {
    // Without clearing, the blocker of the previous case would still stand in the middle hex.
    rules.store.clear();
    rules.makeWorld(5, 1, {{}, {}, c.middle, {}, {}});
    if (c.blocker >= 0)
    {
      addBlocker(2, c.blocker == 1);
    }
    EXPECT_EQ(sees(0, 4, c.includeSoft), c.visible) << c.why;
    // Blockers and terrain never hide the hexes next to the viewer or the blocking hex itself.
    EXPECT_TRUE(sees(0, 1, c.includeSoft)) << c.why;
    EXPECT_TRUE(sees(0, 2, c.includeSoft)) << c.why;
  }
}

// The ends are at level 1. A soft blocker in a level 0 hex lies below both and is ignored; a hard
// one blocks at the same level.
TEST_F(LineOfSightTest, SoftBlockersCountOnlyAtOrAboveTheLowerEnd)
{
  makeRow({1, 0, 0, 0, 1});
  addBlocker(2, false);
  EXPECT_TRUE(sees(0, 4)) << "a soft blocker below both ends";
  // The soft blocker in hex 2 is still there, but it was just shown not to matter, so the change
  // comes from the hard one.
  addBlocker(1, true);
  EXPECT_FALSE(sees(0, 4)) << "a hard blocker below both ends";

  rules.store.clear();
  makeRow({1, 0, 1, 0, 1});
  addBlocker(2, false);
  EXPECT_FALSE(sees(0, 4)) << "a soft blocker at the ends' level";
  // With soft blockers left out the line is open again, which shows that the level 1 hex alone did
  // not block it.
  EXPECT_TRUE(sees(0, 4, false));
}

TEST_F(LineOfSightTest, ALineAlongHexEdgesIsBlockedOnlyWhenBothSidesAre)
{
  // From (2, 0) to (2, 4) the line runs along the borders between (3, 1) and (2, 1) and between
  // (3, 3) and (2, 3).
  const auto woodsAt = [this](std::vector<std::pair<int32_t, int32_t>> cells)
  {
    std::vector<HexValues> values(4 * 5);
    for (const auto& [column, row] : cells)
    {
      // Hexes are numbered row by row: (3, 1) is 3 + 1 * 4 = 7.
      values[static_cast<std::size_t>(column + row * 4)].secondary = WOODS;
    }
    rules.makeWorld(4, 5, values);
  };
  const int32_t from = 2;
  const int32_t to = 2 + 4 * 4;

  woodsAt({});
  EXPECT_TRUE(sees(from, to));
  woodsAt({{3, 1}});
  EXPECT_TRUE(sees(from, to)) << "one side of the edge is open";
  woodsAt({{2, 3}});
  EXPECT_TRUE(sees(from, to)) << "the other side of an edge is open";
  woodsAt({{3, 1}, {2, 1}});
  EXPECT_FALSE(sees(from, to)) << "both sides of the first edge";
  woodsAt({{3, 3}, {2, 3}});
  EXPECT_FALSE(sees(from, to)) << "both sides of the second edge";
  // Two blocked hexes are not enough when they lie on different borders; each border is judged by
  // itself.
  woodsAt({{3, 1}, {2, 3}});
  EXPECT_TRUE(sees(from, to)) << "one side of each edge";
}

// Where the line runs along a border, both neighbours are listed, here (3, 1) before (2, 1).
TEST_F(LineOfSightTest, TraceListsTheHexesInWalkingOrder)
{
  rules.makeWorld(4, 5);
  const auto hex = [](int32_t column, int32_t row) { return column + row * 4; };
  gamerules::LineOfSightTrace trace;
  EXPECT_TRUE(rules.world->gridGeometry().traceLineOfSight(hex(2, 0), hex(2, 4), 0, 0, trace));
  EXPECT_THAT(trace.hexes(),
              ElementsAre(hex(2, 0), hex(3, 1), hex(2, 1), hex(2, 2), hex(3, 3), hex(2, 3), hex(2, 4)));

  // Across hex sides the line is walked from the first hex given, whatever the elevations.
  EXPECT_TRUE(rules.world->gridGeometry().traceLineOfSight(hex(3, 1), hex(0, 1), 0, 5, trace));
  // The trace object is used a second time, and the exact match shows that no hexes of the first
  // line remain.
  EXPECT_THAT(trace.hexes(), ElementsAre(hex(3, 1), hex(2, 1), hex(1, 1), hex(0, 1)));
}

// The row is flat and open, so only length can hide the far end. The limit lies between 500 and
// 599 hexes.
TEST_F(LineOfSightTest, LinesLongerThanTheWalkLimitAreNotVisible)
{
  rules.makeWorld(600, 1);
  EXPECT_TRUE(sees(0, 500));
  EXPECT_FALSE(sees(0, 599));
}

TEST_F(LineOfSightTest, BlockersOffTheMapAreIgnored)
{
  makeRow({0, 0, 0, 0, 0});
  const uint32_t away = rules.store.createEntity();
  auto position = std::make_unique<components::PositionComponent>();
  position->position = {-5.0f, -5.0f, 0.0f};
  rules.store.addComponent(std::move(position), away);
  rules.add<components::SightBlockComponent>(away).blocksSight = true;
  // This blocker has no position at all, unlike the one above, whose position lies outside the
  // map.
  rules.add<components::SightBlockComponent>(rules.store.createEntity()).blocksSight = true;

  gamerules::StandardLineOfSightRule rule(*rules.world, rules.store, rules.positions, true);
  // The list is checked as well as the line, because a stray blocker kept by the rule need not
  // touch this row.
  EXPECT_TRUE(rule.hardBlockers().empty());
  EXPECT_TRUE(trace(0, 4, rule));
}

} // namespace

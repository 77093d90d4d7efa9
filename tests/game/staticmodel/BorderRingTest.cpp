// The ring of virtual hexes around a map: which corner pseudo-hexes exist and in which list, the
// elevation and not-lower mask of a ring point beside a hill, and the lookup of ring points by place.
#include "game/staticmodel/BorderRing.h"

#include "game/staticmodel/Hex.h"
#include "tests/game/staticmodel/WorldTestSupport.h"

#include <gtest/gtest.h>

namespace staticmodel
{
namespace
{

using testing::HexValues;
using testing::makeElevationWorld;
using testing::makeWorld;
using testing::MapMod;

constexpr int32_t kBlockedTerrain = 4;

TEST(BorderRing, CornersTouchingTheMapStayOnlyInTheSideLists)
{
  // A corner pseudo-hex exists when it touches a map hex, which depends on the parity of the row it
  // lies in: with an even top row the top-left corner touches the map, with an odd one the top-right.
  struct Case
  {
    int32_t columns, rows;
    bool bottomLeft, bottomRight, topLeft, topRight;
  };
  const Case cases[] = {
      {3, 2, false, true, true, false},
      {3, 3, false, true, false, true},
      {2, 2, false, true, true, false},
  };
  MapMod map;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::PrintToString(c.columns) + "x" + ::testing::PrintToString(c.rows));
    const auto world = makeWorld(map.mod(), c.columns, c.rows);
    const BorderRing& ring = world->hexEdgeGeometry();
    EXPECT_EQ(ring.left(-1) != nullptr, c.bottomLeft);
    EXPECT_EQ(ring.right(-1) != nullptr, c.bottomRight);
    EXPECT_EQ(ring.left(c.rows) != nullptr, c.topLeft);
    EXPECT_EQ(ring.right(c.rows) != nullptr, c.topRight);
    // The row lists never keep a corner.
    EXPECT_EQ(ring.top(-1), nullptr);
    EXPECT_EQ(ring.top(c.columns), nullptr);
    EXPECT_EQ(ring.bottom(-1), nullptr);
    EXPECT_EQ(ring.bottom(c.columns), nullptr);
    // Every other ring hex of a flat open map touches it, sits where the grid puts it and is found
    // again by its position.
    for (int32_t col = 0; col < c.columns; ++col)
    {
      for (const auto& [point, row] : {std::pair{ring.top(col), c.rows}, std::pair{ring.bottom(col), -1}})
      {
        ASSERT_NE(point, nullptr) << "column " << col << " row " << row;
        EXPECT_EQ(point->position().x, World::hexCentre(col, row).x);
        EXPECT_EQ(point->position().y, static_cast<float>(row));
        EXPECT_EQ(ring.pointAt(point->position()), point);
        EXPECT_EQ(point->mask(), 63) << "all neighbours level or missing";
      }
    }
    for (int32_t row = 0; row < c.rows; ++row)
    {
      for (const auto& [point, col] : {std::pair{ring.left(row), -1}, std::pair{ring.right(row), c.columns}})
      {
        ASSERT_NE(point, nullptr) << "column " << col << " row " << row;
        EXPECT_EQ(point->position().x, World::hexCentre(col, row).x);
        EXPECT_EQ(ring.pointAt(point->position()), point);
      }
    }
    if (c.topLeft)
    {
      EXPECT_EQ(ring.pointAt(World::hexCentre(-1, c.rows)), ring.left(c.rows));
    }
    // Off the ring, or on the map: no point.
    EXPECT_EQ(ring.pointAt(World::hexCentre(1, -2)), nullptr) << "two rows below the map";
    EXPECT_EQ(ring.pointAt(World::hexCentre(-2, 0)), nullptr) << "two columns left of the map";
    EXPECT_EQ(ring.pointAt(World::hexCentre(1, c.rows + 1)), nullptr) << "two rows above";
    EXPECT_EQ(ring.pointAt(World::hexCentre(0, 0)), nullptr) << "a map hex";
  }
}

TEST(BorderRing, APointBesideAHillTakesItsElevationAndMasksTheLowerSides)
{
  MapMod map;
  // Three columns, two rows; the hill (elevation 2) is column 1 of row 0, the rest open ground at 0.
  const auto world = makeElevationWorld(map.mod(), 3, 2, {0, 2, 0, 0, 0, 0});
  const BorderRing& ring = world->hexEdgeGeometry();

  // Below the map between columns 0 and 1: up-right is the hill (direction 0, weight 4), up-left the
  // open hex (direction 5, lower: no weight); to the right the ring point below columns 1 and 2, which
  // also touches the hill (direction 1, equal: weight 8); to the left the ring point below column 0
  // alone (direction 4, lower: no weight); below, no ring at all (directions 2 and 3: 16 and 32).
  const RingPoint* beside = ring.bottom(1);
  ASSERT_NE(beside, nullptr);
  EXPECT_EQ(beside->elevation(), 2);
  EXPECT_EQ(beside->mask(), 4 + 8 + 16 + 32);
  ASSERT_NE(ring.bottom(2), nullptr);
  EXPECT_EQ(ring.bottom(2)->elevation(), 2);
  ASSERT_NE(ring.bottom(0), nullptr);
  EXPECT_EQ(ring.bottom(0)->elevation(), 0);
  EXPECT_EQ(ring.bottom(0)->mask(), 63) << "nothing around it is lower";

  // Above the map nothing is higher than the open ground.
  ASSERT_NE(ring.top(1), nullptr);
  EXPECT_EQ(ring.top(1)->elevation(), 0);
  EXPECT_EQ(ring.top(1)->mask(), 63);
}

TEST(BorderRing, RingHexesTouchingOnlyBlockedHexesAreEmpty)
{
  MapMod map;
  // The whole bottom row is Blocked; the row above is open.
  const auto world = makeWorld(map.mod(), 3, 2,
                               {HexValues{kBlockedTerrain, 0, 1, ""}, HexValues{kBlockedTerrain, 0, 1, ""},
                                HexValues{kBlockedTerrain, 0, 1, ""}});
  const BorderRing& ring = world->hexEdgeGeometry();
  for (int32_t col = -1; col <= 3; ++col)
  {
    EXPECT_EQ(ring.bottom(col), nullptr) << col;
  }
  EXPECT_EQ(ring.right(-1), nullptr) << "the bottom-right corner touches only a Blocked hex";
  // Left of row 0 (even) the ring hex touches the Blocked hex to its right and the open hex above
  // it to the right: it exists, and the Blocked hill counts for its elevation.
  ASSERT_NE(ring.left(0), nullptr);
  EXPECT_EQ(ring.left(0)->elevation(), 1);
  ASSERT_NE(ring.top(0), nullptr);
}

} // namespace
} // namespace staticmodel

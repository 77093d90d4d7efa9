/*
 * Checks HexGrid's geometry on small maps, with no world attached: how an index, a column and row,
 * and a point in the plane turn into one another, and how neighbours, corners and side midpoints
 * fit together. Hexes are numbered along the rows, centres lie 2/√3 (1.1547005) apart within a
 * row, and rows are 1 apart. Each test builds its own grids, so none depends on the order of
 * running. Many expectations compare two routes to the same answer, such as centre to index and
 * back, or one corner seen from two hexes.
 */
#include "game/gamerules/base/HexGrid.h"

#include "game/core/log/Logger.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/LineOfSightRule.h"
#include "tests/game/gamerules/base/GridTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using gridtest::at;

using engine::Vector2F;
using gamerules::HexGrid;

constexpr float TOLERANCE = 1e-5f;

// Compares each axis on its own and does not stop the test. A failure is reported at the lines in
// here, so callers that loop set a SCOPED_TRACE to show which case it was.
void expectNear(const Vector2F& actual, const Vector2F& expected)
{
  EXPECT_NEAR(actual.x, expected.x, TOLERANCE);
  EXPECT_NEAR(actual.y, expected.y, TOLERANCE);
}

TEST(HexGridTest, BoundingBoxOfTheMap)
{
  const HexGrid grid(4, 5);
  EXPECT_EQ(grid.columns(), 4);
  EXPECT_EQ(grid.rows(), 5);
  EXPECT_EQ(grid.world(), nullptr);
  // The left edge is half a hex (0.577) plus the odd rows' shift (0.577), the bottom edge the 2/3
  // from a centre to its lowest corner. At the top right, column 3 of an even row adds half a hex,
  // and row 4 adds 2/3.
  expectNear(grid.lowerCorner(), {-1.1547005f, -0.6666667f});
  expectNear(grid.upperCorner(), {3 * 1.1547005f + 0.57735026f, 4.6666667f});
}

TEST(HexGridTest, HexCentresFollowColumnAndRowWithOddRowsShiftedLeft)
{
  const HexGrid grid(5, 4);
  for (int32_t index = 0; index < 20; ++index)
  {
    const int32_t column = index % 5;
    const int32_t row = index / 5;
    SCOPED_TRACE(index);
    // Index 7, for example, is column 2 of row 1, so its centre is at x = 2.309 - 0.577 = 1.732, y
    // = 1.
    const float shift = row % 2 == 1 ? 0.57735026f : 0.0f;
    expectNear(grid.hexCentre(index),
               {static_cast<float>(column) * 1.1547005f - shift, static_cast<float>(row)});
    EXPECT_EQ(grid.hexIndexAtPosition(grid.hexCentre(index)), index);
    EXPECT_EQ(grid.hexIndexAt(grid.hexCentre(index)), index);
  }
}

TEST(HexGridTest, EveryCentreMapsBackToItsHexOnALargerMap)
{
  const HexGrid grid(37, 29);
  for (int32_t index = 0; index < 37 * 29; ++index)
  {
    ASSERT_EQ(grid.hexIndexAtPosition(grid.hexCentre(index)), index);
    // Starts from values no hex has, so an output left unwritten shows up.
    int32_t column = -5;
    int32_t row = -5;
    grid.hexCoordinatesAt(grid.hexCentre(index), column, row);
    ASSERT_EQ(column, index % 37);
    ASSERT_EQ(row, index / 37);
  }
}

TEST(HexGridTest, NeighboursInEvenAndOddRows)
{
  const HexGrid grid(5, 5);
  struct Case
  {
    int32_t column, row, direction, expectedColumn, expectedRow;
  };
  const Case cases[] = {
      // even row 2: the rows above and below reach to the right
      {2, 2, 0, 3, 3},
      {2, 2, 1, 3, 2},
      {2, 2, 2, 3, 1},
      {2, 2, 3, 2, 1},
      {2, 2, 4, 1, 2},
      {2, 2, 5, 2, 3},
      // odd row 1: they reach to the left
      {2, 1, 0, 2, 2},
      {2, 1, 1, 3, 1},
      {2, 1, 2, 2, 0},
      {2, 1, 3, 1, 0},
      {2, 1, 4, 1, 1},
      {2, 1, 5, 1, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "(" << c.column << ", " << c.row << ") direction " << c.direction);
    const int32_t hex = at(grid, c.column, c.row);
    const int32_t expected = at(grid, c.expectedColumn, c.expectedRow);
    EXPECT_EQ(grid.neighbourIndex(hex, c.direction), expected);
    EXPECT_EQ(grid.hexIndexInDirection(grid.hexCentre(hex), c.direction), expected);
    // The opposite direction leads back.
    EXPECT_EQ(grid.neighbourIndex(expected, (c.direction + 3) % 6), hex);
  }
}

TEST(HexGridTest, NeighboursOffTheMapAndBadDirections)
{
  // The column has to be checked, not just the index range: hex 5 ends row 1, and 5 + 1 = 6 is a
  // real hex, but it starts row 2.
  const HexGrid grid(3, 3);
  // Hex 0, even row, bottom-left corner: only directions 0, 1 and 5 stay on the map.
  const int32_t expected[6] = {4, 1, -1, -1, -1, 3};
  for (int32_t d = 0; d < 6; ++d)
  {
    EXPECT_EQ(grid.neighbourIndex(0, d), expected[d]) << d;
    EXPECT_EQ(grid.hexIndexInDirection(grid.hexCentre(0), d), expected[d]) << d;
  }
  // Top-right hex of the odd row 1 has no neighbour to the right.
  EXPECT_EQ(grid.neighbourIndex(at(grid, 2, 1), 1), -1);
  EXPECT_EQ(grid.neighbourIndex(0, 6), -1);
  EXPECT_EQ(grid.neighbourIndex(0, -1), -1);
  EXPECT_EQ(grid.neighbourIndex(-1, 1), -1);
  EXPECT_EQ(grid.neighbourIndex(9, 1), -1);
  // A direction outside 0-5 gives the hex of the point itself.
  EXPECT_EQ(grid.hexIndexInDirection(grid.hexCentre(4), 6), 4);

  const HexGrid single(1, 1);
  for (int32_t d = 0; d < 6; ++d)
  {
    EXPECT_EQ(single.neighbourIndex(0, d), -1);
  }
}

TEST(HexGridTest, NeighbourCentresLieTwoOverRootThreeApart)
{
  const HexGrid grid(6, 6);
  for (int32_t hex = 0; hex < 36; ++hex)
  {
    for (int32_t d = 0; d < 6; ++d)
    {
      const int32_t neighbour = grid.neighbourIndex(hex, d);
      // Border hexes lack some neighbours, and -1 is no index to ask a centre for.
      if (neighbour < 0)
      {
        continue;
      }
      const float distance = grid.hexCentre(hex).distanceBetween(grid.hexCentre(neighbour));
      ASSERT_NEAR(distance, 2.0f / std::sqrt(3.0f), TOLERANCE) << hex << " " << d;
    }
  }
}

TEST(HexGridTest, DirectionsRunClockwiseFromUpRight)
{
  const HexGrid grid(3, 3);
  const Vector2F expected[6] = {{0.57735026f, 1.0f},   {1.1547005f, 0.0f},  {0.57735026f, -1.0f},
                                {-0.57735026f, -1.0f}, {-1.1547005f, 0.0f}, {-0.57735026f, 1.0f}};
  for (int32_t d = 0; d < 6; ++d)
  {
    SCOPED_TRACE(d);
    // Deliberately not a hex centre: the step is a plain offset and does not snap to the grid.
    Vector2F point(1.0f, 2.0f);
    grid.stepPoint(point, d);
    expectNear(point, {1.0f + expected[d].x, 2.0f + expected[d].y});
    // Ties the grid's direction numbers to the facing numbers, so the two can be used
    // interchangeably.
    EXPECT_EQ(gamerules::facingFromVector(expected[d]), d);
  }
  Vector2F unchanged(1.0f, 2.0f);
  grid.stepPoint(unchanged, 6);
  grid.stepPoint(unchanged, -1);
  expectNear(unchanged, {1.0f, 2.0f});
}

TEST(HexGridTest, CornersAndSideMidpointsAreSharedWithNeighbours)
{
  const HexGrid grid(5, 5);
  const int32_t hex = at(grid, 2, 2);
  expectNear(grid.hexCorner(hex, 0), {grid.hexCentre(hex).x, 2.0f + 0.6666667f});
  expectNear(grid.hexCorner(hex, 3), {grid.hexCentre(hex).x, 2.0f - 0.6666667f});
  for (int32_t row = 1; row <= 2; ++row) // an odd and an even row
  {
    const int32_t centreHex = at(grid, 2, row);
    for (int32_t k = 0; k < 6; ++k)
    {
      SCOPED_TRACE(testing::Message() << "row " << row << " side " << k);
      const int32_t neighbour = grid.neighbourIndex(centreHex, k);
      // Both hexes lie inside the 5 x 5 map, so all six neighbours exist; the index is used right
      // below.
      ASSERT_GE(neighbour, 0);
      // Side k runs from corner k to corner k + 1; the neighbour sees it as its side k + 3.
      expectNear(grid.hexCorner(centreHex, k), grid.hexCorner(neighbour, (k + 4) % 6));
      // The two hexes run along their shared side in opposite senses, so start and end swap: for k
      // = 0, corners 0 and 1 are the neighbour's 4 and 3.
      expectNear(grid.hexCorner(centreHex, (k + 1) % 6), grid.hexCorner(neighbour, (k + 3) % 6));
      expectNear(grid.cornerAt(2, row, k), grid.hexCorner(centreHex, k));
      // Takes the side first and the hex second, the reverse of hexCorner.
      const Vector2F midpoint = grid.hexEdgeMidpoint(k, centreHex);
      const Vector2F a = grid.hexCentre(centreHex);
      const Vector2F b = grid.hexCentre(neighbour);
      expectNear(midpoint, {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f});
      expectNear(midpoint, grid.hexEdgeMidpoint((k + 3) % 6, neighbour));
      EXPECT_NEAR(a.distanceBetween(grid.hexCorner(centreHex, k)), 0.6666667f, TOLERANCE);
    }
  }
  for (int32_t bad : {-1, 6})
  {
    // (0, 0) is also the centre of hex 0, so the result alone does not reveal a bad corner number.
    expectNear(grid.hexCorner(hex, bad), {0.0f, 0.0f});
    expectNear(grid.cornerAt(2, 2, bad), {0.0f, 0.0f});
    expectNear(grid.hexEdgeMidpoint(bad, hex), {0.0f, 0.0f});
  }
}

TEST(HexGridTest, PointsOnBordersAndOffTheMap)
{
  const HexGrid grid(4, 3);
  // The lowest corner itself already counts as off the map.
  EXPECT_EQ(grid.hexIndexAtPosition({0.0f, -0.6666666f}), 0);
  EXPECT_EQ(grid.hexIndexAtPosition({0.0f, -0.6666667f}), -1);
  // Halfway between the centres of hexes 0 and 1, the point goes to the right-hand hex.
  EXPECT_EQ(grid.hexIndexAtPosition({0.57735026f, 0.0f}), 1);
  // Around the bottom corner of hex (2, 1): the two row-0 hexes meet below it.
  const float cornerX = 1.1547005f * 1.5f;
  // The corner is at y = 1 - 2/3 = 0.333. The sides rise from it by 0.577 per unit, reaching 0.362
  // at 0.05 to either side, so 0.34 is still below them, in row 0.
  EXPECT_EQ(grid.hexIndexAtPosition({cornerX - 0.05f, 0.34f}), at(grid, 1, 0));
  EXPECT_EQ(grid.hexIndexAtPosition({cornerX + 0.05f, 0.34f}), at(grid, 2, 0));
  EXPECT_EQ(grid.hexIndexAtPosition({cornerX, 0.4f}), at(grid, 2, 1));

  // Off the map the index is -1, while the coordinates run on past the edge.
  struct Case
  {
    Vector2F point;
    int32_t column, row;
  };
  // Row 3 would be an odd row, so the centre of its column 1 is at 1.1547 - 0.577 = 0.577.
  const Case offMap[] = {
      {{-1.1547005f, 0.0f}, -1, 0},
      {{4.0f * 1.1547005f, 0.0f}, 4, 0},
      {{0.57735026f, 3.0f}, 1, 3},
      {{0.0f, -1.0f}, 0, -1},
  };
  for (const Case& c : offMap)
  {
    SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
    EXPECT_EQ(grid.hexIndexAtPosition(c.point), -1);
    int32_t column = 99;
    int32_t row = 99;
    grid.hexCoordinatesAt(c.point, column, row);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(row, c.row);
  }
  // Converting NaN or 1e30 to int32_t is undefined in C++, so such points must be turned away
  // before any conversion.
  EXPECT_EQ(grid.hexIndexAtPosition({std::nanf(""), 0.0f}), -1);
  EXPECT_EQ(grid.hexIndexAtPosition({0.0f, 1.0e30f}), -1);
}

} // namespace

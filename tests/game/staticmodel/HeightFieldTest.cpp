// The ground height between hex centres: plateaus, cones down to lower neighbours, ridges between
// raised hexes, the map edge, and nothing off the map. The test mod's hill height is 10.
#include "game/staticmodel/HeightField.h"

#include "game/staticmodel/World.h"
#include "tests/game/staticmodel/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace staticmodel
{
namespace
{

using testing::makeElevationWorld;
using testing::MapMod;

constexpr float HILL = 10.0f;

// Offsets from a hex centre towards its corners (0 the top one, then clockwise) and its edge
// midpoints (side k faces direction k), scaled to stay just inside the hex.
const engine::Vector2F CORNERS[] = {{0.0f, 0.6666667f},           {0.57735026f, 0.33333334f},
                                    {0.57735026f, -0.33333334f},  {0.0f, -0.6666667f},
                                    {-0.57735026f, -0.33333334f}, {-0.57735026f, 0.33333334f}};
const engine::Vector2F MIDPOINTS[] = {{0.28867513f, 0.5f},   {0.57735026f, 0.0f},  {0.28867513f, -0.5f},
                                      {-0.28867513f, -0.5f}, {-0.57735026f, 0.0f}, {-0.28867513f, 0.5f}};

float heightNear(const World& world, int32_t index, const engine::Vector2F& offset, float scale)
{
  const engine::Vector2F centre = world.hexAt(index)->getPosition();
  return world.elevationModel().heightAt(centre.x + offset.x * scale, centre.y + offset.y * scale);
}

TEST(HeightFieldTest, IsZeroOffTheMap)
{
  MapMod map;
  const auto world = makeElevationWorld(map.mod(), 2, 2, {3, 3, 3, 3});
  EXPECT_EQ(world->elevationModel().heightAt(-5.0f, -5.0f), 0.0f);
  EXPECT_EQ(world->elevationModel().heightAt(40.0f, 1.0f), 0.0f);
  EXPECT_EQ(world->elevationModel().heightAt(0.0f, 0.0f), 3 * HILL);
}

TEST(HeightFieldTest, AHexWithoutLowerNeighboursIsAPlateau)
{
  MapMod map;
  // Hex 4 (the centre of 3 x 3) at level 1, its neighbours at 1 or 2.
  const auto world = makeElevationWorld(map.mod(), 3, 3, {2, 1, 1, 1, 1, 2, 2, 1, 1});
  for (const engine::Vector2F& corner : CORNERS)
  {
    EXPECT_EQ(heightNear(*world, 4, corner, 0.95f), HILL) << corner.x << ", " << corner.y;
  }
  for (const engine::Vector2F& midpoint : MIDPOINTS)
  {
    EXPECT_EQ(heightNear(*world, 4, midpoint, 0.95f), HILL);
  }
  EXPECT_EQ(heightNear(*world, 4, {0.0f, 0.0f}, 0.0f), HILL);
}

TEST(HeightFieldTest, ALoneHillSlopesAsAConeToItsEdges)
{
  MapMod map;
  const auto world = makeElevationWorld(map.mod(), 3, 3, {0, 0, 0, 0, 1, 0, 0, 0, 0});
  EXPECT_EQ(heightNear(*world, 4, {0.0f, 0.0f}, 0.0f), HILL);
  EXPECT_EQ(world->hexAt(4)->positionRef().z, HILL);
  for (const engine::Vector2F& midpoint : MIDPOINTS)
  {
    // Half-way to an edge midpoint the cone is at half height and the half-sine passes through it.
    EXPECT_NEAR(heightNear(*world, 4, midpoint, 0.5f), 0.5f * HILL, 1e-3f);
    EXPECT_NEAR(heightNear(*world, 4, midpoint, 0.99f), 0.0f, 1e-2f);
  }
  // The cone is flat on the level below beyond the edge midpoints' distance, even towards a corner.
  EXPECT_EQ(heightNear(*world, 4, CORNERS[0], 0.95f), 0.0f);
}

TEST(HeightFieldTest, ARaisedNeighbourCarriesARidgeToItsCentre)
{
  MapMod map;
  // Hexes 4 and 5 (direction 1 of 4) at level 1, everything else flat.
  const auto world = makeElevationWorld(map.mod(), 3, 3, {0, 0, 0, 0, 1, 1, 0, 0, 0});
  // On the line between the two centres the ground stays at the hill's height up to the border.
  EXPECT_EQ(heightNear(*world, 4, {0.5f, 0.0f}, 1.0f), HILL);
  EXPECT_EQ(heightNear(*world, 4, {0.25f, 0.0f}, 1.0f), HILL);
  // Beside the ridge it falls more gently than the cone of a lone hill would.
  const float beside = heightNear(*world, 4, {0.3f, 0.2f}, 1.0f);
  EXPECT_NEAR(beside, 5.835f, 0.01f);
  const auto lone = makeElevationWorld(map.mod(), 3, 3, {0, 0, 0, 0, 1, 0, 0, 0, 0});
  EXPECT_NEAR(heightNear(*lone, 4, {0.3f, 0.2f}, 1.0f), 3.094f, 0.01f);
}

TEST(HeightFieldTest, ALevelTwoHexWithOneLowerNeighbourIsFullHeightAtItsCentre)
{
  MapMod map;
  // Hex 4 at level 2 with only hex 5 (direction 1) lower.
  const auto world = makeElevationWorld(map.mod(), 3, 3, {2, 2, 2, 2, 2, 1, 2, 2, 2});
  EXPECT_EQ(heightNear(*world, 4, {0.0f, 0.0f}, 0.0f), 2 * HILL);
  // Towards the lower neighbour it slopes down to level 1 at the shared edge.
  EXPECT_LT(heightNear(*world, 4, MIDPOINTS[1], 0.9f), 2 * HILL);
  EXPECT_GE(heightNear(*world, 4, MIDPOINTS[1], 0.9f), HILL);
  // Away from it the hex stays at level 2.
  EXPECT_EQ(heightNear(*world, 4, MIDPOINTS[4], 0.9f), 2 * HILL);
}

TEST(HeightFieldTest, NeighboursBeyondTheMapEdgeNeverLowerTheGround)
{
  MapMod map;
  // Hex 0 sits in the corner at level 1; its three neighbours on the map are flat.
  const auto world = makeElevationWorld(map.mod(), 2, 2, {1, 0, 0, 0});
  // Towards the missing neighbours (directions 3 and 4) the hill stays whole.
  EXPECT_EQ(heightNear(*world, 0, {-0.3f, -0.2f}, 1.0f), HILL);
  // Towards the neighbours on the map it falls away.
  EXPECT_LT(heightNear(*world, 0, MIDPOINTS[1], 0.9f), 0.5f * HILL);
  // A level-1 hex whose only other neighbours are off the map is a plateau.
  const auto single = makeElevationWorld(map.mod(), 1, 1, {1});
  EXPECT_EQ(heightNear(*single, 0, CORNERS[2], 0.95f), HILL);
}

// The ridge follows the segment from the centre M to the neighbour's centre Q = M + offset, with
// its direction taken as Q - M in single precision, which differs in its last bits from the exact
// offset for most hexes, and so do the heights. This reference follows the formula step by step
// for a hex whose raised neighbour lies in direction 0 (up and to the right).
float ridgeReference(const engine::Vector2F& m, const engine::Vector2F& p, float level)
{
  constexpr double pi = 3.141592653589793;
  constexpr double halfPi = 1.5707963267948966;
  const float qx = m.x + 0.57735026f;
  const float qy = m.y + 1.0f;
  const float ex = qx - m.x;
  const float ey = qy - m.y;
  const float ax = p.x - m.x;
  const float ay = p.y - m.y;
  const float t = std::clamp((ex * ax + ey * ay) / (ex * ex + ey * ey), 0.0f, 1.0f);
  const float rx = m.x + t * ex;
  const float ry = m.y + t * ey;
  const float d1 = std::sqrt((rx - p.x) * (rx - p.x) + (ry - p.y) * (ry - p.y));
  const float d2 = std::sqrt((rx - qx) * (rx - qx) + (ry - qy) * (ry - qy));
  const float u = (d2 - 0.57735026f) / 0.57735026f;
  const float w = 0.3333f + 0.24405026f * (std::sin(static_cast<float>(u * pi - halfPi)) + 1.0f) * 0.5f;
  float h = level - d1 / w;
  const float below = level - 1.0f;
  h = std::max(h, below);
  const float eased =
      (std::sin(static_cast<float>(static_cast<double>(h - below) * pi - halfPi)) + 1.0f) * 0.5f;
  return HILL * (below + eased);
}

TEST(HeightFieldTest, TheRidgeRunsFromTheCentreToTheNeighboursCentreAsPoints)
{
  MapMod map;
  // 10 x 4 hexes at level 0 but hex 17 (column 7, row 1) and its neighbour in direction 0, hex 27.
  std::vector<int32_t> elevations(40, 0);
  elevations[17] = 1;
  elevations[27] = 1;
  const auto world = makeElevationWorld(map.mod(), 10, 4, elevations);
  ASSERT_EQ(world->hexAt(17)->getNeighbour(0), world->hexAt(27));
  const engine::Vector2F m = world->hexAt(17)->getPosition();

  // Points along the ridge and to either side of it, from the centre towards the edge.
  for (float along : {0.05f, 0.1f, 0.15f, 0.2f, 0.25f})
  {
    for (float aside : {-0.06f, -0.03f, 0.0f, 0.03f, 0.06f})
    {
      const engine::Vector2F p(m.x + 0.57735026f * along + aside, m.y + along - 0.57735026f * aside);
      EXPECT_EQ(world->elevationModel().heightAt(p.x, p.y), ridgeReference(m, p, 1.0f))
          << along << ", " << aside;
    }
  }
}

} // namespace
} // namespace staticmodel

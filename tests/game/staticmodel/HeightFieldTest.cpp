// The ground height between hex centres: plateaus, cones down to lower neighbours, ridges between
// raised hexes, the map edge, and nothing off the map. The test mod's hill height is 10.
#include "game/staticmodel/HeightField.h"

#include "game/staticmodel/World.h"
#include "tests/game/staticmodel/WorldTestSupport.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace staticmodel

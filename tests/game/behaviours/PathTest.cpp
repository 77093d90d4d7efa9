// Path curves through hex sequences: the pieces and arcs of straight runs and of 60- and 120-degree
// bends, the end bent towards a look hex, the nearest point, and walks past either end.

#include "game/behaviours/Path.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"
#include "tests/game/staticmodel/ModTestSupport.h"
#include "tests/game/staticmodel/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

using behaviours::Path;
using behaviours::PathArc;
using behaviours::PathLine;
using engine::Vector2F;

constexpr float kTolerance = 1e-4f;

void expectNear(const Vector2F& actual, const Vector2F& expected)
{
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
}

Vector2F mid(const Vector2F& a, const Vector2F& b)
{
  return Vector2F((a.x + b.x) / 2, (a.y + b.y) / 2);
}

class PathCurves : public ::testing::Test
{
protected:
  PathCurves()
  {
    logger_initConsoleLogger(stderr);
    mod = bundle.buildMinimalWith("{}");
    world = staticmodel::testing::makeWorld(*mod, 9, 9);
  }

  // A hex route that starts in the middle of the map and steps in the given directions.
  std::vector<int32_t> route(std::initializer_list<int32_t> directions) const
  {
    const staticmodel::Hex* hex = world->hexAt(4 + 4 * 9);
    std::vector<int32_t> hexes{hex->getIndex()};
    for (int32_t direction : directions)
    {
      hex = hex->getNeighbour(direction);
      hexes.push_back(hex->getIndex());
    }
    return hexes;
  }
  Vector2F centre(int32_t index) const { return world->hexAt(index)->getPosition(); }
  static const PathArc* arcOf(const Path& path, size_t item)
  {
    return dynamic_cast<const PathArc*>(path.items()[item].get());
  }
  // The kinds of the pieces: 'L' a line, 'A' an arc.
  static std::string shape(const Path& path)
  {
    std::string text;
    for (size_t i = 0; i < path.items().size(); ++i)
    {
      text += arcOf(path, i) != nullptr ? 'A' : 'L';
    }
    return text;
  }

  staticmodel::testing::ModBundle bundle;
  std::unique_ptr<staticmodel::Mod> mod;
  std::unique_ptr<staticmodel::World> world;
};

TEST_F(PathCurves, TwoHexesGiveOneLineBetweenTheirCentres)
{
  const std::vector<int32_t> hexes = route({1});
  const Path path(hexes, -1, *world);
  ASSERT_EQ(shape(path), "L");
  expectNear(path.items()[0]->startPoint(), centre(hexes[0]));
  expectNear(path.endPoint(), centre(hexes[1]));
  EXPECT_NEAR(path.length(), 1.1547005f, kTolerance);

  EXPECT_TRUE(Path(route({}), -1, *world).items().empty());
  EXPECT_EQ(Path(route({}), -1, *world).length(), 0.0f);
}

TEST_F(PathCurves, BendsBecomeTangentArcsOfRadiusOneAndOneThird)
{
  struct Row
  {
    std::initializer_list<int32_t> directions;
    float radius;
    float angle;
  };
  for (const Row& row :
       {Row{{0, 1}, 1.0f, std::numbers::pi_v<float> / 3}, Row{{2, 1}, 1.0f, std::numbers::pi_v<float> / 3},
        Row{{0, 2}, 1.0f / 3, 2 * std::numbers::pi_v<float> / 3},
        Row{{3, 1}, 1.0f / 3, 2 * std::numbers::pi_v<float> / 3}})
  {
    const std::vector<int32_t> hexes = route(row.directions);
    SCOPED_TRACE(::testing::PrintToString(hexes));
    const Path path(hexes, -1, *world);
    ASSERT_EQ(shape(path), "LAL");
    const PathArc& arc = *arcOf(path, 1);
    EXPECT_NEAR(arc.radius(), row.radius, kTolerance);
    EXPECT_NEAR(arc.length(), row.radius * row.angle, kTolerance);
    // The arc runs from side midpoint to side midpoint, each at the radius from its centre.
    expectNear(arc.startPoint(), mid(centre(hexes[0]), centre(hexes[1])));
    expectNear(arc.endPoint(), mid(centre(hexes[1]), centre(hexes[2])));
    EXPECT_NEAR(arc.startPoint().distanceBetween(arc.centre()), row.radius, kTolerance);
    expectNear(path.items()[0]->endPoint(), arc.startPoint());
    expectNear(path.items()[2]->startPoint(), arc.endPoint());
    expectNear(path.endPoint(), centre(hexes[2]));
    EXPECT_NEAR(path.length(), 1.1547005f + arc.length(), kTolerance);
    EXPECT_NEAR(path.startDistances()[2], 0.5773503f + arc.length(), kTolerance);
  }
}

TEST_F(PathCurves, ATurnLeftRunsCounterClockwiseAndARightTurnClockwise)
{
  const Path first(route({0, 1}), -1, *world);
  const Path second(route({1, 0}), -1, *world);
  ASSERT_NE(arcOf(first, 1), nullptr);
  ASSERT_NE(arcOf(second, 1), nullptr);
  EXPECT_NE(arcOf(first, 1)->counterClockwise(), arcOf(second, 1)->counterClockwise());
  // Walking the arc keeps to the circle and arrives at its end.
  for (const Path* path : {&first, &second})
  {
    const PathArc& arc = *arcOf(*path, 1);
    Vector2F heading;
    const Vector2F half = arc.pointAfter(arc.startPoint(), heading, arc.length() / 2);
    EXPECT_NEAR(half.distanceBetween(arc.centre()), arc.radius(), kTolerance);
    EXPECT_NEAR(arc.distanceFromStart(half), arc.length() / 2, kTolerance);
    expectNear(arc.pointAfter(arc.startPoint(), heading, arc.length()), arc.endPoint());
    // The heading at the end is the direction of the straight piece that follows.
    const Vector2F out = path->items()[2]->endPoint();
    const Vector2F in = path->items()[2]->startPoint();
    const float outLength = in.distanceBetween(out);
    expectNear(heading, Vector2F((out.x - in.x) / outLength, (out.y - in.y) / outLength));
  }
}

TEST_F(PathCurves, ConsecutiveBendsShareTheirSideMidpoint)
{
  const Path path(route({0, 1, 2}), -1, *world);
  ASSERT_EQ(shape(path), "LAAL");
  expectNear(arcOf(path, 1)->endPoint(), arcOf(path, 2)->startPoint());
}

TEST_F(PathCurves, ALookHexBendsTheEndOfThePath)
{
  const std::vector<int32_t> hexes = route({0});
  const int32_t last = hexes.back();
  const int32_t ahead = world->hexAt(last)->getNeighbour(0)->getIndex();
  const Path straight(hexes, ahead, *world);
  EXPECT_EQ(shape(straight), "L");
  expectNear(straight.endPoint(), centre(last));

  const int32_t aside = world->hexAt(last)->getNeighbour(1)->getIndex();
  const Path bent(hexes, aside, *world);
  ASSERT_EQ(shape(bent), "LA");
  const PathArc& arc = *arcOf(bent, 1);
  // The end is the arc's point nearest to the look point a quarter of the way to the look hex.
  const Vector2F k = centre(last);
  const Vector2F q = centre(aside);
  const Vector2F lookPoint((3 * k.x + q.x) / 4, (3 * k.y + q.y) / 4);
  expectNear(bent.endPoint(), arc.nearestPoint(lookPoint));
  EXPECT_NEAR(bent.endPoint().distanceBetween(arc.centre()), 1.0f, kTolerance);
  EXPECT_GT(bent.endPoint().distanceBetween(k), 0.1f);
}

TEST_F(PathCurves, TheNearestPointLiesOnTheNearestPieceWithItsDistanceAlong)
{
  const Path path(Vector2F(0, 0), Vector2F(4, 0));
  size_t item = 9;
  float along = -1;
  expectNear(path.nearestPoint(Vector2F(1.5f, 2), item, along), Vector2F(1.5f, 0));
  EXPECT_EQ(item, 0u);
  EXPECT_NEAR(along, 1.5f, kTolerance);
  expectNear(path.nearestPoint(Vector2F(7, -1), item, along), Vector2F(4, 0));
  EXPECT_NEAR(along, 4.0f, kTolerance);

  const Path bent(route({0, 1}), -1, *world);
  const PathArc& arc = *arcOf(bent, 1);
  Vector2F heading;
  const Vector2F onArc = arc.pointAfter(arc.startPoint(), heading, arc.length() / 3);
  // A point beyond the arc, away from its centre, projects onto it.
  const Vector2F outside(onArc.x + (onArc.x - arc.centre().x) * 0.2f,
                         onArc.y + (onArc.y - arc.centre().y) * 0.2f);
  expectNear(bent.nearestPoint(outside, item, along), onArc);
  EXPECT_EQ(item, 1u);
  EXPECT_NEAR(along, bent.startDistances()[1] + arc.length() / 3, kTolerance);

  const Path empty;
  item = 5;
  along = 2;
  expectNear(empty.nearestPoint(Vector2F(3, 3), item, along), Vector2F(0, 0));
  EXPECT_EQ(item, 5u);
  EXPECT_EQ(along, 2.0f);
}

TEST_F(PathCurves, AnArcsNearestPointOffTheArcIsItsNearerEnd)
{
  // A quarter circle about the origin from (1, 0) to (0, 1), counter-clockwise.
  const PathArc arc(Vector2F(1, 0), Vector2F(0, 1), Vector2F(0, 0), true);
  EXPECT_NEAR(arc.length(), std::numbers::pi_v<float> / 2, kTolerance);
  expectNear(arc.nearestPoint(Vector2F(2, 2)), Vector2F(0.7071068f, 0.7071068f));
  expectNear(arc.nearestPoint(Vector2F(2, -3)), Vector2F(1, 0));
  expectNear(arc.nearestPoint(Vector2F(-3, 2)), Vector2F(0, 1));
  // Equally near to both ends: the start, as the second end of a counter-clockwise arc's chord.
  expectNear(arc.nearestPoint(Vector2F(-1, -1)), Vector2F(1, 0));
}

TEST_F(PathCurves, WalkingPastEitherEndGoesOnStraight)
{
  const Path path(route({1, 1}), -1, *world);
  ASSERT_EQ(shape(path), "LL");
  const Vector2F start = path.items()[0]->startPoint();
  const Vector2F end = path.endPoint();
  const float length = path.length();
  const Vector2F u((end.x - start.x) / length, (end.y - start.y) / length);

  Vector2F heading;
  expectNear(path.advance(0, start, length + 0.5f, heading),
             Vector2F(end.x + u.x * 0.5f, end.y + u.y * 0.5f));
  expectNear(heading, u);
  expectNear(path.advance(0, start, length / 4, heading),
             Vector2F(start.x + u.x * length / 4, start.y + u.y * length / 4));
  expectNear(path.retreat(1, end, length + 0.25f, heading),
             Vector2F(start.x - u.x * 0.25f, start.y - u.y * 0.25f));
  expectNear(path.retreat(1, end, length / 4, heading),
             Vector2F(end.x - u.x * length / 4, end.y - u.y * length / 4));

  // Past the end of a bent path the walk follows the last heading.
  const Path bent(route({0, 1}), -1, *world);
  const Vector2F last = bent.endPoint();
  const Vector2F beyond =
      bent.advance(1, arcOf(bent, 1)->startPoint(), arcOf(bent, 1)->length() + 0.57735f + 1.0f, heading);
  EXPECT_NEAR(beyond.distanceBetween(last), 1.0f, kTolerance);
  expectNear(beyond, Vector2F(last.x + heading.x, last.y + heading.y));
}

} // namespace

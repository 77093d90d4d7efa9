// Walking a unit along its path: arrival and overshoot at the end, turning on the spot before moving
// off, the hex-change events, completion and what it records, turning back after a passed leadership
// test, minefields, leader capture and collision warnings.

#include "game/behaviours/PathMoveAction.h"
#include "game/behaviours/Path.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/PositionComponent.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/Hex.h"
#include "game/systems/System.h"
#include "tests/game/behaviours/ActionRig.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <rapidjson/document.h>

namespace
{

using actiontest::ActionRig;
using actiontest::Raised;
using behaviours::NodeStatus;
using behaviours::PathMoveAction;
using behaviours::PathMoveActionData;
using engine::Vector2F;
using ::testing::ElementsAre;
namespace ev = scripting::events;

// Used as the best distance so far when a unit has not come near its end yet, so that any real
// distance is nearer.
constexpr float kLargest = std::numeric_limits<float>::max();

// Fixture for one unit and one node at a time. The tests assign a path, tick the node, place the
// unit by hand where they want it and tick again, then read the queues and events that the node
// filled.
class PathMove : public ::testing::Test
{
protected:
  explicit PathMove(const std::string& modSet = "") : rig(modSet) {}

  // Ticks with a step of zero. A unit that arrives a little beside the centre then completes at
  // once; the test of the final drift needs a real step and calls the node directly.
  NodeStatus tick(uint32_t unit, const PathMoveAction& node)
  {
    return node.tick(rig.tree(unit), rig.context, unit, 0.0f);
  }
  NodeStatus tick(uint32_t unit) { return tick(unit, action); }
  // The progress of a move is kept in the unit's own tree record, not in the node, which is const.
  // One node can therefore move many units, and a test can plant or read values here.
  PathMoveActionData& record(uint32_t unit) { return behaviours::pathMoveRecordOf(rig.tree(unit)); }
  // The hex next to the given one in a direction.
  int32_t next(int32_t hex, int32_t direction) const
  {
    // The neighbour is used unchecked, so the hex must not lie at the edge of the map in that
    // direction.
    return rig.rules.world->hexAt(hex)->getNeighbour(direction)->getIndex();
  }
  // A point on the way from a to b, the given distance short of b.
  Vector2F shortOf(const Vector2F& a, const Vector2F& b, float distance) const
  {
    // A unit vector from a to b. The two points must differ, as there is no direction between
    // equal ones.
    const Vector2F d = Vector2F(b.x - a.x, b.y - a.y).unitCopy();
    return Vector2F(b.x - d.x * distance, b.y - d.y * distance);
  }

  ActionRig rig;
  // The first number is the node's id, which matters when an event arrives: a later test builds a
  // node with id 8 to show that it leaves this node's moves alone. The flag after it makes the
  // node a minesweeper's.
  PathMoveAction action{7, false, *rig.rules.mod, rig.blueprints, &rig.replay, nullptr};
};

TEST_F(PathMove, ArrivesWithinATenthOrWhenOvershootingWithinTwoTenths)
{
  struct Case
  {
    float distance;
    float bestBefore;
    bool arrives;
  };
  // Below 0.1 the unit has arrived. Between 0.1 and 0.2 it depends on the best distance before:
  // 0.15 after 0.12 means it is moving away and has passed the end, 0.18 after 0.19 means it is
  // still closing in. At 0.25 even a best of 0.10 does not count.
  const Case cases[] = {
      {0.09f, kLargest, true},  // close enough
      {0.15f, kLargest, false}, // still closing in
      {0.15f, 0.12f, true},     // was nearer before: it has passed the end
      {0.18f, 0.19f, false},    // still getting nearer
      {0.25f, 0.10f, false},    // too far to count as overshooting
  };
  for (const Case& c : cases)
  {
    rig.raised.clear();
    const int32_t a = rig.at(3, 3);
    const int32_t b = next(a, 1);
    const uint32_t unit = rig.mover(a);
    record(unit).assignPath({a, b});
    // The first tick builds the curve. The best distance is planted after it, so that nothing done
    // while setting out can replace the value under test.
    ASSERT_EQ(tick(unit), NodeStatus::Running);
    record(unit).closestDistance = c.bestBefore;
    rig.place(unit, shortOf(rig.centre(a), rig.centre(b), c.distance));
    const NodeStatus status = tick(unit);
    EXPECT_EQ(record(unit).arrived, c.arrives) << c.distance << " " << c.bestBefore;
    // A unit standing still completes in the tick in which it arrives.
    EXPECT_EQ(status, c.arrives ? NodeStatus::Succeeded : NodeStatus::Running) << c.distance;
    // Completing drops the curve, and that is also what ends the state of following a path; a unit
    // that has not arrived keeps both.
    EXPECT_EQ(record(unit).curve == nullptr, c.arrives);
    EXPECT_EQ(behaviours::isFollowingPath(rig.tree(unit)), !c.arrives);
  }
}

TEST_F(PathMove, TurnsOnTheSpotUntilFacingWithinThePermittedAngle)
{
  const int32_t a = rig.at(2, 3);
  const int32_t b = next(a, 1);
  const int32_t c = next(b, 1);
  const Vector2F along =
      Vector2F(rig.centre(b).x - rig.centre(a).x, rig.centre(b).y - rig.centre(a).y).unitCopy();
  const float base = std::atan2(along.y, along.x);
  // Angles in radians off the line of the path. 0.5 and 0.53 lie on either side of the limit: at
  // 0.5 the unit moves off while turning, at 0.53 it turns with a speed of zero.
  for (const float off : {0.0f, 0.5f, 0.53f, 2.0f})
  {
    const uint32_t unit = rig.mover(a);
    rig.get<components::FacingComponent>(unit, components::Facing)->direction =
        Vector2F(std::cos(base + off), std::sin(base + off));
    record(unit).assignPath({a, b, c});
    // The queues collect requests from all units, so they are emptied to make entry 0 the one of
    // this unit.
    rig.clearQueues();
    EXPECT_EQ(tick(unit), NodeStatus::Running);
    ASSERT_EQ(rig.turns.count, 1u);
    ASSERT_EQ(rig.speeds.count, 1u);
    EXPECT_NEAR(rig.turns.entries[0].directionX, along.x, 1e-4f) << off;
    EXPECT_NEAR(rig.turns.entries[0].directionY, along.y, 1e-4f) << off;
    EXPECT_EQ(rig.turns.entries[0].turnRateFactor, 1.0f);
    const float distance = rig.centre(a).distanceBetween(record(unit).curve->endPoint());
    // The speed from which the unit can still brake in time, the root of 2 times 0.3 times the
    // distance, with the distance taken 0.05 short of the end. The turn is requested at full rate
    // in all four cases; just the speed depends on the angle.
    const float expected = off >= 0.52f ? 0.0f : std::sqrt((distance - 0.05f) * 2.0f * 0.3f);
    EXPECT_NEAR(rig.speeds.entries[0].groundSpeed, expected, 1e-4f) << off;
    EXPECT_EQ(rig.drifts.count, 0u);
    rig.rules.store.destroyEntity(unit, systems::RemovalReason::Removed);
  }
}

TEST_F(PathMove, ACurveShorterThanHalfAUnitIsDrivenByVelocity)
{
  const int32_t a = rig.at(3, 3);
  const uint32_t unit = rig.mover(a);
  // Puts the unit 0.3 before the centre along x, less than the half unit below which the node
  // stops steering by turns and speeds.
  rig.place(unit, Vector2F(rig.centre(a).x - 0.3f, rig.centre(a).y));
  record(unit).assignPath({a});
  EXPECT_EQ(tick(unit), NodeStatus::Running);
  EXPECT_EQ(rig.turns.count, 0u);
  ASSERT_EQ(rig.drifts.count, 1u);
  // The same braking rule as for a longer path: 0.25 times 0.6 is 0.15, whose root is about 0.39.
  // It is requested as a velocity along x, with no turn.
  const float speed = std::sqrt((0.3f - 0.05f) * 2.0f * 0.3f);
  EXPECT_NEAR(rig.drifts.entries[0].x, speed, 1e-4f);
  EXPECT_NEAR(rig.drifts.entries[0].y, 0.0f, 1e-4f);
}

// A path bent towards a look hex runs on past its stop. A unit that set out off the path, nearer its
// far part, finds itself beyond the stop: led on along the path it would circle the path's end and
// never come near enough to arrive, until the action was cut off for taking too long. It heads
// straight back for the stop; a unit short of the stop follows the path as before.
TEST_F(PathMove, AUnitBeyondItsStopOnABentPathHeadsStraightForTheStop)
{
  struct Case
  {
    const char* where;
    // How far along the curve from the stop the unit stands (negative: short of it).
    float pastStop;
    bool headsForStop;
  };
  const Case cases[] = {
      {"well beyond the stop", 0.6f, true},
      {"just beyond the stop", 0.3f, true},
      {"short of the stop", -0.6f, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.where);
    const int32_t a = rig.at(2, 3);
    const int32_t b = next(a, 1);
    const int32_t stop = next(b, 1);
    // Two hexes on from the stop, turned away from the line of the path.
    const int32_t look = next(next(stop, 2), 2);
    // The path is assigned first and the bent curve put in by hand after it. Since a curve is
    // built just when there is none, the tick follows this one.
    const uint32_t unit = rig.mover(a);
    record(unit).assignPath({a, b, stop});
    record(unit).curve =
        std::make_unique<behaviours::Path>(std::vector<int32_t>{a, b, stop}, look, *rig.rules.world);
    const behaviours::Path& curve = *record(unit).curve;
    size_t stopItem = 0;
    float stopAlong = 0.0f;
    // Finds how far along the curve the stop lies. The end point of a bent path is its stop, not
    // the last point of the curve, so this is less than the whole length.
    curve.nearestPoint(curve.endPoint(), stopItem, stopAlong);
    // The farthest case stands 0.6 past the stop, so the curve must reach at least that far.
    ASSERT_GT(curve.length(), stopAlong + 0.6f) << "the bent path runs on past its stop";
    Vector2F travel;
    // Both calls take a positive distance, so the sign chooses the direction and is then removed:
    // -0.6 becomes a retreat of 0.6 from the stop.
    const Vector2F standing = c.pastStop > 0.0f
                                  ? curve.advance(stopItem, curve.endPoint(), c.pastStop, travel)
                                  : curve.retreat(stopItem, curve.endPoint(), -c.pastStop, travel);
    rig.place(unit, standing);
    rig.clearQueues();
    EXPECT_EQ(tick(unit), NodeStatus::Running);
    ASSERT_EQ(rig.turns.count, 1u);
    const Vector2F heading(rig.turns.entries[0].directionX, rig.turns.entries[0].directionY);
    const auto towards = [&standing](const Vector2F& point)
    { return Vector2F(point.x - standing.x, point.y - standing.y).unitCopy(); };
    // Where following the path would lead: half a unit on along it from the nearest point.
    size_t item = 0;
    float along = 0.0f;
    const Vector2F nearest = curve.nearestPoint(standing, item, along);
    // The half unit is cut to what is left of the curve, as a unit past the stop may have less
    // than that ahead of it.
    const Vector2F onwards =
        towards(curve.advance(item, nearest, std::min(0.5f, curve.length() - along), travel));
    const Vector2F toStop = towards(curve.endPoint());
    if (c.headsForStop)
    {
      // Guards the test itself. If the two headings were nearly the same, following the path and
      // turning back could not be told apart by the checks below.
      ASSERT_LT(onwards.dotWith(toStop), 0.99f) << "following the path leads away from the stop";
    }
    const Vector2F expected = c.headsForStop ? toStop : onwards;
    EXPECT_NEAR(heading.x, expected.x, 1e-4f);
    EXPECT_NEAR(heading.y, expected.y, 1e-4f);
    rig.rules.store.destroyEntity(unit, systems::RemovalReason::Removed);
  }
}

TEST_F(PathMove, RaisesTheMoveAndHexChangesWithNoHexBeforeTheFirst)
{
  const int32_t a = rig.at(3, 3);
  const int32_t b = next(a, 1);
  const int32_t c = next(b, 2);
  const uint32_t unit = rig.mover(a);
  record(unit).assignPath({a, b, c});
  tick(unit);
  // One bit for each direction stepped in: a to b goes in direction 1, b to c in direction 2,
  // which gives 2 plus 4, so 6.
  const int64_t mask = (1 << 1) | (1 << 2);
  // In its first tick the unit has no hex before the current one, and the event says so with -1.
  // The next change, to b, names a as the hex it came from.
  EXPECT_THAT(rig.raised, ElementsAre(Raised{ev::EntityWillMove, {unit, mask}, ""},
                                      Raised{ev::ChangeHexes, {unit, -1, a}, ""}));
  rig.raised.clear();
  tick(unit);
  EXPECT_TRUE(rig.raised.empty()) << "the curve is built once and the hex has not changed";
  // Moving the unit by hand stands in for the movement itself: the node notices a new hex from the
  // position, not from its own requests.
  rig.place(unit, rig.centre(b));
  tick(unit);
  EXPECT_THAT(rig.raised, ElementsAre(Raised{ev::ChangeHexes, {unit, a, b}, ""}));
}

TEST_F(PathMove, EnteringANamedAreaIsAnnouncedOnce)
{
  staticmodel::World::AreaMap areas;
  const int32_t a = rig.at(3, 3);
  const int32_t b = rig.at(4, 3);
  // Areas are part of the world, so they are prepared first and the world is rebuilt with them
  // before a unit is placed in it.
  areas.emplace("ford", staticmodel::Area("ford", std::set<int32_t>{b}, 0));
  rulestest::WorldParts parts;
  parts.areas = std::move(areas);
  rig.makeWorld(8, 8, {}, std::move(parts));
  const uint32_t unit = rig.mover(a, 2);
  // Ticked once in the first hex, so that the step into b counts as a change of hex. No path is
  // assigned: entering an area is noticed from the position alone.
  tick(unit);
  rig.place(unit, rig.centre(b));
  rig.raised.clear();
  tick(unit);
  EXPECT_EQ(rig.raisedOf(ev::UnitEnteredArea),
            (std::vector<Raised>{{ev::UnitEnteredArea, {unit, 2}, "ford"}}));
}

TEST_F(PathMove, CompletingTheMoveRecordsHowTheUnitMoved)
{
  using components::MovedThisTurn;
  struct Case
  {
    const char* name;
    int32_t order; // -1 none
    bool forceMarch;
    bool overAllowance;
    MovedThisTurn moved;
    bool orderKept;
  };
  // The record of the move comes from the order, except that going beyond the allowance wins: the
  // last case has a plain Move order and still ends as Strategic. A charge is the one order here
  // that outlives the move.
  const Case cases[] = {
      {"no order", -1, false, false, MovedThisTurn::Normal, false},
      {"move", orders::Move, false, false, MovedThisTurn::Normal, false},
      {"long move", orders::Move, true, false, MovedThisTurn::Leader, false},
      {"charge", orders::Charge, false, false, MovedThisTurn::Charge, true},
      {"beyond allowance", orders::Move, false, true, MovedThisTurn::Strategic, false},
  };
  for (const Case& c : cases)
  {
    const int32_t a = rig.at(3, 3);
    const uint32_t unit = rig.mover(a);
    const uint32_t rider = rig.mover(a);
    const uint32_t figure = rig.mover(a);
    // Two passengers with different links. The rider's is not permanent, the figure's is; the move
    // is recorded for the unit and the rider, while the figure keeps No.
    auto& links = rig.rules.add<components::ChildLinksComponent>(unit);
    links.links.resize(2);
    links.links[0].entity = rider;
    links.links[0].permanent = false;
    links.links[1].entity = figure;
    if (c.order == orders::Move)
    {
      rig.tree(unit).order = std::make_shared<orders::MoveOrder>(unit, a, c.forceMarch, 1);
    }
    else if (c.order == orders::Charge)
    {
      rig.tree(unit).order = std::make_shared<orders::ChargeOrder>(unit, a, next(a, 0), 99);
    }
    // A path of the hex the unit already stands on, so it arrives, stops and completes in a single
    // tick.
    record(unit).assignPath({a});
    record(unit).overAllowance = c.overAllowance;
    rig.raised.clear();
    ASSERT_EQ(tick(unit), NodeStatus::Succeeded) << c.name;
    EXPECT_EQ(rig.get<components::MobilityComponent>(unit, components::Mobility)->movedThisTurn, c.moved)
        << c.name;
    EXPECT_EQ(rig.get<components::MobilityComponent>(rider, components::Mobility)->movedThisTurn, c.moved)
        << c.name;
    EXPECT_EQ(rig.get<components::MobilityComponent>(figure, components::Mobility)->movedThisTurn,
              MovedThisTurn::No)
        << c.name;
    EXPECT_EQ(rig.tree(unit).order != nullptr, c.orderKept) << c.name;
    EXPECT_EQ(rig.raisedOf(ev::MoveCompleted).size(), 1u) << c.name;
  }
}

TEST_F(PathMove, AMovingUnitDoesNotCompleteUntilItHasStopped)
{
  const int32_t a = rig.at(3, 3);
  const uint32_t unit = rig.mover(a);
  auto* move = rig.get<components::MoveComponent>(unit, components::Move);
  // Even a very small speed holds the completion back. The unit counts as arrived at once, but the
  // event and the success wait until both velocity and acceleration are zero, which the three
  // ticks take away one after the other.
  move->velocity = {0.01f, 0.0f, 0.0f};
  record(unit).assignPath({a});
  EXPECT_EQ(tick(unit), NodeStatus::Running);
  EXPECT_TRUE(record(unit).arrived);
  EXPECT_TRUE(rig.raisedOf(ev::MoveCompleted).empty());
  move->velocity = {};
  move->acceleration = {0.0f, 0.001f, 0.0f};
  EXPECT_EQ(tick(unit), NodeStatus::Running);
  move->acceleration = {};
  EXPECT_EQ(tick(unit), NodeStatus::Succeeded);
  EXPECT_EQ(rig.raisedOf(ev::MoveCompleted).size(), 1u);
}

// Arrived is near the end of the path, not on it: a unit that comes to rest there is drifted the rest of
// the way onto the centre of the path's last hex, without turning, no faster than one step's braking
// can stop it again (and its top speed), and completes its move only once it stands there.
TEST_F(PathMove, AUnitArrivedBesideItsLastHexsCentreDriftsOntoItBeforeItCompletes)
{
  struct Case
  {
    const char* name;
    // Where the unit stands against the centre: along the path (negative: short of it) and aside.
    float along;
    float aside;
    // The best distance before (the largest float: none yet).
    float bestBefore;
    float maxSpeed;
    float maxAcceleration;
    // The drift expected along the path and aside, per time unit.
    float driftAlong;
    float driftAside;
  };
  // The drift is a distance divided by the step, so these ticks need a real step length, unlike
  // those of the fixture's helper.
  constexpr float DT = systems::STEP_LENGTH;
  // The first three cases drift the whole gap in one step: 0.08 short gives 0.08 / DT forward,
  // 0.15 past gives the same backward at its own size. In the fourth the top speed of 0.5 is the
  // lower limit, in the fifth what an acceleration of 0.3 can stop in one step.
  const Case cases[] = {
      {"short of the centre", -0.08f, 0.0f, kLargest, 5.0f, 30.0f, 0.08f / DT, 0.0f},
      {"past it, having overshot", 0.15f, 0.0f, 0.1f, 5.0f, 30.0f, -0.15f / DT, 0.0f},
      {"beside the path", -0.03f, 0.04f, kLargest, 5.0f, 30.0f, 0.03f / DT, -0.04f / DT},
      {"short of it, no faster than its top speed", -0.09f, 0.0f, kLargest, 0.5f, 30.0f, 0.5f, 0.0f},
      {"short of it, no faster than a step's braking", -0.08f, 0.0f, kLargest, 5.0f, 0.3f, 0.3f * DT, 0.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const int32_t a = rig.at(3, 3);
    const int32_t b = next(a, 1);
    const uint32_t unit = rig.mover(a);
    auto* move = rig.get<components::MoveComponent>(unit, components::Move);
    move->maxSpeed = c.maxSpeed;
    move->maxAcceleration = c.maxAcceleration;
    record(unit).assignPath({a, b});
    ASSERT_EQ(action.tick(rig.tree(unit), rig.context, unit, DT), NodeStatus::Running);
    record(unit).closestDistance = c.bestBefore;
    const Vector2F along =
        Vector2F(rig.centre(b).x - rig.centre(a).x, rig.centre(b).y - rig.centre(a).y).unitCopy();
    // At right angles to the path. Measuring the drift against these two directions keeps the
    // expected values independent of how the path lies on the map.
    const Vector2F aside(along.y, -along.x);
    rig.place(unit, Vector2F(rig.centre(b).x + along.x * c.along + aside.x * c.aside,
                             rig.centre(b).y + along.y * c.along + aside.y * c.aside));
    rig.clearQueues();
    rig.raised.clear();

    EXPECT_EQ(action.tick(rig.tree(unit), rig.context, unit, DT), NodeStatus::Running);
    EXPECT_TRUE(record(unit).arrived);
    EXPECT_EQ(rig.turns.count, 0u) << "the unit does not turn";
    ASSERT_EQ(rig.drifts.count, 1u);
    const Vector2F drift(rig.drifts.entries[0].x, rig.drifts.entries[0].y);
    EXPECT_NEAR(drift.dotWith(along), c.driftAlong, 1e-4f);
    EXPECT_NEAR(drift.dotWith(aside), c.driftAside, 1e-4f);
    EXPECT_TRUE(rig.raisedOf(ev::MoveCompleted).empty());

    // The rig just queues the drift, so the test carries the unit to the centre itself. Standing
    // there it needs no further drift and completes.
    rig.place(unit, rig.centre(b));
    rig.clearQueues();
    EXPECT_EQ(action.tick(rig.tree(unit), rig.context, unit, DT), NodeStatus::Succeeded);
    EXPECT_EQ(rig.drifts.count, 0u);
    EXPECT_EQ(rig.raisedOf(ev::MoveCompleted).size(), 1u);
    rig.rules.store.destroyEntity(unit, systems::RemovalReason::Removed);
  }
}

TEST_F(PathMove, MissingComponentsFailWithAWarning)
{
  testsupport::LogLines log;
  const uint32_t unit = rig.mover(rig.at(1, 1));
  // Taking one needed component away must end in a failure with a single warning that names the
  // unit, not in the use of a null pointer.
  rig.rules.store.removeComponent(unit, components::Move);
  EXPECT_EQ(tick(unit), NodeStatus::Failed);
  EXPECT_THAT(log.warnings(),
              ElementsAre("Not all necessary components exist when moving " + std::to_string(unit)));
}

TEST_F(PathMove, WarnsEachUnitAlongThePathOnceWhenClose)
{
  const int32_t a = rig.at(2, 3);
  const int32_t b = next(a, 1);
  const int32_t c = next(b, 1);
  const uint32_t unit = rig.mover(a);
  const uint32_t near = rig.standing(b, 2);
  const uint32_t far = rig.standing(rig.at(7, 7), 2);
  record(unit).assignPath({a, b, c});
  // The set of units still to be warned. One that has been warned is taken out of it, which is why
  // the second tick raises nothing; the far one stays in it for later.
  record(unit).warnEntities = {near, far};
  tick(unit);
  tick(unit);
  EXPECT_EQ(rig.raisedOf(ev::CollisionWarning),
            (std::vector<Raised>{{ev::CollisionWarning, {unit, near}, ""}}));
  EXPECT_EQ(record(unit).warnEntities, (std::set<uint32_t>{far}));
}

TEST_F(PathMove, APassedTurnBackTestSendsTheUnitBackToTheNearestFreeHex)
{
  struct Case
  {
    const char* name;
    uint32_t hisSide;
    bool leader;
    // The new path is the old one read backwards from its end, up to the first hex that is free.
    // With 2 blocked it runs 3, 2, 1; when just a leader stands on 2 it ends there, as 3, 2.
    std::vector<int32_t> expected; // indexes into the path
  };
  const Case cases[] = {
      {"blocked by a unit", 2, false, {3, 2, 1}},
      {"a leader does not block", 2, true, {3, 2}},
      {"a friend blocks as well", 1, false, {3, 2, 1}},
  };
  for (const Case& c : cases)
  {
    // Four hexes in a row, 0 to 3. The unit stands on 1 with the blocker ahead on 2, and its order
    // leads to 3.
    std::vector<int32_t> path{rig.at(1, 2)};
    for (int i = 0; i < 3; ++i)
    {
      path.push_back(next(path.back(), 1));
    }
    const uint32_t unit = rig.mover(path[1]);
    // Needed because turning back marks the unit as having attacked this turn, and that mark is
    // kept in this component.
    rig.rules.add<components::CloseWeaponComponent>(unit);
    const uint32_t blocker = rig.standing(path[2], c.hisSide, 3, c.leader);
    rig.tree(unit).order = std::make_shared<orders::MoveOrder>(unit, path[3]);
    record(unit).assignPath(path);
    record(unit).overAllowance = true;
    // The tick makes the move this node's own; without it the node would have no reason to answer
    // the event.
    tick(unit);
    // The event carries the unit, whether the test was passed and its kind; a kind of 1 is the
    // test for turning back.
    action.handleEvent(std::make_unique<scripting::EventDataUII>(ev::LeadershipTest, unit, 1, 1).get(),
                       rig.tree(unit), rig.context, unit);
    std::vector<int32_t> expected;
    for (int32_t index : c.expected)
    {
      expected.push_back(path[static_cast<size_t>(index)]);
    }
    ASSERT_NE(record(unit).path, nullptr) << c.name;
    EXPECT_EQ(*record(unit).path, expected) << c.name;
    EXPECT_NE(record(unit).curve, nullptr) << c.name;
    EXPECT_FALSE(record(unit).arrived) << c.name;
    // The way back starts afresh: the curve is rebuilt, the mark for exceeding the allowance is
    // cleared and the order that led forward is gone.
    EXPECT_FALSE(record(unit).overAllowance) << c.name;
    EXPECT_EQ(rig.tree(unit).order, nullptr) << c.name;
    EXPECT_TRUE(rig.get<components::CloseWeaponComponent>(unit, components::CloseWeapon)->attackedThisTurn);
    // The cases use the same hexes, so a blocker left behind would also block the next one.
    rig.rules.store.destroyEntity(blocker, systems::RemovalReason::Removed);
    rig.rules.store.destroyEntity(unit, systems::RemovalReason::Removed);
  }
}

TEST_F(PathMove, OtherLeadershipTestsOrAnotherNodesMoveLeaveThePathAlone)
{
  const int32_t a = rig.at(1, 2);
  const int32_t b = next(a, 1);
  const uint32_t unit = rig.mover(a);
  record(unit).assignPath({a, b});
  tick(unit);
  struct Case
  {
    uint32_t entity;
    int32_t passed;
    int32_t kind;
    const PathMoveAction* node;
  };
  const PathMoveAction other{8, false, *rig.rules.mod, rig.blueprints, &rig.replay, nullptr};
  // One thing is wrong at a time: the kind of test, the result, the unit, and last the node, whose
  // id is not that of the node that started the move. In none of them may the path change.
  for (const Case& c : {Case{unit, 1, 0, &action}, Case{unit, 0, 1, &action}, Case{unit + 1, 1, 1, &action},
                        Case{unit, 1, 1, &other}})
  {
    c.node->handleEvent(
        std::make_unique<scripting::EventDataUII>(ev::LeadershipTest, c.entity, c.passed, c.kind).get(),
        rig.tree(unit), rig.context, unit);
    ASSERT_NE(record(unit).path, nullptr);
    EXPECT_EQ(*record(unit).path, (std::vector<int32_t>{a, b})) << c.passed << c.kind;
  }
}

// Adds minefields, which are entities in a hex whose close weapon is marked as a minefield.
class MinefieldPathMove : public PathMove
{
protected:
  // Parses and returns the document in one call, so that the weapon can be built from it in a
  // member initialiser.
  static const rapidjson::Value& minefieldFile(rapidjson::Document& document)
  {
    document.Parse(R"({"minefield": 1})");
    return document;
  }
  uint32_t minefield(int32_t hex)
  {
    const uint32_t id = rig.rules.entityInHex(hex);
    rig.rules.add<components::CloseWeaponComponent>(id).spec = &mines;
    return id;
  }
  // Must be declared before the weapon, as members are constructed in this order and the weapon is
  // built from the parsed document.
  rapidjson::Document document;
  staticmodel::CloseWeaponSpec mines{minefieldFile(document), "mines", "", "mines"};
};

TEST_F(MinefieldPathMove, EnteringAMinefieldSetsItOffAndAMinesweeperClearsIt)
{
  for (const bool sweeper : {false, true})
  {
    const PathMoveAction node{3, sweeper, *rig.rules.mod, rig.blueprints, &rig.replay, nullptr};
    const int32_t a = rig.at(2, 2);
    const int32_t b = next(a, 1);
    const uint32_t field = minefield(b);
    const uint32_t unit = rig.mover(a);
    // Ticked once outside the field, so that the move to b is seen as entering it.
    tick(unit, node);
    rig.place(unit, rig.centre(b));
    rig.clearQueues();
    tick(unit, node);
    // A minesweeper sets the field off as well; the difference comes after that, when the field is
    // gone for him and still there for other units.
    ASSERT_EQ(rig.contacts.count, 1u) << sweeper;
    EXPECT_EQ(rig.contacts.entries[0].entity, field);
    EXPECT_EQ(rig.contacts.entries[0].touched, unit);
    EXPECT_EQ(rig.contacts.entries[0].weapon, &mines);
    tick(unit, node);
    EXPECT_EQ(rig.rules.store.entityExists(field), !sweeper);
    rig.rules.store.destroyEntity(unit, systems::RemovalReason::Removed);
    // The sweeper's field has been removed by the node. The other is removed by hand, because the
    // second pass lays its own in the same hex.
    if (!sweeper)
    {
      rig.rules.store.destroyEntity(field, systems::RemovalReason::Removed);
    }
  }
}

// Uses no fixture, as the setting under test has to be given when the rig is built and differs
// from case to case.
TEST(PathMoveCapture, ALoneEnemyLeaderIsTakenOnlyWithActionPoints)
{
  struct Case
  {
    const char* name;
    bool actionPoints;
    bool guarded;
    bool taken;
  };
  for (const Case& c : {Case{"action points", true, false, true},
                        Case{"no action points", false, false, false}, Case{"guarded", true, true, false}})
  {
    ActionRig rig(c.actionPoints ? R"("actionPoints": true)" : "");
    const PathMoveAction node{3, false, *rig.rules.mod, rig.blueprints, &rig.replay, nullptr};
    const int32_t a = rig.at(2, 2);
    const int32_t b = rig.at(3, 2);
    const uint32_t unit = rig.mover(a, 1);
    const uint32_t leader = rig.mover(b, 2);
    rig.rules.add<components::QualityComponent>(leader).leader = true;
    rig.rules.add<components::MoralePointsComponent>(leader);
    if (c.guarded)
    {
      // A second unit of the leader's side in his hex that is not a leader itself. His presence is
      // the only thing that differs from the first case, and it saves the leader.
      const uint32_t guard = rig.mover(b, 2);
      rig.rules.add<components::QualityComponent>(guard);
      rig.rules.add<components::MoralePointsComponent>(guard);
    }
    // The first tick is made in the old hex and the second after the step, so that the unit is
    // seen to enter the leader's hex.
    node.tick(rig.tree(unit), rig.context, unit, 0.0f);
    rig.place(unit, rig.centre(b));
    node.tick(rig.tree(unit), rig.context, unit, 0.0f);
    EXPECT_EQ(!rig.rules.store.entityExists(leader), c.taken) << c.name;
  }
}

} // namespace

namespace
{

// A unit in line or column that crosses a fence into the next hex. The hex's obstruction may name the
// form it admits; crossing the fence then morphs the unit to that form, and to unformed when the hex
// names none.
TEST(PathMoveObstacle, CrossingAFenceMorphsToTheFormTheEnteredHexNames)
{
  using components::MorphTo;
  using components::NapoleonicFormation;
  struct Case
  {
    const char* name;
    const char* blueprint;
    MorphTo hexForm; // Standard: no obstruction in the entered hex
    NapoleonicFormation after;
  };
  // A form that the hex names is kept, so line stays line and column stays column. With no
  // obstruction there the same units become unformed by crossing the fence.
  const Case cases[] = {
      {"line, nothing named", "line", MorphTo::Standard, NapoleonicFormation::Unformed},
      {"column, nothing named", "column", MorphTo::Standard, NapoleonicFormation::Unformed},
      {"column into a hex that keeps columns", "column", MorphTo::Column, NapoleonicFormation::Column},
      {"line into a hex that keeps lines", "line", MorphTo::Line, NapoleonicFormation::Line},
  };
  constexpr int32_t kFence = 6;
  constexpr int32_t kEast = 1;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ActionRig rig;
    std::vector<rulestest::HexValues> hexes(64);
    const int32_t from = rig.at(2, 2);
    // The fence belongs to the side of the hex being left; the hex being entered has just the
    // obstruction, if any.
    hexes[static_cast<std::size_t>(from)].sides = rulestest::sideText({{kEast, kFence}});
    rig.makeWorld(8, 8, hexes);
    const int32_t to = rig.rules.world->hexAt(from)->getNeighbour(kEast)->getIndex();
    // The three blueprints name one another in a ring: line leads to column, column to unformed
    // and unformed back to line. Unformed is thus one step away for a column and two for a line.
    rig.blueprint("line",
                  R"("ndef": {"tt": "Infantry", "f": "Line"}, "ma": {"b": "column", "mt": "Formation"},
                             "hp": {"c": 9, "f": 9}, "mp": {"c": 5, "f": 5})");
    rig.blueprint("column",
                  R"("ndef": {"tt": "Infantry", "f": "Column"}, "ma": {"b": "unformed", "mt": "Formation"},
                               "hp": {"c": 9, "f": 9}, "mp": {"c": 5, "f": 5})");
    rig.blueprint("unformed",
                  R"("ndef": {"tt": "Infantry", "f": "Unformed"}, "ma": {"b": "line", "mt": "Formation"},
                                 "hp": {"c": 9, "f": 9}, "mp": {"c": 5, "f": 5})");
    const uint32_t unit = rig.mover(from);
    // Gives the moving unit the components of the blueprint, cloned so that it does not share the
    // blueprint's own. The blueprint is then recorded as well, so that the unit's current form is
    // known when it has to change.
    for (const auto& [type, model] : rig.find(c.blueprint)->components())
    {
      rig.rules.store.addComponent(model->clone(), unit);
    }
    rig.rules.store.setBlueprint(unit, rig.find(c.blueprint));
    if (c.hexForm != MorphTo::Standard)
    {
      // The form is named by an entity that stands in the hex, not by the hex itself.
      const uint32_t bridge = rig.rules.entityInHex(to);
      rig.rules.add<components::ObstructionComponent>(bridge).firstMorphTo = c.hexForm;
    }

    const PathMoveAction node{3, false, *rig.rules.mod, rig.blueprints, &rig.replay, nullptr};
    node.tick(rig.tree(unit), rig.context, unit, 0.0f);
    rig.place(unit, rig.centre(to));
    node.tick(rig.tree(unit), rig.context, unit, 0.0f);
    EXPECT_EQ(rig.get<components::NapoleonicDefenceComponent>(unit, components::NapoleonicDefence)->formation,
              c.after);
  }
}

// Only a unit of another side can be taken: a leader that belongs to no side is nobody's enemy.
TEST(PathMoveCapture, ALeaderWithoutASideIsNotTaken)
{
  ActionRig rig(R"("actionPoints": true)");
  const PathMoveAction node{3, false, *rig.rules.mod, rig.blueprints, &rig.replay, nullptr};
  const int32_t a = rig.at(2, 2);
  const int32_t b = rig.at(3, 2);
  const uint32_t unit = rig.mover(a, 1);
  const uint32_t leader = rig.mover(b, 2);
  // Everything else is as in the case above in which the leader is taken, so his missing side
  // alone accounts for his being left.
  rig.rules.store.removeComponent(leader, components::Allegiance);
  rig.rules.add<components::QualityComponent>(leader).leader = true;
  rig.rules.add<components::MoralePointsComponent>(leader);
  node.tick(rig.tree(unit), rig.context, unit, 0.0f);
  rig.place(unit, rig.centre(b));
  node.tick(rig.tree(unit), rig.context, unit, 0.0f);
  EXPECT_TRUE(rig.rules.store.entityExists(leader));
}

} // namespace

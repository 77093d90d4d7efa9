#include "game/scripting/EventData.h"
#include "tests/game/systems/MotionRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace motiontest
{
namespace
{

std::vector<uint32_t> listed(systems::EntityIdList& list)
{
  std::vector<uint32_t> ids(list.begin(), list.end());
  list.count = 0;
  return ids;
}

// One step of the move system alone, so that the lists it leaves for the link and sound systems can
// be read.
void moveOnce(MotionRig& rig)
{
  rig.move.update(false, DT);
}

TEST(MoveSystem, TurnRatesFollowTheModelTheFactorTheSpeedAndFastMode)
{
  struct Case
  {
    const char* what;
    const char* model;
    MovementAbilityType kind;
    float factor;
    float speed; // planar speed before the turn (maximum speed 1)
    bool fast;
    float turnTo; // radians, from north (pi/2)
    float expected;
  } cases[] = {
      // 12 standing frames: 3 x 2 pi / 12 = pi/2 per unit, pi/12 per step.
      {"standing, factor 1", "walker", MovementAbilityType::Land, 1.0f, 0.0f, false, 0.0f, PI / 2 - PI / 12},
      {"standing, factor 2", "walker", MovementAbilityType::Land, 2.0f, 0.0f, false, 0.0f, PI / 2 - PI / 6},
      {"turning left", "walker", MovementAbilityType::Land, 1.0f, 0.0f, false, PI, PI / 2 + PI / 12},
      {"6 standing frames turn twice as fast", "blocky", MovementAbilityType::Land, 1.0f, 0.0f, false, 0.0f,
       PI / 2 - PI / 6},
      {"no model standing frames: pi/6 per unit", "mounted-none", MovementAbilityType::Land, 1.0f, 0.0f,
       false, 0.0f, PI / 2 - PI / 36},
      {"slow mover keeps the factor", "walker", MovementAbilityType::Land, 2.0f, 0.5f, false, 0.0f,
       PI / 2 - PI / 6},
      // Ten times pi/12 overshoots the right angle: the turn completes.
      {"fast mover turns ten times the unscaled step", "walker", MovementAbilityType::Land, 0.1f, 0.6f, false,
       0.0f, 0.0f},
      {"aircraft ignore the factor", "walker", MovementAbilityType::Air, 3.0f, 0.0f, false, 0.0f,
       PI / 2 - PI / 12},
      {"aircraft ignore their speed", "walker", MovementAbilityType::Air, 1.0f, 0.9f, false, 0.0f,
       PI / 2 - PI / 12},
      {"fast mode turns at once", "walker", MovementAbilityType::Land, 1.0f, 0.0f, true, -PI / 2, -PI / 2},
      {"a small turn completes", "walker", MovementAbilityType::Land, 1.0f, 0.0f, false, PI / 2 - 0.1f,
       PI / 2 - 0.1f},
  };
  for (const Case& c : cases)
  {
    MotionRig rig;
    const std::string model = c.model;
    const uint32_t id = rig.unit(9, c.kind, 1.0f, 2.0f, model == "mounted-none" ? "" : model);
    if (model == "mounted-none")
    {
      rig.rules.add<components::ModelDrawComponent>(id); // drawn, but without a model resource
    }
    rig.load();
    rig.motion(id).velocity = {0.0f, c.speed, 0.0f};
    rig.speed.setFastMode(c.fast);
    rig.turn(id, headingOf(c.turnTo), c.factor);
    moveOnce(rig);
    EXPECT_NEAR(angleOf(rig.facing(id)), c.expected, 1e-5f) << c.what;
    // The planar velocity swings round with the facing, its speed kept.
    const engine::Vector3F& v = rig.motion(id).velocity;
    EXPECT_NEAR(v.x, rig.facing(id).x * c.speed, 1e-6f) << c.what;
    EXPECT_NEAR(v.y, rig.facing(id).y * c.speed, 1e-6f) << c.what;
    EXPECT_EQ(listed(rig.move.turned()), std::vector<uint32_t>{id}) << c.what;
    EXPECT_TRUE(rig.links.isActive(id)) << c.what;
  }
}

TEST(MoveSystem, ATurnRequestWithoutADirectionIsSkippedAndLongDirectionsCountAsUnitOnes)
{
  MotionRig rig;
  const uint32_t id = rig.unit(9);
  rig.load();
  rig.turn(id, {0.0f, 0.0f});
  moveOnce(rig);
  EXPECT_EQ(rig.facing(id).x, 0.0f);
  EXPECT_EQ(rig.facing(id).y, 1.0f);
  EXPECT_TRUE(listed(rig.move.turned()).empty());
  // A request of length 5 a little to the right: the facing arrives as a unit vector.
  rig.turn(id, {0.5f, 4.97494f});
  moveOnce(rig);
  EXPECT_NEAR(rig.facing(id).x, 0.1f, 1e-5f);
  EXPECT_NEAR(std::hypot(rig.facing(id).x, rig.facing(id).y), 1.0f, 1e-6f);
}

TEST(MoveSystem, AFormationWheelIsAnnouncedOncePerTurnOfMoreThanARightAngle)
{
  MotionRig rig;
  const uint32_t id = rig.unit(9);
  rig.link(id, {}, &rig.layout({{-0.1f, 0.0f}, {0.1f, 0.0f}}));
  rig.load();
  const auto announced = [&]
  {
    std::vector<std::pair<uint32_t, float>> out;
    for (const systems::FormationTurn& turn : rig.move.formationTurns())
    {
      out.emplace_back(turn.entity, std::atan2(turn.y, turn.x));
    }
    rig.move.formationTurns().count = 0;
    return out;
  };
  rig.turn(id, headingOf(-PI / 2)); // about face: 180 degrees
  moveOnce(rig);
  const auto first = announced();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].first, id);
  EXPECT_NEAR(first[0].second, -PI / 2, 1e-6f);
  // Still more than a right angle away: the wheel is under way, not announced again.
  rig.turn(id, headingOf(-PI / 2));
  moveOnce(rig);
  EXPECT_TRUE(announced().empty());
  // A turn within a right angle ends the wheel; the next big turn is a new one.
  rig.turn(id, headingOf(angleOf(rig.facing(id)) - 0.2f));
  moveOnce(rig);
  EXPECT_TRUE(announced().empty());
  rig.turn(id, headingOf(angleOf(rig.facing(id)) + 2.0f));
  moveOnce(rig);
  EXPECT_EQ(announced().size(), 1u);

  // A unit without a formation layout never wheels.
  const uint32_t plain = rig.unit(20);
  rig.turn(plain, headingOf(-PI / 2));
  moveOnce(rig);
  EXPECT_TRUE(announced().empty());
}

TEST(MoveSystem, SpeedRequestsAccelerateWithinTheLimitsAndFillTheStartedAndStoppedLists)
{
  MotionRig rig;
  const uint32_t id = rig.unit(27, MovementAbilityType::Land, 1.0f, 0.6f);
  rig.load();
  const float y0 = rig.position(id).y;
  rig.speedUp(id, 1.0f);
  moveOnce(rig);
  // Inside the map the request sets an acceleration, limited to 0.6 per unit of time.
  EXPECT_NEAR(rig.motion(id).velocity.y, 0.6f * DT, 1e-6f);
  EXPECT_NEAR(rig.position(id).y, y0 + 0.6f * DT * DT, 1e-6f);
  EXPECT_EQ(listed(rig.move.startedMoving()), std::vector<uint32_t>{id});
  // Without new requests the acceleration stays, until the maximum speed holds the unit back.
  for (int i = 0; i < 14; ++i)
  {
    moveOnce(rig);
  }
  EXPECT_NEAR(rig.motion(id).velocity.y, 1.0f, 1e-5f);
  EXPECT_TRUE(listed(rig.move.startedMoving()).empty());

  // Stopping decelerates by at most 0.6 per unit of time and reports the stop once.
  int steps = 0;
  while (rig.motion(id).velocity.y > 0.0f && steps < 100)
  {
    rig.speedUp(id, 0.0f);
    moveOnce(rig);
    ++steps;
    EXPECT_TRUE(rig.move.stoppedMoving().count == 0 || rig.motion(id).velocity.y == 0.0f);
  }
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(listed(rig.move.stoppedMoving()), std::vector<uint32_t>{id});
  rig.speedUp(id, 0.0f);
  moveOnce(rig);
  EXPECT_TRUE(listed(rig.move.stoppedMoving()).empty());
}

TEST(MoveSystem, OutsideTheMapASpeedIsTakenAtOnce)
{
  MotionRig rig;
  const uint32_t id = rig.unit(0, MovementAbilityType::Air, 2.0f, 0.1f, "walker", 2.0f);
  rig.load();
  rig.position(id) = {-3.0f, -3.0f, 2.0f};
  rig.facing(id) = {1.0f, 0.0f};
  rig.motion(id).acceleration = {0.3f, 0.3f, 0.0f};
  rig.speedUp(id, 5.0f); // above the maximum: 2
  moveOnce(rig);
  EXPECT_EQ(rig.motion(id).velocity.x, 2.0f);
  EXPECT_EQ(rig.motion(id).velocity.y, 0.0f);
  EXPECT_EQ(rig.motion(id).acceleration.x, 0.0f);
  EXPECT_EQ(listed(rig.move.startedMoving()), std::vector<uint32_t>{id});
  rig.speedUp(id, 0.0f);
  rig.motion(id).acceleration = {0.0f, 0.0f, 0.0f};
  moveOnce(rig);
  EXPECT_EQ(rig.motion(id).velocity.x, 0.0f);
  EXPECT_EQ(listed(rig.move.stoppedMoving()), std::vector<uint32_t>{id});
}

TEST(MoveSystem, FastModeLetsEveryUnitReachSpeedTwentyAtAccelerationFive)
{
  MotionRig rig(7, 40, 8);
  const uint32_t id = rig.unit(9, MovementAbilityType::Land, 0.5f, 0.1f);
  rig.load();
  rig.speed.setFastMode(true);
  rig.turn(id, {1.0f, 0.0f});
  rig.speedUp(id, 100.0f);
  moveOnce(rig);
  EXPECT_EQ(rig.facing(id).x, 1.0f);
  EXPECT_NEAR(rig.motion(id).velocity.x, 5.0f * DT, 1e-5f);
  for (int i = 0; i < 30; ++i)
  {
    rig.speedUp(id, 100.0f);
    moveOnce(rig);
  }
  EXPECT_NEAR(rig.motion(id).velocity.x, 20.0f, 1e-4f);
  // Back to normal the unit's own limit holds again.
  rig.speed.setFastMode(false);
  moveOnce(rig);
  EXPECT_NEAR(rig.motion(id).velocity.x, 0.5f, 1e-5f);
}

// A unit whose own acceleration limit is above fast mode's keeps it: its moves plan their braking
// on it, and held to fast mode's lower limit it would run on past its end.
TEST(MoveSystem, FastModeNeverBrakesAUnitLessThanItsOwnLimit)
{
  MotionRig rig(7, 40, 8);
  const uint32_t id = rig.unit(9, MovementAbilityType::Land, 6.0f, 16.0f);
  rig.load();
  rig.speed.setFastMode(true);
  rig.turn(id, {1.0f, 0.0f});
  rig.speedUp(id, 100.0f);
  moveOnce(rig);
  EXPECT_NEAR(rig.motion(id).velocity.x, 16.0f * DT, 1e-4f);
  rig.motion(id).velocity = {10.0f, 0.0f, 0.0f};
  rig.speedUp(id, 0.0f);
  moveOnce(rig);
  EXPECT_NEAR(rig.motion(id).velocity.x, 10.0f - 16.0f * DT, 1e-4f);
}

TEST(MoveSystem, ClimbsAreLimitedToTheMaximumSpeedAndDriftsPushAlongTheirDirection)
{
  MotionRig rig;
  const uint32_t id = rig.unit(9, MovementAbilityType::Air, 1.0f, 100.0f, "walker", 3.0f);
  rig.load();
  rig.trees.climbRequests().push({id, 4.0f});
  moveOnce(rig);
  EXPECT_NEAR(rig.motion(id).acceleration.z, 1.0f / DT, 1e-3f);
  EXPECT_NEAR(rig.motion(id).velocity.z, 1.0f, 1e-5f);
  rig.trees.climbRequests().push({id, 1.0f + 1e-8f});
  moveOnce(rig);
  EXPECT_EQ(rig.motion(id).acceleration.z, 0.0f); // a change below 1e-6 is none

  MotionRig drifting;
  const uint32_t boat = drifting.unit(9, MovementAbilityType::Sea, 0.5f, 100.0f);
  drifting.load();
  drifting.trees.driftRequests().push({boat, 3.0f, 4.0f}); // length 5, capped at 0.5
  moveOnce(drifting);
  EXPECT_NEAR(drifting.motion(boat).velocity.x, 0.3f, 1e-5f);
  EXPECT_NEAR(drifting.motion(boat).velocity.y, 0.4f, 1e-5f);
  drifting.trees.driftRequests().push({boat, 0.0f, 0.0f});
  moveOnce(drifting);
  EXPECT_EQ(drifting.motion(boat).acceleration.x, 0.0f);
}

// A hill of elevation 2 in the middle of a row of flat hexes.
std::vector<rulestest::HexValues> hill()
{
  std::vector<rulestest::HexValues> values(64);
  values[3 + 8 * 3].elevation = 2;
  values[4 + 8 * 3].elevation = 2;
  return values;
}

TEST(MoveSystem, LandUnitsFollowTheGroundAndAircraftNeverGoBelowIt)
{
  MotionRig rig(7, 8, 8, hill());
  const uint32_t walker = rig.unit(1 + 8 * 3, MovementAbilityType::Land, 1.0f, 100.0f, "walker", 5.0f);
  const uint32_t plane = rig.unit(1 + 8 * 2, MovementAbilityType::Air, 1.0f, 100.0f, "walker", 0.05f);
  rig.load();
  // Set up on the ground.
  EXPECT_EQ(rig.position(walker).z, rig.ground(rig.position(walker).x, rig.position(walker).y));
  rig.turn(walker, {1.0f, 0.0f});
  rig.turn(plane, {1.0f, 0.0f});
  rig.speed.setFastMode(true);
  moveOnce(rig);
  rig.speed.setFastMode(false);
  float highest = 0.0f;
  for (int i = 0; i < 24; ++i)
  {
    rig.speedUp(walker, 1.0f);
    rig.speedUp(plane, 1.0f);
    rig.trees.climbRequests().push({plane, -1.0f});
    moveOnce(rig);
    const engine::Vector3F& w = rig.position(walker);
    EXPECT_EQ(w.z, rig.ground(w.x, w.y));
    highest = std::max(highest, w.z);
    const engine::Vector3F& p = rig.position(plane);
    EXPECT_GE(p.z, rig.ground(p.x, p.y));
    EXPECT_GE(rig.motion(plane).velocity.z, 0.0f);
  }
  EXPECT_GT(highest, 1.0f); // the walker went over the hill
  // The walk is counted for the walk animation.
  EXPECT_NEAR(rig.draw(walker)->travelledDistance,
              rig.position(walker).x - rig.rules.world->gridGeometry().hexCentre(1 + 8 * 3).x, 0.05f);
}

TEST(MoveSystem, IdleAircraftHoverAroundCruiseHeightUnlessActing)
{
  const auto hovering = [](uint32_t seed, bool acting)
  {
    MotionRig rig(seed);
    const uint32_t id = rig.unit(9, MovementAbilityType::Air, 1.0f, 1.0f, "walker", 1.1f);
    rig.rules.get<components::MobilityComponent>(id, components::Mobility)->flightIdle = true;
    rig.load();
    if (acting)
    {
      rig.turnCounter->actingEntities.insert(id);
    }
    std::vector<float> heights;
    for (int i = 0; i < 110; ++i)
    {
      moveOnce(rig);
      heights.push_back(rig.position(id).z - rig.ground(rig.position(id).x, rig.position(id).y));
    }
    return heights;
  };
  const std::vector<float> heights = hovering(7, false);
  for (float h : heights)
  {
    EXPECT_GE(h, 1.0f - 1e-5f);
    EXPECT_LE(h, 1.2f + 1e-5f);
  }
  EXPECT_GT(*std::max_element(heights.begin(), heights.end()), 1.19f);
  EXPECT_LT(*std::min_element(heights.begin(), heights.end()), 1.01f);
  // One bob takes 18 units of time: 108 steps.
  EXPECT_NEAR(heights[108], heights[0], 1e-3f);
  // The phase comes from the seeded source: the same seed bobs alike, another seed differently.
  EXPECT_EQ(hovering(7, false), heights);
  EXPECT_NE(hovering(8, false)[0], heights[0]);
  // An aircraft that is acting holds its height.
  for (float h : hovering(7, true))
  {
    EXPECT_FLOAT_EQ(h, 1.1f);
  }
}

TEST(MoveSystem, AnAircraftThatStopsJoinsTheHoverWithoutAJump)
{
  MotionRig rig;
  const uint32_t id = rig.unit(9, MovementAbilityType::Air, 1.0f, 1.0f, "walker", 1.17f);
  rig.rules.get<components::MobilityComponent>(id, components::Mobility)->flightIdle = true;
  rig.load();
  rig.turnCounter->actingEntities.insert(id);
  moveOnce(rig);
  EXPECT_FLOAT_EQ(rig.position(id).z, 1.17f);
  rig.turnCounter->actingEntities.clear();
  moveOnce(rig);
  // The nearest height on the hover curve, found in phase steps of 0.1.
  EXPECT_NEAR(rig.position(id).z, 1.17f, 0.004f);
}

TEST(MoveSystem, SpawnedUnitsArePutOnTheGroundAndGroupsHandedToTheLinks)
{
  MotionRig rig(7, 8, 8, hill());
  rig.load();
  const uint32_t id = rig.unit(3 + 8 * 3, MovementAbilityType::Land, 1.0f, 1.0f, "walker", 9.0f);
  rig.link(id, {}, nullptr);
  rig.events.raise(scripting::EventDataUU(scripting::events::EntitySpawned, id, 0));
  EXPECT_EQ(rig.position(id).z, rig.ground(rig.position(id).x, rig.position(id).y));
  EXPECT_GT(rig.position(id).z, 1.0f);
  EXPECT_TRUE(rig.links.isActive(id));
}

TEST(MoveSystem, MemberFacingsTurnAtTheModelsRate)
{
  MotionRig rig;
  const uint32_t parent = rig.unit(9, MovementAbilityType::Land, 1.0f, 1.0f, "");
  const uint32_t a = rig.figure({0.0f, 0.0f, 0.0f}, "walker");
  const uint32_t b = rig.figure({0.0f, 0.0f, 0.0f}, "walker");
  components::ChildLinksComponent& links = rig.link(parent, {a, b}, nullptr);
  rig.load();
  rig.trees.facingRequests().push({parent, 1, 1.0f, 0.0f});
  rig.trees.facingRequests().push({parent, -1, 1.0f, 0.0f}); // skipped
  rig.trees.facingRequests().push({parent, 5, 1.0f, 0.0f});  // no such member
  moveOnce(rig);
  // The parent has no model: the first part's model (12 frames) turns the member by pi/12 per step.
  EXPECT_NEAR(std::atan2(links.links[1].f[1], links.links[1].f[0]), PI / 2 - PI / 12, 1e-5f);
  EXPECT_EQ(links.links[0].f[1], 1.0f);
  EXPECT_EQ(listed(rig.move.membersTurned()), std::vector<uint32_t>{b});
  EXPECT_TRUE(rig.links.isActive(parent));
}

} // namespace
} // namespace motiontest

namespace
{

using gamerules::MovementAbilityType;
using motiontest::MotionRig;

// How near its hex's centre a unit at rest stands.
constexpr float ON_CENTRE = 1e-3f;

// A unit walking a path through its tree, with the move system carrying out its requests.
struct PathWalk
{
  // On the rig's map of eight by eight hexes, raised as the values give.
  explicit PathWalk(float maxSpeed, float maxAcceleration, const std::vector<rulestest::HexValues>& map = {})
      : rig(7, 8, 8, map)
  {
    rig.rules.bundle.write("data/behaviours/walk.json", R"({"root": {"type": "PathMove"}})");
    unit = rig.unit(rig.rules.at(2, 2), MovementAbilityType::Land, maxSpeed, maxAcceleration);
    rig.rules.add<components::BehaviourTreeComponent>(unit).tree = rig.library.tree("walk");
    rig.events.subscribe(scripting::events::MoveCompleted, this, [this] { ++completed; });
    rig.load();
  }
  ~PathWalk() { rig.events.unsubscribe(scripting::events::MoveCompleted, this); }
  behaviours::PathMoveActionData& record()
  {
    return behaviours::pathMoveRecordOf(
        *rig.rules.get<components::BehaviourTreeComponent>(unit, components::BehaviourTree));
  }
  engine::Vector2F centre(int32_t hex) const { return rig.rules.world->gridGeometry().hexCentre(hex); }
  // Steps until the move has completed, at most the given number; the steps taken.
  int32_t walk(int32_t most)
  {
    int32_t steps = 0;
    while (completed == 0 && steps < most)
    {
      rig.step();
      ++steps;
    }
    return steps;
  }

  MotionRig rig;
  uint32_t unit = 0;
  int completed = 0;
};

TEST(PathWalk, AQuickUnitComesToRestAtTheEndOfItsPathInsteadOfCirclingIt)
{
  // Starting points short of the last hex's centre, slightly off the line, with the acceleration of
  // the sample's foot: a whole step at the speed to stop from would carry the unit past the centre
  // and as far beyond, and it would swing across it for ever.
  struct Case
  {
    float shortBy;
    float aside;
  };
  for (const Case c : {Case{0.25f, 0.0f}, Case{0.22f, 0.01f}, Case{1.0f, 0.05f}})
  {
    PathWalk walk(4.0f, 16.0f);
    const int32_t from = walk.rig.rules.at(2, 2);
    const int32_t to = walk.rig.rules.world->hexAt(from)->getNeighbour(1)->getIndex();
    const engine::Vector2F a = walk.centre(from);
    const engine::Vector2F b = walk.centre(to);
    const engine::Vector2F along = engine::Vector2F(b.x - a.x, b.y - a.y).unitCopy();
    walk.rig.position(walk.unit) = engine::Vector3F(b.x - along.x * c.shortBy - along.y * c.aside,
                                                    b.y - along.y * c.shortBy + along.x * c.aside, 0.0f);
    walk.rig.facing(walk.unit) = along;
    walk.record().assignPath({from, to});

    const int32_t steps = walk.walk(200);
    EXPECT_EQ(walk.completed, 1) << c.shortBy << " after " << steps << " steps";
    const engine::Vector3F& at = walk.rig.position(walk.unit);
    EXPECT_LT(engine::Vector2F(at.x, at.y).distanceBetween(b), ON_CENTRE) << c.shortBy;
    EXPECT_LT(steps, 20) << c.shortBy;
  }
}

// A unit walking its path comes to rest on the centre of the path's last hex, and never goes past it
// on the way: in whole steps of the move system it slows down in time for the centre, whatever its
// pace, the length of the way, a bend in it or a climb at its end. (A unit that reached the centre at
// speed could shed only one step's braking and came to rest a quarter of a hex beyond.)
TEST(PathWalk, AUnitComesToRestOnItsLastHexsCentreWithoutPassingIt)
{
  struct Case
  {
    const char* name;
    float maxSpeed;
    float maxAcceleration;
    // Directions (hex sides) of the steps from hex (1, 2), one per hex of the way.
    std::vector<int32_t> steps;
    // The last hex stands two levels above the rest of the map.
    bool raisedEnd;
  };
  // The sample's units: top speed 1.67 and acceleration 4 over a ground scale of 0.25.
  const Case cases[] = {
      {"the sample's pace, one hex", 6.6666665f, 16.0f, {1}, false},
      {"the sample's pace, one hex up onto raised ground", 6.6666665f, 16.0f, {1}, true},
      {"the sample's pace, three hexes in a row", 6.6666665f, 16.0f, {1, 1, 1}, false},
      {"the sample's pace, round a bend onto raised ground", 6.6666665f, 16.0f, {1, 1, 2}, true},
      {"a slow start, three hexes", 1.0f, 2.0f, {1, 1, 1}, false},
      {"a sharp start and a low top speed, two hexes", 1.0f, 20.0f, {1, 1}, false},
      {"fast, five hexes", 20.0f, 5.0f, {1, 1, 1, 1, 1}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    constexpr int32_t COLUMNS = 8;
    std::vector<int32_t> hexes{1 + 2 * COLUMNS};
    {
      MotionRig plan;
      for (const int32_t side : c.steps)
      {
        hexes.push_back(plan.rules.world->hexAt(hexes.back())->getNeighbour(side)->getIndex());
      }
    }
    std::vector<rulestest::HexValues> map(COLUMNS * 8);
    if (c.raisedEnd)
    {
      map[static_cast<size_t>(hexes.back())].elevation = 2;
    }
    PathWalk walk(c.maxSpeed, c.maxAcceleration, map);
    walk.rig.position(walk.unit) =
        engine::Vector3F(walk.centre(hexes.front()).x, walk.centre(hexes.front()).y, 0.0f);
    const engine::Vector2F first = walk.centre(hexes[1]);
    const engine::Vector2F start = walk.centre(hexes[0]);
    walk.rig.facing(walk.unit) = engine::Vector2F(first.x - start.x, first.y - start.y).unitCopy();
    walk.record().assignPath(hexes);

    const engine::Vector2F end = walk.centre(hexes.back());
    const engine::Vector2F before = walk.centre(hexes[hexes.size() - 2]);
    const engine::Vector2F approach = engine::Vector2F(end.x - before.x, end.y - before.y).unitCopy();
    float furthest = -1.0f;
    int32_t steps = 0;
    while (walk.completed == 0 && steps < 400)
    {
      walk.rig.step();
      ++steps;
      const engine::Vector3F& at = walk.rig.position(walk.unit);
      furthest = std::max(furthest, (at.x - end.x) * approach.x + (at.y - end.y) * approach.y);
    }
    ASSERT_EQ(walk.completed, 1) << "after " << steps << " steps";
    const engine::Vector3F& at = walk.rig.position(walk.unit);
    EXPECT_LT(engine::Vector2F(at.x, at.y).distanceBetween(end), ON_CENTRE)
        << "at (" << at.x << ", " << at.y << ") for (" << end.x << ", " << end.y << ")";
    EXPECT_LT(furthest, ON_CENTRE) << "went past the centre";
    EXPECT_NEAR(at.z, walk.rig.ground(end.x, end.y), 1e-4f);
    const components::MoveComponent& move = walk.rig.motion(walk.unit);
    EXPECT_EQ(move.velocity.dotWith(move.velocity), 0.0f);
    EXPECT_EQ(move.acceleration.dotWith(move.acceleration), 0.0f);
  }
}

} // namespace

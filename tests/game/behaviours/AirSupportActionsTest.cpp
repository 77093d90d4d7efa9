// The aircraft actions: a bombing run's release window and the fire request it posts, turning back
// after overshooting, leaving the map and waiting for its bombs; the flight path off the map; setting
// carried units down before leaving; the fall of an immobilised aircraft and who is credited with it.

#include "game/behaviours/AirSupportActions.h"

#include "game/behaviours/PathFlyAction.h"
#include "game/components/BuffComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/ProjectileComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/orders/AttackHexOrder.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "tests/game/behaviours/ActionRig.h"
#include "tests/game/behaviours/BehaviourTestSupport.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using behaviours::NodeStatus;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace ev = scripting::events;

// Stands for no entity wherever these tests meet one: an empty slot in a transport, a cut parent
// link, a request aimed at a hex, a loss credited to nobody.
constexpr uint32_t NO_ENTITY = 0xFFFFFFFF;
constexpr float STEP = systems::STEP_LENGTH;
constexpr float PI = 3.1415927f;

std::unique_ptr<staticmodel::RangedWeaponSpec> bombSpec()
{
  // An empty attack table is enough, because the tests compare the address of this spec in a fire
  // request and do not look at its effects.
  rapidjson::Document document;
  document.Parse(R"({"projectile": "bomb", "airbomb": true, "attacks": []})");
  return std::make_unique<staticmodel::RangedWeaponSpec>(document, "bomb-250kg", true);
}

engine::Vector2F unit(float x, float y)
{
  return engine::Vector2F(x, y).unitCopy();
}

// An aircraft world in which bombs fall with g = 9.8 map units per unit of time squared.
class AircraftTest : public ::testing::Test
{
protected:
  // An aircraft at the point with the velocity, facing east.
  uint32_t aircraft(const engine::Vector3F& at, const engine::Vector3F& velocity = {})
  {
    // The unit is first put in hex 0 and then moved by hand, height included, which is why the
    // occupancy is invalidated afterwards.
    const uint32_t id = rig.mover(0);
    rig.get<components::PositionComponent>(id, components::Position)->position = at;
    rig.get<components::MoveComponent>(id, components::Move)->velocity = velocity;
    rig.rules.positions.invalidateOccupancy();
    return id;
  }
  // Writing through this reference does not refresh the occupancy. The tests use it for height
  // alone; a change of x or y goes through moveTo.
  engine::Vector3F& position(uint32_t id)
  {
    return rig.get<components::PositionComponent>(id, components::Position)->position;
  }
  void moveTo(uint32_t id, float x, float y)
  {
    // Height is left as it was, so an aircraft stays in the air when it is shifted across the map.
    position(id).x = x;
    position(id).y = y;
    rig.rules.positions.invalidateOccupancy();
  }
  engine::Vector2F mapCentre() const
  {
    // The middle of the box around the map, which the tests use as the point aircraft turn back to
    // or fly away from.
    const gamerules::HexGrid& grid = rig.rules.world->gridGeometry();
    return {(grid.lowerCorner().x + grid.upperCorner().x) / 2.0f,
            (grid.lowerCorner().y + grid.upperCorner().y) / 2.0f};
  }
  const staticmodel::World& world() const { return *rig.rules.world; }
  components::TurnCounterComponent& turnCounter()
  {
    // Made on first use and then kept. The crash tests call it before the fall starts, so the
    // component is there when the action enters the aircraft in its sets.
    if (counter == nullptr)
    {
      counter = &rig.rules.add<components::TurnCounterComponent>(rig.rules.store.createEntity());
    }
    return *counter;
  }
  const behaviours::Path* flightPath(uint32_t id)
  {
    // Null while no flight has been set. The pointer is borrowed from the record, so fetch it
    // again after a tick that may replace the path.
    return behaviours::pathFlyRecordOf(rig.tree(id)).path.get();
  }

  // The gravity given here enters the drop distance in the bombing tests, so changing it shifts
  // their release window.
  actiontest::ActionRig rig{R"("physicsgroundscale": 1, "accelerationduetogravity": 9.8)", 12, 12};
  components::TurnCounterComponent* counter = nullptr;
  testsupport::LogLines log;
};

class BombingRun : public AircraftTest
{
protected:
  // A bomber flying east at speed 1.5, 2.0 above the ground, ordered to bomb the target.
  uint32_t bomber(const engine::Vector2F& at, uint32_t target)
  {
    // Height 2.0 and speed 1.5 fix the drop at 0.958 ahead; every distance chosen in the bombing
    // tests depends on these two values.
    const uint32_t id = aircraft({at.x, at.y, 2.0f}, {1.5f, 0.0f, 0.0f});
    // The aircraft is named twice, as shooter and as firing entity, and both come back in the fire
    // request.
    rig.tree(id).order = std::make_shared<orders::RangedAttackOrder>(id, id, target, 0, *bomb);
    return id;
  }
  NodeStatus tick(uint32_t id) { return action.tick(rig.tree(id), rig.context, id, STEP); }
  const engine::Vector2F targetPoint{6.0f, 2.0f};
  uint32_t targetAt(const engine::Vector2F& point)
  {
    // A bare position is all that the run needs of its target.
    const uint32_t id = rig.rules.store.createEntity();
    rig.rules.add<components::PositionComponent>(id).position = {point.x, point.y, 0.0f};
    return id;
  }

  std::unique_ptr<staticmodel::RangedWeaponSpec> bomb = bombSpec();
  // One action serves several aircraft in a test, so what it remembers of a run must be kept per
  // unit. The rig is in the base class, so its mod is ready by now.
  behaviours::BombingRunAction action{4, *rig.rules.mod};
};

TEST_F(BombingRun, ReleasesWhenTheTargetIsAheadAtTheDistanceTheBombsTravel)
{
  // drop = sqrt(2 x 2.0 / 9.8) x 1.5 = 0.958; the window is (drop - 1.125, drop + 0.75).
  struct Case
  {
    float distance;
    float angle;
    bool releases;
  };
  // The window works out as -0.167 to 1.708, so 1.70 releases and 1.72 does not. The angle limit
  // lies between 0.17 and 0.18 radians, about ten degrees; with PI the target is straight behind.
  const Case cases[] = {{1.70f, 0.0f, true}, {1.72f, 0.0f, false}, {0.05f, 0.0f, true},
                        {1.0f, 0.17f, true}, {1.0f, 0.18f, false}, {1.0f, PI, false}};
  const uint32_t target = targetAt(targetPoint);
  for (const Case& c : cases)
  {
    // The bomber is set back from the target along the bearing while it flies along +x, so the
    // angle is how far off its nose the target lies. For PI it ends up 1.0 east of the target.
    const engine::Vector2F from(targetPoint.x - c.distance * std::cos(c.angle),
                                targetPoint.y - c.distance * std::sin(c.angle));
    // Each case has its own bomber, so a release in one cannot silence the next.
    const uint32_t id = bomber(from, target);
    // Cleared here because clearQueues at the end of the loop leaves the fires alone.
    rig.fires.clear();
    rig.turns.clear();
    EXPECT_EQ(tick(id), NodeStatus::Running);
    if (c.releases)
    {
      ASSERT_EQ(rig.fires.count, 1u) << c.distance << " " << c.angle;
      const systems::FireRequest& request = rig.fires.entries[0];
      EXPECT_EQ(request.shooter, id);
      EXPECT_EQ(request.firingEntity, id);
      EXPECT_EQ(request.weaponIndex, 0);
      EXPECT_EQ(request.targetEntity, target);
      // A target entity and a target hex exclude each other; -1 marks the hex as unused.
      EXPECT_EQ(request.targetHex, -1);
      EXPECT_EQ(request.weapon, bomb.get());
      // The order is dropped with the release, so from here on the run goes by its own memory and
      // not by the order.
      EXPECT_EQ(rig.tree(id).order, nullptr);
      // Released: it neither fires again nor steers while over the map.
      EXPECT_EQ(tick(id), NodeStatus::Running);
      EXPECT_EQ(rig.fires.count, 1u);
      EXPECT_EQ(rig.turns.count, 0u);
    }
    else
    {
      EXPECT_EQ(rig.fires.count, 0u) << c.distance << " " << c.angle;
      // Holding on to the order is what lets a later tick still release.
      EXPECT_NE(rig.tree(id).order, nullptr);
      // Steering at the target at full speed.
      ASSERT_EQ(rig.turns.count, 1u);
      // The turn request carries the bearing to the target as a direction of length one.
      EXPECT_NEAR(rig.turns.entries[0].directionX, std::cos(c.angle), 1e-5f);
      EXPECT_NEAR(rig.turns.entries[0].directionY, std::sin(c.angle), 1e-5f);
      EXPECT_EQ(rig.speeds.entries[rig.speeds.count - 1].groundSpeed, std::numeric_limits<float>::max());
    }
    rig.clearQueues();
  }
}

TEST_F(BombingRun, AFullFireQueueKeepsTheBombsAboardUntilARequestIsStored)
{
  const uint32_t target = targetAt(targetPoint);
  const uint32_t id = bomber({targetPoint.x - 1.0f, targetPoint.y}, target);
  // Fills the queue to its limit so that the next push must be refused.
  while (!rig.fires.full())
  {
    rig.fires.push({});
  }
  EXPECT_EQ(tick(id), NodeStatus::Running);
  // The order survives a refused request. Were it dropped here, the bombs would be lost without
  // having been released.
  EXPECT_NE(rig.tree(id).order, nullptr);

  // The queue drains in the step; still in the window, the run releases in the next one.
  rig.fires.clear();
  // The bomber has not moved, so the target is still 1.0 ahead and inside the window.
  EXPECT_EQ(tick(id), NodeStatus::Running);
  ASSERT_EQ(rig.fires.count, 1u);
  EXPECT_EQ(rig.fires.entries[0].targetEntity, target);
  EXPECT_EQ(rig.tree(id).order, nullptr);
}

TEST_F(BombingRun, AHexAttackAimsAtTheHexCentre)
{
  const int32_t hex = rig.at(5, 4);
  const engine::Vector2F centre = rig.centre(hex);
  const uint32_t id = aircraft({centre.x - 1.0f, centre.y, 2.0f}, {1.5f, 0.0f, 0.0f});
  rig.tree(id).order = std::make_shared<orders::AttackHexOrder>(id, hex, *bomb);
  EXPECT_EQ(tick(id), NodeStatus::Running);
  ASSERT_EQ(rig.fires.count, 1u);
  // The reverse of an attack on an entity: the hex is given and the entity is the empty value.
  EXPECT_EQ(rig.fires.entries[0].targetEntity, NO_ENTITY);
  EXPECT_EQ(rig.fires.entries[0].targetHex, hex);
  EXPECT_EQ(rig.fires.entries[0].weapon, bomb.get());
}

TEST_F(BombingRun, WithoutABombingOrderTheRunWaitsOrFails)
{
  const uint32_t target = targetAt(targetPoint);
  // At the start: a warning, and the action keeps running without a target.
  const uint32_t idle = aircraft({targetPoint.x - 1.0f, targetPoint.y, 2.0f}, {1.5f, 0.0f, 0.0f});
  // Lacking an order at the start is not a failure; the run goes on without firing or steering.
  EXPECT_EQ(tick(idle), NodeStatus::Running);
  rig.tree(idle).order = std::make_shared<behaviourtest::TestOrder>(orders::Move, idle);
  EXPECT_EQ(tick(idle), NodeStatus::Running);
  EXPECT_EQ(rig.fires.count, 0u);
  EXPECT_EQ(rig.turns.count, 0u);
  // The list is exact, so each of the two ticks logs one line and no more.
  EXPECT_THAT(
      log.warnings(),
      ElementsAre("BombingRunAction: Entity " + std::to_string(idle) + " lacks an order",
                  "BombingRunAction: Entity " + std::to_string(idle) + " had the wrong kind of order"));

  // At release time: a warning and failure.
  struct Case
  {
    std::shared_ptr<orders::Order> order;
    std::string warning;
  };
  for (const Case& c :
       {Case{nullptr, "lacks an order"},
        Case{std::make_shared<behaviourtest::TestOrder>(orders::Move, 0), "has the wrong kind of order"}})
  {
    // Starts 5.0 short of the target, well outside the window, so the run takes its target from a
    // good order before that order is exchanged.
    const uint32_t id = bomber({targetPoint.x - 5.0f, targetPoint.y}, target);
    EXPECT_EQ(tick(id), NodeStatus::Running);
    rig.tree(id).order = c.order;
    // 1.0 from the target is inside the window, so this tick tries to release and looks at the
    // order again.
    moveTo(id, targetPoint.x - 1.0f, targetPoint.y);
    EXPECT_EQ(tick(id), NodeStatus::Failed);
    // The log also holds the lines of the earlier cases, so only the newest is compared.
    EXPECT_EQ(log.warnings().back(), "BombingRunAction: Entity " + std::to_string(id) + " " + c.warning);
    EXPECT_EQ(rig.fires.count, 0u);
  }
}

TEST_F(BombingRun, AfterOverflyingTheTargetItTurnsTowardsTheCentreOnTheThirdGrowingDistance)
{
  const uint32_t target = targetAt(targetPoint);
  const uint32_t id = bomber({targetPoint.x - 3.0f, targetPoint.y}, target);
  const auto heading = [this]
  {
    // Reads the newest request, so at least one must have been posted; the count minus one would
    // wrap round on an empty queue.
    const systems::TurnRequest& turn = rig.turns.entries[rig.turns.count - 1];
    return engine::Vector2F(turn.directionX, turn.directionY);
  };
  const auto at = [&](float x)
  {
    moveTo(id, x, targetPoint.y);
    // Clearing before the tick makes sure that the heading read next comes from this tick.
    rig.turns.clear();
    EXPECT_EQ(tick(id), NodeStatus::Running);
    return heading();
  };
  at(targetPoint.x - 3.0f);
  at(targetPoint.x - 2.0f);
  // Past the target (behind it, so never in the release window), moving away three times.
  at(targetPoint.x + 1.0f);
  // The distances so far are 3, 2, 1 and 2: this is the first one that grew, and the next, 3, is
  // the second. Until the third the aircraft still steers back at the target.
  EXPECT_TRUE(at(targetPoint.x + 2.0f).nearlyEqual(unit(-1.0f, 0.0f)));
  EXPECT_TRUE(at(targetPoint.x + 3.0f).nearlyEqual(unit(-1.0f, 0.0f)));
  const engine::Vector2F centre = mapCentre();
  // The direction from the point reached, 4.0 past the target, to the middle of the map.
  const engine::Vector2F back = unit(centre.x - (targetPoint.x + 4.0f), centre.y - targetPoint.y);
  EXPECT_TRUE(at(targetPoint.x + 4.0f).nearlyEqual(back));
  // It holds that heading until it is drop + 14 / pi + 0.5 = 5.91 away (no drawn model), then heads
  // for the target again.
  EXPECT_TRUE(at(targetPoint.x + 5.8f).nearlyEqual(back));
  // 5.8 was still short of 5.91 and 6.0 is beyond it, so the target is the goal again.
  EXPECT_TRUE(at(targetPoint.x + 6.0f).nearlyEqual(unit(-1.0f, 0.0f)));
  // The distance has grown once more, from 6.0 to 7.0, and the heading still does not swing back
  // to the centre.
  EXPECT_TRUE(at(targetPoint.x + 7.0f).nearlyEqual(unit(-1.0f, 0.0f)));
}

TEST_F(BombingRun, OnceReleasedItSucceedsOffTheMapHeadingAwayWithItsBombsDown)
{
  const uint32_t target = targetAt(targetPoint);
  const uint32_t id = bomber({targetPoint.x - 1.0f, targetPoint.y}, target);
  ASSERT_EQ(tick(id), NodeStatus::Running);
  ASSERT_EQ(rig.fires.count, 1u);
  const uint32_t bombInFlight = rig.rules.store.createEntity();
  // The attacker field is what ties a falling bomb to its aircraft; while such a projectile exists
  // the run does not finish.
  rig.rules.add<components::ProjectileComponent>(bombInFlight).attacker = id;

  const gamerules::HexGrid& grid = rig.rules.world->gridGeometry();
  // Outside means beyond the map box by more than the height + 2.
  const float east = grid.upperCorner().x + 4.1f;
  struct Case
  {
    float x;
    float velocityX;
    bool projectileLanded;
    NodeStatus expected;
  };
  // The cases run in this order on one and the same aircraft. The first three each lack one
  // condition, and the success must come last because it ends the run.
  const Case cases[] = {
      {grid.upperCorner().x + 3.9f, 1.5f, false, NodeStatus::Running}, // over the edge still
      {east, -1.5f, false, NodeStatus::Running},                       // heading back
      {east, 1.5f, false, NodeStatus::Running},                        // its bomb still falls
      {east, 1.5f, true, NodeStatus::Succeeded},
  };
  for (const Case& c : cases)
  {
    moveTo(id, c.x, targetPoint.y);
    rig.get<components::MoveComponent>(id, components::Move)->velocity.x = c.velocityX;
    // Destroyed at most once; the check keeps a further landed case from removing it a second
    // time.
    if (c.projectileLanded && rig.rules.store.entityExists(bombInFlight))
    {
      rig.rules.store.destroyEntity(bombInFlight, systems::RemovalReason::Retired);
    }
    EXPECT_EQ(tick(id), c.expected) << c.x << " " << c.velocityX;
  }

  // The finished run leaves nothing behind: a new order starts a new run that bombs again.
  moveTo(id, targetPoint.x - 1.0f, targetPoint.y);
  // The last case left the speed at 1.5, so the drop is again 0.958 and a distance of 1.0 lies in
  // the window.
  rig.tree(id).order = std::make_shared<orders::RangedAttackOrder>(id, id, target, 0, *bomb);
  rig.fires.clear();
  EXPECT_EQ(tick(id), NodeStatus::Running);
  EXPECT_EQ(rig.fires.count, 1u);
}

TEST_F(BombingRun, EnteringAnotherHexIsAnnounced)
{
  const uint32_t target = targetAt(targetPoint);
  // Two neighbouring hexes of one row, so the move below crosses a single border.
  const engine::Vector2F first = rig.centre(rig.at(1, 2));
  const engine::Vector2F second = rig.centre(rig.at(2, 2));
  const uint32_t id = bomber(first, target);
  tick(id);
  // The first tick has no earlier hex to compare with, so being somewhere for the first time is
  // not announced.
  EXPECT_THAT(rig.raisedOf(ev::ChangeHexes), IsEmpty());
  moveTo(id, second.x, second.y);
  tick(id);
  // The arguments are the aircraft, the hex it left and the hex it entered.
  EXPECT_THAT(rig.raisedOf(ev::ChangeHexes),
              ElementsAre(actiontest::Raised{ev::ChangeHexes, {id, rig.at(1, 2), rig.at(2, 2)}, ""}));
}

class RemoveByAir : public AircraftTest
{
protected:
  void depart(const behaviours::RemoveByAirAction& action, uint32_t id, uint32_t named)
  {
    // The departure names one aircraft but may be delivered to another, so the receiver has to
    // compare the name with itself.
    const scripting::EventDataU departure(ev::AirSupportDeparture, named);
    action.handleEvent(&departure, rig.tree(id), rig.context, id);
  }
  NodeStatus tick(const behaviours::RemoveByAirAction& action, uint32_t id)
  {
    return action.tick(rig.tree(id), rig.context, id, STEP);
  }
  // This one waits for a departure event, while the plain one below acts on any tick.
  behaviours::RemoveByAirAction airSupport{3, true};
  behaviours::RemoveByAirAction plain{3, false};
};

TEST_F(RemoveByAir, AirSupportLeavesOncePerDepartureNamingIt)
{
  const engine::Vector2F centre = mapCentre();
  // One unit due north of the centre, so the way out has a direction that is easy to check.
  const uint32_t id = aircraft({centre.x, centre.y + 1.0f, 1.0f});
  const uint32_t other = aircraft({centre.x, centre.y, 1.0f});
  // A flight already under way is replaced by a fresh one.
  behaviours::PathFlyActionData& old = behaviours::pathFlyRecordOf(rig.tree(id));
  // Each field is given a value that a fresh flight does not have, so one that was not reset would
  // show up below.
  old.arrived = true;
  old.phase = behaviours::PathFlyActionData::Hold;
  old.landAtEnd = true;
  old.currentHex = 7;

  EXPECT_EQ(tick(airSupport, id), NodeStatus::NotApplicable);
  depart(airSupport, id, other);
  // A departure naming the other aircraft leaves this one where it is.
  EXPECT_EQ(tick(airSupport, id), NodeStatus::NotApplicable);
  depart(airSupport, id, id);
  EXPECT_EQ(tick(airSupport, id), NodeStatus::Succeeded);
  const behaviours::PathFlyActionData& record = behaviours::pathFlyRecordOf(rig.tree(id));
  ASSERT_NE(record.path, nullptr);
  EXPECT_FALSE(record.arrived);
  EXPECT_EQ(record.phase, behaviours::PathFlyActionData::TakeOff);
  EXPECT_FALSE(record.landAtEnd);
  EXPECT_EQ(record.currentHex, -1);
  EXPECT_EQ(record.hexes, nullptr);
  // Straight away from the centre (north here), to just off the map.
  const engine::Vector2F exit = record.path->endPoint();
  EXPECT_FLOAT_EQ(exit.x, centre.x);
  EXPECT_GT(exit.y, centre.y);
  // The success used up the departure; another event would be needed to leave again.
  EXPECT_EQ(tick(airSupport, id), NodeStatus::NotApplicable);

  const gamerules::HexGrid& grid = rig.rules.world->gridGeometry();
  // One step of 1.1547005 back from the exit is still off the map, and two steps back is on it.
  // The exit thus lies one step past the first point found outside.
  EXPECT_TRUE(world().hexAtPoint(exit.x, exit.y - 1.1547005f) == nullptr);
  EXPECT_TRUE(world().hexAtPoint(exit.x, exit.y - 2.0f * 1.1547005f) != nullptr);
  EXPECT_GT(exit.y, grid.upperCorner().y);
}

TEST_F(RemoveByAir, ExitPointsOfAirSupport)
{
  const engine::Vector2F centre = mapCentre();
  // Exactly at the centre the way out is east.
  const uint32_t central = aircraft({centre.x, centre.y, 1.0f});
  depart(airSupport, central, central);
  ASSERT_EQ(tick(airSupport, central), NodeStatus::Succeeded);
  // With no offset from the centre there is no direction to follow, so a fixed one is used and y
  // stays the same.
  const engine::Vector2F east = flightPath(central)->endPoint();
  EXPECT_FLOAT_EQ(east.y, centre.y);
  EXPECT_TRUE(world().hexAtPoint(east.x - 1.1547005f, east.y) == nullptr);
  EXPECT_TRUE(world().hexAtPoint(east.x - 2.0f * 1.1547005f, east.y) != nullptr);

  // Already off the map: one step further out.
  const uint32_t outside = aircraft({-3.0f, centre.y + 4.0f, 1.0f});
  depart(airSupport, outside, outside);
  ASSERT_EQ(tick(airSupport, outside), NodeStatus::Succeeded);
  // The direction from the centre through the aircraft; its y part is 4.0 because the aircraft was
  // placed 4.0 above the centre.
  const engine::Vector2F away = unit(-3.0f - centre.x, 4.0f);
  const engine::Vector2F exit = flightPath(outside)->endPoint();
  EXPECT_NEAR(exit.x, -3.0f + away.x * 1.1547005f, 1e-5f);
  EXPECT_NEAR(exit.y, centre.y + 4.0f + away.y * 1.1547005f, 1e-5f);
  // A flight of exactly one step, since no search for the edge is needed from out here.
  EXPECT_NEAR(flightPath(outside)->length(), 1.1547005f, 1e-5f);
}

TEST_F(RemoveByAir, WithoutAirSupportItLeavesWhereItsSideStandsWheneverTicked)
{
  const uint32_t id = aircraft({3.0f, 3.0f, 1.0f});
  EXPECT_EQ(tick(plain, id), NodeStatus::Succeeded);
  // Asked for after the tick; the answer still fits because the tick sets a path and does not move
  // the aircraft.
  const engine::Vector2F exit = rig.rules.positions.mapExitPoint(id);
  ASSERT_NE(flightPath(id), nullptr);
  EXPECT_NEAR(flightPath(id)->endPoint().x, exit.x, 1e-4f);
  EXPECT_NEAR(flightPath(id)->endPoint().y, exit.y, 1e-4f);
  // A length equal to the plain distance between the two ends shows that the flight is straight.
  EXPECT_NEAR(flightPath(id)->length(), exit.distanceBetween({3.0f, 3.0f}), 1e-4f);
  // No event has been sent and the node has already succeeded once, yet it succeeds again.
  EXPECT_EQ(tick(plain, id), NodeStatus::Succeeded);
}

class UnloadAndLeave : public AircraftTest
{
protected:
  NodeStatus tick(uint32_t id) { return action.tick(rig.tree(id), rig.context, id, STEP); }
  // Links the children to the transport; crew links are permanent.
  void load(uint32_t transport, const std::vector<std::pair<uint32_t, bool>>& children)
  {
    auto* links = rig.get<components::ChildLinksComponent>(transport, components::ChildLinks);
    // A transport may be loaded more than once; the new children are appended to the existing
    // links.
    if (links == nullptr)
    {
      links = &rig.rules.add<components::ChildLinksComponent>(transport);
    }
    for (const auto& [child, crew] : children)
    {
      components::ChildLink link;
      link.entity = child;
      link.permanent = crew;
      links->links.push_back(link);
      // NO_ENTITY makes an empty slot, which has no entity that could carry a parent link.
      if (child != NO_ENTITY)
      {
        rig.rules.add<components::ParentLinkComponent>(child).parent = transport;
      }
    }
  }
  uint32_t passenger()
  {
    const uint32_t id = rig.rules.store.createEntity();
    // Deliberately far from the transports at (3, 3), so that a changed position proves the unit
    // was set down.
    rig.rules.add<components::PositionComponent>(id).position = {0.5f, 0.5f, 0.0f};
    return id;
  }
  behaviours::UnloadAndLeaveAction action{2};
};

TEST_F(UnloadAndLeave, ComesDownBeforeUnloading)
{
  // h = 1.0: -sqrt(0.95 x 2 x 0.3) is faster than -0.025 x 0.5; near the ground the slow rate holds.
  for (const auto& [height, climb] :
       std::vector<std::pair<float, float>>{{1.0f, -0.7549834f}, {0.01f, -0.0125f}})
  {
    const uint32_t id = aircraft({3.0f, 3.0f, height});
    load(id, {{passenger(), false}});
    rig.climbs.clear();
    EXPECT_EQ(tick(id), NodeStatus::Running);
    ASSERT_EQ(rig.climbs.count, 1u);
    EXPECT_EQ(rig.climbs.entries[0].entity, id);
    // The rig's mover has speed 0.5 and acceleration 0.3. At height 1.0 that gives -sqrt(0.57),
    // about -0.755, and at 0.01 it gives -0.025 x 0.5 = -0.0125.
    EXPECT_NEAR(rig.climbs.entries[0].verticalSpeed, climb, 1e-6f) << height;
    // Nobody gets off in the air: the slot is still taken.
    EXPECT_NE(rig.get<components::ChildLinksComponent>(id, components::ChildLinks)->links[0].entity,
              NO_ENTITY);
  }
}

TEST_F(UnloadAndLeave, OnTheGroundAllCargoGetsOffAtOnceThenItLeaves)
{
  const uint32_t id = aircraft({3.0f, 3.0f, 0.0f});
  rig.tree(id).order = std::make_shared<behaviourtest::TestOrder>(orders::Unload, id);
  const uint32_t crew = passenger();
  const uint32_t first = passenger();
  const uint32_t second = passenger();
  const uint32_t figure = passenger();
  // Crew, cargo, an empty slot and cargo again, so the unloading has to pass over two kinds of
  // slot and go on to the last.
  load(id, {{crew, true}, {first, false}, {NO_ENTITY, false}, {second, false}});
  // The figure is a child of the first passenger and not of the transport, to show that those who
  // get off bring their own children along.
  rig.rules.add<components::ChildLinksComponent>(first).links.push_back({figure, 0, {0.0f, 1.0f}, true});

  // Still Running although all the cargo is off; the departure is left to the next tick.
  EXPECT_EQ(tick(id), NodeStatus::Running);
  const auto& links = *rig.get<components::ChildLinksComponent>(id, components::ChildLinks);
  EXPECT_EQ(links.links[0].entity, crew);
  // The slot is emptied in place and not removed, so the other links keep their indexes.
  EXPECT_EQ(links.links[1].entity, NO_ENTITY);
  EXPECT_EQ(links.links[3].entity, NO_ENTITY);
  EXPECT_EQ(links.lastUnloaded, second);
  for (uint32_t unloaded : {first, second})
  {
    EXPECT_EQ(rig.get<components::ParentLinkComponent>(unloaded, components::ParentLink)->parent, NO_ENTITY);
  }
  for (uint32_t moved : {first, second, figure})
  {
    // Everyone is set down at the transport's own position, the figure included.
    EXPECT_FLOAT_EQ(position(moved).x, 3.0f);
    EXPECT_FLOAT_EQ(position(moved).y, 3.0f);
  }
  // The crew was neither unlinked nor moved.
  EXPECT_FLOAT_EQ(position(crew).x, 0.5f);
  // One event for each unit, in slot order, naming the unit first and the transport second; the
  // figure gets none.
  EXPECT_THAT(rig.raisedOf(ev::UnloadUnit),
              ElementsAre(actiontest::Raised{ev::UnloadUnit, {first, id}, ""},
                          actiontest::Raised{ev::UnloadUnit, {second, id}, ""}));
  EXPECT_EQ(flightPath(id), nullptr);

  EXPECT_EQ(tick(id), NodeStatus::Succeeded);
  // The unloading order is dropped in the same tick that sets the flight.
  EXPECT_EQ(rig.tree(id).order, nullptr);
  ASSERT_NE(flightPath(id), nullptr);
  const engine::Vector2F exit = rig.rules.positions.mapExitPoint(id);
  EXPECT_NEAR(flightPath(id)->endPoint().x, exit.x, 1e-4f);
  EXPECT_NEAR(flightPath(id)->endPoint().y, exit.y, 1e-4f);
}

TEST_F(UnloadAndLeave, WithOnlyCrewItLeavesAtOnceAndWithoutLinksItOnlyDropsTheOrder)
{
  const uint32_t crewed = aircraft({3.0f, 3.0f, 1.0f});
  load(crewed, {{passenger(), true}});
  // At height 1.0 it leaves without coming down first, since crew does not count as cargo.
  EXPECT_EQ(tick(crewed), NodeStatus::Succeeded);
  EXPECT_NE(flightPath(crewed), nullptr);
  EXPECT_EQ(rig.climbs.count, 0u);

  const uint32_t bare = aircraft({3.0f, 3.0f, 1.0f});
  rig.tree(bare).order = std::make_shared<behaviourtest::TestOrder>(orders::Unload, bare);
  EXPECT_EQ(tick(bare), NodeStatus::Succeeded);
  EXPECT_EQ(rig.tree(bare).order, nullptr);
  // Without links the action ends before a flight is set, though it still reports success.
  EXPECT_EQ(flightPath(bare), nullptr);
}

class Crash : public AircraftTest
{
protected:
  Crash()
  {
    rig.rules.bundle.write("data/weapons/flak-88.json", R"({"projectile": "shell", "displayname": "88mm",
      "attacks": [{"formation": 0, "byrange": [1, 1], "guaranteedhitrange": 0}]})");
    // The rig's recorder has no case for the shape of a Hit, so the fields are kept here. The
    // event is copied because the pointer is borrowed for the call.
    rig.events.subscribeAll(
        [this](const scripting::EventData* event)
        {
          if (event->event == ev::Hit)
          {
            hits.push_back(static_cast<const scripting::EventDataHit&>(*event));
          }
        });
    rig.events.subscribeUU(ev::EntityDestroyed, this,
                           [this](uint32_t entity, uint32_t attacker)
                           { destroyed.emplace_back(entity, attacker); });
  }
  // A plane of 3 strength at the height, immobilised unless told otherwise.
  uint32_t plane(float height, bool immobilised = true)
  {
    const uint32_t id = aircraft({3.0f, 3.0f, height});
    auto& strength = rig.rules.add<components::HitPointsComponent>(id);
    // The whole strength of 3 is what the fatal hit takes away in the credit test.
    strength.current = 3;
    auto& buffs = rig.rules.add<components::BuffComponent>(id);
    if (immobilised)
    {
      // The buff itself is put on here, while the event that announces it comes from immobilise.
      // The action needs both, so each can be missing in a test.
      buffs.addBuff(components::BuffType::Immobilised, 1);
    }
    return id;
  }
  void tell(uint32_t id, const scripting::EventData& event)
  {
    // Goes straight to the action and not through the event manager, so hits and destroyed hold
    // just what the action itself raised.
    action.handleEvent(&event, rig.tree(id), rig.context, id);
  }
  void immobilise(uint32_t id, uint32_t named)
  {
    // Names the entity that gained the buff, which may differ from the aircraft that is told.
    tell(id, scripting::EventDataUUI(ev::BuffAdded, named, 99, 0));
  }
  void hitBy(uint32_t id, uint32_t attacker, const std::string& weapon)
  {
    tell(id, scripting::EventDataHit(attacker, id, weapon, 0, 0, 0, 3.0f, 3.0f, 1.0f, 1, -1));
  }
  NodeStatus tick(uint32_t id) { return action.tick(rig.tree(id), rig.context, id, STEP); }
  // Needs at least one climb request in the queue.
  float lastClimb() const { return rig.climbs.entries[rig.climbs.count - 1].verticalSpeed; }

  staticmodel::WeaponSpecManager weapons;
  // Given the weapon manager declared just above, which therefore has to come first.
  behaviours::CrashAction action{6, weapons};
  std::vector<scripting::EventDataHit> hits;
  std::vector<std::pair<uint32_t, uint32_t>> destroyed;
};

TEST_F(Crash, AnImmobilisedAircraftFallsFasterAndItsLastAttackerIsCredited)
{
  const uint32_t shooter = aircraft({1.0f, 1.0f, 0.0f});
  const uint32_t id = plane(3.0f);
  turnCounter();
  immobilise(id, id);
  // The start of the fall is entered in both sets of the turn counter while the event is handled,
  // before any tick.
  EXPECT_EQ(turnCounter().actingEntities.count(id), 1u);
  EXPECT_EQ(turnCounter().crashingEntities.count(id), 1u);

  EXPECT_EQ(tick(id), NodeStatus::Running);
  EXPECT_FLOAT_EQ(lastClimb(), -0.1f);
  // The climb request is not carried out by the rig, so the fall is played by lowering the
  // aircraft by hand.
  position(id).z = 2.0f;
  EXPECT_EQ(tick(id), NodeStatus::Running);
  EXPECT_FLOAT_EQ(lastClimb(), -0.4f);

  // Comes while the aircraft is falling, so this shooter is remembered as the one to credit.
  hitBy(id, shooter, "flak-88");
  position(id).z = 0.0f;
  EXPECT_EQ(tick(id), NodeStatus::Succeeded);
  // The blow sent by hitBy does not appear here; the single entry is the one raised on reaching
  // the ground.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].entityThatCausedHit, shooter);
  EXPECT_EQ(hits[0].hitEntity, id);
  EXPECT_EQ(hits[0].weaponSpec, "flak-88");
  // Minus the full remaining strength, so the credited hit accounts for the entire loss.
  EXPECT_EQ(hits[0].deltaStrength, -3);
  EXPECT_FLOAT_EQ(hits[0].hitx, 3.0f);
  EXPECT_FLOAT_EQ(hits[0].hity, 3.0f);
  // The hit is placed just above the ground although the aircraft is at height zero.
  EXPECT_FLOAT_EQ(hits[0].hitz, 0.001f);
  EXPECT_FALSE(rig.rules.store.entityExists(id));
  // The destruction event names no attacker even here; the credit is carried by the Hit event
  // alone.
  EXPECT_THAT(destroyed, ElementsAre(std::make_pair(id, NO_ENTITY)));
}

TEST_F(Crash, WithoutAHitDuringTheFallNobodyIsCredited)
{
  const uint32_t id = plane(1.0f);
  turnCounter();
  // A hit before the fall began is not the one that brought it down.
  hitBy(id, 42, "flak-88");
  immobilise(id, id);
  position(id).z = 0.0f;
  EXPECT_EQ(tick(id), NodeStatus::Succeeded);
  // With nobody to credit no Hit is raised, yet the aircraft is still destroyed.
  EXPECT_THAT(hits, IsEmpty());
  EXPECT_THAT(destroyed, ElementsAre(std::make_pair(id, NO_ENTITY)));
}

TEST_F(Crash, OnlyAnImmobilisedAircraftHighEnoughStartsToFall)
{
  struct Case
  {
    const char* what;
    float height;
    bool immobilised;
    bool namedItself;
    bool falls;
  };
  // The first row is the lowest height from which a fall starts. Each other row changes one thing
  // that prevents it: 0.01 less height, no buff, or an event about somebody else.
  const Case cases[] = {{"immobilised at 0.5", 0.5f, true, true, true},
                        {"too low", 0.49f, true, true, false},
                        {"not immobilised", 2.0f, false, true, false},
                        {"another entity's buff", 2.0f, true, false, false}};
  turnCounter();
  for (const Case& c : cases)
  {
    const uint32_t id = plane(c.height, c.immobilised);
    // Adding 100 gives a number other than the aircraft's own.
    immobilise(id, c.namedItself ? id : id + 100);
    EXPECT_EQ(tick(id), c.falls ? NodeStatus::Running : NodeStatus::NotApplicable) << c.what;
    // An aircraft that does not fall must not be entered as acting either.
    EXPECT_EQ(turnCounter().actingEntities.count(id), c.falls ? 1u : 0u) << c.what;
  }
}

TEST(AirSupportNodeKinds, TreeFilesBuildTheAircraftActions)
{
  behaviourtest::TreeWorld world;
  // The last node gives airSupport as the number 1, so it is built as a plain one.
  world.bundle.writeTree("plain", R"({"type": "Sequence", "children": [{"type": "BombingRun"},
    {"type": "UnloadAndLeave"}, {"type": "RemoveByAir"}, {"type": "RemoveByAir", "airSupport": 1}]})");
  const behaviours::BehaviourTree* plain = world.library.tree("plain");
  ASSERT_NE(plain, nullptr);
  const auto& nodes = *plain->root().children();
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_NE(dynamic_cast<const behaviours::BombingRunAction*>(nodes[0]), nullptr);
  EXPECT_NE(dynamic_cast<const behaviours::UnloadAndLeaveAction*>(nodes[1]), nullptr);
  EXPECT_NE(dynamic_cast<const behaviours::RemoveByAirAction*>(nodes[2]), nullptr);
  // Only an air-support node listens for departures; a key of another JSON type is false.
  EXPECT_FALSE(world.library.handlesEvent(ev::AirSupportDeparture));

  world.bundle.writeTree("air",
                         R"({"type": "Priority", "children": [{"type": "RemoveByAir", "airSupport": true},
    {"type": "Crash"}]})");
  // Loaded after the check above on purpose: the library answers for the trees it has built, and
  // this one brings in the first listener for departures.
  ASSERT_NE(world.library.tree("air"), nullptr);
  EXPECT_TRUE(world.library.handlesEvent(ev::AirSupportDeparture));
  // This and the next event are the ones Crash listens for: the hit to credit and the buff that
  // starts the fall.
  EXPECT_TRUE(world.library.handlesEvent(ev::Hit));
  EXPECT_TRUE(world.library.handlesEvent(ev::BuffAdded));
}

} // namespace

// Control points change hands as units enter and leave their hexes, at scenario load and when units
// leave the game, and show their holder in their images.

#include "game/systems/ControlPointSystem.h"

#include "game/art/FrameAnimation.h"
#include "game/art/ModelResourceManager.h"
#include "game/art/info/ArtInfo.h"
#include "game/components/ControlPointComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/StaticDrawComponent.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/utils/InternedString.h"
#include "tests/game/systems/MapGameSupport.h"

#include <gtest/gtest.h>

namespace
{

using systemstest::SIDE_A;
using systemstest::SIDE_B;

using components::AllegianceComponent;
using scripting::events::ControlPointCapture;
using z2d::utils::InternedString;

// Chosen apart from the unit ids of the tests, which run from 10 to 31, because ids are given by
// hand here and a shared one would put point and unit on the same entity.
constexpr uint32_t POINT = 50;
constexpr int32_t POINT_HEX = 12;
constexpr int32_t OTHER_HEX = 13;

// Holds one map with two sides and the system under test. Tests change the store or raise events
// and then read the point's holder and images at once, with no update step in between.
class ControlPointTest : public ::testing::Test
{
protected:
  ControlPointTest()
  {
    // Members are constructed before this body runs, so the system is complete although it is
    // declared last.
    game.systemManager.addSystem(&system);
    addSides();
  }

  void addSides()
  {
    // The names of the sides return in the image names: a point held by "blue" shows
    // "flag-blue.png".
    game.addSide(SIDE_A, "red");
    game.addSide(SIDE_B, "blue");
  }
  // Empties the store for the next case of a table; the sides stay.
  void restart()
  {
    // Clearing takes the side entities too, so they are added again. A component reference or
    // pointer from an earlier case must not be used after this.
    game.store.clear();
    addSides();
  }

  // A point on POINT_HEX held by the side, with a static image.
  components::ControlPointComponent& addPoint(uint32_t holder, bool neutralWhenVacated, bool cbt = false)
  {
    game.add<AllegianceComponent>(POINT).side = holder;
    auto& point = game.add<components::ControlPointComponent>(POINT);
    point.neutralWhenVacated = neutralWhenVacated;
    point.cbt = cbt;
    // Only the stems are given. The system builds the full name from stem and holder: "flag"
    // becomes "flag-red.png" for side A and "flag.png" when nobody holds the point.
    point.baseStaticDrawName = InternedString::intern("flag");
    point.baseTopLevelStaticDrawName = InternedString::intern("pole");
    game.add<components::StaticDrawComponent>(POINT);
    game.place(POINT, game.centre(POINT_HEX));
    return point;
  }
  // A neutral point still has its Allegiance component, with NO_SIDE as the value, so the
  // unchecked access also works after a point has been vacated.
  uint32_t holder() { return game.get<AllegianceComponent>(POINT, components::Allegiance)->side; }
  // Places the unit before raising the event, because the handler runs inside raise() and the
  // result depends on where the unit then is, its height included.
  void move(uint32_t unit, int32_t from, int32_t to)
  {
    game.place(unit, game.centre(to));
    game.events.raise(scripting::EventDataUII(scripting::events::ChangeHexes, unit, from, to));
  }

  systemstest::MapGame game;
  art::ArtInfo artInfo;
  staticmodel::ModelSpecManager modelSpecs{artInfo};
  art::FrameAnimationManager frameSets{artInfo};
  art::ModelResourceManager resources{frameSets, artInfo};
  // Declared last because it is built from the members above it, and so it is also destroyed
  // before them.
  systems::ControlPointSystem system{game.events, game.store, modelSpecs, resources, game.positions};
};

TEST_F(ControlPointTest, VacatedPointTurnsNeutralOnLeavingButNotWhenAFriendIsRemoved)
{
  addPoint(SIDE_A, true);
  game.addUnit(10, SIDE_A, POINT_HEX);
  game.addUnit(11, SIDE_A, POINT_HEX);
  system.scenarioLoaded(*game.world);
  ASSERT_EQ(holder(), SIDE_A);

  // Removing one of two friends leaves the point held.
  game.store.destroyEntity(11, systems::RemovalReason::Destroyed);
  EXPECT_EQ(holder(), SIDE_A);

  // Leaving the hex makes it neutral whoever stays behind.
  game.addUnit(12, SIDE_A, POINT_HEX);
  // Unit 12 is still on the point, but with neutralWhenVacated a departure counts by itself. A
  // removal, as above, first looks for a friend who remains.
  move(10, POINT_HEX, OTHER_HEX);
  EXPECT_EQ(holder(), AllegianceComponent::NO_SIDE);
  // Turning neutral is no capture, so no event is raised.
  EXPECT_EQ(game.count(ControlPointCapture), 0);
}

// The counterpart to the test above: with no second friend in the hex, the removal of unit 10 does
// turn the point neutral.
TEST_F(ControlPointTest, RemovalOfTheLastFriendNeutralisesAVacatedPoint)
{
  addPoint(SIDE_A, true);
  game.addUnit(10, SIDE_A, POINT_HEX);
  system.scenarioLoaded(*game.world);
  game.store.destroyEntity(10, systems::RemovalReason::Destroyed);
  EXPECT_EQ(holder(), AllegianceComponent::NO_SIDE);
}

// Unit 20 enters while unit 10 defends and gains nothing. Once unit 10 is gone, the entry of unit
// 21 finds no defender, and by then the point belongs to side B with exactly one capture raised.
TEST_F(ControlPointTest, DefendedPointIsTakenOnlyOnceTheDefenderIsGone)
{
  addPoint(SIDE_A, false);
  game.addUnit(10, SIDE_A, POINT_HEX);
  game.addUnit(20, SIDE_B, OTHER_HEX);
  game.addUnit(21, SIDE_B, OTHER_HEX);
  system.scenarioLoaded(*game.world);

  move(20, OTHER_HEX, POINT_HEX);
  EXPECT_EQ(holder(), SIDE_A);
  EXPECT_EQ(game.count(ControlPointCapture), 0);

  game.store.destroyEntity(10, systems::RemovalReason::Destroyed);
  move(21, OTHER_HEX, POINT_HEX);
  EXPECT_EQ(holder(), SIDE_B);
  ASSERT_EQ(game.count(ControlPointCapture), 1);
}

// Side A holds the point but has no unit there, so the first enemy to enter takes it.
TEST_F(ControlPointTest, CaptureRaisesTheEventWithPointAndUnitAndShowsTheNewColours)
{
  addPoint(SIDE_A, false);
  game.addUnit(20, SIDE_B, OTHER_HEX);
  system.scenarioLoaded(*game.world);
  std::vector<std::pair<uint32_t, uint32_t>> captures;
  game.events.subscribeUU(ControlPointCapture, this,
                          [&](uint32_t point, uint32_t unit) { captures.emplace_back(point, unit); });

  move(20, OTHER_HEX, POINT_HEX);
  EXPECT_EQ(captures, (std::vector<std::pair<uint32_t, uint32_t>>{{POINT, 20}}));
  auto* draw = game.get<components::StaticDrawComponent>(POINT, components::StaticDraw);
  EXPECT_EQ(draw->middle->str(), "flag-blue.png");
  EXPECT_EQ(draw->top->str(), "pole-blue.png");
  // The handler refers to the local vector, while the event system lives on in the fixture after
  // this body ends, so the subscription is removed here.
  game.events.unsubscribe(ControlPointCapture, this);
}

TEST_F(ControlPointTest, FlyingUnitsAndScriptOnlyPointsAreNotCaptured)
{
  struct Case
  {
    const char* name;
    float height;
    bool cbt;
  };
  // Called once while the store is still empty, so that the loop tests hex changes alone and not
  // the assignment made at load.
  system.scenarioLoaded(*game.world);
  for (const Case& c : {Case{"aircraft", 0.2f, false}, Case{"script-only point", 0.0f, true}})
  {
    SCOPED_TRACE(c.name);
    restart();
    addPoint(SIDE_A, false, c.cbt);
    game.addUnit(20, SIDE_B, OTHER_HEX);
    engine::Vector3F above = game.centre(POINT_HEX);
    // The unit is placed by hand, as move() would put it at the centre without the extra height.
    above.z += c.height;
    game.place(20, above);
    game.events.raise(scripting::EventDataUII(scripting::events::ChangeHexes, 20, OTHER_HEX, POINT_HEX));
    EXPECT_EQ(holder(), SIDE_A);
  }
  // A unit just within the tolerance above the ground still captures.
  restart();
  addPoint(SIDE_A, false);
  game.addUnit(20, SIDE_B, OTHER_HEX);
  engine::Vector3F ground = game.centre(POINT_HEX);
  // A height of 0.09 still captures while the 0.2 of the aircraft does not, so the limit lies
  // between the two.
  ground.z = game.world->elevationModel().heightAt(ground.x, ground.y) + 0.09f;
  game.place(20, ground);
  game.events.raise(scripting::EventDataUII(scripting::events::ChangeHexes, 20, OTHER_HEX, POINT_HEX));
  EXPECT_EQ(holder(), SIDE_B);
}

// No unit moves here: the holder follows from who stands on the point when the load runs. In the
// first case units 30 of side A and 31 of side B are both present, and the later one decides.
TEST_F(ControlPointTest, ScenarioLoadGivesThePointToTheLastListedOccupant)
{
  struct Case
  {
    const char* name;
    std::vector<uint32_t> occupantSides;
    bool neutralWhenVacated;
    bool cbt;
    uint32_t expected;
  };
  const uint32_t none = AllegianceComponent::NO_SIDE;
  for (const Case& c : {Case{"two sides: the later entity", {SIDE_A, SIDE_B}, false, false, SIDE_B},
                        Case{"empty keeps the scenario holder", {}, false, false, SIDE_A},
                        Case{"empty vacated turns neutral", {}, true, false, none},
                        Case{"script-only keeps its holder", {SIDE_B}, true, true, SIDE_A}})
  {
    SCOPED_TRACE(c.name);
    restart();
    addPoint(SIDE_A, c.neutralWhenVacated, c.cbt);
    uint32_t id = 30;
    for (uint32_t side : c.occupantSides)
    {
      game.addUnit(id++, side, POINT_HEX);
    }
    // Has to come after the units are added, since it judges the occupants it finds.
    system.scenarioLoaded(*game.world);
    EXPECT_EQ(holder(), c.expected);
    // The image is checked even where the holder stays the same, so the load must draw a
    // script-only point as well.
    const char* expectedImage = c.expected == SIDE_A   ? "flag-red.png"
                                : c.expected == SIDE_B ? "flag-blue.png"
                                                       : "flag.png";
    EXPECT_EQ(game.get<components::StaticDrawComponent>(POINT, components::StaticDraw)->middle->str(),
              expectedImage);
  }
}

// No scenario load takes place, so the image can come only from the EntitySpawned event. The
// refresh flag is cleared beforehand to show that the event sets it.
TEST_F(ControlPointTest, SpawnedPointIsDrawnInItsHoldersColours)
{
  addPoint(SIDE_B, false);
  game.add<components::ModelDrawComponent>(POINT);
  auto* draw = game.get<components::StaticDrawComponent>(POINT, components::StaticDraw);
  draw->refresh = false;
  game.events.raise(scripting::EventDataUU(scripting::events::EntitySpawned, POINT, 2));
  EXPECT_EQ(draw->middle->str(), "flag-blue.png");
  EXPECT_TRUE(draw->refresh);
}

} // namespace

// What each side sees: the full rebuild at the start of a game or turn, the additions as units
// appear and move, the ranges and their cap, viewers above the hills, the always-visible areas, the
// set-up view, the change notices and the sets' way through a saved game.

#include "game/systems/FogOfWarSystem.h"

#include "game/components/TurnCounterComponent.h"
#include "game/components/VisionComponent.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "tests/game/components/ComponentRoundTrip.h"
#include "tests/game/systems/MapGameSupport.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

namespace
{

using components::SideComponent;
using scripting::events::FogOfWarChange;
using staticmodel::testing::HexValues;
using staticmodel::testing::WorldParts;

constexpr uint32_t RED = 1;
constexpr uint32_t BLUE = 2;
constexpr uint32_t UNIT = 10;
constexpr uint32_t COUNTER = 90;
constexpr int32_t WOODS = 1;

// Two sides on a map with the fog system loaded into it; the side records cover every hex.
class FogGame
{
public:
  explicit FogGame(int32_t columns = 13, int32_t rows = 13, WorldParts parts = {},
                   const std::vector<HexValues>& hexes = {})
      : game(columns, rows, std::move(parts), hexes)
  {
    game.addSide(RED, "red");
    game.addSide(BLUE, "blue");
    for (uint32_t side : {RED, BLUE})
    {
      record(side).visibleHexes.assign(static_cast<std::size_t>(game.world->hexCount()), false);
    }
    useMod(&game.map.mod());
    game.events.subscribeU(FogOfWarChange, this, [this](uint32_t side) { changed.push_back(side); });
  }
  ~FogGame() { game.events.unsubscribe(FogOfWarChange, this); }

  void useMod(const staticmodel::Mod* mod)
  {
    fog.reset();
    fog = std::make_unique<systems::FogOfWarSystem>(game.events, game.store, game.positions, mod);
    fog->scenarioLoaded(*game.world);
  }

  SideComponent& record(uint32_t side) { return *game.get<SideComponent>(side, components::Side); }

  // A viewer of the side on the hex, its height above the hex centre given.
  void addViewer(uint32_t id, uint32_t side, int32_t hex, int32_t range, int32_t secondRange,
                 float height = 0.0f)
  {
    game.add<components::AllegianceComponent>(id).side = side;
    auto& vision = game.add<components::VisionComponent>(id);
    vision.range = range;
    vision.secondRange = secondRange;
    engine::Vector3F at = game.centre(hex);
    at.z += height;
    game.place(id, at);
  }
  components::TurnCounterComponent& addCounter(int32_t sightRange, uint32_t state = 1)
  {
    auto& counter = game.add<components::TurnCounterComponent>(COUNTER);
    counter.sightRange = sightRange;
    counter.state = state;
    return counter;
  }
  void startTurn() { game.events.raise(scripting::EventData(scripting::events::StartTurn)); }
  void moveTo(uint32_t unit, int32_t from, int32_t to)
  {
    game.place(unit, game.centre(to));
    game.events.raise(scripting::EventDataUII(scripting::events::ChangeHexes, unit, from, to));
  }
  int32_t distance(int32_t a, int32_t b) const
  {
    return game.world->hexAt(a)->distanceTo(game.world->hexAt(b));
  }
  int visibleCount(uint32_t side)
  {
    return static_cast<int>(
        std::count(record(side).visibleHexes.begin(), record(side).visibleHexes.end(), true));
  }

  systemstest::MapGame game;
  std::unique_ptr<systems::FogOfWarSystem> fog;
  std::vector<uint32_t> changed;
};

// The hexes within d steps of a hex well inside the map.
int hexesWithin(int32_t d)
{
  return d < 0 ? 0 : 1 + 3 * d * (d + 1);
}

// The middle of the 13 x 13 map: every hex within 6 steps is on the map.
constexpr int32_t MIDDLE = 6 + 6 * 13;

// How a viewer's sight reaches the sets: the full rebuild and every event that adds a viewer's view.
enum class Trigger
{
  StartTurn,
  StartGame,
  Spawned,
  Deployed,
  ChangedSides,
  ChangedHexes
};

void fire(FogGame& fog, Trigger trigger)
{
  using namespace scripting;
  switch (trigger)
  {
  case Trigger::StartTurn:
    fog.startTurn();
    break;
  case Trigger::StartGame:
    fog.game.events.raise(EventData(events::StartGame));
    break;
  case Trigger::Spawned:
    fog.game.events.raise(EventDataUU(events::EntitySpawned, UNIT, 0));
    break;
  case Trigger::Deployed:
    fog.game.events.raise(EventDataUU(events::Deployment, UNIT, MIDDLE));
    break;
  case Trigger::ChangedSides:
    fog.game.events.raise(EventDataU(events::ChangeSides, UNIT));
    break;
  case Trigger::ChangedHexes:
    fog.game.events.raise(EventDataUII(events::ChangeHexes, UNIT, MIDDLE - 1, MIDDLE));
    break;
  }
}

TEST(FogOfWarSystem, RangesDecideWhatEachSideSeesOnOpenGround)
{
  struct Case
  {
    const char* name;
    int32_t range;
    int32_t secondRange;
    int32_t sightRange; // -1: no turn counter
    int32_t ownReach;
    int32_t othersReach; // -1: nothing
  };
  const std::vector<Case> cases = {
      {"own range and a shorter shown range", 3, 1, -1, 3, 1},
      {"no shown range shows the other side nothing", 4, -1, -1, 4, -1},
      {"the turn counter caps the own range", 5, -1, 2, 2, -1},
      {"the turn counter caps both ranges", 5, 4, 3, 3, 3},
      {"range zero sees its own hex only", 0, 0, -1, 0, 0},
  };
  for (Trigger trigger : {Trigger::StartTurn, Trigger::StartGame, Trigger::Spawned, Trigger::Deployed,
                          Trigger::ChangedSides, Trigger::ChangedHexes})
  {
    for (const Case& c : cases)
    {
      SCOPED_TRACE(testing::Message() << c.name << ", trigger " << static_cast<int>(trigger));
      FogGame fog;
      if (c.sightRange >= 0)
      {
        fog.addCounter(c.sightRange);
      }
      fog.addViewer(UNIT, RED, MIDDLE, c.range, c.secondRange);
      fire(fog, trigger);
      for (int32_t hex = 0; hex < fog.game.world->hexCount(); ++hex)
      {
        const int32_t d = fog.distance(MIDDLE, hex);
        ASSERT_EQ(fog.record(RED).visibleHexes[static_cast<std::size_t>(hex)], d <= c.ownReach)
            << "hex " << hex;
        ASSERT_EQ(fog.record(BLUE).visibleHexes[static_cast<std::size_t>(hex)], d <= c.othersReach)
            << "hex " << hex;
      }
      EXPECT_EQ(fog.visibleCount(RED), hexesWithin(c.ownReach));
      EXPECT_EQ(fog.visibleCount(BLUE), hexesWithin(c.othersReach));
    }
  }
}

TEST(FogOfWarSystem, OnlyViewersWithPositionSideAndVisionOnTheMapReveal)
{
  FogGame fog;
  // No vision.
  fog.game.add<components::AllegianceComponent>(20).side = RED;
  fog.game.place(20, fog.game.centre(MIDDLE));
  // No side.
  fog.game.add<components::VisionComponent>(21).range = 3;
  fog.game.place(21, fog.game.centre(MIDDLE));
  // A side without a side record.
  fog.addViewer(22, 7, MIDDLE, 3, 3);
  // Off the map.
  fog.addViewer(23, RED, MIDDLE, 3, 3);
  fog.game.place(23, {-50.0f, -50.0f, 0.0f});
  fog.startTurn();
  for (uint32_t unit : {20u, 21u, 22u, 23u})
  {
    fog.game.events.raise(scripting::EventDataUU(scripting::events::EntitySpawned, unit, 0));
  }
  EXPECT_EQ(fog.visibleCount(RED), 0);
  EXPECT_EQ(fog.visibleCount(BLUE), 0);
}

// A wall of woods down column 4 of a 9 x 3 map; the viewer stands at column 1 of the middle row.
TEST(FogOfWarSystem, WoodsHideWhatLiesBehindThemFromViewersOnTheGroundOnly)
{
  std::vector<HexValues> hexes(27);
  for (int32_t row = 0; row < 3; ++row)
  {
    hexes[static_cast<std::size_t>(4 + row * 9)].secondary = WOODS;
  }
  constexpr int32_t VIEWER_HEX = 1 + 9;
  constexpr int32_t BEFORE_WALL = 2 + 9;
  constexpr int32_t BEHIND_WALL = 7 + 9;
  struct Case
  {
    float height;
    bool seesBehind;
  };
  // Only more than a third of a unit above the ground lifts the viewer over the wall.
  for (const Case& c : std::vector<Case>{{0.0f, false}, {0.3f, false}, {0.34f, true}, {5.0f, true}})
  {
    SCOPED_TRACE(c.height);
    FogGame fog(9, 3, {}, hexes);
    fog.addViewer(UNIT, RED, VIEWER_HEX, 8, 8, c.height);
    fog.startTurn();
    for (uint32_t side : {RED, BLUE})
    {
      EXPECT_TRUE(fog.record(side).visibleHexes[BEFORE_WALL]);
      EXPECT_EQ(fog.record(side).visibleHexes[BEHIND_WALL], c.seesBehind);
    }
  }
}

TEST(FogOfWarSystem, ARebuildStartsFromTheAlwaysVisibleAreaOfEachSide)
{
  WorldParts parts;
  // Indices off the map are skipped.
  parts.areas.emplace("always-visible-1", staticmodel::Area("always-visible-1", {-3, 0, 1, 500}, 0));
  parts.areas.emplace("always-visible-12", staticmodel::Area("always-visible-12", {5}, 1));
  FogGame fog(5, 5, std::move(parts));
  fog.record(BLUE).visibleHexes.assign(25, true);
  fog.record(RED).visibleHexes[7] = true;
  for (int turn = 0; turn < 2; ++turn)
  {
    fog.startTurn();
    std::vector<bool> red(25, false);
    red[0] = red[1] = true;
    EXPECT_EQ(fog.record(RED).visibleHexes, red);
    EXPECT_EQ(fog.visibleCount(BLUE), 0) << "what a side saw last turn is forgotten";
  }
}

TEST(FogOfWarSystem, WithActionPointsEverySideSeesEverything)
{
  FogGame fog(5, 5);
  auto mod = fog.game.map.bundle().buildMinimalWith(R"({"set": {"actionPoints": true}})");
  ASSERT_TRUE(mod->usesActionPoints());
  fog.useMod(mod.get());
  fog.addViewer(UNIT, RED, 0, 1, -1);
  fog.game.events.raise(scripting::EventData(scripting::events::StartGame));
  EXPECT_EQ(fog.visibleCount(RED), 25);
  EXPECT_EQ(fog.visibleCount(BLUE), 25);
  EXPECT_EQ(fog.changed, (std::vector<uint32_t>{RED, BLUE}));
}

TEST(FogOfWarSystem, ChangeNoticesGoOnlyToSidesThatGainedAHex)
{
  FogGame fog;
  fog.addViewer(UNIT, RED, MIDDLE, 2, -1);
  fog.startTurn();
  EXPECT_EQ(fog.changed, (std::vector<uint32_t>{RED, BLUE})) << "a rebuild tells every side once";
  const int32_t left = MIDDLE - 2;

  fog.changed.clear();
  fog.moveTo(UNIT, MIDDLE, MIDDLE - 1);
  fog.moveTo(UNIT, MIDDLE - 1, left);
  EXPECT_EQ(fog.changed, (std::vector<uint32_t>{RED, RED}));
  // What the unit saw on its way stays visible until the next turn.
  EXPECT_TRUE(fog.record(RED).visibleHexes[MIDDLE + 2]);
  EXPECT_GT(fog.distance(left, MIDDLE + 2), 2);

  fog.changed.clear();
  fog.moveTo(UNIT, left, MIDDLE);
  EXPECT_TRUE(fog.changed.empty()) << "nothing new to see";

  // A unit shown to the other side tells it, and its own side, only when either gained a hex.
  fog.addViewer(11, BLUE, MIDDLE + 4, 0, 1);
  fog.changed.clear();
  fog.game.events.raise(scripting::EventDataUU(scripting::events::EntitySpawned, 11, 0));
  EXPECT_EQ(fog.changed, (std::vector<uint32_t>{RED, BLUE}));
  fog.changed.clear();
  fog.game.events.raise(scripting::EventDataUU(scripting::events::EntitySpawned, 11, 0));
  EXPECT_TRUE(fog.changed.empty());

  // The next turn forgets what the unit no longer sees.
  fog.startTurn();
  EXPECT_FALSE(fog.record(RED).visibleHexes[left - 1]);
  EXPECT_EQ(fog.visibleCount(RED), hexesWithin(2) + hexesWithin(1))
      << "its own view and what blue's unit shows";
}

// During a rebuild a viewer's own side hears once at the end, but what it shows the other sides is
// news to them at once, as when the viewer appears or moves.
TEST(FogOfWarSystem, ARebuildTellsTheOtherSidesAsEachViewerShowsThemNewHexes)
{
  FogGame fog;
  fog.addViewer(UNIT, RED, MIDDLE, 2, 1);
  fog.addViewer(11, RED, MIDDLE + 1, 2, 1); // shows blue some hexes the first did not
  fog.addViewer(12, RED, MIDDLE, 1, 0);     // shows blue nothing new
  fog.addViewer(13, BLUE, MIDDLE + 3 * 13, 2, -1);
  fog.startTurn();
  EXPECT_EQ(fog.changed, (std::vector<uint32_t>{BLUE, BLUE, RED, BLUE}));

  // The same viewers raise the same notices to the other side when they appear one by one.
  FogGame stepwise;
  stepwise.addViewer(UNIT, RED, MIDDLE, 2, 1);
  stepwise.addViewer(11, RED, MIDDLE + 1, 2, 1);
  stepwise.addViewer(12, RED, MIDDLE, 1, 0);
  for (uint32_t viewer : {UNIT, 11u, 12u})
  {
    stepwise.game.events.raise(scripting::EventDataUU(scripting::events::EntitySpawned, viewer, 0));
  }
  std::vector<uint32_t> toBlue;
  std::copy_if(stepwise.changed.begin(), stepwise.changed.end(), std::back_inserter(toBlue),
               [](uint32_t side) { return side == BLUE; });
  EXPECT_EQ(toBlue, (std::vector<uint32_t>{BLUE, BLUE}));
}

TEST(FogOfWarSystem, EnteringDeploymentShowsTheWholeMapOnlyDuringSetUp)
{
  struct Case
  {
    const char* name;
    int32_t counterState; // -1: no turn counter
    bool showsAll;
  };
  for (const Case& c :
       std::vector<Case>{{"no turn counter", -1, true}, {"set-up", 0, true}, {"in play", 1, false}})
  {
    SCOPED_TRACE(c.name);
    FogGame fog(5, 5);
    if (c.counterState >= 0)
    {
      fog.addCounter(5, static_cast<uint32_t>(c.counterState));
    }
    fog.record(BLUE).visibleHexes[3] = true;
    fog.game.events.raise(scripting::EventDataU(scripting::events::EnterDeployment, BLUE));
    EXPECT_EQ(fog.visibleCount(BLUE), c.showsAll ? 25 : 1);
    EXPECT_EQ(fog.visibleCount(RED), 0);
    EXPECT_TRUE(fog.changed.empty());
  }
}

TEST(FogOfWarSystem, WithoutALoadedScenarioNothingChanges)
{
  FogGame fog(5, 5);
  fog.addViewer(UNIT, RED, 12, 2, 2);
  fog.record(BLUE).visibleHexes[3] = true;
  fog.fog->gameClosed();
  fog.startTurn();
  fog.moveTo(UNIT, 12, 13);
  fog.game.events.raise(scripting::EventDataUU(scripting::events::EntitySpawned, UNIT, 0));
  EXPECT_EQ(fog.visibleCount(RED), 0);
  EXPECT_EQ(fog.visibleCount(BLUE), 1);
  EXPECT_TRUE(fog.changed.empty());

  fog.fog->scenarioLoaded(*fog.game.world);
  fog.startTurn();
  int within = 0;
  for (int32_t hex = 0; hex < 25; ++hex)
  {
    within += fog.distance(13, hex) <= 2 ? 1 : 0;
  }
  EXPECT_EQ(fog.visibleCount(RED), within) << "seen from where the unit stands now";
}

TEST(FogOfWarSystem, TheSetsSurviveASavedGame)
{
  // Reading the sides and the mod logs.
  testsupport::LogLines log;
  componentroundtrip::SidesAndMod data;
  FogGame fog(7, 6);
  fog.record(RED).sideSpec = data.sides->getSideSpec("fr");
  fog.addViewer(UNIT, RED, 17, 2, -1);
  fog.startTurn();
  const std::vector<bool> seen = fog.record(RED).visibleHexes;
  ASSERT_EQ(fog.visibleCount(RED), hexesWithin(2));

  components::SideComponentFactory factory{*data.sides};
  factory.setWorld(fog.game.world.get());
  componentroundtrip::ComponentIO io{factory};
  const auto reread = componentroundtrip::readAs<SideComponent>(io, io.write(fog.record(RED)));
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->visibleHexes, seen);
}

} // namespace

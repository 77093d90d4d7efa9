// The scenario commands as command texts run them: each family over a small battle of sample-mod
// units, read from a state file written by the test.

#include "game/scripting/commands/StateCommands.h"

#include "game/components/AIComponent.h"
#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/ObjectiveComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gameui/CameraHandler.h"
#include "game/gameui/InGameUI.h"
#include "game/logic/EntityInfo.h"
#include "game/systems/BehaviourTreeSystem.h"
#include "game/systems/ControlPointSystem.h"
#include "game/utils/InternedString.h"
#include "tests/game/state/LoadedGame.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace components;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace ev = scripting::events;

using Raised = std::vector<std::pair<int32_t, uint32_t>>;

// All 32 bits set, which is 4294967295. The fixture's listener records it for events whose
// signature carries no entity, and a draw stores it as the winning side.
constexpr uint32_t NO_ENTITY = 0xFFFFFFFF;
constexpr uint32_t INFANTRY = 10; // side 0, victory points 10.5 + 2 merged from 1 unit
constexpr uint32_t HUSSARS = 11;  // side 0, no Quality component
constexpr uint32_t ENEMY = 20;    // side 1, Veteran
constexpr uint32_t POINT = 30;    // control point of side 1, worth 1
constexpr uint32_t OBJECTIVE = 40;
constexpr uint32_t MARKER = 41; // positioned, but no unit

// A 6 x 4 map of open ground with two areas.
const char* const MAP = R"({"humanfirst": true, "areas": {"north": [1, 2], "south": [21, 22]},
  "map": {"cols": 6, "rows": 4, "hexes": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                                          {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}]}})";

// Gives the centre of a hex as the text of a JSON array, so that the state file can place things
// by column and row. The hex index used by the tests is row times 6 plus column: at(5, 0) is hex 5
// and at(2, 2) is hex 14.
std::string at(int32_t column, int32_t row)
{
  const engine::Vector2F centre = staticmodel::World::hexCentre(column, row);
  return "[" + std::to_string(centre.x) + ", " + std::to_string(centre.y) + ", 0.0]";
}

// Builds the state file. The argument is pasted in unchanged as the value of "tc", so it must be a
// complete JSON object. That record has no id in front of it, which is why the tests find it by
// its component and not by a constant. Sides 0 and 1 are entities with those same ids.
std::string battle(const std::string& turnCounter)
{
  return R"({"world": "map.json", "entities": [
    0, {"side": {"code": "fr"}}, 1, {"side": {"code": "br", "euvp": 0}},
    {"tc": )" +
         turnCounter + R"(, "scr": {}},
    10, {"blueprint": "fr-line-infantry", "pos": )" +
         at(0, 0) +
         R"(, "vp": {"v": 10.5, "mv": 2, "mc": 1}, "qual": "Average"},
    11, {"blueprint": "fr-hussars", "pos": )" +
         at(1, 0) + R"(},
    20, {"blueprint": "br-line-infantry", "pos": )" +
         at(4, 3) + R"(},
    30, {"cp": {"nwv": false}, "al": {"s": 1}, "pos": )" +
         at(3, 1) + R"(, "vp": {"v": 1.0}},
    40, {"obj": {"s": 0, "t": "hold-the-bridge"}},
    41, {"pos": )" +
         at(2, 2) + R"(},
    50, {"al": {"s": 0}, "actionpoints": {"s": 0, "p": 3, "i": 5, "sp": 1}},
    51, {"al": {"s": 1}, "actionpoints": {"s": 1, "p": 7, "i": 5}}],
  "spawnable": {"reserve": {"blueprint": "fr-line-infantry", "pos": )" +
         at(5, 0) + "}}}";
}

// Holds one battle for the test and a running record of the events raised in it. A test usually
// loads the battle, runs a command text, and then checks the components, the recorded events and
// the logged warnings.
class StateCommandsTest : public ::testing::Test
{
protected:
  // Listens to all events from the start, including those raised while a battle loads; load()
  // throws these away at its end.
  StateCommandsTest()
  {
    game.events.subscribeAll(
        [this](const scripting::EventData* event)
        {
          // The signature has to be checked before the cast, as it tells which record type the
          // event really is. Just the first argument is kept: a test that needs the second one,
          // such as the spawn type, must subscribe for itself.
          if (event->recordSignature() == scripting::signatureU)
            raised.emplace_back(event->event, static_cast<const scripting::EventDataU*>(event)->arg0);
          else if (event->recordSignature() == scripting::signatureUU)
            raised.emplace_back(event->event, static_cast<const scripting::EventDataUU*>(event)->arg0);
          else
            raised.emplace_back(event->event, NO_ENTITY);
        });
  }

  // The default counter puts the game in state 1, the state in which a draw is accepted. The
  // assertion in here ends this helper and not the test that called it, so after a failed load the
  // test still runs on.
  void load(const std::string& turnCounter = R"({"gt": 3, "ps": 0, "st": 1})")
  {
    // Each case of a table starts on a fresh battle.
    game.store.clear();
    // The templates are kept apart from the entities, so clearing the store alone would leave
    // "reserve" from the previous battle in place.
    game.spawnables.clear();
    // The state file names its world as "map.json", so the map is written first and into the same
    // folder.
    folder.writeFile("scenario/map.json", MAP);
    ASSERT_TRUE(game.load(folder.writeFile("scenario/state.json", battle(turnCounter))));
    // The world is handed over as a plain pointer taken from the game just loaded, so this has to
    // follow each load; otherwise both objects would keep the one they were given before.
    commands.setWorld(game.world.get());
    entityInfo.setWorld(game.world.get());
    // Done last, so that a test sees just the events of its own commands.
    raised.clear();
  }

  // Runs a command text as a trigger or the console would.
  void run(const std::string& text)
  {
    // A text that fails to run is a test failure here, together with its error. Commands that
    // refuse their arguments still have to run without an error: the tests see the refusal in the
    // state, the events or the log.
    std::string error;
    ASSERT_TRUE(game.commands.runText(text, &error)) << text << ": " << error;
  }

  // The cast is unchecked, so T must be the class that belongs to the component type. The result
  // is null when the entity lacks the component, which several tests rely on.
  template <typename T> T* get(uint32_t id, ComponentType type) const
  {
    return static_cast<T*>(game.store.getComponent(id, type));
  }
  // Looks the component up anew at each call, because load() replaces the whole store and a
  // reference kept from before would dangle. It needs a loaded battle: with no turn counter there
  // is no first entry to read.
  TurnCounterComponent& counter() const
  {
    return *static_cast<TurnCounterComponent*>(game.store.componentMap(TurnCounter).begin()->second.get());
  }
  // Dereferences without a check, so it takes just ids that have a Side record, which here are 0
  // and 1.
  SideComponent& side(uint32_t id) const { return *get<SideComponent>(id, Side); }
  // Takes the id of the record that holds the points, 50 or 51, and not the number of the side.
  ActionPointsComponent& points(uint32_t id) const { return *get<ActionPointsComponent>(id, ActionPoints); }
  // Hands over the events recorded so far and leaves the record empty, so each check covers what
  // was raised since the last take() or load().
  std::vector<std::pair<int32_t, uint32_t>> take()
  {
    std::vector<std::pair<int32_t, uint32_t>> taken;
    taken.swap(raised);
    return taken;
  }
  // Entities made by spawning, ascending.
  std::vector<uint32_t> spawnedIds()
  {
    // Goes through take(), so the events of other kinds are used up as well and a later take() in
    // the same test no longer shows them.
    std::vector<uint32_t> ids;
    for (const auto& [event, id] : take())
    {
      if (event == ev::EntitySpawned)
        ids.push_back(id);
    }
    return ids;
  }

  testsupport::LogLines log;
  testsupport::TempFolder folder;
  // Must stay above the two references below: members are built in the order of their declaration,
  // and both references are bound to objects inside the game.
  statetest::LoadedGame game;
  // The composition root's commands, registered first.
  scripting::StateCommands& commands = game.services.stateCommands;
  logic::EntityInfo& entityInfo = game.services.entityInfo;
  std::vector<std::pair<int32_t, uint32_t>> raised;
};

// A victory is accepted in states 0 and 1, a draw in state 1 alone. An accepted command moves the
// game to state 2, sets the winner and raises GameOver; a refused one changes nothing and logs no
// warning.
TEST_F(StateCommandsTest, VictoryAndDrawEndTheGameOnlyFromTheirStates)
{
  struct Case
  {
    const char* text;
    uint32_t stateBefore;
    uint32_t stateAfter;
    uint32_t winner;
    bool gameOver;
  };
  // Each battle starts with 7 as its winner, a number that belongs to no side here. Finding 7
  // again afterwards shows that the command did not touch the field, where a start value of 0 or 1
  // could hide a wrong write.
  const Case cases[] = {
      {"victory(1);", 0, 2, 1, true},           // during set-up too
      {"victory(1);", 1, 2, 1, true},           //
      {"victory(0);", 2, 2, 7, false},          // once over, nothing
      {"victory(5);", 1, 1, 7, false},          // no such side, silently
      {"victory(4294967296);", 1, 1, 7, false}, // the no-entity id names no side
      {"draw();", 1, 2, NO_ENTITY, true},       //
      {"draw();", 0, 0, 7, false},              // not during set-up
      {"draw();", 2, 2, 7, false},              //
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.text) + " in state " + std::to_string(c.stateBefore));
    load(R"({"gt": 3, "ps": 0, "wi": 7, "st": )" + std::to_string(c.stateBefore) + "}");
    log.clear();
    run(c.text);
    EXPECT_EQ(counter().state, c.stateAfter);
    EXPECT_EQ(counter().winnerSide, c.winner);
    // The whole list is compared, so an accepted command must raise GameOver exactly once and
    // nothing beside it.
    EXPECT_EQ(take(), (c.gameOver ? Raised{{ev::GameOver, NO_ENTITY}} : Raised{}));
    EXPECT_THAT(log.warnings(), IsEmpty());
  }
}

TEST_F(StateCommandsTest, ObjectiveStateStaysInItsRange)
{
  load();
  // All steps run on the same battle, so a refused value must leave what the step before it
  // stored: 4 comes after 3 and the state stays 3, and 4294967295 comes after 2 and the state
  // stays 2. The largest unsigned number also shows that the value is not taken for -1.
  const std::pair<const char*, uint32_t> steps[] = {{"setObjectiveState(40, 1);", 1},
                                                    {"setObjectiveState(40, 3);", 3},
                                                    {"setObjectiveState(40, 4);", 3},
                                                    {"setObjectiveState(40, 2);", 2},
                                                    {"setObjectiveState(40, 4294967295);", 2}};
  for (const auto& [text, expected] : steps)
  {
    run(text);
    EXPECT_EQ(get<ObjectiveComponent>(OBJECTIVE, Objective)->state, expected) << text;
  }
  // An entity without an objective gains none.
  run("setObjectiveState(10, 1);");
  EXPECT_EQ(game.store.getComponent(INFANTRY, Objective), nullptr);
}

// A negative id asks the program to assign one, while 60 and 61 are used as given. The number
// after the template name chooses between the counted and the uncounted spawn type, and
// spawnAtIDLocation reports a type of its own.
TEST_F(StateCommandsTest, SpawnVariantsChooseIdsTypesAndPlaces)
{
  struct Case
  {
    const char* text;
    bool automaticId;
    uint32_t manualId;
    uint32_t spawnType;
    int32_t hex;
  };
  // The hexes follow from the battle: the template stands at column 5 of row 0, hex 5; "south"
  // lists 21 first, and 22 is where ENEMY stands; entity 41 is at column 2 of row 2, so 2 * 6 + 2
  // = 14.
  const Case cases[] = {
      // Without an area the template's own place.
      {"spawn(-1, \"reserve\", 0);", true, 0, state::ScriptSpawn, 5},
      {"spawn(-5, \"reserve\", 1);", true, 0, state::ScriptSpawnUncounted, 5},
      {"spawn(60, \"reserve\", 0);", false, 60, state::ScriptSpawn, 5},
      {"spawnInArea(61, \"reserve\", 0, \"south\");", false, 61, state::ScriptSpawn, 21},
      {"spawnAtIDLocation(-1, \"reserve\", 41);", true, 0, state::AtEntityLocation, 14},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    load();
    // A second listener is needed because the fixture's own record drops the spawn type.
    std::vector<std::pair<int32_t, uint32_t>> spawned;
    game.events.subscribeUU(ev::EntitySpawned, this,
                            [&spawned](uint32_t entity, uint32_t type)
                            { spawned.emplace_back(entity, type); });
    run(c.text);
    // The listener refers to a vector that lives for one case only. It is taken off before the
    // assertion below, which would leave the test at once and leave the listener behind with a
    // dead reference.
    game.events.unsubscribe(ev::EntitySpawned, this);
    ASSERT_EQ(spawned.size(), 1u);
    const uint32_t id = spawned[0].first;
    if (c.automaticId)
      EXPECT_GE(id, state::FIRST_AUTOMATIC_ID);
    else
      EXPECT_EQ(id, c.manualId);
    EXPECT_EQ(spawned[0].second, c.spawnType);
    EXPECT_EQ(game.store.blueprintOf(id)->name(), "fr-line-infantry");
    EXPECT_EQ(game.positions.hexIndexOfEntity(id), c.hex);
  }
}

TEST_F(StateCommandsTest, SpawnRefusalsAndThePositionlessLocation)
{
  load();
  // A manual id in use is refused by the store: nothing is made.
  run("spawn(10, \"reserve\", 0);");
  EXPECT_THAT(spawnedIds(), IsEmpty());
  EXPECT_EQ(game.store.blueprintOf(INFANTRY)->name(), "fr-line-infantry");

  log.clear();
  // A refused spawn does not stop the text: all three commands run, and each logs the same
  // warning.
  run("spawn(-1, \"nobody\", 0); spawnInArea(-1, \"nobody\", 0, \"north\"); spawnAtIDLocation(-1, "
      "\"nobody\", 41);");
  EXPECT_THAT(spawnedIds(), IsEmpty());
  EXPECT_THAT(log.warnings(), ElementsAre("spawn failed: no such spawnable 'nobody'",
                                          "spawn failed: no such spawnable 'nobody'",
                                          "spawn failed: no such spawnable 'nobody'"));

  // Without a positioned entity the unit still arrives, at the map's origin.
  log.clear();
  run("spawnAtIDLocation(-1, \"reserve\", 999);");
  const std::vector<uint32_t> ids = spawnedIds();
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_THAT(log.warnings(), ElementsAre("spawnAtIDLocation: No positioned entity 999"));
  // Hex 0 is where INFANTRY already stands, so the fallback place is used even though it is
  // occupied.
  EXPECT_EQ(game.positions.hexIndexOfEntity(ids[0]), 0);
}

TEST_F(StateCommandsTest, ProgramAssignedIdsSurviveATripThroughAScript)
{
  load();
  run("spawnAtIDLocation(-1, \"reserve\", 41);");
  const std::vector<uint32_t> ids = spawnedIds();
  ASSERT_EQ(ids.size(), 1u);
  // From this value on an id no longer fits a signed 32-bit number. A double holds every 32-bit
  // integer exactly, so the id loses nothing as a script number, but reading it back as a signed
  // integer would go wrong.
  ASSERT_GE(ids[0], 0x80000000u);
  // The query hands the id out as a number and the command reads it back unsigned and exact.
  ASSERT_EQ(game.gameQueries.stackedEntity(MARKER, 0), static_cast<double>(ids[0]));
  // The query is the argument of the command, so the id passes through the script without ever
  // being written out in the text. It names the unit that shares the hex of entity 41, not entity
  // 41 itself.
  run("removeEntity(stackedEntity(41, 0));");
  EXPECT_FALSE(game.store.entityExists(ids[0]));
  EXPECT_TRUE(game.store.entityExists(MARKER));
  EXPECT_THAT(take(), ElementsAre(std::make_pair(int32_t{ev::EntityRemoved}, ids[0])));
}

// INFANTRY stands for two units, itself and the one merged into it, so both books move by 2. Its
// worth is 10.5 + 2 = 12.5, which the books show as 12.
TEST_F(StateCommandsTest, SetSideCountsALossForTheOldSideAndASpawnForTheNew)
{
  load();
  run("setSide(10, 1);");
  EXPECT_EQ(get<AllegianceComponent>(INFANTRY, Allegiance)->side, 1u);
  EXPECT_EQ(side(0).lossesCount, 2);
  EXPECT_EQ(side(0).lossesVictoryPoints, 12);
  EXPECT_EQ(side(1).spawnedUnitCount, 2);
  EXPECT_EQ(side(1).spawnedUnitVictoryPoints, 12);
  EXPECT_THAT(take(), ElementsAre(std::make_pair(int32_t{ev::ChangeSides}, INFANTRY)));

  // Already on that side: nothing changes, nothing is raised.
  run("setSide(10, 1);");
  EXPECT_EQ(side(0).lossesCount, 2);
  EXPECT_EQ(side(1).spawnedUnitCount, 2);
  EXPECT_THAT(take(), IsEmpty());

  // Without VictoryPoints a unit counts as one, worth nothing. A side without a Side record
  // keeps no books, but the unit changes sides all the same.
  const int32_t hussarsPoints = side(0).lossesVictoryPoints;
  game.store.removeComponent(HUSSARS, VictoryPoints);
  run("setSide(11, 1);");
  EXPECT_EQ(side(0).lossesCount, 3);
  EXPECT_EQ(side(0).lossesVictoryPoints, hussarsPoints);
  EXPECT_EQ(side(1).spawnedUnitCount, 3);
  run("setSide(11, 9);");
  EXPECT_EQ(get<AllegianceComponent>(HUSSARS, Allegiance)->side, 9u);
  // The old side still books its loss when the new side has no record.
  EXPECT_EQ(side(1).lossesCount, 1);

  log.clear();
  run("setSide(40, 1); setSide(999, 1);");
  // Only entity 40 is reported: it exists but has no allegiance. Id 999 names nothing and is
  // passed over without a warning.
  EXPECT_THAT(log.warnings(), ElementsAre("setSide: Entity 40 does not have allegiance to a Side"));
}

// The exit score takes the unit's own points without the merged ones: 10.5 gives 10 here, where
// setSide books 12 for the same unit. The control point is worth 1 and belongs to side 1, yet its
// removal leaves that side's score at 0.
TEST_F(StateCommandsTest, RemoveEntityScoresExitedUnitsButNotControlPoints)
{
  load();
  run("removeEntity(10);");
  EXPECT_FALSE(game.store.entityExists(INFANTRY));
  EXPECT_EQ(side(0).exitedUnitVictoryPoints, 10); // the integer part of 0 + 10.5
  run("removeEntity(30);");
  EXPECT_FALSE(game.store.entityExists(POINT));
  EXPECT_EQ(side(1).exitedUnitVictoryPoints, 0);
  // Raised for every removal asked for, also of an id that names nothing.
  run("removeEntity(999);");
  EXPECT_THAT(take(), ElementsAre(std::make_pair(int32_t{ev::EntityRemoved}, INFANTRY),
                                  std::make_pair(int32_t{ev::EntityRemoved}, POINT),
                                  std::make_pair(int32_t{ev::EntityRemoved}, 999u)));
}

// The steps build on one another: the loss of -2 brings the strength to 10, then 10 - 3 = 7, and a
// loss of 7 leaves nothing, which destroys the unit.
TEST_F(StateCommandsTest, StrengthLossDestroysAtZeroAndANegativeLossHeals)
{
  load();
  run("inflictStrengthLoss(10, -2);");
  EXPECT_EQ(get<HitPointsComponent>(INFANTRY, HitPoints)->current, 10u);
  run("inflictStrengthLoss(10, 3);");
  EXPECT_EQ(get<HitPointsComponent>(INFANTRY, HitPoints)->current, 7u);
  // A change of strength that leaves the unit alive raises no event.
  EXPECT_THAT(take(), IsEmpty());
  run("inflictStrengthLoss(10, 7);");
  EXPECT_FALSE(game.store.entityExists(INFANTRY));
  // The announcement comes before the destruction itself. Unlike removeEntity, this path raises no
  // EntityRemoved.
  EXPECT_THAT(take(), ElementsAre(std::make_pair(int32_t{ev::EntityWillBeDestroyed}, INFANTRY),
                                  std::make_pair(int32_t{ev::EntityDestroyed}, INFANTRY)));
  // Far beyond the strength left: destroyed all the same.
  run("inflictStrengthLoss(11, 2147483647);");
  // The loss is the largest signed 32-bit number. It must count as more than enough and not wrap
  // round to some strength that keeps the unit alive.
  EXPECT_FALSE(game.store.entityExists(HUSSARS));
}

// A value that equals the default creates no component on a unit that has none, and a stance out
// of range creates none either. Once the component exists, the same default values are written
// into it.
TEST_F(StateCommandsTest, AiCommandsMakeAComponentOnlyForNonDefaults)
{
  struct Case
  {
    const char* text;
    bool made;
    AIStance stance;
    const char* destination; // null: none
    const char* avoid;
    bool priority;
  };
  const Case cases[] = {
      {"setAiStance(10, 0);", false, AIStance::Default, nullptr, nullptr, false},
      {"setAiStance(10, 2);", true, AIStance::Defensive, nullptr, nullptr, false},
      {"setAiStance(10, 4);", false, AIStance::Default, nullptr, nullptr, false},
      {"setAiDestinationArea(10, \"\");", false, AIStance::Default, nullptr, nullptr, false},
      {"setAiDestinationArea(10, \"north\");", true, AIStance::Default, "north", nullptr, false},
      {"setAiAvoidArea(10, \"\");", false, AIStance::Default, nullptr, nullptr, false},
      {"setAiAvoidArea(10, \"south\");", true, AIStance::Default, nullptr, "south", false},
      {"setAiDestinationPriority(10, 0);", false, AIStance::Default, nullptr, nullptr, false},
      {"setAiDestinationPriority(10, 1);", true, AIStance::Default, nullptr, nullptr, true},
      // On a component already there, defaults are stored like any value.
      {"setAiStance(10, 3); setAiStance(10, 0);", true, AIStance::Default, nullptr, nullptr, false},
      {"setAiDestinationArea(10, \"north\"); setAiDestinationArea(10, \"\");", true, AIStance::Default, "",
       nullptr, false},
      {"setAiDestinationPriority(10, 1); setAiDestinationPriority(10, 2);", true, AIStance::Default, nullptr,
       nullptr, false},
      // Only units with a behaviour tree take orders for the computer player.
      {"setAiStance(30, 2); setAiDestinationArea(30, \"north\");", false, AIStance::Default, nullptr, nullptr,
       false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    load();
    // The entity is read from the text itself: the case that contains "(30" is about the control
    // point, all the others are about INFANTRY.
    const uint32_t entity = std::string(c.text).find("(30") != std::string::npos ? POINT : INFANTRY;
    run(c.text);
    const auto* ai = get<AIComponent>(entity, AI);
    // Has to stop the test on a mismatch, because the checks below read through the pointer. Where
    // no component is expected, there is nothing further to check.
    ASSERT_EQ(ai != nullptr, c.made);
    if (ai == nullptr)
      continue;
    EXPECT_EQ(ai->stance, c.stance);
    // Pointers are compared, not texts. This works because interning gives equal texts the same
    // pointer; null stands for no area stored at all.
    EXPECT_EQ(ai->destinationArea,
              c.destination ? z2d::utils::InternedString::intern(c.destination) : nullptr);
    EXPECT_EQ(ai->avoidArea, c.avoid ? z2d::utils::InternedString::intern(c.avoid) : nullptr);
    EXPECT_EQ(ai->destinationPriority, c.priority);
  }

  log.clear();
  run("setAiStance(10, 4); setAiStance(30, 4);");
  // Stance 4 is invalid for both entities, but just one warning appears: an entity without a
  // behaviour tree is passed over before its stance is looked at.
  EXPECT_THAT(log.warnings(), ElementsAre("Invalid AI stance '4'"));
}

TEST_F(StateCommandsTest, SetQualityRaisesChangeQualityOnlyForARealChange)
{
  struct Case
  {
    const char* text;
    uint32_t entity;
    TroopQuality after;
    bool raised;
    const char* warning; // null: none
  };
  // Qualities 0 to 4 are accepted and 5 is refused with a warning. The value in the "after" column
  // means nothing for HUSSARS, whose component is removed below, so the check of it is skipped.
  const Case cases[] = {
      {"setQuality(10, 4);", INFANTRY, TroopQuality::Elite, true, nullptr},
      {"setQuality(10, 2);", INFANTRY, TroopQuality::Average, false, nullptr}, // already Average
      {"setQuality(10, 5);", INFANTRY, TroopQuality::Average, false, "Invalid quality: 5"},
      {"setQuality(20, 0);", ENEMY, TroopQuality::Levy, true, nullptr},
      {"setQuality(11, 3);", HUSSARS, TroopQuality::Levy, false, "Entity 11 does not have variable quality"},
      {"setQuality(30, 3);", POINT, TroopQuality::Levy, false, nullptr}, // no unit
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    load();
    // Must come after load(), which builds the battle anew for each case, and before the command,
    // which is to find a unit without the component.
    game.store.removeComponent(HUSSARS, Quality);
    log.clear();
    run(c.text);
    if (const auto* quality = get<QualityComponent>(c.entity, Quality))
    {
      EXPECT_EQ(quality->quality, c.after);
    }
    EXPECT_EQ(take(), (c.raised ? Raised{{ev::ChangeQuality, c.entity}} : Raised{}));
    EXPECT_EQ(log.warnings(), c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
  }
}

// Sight is capped at 16, so 20 becomes 16. Cases that do not set it expect 5, the value the battle
// starts with. The ceasefire is switched on by 1, and a following 2 switches it off again.
TEST_F(StateCommandsTest, TurnCounterSettings)
{
  struct Case
  {
    const char* text;
    int32_t sightRange;
    bool ceasefire;
    float reserves;
  };
  const Case cases[] = {
      {"setFogOfWarSightRange(3);", 3, false, 0.0f},
      {"setFogOfWarSightRange(20);", 16, false, 0.0f},
      // A range beyond the signed numbers is the widest sight, not a negative one.
      {"setFogOfWarSightRange(4294967295);", 16, false, 0.0f},
      {"setFogOfWarSightRange(2147483648);", 16, false, 0.0f},
      {"setCeasefire(1);", 5, true, 0.0f},
      {"setCeasefire(1); setCeasefire(2);", 5, false, 0.0f},
      {"setReservesPercentage(37.5);", 5, false, 37.5f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    load();
    run(c.text);
    EXPECT_EQ(counter().sightRange, c.sightRange);
    // Each case checks all three settings, so a command that also changed one of the others would
    // be noticed.
    EXPECT_EQ(counter().ceasefire, c.ceasefire);
    EXPECT_EQ(counter().reservesPercentage, c.reserves);
  }
}

TEST_F(StateCommandsTest, SideScoresAndActionPoints)
{
  struct Case
  {
    const char* text;
    uint32_t record;
    uint32_t available;
    uint32_t perTurn;
    uint32_t scenario;
  };
  // The drawn points are the argument plus the smaller of the available points and the points per
  // turn. With 4294967295 the sum would pass the largest unsigned number, and the result stays at
  // that number instead of wrapping to 4. setActionPoints changes the points per turn and leaves
  // the available ones at 3.
  const Case cases[] = {
      {"setRandomActionPoints(0, 2);", 50, 5, 5, 1}, // 2 + min(3, 5)
      {"setRandomActionPoints(1, 2);", 51, 7, 5, 0}, // 2 + min(7, 5)
      {"setRandomActionPoints(1, 4294967295);", 51, 4294967295u, 5, 0},
      {"setActionPoints(0, 9);", 50, 3, 9, 1},
      {"setScenarioPoints(0, 12);", 50, 3, 5, 12},
      {"setActionPoints(7, 9); setScenarioPoints(7, 9);", 50, 3, 5, 1}, // no such side
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    load();
    run(c.text);
    EXPECT_EQ(points(c.record).available, c.available);
    EXPECT_EQ(points(c.record).perTurn, c.perTurn);
    EXPECT_EQ(points(c.record).scenarioPoints, c.scenario);
  }

  load();
  log.clear();
  // Ad hoc points add up and may go below zero: 0 + 4 - 6 = -2. Side 8 does not exist, and each of
  // the two commands that name it logs its own warning.
  run("setLossesLimitLine(1, 0.25); scoreAdHocVPs(0, 4); scoreAdHocVPs(0, -6); "
      "setLossesLimitLine(8, 1.0); scoreAdHocVPs(8, 1);");
  EXPECT_EQ(side(1).lossesLimitLine, 0.25f);
  EXPECT_EQ(side(0).adHocVictoryPoints, -2);
  EXPECT_THAT(log.warnings(),
              ElementsAre("setLossesLimitLine: No such side 8", "No such Side in scoreAdHocVPs: 8"));
}

TEST_F(StateCommandsTest, TriggerVariablesReadBackThroughTheQuery)
{
  load();
  run("setTriggerVar(\"Reinforcements\", \"arrived\", \"2.5 battalions\");");
  // The variable is stored as text and the query reads the number at its start, so "2.5
  // battalions" gives 2.5. A variable that was never set reads as 0.
  EXPECT_EQ(game.gameQueries.triggerVar("Reinforcements", "arrived"), 2.5);
  EXPECT_EQ(game.gameQueries.triggerVar("Reinforcements", "left"), 0.0);

  // Without a ScriptUI component there is nowhere to keep it.
  game.store.removeComponent(game.store.componentMap(ScriptUI).begin()->first, ScriptUI);
  // The command must still run without an error although it stores nothing.
  run("setTriggerVar(\"Reinforcements\", \"left\", \"1\");");
  EXPECT_EQ(game.gameQueries.triggerVar("Reinforcements", "left"), 0.0);
}

// A handler may remove units while the iteration is under way, and a removed unit must not be
// visited afterwards. The control point and the marker have positions too but are no units, so
// they are missing from the list.
TEST_F(StateCommandsTest, IterateUnitsSkipsUnitsRemovedByEarlierHandlers)
{
  load();
  std::vector<uint32_t> visited;
  game.events.subscribeU(ev::IterateEntity, this,
                         [&](uint32_t unit)
                         {
                           visited.push_back(unit);
                           // The first visit takes out a unit that comes later.
                           if (unit == INFANTRY)
                             commands.removeEntity(ENEMY);
                         });
  run("iterateUnits();");
  EXPECT_THAT(visited, ElementsAre(INFANTRY, HUSSARS));

  // A unit that lost its place is no longer visited.
  visited.clear();
  // The second pass has one visit left: ENEMY went in the first pass, and HUSSARS still exists but
  // has no position. The handler asks again for the removal of ENEMY, which is already gone.
  game.store.removeComponent(HUSSARS, Position);
  run("iterateUnits();");
  EXPECT_THAT(visited, ElementsAre(INFANTRY));
  // The handler refers to the local list of visits, so it must be taken off before the test ends.
  game.events.unsubscribe(ev::IterateEntity, this);
}

TEST_F(StateCommandsTest, InterfaceAndSystemCommandsWaitForTheirTargets)
{
  load();
  // The composition root has already set these targets, so they are taken away to show that the
  // commands cope without them.
  commands.setBehaviourTreeSystem(nullptr);
  commands.setControlPointSystem(nullptr);
  commands.setInGameUI(nullptr);
  commands.setCameraHandler(nullptr);
  // Nothing set: each of these does nothing.
  run("moveCamera(0, 3.5, 2); moveCameraToUnit(1, 20); promptEndTurn(); setControl(30, 0); "
      "morph(10, \"fr-line-infantry-square\");");
  EXPECT_EQ(get<AllegianceComponent>(POINT, Allegiance)->side, 1u);
  EXPECT_EQ(game.store.blueprintOf(INFANTRY)->name(), "fr-line-infantry");
  EXPECT_THAT(take(), IsEmpty());

  // The camera and the screen are locals and end before the game in the fixture does. That is why
  // the root's own objects are set again in the last lines.
  gameui::CameraHandler camera(game.services.mod, game.services.store, game.services.players, nullptr,
                               nullptr, game.services.commands);
  gameui::InGameUI ui;
  commands.setCameraHandler(&camera);
  commands.setInGameUI(&ui);
  commands.setControlPointSystem(&game.services.controlPointSystem);
  commands.setBehaviourTreeSystem(&game.services.behaviourTreeSystem);

  run("moveCamera(0, 3.5, 2);");
  EXPECT_EQ(camera.panSide(), 0);
  EXPECT_EQ(camera.panTarget().x, 3.5f);
  EXPECT_EQ(camera.panTarget().y, 2.0f);
  run("moveCameraToUnit(1, 20);");
  const engine::Vector3F& enemyAt = get<PositionComponent>(ENEMY, Position)->position;
  // The first argument is the side for which the camera moves. The target is the position of
  // entity 20, read from its component.
  EXPECT_EQ(camera.panSide(), 1);
  EXPECT_EQ(camera.panTarget().x, enemyAt.x);
  EXPECT_EQ(camera.panTarget().y, enemyAt.y);
  run("moveCameraToUnit(0, 40);"); // nothing to look at
  // Entity 40 has no position, so the call for side 0 is dropped and the pan for side 1 from the
  // command before stands.
  EXPECT_EQ(camera.panSide(), 1);

  // A screen without its button; the battle screen's tests prompt a real one.
  run("promptEndTurn();");

  // Control passes only to a side, and only when it changes.
  run("setControl(30, 7); setControl(30, 1); setControl(10, 0);");
  // Side 7 does not exist, side 1 already holds the point, and entity 10 is no control point and
  // is on side 0 already.
  EXPECT_THAT(take(), IsEmpty());
  run("setControl(30, 0);");
  EXPECT_EQ(get<AllegianceComponent>(POINT, Allegiance)->side, 0u);
  EXPECT_THAT(take(), ElementsAre(std::make_pair(int32_t{ev::ControlPointCapture}, POINT)));

  log.clear();
  run("morph(10, \"fr-line-infantry-square\"); morph(30, \"fr-line-infantry-square\"); morph(11, "
      "\"no-such\");");
  // The unit keeps its id and takes on the new blueprint. The control point has no blueprint and
  // gains none, and an unknown name leaves HUSSARS as it was, with a warning.
  EXPECT_EQ(game.store.blueprintOf(INFANTRY)->name(), "fr-line-infantry-square");
  EXPECT_EQ(game.store.blueprintOf(POINT), nullptr);
  EXPECT_EQ(game.store.blueprintOf(HUSSARS)->name(), "fr-hussars");
  EXPECT_THAT(log.warnings(), ::testing::Contains(::testing::HasSubstr("no-such")));
  // The camera and the screen of this test go with it.
  commands.setCameraHandler(&game.services.camera);
  commands.setInGameUI(&game.services.inGameUI);
}

TEST_F(StateCommandsTest, ReservesNeedThePlannerAndClearingTheWorldDropsTheTemplates)
{
  load();
  // The root hands its commands the planner (its own tests bring reserves on); without one the
  // command only says so.
  commands.setDeploymentPlanner(nullptr);
  log.clear();
  run("addReserves(0, 2);");
  EXPECT_THAT(log.warnings(), ElementsAre("addReserves: no deployment planner"));

  // The templates go together with the world, so the spawn that follows still runs as a command
  // but finds no template and makes nothing.
  commands.clearWorld();
  EXPECT_EQ(game.spawnables.find("reserve"), nullptr);
  run("spawn(-1, \"reserve\", 0);");
  EXPECT_THAT(spawnedIds(), IsEmpty());
}

TEST_F(StateCommandsTest, CommandsLeaveTheRegistryWithTheirObject)
{
  load();
  // A registry of its own is needed: in the game's registry the root's commands would answer to
  // the same name and end the game.
  scripting::CommandManager registry{game.queries};
  // The constructor enters the commands into the registry it is given and the destructor takes
  // them out again, so the registry must outlive the object.
  auto owned = std::make_unique<scripting::StateCommands>(game.store, game.spawnables, game.spawner, registry,
                                                          game.events);
  owned.reset();
  // The command is no longer there to reach the destroyed object.
  registry.runText("victory(0);");
  // A victory that got through would have set the state to 2. The result of the text itself is not
  // checked, just that it changes nothing.
  EXPECT_EQ(counter().state, 1u);
}

} // namespace

// A battle saved while a unit is on its way, through each way the game flow offers to save or leave:
// the save holds every unit at rest on a hex, it is the save the player would have made once the move
// was over, and resumed, the battle plays on. A save of an earlier program that holds a unit on its way
// loads with the unit at rest on the hex it had reached; one that holds a unit far off the map is
// damaged: said, refused and kept aside.

#include "game/components/MoveComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/SavedGames.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/shell/GameRoot.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/EditedSave.h"
#include "tests/game/shell/HeldClock.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/TextDifference.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace saveinmotion
{

using core::testing::FRENCH;
using core::testing::FRENCH_LINE;
using core::testing::RIDGE;
using core::testing::ridgeAtStart;
using core::testing::setVector;

// The French line battalion's hex at the start (column 0, row 0) and the hex three columns on that
// the player sends it to.
constexpr int32_t START_HEX = 0;
constexpr int32_t DESTINATION_HEX = 3;
// A unit at rest after a move stands on its hex's centre.
constexpr float ARRIVAL = 1e-3f;
constexpr float AT_REST = 1.1920929e-7f;

using testsupport::firstDifference;

// Some line of the log, of any level, holds the text.
bool logged(const testsupport::LogLines& log, const std::string& text)
{
  for (const auto& line : log.messages())
  {
    if (line.second.find(text) != std::string::npos)
    {
      return true;
    }
  }
  return false;
}

// Each way the game flow offers to keep a battle: the file it writes and how it is asked.
struct WayOut
{
  const char* name;
  const char* file;
  std::function<bool(core::GameServices&)> save;
};

const std::vector<WayOut>& waysOut()
{
  static const std::vector<WayOut> ways{
      {"the save window's slot", "save_local_1.json",
       [](core::GameServices& game) { return game.session.writeSave("save_local_1.json"); }},
      {"the autosave command", "autosave.json",
       [](core::GameServices& game)
       {
         game.commands.runText("autosave();");
         return true;
       }},
      // The menu's Exit, the window's close and "exit();" all leave the battle through closing it.
      {"closing the battle", "autosave.json",
       [](core::GameServices& game)
       {
         game.closeGame();
         return true;
       }},
      // A lost display ends the program with only the autosave of the battle being left.
      {"the program's end", "autosave.json",
       [](core::GameServices& game) { return game.session.autosaveBeforeLeaving(); }},
  };
  return ways;
}

class SaveInMotion : public core::testing::BundledRootTest
{
protected:
  std::unique_ptr<core::GameRoot> newRoot()
  {
    return std::make_unique<core::GameRoot>(config, core::testing::withHeldComputerClock());
  }

  template <typename T>
  static T* part(core::GameServices& game, uint32_t entity, components::ComponentType type)
  {
    return static_cast<T*>(game.store.getComponent(entity, type));
  }

  static engine::Vector3F positionOf(core::GameServices& game, uint32_t entity)
  {
    const auto* position = part<components::PositionComponent>(game, entity, components::Position);
    return position != nullptr ? position->position : engine::Vector3F(NAN, NAN, NAN);
  }

  static bool acting(core::GameServices& game)
  {
    const auto& counters = game.store.componentMap(components::TurnCounter);
    return !counters.empty() &&
           !static_cast<const components::TurnCounterComponent&>(*counters.begin()->second)
                .actingEntities.empty();
  }

  static float distanceToCentre(core::GameServices& game, uint32_t entity, int32_t hex)
  {
    const engine::Vector3F p = positionOf(game, entity);
    const engine::Vector2F centre = game.world()->gridGeometry().hexCentre(hex);
    return std::hypot(p.x - centre.x, p.y - centre.y);
  }

  // The ridge started on a root, the French line battalion sent from its hex to DESTINATION_HEX, and
  // the frames run until it is under way between hexes.
  void startTheMove(core::GameServices& game)
  {
    ASSERT_TRUE(game.startScenario(RIDGE));
    game.runFrames(20);
    ASSERT_EQ(game.positions.hexIndexOfEntity(FRENCH_LINE), START_HEX);
    orders::PossibleOrders* list = game.players.possibleOrdersOf(FRENCH);
    ASSERT_NE(list, nullptr);
    list->selectEntity(FRENCH_LINE);
    std::shared_ptr<orders::Order> chosen;
    for (const auto& entry : list->orders())
    {
      if (entry->order->type() == orders::Move &&
          static_cast<const orders::MoveOrder&>(*entry->order).destinationHex() == DESTINATION_HEX)
      {
        chosen = entry->order;
      }
    }
    ASSERT_NE(chosen, nullptr) << "the battalion is offered the move";
    list->issueOrder(chosen);
    for (int frame = 0; frame < 600 && distanceToCentre(game, FRENCH_LINE, START_HEX) < 0.7f; ++frame)
    {
      game.runFrames(1);
    }
    ASSERT_TRUE(acting(game));
    const auto* move = part<components::MoveComponent>(game, FRENCH_LINE, components::Move);
    ASSERT_GT(std::hypot(move->velocity.x, move->velocity.y), 0.1f) << "under way";
    ASSERT_GT(distanceToCentre(game, FRENCH_LINE, DESTINATION_HEX), 0.7f) << "not yet there";
  }

  // Every unit of a loaded battle stands still, and on a hex of the map unless it waits off the map;
  // units at rest stand on their hex's centre.
  static void expectEveryUnitAtRest(core::GameServices& game, const std::string& when)
  {
    int units = 0;
    for (const auto& [entity, component] : game.store.componentMap(components::Mobility))
    {
      (void)component;
      const auto* move = part<components::MoveComponent>(game, entity, components::Move);
      if (move != nullptr)
      {
        EXPECT_LE(std::hypot(move->velocity.x, move->velocity.y, move->velocity.z), AT_REST)
            << when << ": unit " << entity << " moves";
        EXPECT_LE(std::hypot(move->acceleration.x, move->acceleration.y, move->acceleration.z), AT_REST)
            << when << ": unit " << entity << " speeds up or brakes";
      }
      const int32_t hex = game.positions.hexIndexOfEntity(entity);
      if (hex >= 0)
      {
        ++units;
        EXPECT_LT(distanceToCentre(game, entity, hex), ARRIVAL) << when << ": unit " << entity;
      }
    }
    EXPECT_GE(units, 8) << when << ": the ridge's units stand on the map";
  }

  // The ridge's battle, loaded from the saved game on a root, plays on: nothing moves while nobody
  // orders, and the French end their turn, which passes to the British.
  static void expectItPlaysOn(core::GameServices& game, const std::string& when)
  {
    const engine::Vector3F loaded = positionOf(game, FRENCH_LINE);
    game.runFrames(120);
    const engine::Vector3F later = positionOf(game, FRENCH_LINE);
    EXPECT_EQ(later.x, loaded.x) << when;
    EXPECT_EQ(later.y, loaded.y) << when;
    orders::PossibleOrders* list = game.players.possibleOrdersOf(FRENCH);
    ASSERT_NE(list, nullptr);
    list->clearSelection();
    std::shared_ptr<orders::Order> endTurn;
    for (const auto& entry : list->orders())
    {
      if (entry->order->type() == orders::EndTurn)
      {
        endTurn = entry->order;
      }
    }
    ASSERT_NE(endTurn, nullptr) << when << ": the turn can be ended";
    list->issueOrder(endTurn);
    const auto phasing = [&game]
    {
      const auto& counters = game.store.componentMap(components::TurnCounter);
      return static_cast<const components::TurnCounterComponent&>(*counters.begin()->second).phasingSide;
    };
    for (int frame = 0; frame < 600 && phasing() == FRENCH; ++frame)
    {
      game.runFrames(1);
    }
    EXPECT_NE(phasing(), FRENCH) << when << ": the turn passed";
  }
};

TEST_F(SaveInMotion, EveryWayOutSavesTheBattleAsItStandsOnceTheMoveIsOver)
{
  ASSERT_TRUE(searched);
  // The save the player makes once the move is over and nothing acts any more.
  std::string atRest;
  {
    std::unique_ptr<core::GameRoot> root = newRoot();
    ASSERT_TRUE(root->isBuilt());
    startTheMove(root->game());
    for (int frame = 0; frame < 600 && acting(root->game()); ++frame)
    {
      root->game().runFrames(1);
    }
    root->game().runFrames(2);
    ASSERT_FALSE(acting(root->game()));
    ASSERT_LT(distanceToCentre(root->game(), FRENCH_LINE, DESTINATION_HEX), ARRIVAL);
    ASSERT_TRUE(root->game().session.writeSave("at-rest.json"));
    atRest = testsupport::readFile(core::savedGamePath("at-rest.json"));
    ASSERT_FALSE(atRest.empty());
  }

  for (const WayOut& way : waysOut())
  {
    SCOPED_TRACE(way.name);
    std::filesystem::remove(core::savedGamePath(way.file));
    {
      std::unique_ptr<core::GameRoot> root = newRoot();
      startTheMove(root->game());
      ASSERT_TRUE(way.save(root->game()));
    }
    const std::string saved = testsupport::readFile(core::savedGamePath(way.file));
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(firstDifference(saved, atRest), "") << "the battle saved on its way is the battle at rest";

    std::unique_ptr<core::GameRoot> resumed = newRoot();
    ASSERT_TRUE(resumed->game().loadSavedGame(way.file));
    expectEveryUnitAtRest(resumed->game(), way.name);
    EXPECT_EQ(resumed->game().positions.hexIndexOfEntity(FRENCH_LINE), DESTINATION_HEX);
    expectItPlaysOn(resumed->game(), way.name);
  }
}

// A saved game's text with the French line battalion's entry changed by edit.
std::string withBattalionEdited(const std::string& save,
                                const std::function<void(rapidjson::Value&, rapidjson::Document&)>& edit)
{
  return core::testing::withEntityEdited(save, FRENCH_LINE, edit);
}

TEST_F(SaveInMotion, AnEarlierSaveOfAUnitOnItsWayLoadsWithTheUnitAtRestOnTheHexItHadReached)
{
  ASSERT_TRUE(searched);
  const std::string start = ridgeAtStart(config);
  ASSERT_FALSE(start.empty());
  // As an earlier program wrote it: a third of the way from hex 0 to hex 3, at speed and pushing on (a
  // unit at rest is saved without its motion, which its blueprint gives).
  const std::string moving = withBattalionEdited(start,
                                                 [](rapidjson::Value& entity, rapidjson::Document& document)
                                                 {
                                                   setVector(entity, document, "pos", {1.333, 0.0, 0.0});
                                                   rapidjson::Value move(rapidjson::kObjectType);
                                                   entity.AddMember("move", move, document.GetAllocator());
                                                   setVector(entity["move"], document, "a", {16.0, 0.0, 0.0});
                                                   setVector(entity["move"], document, "v", {5.33, 0.0, 0.0});
                                                 });
  ASSERT_NE(moving.find("5.33"), std::string::npos);
  testsupport::writeFile(core::savedGamePath("moving.json"), moving);

  std::unique_ptr<core::GameRoot> root = newRoot();
  ASSERT_TRUE(root->game().loadSavedGame("moving.json"));
  // (1.333, 0) lies in hex 1 of row 0, whose centre is 1.1547 along.
  EXPECT_TRUE(logged(log, "entity 10 was saved moving; it was stopped on the centre of hex 1"));
  EXPECT_EQ(root->game().positions.hexIndexOfEntity(FRENCH_LINE), 1);
  EXPECT_LT(distanceToCentre(root->game(), FRENCH_LINE, 1), 1e-4f);
  expectEveryUnitAtRest(root->game(), "loaded");
  expectItPlaysOn(root->game(), "loaded");
}

// The ridge's map has six columns and five rows of hexes a hex width (1.155) wide, rows a unit apart; the
// odd rows start half a hex to the west of the even ones, so the map's edges are notched. A unit that
// must stand on the map stands in one of its hexes: a point in a notch or a little beyond the edge, inside
// the map's bounding box or a hex width out, is on no hex, and the unit there could never be seen or
// reached again.
TEST_F(SaveInMotion, ASaveWithAUnitOffTheMapIsSaidRefusedAndKeptAside)
{
  ASSERT_TRUE(searched);
  const std::string start = ridgeAtStart(config);
  ASSERT_FALSE(start.empty());
  enum class Kind
  {
    Standing,
    // Waits to deploy, as a reserve does, which may wait anywhere off the map.
    Deploys,
    // Flies: aircraft wait off the map between their sorties.
    Flies,
    // As an earlier program saved a unit that had rolled away: at speed and pushing on.
    Moving,
    // The grenadiers the supply wagon carries (entity 15): where a carried unit is saved counts for
    // nothing, it goes with its carrier.
    Carried,
  };
  struct Case
  {
    const char* name;
    double x;
    double y;
    Kind kind;
    bool damaged;
  };
  const Case cases[] = {
      {"far off the map", -500.0, 900.0, Kind::Standing, true},
      {"past the far edge", 1299.0, 0.0, Kind::Standing, true},
      {"twenty units west", -20.0, 3.0, Kind::Standing, true},
      {"ten units west", -10.0, 0.0, Kind::Standing, true},
      {"a dozen hexes east", 20.2, 2.0, Kind::Standing, true},
      {"rolled away east", 20.0, 0.0, Kind::Moving, true},
      {"a hex width west of row 3", -2.2, 3.0, Kind::Standing, true},
      {"half a hex west of row 3", -1.5, 3.0, Kind::Standing, true},
      {"a hex width east of row 2", 7.4, 2.0, Kind::Standing, true},
      {"a hex width south of row 0", 2.0, -1.7, Kind::Standing, true},
      {"beside row 0, in the notch of row 1's first hex", -1.0, 0.0, Kind::Standing, true},
      {"beside row 3's last hex, in the notch of row 2's", 6.3, 3.0, Kind::Standing, true},
      {"a little north of row 4", 2.31, 4.75, Kind::Standing, true},
      {"a hex width west of row 2, moving", -2.0, 2.0, Kind::Moving, true},
      {"just inside row 3's first hex", -1.1, 3.0, Kind::Standing, false},
      {"just inside row 0's first hex", -0.55, 0.0, Kind::Standing, false},
      {"just inside row 2's last hex", 6.3, 2.0, Kind::Standing, false},
      {"just inside row 0's third hex, south", 2.31, -0.6, Kind::Standing, false},
      {"just inside row 4's third hex, north", 2.31, 4.6, Kind::Standing, false},
      {"far off the map as a reserve", -500.0, 900.0, Kind::Deploys, false},
      {"far off the map in the air", -500.0, 900.0, Kind::Flies, false},
      {"far off the map, carried", -500.0, 900.0, Kind::Carried, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const uint32_t unit = c.kind == Kind::Carried ? 15u : FRENCH_LINE;
    const std::string edited = core::testing::withEntityEdited(
        start, unit,
        [&c](rapidjson::Value& entity, rapidjson::Document& document)
        {
          auto& allocator = document.GetAllocator();
          setVector(entity, document, "pos", {c.x, c.y, 0.0});
          if (c.kind == Kind::Deploys)
          {
            rapidjson::Value deployment(rapidjson::kObjectType);
            deployment.AddMember("t", 2, allocator);
            entity.AddMember("dep", deployment, allocator);
          }
          if (c.kind == Kind::Flies)
          {
            rapidjson::Value mobility(rapidjson::kObjectType);
            mobility.AddMember("ma", "Air", allocator);
            entity.AddMember("mobi", mobility, allocator);
          }
          if (c.kind == Kind::Moving)
          {
            entity.AddMember("move", rapidjson::Value(rapidjson::kObjectType), allocator);
            setVector(entity["move"], document, "a", {16.0, 0.0, 0.0});
            setVector(entity["move"], document, "v", {5.33, 0.0, 0.0});
          }
        });
    ASSERT_FALSE(edited.empty());
    for (const std::string& name : {std::string("save_local_2.json"), std::string(core::Session::AUTOSAVE)})
    {
      SCOPED_TRACE(name);
      std::filesystem::remove(core::savedGamePath(name + ".damaged"));
      testsupport::writeFile(core::savedGamePath(name), edited);
      log.clear();
      std::unique_ptr<core::GameRoot> root = newRoot();
      bool loaded = false;
      bool answered = false;
      const auto done = [&](bool ok)
      {
        loaded = ok;
        answered = true;
      };
      root->game().session.loadGame(name, done);
      ASSERT_TRUE(answered);
      if (!c.damaged)
      {
        EXPECT_TRUE(loaded);
        EXPECT_TRUE(root->game().session.loadFailure().empty());
        continue;
      }
      EXPECT_FALSE(loaded);
      EXPECT_EQ(root->game().world(), nullptr);
      EXPECT_TRUE(root->game().store.componentMap(components::Mobility).empty()) << "nothing of it stays";
      EXPECT_TRUE(log.warned("Saved game: unit " + std::to_string(unit) + " stands off the map at ("));
      EXPECT_FALSE(logged(log, "was saved moving")) << "refused before anything of it was placed";
      const std::string& said = root->game().session.loadFailure();
      EXPECT_NE(said.find("damaged"), std::string::npos) << said;
      EXPECT_NE(said.find("off the map"), std::string::npos) << said;
      if (name == core::Session::AUTOSAVE)
      {
        // Kept aside, so that the next autosave does not overwrite it, and no longer offered.
        EXPECT_FALSE(core::savedGameExists(name));
        EXPECT_EQ(testsupport::readFile(core::savedGamePath(name + ".damaged")), edited);
        EXPECT_NE(said.find(".damaged"), std::string::npos) << said;
      }
      else
      {
        EXPECT_EQ(testsupport::readFile(core::savedGamePath(name)), edited) << "the slot is left as it was";
      }
    }
  }
}

} // namespace saveinmotion
} // namespace

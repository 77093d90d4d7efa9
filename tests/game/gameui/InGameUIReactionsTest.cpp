// The battle screen following the ridge skirmish: the selection after an action, destroyed and removed
// units, turn changes, spawns, and the end of the battle.

#include "game/core/SavedGames.h"
#include "game/orders/PossibleOrder.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityTree.h"
#include "tests/game/gameui/SelectionRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace gameuitest
{
namespace
{

namespace ev = scripting::events;

class ReactionsTest : public SelectionRig
{
protected:
  void raise(int32_t event) { game().events.raise(scripting::EventData(event)); }
  // The first possible order of the selected unit of the type.
  std::shared_ptr<orders::Order> listedOrder(int32_t type)
  {
    for (const auto& entry : screen.possibleOrders()->orders())
    {
      if (entry->order->type() == type)
      {
        return entry->order;
      }
    }
    return nullptr;
  }
  // The sound the interface source plays: the table name whose buffer it holds.
  std::string playingSound()
  {
    for (const auto& [id, source] : soundRecord->sources)
    {
      for (const char* name : {"victory", "defeat"})
      {
        const sound::SoundBuffer* buffer = source.playing ? sounds->findSound(name) : nullptr;
        if (buffer != nullptr && buffer->buffer == source.buffer)
        {
          return name;
        }
      }
    }
    return "";
  }
  // The selected unit may still move, shoot, morph, charge, unload or attack, or turn.
  bool actsOrTurns()
  {
    orders::PossibleOrders& list = *screen.possibleOrders();
    return list.canChangeFacing() ||
           std::any_of(list.orders().begin(), list.orders().end(),
                       [](const auto& entry)
                       {
                         const int32_t type = entry->order->type();
                         return type == orders::Move || type == orders::RangedAttack ||
                                type == orders::Morph || type == orders::Charge || type == orders::Unload ||
                                type == orders::Melee || type == orders::AttackHex;
                       });
  }
  bool objectivesShown()
  {
    return std::find(windows.calls.begin(), windows.calls.end(), "show objectives") != windows.calls.end();
  }
};

TEST_F(ReactionsTest, AfterAnActionTheUnitStaysSelectedOnlyWhileItCanStillAct)
{
  // The hussars ride on the screen's lister; the selection stays with them meanwhile.
  screen.selectEntity(HUSSARS, false, false);
  const std::shared_ptr<orders::Order> move = listedOrder(orders::Move);
  ASSERT_NE(move, nullptr);
  screen.possibleOrders()->issueOrder(move);
  runUntilActionCompleted();
  ASSERT_TRUE(actsOrTurns()) << "the hussars may still act after their ride";
  EXPECT_EQ(selection(), HUSSARS);

  // Once their turn is done they have nothing left, and the next completed action releases them.
  static_cast<components::BehaviourTreeComponent*>(
      game().store.getComponent(HUSSARS, components::BehaviourTree))
      ->doneForTurn = true;
  screen.possibleOrders()->selectEntity(HUSSARS);
  ASSERT_FALSE(actsOrTurns());
  raise(ev::ActionCompleted);
  EXPECT_EQ(selection(), -1);
  EXPECT_TRUE(screen.targetOrders().empty());
}

TEST_F(ReactionsTest, AnActionEndingWithoutSelectionMarksTheReadyUnitsAgain)
{
  ASSERT_EQ(selection(), -1);
  highlight->hideAll();
  const int32_t refreshes = screen.statusRefreshes;
  raise(ev::ActionCompleted);
  EXPECT_EQ(screen.statusRefreshes, refreshes + 1);
  EXPECT_TRUE(markedHexes().contains(hexOf(HUSSARS)));
}

TEST_F(ReactionsTest, ADestroyedOrRemovedSelectedUnitReleasesTheSelection)
{
  struct Case
  {
    const char* what;
    uint32_t unit;
    std::function<void(uint32_t)> end;
  };
  const std::vector<Case> cases = {
      {"destroyed in play", HUSSARS,
       [this](uint32_t unit)
       { state::destroyEntityTree(unit, NO_UNIT, game().store, game().events, false); }},
      {"removed by a script", FRENCH_LINE,
       [this](uint32_t unit) { game().commands.runText("removeEntity(" + std::to_string(unit) + ");"); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const int32_t hex = hexOf(c.unit);
    // Selected by a tap, gone in the same frame.
    tapHex(hex);
    if (selection() != static_cast<int64_t>(c.unit))
    {
      tapHex(hex);
    }
    ASSERT_EQ(selection(), static_cast<int64_t>(c.unit));
    c.end(c.unit);
    ASSERT_FALSE(game().store.entityExists(c.unit));
    EXPECT_EQ(selection(), -1);
    EXPECT_TRUE(screen.targetOrders().empty());
    // The next taps on its hex and on a hex it could have reached issue nothing.
    tapHex(hex);
    tapHex(hex + 1);
    EXPECT_TRUE(orderedUnits().empty());
    EXPECT_TRUE(dispatched().empty());
    game().runFrames(2);
  }
}

TEST_F(ReactionsTest, TheDestructionOfAnotherUnitKeepsTheSelection)
{
  tapHex(hexOf(HUSSARS));
  ASSERT_EQ(selection(), HUSSARS);
  state::destroyEntityTree(BRITISH_LINE, NO_UNIT, game().store, game().events, false);
  EXPECT_EQ(selection(), HUSSARS);
  EXPECT_FALSE(screen.targetOrders().empty());
}

TEST_F(ReactionsTest, TheEnemysTurnClearsTheSelectionAndTheReadyMarks)
{
  tapHex(hexOf(HUSSARS));
  ASSERT_EQ(selection(), HUSSARS);
  counter().phasingSide = 1;
  raise(ev::StartTurn);
  EXPECT_EQ(selection(), -1);
  EXPECT_TRUE(screen.targetOrders().empty());
  EXPECT_TRUE(markedHexes().empty());
  // The French turn again: their units that can act are marked.
  counter().phasingSide = FRENCH;
  raise(ev::StartTurn);
  EXPECT_EQ(selection(), -1);
  EXPECT_TRUE(markedHexes().contains(hexOf(HUSSARS)));
}

TEST_F(ReactionsTest, TheEndOfALocalBattleRunsTheAutosaveAtOnceAndShowsTheObjectivesTwoSecondsLater)
{
  tapHex(hexOf(HUSSARS));
  ASSERT_TRUE(game().commands.runText("autosave();"));
  ASSERT_TRUE(core::savedGameExists("autosave.json"));
  counter().winnerSide = FRENCH;
  counter().state = 2;
  raise(ev::GameOver);
  EXPECT_EQ(playingSound(), "victory");
  EXPECT_TRUE(markedHexes().empty());
  EXPECT_GE(screen.objectivesTimer(), 0);
  // The autosave of a finished local battle is dropped: it could only be resumed into a game over.
  EXPECT_FALSE(core::savedGameExists("autosave.json"));
  game().runFrames(119);
  EXPECT_FALSE(objectivesShown());
  game().runFrames(1);
  EXPECT_TRUE(objectivesShown());
}

// The battle menu's Leave battle between the battle's end and its objectives goes on as the objectives'
// Continue does (its result, the campaign's record, the score), and the objectives' pause is over; in a
// battle still being played it closes the game.
TEST_F(ReactionsTest, LeavingAFinishedBattleFromTheMenuGoesOnThroughItsResult)
{
  ASSERT_TRUE(game().commands.runText("leaveBattle();"));
  EXPECT_EQ(game().world(), nullptr) << "a battle in play is closed";
  EXPECT_FALSE(objectivesShown());
  ASSERT_TRUE(game().startScenario(core::testing::bundleRoot() + core::testing::RIDGE));
  game().runFrames(40);

  // The objectives' Continue, which the window's controller registers while it is open.
  int continued = 0;
  game().commands.registerCommand(
      "objectivesContinue", [&continued] { ++continued; }, "", &continued);
  counter().winnerSide = FRENCH;
  counter().state = 2;
  raise(ev::GameOver);
  game().runFrames(30);
  ASSERT_FALSE(objectivesShown());
  ASSERT_TRUE(game().commands.runText("leaveBattle();"));
  EXPECT_EQ(continued, 1);
  EXPECT_TRUE(objectivesShown());
  EXPECT_NE(game().world(), nullptr) << "the result closes the game, not the menu";
  EXPECT_EQ(screen.objectivesTimer(), -1);
  windows.calls.clear();
  game().runFrames(200);
  EXPECT_FALSE(objectivesShown()) << "the pause that was cut short opens nothing later";
  game().commands.removeOwner(&continued);
}

TEST_F(ReactionsTest, ALostBattlePlaysTheDefeat)
{
  counter().winnerSide = 1;
  counter().state = 2;
  raise(ev::GameOver);
  EXPECT_EQ(playingSound(), "defeat");
}

TEST_F(ReactionsTest, ABurstOfSpawnsRefreshesTheStatusLineOnceInTheNextFrame)
{
  const int32_t before = screen.statusRefreshes;
  for (uint32_t i = 0; i < 5; ++i)
  {
    game().events.raise(scripting::EventDataUU(ev::EntitySpawned, 100 + i, 0));
  }
  EXPECT_EQ(screen.statusRefreshes, before);
  game().runFrames(1);
  EXPECT_EQ(screen.statusRefreshes, before + 1);
  game().runFrames(3);
  EXPECT_EQ(screen.statusRefreshes, before + 1);
}

TEST_F(ReactionsTest, JoinsReleaseTheSelectionAndADeployingSideIsNoted)
{
  for (const int32_t event : {ev::Join, ev::Unjoin})
  {
    tapHex(hexOf(HUSSARS));
    ASSERT_EQ(selection(), HUSSARS);
    game().events.raise(scripting::EventDataUU(event, FRENCH_GENERAL, FRENCH_LINE));
    EXPECT_EQ(selection(), -1) << event;
  }
  game().events.raise(scripting::EventDataU(ev::EnterDeployment, 1));
  EXPECT_EQ(screen.deploymentSide(), 1);
  // Outside a deploying set-up step a new turn forgets it.
  raise(ev::StartTurn);
  EXPECT_EQ(screen.deploymentSide(), -1);
}

TEST_F(ReactionsTest, TheMainMenuAndResigning)
{
  ASSERT_TRUE(game().commands.runText("showMainMenu();"));
  EXPECT_EQ(windows.calls, std::vector<std::string>{"show main-menu"});
  ASSERT_TRUE(game().commands.runText("confirmResign();"));
  EXPECT_EQ(dispatched(), std::vector<std::string>{"Dispatched an order: Resign"});
}

} // namespace
} // namespace gameuitest

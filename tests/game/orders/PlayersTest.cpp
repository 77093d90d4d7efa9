// Players and sides: the local side, computer players and the AI test mode, and the accelerator that
// runs the game fast while a computer unit moves unseen.

#include "game/orders/BasicOrders.h"
#include "game/orders/MoveOrder.h"
#include "game/scripting/EventData.h"
#include "tests/game/orders/OrdersRig.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

namespace
{

using orderstest::OrdersRig;

// Two sides with 3 points each, in stage 1 with side 1 phasing. The game is not set up here,
// because each test chooses its own mix of local, computer and network players.
class Players : public ::testing::Test
{
protected:
  Players()
  {
    rig.side(1, 3);
    rig.side(2, 3);
    rig.turnEntity(1, 1);
  }
  OrdersRig rig;
};

TEST_F(Players, OneComputerSideMakesTheOtherLocal)
{
  rig.setUpGame({2});
  EXPECT_EQ(rig.players.localSide(), 1u);
  EXPECT_TRUE(rig.players.isAISide(2));
  EXPECT_FALSE(rig.players.isAISide(1));
  // Only side 2 gets a computer player, and its scenario is loaded once.
  EXPECT_EQ(rig.computerPlayersLoaded, 1);
  ASSERT_NE(rig.players.localPossibleOrders(), nullptr);
  EXPECT_EQ(rig.players.localPossibleOrders()->side(), 1u);
}

TEST_F(Players, LocalPlayersTakingTurnsFollowThePhasingSide)
{
  rig.setUpGame();
  EXPECT_EQ(rig.players.localSide(), 1u);
  // No new set-up or rebuild follows the change, so localSide() has to consult the turn counter on
  // each call.
  rig.counter().phasingSide = 2;
  EXPECT_EQ(rig.players.localSide(), 2u);
  // No side 7 exists, so the phasing value alone is not enough to make a side local.
  rig.counter().phasingSide = 7;
  EXPECT_EQ(rig.players.localSide(), core::PlayerManager::NO_SIDE);
}

TEST_F(Players, NetworkGameLocalSideIsTheLoggedInUsers)
{
  rig.setUpGame({}, {{1, "ann"}, {2, "bob"}});
  EXPECT_TRUE(rig.players.isNetworkGame());
  EXPECT_EQ(rig.players.netUserOfSide(2), "bob");
  EXPECT_EQ(rig.players.netUserOfSide(5), "");
  // Side 1 is phasing throughout, yet the answer is side 2: in a network game the user decides and
  // the turn does not.
  rig.loggedInUser = "bob";
  EXPECT_EQ(rig.players.localSide(), 2u);
  rig.loggedInUser = "carl";
  EXPECT_EQ(rig.players.localSide(), core::PlayerManager::NO_SIDE);
}

TEST_F(Players, UnknownComputerSideIsWarnedAboutAndSkipped)
{
  // Has to exist before setUpGame(), or the warning would be logged with nothing collecting it.
  testsupport::LogLines lines;
  rig.setUpGame({9});
  EXPECT_EQ(lines.warnings(),
            std::vector<std::string>{"Have AI difficulty for player 9, but no such player"});
  EXPECT_FALSE(rig.players.isAISide(9));
  EXPECT_EQ(rig.computerPlayersLoaded, 0);
}

TEST_F(Players, ToggleAITestAddsAndRemovesComputerPlayersForHumanSides)
{
  rig.setUpGame({2});
  ASSERT_TRUE(rig.commands.runText("toggleAITest();"));
  EXPECT_TRUE(rig.players.hasTestAIPlayer(1));
  EXPECT_FALSE(rig.players.hasTestAIPlayer(2));
  // A test player does not turn its side into a computer side; the two are tracked apart, so
  // switching the mode off leaves a human side behind.
  EXPECT_FALSE(rig.players.isAISide(1));
  // One load for side 2 at set-up plus one for the test player of side 1. Side 2 already has a
  // computer and gets no second one.
  EXPECT_EQ(rig.computerPlayersLoaded, 2);
  ASSERT_TRUE(rig.commands.runText("toggleAITest();"));
  EXPECT_FALSE(rig.players.hasTestAIPlayer(1));
  EXPECT_FALSE(rig.players.isAISide(1));
}

TEST_F(Players, ToggleAITestBeforeAGameTakesEffectAtSetUp)
{
  // With no game there are no players to add, so the toggle is only remembered. Set-up then
  // applies it to both sides, as neither is a computer side.
  rig.players.toggleAITest();
  EXPECT_FALSE(rig.players.hasTestAIPlayer(1));
  rig.setUpGame();
  EXPECT_TRUE(rig.players.hasTestAIPlayer(1));
  EXPECT_TRUE(rig.players.hasTestAIPlayer(2));
}

// In a network game the opponent's side is played on the opponent's machine: the test mode's
// computer plays this machine's side alone, whether it is switched on before the game or during it.
TEST_F(Players, ToggleAITestInANetworkGamePlaysTheLocalSideOnly)
{
  rig.loggedInUser = "bob";
  rig.setUpGame({}, {{1, "ann"}, {2, "bob"}});
  rig.players.toggleAITest();
  EXPECT_TRUE(rig.players.hasTestAIPlayer(2));
  EXPECT_FALSE(rig.players.hasTestAIPlayer(1));
  // Closing the game removes the players but not the mode: the next set-up gives side 2 a test
  // player without another toggle.
  rig.players.gameClosed();
  rig.setUpGame({}, {{1, "ann"}, {2, "bob"}});
  EXPECT_TRUE(rig.players.hasTestAIPlayer(2));
  EXPECT_FALSE(rig.players.hasTestAIPlayer(1));
  // Watched by a user who plays neither side, the computer plays both.
  rig.players.gameClosed();
  // Changed before the set-up, since that is when the test players are handed out.
  rig.loggedInUser = "carl";
  rig.setUpGame({}, {{1, "ann"}, {2, "bob"}});
  EXPECT_TRUE(rig.players.hasTestAIPlayer(1));
  EXPECT_TRUE(rig.players.hasTestAIPlayer(2));
}

TEST_F(Players, GameClosedEmptiesEveryTable)
{
  // Fills both the computer and the network table, so that each check below would fail if its
  // table were left alone.
  rig.setUpGame({2}, {{1, "ann"}});
  rig.players.gameClosed();
  EXPECT_FALSE(rig.players.isAISide(2));
  EXPECT_FALSE(rig.players.isNetworkGame());
  EXPECT_EQ(rig.players.possibleOrdersOf(1), nullptr);
  // The turn counter still names side 1 as phasing, but without a game no side is local.
  EXPECT_EQ(rig.players.localSide(), core::PlayerManager::NO_SIDE);
}

// Side 1 is human and side 2 the computer's, with the moving unit at (0, 0). The base constructor
// has already made the sides and the turn entity, which the set-up here relies on.
class Accelerator : public Players
{
protected:
  Accelerator()
  {
    rig.setUpGame({2});
    mover = rig.unit(rig.rules.at(0, 0), 2);
  }
  void changeHexes(int32_t from, int32_t to)
  {
    // Only announces the step; the rig leaves the unit in its starting hex. The accelerator's
    // reaction therefore depends on the hexes carried by the event.
    rig.events.raise(scripting::EventDataUII(scripting::events::ChangeHexes, mover, from, to));
  }
  uint32_t mover = 0;
};

TEST_F(Accelerator, UnseenMoveRunsFastUntilActionCompleted)
{
  // Goes straight to the dispatcher, past the issue gate of the order list, so side 2 can move
  // here although side 1 is phasing.
  rig.dispatcher.dispatch(std::make_shared<orders::MoveOrder>(mover, rig.rules.at(3, 0)), 2, false);
  EXPECT_TRUE(rig.speed.fastMode());
  EXPECT_FALSE(rig.accelerator.watching());
  rig.events.raise(scripting::EventData(scripting::events::ActionCompleted));
  EXPECT_FALSE(rig.speed.fastMode());
}

TEST_F(Accelerator, SeenDestinationWatchesTheUnitAndSlowsNextToSeenHexes)
{
  rig.sees(1, rig.rules.at(5, 0));
  rig.dispatcher.dispatch(std::make_shared<orders::MoveOrder>(mover, rig.rules.at(5, 0)), 2, false);
  EXPECT_TRUE(rig.accelerator.watching());
  EXPECT_TRUE(rig.speed.fastMode()) << "the start and its neighbours are unseen";
  changeHexes(rig.rules.at(0, 0), rig.rules.at(1, 0));
  EXPECT_TRUE(rig.speed.fastMode());
  // This step ends at (4, 0), beside the seen hex (5, 0). The earlier step to (1, 0) came nowhere
  // near it, so fast mode stayed on.
  changeHexes(rig.rules.at(3, 0), rig.rules.at(4, 0));
  EXPECT_FALSE(rig.speed.fastMode()) << "next to a seen hex";
}

TEST_F(Accelerator, BothEndsSeenByOneSideChangesNothing)
{
  // With start and destination both in view of side 1, the move is not treated as unseen: it runs
  // at normal speed and needs no watching.
  rig.sees(1, rig.rules.at(0, 0));
  rig.sees(1, rig.rules.at(3, 0));
  rig.dispatcher.dispatch(std::make_shared<orders::MoveOrder>(mover, rig.rules.at(3, 0)), 2, false);
  EXPECT_FALSE(rig.speed.fastMode());
  EXPECT_FALSE(rig.accelerator.watching());
}

TEST_F(Accelerator, HumanOrdersOtherKindsAndOtherUnitsAreIgnored)
{
  const uint32_t human = rig.unit(rig.rules.at(0, 3), 1);
  rig.counter().phasingSide = 1;
  rig.dispatcher.dispatch(std::make_shared<orders::MoveOrder>(human, rig.rules.at(3, 3)), 1, false);
  EXPECT_FALSE(rig.speed.fastMode());
  rig.dispatcher.dispatch(std::make_shared<orders::FaceOrder>(mover, 1.0f), 2, false);
  EXPECT_FALSE(rig.speed.fastMode());
  rig.sees(1, rig.rules.at(5, 0));
  rig.dispatcher.dispatch(std::make_shared<orders::MoveOrder>(mover, rig.rules.at(5, 0)), 2, false);
  // Set by hand so that the check starts from a known state, and only the event that follows could
  // switch it off.
  rig.speed.setFastMode(true);
  rig.events.raise(
      scripting::EventDataUII(scripting::events::ChangeHexes, human, rig.rules.at(4, 0), rig.rules.at(5, 0)));
  EXPECT_TRUE(rig.speed.fastMode()) << "not the watched unit";
}

TEST_F(Accelerator, UnitOffTheMapStandsOnAnUnseenHex)
{
  // Assembled by hand because unit() would place it in a hex. Having no position must count as an
  // unseen start; with the seen destination (5, 5) that leads to watching.
  const uint32_t offMap = rig.rules.store.createEntity();
  rig.rules.add<components::AllegianceComponent>(offMap).side = 2;
  rig.rules.add<components::BehaviourTreeComponent>(offMap).tree = rig.treeFor({0});
  rig.sees(1, rig.rules.at(5, 5));
  rig.dispatcher.dispatch(std::make_shared<orders::MoveOrder>(offMap, rig.rules.at(5, 5)), 2, false);
  EXPECT_TRUE(rig.accelerator.watching());
}

} // namespace

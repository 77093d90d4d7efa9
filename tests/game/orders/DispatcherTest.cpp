// The order dispatcher: refusals, action points, finished marks, the recorders and displays, and the
// checks on orders that arrive from outside.

#include "game/components/CloseWeaponComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/DeploymentOrder.h"
#include "game/orders/ForceMarchRollOrder.h"
#include "game/orders/LeaderOrders.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/MoveOrder.h"
#include "tests/game/orders/OrdersRig.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

namespace
{

using orderstest::OrdersRig;

// Each test sends orders through one dispatcher and then reads what changed: the order kept in the
// unit's behaviour tree, the side's action points, the recorded orders, the displays and the log.
// Side 1 is phasing with 2 points and owns a and b, while side 2 has 5 points and owns the enemy.
// The second argument of a dispatch is the side giving the order, and the last is true for an
// order from outside, which goes through stricter checks than a local one. The rig is built anew
// for each test, so points and flags never carry over from one to the next.
class Dispatcher : public ::testing::Test
{
protected:
  Dispatcher()
  {
    rig.side(1, 2);
    rig.side(2, 5);
    rig.turnEntity(1, 1);
    a = rig.unit(7, 1);
    b = rig.unit(8, 1);
    enemy = rig.unit(9, 2);
  }
  OrdersRig rig;
  uint32_t a = 0;
  uint32_t b = 0;
  uint32_t enemy = 0;
};

TEST_F(Dispatcher, WrongSideOrderIsRefusedAndChangesNothing)
{
  // The log is captured from before the dispatch, because the warning is the only trace that a
  // refused order leaves.
  testsupport::LogLines lines;
  rig.dispatcher.dispatch(std::make_shared<orders::MoveOrder>(enemy, 3), 1, false);
  EXPECT_EQ(rig.points(1), 2u);
  EXPECT_EQ(rig.points(2), 5u);
  EXPECT_EQ(rig.tree(enemy).order, nullptr);
  EXPECT_TRUE(rig.replay.recordedOrders().empty());
  EXPECT_EQ(rig.displays.refreshes, 0);
  EXPECT_EQ(lines.warnings(), std::vector<std::string>{"Can't dispatch an order for " +
                                                       std::to_string(enemy) + ": wrong side"});
}

TEST_F(Dispatcher, UnitWithoutTreeIsRefused)
{
  testsupport::LogLines lines;
  // The entity of a bare hex has no behaviour tree, so there is nowhere to store the order. The
  // refusal comes before any payment, and side 1 keeps its 2 points.
  const uint32_t rock = rig.rules.entityInHex(3);
  rig.dispatcher.dispatch(std::make_shared<orders::MoveOrder>(rock, 3), 1, false);
  EXPECT_EQ(rig.points(1), 2u);
  EXPECT_EQ(lines.warnings(), std::vector<std::string>{"Can't dispatch an order for " + std::to_string(rock) +
                                                       ": no behaviour tree"});
}

TEST_F(Dispatcher, CostAboveThePointsLeavesZeroAndTheOrderIsStored)
{
  testsupport::LogLines lines;
  // The cost of 3 is more than the 2 points side 1 has. The order still goes through, the balance
  // stops at 0 instead of passing below it, and the log names the full cost of 3, not the 2 points
  // actually taken.
  const auto melee = std::make_shared<orders::MeleeOrder>(a, enemy, 3);
  rig.dispatcher.dispatch(melee, 1, false);
  EXPECT_EQ(rig.points(1), 0u);
  EXPECT_EQ(rig.tree(a).order, melee);
  EXPECT_EQ(lines.at(LOG_LEVEL_INFO),
            (std::vector<std::string>{"Side: 1, consuming: 3 action points", "Dispatched an order: Melee"}));
}

TEST_F(Dispatcher, ANewOrderReplacesAPendingOne)
{
  rig.dispatcher.dispatch(std::make_shared<orders::MoveOrder>(a, 3), 1, false);
  const auto face = std::make_shared<orders::FaceOrder>(a, 1.0f);
  rig.dispatcher.dispatch(face, 1, false);
  // Comparing the shared pointers checks that the tree holds this very order object, not just one
  // of the same type.
  EXPECT_EQ(rig.tree(a).order, face);
  // The move and the facing together take a single point of the 2.
  EXPECT_EQ(rig.points(1), 1u);
}

TEST_F(Dispatcher, OrderingOneUnitFinishesTheSidesUnitsThatActed)
{
  // Unit a counts as having acted because it moved, and the enemy because it fired. Only a belongs
  // to the side giving the order, so only a is finished when b is ordered.
  rig.rules.get<components::MobilityComponent>(a, components::Mobility)->movedThisTurn =
      components::MovedThisTurn::Normal;
  auto& fired = rig.rules.add<components::RangedWeaponComponent>(enemy);
  fired.links.emplace_back().fired = true;
  rig.dispatcher.dispatch(std::make_shared<orders::FaceOrder>(b, 0.5f), 1, false);
  EXPECT_TRUE(rig.tree(a).doneForTurn);
  EXPECT_FALSE(rig.tree(b).doneForTurn);
  EXPECT_FALSE(rig.tree(enemy).doneForTurn) << "another side's unit";
  // Ordering the unit that acted leaves its own flag alone.
  rig.tree(a).doneForTurn = false;
  // The flag was cleared by hand since the first dispatch had set it. Unit a still counts as
  // moved, so this shows that the unit being ordered is left out when the others are finished.
  rig.dispatcher.dispatch(std::make_shared<orders::FaceOrder>(a, 0.5f), 1, false);
  EXPECT_FALSE(rig.tree(a).doneForTurn);
}

TEST_F(Dispatcher, ForceMarchRollSkipsOnlyTheEventLog)
{
  rig.dispatcher.dispatch(std::make_shared<orders::ForceMarchRollOrder>(a), 1, false);
  rig.dispatcher.dispatch(std::make_shared<orders::MoveOrder>(b, 3), 1, false);
  // Both orders refresh the display, report a cost of 1 and are recorded for the replay, so a roll
  // missing from the log is still there when the game is replayed.
  EXPECT_EQ(rig.displays.log, std::vector<std::string>{"Move " + std::to_string(b) + " to 3"});
  EXPECT_EQ(rig.displays.refreshes, 2);
  EXPECT_EQ(rig.displays.costs, (std::vector<int32_t>{1, 1}));
  ASSERT_EQ(rig.replay.recordedOrders().size(), 2u);
  EXPECT_EQ(rig.replay.recordedOrders()[0].order->type(), orders::ForceMarchRoll);
  EXPECT_FALSE(rig.replay.recordedOrders()[0].fromReplay);
}

TEST_F(Dispatcher, UnitWithoutAllegianceSkipsSideRulesLocally)
{
  // A hex entity with a tree but no side can take a local order even from side 2, which is not
  // phasing, and nobody pays for it. The same kind of unit is refused when the order comes from
  // outside.
  const uint32_t neutral = rig.rules.entityInHex(4);
  rig.rules.add<components::BehaviourTreeComponent>(neutral).tree = rig.treeFor({0});
  rig.dispatcher.dispatch(std::make_shared<orders::MoveOrder>(neutral, 3), 2, false);
  EXPECT_NE(rig.tree(neutral).order, nullptr);
  EXPECT_EQ(rig.points(2), 5u);
}

TEST_F(Dispatcher, OrdersFromOutsideAreCheckedAndRefusalsLogged)
{
  rig.setUpGame();
  const uint32_t neutral = rig.rules.entityInHex(4);
  rig.rules.add<components::BehaviourTreeComponent>(neutral).tree = rig.treeFor({0});
  // The turn entity needs a tree before it can accept the end of the turn, as a target without one
  // is refused.
  rig.rules.add<components::BehaviourTreeComponent>(rig.turn).tree = rig.treeFor({2, 15});
  struct Case
  {
    const char* what;
    std::shared_ptr<orders::Order> order;
    uint32_t side;
    bool accepted;
  };
  // The cases run in order on one rig, so what an accepted order changes is still there for the
  // later ones. Unit 999 does not exist, and hex 36 is the first index past the map.
  const std::vector<Case> cases = {
      {"new facing of an own unit", std::make_shared<orders::FaceOrder>(a, 0.5f), 1, true},
      {"move the unit cannot make (it has no way to move)", std::make_shared<orders::MoveOrder>(b, 35), 1,
       false},
      {"end turn by the phasing side", std::make_shared<orders::EndTurnOrder>(rig.turn), 1, true},
      {"end turn by another side", std::make_shared<orders::EndTurnOrder>(rig.turn), 2, false},
      {"end turn given to a unit", std::make_shared<orders::EndTurnOrder>(b), 1, false},
      {"resign given to a unit", std::make_shared<orders::ResignOrder>(b), 1, false},
      {"unit that does not exist", std::make_shared<orders::MoveOrder>(999, 3), 1, false},
      {"enemy unit claimed by the phasing side", std::make_shared<orders::MoveOrder>(enemy, 3), 1, false},
      {"own unit of a side not phasing", std::make_shared<orders::MoveOrder>(enemy, 3), 2, false},
      {"unit without a side", std::make_shared<orders::MoveOrder>(neutral, 3), 1, false},
      {"destination past the map", std::make_shared<orders::MoveOrder>(b, 36), 1, false},
      {"negative destination", std::make_shared<orders::MoveOrder>(b, -1), 1, false},
      {"melee on a missing target", std::make_shared<orders::MeleeOrder>(b, 999), 1, false},
      {"charge into a hex off the map", std::make_shared<orders::ChargeOrder>(b, 3, 100, enemy), 1, false},
      {"join with a missing unit", std::make_shared<orders::JoinOrder>(b, 999), 1, false},
      {"rally by a missing leader", std::make_shared<orders::RallyOrder>(b, 999), 1, false},
      {"deployment off the map", std::make_shared<orders::DeploymentOrder>(b, 0, 50), 1, false},
  };
  for (const Case& c : cases)
  {
    testsupport::LogLines lines;
    // The recorder keeps its orders from case to case, so each case is measured by growth: one
    // more if accepted, none if refused.
    const std::size_t recorded = rig.replay.recordedOrders().size();
    rig.dispatcher.dispatch(c.order, c.side, true);
    EXPECT_EQ(rig.replay.recordedOrders().size(), recorded + (c.accepted ? 1 : 0)) << c.what;
    // This must be an assertion that stops the test, because the first warning is read below and
    // would not exist if the list were empty.
    ASSERT_EQ(lines.warnings().size(), c.accepted ? 0u : 1u) << c.what;
    if (!c.accepted)
    {
      // Searching backwards from position 0 can only match at the very start, so this tests the
      // prefix and leaves the unit and the reason open.
      EXPECT_EQ(lines.warnings()[0].rfind("Refused an order from outside for ", 0), 0u) << c.what;
    }
  }
}

} // namespace

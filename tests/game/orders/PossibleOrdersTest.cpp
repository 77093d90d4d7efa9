// The possible-order list of a side: what it lists by stage, turn and selection, and the issue gate.

#include "game/components/BuffComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/orders/DeploymentOrder.h"
#include "game/orders/MorphOrder.h"
#include "game/orders/MoveOrder.h"
#include "tests/game/orders/OrdersRig.h"

#include <gtest/gtest.h>

namespace
{

using orderstest::OrdersRig;

// Keeps the order of the list, so the comparisons in the tests check the sequence as well as the
// content.
std::vector<int32_t> typesOf(const orders::PossibleOrders& list)
{
  std::vector<int32_t> types;
  for (const auto& entry : list.orders())
  {
    types.push_back(entry->order->type());
  }
  return types;
}

// Side 1 owns two units in hex 7, a leader and one with ChildLinks, which is the setting in which
// the leader is offered Join. Tests call setUp() themselves, so they can alter the turn counter
// first.
class PossibleOrdersTest : public ::testing::Test
{
protected:
  explicit PossibleOrdersTest(const std::string& modSet = R"("actionPoints": true)") : rig(modSet)
  {
    rig.side(1, 3);
    rig.side(2, 3);
    rig.turnEntity(1, 1);
    unit = rig.unit(7, 1);
    leader = rig.unit(7, 1);
    rig.rules.add<components::QualityComponent>(leader).leader = true;
    rig.rules.add<components::ChildLinksComponent>(unit);
  }
  // Not the framework's SetUp, so nothing calls it automatically. It fetches the list anew each
  // time, because closing a game discards the lists of that game.
  void setUp(std::map<uint32_t, std::string> net = {})
  {
    rig.setUpGame({}, net);
    list = rig.players.possibleOrdersOf(1);
    ASSERT_NE(list, nullptr);
  }
  OrdersRig rig;
  uint32_t unit = 0;
  uint32_t leader = 0;
  // Not owned: null until setUp() has run, and not to be used between gameClosed() and the next
  // setUp().
  orders::PossibleOrders* list = nullptr;
};

TEST_F(PossibleOrdersTest, SideOrdersComeFirstThenTheSelectedUnitsOrders)
{
  setUp();
  list->selectEntity(leader);
  EXPECT_EQ(typesOf(*list), (std::vector<int32_t>{orders::EndTurn, orders::Resign, orders::Join}));
  // The end of the turn is ordered through the turn entity, not through the selected unit.
  EXPECT_EQ(list->orders()[0]->order->entity(), rig.turn);
  EXPECT_TRUE(list->canChangeFacing());
  list->clearSelection();
  EXPECT_EQ(typesOf(*list), (std::vector<int32_t>{orders::EndTurn, orders::Resign}));
  EXPECT_FALSE(list->canChangeFacing());
}

TEST_F(PossibleOrdersTest, NothingWhileAnActionRunsOrOutOfTurnOrAfterTheGame)
{
  setUp();
  rig.counter().actingEntities.insert(unit);
  // Selecting brings the list up to date by itself. A change made directly in the turn counter
  // does not, which is why the later cases call rebuild().
  list->selectEntity(leader);
  EXPECT_TRUE(list->orders().empty());
  rig.counter().actingEntities.clear();
  rig.counter().phasingSide = 2;
  list->rebuild();
  EXPECT_TRUE(list->orders().empty());
  rig.counter().phasingSide = 1;
  rig.counter().state = 2;
  list->rebuild();
  EXPECT_TRUE(list->orders().empty());
}

TEST_F(PossibleOrdersTest, AnotherSidesUnitGetsNoOrders)
{
  setUp();
  // Shares hex 7 with the side's own units, so only its allegiance can be what keeps its orders
  // off the list.
  const uint32_t enemy = rig.unit(7, 2);
  list->selectEntity(enemy);
  EXPECT_EQ(typesOf(*list), (std::vector<int32_t>{orders::EndTurn, orders::Resign}));
  EXPECT_FALSE(list->canChangeFacing());
}

TEST_F(PossibleOrdersTest, ExhaustedActionPointsLeaveOnlyTheSideOrders)
{
  setUp();
  // The leader would be offered Join, as the first test shows. At 0 points that goes, while ending
  // the turn and resigning remain.
  rig.points(1) = 0;
  list->selectEntity(leader);
  EXPECT_EQ(typesOf(*list), (std::vector<int32_t>{orders::EndTurn, orders::Resign}));
  EXPECT_FALSE(list->canChangeFacing());
}

TEST_F(PossibleOrdersTest, FiredOrHeldUnitsCannotChangeFacingInPlayButCanInSetUp)
{
  setUp();
  auto& weapons = rig.rules.add<components::RangedWeaponComponent>(unit);
  weapons.links.emplace_back().fired = true;
  list->selectEntity(unit);
  EXPECT_FALSE(list->canChangeFacing());
  // Cleared so that suppression alone has to block the facing in the next check.
  weapons.links[0].fired = false;
  rig.rules.add<components::BuffComponent>(unit).addBuff(components::BuffType::Suppressed, 1);
  list->rebuild();
  EXPECT_FALSE(list->canChangeFacing());
  // Now the weapon has fired and the unit is suppressed as well, yet stage 0 lets it turn: neither
  // restriction applies during set-up.
  weapons.links[0].fired = true;
  rig.counter().state = 0;
  rig.counter().deploymentPhase = 1;
  list->rebuild();
  EXPECT_TRUE(list->canChangeFacing());
}

TEST_F(PossibleOrdersTest, SetUpStageListsEndTurnOnlyInNetworkGames)
{
  // Stage 0 with deployment phase 1 is the set-up state under test. The last step returns the
  // phase to 0, and then even a network game lists nothing.
  rig.counter().state = 0;
  rig.counter().deploymentPhase = 1;
  setUp();
  list->rebuild();
  EXPECT_TRUE(list->orders().empty());
  rig.players.gameClosed();
  setUp({{1, "ann"}, {2, "bob"}});
  list->rebuild();
  EXPECT_EQ(typesOf(*list), std::vector<int32_t>{orders::EndTurn});
  rig.counter().deploymentPhase = 0;
  list->rebuild();
  EXPECT_TRUE(list->orders().empty());
}

// The gate as one table: stage x order type x network game x acting x replay (x phasing).
TEST_F(PossibleOrdersTest, IssueGateTable)
{
  // The phasing flag is relative to side 1, whose list is tested: true makes side 1 the phasing
  // side and false side 2.
  struct Row
  {
    uint32_t stage;
    int32_t type;
    bool network;
    bool acting;
    bool replaying;
    bool phasing;
    bool passes;
  };
  // In stage 0 Deployment, Morph and Face pass and EndTurn needs a network game; being out of turn
  // does not block Deployment, nor does a running action block Morph. In stage 1 a row passes only
  // for the phasing side, with no action running and no replay. Both stage 2 rows fail.
  const std::vector<Row> rows = {
      {0, orders::Deployment, false, false, false, false, true},
      {0, orders::Morph, false, true, false, false, true},
      {0, orders::Face, false, false, false, true, true},
      {0, orders::EndTurn, false, false, false, true, false},
      {0, orders::EndTurn, true, false, false, false, true},
      {0, orders::Move, true, false, false, true, false},
      {0, orders::Deployment, false, false, true, true, false},
      {1, orders::Move, false, false, false, true, true},
      {1, orders::EndTurn, false, false, false, true, true},
      {1, orders::Deployment, false, false, false, true, true},
      {1, orders::Move, false, true, false, true, false},
      {1, orders::Move, false, false, false, false, false},
      {1, orders::Move, true, false, true, true, false},
      {2, orders::EndTurn, false, false, false, true, false},
      {2, orders::Face, true, false, false, true, false},
  };
  for (const Row& row : rows)
  {
    rig.players.gameClosed();
    // A single user is enough to make it a network game. The list must be fetched again for each
    // row, because the previous game was just closed.
    setUp(row.network ? std::map<uint32_t, std::string>{{1, "ann"}} : std::map<uint32_t, std::string>{});
    rig.counter().state = row.stage;
    rig.counter().phasingSide = row.phasing ? 1 : 2;
    rig.counter().actingEntities.clear();
    if (row.acting)
    {
      // The acting unit is unrelated to the order type being asked about: any running action of
      // this kind closes the gate in stage 1.
      rig.counter().actingEntities.insert(leader);
    }
    rig.replay.setReplayInProgress(row.replaying);
    // No rebuild() comes before this, so the gate has to read the counter and replay state as they
    // are at the time of the call.
    EXPECT_EQ(list->gatePasses(row.type), row.passes)
        << "stage " << row.stage << " type " << row.type << " network " << row.network << " acting "
        << row.acting << " replaying " << row.replaying << " phasing " << row.phasing;
  }
  rig.replay.setReplayInProgress(false);
}

TEST_F(PossibleOrdersTest, AnOrderThatPassesTheGateIsDispatchedAndOneThatFailsIsDropped)
{
  setUp();
  // The same object is issued twice, so the later comparison with the tree's order is one of
  // identity and not just of equal content.
  const auto face = std::make_shared<orders::FaceOrder>(unit, 2.0f);
  rig.counter().actingEntities.insert(leader);
  list->issueOrder(face);
  EXPECT_EQ(rig.tree(unit).order, nullptr);
  EXPECT_TRUE(rig.replay.recordedOrders().empty());
  rig.counter().actingEntities.clear();
  list->issueOrder(face);
  EXPECT_EQ(rig.tree(unit).order, face);
  // A count of 1 after two calls shows that the refused one was dropped rather than kept and sent
  // later.
  ASSERT_EQ(rig.replay.recordedOrders().size(), 1u);
  EXPECT_EQ(rig.replay.recordedOrders()[0].side, 1u);
}

TEST_F(PossibleOrdersTest, NothingLeftToOrderFollowsMovableUnitsAndPoints)
{
  setUp();
  // Starts as true so that the false seen after the call must have been written by it.
  bool offMapOnly = true;
  EXPECT_FALSE(list->nothingLeftToOrder(offMapOnly));
  EXPECT_FALSE(offMapOnly);
  rig.points(1) = 0;
  EXPECT_TRUE(list->nothingLeftToOrder(offMapOnly));
  // Points are restored before the units are marked as moved, so each cause is shown to be enough
  // alone: first no points with fresh units, then points with spent units.
  rig.points(1) = 3;
  for (const uint32_t id : {unit, leader})
  {
    rig.rules.get<components::MobilityComponent>(id, components::Mobility)->movedThisTurn =
        components::MovedThisTurn::Normal;
  }
  EXPECT_TRUE(list->nothingLeftToOrder(offMapOnly));
  // A unit waiting off the map is all that is left.
  const uint32_t reserve = rig.rules.store.createEntity();
  // The reserve is given no position. Side, unspent mobility and a tree that handles an order type
  // are what make it count as able to act.
  rig.rules.add<components::AllegianceComponent>(reserve).side = 1;
  rig.rules.add<components::MobilityComponent>(reserve);
  rig.rules.add<components::BehaviourTreeComponent>(reserve).tree = rig.treeFor({0});
  EXPECT_FALSE(list->nothingLeftToOrder(offMapOnly));
  EXPECT_TRUE(offMapOnly);
}

TEST_F(PossibleOrdersTest, MovableUnitsOfThePhasingSide)
{
  setUp();
  const uint32_t enemy = rig.unit(9, 2);
  const uint32_t done = rig.unit(9, 1);
  // Being marked as done, having fired and belonging to the enemy each keep a unit out, so three
  // of the six units remain.
  rig.tree(done).doneForTurn = true;
  const uint32_t fired = rig.unit(9, 1);
  rig.rules.add<components::RangedWeaponComponent>(fired).links.emplace_back().fired = true;
  const uint32_t suppressed = rig.unit(9, 1);
  rig.rules.add<components::BuffComponent>(suppressed).addBuff(components::BuffType::Suppressed, 1);
  std::set<uint32_t> units;
  list->collectUnitsWithOrders(units, false);
  EXPECT_EQ(units, (std::set<uint32_t>{unit, leader, suppressed}))
      << "suppression counts only where the mod uses it";
  // A spent unit still counts when it is offered an advance after combat.
  rig.replay.setAdvanceOfferEntity(fired);
  // Emptied so that a unit found below can only come from the second call.
  units.clear();
  list->collectUnitsWithOrders(units, false);
  EXPECT_TRUE(units.contains(fired));
  EXPECT_FALSE(units.contains(enemy));
  EXPECT_FALSE(units.contains(done));
}

// An order can still be carried out while its unit is there, and an attack while its target also stands.
TEST(OrderValidity, AnOrderHoldsWhileItsUnitAndItsTargetStand)
{
  // Validity is judged from the store and the combat queries alone, so this test needs no turn
  // entity and no game set-up.
  OrdersRig rig;
  rig.side(1, 3);
  rig.side(2, 3);
  const uint32_t own = rig.unit(7, 1);
  const uint32_t enemy = rig.unit(9, 2);
  // The target needs hit points so that it can later be destroyed by setting them to 0 while its
  // entity still exists.
  rig.rules.add<components::HitPointsComponent>(enemy).current = 2;
  const staticmodel::RangedWeaponSpec* musket = rig.weapon("musket", R"("spawning": true)");
  const std::vector<std::pair<const char*, std::shared_ptr<orders::Order>>> orders = {
      {"move", std::make_shared<orders::MoveOrder>(own, 8)},
      {"ranged attack", std::make_shared<orders::RangedAttackOrder>(own, own, enemy, 0, *musket)},
      {"melee", std::make_shared<orders::MeleeOrder>(own, enemy)},
      {"charge", std::make_shared<orders::ChargeOrder>(own, 8, 9, enemy)},
  };
  const auto valid = [&](const orders::Order& order) { return order.isValid(rig.rules.store, rig.combatInfo); };
  for (const auto& [name, order] : orders)
  {
    EXPECT_TRUE(valid(*order)) << name;
  }
  // A destroyed target: the attacks no longer hold, the move does.
  rig.rules.get<components::HitPointsComponent>(enemy, components::HitPoints)->current = 0;
  for (const auto& [name, order] : orders)
  {
    // The name is a const char*, so it is made a string first; comparing two such pointers with ==
    // would compare addresses and not text.
    EXPECT_EQ(valid(*order), std::string(name) == "move") << name;
  }
  // A removed target, then a removed unit: nothing holds.
  rig.rules.store.destroyEntity(enemy, systems::RemovalReason::Removed);
  // The orders still hold the id of an entity that is gone, so the validity check must cope with a
  // missing target. The move names no target and is still expected to hold.
  for (const auto& [name, order] : orders)
  {
    EXPECT_EQ(valid(*order), std::string(name) == "move") << name;
  }
  // With its own unit gone even the move fails, which shows that the unit is checked apart from
  // the target.
  rig.rules.store.destroyEntity(own, systems::RemovalReason::Removed);
  for (const auto& [name, order] : orders)
  {
    EXPECT_FALSE(valid(*order)) << name;
  }
}

} // namespace

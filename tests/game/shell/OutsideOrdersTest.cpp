// Orders that arrive from outside (a peer's step or a replay), on the bundled ridge skirmish: each
// forged order, turned into a record and read back as the remote step queue reads it, is refused
// with the dispatcher's log line and leaves the game as it was, while the same kinds of order that
// this machine would list go through.

#include "game/components/RangedWeaponComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/DeploymentOrder.h"
#include "game/orders/LeaderOrders.h"
#include "game/orders/MorphOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/OrderWire.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/orders/TransportOrders.h"
#include "game/shell/GameRoot.h"
#include "game/staticmodel/Hex.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/game/shell/HeldClock.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using core::testing::BRITISH_LINE;
using core::testing::FRENCH;
using core::testing::FRENCH_LINE;

using core::testing::bundleRoot;

// The ridge's units: the French (side 0) line battalion with its general in the same hex, their
// hussars, the supply wagon carrying grenadiers; the British (side 1) line, battery and general.
constexpr uint32_t FRENCH_HUSSARS = 11;
constexpr uint32_t FRENCH_GENERAL = 13;
constexpr uint32_t FRENCH_WAGON = 14;
constexpr uint32_t BRITISH_BATTERY = 22;
constexpr uint32_t BRITISH_GENERAL = 23;

// Frames enough for an accepted order's action to play out.
constexpr int32_t ACTION_FRAMES = 240;

// The ridge on a root of its own, with what the tests do to it.
class Ridge
{
public:
  explicit Ridge(core::Config& config) : root_(config, core::testing::withHeldComputerClock()) {}

  // The ridge in play, the French phasing and nothing under way.
  bool start()
  {
    if (!root_.isBuilt() || !game().startScenario(bundleRoot() + battletest::RIDGE))
    {
      return false;
    }
    // The turn's opening action runs first.
    for (int32_t frame = 0; frame < ACTION_FRAMES && (frame == 0 || !counter().actingEntities.empty());
         ++frame)
    {
      game().runFrames(1);
    }
    return counter().state == 1 && counter().phasingSide == FRENCH && counter().actingEntities.empty();
  }

  core::GameServices& game() { return root_.game(); }
  components::TurnCounterComponent& counter()
  {
    return *static_cast<components::TurnCounterComponent*>(
        game().store.componentMap(components::TurnCounter).begin()->second.get());
  }
  std::string state() { return game().stateWriter.text(battletest::RIDGE, "world.json", "scenario.script"); }
  int32_t hexOf(uint32_t entity) { return game().positions.hexIndexOfEntity(entity); }
  const orders::Order* orderInTree(uint32_t entity)
  {
    const auto* tree = static_cast<const components::BehaviourTreeComponent*>(
        game().store.getComponent(entity, components::BehaviourTree));
    return tree == nullptr ? nullptr : tree->order.get();
  }

  // The order as a peer's step brings it: written to a record, read back, dispatched for the
  // phasing side as coming from outside.
  void fromOutside(const orders::Order& order)
  {
    const std::vector<uint8_t> record = orders::writeOrderRecord(order);
    bool ok = false;
    std::shared_ptr<orders::Order> read =
        orders::readOrderRecord(record.data(), record.size(), game().weapons, ok);
    ASSERT_TRUE(ok) << order.describe();
    game().dispatcher.dispatch(read, counter().phasingSide, true);
  }
  // The order given on this machine, through the French side's gate.
  void issued(const orders::Order& order)
  {
    game().players.possibleOrdersOf(FRENCH)->issueOrder(order.clone());
  }

  // A move within its allowance that the French listing offers the unit now.
  std::shared_ptr<orders::Order> listedMove(uint32_t unit)
  {
    orders::PossibleOrders& list = *game().players.possibleOrdersOf(FRENCH);
    list.selectEntity(unit);
    std::shared_ptr<orders::Order> move;
    for (const auto& offered : list.orders())
    {
      const auto* possible = dynamic_cast<const orders::PossibleMove*>(offered.get());
      if (possible != nullptr && !possible->firstFlag)
      {
        move = offered->order;
      }
    }
    list.clearSelection();
    return move;
  }

  // Runs frames until the unit's order has been taken up and its action has run to its end (at
  // most a few thousand).
  void settle(uint32_t unit)
  {
    bool started = false;
    for (int32_t frame = 0; frame < 20 * ACTION_FRAMES; ++frame)
    {
      game().runFrames(1);
      started = started || !counter().actingEntities.empty();
      if (started && orderInTree(unit) == nullptr && counter().actingEntities.empty())
      {
        return;
      }
    }
  }

private:
  core::GameRoot root_;
};

using OutsideOrdersTest = core::testing::BundledRootTest;

TEST_F(OutsideOrdersTest, ForgedOrdersAreRefusedWithTheLogLineAndChangeNothing)
{
  ASSERT_TRUE(searched);
  Ridge ridge(config);
  ASSERT_TRUE(ridge.start());
  const std::shared_ptr<orders::Order> legalMove = ridge.listedMove(FRENCH_HUSSARS);
  ASSERT_NE(legalMove, nullptr);
  const auto* battery = static_cast<const components::RangedWeaponComponent*>(
      ridge.game().store.getComponent(BRITISH_BATTERY, components::RangedWeapon));
  ASSERT_TRUE(battery != nullptr && !battery->links.empty() && battery->links[0].spec != nullptr);
  const staticmodel::RangedWeaponSpec& gun = *battery->links[0].spec;

  struct Case
  {
    const char* what;
    std::shared_ptr<orders::Order> order;
    // The stage the game is put in first (1: left in play).
    uint32_t stage;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  const std::vector<Case> cases = {
      {"deployment on a hex of the peer's choosing, at no cost",
       std::make_shared<orders::DeploymentOrder>(FRENCH_LINE, 0, ridge.hexOf(BRITISH_LINE)), 1},
      {"join with an enemy unit", std::make_shared<orders::JoinOrder>(FRENCH_GENERAL, BRITISH_LINE), 1},
      {"load an enemy unit", std::make_shared<orders::LoadOrder>(FRENCH_WAGON, BRITISH_LINE), 1},
      {"rally by an enemy leader across the map",
       std::make_shared<orders::RallyOrder>(FRENCH_HUSSARS, BRITISH_GENERAL), 1},
      {"fire the enemy battery's gun",
       std::make_shared<orders::RangedAttackOrder>(FRENCH_LINE, BRITISH_BATTERY, BRITISH_LINE, 0, gun), 1},
      {"facing not a number", std::make_shared<orders::FaceOrder>(FRENCH_LINE, nan), 1},
      {"facing infinite", std::make_shared<orders::FaceOrder>(FRENCH_LINE, infinity), 1},
      {"a move the play stage lists, given during set-up", legalMove, 0},
      {"a move the play stage lists, given after the game is over", legalMove, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ridge.counter().state = c.stage;
    const std::string before = ridge.state();
    testsupport::LogLines lines;
    ridge.fromOutside(*c.order);
    EXPECT_EQ(ridge.orderInTree(c.order->entity()), nullptr);
    const std::string refusal = "Refused an order from outside for " + std::to_string(c.order->entity()) +
                                " (" + std::string(orders::orderTypeName(c.order->type())) + "): ";
    EXPECT_EQ(lines.warnings().size(), 1u);
    EXPECT_TRUE(!lines.warnings().empty() && lines.warnings()[0].rfind(refusal, 0) == 0)
        << testing::PrintToString(lines.warnings());
    // Played on in play only: the set-up and the end of a game have steps of their own to run.
    if (c.stage == 1)
    {
      ridge.game().runFrames(ACTION_FRAMES);
    }
    EXPECT_EQ(ridge.state(), before);
    ridge.counter().state = 1;
  }
}

// The same check lets through what this machine lists, and carries it out as if it had been given
// here: a move of the hussars, a new facing for the line battalion and its change of formation leave
// the game as the same orders given on another machine through its gate do.
TEST_F(OutsideOrdersTest, ListedOrdersAreCarriedOutAsIfGivenHere)
{
  ASSERT_TRUE(searched);
  Ridge remote(config);
  Ridge local(config);
  ASSERT_TRUE(remote.start());
  ASSERT_TRUE(local.start());
  const std::shared_ptr<orders::Order> move = local.listedMove(FRENCH_HUSSARS);
  ASSERT_NE(move, nullptr);
  const int32_t start = local.hexOf(FRENCH_HUSSARS);
  const std::vector<std::shared_ptr<orders::Order>> given = {
      std::make_shared<orders::MoveOrder>(FRENCH_HUSSARS,
                                          static_cast<const orders::MoveOrder&>(*move).destinationHex()),
      std::make_shared<orders::FaceOrder>(FRENCH_LINE, 1.5f),
      std::make_shared<orders::MorphOrder>(FRENCH_LINE),
  };
  testsupport::LogLines lines;
  for (const auto& order : given)
  {
    SCOPED_TRACE(order->describe());
    local.issued(*order);
    ASSERT_NE(local.orderInTree(order->entity()), nullptr);
    local.settle(order->entity());
    remote.fromOutside(*order);
    ASSERT_NE(remote.orderInTree(order->entity()), nullptr);
    EXPECT_EQ(remote.orderInTree(order->entity())->type(), order->type());
    remote.settle(order->entity());
    EXPECT_EQ(remote.state(), local.state());
  }
  EXPECT_NE(remote.hexOf(FRENCH_HUSSARS), start);
  EXPECT_EQ(lines.warnings(), std::vector<std::string>{});
}

} // namespace

// Orders from the peer of a network game, on the bundled outpost (the ridge with a French set-up
// deployment): ann's machine plays the French, bob's the Allies, and no computer plays either. Every
// order that ann's listing offers the French, in the set-up stage and in play, is taken by bob's
// machine when it arrives from outside, and one order of each kind, given on ann's machine and
// carried out on bob's from its record, leaves both machines in the same state.

#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/SavedGames.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/OrderDispatcher.h"
#include "game/orders/OrderWire.h"
#include "game/orders/PossibleOrders.h"
#include "game/shell/GameRoot.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComparableState.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/RecordingClient.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

using core::testing::OUTPOST;
const std::string PEER_DIE = "20261214";
constexpr uint32_t FRENCH_SIDE = 0;
constexpr uint32_t ALLIED_SIDE = 1;
// Frames enough for any one action to play out.
constexpr int32_t SETTLE_CAP = 4000;

// The client of one machine: logged in as the user of its side, with the challenge loaded.
struct PeerClient : testsupport::RecordingClient
{
  explicit PeerClient(const std::string& user)
  {
    logIn(user);
    net::Challenge& challenge = loadChallenge();
    challenge.stage = net::ServerChallengeStage::Playing;
    challenge.gameStateId = 1;
    challenge.participants = {{"ann", FRENCH_SIDE}, {"bob", ALLIED_SIDE}};
  }
};

// One machine of the network game, with no computer players.
class PeerMachine
{
public:
  PeerMachine(core::Config& config, const std::string& user) : client_(user), root_(config, options()) {}

  core::GameServices& game() { return root_.game(); }
  components::TurnCounterComponent& counter()
  {
    return *static_cast<components::TurnCounterComponent*>(
        game().store.componentMap(components::TurnCounter).begin()->second.get());
  }
  std::string state()
  {
    return battletest::comparableState(game().stateWriter.text(OUTPOST, "world.json", "scenario.script"));
  }

  // Loads the challenge's state and answers the replay system's first request for the peer's steps
  // with none, as a server without steps yet does: the machine's own side may then give orders.
  bool load(const std::string& savedName)
  {
    if (!root_.isBuilt() || !game().loadSavedGame(savedName) || !game().die.restoreStateText(PEER_DIE))
    {
      return false;
    }
    for (int32_t frame = 0; frame < 60 && client_.requests.empty(); ++frame)
    {
      game().runFrames(1);
    }
    if (client_.requests.empty() || !client_.lastReply)
    {
      return false;
    }
    client_.lastReply({});
    return !game().replaySystem.replayInProgress();
  }

  // Runs frames until nothing acts and no order waits in a tree for a dozen frames in a row; false
  // when that does not come within the cap (an order no node takes up).
  bool settle()
  {
    int32_t quiet = 0;
    for (int32_t frame = 0; frame < SETTLE_CAP && quiet < 12; ++frame)
    {
      game().runFrames(1);
      quiet = idle() ? quiet + 1 : 0;
    }
    return quiet >= 12;
  }

  // The French orders the list offers now: each unit's (with a new facing where it may turn) and
  // then the side's own. The selection is cleared again.
  std::vector<std::shared_ptr<orders::Order>> offered()
  {
    orders::PossibleOrders& list = *game().players.possibleOrdersOf(FRENCH_SIDE);
    std::vector<std::shared_ptr<orders::Order>> orders;
    std::set<uint32_t> units;
    for (const auto& [entity, component] : game().store.componentMap(components::BehaviourTree))
    {
      const auto* allegiance = static_cast<const components::AllegianceComponent*>(
          game().store.getComponent(entity, components::Allegiance));
      if (allegiance != nullptr && allegiance->side == FRENCH_SIDE)
      {
        units.insert(entity);
      }
    }
    for (const uint32_t unit : units)
    {
      list.selectEntity(unit);
      for (const auto& entry : list.orders())
      {
        if (entry->order != nullptr && entry->order->type() != orders::EndTurn &&
            entry->order->type() != orders::Resign)
        {
          orders.push_back(entry->order);
        }
      }
      if (list.canChangeFacing())
      {
        orders.push_back(std::make_shared<orders::FaceOrder>(unit, 2.0f));
      }
    }
    list.clearSelection();
    for (const auto& entry : list.orders())
    {
      orders.push_back(entry->order);
    }
    return orders;
  }

  // The order given here, through the French list's gate.
  void issue(const orders::Order& order)
  {
    game().players.possibleOrdersOf(FRENCH_SIDE)->issueOrder(order.clone());
  }
  // The order as the peer's step brings it: written to a record and read back.
  std::shared_ptr<orders::Order> overTheWire(const orders::Order& order)
  {
    const std::vector<uint8_t> record = orders::writeOrderRecord(order);
    bool ok = false;
    std::shared_ptr<orders::Order> read =
        orders::readOrderRecord(record.data(), record.size(), game().weapons, ok);
    return ok ? read : nullptr;
  }
  // Why the dispatcher would refuse the order from outside (empty: it is taken); nothing changes.
  std::string refusal(const orders::Order& order)
  {
    const std::shared_ptr<orders::Order> read = overTheWire(order);
    return read == nullptr ? "unreadable record" : game().dispatcher.checkOutsideOrder(*read, FRENCH_SIDE);
  }
  void fromOutside(const orders::Order& order)
  {
    if (const std::shared_ptr<orders::Order> read = overTheWire(order))
    {
      game().dispatcher.dispatch(read, FRENCH_SIDE, true);
    }
  }

private:
  core::GameRootOptions options()
  {
    core::GameRootOptions options;
    options.client = &client_;
    options.computerPlayers = [](uint32_t, orders::PossibleOrders&) -> std::unique_ptr<core::ComputerPlayer>
    { return nullptr; };
    return options;
  }
  bool idle()
  {
    if (!counter().actingEntities.empty())
    {
      return false;
    }
    for (const auto& [entity, component] : game().store.componentMap(components::BehaviourTree))
    {
      if (static_cast<const components::BehaviourTreeComponent&>(*component).order != nullptr)
      {
        return false;
      }
    }
    return true;
  }

  PeerClient client_;
  core::GameRoot root_;
};

using PeerOrdersTest = core::testing::BundledRootTest;

TEST_F(PeerOrdersTest, EveryOrderTheSendersListOffersIsTakenAndPlaysAlikeOnThePeer)
{
  ASSERT_TRUE(searched);
  {
    // The challenge's first state: the outpost before its first step, with the users named.
    core::GameRoot opening(config);
    ASSERT_TRUE(opening.isBuilt() && opening.game().startScenario(OUTPOST));
    ASSERT_TRUE(opening.game().session.writeSave("outpost.json"));
  }
  std::string text = testsupport::readFile(core::savedGamePath("outpost.json"));
  const std::string localSides = R"("netSides":{})";
  const std::size_t at = text.find(localSides);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, localSides.size(), R"("netSides":{"0":"ann","1":"bob"},"netInstanceID":"outpost-1")");
  testsupport::writeFile(core::savedGamePath("challenge.json"), text);

  PeerMachine ann(config, "ann");
  PeerMachine bob(config, "bob");
  ASSERT_TRUE(ann.load("challenge.json"));
  ASSERT_TRUE(bob.load("challenge.json"));
  ASSERT_EQ(ann.game().players.localSide(), FRENCH_SIDE);
  ASSERT_EQ(bob.game().players.localSide(), ALLIED_SIDE);
  ASSERT_TRUE(ann.settle());
  ASSERT_TRUE(bob.settle());
  // Ann's machine has entered the French deployment.
  ASSERT_EQ(ann.counter().state, 0u);
  ASSERT_EQ(ann.counter().deploymentPhase, 1u);
  ASSERT_EQ(ann.state(), bob.state());

  struct Stage
  {
    const char* name;
    uint32_t stage;
    // The kinds played out in this stage, in this order; the stage's last is its EndTurn.
    std::vector<int32_t> kinds;
    // The kinds the stage must offer.
    std::set<int32_t> required;
  };
  const std::vector<Stage> stages = {
      {"set-up",
       0,
       {orders::Deployment, orders::Morph, orders::Face, orders::EndTurn},
       {orders::Deployment, orders::Morph, orders::Face, orders::EndTurn}},
      {"play",
       1,
       {orders::Move, orders::Charge, orders::RangedAttack, orders::AttackHex, orders::Morph, orders::Unload,
        orders::Load, orders::Melee, orders::Join, orders::Unjoin, orders::Rally, orders::Deployment,
        orders::Face, orders::EndTurn},
       {orders::Move, orders::Morph, orders::Face, orders::EndTurn}},
  };
  for (const Stage& stage : stages)
  {
    SCOPED_TRACE(stage.name);
    ASSERT_EQ(ann.counter().state, stage.stage);
    ASSERT_EQ(bob.counter().state, stage.stage);
    ASSERT_EQ(ann.counter().phasingSide, FRENCH_SIDE);
    std::set<int32_t> seen;
    for (const auto& order : ann.offered())
    {
      seen.insert(order->type());
      EXPECT_EQ(bob.refusal(*order), "") << order->describe();
    }
    for (const int32_t kind : stage.required)
    {
      EXPECT_TRUE(seen.count(kind) != 0) << "no " << orders::orderTypeName(kind) << " offered";
    }
    for (const int32_t kind : stage.kinds)
    {
      std::shared_ptr<orders::Order> chosen;
      for (const auto& order : ann.offered())
      {
        if (order->type() == kind)
        {
          chosen = order;
          break;
        }
      }
      if (chosen == nullptr)
      {
        continue;
      }
      SCOPED_TRACE(chosen->describe());
      EXPECT_EQ(bob.refusal(*chosen), "");
      const std::string before = ann.state();
      ann.issue(*chosen);
      ASSERT_TRUE(ann.settle());
      EXPECT_NE(ann.state(), before) << "the order changed nothing";
      bob.fromOutside(*chosen);
      ASSERT_TRUE(bob.settle());
      ASSERT_EQ(bob.state(), ann.state());
    }
  }
  // The French turn has ended on both machines alike: the Allies phase.
  EXPECT_EQ(ann.counter().phasingSide, ALLIED_SIDE);
  EXPECT_EQ(bob.counter().phasingSide, ALLIED_SIDE);
}

} // namespace

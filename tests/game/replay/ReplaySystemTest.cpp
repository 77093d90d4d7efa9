// The replay system in a small battle: the turn's records, the steps of a network game (queued for
// upload, fetched, dispatched, retried and skipped) and the replay section it writes and reads.

#include "game/replay/ReplaySystem.h"
#include "game/components/FacingComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/OrderWire.h"
#include "game/orders/PossibleOrders.h"
#include "game/state/ReplayBuilder.h"
#include "game/utils/NestedJsonReader.h"
#include "tests/game/orders/OrdersRig.h"
#include "tests/game/staticmodel/ListsTestSupport.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>

#include <string>
#include <vector>

namespace
{

using testing::ElementsAre;
using testing::IsEmpty;

constexpr uint32_t kLocal = 1;
constexpr uint32_t kRemote = 2;

class ReplaySystemTest : public ::testing::Test
{
protected:
  ReplaySystemTest()
  {
    rig.side(kLocal, 10);
    rig.side(kRemote, 10);
    rig.turnEntity(1, kRemote);
    localUnit = rig.unit(3, kLocal);
    remoteUnit = rig.unit(20, kRemote);
    replay.setOrderDispatcher(rig.dispatcher);
    replay.setPlayerManager(rig.players);
    replay.setEntityInfo(rig.entityInfo);
  }

  void networkGame()
  {
    rig.loggedInUser = "ann";
    rig.setUpGame({}, {{kLocal, "ann"}, {kRemote, "bob"}});
    replay.scenarioLoaded(*rig.rules.world);
  }

  static net::StepMessage step(int32_t index, const orders::Order& order)
  {
    return {index, orders::writeOrderRecord(order)};
  }

  void frames(int count)
  {
    for (int i = 0; i < count; ++i)
    {
      replay.timer.tickFrame();
    }
  }
  void gameSteps(int count)
  {
    for (int i = 0; i < count; ++i)
    {
      replay.timer.tickGameStep();
    }
  }

  std::string section() const
  {
    rapidjson::StringBuffer buffer;
    components::JsonWriter writer(buffer);
    replay.write(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
  }

  orderstest::OrdersRig rig;
  testsupport::RecordingReplaySystem& replay = rig.replay;
  testsupport::RecordingClient& client = rig.replay.client;
  uint32_t localUnit = 0;
  uint32_t remoteUnit = 0;
};

TEST_F(ReplaySystemTest, LocalGameQueuesNothingAndWritesNoDie)
{
  rig.setUpGame();
  replay.scenarioLoaded(*rig.rules.world);
  rig.counter().phasingSide = kLocal;
  rig.dispatcher.dispatch(std::make_shared<orders::MoveOrder>(localUnit, 4), kLocal, false);
  EXPECT_THAT(client.queued, IsEmpty());
  EXPECT_FALSE(replay.replayInProgress());
  gameSteps(20);
  EXPECT_THAT(client.requests, IsEmpty());
  EXPECT_EQ(section(), "{}");
}

TEST_F(ReplaySystemTest, LocalOrdersOfANetworkGameBecomeNumberedSteps)
{
  networkGame();
  rig.counter().phasingSide = kLocal;
  rig.counter().stepIndex = 6;
  replay.recordOrder(std::make_shared<orders::MoveOrder>(localUnit, 4), kLocal, false);
  replay.recordOrder(std::make_shared<orders::EndTurnOrder>(rig.turn), kLocal, false);
  // Remote orders and other sides' orders are not sent back.
  replay.recordOrder(std::make_shared<orders::MoveOrder>(remoteUnit, 21), kRemote, false);
  replay.recordOrder(std::make_shared<orders::MoveOrder>(localUnit, 5), kLocal, true);
  ASSERT_EQ(client.queued.size(), 2u);
  EXPECT_EQ(client.queued[0].stepIndex, 7);
  EXPECT_EQ(client.queued[0].content, orders::writeOrderRecord(orders::MoveOrder(localUnit, 4)));
  EXPECT_EQ(client.queued[1].stepIndex, 8);
  EXPECT_EQ(replay.endTurnStepIndex(), 8);
}

// Each local order holds the index it is sent under, whatever it does and however soon the next one
// follows: a step that started no action (a move that stopped on an enemy found in the fog) is taken as
// played, as the opponent's replay skips it, so the orders after it go out under the next indexes at once
// and never under one the server already holds; the battle's count is the opponent's.
TEST_F(ReplaySystemTest, EveryLocalOrderAfterAStepThatStartedNoActionHasTheNextIndex)
{
  struct Case
  {
    const char* what;
    // Game steps the battle runs between the orders.
    int steps;
    // Whether the first order starts an action.
    bool actionStarted;
  };
  const Case cases[] = {
      {"no action, the next orders at once", 0, false},
      {"no action, the next orders after 1 game step", 1, false},
      {"no action, the next orders after 3 game steps", 3, false},
      {"the action started, the next orders at once", 0, true},
      {"the action started, the next orders after 3 game steps", 3, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    client.queued.clear();
    networkGame();
    rig.counter().phasingSide = kLocal;
    rig.counter().stepIndex = 6;
    replay.recordOrder(std::make_shared<orders::MoveOrder>(localUnit, 4), kLocal, false);
    if (c.actionStarted)
    {
      ++rig.counter().stepIndex;
    }
    gameSteps(c.steps);
    // Two more orders that start no action either, then the end of the turn.
    replay.recordOrder(std::make_shared<orders::MoveOrder>(localUnit, 5), kLocal, false);
    gameSteps(c.steps);
    replay.recordOrder(std::make_shared<orders::MoveOrder>(localUnit, 6), kLocal, false);
    replay.recordOrder(std::make_shared<orders::EndTurnOrder>(rig.turn), kLocal, false);
    std::vector<int32_t> indexes;
    for (const auto& queued : client.queued)
    {
      indexes.push_back(queued.stepIndex);
    }
    EXPECT_THAT(indexes, ElementsAre(7, 8, 9, 10));
    EXPECT_EQ(replay.endTurnStepIndex(), 10);
    // The steps before the end of the turn are counted played; the end's own action counts it.
    EXPECT_EQ(rig.counter().stepIndex, 9);
    replay.gameClosed();
  }
}

TEST_F(ReplaySystemTest, RemoteStepsAreFetchedDispatchedRetriedAndSkipped)
{
  testsupport::LogLines log;
  networkGame();
  EXPECT_TRUE(replay.replayInProgress());
  gameSteps(9);
  EXPECT_THAT(client.requests, IsEmpty());
  gameSteps(1);
  ASSERT_THAT(client.requests, ElementsAre(1));

  client.lastReply(
      {step(1, orders::FaceOrder(remoteUnit, 0.5f)), step(2, orders::FaceOrder(remoteUnit, 1.0f))});
  ASSERT_NE(rig.tree(remoteUnit).order, nullptr);
  EXPECT_TRUE(rig.tree(remoteUnit).order->equals(orders::FaceOrder(remoteUnit, 0.5f)));
  EXPECT_EQ(replay.lastRemoteStepIndex(), 1);

  // The step starts no action (the step index stays 0): checked after 30 frames, sent again 15
  // frames later, checked again and skipped.
  rig.tree(remoteUnit).order = nullptr;
  frames(29);
  EXPECT_THAT(log.warnings(), IsEmpty());
  frames(1);
  EXPECT_THAT(log.warnings(), ElementsAre("Detected failed step 1 - will retry"));
  frames(15);
  ASSERT_NE(rig.tree(remoteUnit).order, nullptr);
  EXPECT_TRUE(rig.tree(remoteUnit).order->equals(orders::FaceOrder(remoteUnit, 0.5f)));
  // A step dispatched while the opponent phases starts the remote turn.
  EXPECT_FALSE(replay.replayInProgress());
  EXPECT_TRUE(replay.remoteTurnStarted());
  frames(30);
  EXPECT_THAT(log.warnings(),
              ElementsAre("Detected failed step 1 - will retry", "Detected failed step 1 - will skip"));
  EXPECT_EQ(rig.counter().stepIndex, 1);
  frames(15);
  EXPECT_TRUE(rig.tree(remoteUnit).order->equals(orders::FaceOrder(remoteUnit, 1.0f)));
}

// The reply to a check for steps can come after the battle that asked for it has closed, with no battle
// open or with the next one open: it is dropped, so it neither dispatches the closed battle's steps nor
// sets the poll going again, while the next battle's own check is answered as ever.
TEST_F(ReplaySystemTest, AReplyToACheckOfAClosedBattleIsDropped)
{
  networkGame();
  gameSteps(10);
  ASSERT_THAT(client.requests, ElementsAre(1));
  const net::Client::StepsReply late = client.lastReply;
  const std::vector<net::StepMessage> steps = {step(1, orders::FaceOrder(remoteUnit, 0.5f))};
  replay.gameClosed();

  late(steps);
  EXPECT_EQ(rig.tree(remoteUnit).order, nullptr);
  frames(2 * systems::ReplaySystem::IDLE_POLL_FRAMES);
  gameSteps(20);
  EXPECT_THAT(client.requests, ElementsAre(1)) << "the poll of the closed battle was set going again";

  networkGame();
  gameSteps(10);
  ASSERT_THAT(client.requests, ElementsAre(1, 1));
  const net::Client::StepsReply own = client.lastReply;
  late(steps);
  EXPECT_EQ(rig.tree(remoteUnit).order, nullptr);
  own(steps);
  ASSERT_NE(rig.tree(remoteUnit).order, nullptr);
  EXPECT_TRUE(rig.tree(remoteUnit).order->equals(orders::FaceOrder(remoteUnit, 0.5f)));
}

TEST_F(ReplaySystemTest, AStepThatStartsItsActionIsNotRetried)
{
  testsupport::LogLines log;
  networkGame();
  gameSteps(10);
  client.lastReply({step(1, orders::FaceOrder(remoteUnit, 0.5f))});
  rig.counter().stepIndex = 1;
  frames(60);
  EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST_F(ReplaySystemTest, StepsForTheLocalSideAreNotDispatchedOnceItsReplayHasStarted)
{
  testsupport::LogLines log;
  networkGame();
  rig.counter().phasingSide = kLocal;
  gameSteps(10);
  client.lastReply({});
  EXPECT_FALSE(replay.replayInProgress());
  client.lastReply({step(1, orders::MoveOrder(localUnit, 4))});
  EXPECT_EQ(rig.tree(localUnit).order, nullptr);
  EXPECT_EQ(replay.lastRemoteStepIndex(), -1);
}

// A battle opened again on a game whose orders the server refused in this session replays as any other:
// it asks the server for the steps after its state (the refused steps leave only at the next log-in, so
// nothing waits on them). Once the server has no more, the player plays on, unless the game keeps
// refused steps of the turn the battle has reached, which the battle does not show: played again, that
// turn would be played twice, so the orders are held, and the battle says why rather than that a replay
// runs. Where the opponent has played on past the kept steps, the player plays.
TEST_F(ReplaySystemTest, ABattleOpenedOnARefusedGameReplaysAndHoldsOrdersOnlyForTheTurnItKeeps)
{
  struct Case
  {
    const char* what;
    uint32_t phasing;
    int32_t stepIndex;
    // The last step the refused game keeps (-1: not refused).
    int32_t refusedUpTo;
    bool held;
  };
  const Case cases[] = {
      {"the player's turn, two steps of it kept", kLocal, 6, 8, true},
      {"the player's turn, the opponent played on past the kept steps", kLocal, 10, 8, false},
      {"the player's turn, nothing refused", kLocal, 6, -1, false},
      {"the opponent's move, the player's turn kept", kRemote, 6, 8, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    client.requests.clear();
    client.setRefusedStepsUpTo(c.refusedUpTo);
    networkGame();
    orders::PossibleOrders& local = *rig.players.possibleOrdersOf(kLocal);
    rig.counter().phasingSide = c.phasing;
    rig.counter().stepIndex = c.stepIndex;
    EXPECT_TRUE(replay.replayInProgress());
    gameSteps(10);
    ASSERT_THAT(client.requests, ElementsAre(c.stepIndex + 1));
    client.lastReply({});
    EXPECT_FALSE(replay.replayInProgress());
    EXPECT_EQ(replay.holdsKeptOrders(), c.held);
    EXPECT_EQ(replay.holdsLocalOrders(), c.held);
    if (c.phasing == kLocal)
    {
      EXPECT_EQ(local.gatePasses(orders::Move), !c.held);
    }
    replay.gameClosed();
    EXPECT_FALSE(replay.holdsKeptOrders());
  }
}

// The battle opened again from a state before the opponent's turn, whose upload has not reached the
// server, after this side had played on from that turn: the server holds the opponent's steps, then this
// side's own. Once the opponent's EndTurn has replayed, this side's steps are replayed too, and the
// player gives no order until the server has no more of them; only then is a step for the side an echo.
TEST_F(ReplaySystemTest, TheSidesOwnStepsAfterAReplayedOpponentsTurnAreReplayedBeforeThePlayerPlaysOn)
{
  testsupport::LogLines log;
  networkGame();
  orders::PossibleOrders& local = *rig.players.possibleOrdersOf(kLocal);
  gameSteps(10);
  client.lastReply({step(1, orders::FaceOrder(remoteUnit, 0.5f)), step(2, orders::EndTurnOrder(rig.turn)),
                    step(3, orders::FaceOrder(localUnit, 0.25f)),
                    step(4, orders::FaceOrder(localUnit, 1.0f))});
  ASSERT_NE(rig.tree(remoteUnit).order, nullptr);
  rig.counter().stepIndex = 1;
  replay.actionCompleted();
  gameSteps(10);
  EXPECT_THAT(log.at(LOG_LEVEL_INFO), testing::Contains("Scheduling order failure check, nextStepIndex=2"));
  EXPECT_FALSE(replay.replayInProgress());

  // The EndTurn hands the turn over: no order of the player's passes from the turn's start on.
  rig.counter().phasingSide = kLocal;
  replay.bus.raise(scripting::EventData(scripting::events::StartTurn));
  EXPECT_TRUE(replay.holdsLocalOrders());
  EXPECT_FALSE(local.gatePasses(orders::Move));
  EXPECT_THAT(log.at(LOG_LEVEL_INFO), testing::Contains("Replaying this side's own steps from step 3"));
  rig.counter().stepIndex = 2;
  replay.actionCompleted();
  EXPECT_TRUE(replay.holdsLocalOrders());
  gameSteps(10);
  ASSERT_NE(rig.tree(localUnit).order, nullptr);
  EXPECT_TRUE(rig.tree(localUnit).order->equals(orders::FaceOrder(localUnit, 0.25f)));
  rig.counter().stepIndex = 3;
  replay.actionCompleted();
  gameSteps(10);
  EXPECT_TRUE(rig.tree(localUnit).order->equals(orders::FaceOrder(localUnit, 1.0f)));
  // Replayed, they are not sent again.
  EXPECT_THAT(client.queued, IsEmpty());

  // The server has nothing after them: the player plays on, and a step for the side is an echo now.
  rig.counter().stepIndex = 4;
  rig.tree(localUnit).order = nullptr;
  const std::size_t asked = client.requests.size();
  replay.actionCompleted();
  ASSERT_EQ(client.requests.size(), asked + 1);
  EXPECT_EQ(client.requests.back(), 5);
  EXPECT_TRUE(replay.holdsLocalOrders());
  client.lastReply({});
  EXPECT_FALSE(replay.holdsLocalOrders());
  EXPECT_TRUE(local.gatePasses(orders::Move));
  client.lastReply({step(5, orders::FaceOrder(localUnit, 0.5f))});
  EXPECT_EQ(rig.tree(localUnit).order, nullptr);
  EXPECT_THAT(log.warnings(), testing::Contains("Ignoring remote step 5 for the local side"));
}

// Watched live, the opponent's EndTurn hands the turn over with nothing of this side's on the server:
// the player waits for one reply with no step, and then plays; the player's own orders never start
// another wait.
TEST_F(ReplaySystemTest, ATurnHandedOverWithNoStepsOfTheSideOnTheServerIsPlayedAfterOneReply)
{
  testsupport::LogLines log;
  networkGame();
  gameSteps(10);
  client.lastReply({step(1, orders::FaceOrder(remoteUnit, 0.5f)), step(2, orders::EndTurnOrder(rig.turn))});
  rig.counter().stepIndex = 1;
  replay.actionCompleted();
  gameSteps(10);
  EXPECT_FALSE(replay.replayInProgress());
  rig.counter().stepIndex = 2;
  rig.counter().phasingSide = kLocal;
  replay.actionCompleted();
  ASSERT_EQ(client.requests.back(), 3);
  EXPECT_TRUE(replay.holdsLocalOrders());
  client.lastReply({});
  EXPECT_FALSE(replay.holdsLocalOrders());
  replay.recordOrder(std::make_shared<orders::MoveOrder>(localUnit, 4), kLocal, false);
  rig.counter().stepIndex = 3;
  replay.actionCompleted();
  EXPECT_FALSE(replay.holdsLocalOrders());
  ASSERT_EQ(client.queued.size(), 1u);
  EXPECT_EQ(client.queued[0].stepIndex, 3);
}

TEST_F(ReplaySystemTest, ClosingTheGameCancelsThePollAndTheFailureCheck)
{
  testsupport::LogLines log;
  networkGame();
  gameSteps(10);
  client.lastReply({step(1, orders::FaceOrder(remoteUnit, 0.5f))});
  // Nothing armed for the closed game may act on whatever is loaded next (here the same battle).
  replay.gameClosed();
  const size_t requests = client.requests.size();
  frames(400);
  EXPECT_THAT(log.warnings(), IsEmpty());
  EXPECT_EQ(client.requests.size(), requests);
}

TEST_F(ReplaySystemTest, TurnRecordsFollowEventsAndOrders)
{
  replay.setAdvanceOfferEntity(localUnit);
  replay.addAdvanceOfferHex(9);
  replay.setLastFacedEntity(localUnit);
  auto* facing = rig.rules.get<components::FacingComponent>(localUnit, components::Facing);
  facing->direction = {0.0f, 1.0f};
  rig.setUpGame();
  // Every order drops the advance offer; a Face order keeps the facing it turns away from.
  replay.recordOrder(std::make_shared<orders::FaceOrder>(localUnit, 2.0f), kLocal, false);
  EXPECT_EQ(replay.advanceOfferEntity(), systems::ReplaySystem::NO_ENTITY);
  EXPECT_EQ(replay.lastFacingUnit(), localUnit);
  EXPECT_EQ(replay.lastFacingRecord().x, 0.0f);
  EXPECT_EQ(replay.lastFacingRecord().y, 1.0f);

  replay.recordSuppression(5, 7, 4);
  replay.recordSuppression(6, 7, 4);
  replay.recordSuppression(8, 7, 3);
  EXPECT_TRUE(replay.wasSuppressedBy(7, 6));
  EXPECT_FALSE(replay.wasSuppressedBy(7, 8));
  replay.recordSuppression(9, 11, 4);
  EXPECT_FALSE(replay.wasSuppressedBy(7, 5));
  EXPECT_TRUE(replay.wasSuppressedBy(11, 9));

  replay.bus.raise(scripting::EventDataFire(remoteUnit, localUnit, 0, "no-such-gun"));
  EXPECT_EQ(replay.lastFireAttacker(), remoteUnit);
  EXPECT_EQ(replay.lastFireDefender(), localUnit);
  EXPECT_EQ(replay.lastFireWeaponGroup(), 0);

  replay.bus.raise(scripting::EventData(scripting::events::StartTurn));
  EXPECT_EQ(replay.lastFacedEntity(), systems::ReplaySystem::NO_ENTITY);
  EXPECT_EQ(replay.lastFireAttacker(), systems::ReplaySystem::NO_ENTITY);
  EXPECT_FALSE(replay.wasSuppressedBy(11, 9));
  EXPECT_EQ(replay.lastFacingUnit(), systems::ReplaySystem::NO_ENTITY);
}

// A root that reads {"replay": <section>} and hands the section's object to the replay reader, as
// the state reader does.
class SectionRoot : public z2d::utils::JsonHandler
{
public:
  explicit SectionRoot(state::ReplayBuilder& builder) : builder_(builder) {}
  bool StartObject() override
  {
    if (open_)
    {
      pushSubHandler(&builder_);
    }
    open_ = true;
    return true;
  }
  bool String(const char*, uint32_t, bool) override { return true; }
  bool EndObject(uint32_t) override
  {
    popHandler();
    return true;
  }
  std::string name() override { return "SectionRoot"; }

private:
  state::ReplayBuilder& builder_;
  bool open_ = false;
};

class ReplaySectionTest : public ReplaySystemTest
{
protected:
  ReplaySectionTest() { rig.rules.entityFactory.addFactory(facingFactory()); }

  // Outlives every rig's entity factory that refers to it.
  static components::FacingComponentFactory& facingFactory()
  {
    static components::FacingComponentFactory factory;
    return factory;
  }

  bool read(const std::string& text, systems::ReplaySystem& target)
  {
    state::ReplayBuilder builder(rig.rules.entityFactory, target, rig.blueprints);
    SectionRoot root(builder);
    z2d::utils::NestedJsonReader reader;
    const std::string document = "{\"replay\":" + text + "}";
    const bool ok = reader.read(z2d::utils::DataSource(document.c_str(), "replay"), &root);
    error = reader.error();
    // As the state reader does once the whole state has loaded and the game is handed over.
    if (ok)
    {
      builder.applyLoaded();
    }
    return ok;
  }

  std::string error;
};

TEST_F(ReplaySectionTest, EveryKeyRoundTrips)
{
  networkGame();
  replay.setLastFacedEntity(5);
  replay.fireRecord() = {7, 8, 9, 2};
  replay.setAdvanceOfferEntity(12);
  replay.setAdvanceOfferHexes({40, 38});
  replay.die.restoreStateText("12345");
  components::ComponentSlots slots;
  auto facing = std::make_unique<components::FacingComponent>();
  facing->direction = {0.0f, -1.0f};
  slots[components::Facing] = std::move(facing);
  staticmodel::testing::TempBundle bundle;
  bundle.write("data/blueprints/scout.json", "{}");
  const components::Blueprint* blueprint = rig.blueprints.getBlueprint("scout", true);
  ASSERT_NE(blueprint, nullptr);
  replay.setMorphSnapshot(localUnit, slots, blueprint);
  const std::string written = section();
  EXPECT_THAT(written, testing::StartsWith(R"({"lm":{"blueprint":"scout","e":)" + std::to_string(localUnit) +
                                           R"(,"c":{"face":)"));
  EXPECT_THAT(written,
              testing::EndsWith(
                  R"("lr":5,"lra":7,"lrai":8,"lrd":9,"lrwg":2,"loa":{"e":12,"hi":[38,40]},"ds":"12345"})"));

  orderstest::OrdersRig other;
  testsupport::RecordingReplaySystem& copy = other.replay;
  ASSERT_TRUE(read(written, copy)) << error;
  EXPECT_EQ(copy.lastFacedEntity(), 5u);
  EXPECT_EQ(copy.lastFireAttacker(), 7u);
  EXPECT_EQ(copy.fireRecord().firingEntity, 8u);
  EXPECT_EQ(copy.lastFireDefender(), 9u);
  EXPECT_EQ(copy.lastFireWeaponGroup(), 2);
  EXPECT_EQ(copy.advanceOfferEntity(), 12u);
  EXPECT_THAT(copy.advanceOfferHexes(), ElementsAre(38, 40));
  EXPECT_EQ(copy.die.stateText(), "12345");
  EXPECT_EQ(copy.morphSnapshotEntity(), localUnit);
  EXPECT_EQ(copy.morphSnapshotBlueprint(), blueprint);
  ASSERT_TRUE(copy.morphSnapshotComponents().contains(components::Facing));
  const auto& copied =
      static_cast<const components::FacingComponent&>(*copy.morphSnapshotComponents().at(components::Facing));
  EXPECT_EQ(copied.direction.y, -1.0f);
}

TEST_F(ReplaySectionTest, ValuesLandOnTheirOwnKeysAndUnknownMembersArePassedOver)
{
  ASSERT_TRUE(
      read(R"({"zz":{"lr":1,"loa":{"e":3}},"lr":5,"other":[1,{"a":2}],"lra":7,"loa":{"e":12,"hi":[40,38]}})",
           replay))
      << error;
  EXPECT_EQ(replay.lastFacedEntity(), 5u);
  EXPECT_EQ(replay.lastFireAttacker(), 7u);
  EXPECT_EQ(replay.advanceOfferEntity(), 12u);
  EXPECT_THAT(replay.advanceOfferHexes(), ElementsAre(38, 40));
  // Reset at the end of a load keeps only the advance offer.
  state::ReplayBuilder(rig.rules.entityFactory, replay, rig.blueprints).reset();
  EXPECT_EQ(replay.lastFacedEntity(), systems::ReplaySystem::NO_ENTITY);
  EXPECT_EQ(replay.advanceOfferEntity(), 12u);
}

TEST_F(ReplaySectionTest, UnexpectedValueTypesFailTheRead)
{
  for (const char* text : {R"({"lr":1.5})", R"({"lr":null})", R"({"lr":true})", R"({"lr":-5000000000})"})
  {
    SCOPED_TRACE(text);
    testsupport::LogLines log;
    EXPECT_FALSE(read(text, replay));
  }
  EXPECT_FALSE(read(R"({"lr":1.5})", replay));
  EXPECT_EQ(error, "ReplayBuilder: Did not expect Double here.");
}

} // namespace

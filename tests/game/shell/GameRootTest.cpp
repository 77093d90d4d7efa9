// The composition root over the bundled sample mod: a game it builds starts, plays turns through the
// order dispatcher and the systems it registered, hands the computer player's maker to the player
// manager, refuses a second game and closes cleanly; over a folder without a mod it builds nothing.

#include "game/shell/GameRoot.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/MoveOrder.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "tests/engine/runtime/MainThreadPump.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/HeldClock.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/FakeMultiplayerServer.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using core::testing::CROSSING;
using core::testing::RIDGE;

using core::testing::bundleRoot;

struct CountingComputerPlayer : core::ComputerPlayer
{
  explicit CountingComputerPlayer(int& loads) : loads(loads) {}
  void scenarioLoaded() override { ++loads; }
  int& loads;
};

class GameRootTest : public ::testing::Test
{
protected:
  components::TurnCounterComponent* counter(core::GameServices& game)
  {
    auto& map = game.store.componentMap(components::TurnCounter);
    return map.empty() ? nullptr : static_cast<components::TurnCounterComponent*>(map.begin()->second.get());
  }
  uint32_t turnEntity(core::GameServices& game)
  {
    return game.store.componentMap(components::TurnCounter).begin()->first;
  }

  testsupport::LogLines log;
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", bundleRoot()};
  z2d::utils::testing::SharedFiles files;
  core::testing::WritableFolder folder;
  core::Config config;
};

TEST_F(GameRootTest, AFolderWithoutAModBuildsNothing)
{
  testsupport::TempFolder empty{"nomod"};
  // A file service whose bundle is the empty folder.
  z2d::utils::testing::ScopedEnv emptyBundle{"BUNDLE_DIR", empty.path("")};
  z2d::utils::testing::SharedFiles emptyFiles;
  ASSERT_TRUE(core::GameRoot::searchBundle(empty.path("")));
  core::GameRoot root(config, core::testing::withHeldComputerClock());
  EXPECT_FALSE(root.isBuilt());
  const std::vector<std::string> warnings = log.warnings();
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), "Could not build mod."), warnings.end());
}

TEST_F(GameRootTest, AStartedScenarioPlaysTurnsThroughTheDispatcherAndTheSystems)
{
  ASSERT_TRUE(core::GameRoot::searchBundle(bundleRoot()));
  core::GameRoot root(config, core::testing::withHeldComputerClock());
  ASSERT_TRUE(root.isBuilt());
  core::GameServices& game = root.game();

  ASSERT_TRUE(game.startScenario(bundleRoot() + CROSSING));
  ASSERT_NE(game.world(), nullptr);
  ASSERT_NE(counter(game), nullptr);
  EXPECT_EQ(counter(game)->state, 0u);
  // The turn entity's tree starts the game in the first step.
  game.runFrames(1);
  EXPECT_EQ(counter(game)->state, 1u);
  EXPECT_EQ(counter(game)->phasingSide, 0u);

  // An order given as a player gives it passes the turn to the other side.
  game.dispatcher.dispatch(std::make_shared<orders::EndTurnOrder>(turnEntity(game)), 0, false);
  game.runFrames(60);
  EXPECT_EQ(counter(game)->phasingSide, 1u);
  EXPECT_EQ(counter(game)->gameTurn, 1);
  EXPECT_TRUE(counter(game)->actingEntities.empty());

  game.closeGame();
  EXPECT_EQ(game.world(), nullptr);
  EXPECT_TRUE(game.store.componentMap(components::TurnCounter).empty());
  // A closed game makes room for the next one.
  EXPECT_TRUE(game.startScenario(bundleRoot() + CROSSING));
}

// The client the root builds for itself paces its step batches on frames the root ticks: a batch
// whose send failed goes again 120 frames later, without the test touching the client's timer.
TEST_F(GameRootTest, TheRootsOwnClientResendsAFailedBatchAsTheRootsFramesRun)
{
  ASSERT_TRUE(core::GameRoot::searchBundle(bundleRoot()));
  core::GameRoot root(config, core::testing::withHeldComputerClock());
  ASSERT_TRUE(root.isBuilt());
  core::GameServices& game = root.game();
  testsupport::FakeMultiplayerServer server;
  server.addUser("ann", "ann-secret-1");
  net::Client& client = game.client;
  client.setServerRoot(server.root());
  auto settle = [&] { return enginetest::pumpMainThreadUntil([&] { return !client.hasRequestInFlight(); }); };
  bool loggedIn = false;
  client.logIn("ann", "ann-secret-1", game.mod.multiplayerVersion(), [&](bool ok, bool) { loggedIn = ok; });
  ASSERT_TRUE(settle());
  ASSERT_TRUE(loggedIn);
  client.issueChallenge(0, 0, "scenarios/pack-skirmishes/ridge/state.json", nullptr);
  client.listChallenges(nullptr, net::ServerChallengeStage::Pregame);
  ASSERT_TRUE(settle());
  ASSERT_EQ(client.sentChallengeCount(), 1u);
  client.setLoadedChallenge(client.sentChallenge(0));

  auto failed = std::make_shared<bool>(false);
  server.setOverride(
      [failed](const testsupport::LocalHttpRequest& request) -> std::optional<testsupport::LocalHttpReply>
      {
        if (request.target.find("GameMessage/send") == std::string::npos || *failed)
        {
          return std::nullopt;
        }
        *failed = true;
        testsupport::LocalHttpReply reply;
        reply.status = 500;
        return reply;
      });
  client.queueOutgoingStep(orders::MoveOrder(7, 12), 1);
  ASSERT_TRUE(settle());
  ASSERT_EQ(client.awaitingBatchCount(), 1u);
  for (int frame = 0; frame < 160 && client.hasPendingSteps(); ++frame)
  {
    game.runFrames(1);
    ASSERT_TRUE(settle());
  }
  EXPECT_FALSE(client.hasPendingSteps());
  const std::vector<testsupport::LocalHttpRequest> requests = server.requests();
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                          [](const testsupport::LocalHttpRequest& request)
                          { return request.target.find("/api/GameMessage/send") != std::string::npos; }),
            2);
}

// The crossing's reinforcement (16) waits for turn 2 at the bridgehead; a script bringing reserves
// on for its side deploys it there at once, through the planner the root gives the commands.
TEST_F(GameRootTest, AScriptBringsReservesOnThroughTheRootsDeploymentPlanner)
{
  ASSERT_TRUE(core::GameRoot::searchBundle(bundleRoot()));
  core::GameRoot root(config, core::testing::withHeldComputerClock());
  ASSERT_TRUE(root.isBuilt());
  core::GameServices& game = root.game();
  ASSERT_TRUE(game.startScenario(bundleRoot() + CROSSING));
  game.runFrames(1);
  ASSERT_EQ(counter(game)->gameTurn, 1);
  constexpr uint32_t REINFORCEMENT = 16;
  const auto* deployment = static_cast<const components::DeploymentComponent*>(
      game.store.getComponent(REINFORCEMENT, components::Deployment));
  ASSERT_NE(deployment, nullptr);
  ASSERT_FALSE(deployment->deployed);
  EXPECT_EQ(game.positions.hexOfEntity(REINFORCEMENT), nullptr) << "it waits off the map";

  log.clear();
  std::string error;
  ASSERT_TRUE(game.commands.runText("addReserves(0, 1);", &error)) << error;
  EXPECT_EQ(log.warnings(), std::vector<std::string>{});
  EXPECT_TRUE(deployment->deployed);
  const staticmodel::Hex* hex = game.positions.hexOfEntity(REINFORCEMENT);
  ASSERT_NE(hex, nullptr) << "it stands on the map";
  const std::vector<const staticmodel::Deployment*> points = game.world()->findDeployments("bridgehead", 0);
  EXPECT_TRUE(std::any_of(points.begin(), points.end(),
                          [&](const staticmodel::Deployment* point)
                          { return game.world()->hexAtPosition(point->position) == hex; }))
      << "on a deployment point of the bridgehead";
}

TEST_F(GameRootTest, OneGameAtATimeAndAFailedStartLeavesNothingBehind)
{
  ASSERT_TRUE(core::GameRoot::searchBundle(bundleRoot()));
  core::GameRoot root(config, core::testing::withHeldComputerClock());
  ASSERT_TRUE(root.isBuilt());
  core::GameServices& game = root.game();

  EXPECT_FALSE(game.startScenario(bundleRoot() + "data/scenarios/no-such-scenario/state.json"));
  EXPECT_EQ(game.world(), nullptr);
  for (uint32_t type = 0; type < components::COUNT; ++type)
  {
    EXPECT_TRUE(game.store.componentMap(static_cast<components::ComponentType>(type)).empty()) << type;
  }

  ASSERT_TRUE(game.startScenario(bundleRoot() + CROSSING));
  const std::size_t units = game.store.componentMap(components::Position).size();
  log.clear();
  EXPECT_FALSE(game.startScenario(bundleRoot() + CROSSING));
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"Game already loaded."});
  EXPECT_EQ(game.store.componentMap(components::Position).size(), units);
}

// The computer players' region maps are built on the map the session has loaded and go with it: the
// root's one cache hands out a map for the loaded battle, none once the game is closed, and one of
// the next battle's map after that.
TEST_F(GameRootTest, TheComputerPlayersRegionMapsFollowTheLoadedMap)
{
  ASSERT_TRUE(core::GameRoot::searchBundle(bundleRoot()));
  core::GameRoot root(config, core::testing::withHeldComputerClock());
  ASSERT_TRUE(root.isBuilt());
  core::GameServices& game = root.game();
  const staticmodel::InterpenetrationType* foot = game.mod.interpenetrationTypes().at(0);
  ASSERT_NE(foot, nullptr);
  // The region a line battalion stands in, as the computer player asks for it.
  const auto regionOfLine = [&]
  {
    const ai::RegionMap* regions = game.regionCache.regionsFor(game.land, foot, nullptr);
    const staticmodel::Hex* hex = game.positions.hexOfEntity(core::testing::FRENCH_LINE);
    return regions == nullptr || hex == nullptr ? -2 : regions->regionOf(hex->getIndex());
  };

  ASSERT_TRUE(game.startScenario(bundleRoot() + CROSSING));
  EXPECT_GE(regionOfLine(), 0);
  const ai::RegionMap* crossing = game.regionCache.regionsFor(game.land, foot, nullptr);
  EXPECT_EQ(game.regionCache.regionsFor(game.land, foot, nullptr), crossing);

  game.closeGame();
  log.clear();
  EXPECT_EQ(game.regionCache.regionsFor(game.land, foot, nullptr), nullptr);
  EXPECT_EQ(log.errors(),
            std::vector<std::string>{"ReachableRegionCache: no world attached for a region map."});

  ASSERT_TRUE(game.startScenario(bundleRoot() + RIDGE));
  EXPECT_GE(regionOfLine(), 0);
}

TEST_F(GameRootTest, TheComputerPlayersMakerPlaysTheSidesTheStartGivesTheComputer)
{
  ASSERT_TRUE(core::GameRoot::searchBundle(bundleRoot()));
  std::vector<uint32_t> made;
  int loads = 0;
  core::GameRootOptions options;
  options.computerPlayers = [&](uint32_t side, orders::PossibleOrders&)
  {
    made.push_back(side);
    return std::make_unique<CountingComputerPlayer>(loads);
  };
  core::GameRoot root(config, std::move(options));
  ASSERT_TRUE(root.isBuilt());
  core::GameServices& game = root.game();

  state::StartSetup setup;
  setup.aiSides = {1};
  setup.aiDifficulties = {{1, 1}};
  ASSERT_TRUE(game.startScenario(bundleRoot() + CROSSING, setup));
  EXPECT_EQ(made, std::vector<uint32_t>{1});
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(game.players.isAISide(1));
  EXPECT_FALSE(game.players.isAISide(0));
  EXPECT_EQ(game.players.localSide(), 0u);
}

TEST_F(GameRootTest, AComputerSidePlaysItsTurnWhenThePersonEndsTheirsAndKeepsItASecondOfTheGivenClock)
{
  ASSERT_TRUE(core::GameRoot::searchBundle(bundleRoot()));
  int64_t now = 0;
  int reads = 0;
  core::GameRootOptions options;
  options.computerPlayerClock = [&]
  {
    ++reads;
    return now;
  };
  core::GameRoot root(config, std::move(options));
  ASSERT_TRUE(root.isBuilt());
  core::GameServices& game = root.game();
  state::StartSetup setup;
  setup.aiSides = {1};
  ASSERT_TRUE(game.startScenario(bundleRoot() + RIDGE, setup));
  // The start of the game is over before the person acts.
  game.runFrames(10);
  ASSERT_EQ(counter(game)->state, 1u);
  ASSERT_TRUE(counter(game)->actingEntities.empty());

  // The person ends side 0's turn; the end of a turn is an action, whose completion wakes the computer.
  game.dispatcher.dispatch(std::make_shared<orders::EndTurnOrder>(turnEntity(game)), 0, false);
  game.runFrames(600);
  EXPECT_GT(reads, 0);
  // However much it has done, its turn lasts a second of its clock, which has not moved.
  EXPECT_EQ(counter(game)->phasingSide, 1u);

  now = 1000;
  for (int frame = 0; frame < 2000 && counter(game)->phasingSide == 1u; ++frame)
  {
    game.runFrames(1);
  }
  EXPECT_EQ(counter(game)->phasingSide, 0u);
  EXPECT_EQ(counter(game)->gameTurn, 2);
}

} // namespace

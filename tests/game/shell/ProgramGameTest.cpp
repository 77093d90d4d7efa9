// The program's own game, built by the composition root as the program's start-up builds it (its
// scenes, windows with their controllers, keys, console, developer's commands and map drawing) on a
// headless view, each frame run by the Director with the game's frame step before it as in the
// program: the developer's commands switch the automatic load test off; the battle screen's window
// gives the keyboard the root's in-game keys, so held pan keys scroll the battle; and in a network
// battle against the multiplayer server the online client's frames go on while the battle screen's
// input runs the simulation, so that orders given in quick succession all reach the server.

#include "engine/device/GLViewImpl.h"
#include "engine/editor/LayoutLoader.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Text.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ComponentType.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/SavedGames.h"
#include "game/gameui/CameraHandler.h"
#include "game/gameui/InGameUI.h"
#include "game/mapview/FogOfWar.h"
#include "game/mapview/HexHighlight.h"
#include "game/net/Challenge.h"
#include "game/net/Client.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/UnitState.h"
#include "game/replay/CompressedState.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/QueryManager.h"
#include "game/scripting/Timer.h"
#include "game/shell/Game.h"
#include "game/utils/KeyDescriptions.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/TouchInput.h"
#include "tests/engine/runtime/MainThreadPump.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/game/shell/HeldReplies.h"
#include "tests/game/shell/NetworkStation.h"
#include "tests/support/FakeMultiplayerServer.h"
#include "tests/support/GLStage.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace
{

class ProgramGameTest : public core::testing::BundledRootTest, protected testsupport::GLStage
{
protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 800;

  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    ASSERT_TRUE(searched);
    openStage(kWidth, kHeight, "program game test");
    engine::GLView* view = engine::GLViewImpl::makeHeadless(engine::Extent2F(kWidth, kHeight));
    view->assignDesignResolution(kWidth, kHeight, engine::ResolutionPolicy::Contain);
    director->assignView(view);
    // The readers of the window files, registered again after another test's director has gone.
    engine::LayoutLoader::registerReaders();
    // The converted windows, which lie beside the program, are found before the bundle's files.
    std::vector<std::string> folders = engine::FileUtils::shared()->readSearchDirectories();
    folders.insert(folders.begin(), std::string(TARVEL_WINDOWS_DIR) + "/");
    engine::FileUtils::shared()->assignSearchDirectories(folders);
    // Nothing left over from another test's scripted input.
    platform::uikit::takeTouchReports();
    platform::uikit::takeWheelReports();
    platform::uikit::takePointerReports();
    platform::uikit::takePinchReports();
    platform::uikit::takeKeyReports();
  }

  void TearDown() override
  {
    if (director == nullptr)
    {
      return;
    }
    if (frameStep_ != nullptr)
    {
      director->readEventDispatcher()->dropListener(frameStep_);
      frameStep_ = nullptr;
    }
    if (program)
    {
      program->close();
      program.reset();
    }
    closeStage();
  }

  // The program's start-up: the root builds the game and opens the start menu; the game's frame step
  // runs before each frame's update, as the program hooks it.
  bool start()
  {
    program.emplace(config);
    if (!core::buildGame(*program, engine::Extent2F(kWidth, kHeight), core::GameRootOptions{}))
    {
      return false;
    }
    frameStep_ = director->readEventDispatcher()->addCustomListener(
        "director_before_update", [this](engine::EventCustom*)
        { program->advanceFrame(engine::Director::singleton()->readDeltaTime()); });
    frame();
    return true;
  }

  core::GameServices& game() { return program->root()->game(); }
  void frame() { director->runFrameWithStep(1.0f / 60.0f); }
  void frames(int count)
  {
    for (int i = 0; i < count; ++i)
    {
      frame();
    }
  }
  // Frames until the test holds or the cap is reached: whether it held.
  bool framesUntil(int cap, const std::function<bool()>& done)
  {
    for (int i = 0; i < cap && !done(); ++i)
    {
      frame();
    }
    return done();
  }
  bool battleInputActive() const
  {
    return program->input() != nullptr && program->input()->isTouchInputActive();
  }

  // The ridge as a network challenge between ann (the French, side 0, who moves first), in the program,
  // and bob, on a machine of his own, through the server: ann's battle screen is up and runs the
  // simulation.
  void openNetworkBattle(testsupport::FakeMultiplayerServer& server)
  {
    // The challenge's first state: the ridge saved before play, with the users and the challenge named.
    {
      battletest::ComputerBattle opening(config);
      ASSERT_TRUE(opening.start(core::testing::RIDGE, battletest::DIE));
      ASSERT_TRUE(opening.game().session.writeSave("local.json"));
    }
    std::string text = testsupport::readFile(core::savedGamePath("local.json"));
    const std::string localSides = R"("netSides":{})";
    const std::size_t at = text.find(localSides);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, localSides.size(),
                 R"("netSides":{"0":"ann","1":"bob"},"netInstanceID":")" + kNetChallenge + R"(")");
    const std::optional<std::string> compressed = state::compressState(text);
    ASSERT_TRUE(compressed.has_value());

    server.addUser("ann", "ann-pass");
    server.addUser("bob", "bob-pass");
    // The program talks to the server its settings name.
    config.setString(core::MULTIPLAYER_SERVER, server.root());
    ASSERT_TRUE(start());
    net::Client& ann = game().client;
    const auto settled = [&ann]
    { return enginetest::pumpMainThreadUntil([&] { return !ann.hasRequestInFlight(); }); };

    // Ann, in the program, issues the challenge as the lobby does; bob joins it from a machine of his own.
    bool loggedIn = false;
    ann.logIn("ann", "ann-pass", game().mod.multiplayerVersion(), [&](bool ok, bool) { loggedIn = ok; });
    ASSERT_TRUE(settled() && loggedIn);
    server.nameNextChallenge(kNetChallenge);
    ann.issueChallenge(kAnnSide, kAnnSide, core::testing::RIDGE.substr(std::string("data/").size()), nullptr);
    ASSERT_TRUE(settled());
    scripting::QueryManager bobQueries;
    scripting::CommandManager bobCommands{bobQueries};
    scripting::Timer bobTimer{bobCommands};
    net::ChallengeStore bobStore(game().mod.campaigns());
    net::Client bob(bobStore, bobTimer, game().mod.multiplayerProduct(), game().mod.multiplayerVersion());
    bob.setServerRoot(server.root());
    loggedIn = false;
    bob.logIn("bob", "bob-pass", game().mod.multiplayerVersion(), [&](bool ok, bool) { loggedIn = ok; });
    ASSERT_TRUE(enginetest::pumpMainThreadUntil([&] { return !bob.hasRequestInFlight(); }) && loggedIn);
    ASSERT_EQ(bob.openChallengeCount(), 1u);
    bob.joinChallenge(*bob.openChallenge(0), nullptr);
    ASSERT_TRUE(enginetest::pumpMainThreadUntil([&] { return !bob.hasRequestInFlight(); }));
    server.setState(kNetChallenge, *compressed);
    ann.listChallenges(nullptr, net::ServerChallengeStage::Playing);
    ASSERT_TRUE(settled());
    ASSERT_EQ(ann.playingChallengeCount(true), 1u);
    std::string downloaded;
    ann.downloadState(*ann.playingChallenge(true, 0), [&](const std::string& name) { downloaded = name; });
    ASSERT_TRUE(settled());
    ASSERT_FALSE(downloaded.empty());

    bool loaded = false;
    game().session.loadGame(core::resolveSaveFilePath(downloaded), [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(game().players.isNetworkGame());
    ASSERT_EQ(game().players.localSide(), kAnnSide);
    // The battle screen is up and its input handler runs the simulation.
    ASSERT_TRUE(framesUntil(120, [&] { return battleInputActive(); }))
        << "the battle screen never took input";
  }
  static constexpr uint32_t kAnnSide = 0;
  static inline const std::string kNetChallenge = "ridge-net";

  // The sounds of the program play on no device.
  testsupport::ScopedEnv silentSound{"ALSOFT_DRIVERS", "null"};
  std::optional<core::Game> program;

private:
  engine::EventListenerCustom* frameStep_ = nullptr;
};

TEST_F(ProgramGameTest, TheDevelopersCommandsSwitchTheAutomaticLoadTestOff)
{
  // Left on by a run that asked for it, the automatic load test would load a test battle at every
  // start; the program's own developer's commands switch it off as the game is built.
  config.setBool("auto-load-test", true);
  config.setBool("auto-start-next-scenario", true);
  ASSERT_TRUE(start());
  EXPECT_FALSE(config.getBool("auto-load-test"));
  EXPECT_FALSE(config.getBool("auto-start-next-scenario"));
  EXPECT_NE(program->testCommands(), nullptr);
  EXPECT_TRUE(game().windows.isWindowOpen("start-menu"));
  // The commands are the console's: they answer rather than being unknown.
  EXPECT_TRUE(game().commands.runText("fps();"));
}

// The start menu plays the menus' music, and a battle begun from the menus once that music has ended
// (as the score screen's short track ends before the next battle) plays the battle's as its map is
// shown. The developer's commands the program built are the session's, and they hold that session.
TEST_F(ProgramGameTest, TheMenusAndABattleBegunFromThemPlayMusic)
{
  ASSERT_TRUE(start());
  ASSERT_NE(program->windows(), nullptr);
  EXPECT_EQ(game().session.developerCommands(), program->testCommands());
  ASSERT_NE(program->testCommands(), nullptr);
  EXPECT_EQ(program->testCommands()->session(), &game().session);
  sound::MusicPlayer& music = program->windows()->music;
  EXPECT_TRUE(music.isPlaying());
  EXPECT_EQ(music.currentName(), "ingame");
  music.stop();
  ASSERT_TRUE(game().commands.runText("startGame(\"" + core::testing::RIDGE + "\");"));
  ASSERT_TRUE(framesUntil(120, [&] { return game().windows.isWindowOpen("objectives"); }));
  ASSERT_TRUE(game().commands.runText("objectivesContinue();"));
  ASSERT_TRUE(framesUntil(120, [&] { return battleInputActive(); })) << "the battle screen never took input";
  frame();
  EXPECT_TRUE(music.isPlaying());
  EXPECT_EQ(music.currentName(), core::Game::kBattleMusic);
}

TEST_F(ProgramGameTest, HeldPanKeysOfTheRootsKeyMapScrollTheBattleThroughItsScreensWindow)
{
  ASSERT_TRUE(start());
  ASSERT_TRUE(game().commands.runText("startGame(\"" + core::testing::RIDGE + "\");"));
  // The battle opens with its objectives over the map; the player goes on from them.
  ASSERT_TRUE(framesUntil(120, [&] { return game().windows.isWindowOpen("objectives"); }));
  ASSERT_TRUE(game().commands.runText("objectivesContinue();"));
  ASSERT_TRUE(framesUntil(120, [&] { return battleInputActive(); })) << "the battle screen never took input";
  ASSERT_TRUE(game().windows.isWindowOpen("map-overlay"));
  // The keys come from the root's in-game key map, which the battle screen's window hands to the
  // keyboard while it is on top; nothing here installs them.
  const std::int32_t right = game().inGameKeys.heldKey(gameui::CameraHandler::PAN_RIGHT);
  ASSERT_GT(right, 0);

  platform::uikit::pushScriptedKey({platform::uikit::KeyReport::Kind::Press, right, 0});
  // Held, the view speeds up half way towards the pan speed each frame; released, it halves.
  for (const float v : {0.15f, 0.225f, 0.2625f})
  {
    frame();
    EXPECT_FLOAT_EQ(game().camera.scrollVelocity().x, v);
  }
  platform::uikit::pushScriptedKey({platform::uikit::KeyReport::Kind::Release, right, 0});
  frame();
  EXPECT_FLOAT_EQ(game().camera.scrollVelocity().x, 0.13125f);
  frame();
  EXPECT_FLOAT_EQ(game().camera.scrollVelocity().x, 0.065625f);
  EXPECT_EQ(game().camera.scrollVelocity().y, 0.0f);
}

// Ann leaves her network battle for the lobby while the server holds its reply to the battle's check
// for steps; the reply comes to the lobby, which shows her games, and she opens the game again and plays
// on: nothing the late reply reaches is gone (the sanitizers watch), and it answers no check of the
// battle opened again.
TEST_F(ProgramGameTest, ABattleLeftForTheLobbyWithItsReplyUnderWayOpensAgainAndPlaysOn)
{
  testsupport::FakeMultiplayerServer server;
  battletest::HeldReplies held(server, "GameMessage/check");
  held.arm();
  ASSERT_NO_FATAL_FAILURE(openNetworkBattle(server));
  net::Client& ann = game().client;
  ASSERT_TRUE(enginetest::pumpMainThreadUntil(
      [&]
      {
        frame();
        return held.isHeld();
      }))
      << "the battle never checked for steps";
  ASSERT_TRUE(game().replaySystem.replayInProgress());

  ASSERT_TRUE(game().commands.runText("closeGame();"));
  frames(2);
  ASSERT_TRUE(game().windows.isWindowOpen("multiplayer"));
  held.release();
  ASSERT_TRUE(
      framesUntil(600, [&] { return !ann.hasRequestInFlight() && ann.playingChallengeCount(true) == 1u; }))
      << "the lobby never listed the game";
  frames(2 * systems::ReplaySystem::IDLE_POLL_FRAMES);
  EXPECT_TRUE(game().windows.isWindowOpen("multiplayer"));
  EXPECT_EQ(orders::findTurnCounter(game().store), nullptr) << "a battle is open behind the lobby";

  std::string downloaded;
  ann.downloadState(*ann.playingChallenge(true, 0), [&](const std::string& name) { downloaded = name; });
  ASSERT_TRUE(framesUntil(600, [&] { return !downloaded.empty(); }));
  bool loaded = false;
  game().session.loadGame(core::resolveSaveFilePath(downloaded), [&](bool ok) { loaded = ok; });
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(framesUntil(600,
                          [&] {
                            return battleInputActive() && !game().replaySystem.replayInProgress() &&
                                   !ann.hasRequestInFlight();
                          }))
      << "the battle opened again never finished its replay";
  EXPECT_EQ(orders::findTurnCounter(game().store)->phasingSide, kAnnSide);
  game().closeGame();
  frames(2);
}

TEST_F(ProgramGameTest, TheOnlineClientsFramesGoOnWhileTheBattleScreenRunsANetworkBattle)
{
  testsupport::FakeMultiplayerServer server;
  ASSERT_NO_FATAL_FAILURE(openNetworkBattle(server));
  net::Client& ann = game().client;

  // Ann turns one unit and, once it has turned, another: the first step leaves at once, the second
  // waits for the client's next batch check, which only the client's frames bring.
  orders::PossibleOrders& list = *game().players.possibleOrdersOf(kAnnSide);
  std::set<uint32_t> turnable;
  const auto findTurnable = [&]
  {
    turnable.clear();
    for (const auto& [entity, component] : game().store.componentMap(components::BehaviourTree))
    {
      (void)component;
      const auto* allegiance = static_cast<const components::AllegianceComponent*>(
          game().store.getComponent(entity, components::Allegiance));
      if (allegiance == nullptr || allegiance->side != kAnnSide)
      {
        continue;
      }
      list.selectEntity(entity);
      if (list.canChangeFacing())
      {
        turnable.insert(entity);
      }
    }
    list.clearSelection();
    return turnable.size() >= 2u && list.gatePasses(orders::Face);
  };
  // Once the turn's start has played out and the steps the server holds are read, her units may turn.
  ASSERT_TRUE(framesUntil(600, findTurnable)) << "no two of ann's units may turn";
  const auto stepsOnServer = [&]
  {
    const auto challenge = server.challenge(kNetChallenge);
    return challenge.has_value() ? challenge->steps.size() : 0u;
  };
  const uint32_t first = *turnable.begin();
  const uint32_t second = *std::next(turnable.begin());
  const int32_t stepBefore = orders::findTurnCounter(game().store)->stepIndex;
  list.issueOrder(std::make_shared<orders::FaceOrder>(first, 3.0f));
  ASSERT_TRUE(framesUntil(net::Client::BATCH_CHECK_FRAMES, [&] { return stepsOnServer() == 1u; }))
      << "steps on the server: " << stepsOnServer();
  // The first turn is carried out (its step counted) before the second is given.
  ASSERT_TRUE(framesUntil(net::Client::BATCH_CHECK_FRAMES,
                          [&] {
                            return orders::findTurnCounter(game().store)->stepIndex > stepBefore &&
                                   list.gatePasses(orders::Face);
                          }));
  list.issueOrder(std::make_shared<orders::FaceOrder>(second, 3.0f));
  EXPECT_TRUE(framesUntil(4 * net::Client::BATCH_CHECK_FRAMES, [&] { return stepsOnServer() == 2u; }))
      << "steps on the server: " << stepsOnServer();
  EXPECT_TRUE(battleInputActive());

  // The server goes away (a batch's reply fails) and comes back (one is answered): the battle says so,
  // and once it is back the notice of the outage goes, leaving only the news that it is over.
  const auto notices = [this]
  {
    std::string shown;
    for (const gameui::NotificationView::Line& line : game().inGameUI.notificationView().lines())
    {
      shown += line.message + "|";
    }
    return shown;
  };
  if (ann.serverUnreachable())
  {
    ann.sendStepBatchResponse(200, "-1", R"({"result":0})");
    frame();
  }
  // Read at once: the next frame's replies may well reach the server again.
  ann.sendStepBatchResponse(503, "-1", "");
  ASSERT_TRUE(ann.serverUnreachable());
  EXPECT_NE(notices().find("The server cannot be reached"), std::string::npos) << notices();
  ann.sendStepBatchResponse(200, "-1", R"({"result":0})");
  frame();
  EXPECT_EQ(notices().find("The server cannot be reached"), std::string::npos) << notices();
  EXPECT_NE(notices().find("The server can be reached again."), std::string::npos) << notices();

  // The battle's menu in a network game is a window of its own, whose resignation asks first; once
  // confirmed, both windows close and the resignation goes to the server as ann's next step.
  const std::size_t before = stepsOnServer();
  ASSERT_TRUE(game().commands.runText("showMainMenu();"));
  frame();
  EXPECT_TRUE(game().windows.isWindowOpen("main-menu-multiplayer"));
  ASSERT_TRUE(game().commands.runText("showWindow(\"confirm-resign\");"));
  frame();
  EXPECT_TRUE(game().windows.isWindowOpen("confirm-resign"));
  ASSERT_TRUE(game().commands.runText("confirmResign();"));
  frame();
  EXPECT_FALSE(game().windows.isWindowOpen("confirm-resign"));
  EXPECT_FALSE(game().windows.isWindowOpen("main-menu-multiplayer"));
  EXPECT_TRUE(framesUntil(4 * net::Client::BATCH_CHECK_FRAMES, [&] { return stepsOnServer() > before; }))
      << "steps on the server: " << stepsOnServer();
  for (const std::string& line : log.warnings())
  {
    EXPECT_EQ(line.find("Window file does not exist"), std::string::npos) << line;
  }
  game().closeGame();
  frames(2);
}

// Ann ends her turn while something other than the server (a proxy) answers the turn's upload with a page
// of its own, for longer than any timed notice lasts: the line over the map that tells the outage stays
// while her turn waits, and goes once the server has taken the turn, leaving the news that it is over.
TEST_F(ProgramGameTest, TheOutageLineStaysOverTheMapWhileTheTurnWaitsAndGoesOnceItIsTaken)
{
  testsupport::FakeMultiplayerServer server;
  ASSERT_NO_FATAL_FAILURE(openNetworkBattle(server));
  net::Client& ann = game().client;
  const std::string outage = "The server cannot be reached";
  const auto outageLine = [this, &outage]() -> const gameui::NotificationView::Line*
  {
    for (const gameui::NotificationView::Line& line : game().inGameUI.notificationView().lines())
    {
      if (line.message.find(outage) != std::string::npos)
      {
        return &line;
      }
    }
    return nullptr;
  };
  const auto shownText = [this]
  {
    const engine::ui::Text* text = game().inGameUI.notificationView().label();
    return text != nullptr ? text->currentText() : std::string();
  };
  const auto turnTaken = [&] { return server.challenge(kNetChallenge)->uploads > 0; };

  const std::shared_ptr<bool> proxy = server.putProxyPageBefore("GameChallenge/upload");
  ASSERT_TRUE(framesUntil(
      600, [&] { return game().commands.runText("endTurnConfirmed();") && ann.hasUnsentOrders(); }))
      << "ann's turn never ended";
  ASSERT_TRUE(framesUntil(600, [&] { return ann.serverUnreachable(); })) << "the upload was never answered";
  ASSERT_NE(outageLine(), nullptr) << shownText();

  // Well past any timed notice's time: a second a frame, for 75 seconds of the battle's time.
  for (int second = 0; second < 75; ++second)
  {
    director->runFrameWithStep(1.0f);
  }
  ASSERT_FALSE(turnTaken());
  ASSERT_TRUE(ann.hasUnsentOrders());
  const gameui::NotificationView::Line* line = outageLine();
  ASSERT_NE(line, nullptr) << "the outage line left while the turn waits: " << shownText();
  EXPECT_GE(line->age, 60.0f);
  EXPECT_NE(shownText().find(outage), std::string::npos) << shownText();

  *proxy = false;
  ASSERT_TRUE(framesUntil(4 * net::Client::BATCH_RETRY_MAX_FRAMES, turnTaken)) << "the turn was never taken";
  ASSERT_TRUE(framesUntil(net::Client::BATCH_CHECK_FRAMES, [&] { return outageLine() == nullptr; }))
      << "the outage line stayed once the turn was taken: " << shownText();
  EXPECT_FALSE(ann.hasUnsentOrders());
  EXPECT_EQ(shownText().find(outage), std::string::npos) << shownText();
  EXPECT_NE(shownText().find("The server can be reached again."), std::string::npos) << shownText();
  server.setOverride(nullptr);
  game().closeGame();
  frames(2);
}

// Bob opens the ridge from his Opponent's Turn list on the state that opens France's fifth turn, whose
// moves and end of turn wait on the server behind a proxy that answers only the turn's upload: his
// battle replays them, and once his own turn has begun the map is clear of fog exactly where his side
// sees, as it is on every turn he plays.
TEST_F(ProgramGameTest, AnOpponentsTurnReplayedAtTheFifthTurnFogsTheMapWhereTheLocalSideSeesNothing)
{
  constexpr uint32_t kBobSide = 1;
  const std::string id = "ridge-fifth";
  testsupport::FakeMultiplayerServer server;
  server.addUser("ann", "ann-pass");
  server.addUser("bob", "bob-pass");

  // The ridge played by the computer to the start of France's fifth turn: the French play casually and
  // the British hard, and the die starts from a state with which the ridge holds out that long and on
  // through France's fifth turn (with the generals joining their battalions, many states see the
  // French take it in their fourth or fifth turn).
  constexpr const char* kHoldingDie = "12";
  std::string fifth;
  {
    state::StartSetup setup;
    setup.aiDifficulties = {{0u, static_cast<uint32_t>(components::AIDifficulty::Casual)},
                            {1u, static_cast<uint32_t>(components::AIDifficulty::Hard)}};
    battletest::ComputerBattle battle(config);
    ASSERT_TRUE(battle.start(core::testing::RIDGE, kHoldingDie, setup));
    while (fifth.empty() && battle.frames() < battletest::FRAME_CAP && battle.counter()->state != 2)
    {
      battle.playToEnd(battle.frames() + 1,
                       [&](int32_t turn, uint32_t side)
                       {
                         if (turn == 5 && side == 0)
                         {
                           fifth = battle.turnStates.back();
                         }
                       });
    }
  }
  ASSERT_FALSE(fifth.empty()) << "the battle ended before the fifth turn";
  const std::string localSides = R"("netSides":{})";
  ASSERT_NE(fifth.find(localSides), std::string::npos);
  fifth.replace(fifth.find(localSides), localSides.size(),
                R"("netSides":{"0":"ann","1":"bob"},"netInstanceID":")" + id + R"(")");

  // Ann's machine plays France's fifth turn; its upload meets the proxy's page and waits.
  std::shared_ptr<bool> proxy;
  {
    battletest::ComputerBattle modHolder(config);
    const staticmodel::Mod& mod = modHolder.game().mod;
    testsupport::FakeMultiplayerServer::ServerChallenge challenge;
    challenge.id = id;
    challenge.scenarioPath = core::testing::RIDGE.substr(std::string("data/").size());
    challenge.stage = 1;
    challenge.turnNumber = 5;
    challenge.version = mod.multiplayerVersion().toString();
    challenge.users = {"ann", "bob"};
    challenge.state = *state::compressState(fifth);
    server.addChallenge(challenge);

    battletest::Station ann(mod, server.root());
    bool loggedIn = false;
    ann.client.logIn("ann", "ann-pass", mod.multiplayerVersion(), [&](bool ok, bool) { loggedIn = ok; });
    ASSERT_TRUE(battletest::settle(ann) && loggedIn);
    proxy = server.putProxyPageBefore("GameChallenge/upload");
    battletest::ComputerBattle turn(config, &ann.client, 0);
    ASSERT_TRUE(turn.resume(battletest::download(ann, true), ""));
    ASSERT_EQ(turn.counter()->gameTurn, 5);
    ASSERT_TRUE(battletest::runUntil(turn, ann,
                                     [&]
                                     {
                                       return turn.counter()->state == 2 ||
                                              (turn.counter()->phasingSide == kBobSide &&
                                               !ann.client.hasPendingSteps());
                                     }));
    ASSERT_NE(turn.counter()->state, 2)
        << "France's fifth turn ended the battle, won by side " << turn.counter()->winnerSide;
  }
  ASSERT_EQ(server.challenge(id)->phasingSlot, 0) << "the upload waits";
  ASSERT_FALSE(server.challenge(id)->steps.empty());
  // Bob's machine keeps no state of the game newer than the server's.
  std::filesystem::remove(core::savedGamePath("out-" + id + "-n.bin"));

  config.setString(core::MULTIPLAYER_SERVER, server.root());
  ASSERT_TRUE(start());
  net::Client& bob = game().client;
  bool loggedIn = false;
  bob.logIn("bob", "bob-pass", game().mod.multiplayerVersion(), [&](bool ok, bool) { loggedIn = ok; });
  ASSERT_TRUE(battletest::settle(bob) && loggedIn);
  const std::string downloaded = battletest::download(bob, game().timer, false);
  ASSERT_FALSE(downloaded.empty());
  bool loaded = false;
  game().session.loadGame(core::resolveSaveFilePath(downloaded), [&](bool ok) { loaded = ok; });
  ASSERT_TRUE(loaded);
  ASSERT_EQ(game().players.localSide(), kBobSide);
  ASSERT_EQ(orders::findTurnCounter(game().store)->phasingSide, 0u);

  const auto bobsTurn = [&]
  {
    const components::TurnCounterComponent* counter = orders::findTurnCounter(game().store);
    return counter != nullptr && counter->phasingSide == kBobSide && counter->gameTurn == 5 &&
           !game().replaySystem.replayInProgress() && !game().inGameUI.fogDirty();
  };
  ASSERT_TRUE(framesUntil(20000, bobsTurn)) << "France's turn was never replayed";
  const gameui::FogOfWar* fog = game().inGameUI.fogOfWar();
  ASSERT_NE(fog, nullptr);
  ASSERT_TRUE(fog->isAnimated());
  const auto* side =
      static_cast<const components::SideComponent*>(game().store.getComponent(kBobSide, components::Side));
  ASSERT_NE(side, nullptr);
  ASSERT_EQ(fog->hexRecords().size(), side->visibleHexes.size());
  std::vector<std::size_t> clear;
  std::vector<std::size_t> seen;
  for (std::size_t hex = 0; hex < side->visibleHexes.size(); ++hex)
  {
    if (fog->hexRecords()[hex].level == 0)
    {
      clear.push_back(hex);
    }
    if (side->visibleHexes[hex])
    {
      seen.push_back(hex);
    }
  }
  EXPECT_EQ(clear, seen) << "the hexes clear of fog are not those bob's side sees";
  *proxy = false;
  game().closeGame();
  frames(2);
}

// A player plays many battles in one run. The first is fought to its end (here the player resigns),
// closing its objectives runs the free pass between battles, and the next battle, whose map has
// hex-side terrain, is built and shows the marks of a selected unit: the terrain art and the hex
// highlight, both kept from the first battle, still hold every frame and texture they draw with.
TEST_F(ProgramGameTest, TheBattleAfterAFinishedOneDrawsItsSideTerrainAndTheSelectedUnitsMarks)
{
  ASSERT_TRUE(start());
  const auto battleOver = [&]
  {
    const components::TurnCounterComponent* counter = orders::findTurnCounter(game().store);
    return counter != nullptr && counter->state == 2;
  };
  const auto openBattle = [&](const std::string& scenario)
  {
    ASSERT_TRUE(game().commands.runText("startGame(\"" + scenario + "\");"));
    ASSERT_TRUE(framesUntil(120, [&] { return game().windows.isWindowOpen("objectives"); })) << scenario;
    ASSERT_TRUE(game().commands.runText("objectivesContinue();"));
    ASSERT_TRUE(framesUntil(120, [&] { return battleInputActive(); })) << scenario;
  };

  // The computer plays both sides of the first battle, so no mark is ever shown in it: what the
  // highlight keeps is held by nothing else. The terrain art and the highlight are made for this
  // battle and kept for the next.
  program->playEverySideByComputer();
  openBattle(core::testing::RIDGE);
  // The battle ends as soon as the local side may resign.
  ASSERT_TRUE(framesUntil(600,
                          [&]
                          {
                            game().commands.runText("confirmResign();");
                            return battleOver();
                          }))
      << "the resignation did not end the battle";
  ASSERT_TRUE(framesUntil(300, [&] { return game().windows.isWindowOpen("objectives"); }));
  // Closing the finished battle's objectives closes the game and frees what nothing else holds.
  ASSERT_TRUE(game().commands.runText("objectivesContinue();"));
  frames(2);
  ASSERT_FALSE(battleInputActive());
  // The player takes his side of the next battle himself.
  game().players.toggleAITest();
  ASSERT_FALSE(game().players.aiTestMode());

  openBattle(core::testing::CROSSING);
  ASSERT_TRUE(game().commands.runText("selectNextEntity();"));
  gameui::HexHighlight* highlight = program->screen()->hexHighlight();
  ASSERT_NE(highlight, nullptr);
  const auto shownMarks = [&]
  {
    return highlight->marks().shown(gameui::MaskSprites::Plain).size() +
           highlight->marks().shown(gameui::MaskSprites::HeightClipped).size();
  };
  ASSERT_TRUE(framesUntil(60, [&] { return shownMarks() > 0; })) << "no marks for the selected unit";
  frames(2);
  // Every mark shows one of the highlight's frames as the cache has it, over that frame's texture.
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton();
  const std::set<engine::SpriteFrame*> markFrames = {
      cache->lookupFrameNamed(gameui::HexHighlight::kNormalFrame),
      cache->lookupFrameNamed(gameui::HexHighlight::kNoShootFrame)};
  ASSERT_EQ(markFrames.count(nullptr), 0u) << "the highlight's frames left the cache";
  for (const auto kind : {gameui::MaskSprites::Plain, gameui::MaskSprites::HeightClipped})
  {
    for (engine::Sprite* mark : highlight->marks().shown(kind))
    {
      ASSERT_EQ(markFrames.count(mark->readFrame()), 1u);
      EXPECT_EQ(mark->readTexture(), mark->readFrame()->readTexture());
    }
  }
  game().closeGame();
  frames(2);
}

// A battle that ended leaves nothing of itself behind once its score screen is passed. The end of a
// battle opens its objectives on its own a little later; a player who looked at them at once, before
// that, and went on through the score screen finds the menus left alone: no objectives open over them,
// and the battle's keys (pressed as the keyboard delivers them) no longer act.
TEST_F(ProgramGameTest, ABattleLeftThroughItsScoreScreenOpensNoBattleWindowOverTheMenus)
{
  ASSERT_TRUE(start());
  program->playEverySideByComputer();
  ASSERT_TRUE(game().commands.runText("startGame(\"" + core::testing::RIDGE + "\");"));
  ASSERT_TRUE(framesUntil(120, [&] { return game().windows.isWindowOpen("objectives"); }));
  ASSERT_TRUE(game().commands.runText("objectivesContinue();"));
  ASSERT_TRUE(framesUntil(120, [&] { return battleInputActive(); })) << "the battle screen never took input";
  ASSERT_TRUE(framesUntil(600,
                          [&]
                          {
                            game().commands.runText("confirmResign();");
                            const components::TurnCounterComponent* counter =
                                orders::findTurnCounter(game().store);
                            return counter != nullptr && counter->state == 2;
                          }))
      << "the resignation did not end the battle";
  // The top bar's Objectives at once, then on through the score screen.
  ASSERT_TRUE(game().commands.runText("showObjectives();"));
  ASSERT_TRUE(game().windows.isWindowOpen("objectives"));
  ASSERT_TRUE(game().commands.runText("objectivesContinue();"));
  frames(2);
  ASSERT_TRUE(game().windows.isWindowOpen("score-screen-victory") ||
              game().windows.isWindowOpen("score-screen-defeat") ||
              game().windows.isWindowOpen("score-screen-draw"));
  ASSERT_TRUE(game().commands.runText("scoreScreenContinue();"));
  frames(2);
  // The windows open among the menus and the battle's own.
  const auto openWindows = [&]
  {
    std::set<std::string> open;
    for (const char* name :
         {"start-menu", "new-game", "choose-scenario", "objectives", "unit-info", "main-menu", "map-overlay"})
    {
      if (game().windows.isWindowOpen(name))
      {
        open.insert(name);
      }
    }
    return open;
  };
  const std::set<std::string> menus = openWindows();
  ASSERT_FALSE(menus.empty());
  ASSERT_EQ(menus.count("objectives") + menus.count("map-overlay"), 0u);
  ASSERT_EQ(game().session.world(), nullptr);

  // "i" asks the battle for the selected unit's information, "e" confirms a combat.
  const z2d::utils::KeyDescriptions keyNames;
  for (const char* name : {"i", "e"})
  {
    const std::int32_t code = keyNames.codeOf(name);
    ASSERT_GT(code, 0) << name;
    platform::uikit::pushScriptedKey({platform::uikit::KeyReport::Kind::Press, code, 0});
    platform::uikit::pushScriptedKey(
        {platform::uikit::KeyReport::Kind::Character, 0, static_cast<uint16_t>(*name)});
    platform::uikit::pushScriptedKey({platform::uikit::KeyReport::Kind::Release, code, 0});
    frame();
  }
  // Well past the moment the finished battle would have shown its objectives.
  for (int i = 0; i < 180; ++i)
  {
    frame();
    ASSERT_FALSE(game().windows.isWindowOpen("objectives")) << "the objectives opened " << i << " frames on";
  }
  EXPECT_EQ(openWindows(), menus);
}

} // namespace

// What the windows get from the root's own composition and do with it: the start menu plays the menu
// music, the session and the campaign windows share the game's developer commands, whose automatic
// load test the campaign victory window carries on through each campaign once and ends when one comes
// round again, and which ends when a finished game brings the player back to the new-game window; a
// window whose music or developer commands are missing is refused. And the score screen of a won
// campaign battle hands a campaign that offers optional forces the army history of the battle.
#include "game/scripting/commands/TestCommands.h"
#include "game/shell/Session.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/CampaignList.h"
#include "game/wincontrollers/CampaignMenuController.h"
#include "game/wincontrollers/CampaignVictoryController.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <filesystem>
#include <string>

namespace
{

using battletest::ComputerBattle;
using battletest::DIE;
using wincontrollers::CampaignVictoryController;

const std::string DANUBE_CROSSING = "data/scenarios/campaign-danube/crossing/state.json";
const std::string LOAD_TEST_FINISHED = "Auto-load test finished";

bool loggedInRun(const testsupport::LogLines& log, const std::string& text)
{
  for (const auto& [level, line] : log.messages())
  {
    if (line.find(text) != std::string::npos)
    {
      return true;
    }
  }
  return false;
}

class RootWindowServicesTest : public wincontrollerstest::GameWindowsRig
{
protected:
  // The program's factory: a window without its controller's services is refused, never made plain.
  std::unique_ptr<wincontrollers::WindowControllerFactory> makeFactory() override
  {
    return std::make_unique<wincontrollers::WindowControllerFactory>(*commands, *windows, *mod);
  }
  void SetUp() override
  {
    GameWindowsRig::SetUp();
    if (IsSkipped() || HasFatalFailure())
    {
      return;
    }
    newBattle();
  }

  const staticmodel::Campaign& campaign(const std::string& uid) { return *mod->campaigns().findByUid(uid); }
  CampaignVictoryController* victory()
  {
    return dynamic_cast<CampaignVictoryController*>(windows->findController("campaign-victory"));
  }
  // Frames as the program runs them, the game's frame step ticking the timer.
  void timedFrames(int count)
  {
    for (int i = 0; i < count; ++i)
    {
      timer->tickFrame();
      frame();
    }
  }
  // Starts a battle of a campaign as the campaign windows start it.
  void startCampaignBattle(const std::string& path, const std::string& uid,
                           const state::StartSetup& setup = {})
  {
    ComputerBattle& game = *battle;
    ASSERT_TRUE(game.beginThrough(
        [&]
        {
          bool started = false;
          game.game().session.startScenario(path, uid, setup, [&started](bool ok) { started = ok; });
          return started;
        },
        DIE));
  }
};

TEST_F(RootWindowServicesTest, TheStartMenuPlaysTheMenuMusic)
{
  EXPECT_TRUE(music.playing.empty());
  open("start-menu");
  // The menus' playlist from its first track.
  EXPECT_TRUE(music.playing.ends_with("music/march.mp3")) << music.playing;
  EXPECT_EQ(gameWindows->music.currentName(), "ingame");
}

// With the load test on, the victory window goes on by itself to the campaign's next window; the same
// campaign coming round again ends the test, and the window then waits for the player.
TEST_F(RootWindowServicesTest, TheVictoryWindowCarriesTheLoadTestThroughACampaignOnce)
{
  testsupport::LogLines log;
  // The session holds the developer commands the windows use.
  EXPECT_EQ(battle->game().session.developerCommands(), &gameWindows->developerCommands);
  config->setBool("auto-load-test", true);
  open("campaign-victory");
  ASSERT_NE(victory(), nullptr);
  victory()->setCampaign(&campaign("danube"));
  timedFrames(CampaignVictoryController::AUTO_CONTINUE_FRAMES);
  EXPECT_FALSE(windows->isWindowOpen("campaign-victory"));
  EXPECT_TRUE(windows->isWindowOpen("start-menu")) << "the campaign's next window";
  EXPECT_TRUE(config->getBool("auto-load-test"));
  EXPECT_FALSE(loggedInRun(log, LOAD_TEST_FINISHED));

  windows->closeAllWindows();
  open("campaign-victory");
  ASSERT_NE(victory(), nullptr);
  victory()->setCampaign(&campaign("danube"));
  EXPECT_FALSE(config->getBool("auto-load-test"));
  EXPECT_TRUE(loggedInRun(log, LOAD_TEST_FINISHED));
  timedFrames(CampaignVictoryController::AUTO_CONTINUE_FRAMES + 5);
  EXPECT_TRUE(windows->isWindowOpen("campaign-victory"));
}

TEST_F(RootWindowServicesTest, WithoutTheLoadTestTheVictoryWindowWaitsAndCountsNoVisit)
{
  testsupport::LogLines log;
  open("campaign-victory");
  ASSERT_NE(victory(), nullptr);
  victory()->setCampaign(&campaign("danube"));
  timedFrames(CampaignVictoryController::AUTO_CONTINUE_FRAMES + 5);
  EXPECT_TRUE(windows->isWindowOpen("campaign-victory"));
  EXPECT_FALSE(loggedInRun(log, LOAD_TEST_FINISHED));
  EXPECT_TRUE(gameWindows->developerCommands.markCampaignVisited(campaign("danube")));
}

// The session restarts a campaign battle of a mod with the combined new-game window by reopening that
// window and selecting the battle there: in the load test, that return ends the test.
TEST_F(RootWindowServicesTest, AGameReturningToTheNewGameWindowEndsTheLoadTest)
{
  for (const bool loadTest : {false, true})
  {
    SCOPED_TRACE(loadTest);
    if (loadTest)
    {
      newBattle();
    }
    startCampaignBattle(DANUBE_CROSSING, "danube");
    if (HasFatalFailure())
    {
      return;
    }
    testsupport::LogLines log;
    config->setBool("auto-load-test", loadTest);
    ASSERT_TRUE(commands->runText("restartGame();"));
    frame();
    ASSERT_TRUE(windows->isWindowOpen("new-game"));
    timedFrames(3);
    EXPECT_EQ(loggedInRun(log, LOAD_TEST_FINISHED), loadTest);
    EXPECT_FALSE(config->getBool("auto-load-test"));
  }
}

TEST_F(RootWindowServicesTest, AWindowWithoutItsMusicOrDeveloperCommandsIsRefused)
{
  const wincontrollers::ControllerServices given = gameWindows->services();
  // The music the start menu plays; the developer commands of the load test.
  const struct
  {
    const char* window;
    bool withoutMusic;
  } cases[] = {{"start-menu", true}, {"new-game", false}, {"campaign-victory", false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.window);
    wincontrollers::ControllerServices lacking = given;
    if (c.withoutMusic)
    {
      lacking.music = nullptr;
    }
    else
    {
      lacking.developerCommands = nullptr;
    }
    testsupport::LogLines log;
    factory->assignServices(lacking);
    windows->showWindow(c.window);
    frame();
    EXPECT_FALSE(windows->isWindowOpen(c.window));
    EXPECT_TRUE(loggedInRun(log, std::string("window \"") + c.window + "\" refused"));
    // With every service the program gives, the window opens.
    factory->assignServices(given);
    open(c.window);
    windows->closeAllWindows();
    frame();
  }
}

// The bundled mod with its campaign offering an optional force in its first battle.
class OptionalForcesCampaignTest : public RootWindowServicesTest
{
protected:
  void SetUp() override
  {
    const std::string bundle = std::string(TARVEL_BUNDLE_DIR) + "/";
    rapidjson::Document mod;
    mod.Parse(testsupport::readFile(bundle + "data/mod.json").c_str());
    ASSERT_TRUE(mod.IsObject());
    auto& a = mod.GetAllocator();
    rapidjson::Value forces(rapidjson::kArrayType);
    forces.PushBack("danube-core", a);
    mod["campaigns"][0]["scenarios"][0].AddMember("optionalForces", forces, a);
    rapidjson::StringBuffer text;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(text);
    mod.Accept(writer);
    std::filesystem::create_directories(overlay.path("data"));
    testsupport::writeFile(overlay.path("data/mod.json"), text.GetString());
    RootWindowServicesTest::SetUp();
  }
  std::vector<std::string> searchFolders() const override
  {
    std::vector<std::string> folders = RootWindowServicesTest::searchFolders();
    folders.insert(folders.begin(), overlay.path());
    return folders;
  }

  testsupport::TempFolder overlay{"optional-forces-mod"};
};

// A won battle that is not the campaign's last: the score screen's continue opens the campaign's window,
// which goes on from the autosave's army history, where the optional forces chosen were kept.
TEST_F(OptionalForcesCampaignTest, TheScoreScreenHandsTheCampaignWindowTheAutosavesArmyHistory)
{
  ASSERT_TRUE(campaign("danube").hasOptionalForces());
  state::StartSetup setup;
  setup.aiSides = {1};
  setup.aiDifficulties = {{0, 1}, {1, 1}};
  startCampaignBattle(DANUBE_CROSSING, "danube", setup);
  ComputerBattle& game = *battle;
  for (int i = 0; i < 600 && game.counter()->state == 0; ++i)
  {
    game.game().runFrames(1);
  }
  ASSERT_EQ(game.counter()->state, 1u);
  ASSERT_TRUE(game.game().commands.runText("victory(0);"));
  open("objectives");
  tapControl("objectives", "continueButton");
  frame();
  ASSERT_TRUE(windows->isWindowOpen("score-screen-victory"));
  tapControl("score-screen-victory", "continueButton");
  frame();
  ASSERT_TRUE(windows->isWindowOpen("campaign-menu-danube"));
  auto* menu =
      dynamic_cast<wincontrollers::CampaignMenuController*>(windows->findController("campaign-menu-danube"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->readHistoryFileName(), core::Session::AUTOSAVE);
}

} // namespace

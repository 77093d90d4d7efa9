// The start menu driven as the player meets it: its buttons open their windows, the resume button
// follows the autosave, and the change log shows once after an update.
#include "game/core/SavedGames.h"
#include "game/wincontrollers/ChangeLogController.h"
#include "game/wincontrollers/StartMenuController.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/game/wincontrollers/MessageShownWhole.h"
#include "tests/support/DeepJson.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace
{

using battletest::DIE;

class StartMenuTest : public wincontrollerstest::GameWindowsRig
{
protected:
  void openStartMenu()
  {
    open("start-menu");
    ASSERT_NE(dynamic_cast<wincontrollers::StartMenuController*>(windows->findController("start-menu")),
              nullptr);
  }
  // Runs frames until the condition holds or two seconds have passed; whether it holds.
  bool framesUntil(const std::function<bool()>& condition)
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!condition() && std::chrono::steady_clock::now() < end)
    {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
  }
  // Runs frames for a while after the server has had n requests, so that the answer has arrived.
  void settleAfterRequests(const testsupport::LocalHttpServer& server, std::size_t n)
  {
    ASSERT_TRUE(framesUntil([&] { return server.requests().size() >= n; }));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < end)
    {
      frame();
    }
  }
};

TEST_F(StartMenuTest, EachButtonOpensItsWindow)
{
  newBattle();
  struct Case
  {
    const char* button;
    const char* window;
  };
  const Case cases[] = {
      {"newGameButton", "new-game"},    {"campaignsButton", "choose-campaign-menu"},
      {"loadGameButton", "load-game"},  {"settingsButton", "settings"},
      {"helpButton", "documentation"},  {"aboutButton", "about"},
      {"changeLogButton", "changelog"},
  };
  testsupport::LogLines log;
  openStartMenu();
  picture("start-menu");
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.button);
    if (!windows->isWindowOpen("start-menu"))
    {
      openStartMenu();
    }
    tapControl("start-menu", c.button);
    frame();
    EXPECT_TRUE(windows->isWindowOpen(c.window));
    windows->closeWindow(c.window);
    frame();
  }
  for (const std::string& warning : log.warnings())
  {
    EXPECT_EQ(warning.find("missing control"), std::string::npos) << warning;
    EXPECT_EQ(warning.find("Window file"), std::string::npos) << warning;
  }
  // The news buttons: with no news server named, as in the program, neither shows.
  EXPECT_FALSE(isShown("start-menu", "newsfeedButton"));
  EXPECT_FALSE(isShown("start-menu", "newsfeedButtonNotify"));
}

TEST_F(StartMenuTest, ResumeFollowsTheAutosaveAndLoadsIt)
{
  {
    battletest::ComputerBattle& game = newBattle();
    ASSERT_TRUE(game.start(battletest::RIDGE, DIE));
    openStartMenu();
    EXPECT_FALSE(isEnabled("start-menu", "resumeGameButton"));
    ASSERT_TRUE(game.game().session.writeSave(core::autosaveFileName()));
  }
  battletest::ComputerBattle& resumed = newBattle();
  openStartMenu();
  EXPECT_TRUE(isEnabled("start-menu", "resumeGameButton"));
  tapControl("start-menu", "resumeGameButton");
  frame();
  ASSERT_NE(resumed.game().session.world(), nullptr);
  EXPECT_FALSE(windows->isWindowOpen("start-menu"));
  ASSERT_TRUE(resumed.game().session.writeSave("again.json"));
  EXPECT_EQ(testsupport::readFile(core::savedGamePath("again.json")),
            testsupport::readFile(core::savedGamePath(core::autosaveFileName())));
}

TEST_F(StartMenuTest, ACampaignAutosaveAloneLeavesResumeDisabledYetTheCommandOpensTheCampaign)
{
  newBattle();
  testsupport::writeFile(core::campaignHistoryPath(core::autosaveFileName()),
                         R"({"h":{"data/scenarios/campaign-danube/crossing/state.json":[]}})");
  openStartMenu();
  EXPECT_FALSE(isEnabled("start-menu", "resumeGameButton"));
  commands->runText("startMenuResume();");
  frame();
  // The sample campaign's own window opens.
  EXPECT_TRUE(windows->isWindowOpen("campaign-menu-danube"));
}

TEST_F(StartMenuTest, TheChangeLogShowsOnceAfterAnUpdateToADescribedVersion)
{
  const std::string current = z2d::utils::VersionNumber::appVersion().toString();
  ASSERT_EQ(current, "0.1.0");
  struct Case
  {
    const char* stored;
    // The newest entry of the change log; empty for the bundle's own.
    const char* newest;
    bool shown;
    const char* storedAfter;
  };
  const Case cases[] = {
      {nullptr, "", false, "0.1.0"},       // the first run ever
      {"0.0.2", "", true, "0.1.0"},        // an update the change log describes
      {"v0.0.9", "0.0.9", false, "0.1.0"}, // the log's newest entry is older than the update
      {"0.1.0", "", false, "0.1.0"},       // the same version again
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.stored != nullptr ? c.stored : "none");
    newBattle();
    testsupport::TempFolder older{"older-changelog"};
    std::vector<std::string> folders = searchFolders();
    if (*c.newest != 0)
    {
      older.writeFile("data/changelog.json",
                      std::string(R"({"versions":[{"title":")") + c.newest + R"(","lines":["Older."]}]})");
      folders.insert(folders.begin(), older.path(""));
    }
    engine::FileUtils::shared()->assignSearchDirectories(folders);
    if (c.stored == nullptr)
    {
      config->resetToDefault("last-run-version");
    }
    else
    {
      config->setString("last-run-version", c.stored);
    }
    openStartMenu();
    // The check runs on the frame timer, a frame after the menu was built.
    timer->tickFrame();
    timer->tickFrame();
    frame();
    EXPECT_EQ(windows->isWindowOpen("changelog"), c.shown);
    EXPECT_EQ(config->getString("last-run-version"), c.storedAfter);
    if (c.shown)
    {
      EXPECT_NE(dynamic_cast<wincontrollers::ChangeLogController*>(windows->findController("changelog")),
                nullptr);
      EXPECT_EQ(textOf("changelog", "txtTitle"), "Updated to v0.1.0");
      picture("changelog-updated");
    }
    windows->closeAllWindows();
    frame();
  }
}

TEST_F(StartMenuTest, ANewerNewsItemLightsTheNotifyingButtonAndTheIdsOnlyGrow)
{
  std::string answer = R"({"latest_id":12,"popup_id":3,"title":"Spring"})";
  std::mutex answerLock;
  testsupport::LocalHttpServer server(
      [&](const testsupport::LocalHttpRequest&)
      {
        std::lock_guard<std::mutex> guard(answerLock);
        testsupport::LocalHttpReply reply;
        reply.body = answer;
        return reply;
      });
  newsServer = "http://127.0.0.1:" + std::to_string(server.port());
  newBattle();
  config->setInt("latest_id", 10);
  config->setInt("popup_id", 3);
  openStartMenu();
  ASSERT_TRUE(framesUntil([&] { return isShown("start-menu", "newsfeedButtonNotify"); }));
  EXPECT_FALSE(isShown("start-menu", "newsfeedButton"));
  EXPECT_EQ(config->getInt("latest_id"), 12);
  EXPECT_EQ(config->getInt("popup_id"), 3);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");
  EXPECT_EQ(server.requests()[0].target, "/news-feed/?json=1");
  picture("start-menu-news");

  // The same answer at the next start: the plain button stays and nothing is stored.
  windows->closeAllWindows();
  frame();
  config->setInt("popup_id", 2);
  openStartMenu();
  settleAfterRequests(server, 2);
  EXPECT_TRUE(isShown("start-menu", "newsfeedButton"));
  EXPECT_FALSE(isShown("start-menu", "newsfeedButtonNotify"));
  EXPECT_EQ(config->getInt("latest_id"), 12);
  EXPECT_EQ(config->getInt("popup_id"), 3);

  // Smaller ids never lower the settings; an answer that is not JSON only warns.
  struct Case
  {
    const char* body;
    const char* warning;
  };
  const Case cases[] = {
      {R"({"latest_id":5,"popup_id":1})", nullptr},
      {R"({"latest_id":"20","popup_id":30})", nullptr},
      {R"(<html>Bad gateway</html>)", "StartMenuController: Error parsing http response: 3"},
      {"", "StartMenuController: Error parsing http response: 1"},
  };
  std::size_t requests = 2;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.body);
    {
      std::lock_guard<std::mutex> guard(answerLock);
      answer = c.body;
    }
    testsupport::LogLines log;
    windows->closeAllWindows();
    frame();
    openStartMenu();
    settleAfterRequests(server, ++requests);
    EXPECT_EQ(config->getInt("latest_id"), 12);
    EXPECT_EQ(config->getInt("popup_id"), 3);
    EXPECT_TRUE(isShown("start-menu", "newsfeedButton"));
    if (c.warning != nullptr)
    {
      EXPECT_TRUE(log.warned(c.warning));
    }
  }
}

// Without a news server the start menu asks nothing, says nothing and offers no news button; a server
// that cannot be reached is said once, as such, and leaves the plain news button.
TEST_F(StartMenuTest, NoNewsServerAsksNothingAndAnUnreachableOneIsSaidOnce)
{
  struct Case
  {
    const char* server;
    int warnings;
    bool newsButton;
  };
  const Case cases[] = {
      {"", 0, false},
      {"http://127.0.0.1:9", 1, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.server);
    newsServer = c.server;
    newBattle();
    testsupport::LogLines log;
    openStartMenu();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (std::chrono::steady_clock::now() < end)
    {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::vector<std::string> news;
    for (const std::string& line : log.warnings())
      if (line.find("StartMenuController") != std::string::npos)
        news.push_back(line);
    ASSERT_EQ(news.size(), static_cast<std::size_t>(c.warnings)) << (news.empty() ? "" : news[0]);
    if (c.warnings > 0)
    {
      EXPECT_NE(news[0].find("The news server http://127.0.0.1:9 cannot be reached"), std::string::npos)
          << news[0];
    }
    EXPECT_EQ(isShown("start-menu", "newsfeedButton"), c.newsButton);
    EXPECT_FALSE(isShown("start-menu", "newsfeedButtonNotify"));
    windows->closeAllWindows();
    frame();
  }
}

TEST_F(StartMenuTest, AnAnswerThatArrivesAfterTheStartMenuClosedCallsNothing)
{
  std::atomic<testsupport::LocalHttpServer*> self{nullptr};
  testsupport::LocalHttpServer server(
      [&](const testsupport::LocalHttpRequest&)
      {
        self.load()->waitForRelease();
        testsupport::LocalHttpReply reply;
        reply.body = R"({"latest_id":40,"popup_id":40})";
        return reply;
      });
  self = &server;
  newsServer = "http://127.0.0.1:" + std::to_string(server.port());
  newBattle();
  openStartMenu();
  ASSERT_TRUE(framesUntil([&] { return server.requests().size() == 1u; }));
  windows->closeAllWindows();
  frame();
  frame();
  server.release();
  settleAfterRequests(server, 1);
  EXPECT_EQ(config->getInt("latest_id"), 0);
  EXPECT_EQ(config->getInt("popup_id"), 0);
}

TEST_F(StartMenuTest, AStartMenuClosedBeforeItsFirstFrameChecksNothing)
{
  newBattle();
  config->setString("last-run-version", "0.0.2");
  windows->showWindow("start-menu");
  windows->closeWindow("start-menu");
  for (int i = 0; i < 3; ++i)
  {
    frame();
    timer->tickFrame();
  }
  EXPECT_FALSE(windows->isWindowOpen("changelog"));
  EXPECT_EQ(config->getString("last-run-version"), "0.0.2");
}

// A settings file a player edited by hand, five of its values damaged: the settings store the game starts
// with keeps it aside, and the start menu tells the player so, whole, down to the kept file's name, in
// the 1024 x 768 window.
class StartMenuDamagedSettingsTest : public StartMenuTest
{
protected:
  void SetUp() override
  {
    writable.writeFile("config.json", R"({"full-screen": "2", "screen-res": "99999x-5", "game-speed": 7,)"
                                      R"( "scroll-sensitivity-x": "0.5", "invert-scroll-y": "-1"})");
    StartMenuTest::SetUp();
  }
};

TEST_F(StartMenuDamagedSettingsTest, TheSettingsNoticeIsShownWholeDownToTheKeptFile)
{
  newBattle();
  openStartMenu();
  // Told on the frame timer, a frame after the menu was built.
  timer->tickFrame();
  timer->tickFrame();
  frame();
  ASSERT_TRUE(windows->isWindowOpen("message"));
  EXPECT_EQ(textOf("message", "windowTitle"), "Settings reset");
  EXPECT_EQ(textOf("message", "windowText"),
            "Damaged settings were reset: full-screen, screen-res, game-speed, scroll-sensitivity-x, "
            "invert-scroll-y. The damaged file was kept as config.json.damaged.");
  wincontrollerstest::expectMessageShownWhole(
      dynamic_cast<engine::ui::Text*>(control("message", "windowText")), control("message", "windowTitle"),
      control("message", "okButton"), control("message", "windowPanel"), kWidth, kHeight);
  picture("start-menu-settings-reset");
  tapControl("message", "okButton");
  frame();
  EXPECT_FALSE(windows->isWindowOpen("message"));
}

// A start with two damaged files, the settings and the autosave: the one message window tells them one
// after the other, the settings first, and the second waits until the player has put the first away.
class StartMenuTwoDamagedFilesTest : public StartMenuDamagedSettingsTest,
                                     public ::testing::WithParamInterface<const char*>
{
};

TEST_P(StartMenuTwoDamagedFilesTest, EachNoticeIsShownInTurn)
{
  newBattle();
  const std::string autosave = core::savedGamePath(core::autosaveFileName());
  const std::string damaged = std::string(GetParam()) == "deep"
                                  ? "{\"x\": " + testsupport::nestedArrays(300000) + "}"
                                  : std::string(R"({"version": 3, "entities": [1, {"pos": [2,)");
  testsupport::writeFile(autosave, damaged);
  openStartMenu();
  EXPECT_FALSE(isEnabled("start-menu", "resumeGameButton"));
  ASSERT_TRUE(framesUntil(
      [&]
      {
        timer->tickFrame();
        return windows->isWindowOpen("message");
      }));
  EXPECT_EQ(textOf("message", "windowTitle"), "Settings reset");
  EXPECT_NE(textOf("message", "windowText").find("config.json.damaged"), std::string::npos);
  // The autosave's notice does not take the settings' place while they are shown.
  for (int i = 0; i < 3; ++i)
  {
    timer->tickFrame();
    frame();
  }
  EXPECT_EQ(textOf("message", "windowTitle"), "Settings reset");

  tapControl("message", "okButton");
  ASSERT_TRUE(framesUntil(
      [&] { return windows->isWindowOpen("message") && textOf("message", "windowTitle") == "Cannot load"; }))
      << "the autosave's notice follows";
  EXPECT_NE(textOf("message", "windowText").find("autosave.json.damaged"), std::string::npos)
      << textOf("message", "windowText");
  EXPECT_EQ(testsupport::readFile(autosave + ".damaged"), damaged);
  picture(std::string("start-menu-two-damaged-files-") + GetParam());

  tapControl("message", "okButton");
  frame();
  frame();
  EXPECT_FALSE(windows->isWindowOpen("message"));
  EXPECT_TRUE(windows->isWindowOpen("start-menu"));
}

INSTANTIATE_TEST_SUITE_P(DeepOrCut, StartMenuTwoDamagedFilesTest, ::testing::Values("deep", "cut"));

} // namespace

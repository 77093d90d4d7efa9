// A campaign whose next battle cannot be started, as the player meets it: the campaign's own window
// offers the battle, its file is damaged in the installed data, and starting it through the
// difficulty and briefing windows says so; the scores kept so far keep their bytes, and the
// campaign's other battle still starts.
#include "game/scores/LocalPlayer.h"
#include "game/scores/LocalPlayerCollection.h"
#include "game/scores/ScenarioScore.h"
#include "game/shell/Session.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

using battletest::ComputerBattle;
using battletest::DIE;

const std::string CROSSING_STATE = "data/scenarios/campaign-danube/crossing/state.json";

// The bundle's data copied into a folder of the test's own, which stands in for the bundle's data in
// the file search; the art and the windows are the real ones.
class CampaignNextBattleTest : public wincontrollerstest::GameWindowsRig
{
protected:
  CampaignNextBattleTest()
  {
    std::filesystem::copy(std::string(TARVEL_BUNDLE_DIR) + "/data", installed.path("data"),
                          std::filesystem::copy_options::recursive);
    // The windows name their art from the bundle's root.
    std::filesystem::create_directory_symlink(std::string(TARVEL_BUNDLE_DIR) + "/art", installed.path("art"));
  }
  // The program's windows run the game's own commands; here the campaign window's buttons reach the
  // battle's game flow through the window rig's commands.
  ComputerBattle& newCampaignBattle()
  {
    ComputerBattle& game = newBattle();
    core::Session& session = game.game().session;
    commands->registerCommandS(
        "startGame", [&session](const std::string& path) { session.startGame(path); }, "", this);
    return game;
  }
  std::vector<std::string> searchFolders() const override
  {
    const std::string bundle = std::string(TARVEL_BUNDLE_DIR) + "/";
    return {TARVEL_WINDOWS_DIR, bundle + "art/sd/", bundle + "art/", installed.path()};
  }

  testsupport::TempFolder installed{"installed-bundle"};
  // The game's data is read from the installed copy.
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", installed.path()};
};

TEST_F(CampaignNextBattleTest, ANextBattleWithMissingOrDamagedFilesIsReportedAndTheCampaignKeepsItsProgress)
{
  struct Case
  {
    const char* name;
    bool remove;
    const char* content;
  } cases[] = {
      // A missing file is refused by the campaign window before any other window opens
      // (CampaignWindowsTest); a file that is there but cannot be read fails at the start itself.
      {"damaged", false, "{\"title\": \"The Village\", \"entities\": [0, {\"side\""},
      {"not a state", false, "[1, 2, 3]"},
  };
  const std::string village = installed.path("data/scenarios/campaign-danube/village");
  const std::string menu = "campaign-menu-danube";
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ComputerBattle& game = newCampaignBattle();
    if (c.remove)
    {
      std::filesystem::remove_all(village);
    }
    else
    {
      installed.writeFile("data/scenarios/campaign-danube/village/state.json", c.content);
    }
    // The first battle was won before: its score is kept in the local player's file.
    scores::LocalPlayer& player = *game.game().localPlayers.getCurrentLocalPlayer();
    player.addScore(std::make_unique<scores::ScenarioScore>(CROSSING_STATE, 0, 120, 2000, 1, true, 1));
    const std::string scoresBefore = testsupport::readFile(scores::LocalPlayer::filePath());
    ASSERT_FALSE(scoresBefore.empty());

    testsupport::LogLines log;
    open(menu);
    tapControl(menu, "scenarioButton2");
    frame();
    ASSERT_TRUE(windows->isWindowOpen("choose-difficulty-level"));
    tapControl("choose-difficulty-level", "standardButton");
    frame();
    tapControl("scenario-briefing", "playButton");
    frame();
    frame();
    EXPECT_EQ(game.game().session.world(), nullptr);
    ASSERT_TRUE(windows->isWindowOpen("message"));
    EXPECT_EQ(textOf("message", "windowText"),
              "The scenario could not be started: its files are missing or damaged.");
    EXPECT_FALSE(log.warnings().empty());
    EXPECT_EQ(testsupport::readFile(scores::LocalPlayer::filePath()), scoresBefore);
    EXPECT_NE(player.findScenarioScores(CROSSING_STATE), nullptr);
    picture(std::string("campaign-next-battle-") + (c.remove ? "missing" : "damaged"));

    // The message closes; the campaign's first battle still starts from the campaign's window.
    tapControl("message", "okButton");
    frame();
    EXPECT_FALSE(windows->isWindowOpen("message"));
    if (!windows->isWindowOpen(menu))
    {
      open(menu);
    }
    ASSERT_TRUE(game.beginThrough(
        [&]
        {
          tapControl(menu, "scenarioButton1");
          frame();
          tapControl("choose-difficulty-level", "standardButton");
          frame();
          tapControl("scenario-briefing", "playButton");
          frame();
          return game.game().session.world() != nullptr;
        },
        DIE));
    EXPECT_EQ(game.game().session.gamePath(), CROSSING_STATE);
    EXPECT_EQ(game.game().session.campaignUid(), "danube");
    commands->removeOwner(this);
    std::filesystem::remove_all(village);
    std::filesystem::copy(std::string(TARVEL_BUNDLE_DIR) + "/data/scenarios/campaign-danube/village", village,
                          std::filesystem::copy_options::recursive);
  }
}

} // namespace

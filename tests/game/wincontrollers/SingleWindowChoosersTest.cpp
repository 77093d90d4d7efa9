// The single-window choosers as a player meets them, driven by clicks through the platform layer in
// the frame loop. A mod of the test's own holds what the choosers expect: packs whose scenarios lie in
// the numbered folders "001" to "006" (one of them passed over when paging, one short of scenarios)
// and campaigns numbered "1" to "8" (or "1" to "7"). The bundled mod, whose packs use named folders
// and whose campaign is not numbered, shows what the choosers make of data they cannot use.
#include "game/armies/ArmySession.h"
#include "game/core/SavedGames.h"
#include "game/shell/Session.h"
#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/ScenarioPackList.h"
#include "game/wincontrollers/CampaignMenuController.h"
#include "game/wincontrollers/ChooseDifficultyController.h"
#include "game/wincontrollers/SingleWindowChooseCampaignController.h"
#include "game/wincontrollers/SingleWindowChooseScenarioController.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <filesystem>

namespace
{

using battletest::ComputerBattle;
using battletest::DIE;
using wincontrollers::SingleWindowChooseCampaignController;
using wincontrollers::SingleWindowChooseScenarioController;

const std::string SCENARIOS = "choose-scenario";
const std::string CAMPAIGNS = "choose-campaign";
const std::string BUNDLE = std::string(TARVEL_BUNDLE_DIR) + "/";

bool logged(const testsupport::LogLines& log, const std::string& text)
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

class SingleWindowChoosersTest : public wincontrollerstest::GameWindowsRig
{
protected:
  SingleWindowChooseScenarioController* scenarioChooser()
  {
    return dynamic_cast<SingleWindowChooseScenarioController*>(windows->findController(SCENARIOS));
  }
  SingleWindowChooseCampaignController* campaignChooser()
  {
    return dynamic_cast<SingleWindowChooseCampaignController*>(windows->findController(CAMPAIGNS));
  }
  bool highlighted(const std::string& window, const std::string& name)
  {
    auto* widget = dynamic_cast<engine::ui::Widget*>(control(window, name));
    return widget != nullptr && widget->readHighlighted();
  }
  std::string captionOf(const std::string& window, const std::string& name)
  {
    auto* button = dynamic_cast<engine::ui::Button*>(control(window, name));
    return button != nullptr ? button->currentCaption() : "<no button " + name + ">";
  }
};

// The bundled mod with packs and campaigns of the test's own written over it.
class NumberedModTest : public SingleWindowChoosersTest
{
protected:
  void SetUp() override
  {
    rapidjson::Document mod;
    mod.Parse(testsupport::readFile(BUNDLE + "data/mod.json").c_str());
    ASSERT_TRUE(mod.IsObject());
    auto& a = mod.GetAllocator();

    // The numbered scenarios are the ridge skirmish under titles of their own.
    const std::string ridge =
        testsupport::readFile(BUNDLE + "data/scenarios/pack-skirmishes/ridge/state.json");
    const auto writeScenario = [&](const std::string& folder, const std::string& title)
    {
      std::string state = ridge;
      const std::string from = "\"Skirmish on the Ridge\"";
      state.replace(state.find(from), from.size(), "\"" + title + "\"");
      const std::string dir = "data/scenarios/" + folder + "/";
      std::filesystem::create_directories(overlay.path(dir));
      testsupport::writeFile(overlay.path(dir + "state.json"), state);
      for (const char* file : {"world.json", "scenario.script"})
      {
        std::filesystem::copy_file(BUNDLE + "data/scenarios/pack-skirmishes/ridge/" + file,
                                   overlay.path(dir + file));
      }
    };
    rapidjson::Value packs(rapidjson::kArrayType);
    const auto addPack = [&](const std::string& dir, const std::string& uid, const std::string& title,
                             int count, bool passedOver)
    {
      rapidjson::Value pack(rapidjson::kObjectType);
      pack.AddMember("dir", rapidjson::Value(("scenarios/" + dir + "/").c_str(), a), a);
      pack.AddMember("uid", rapidjson::Value(uid.c_str(), a), a);
      pack.AddMember("title", rapidjson::Value(title.c_str(), a), a);
      if (passedOver)
      {
        pack.AddMember("so", 1, a);
      }
      rapidjson::Value list(rapidjson::kArrayType);
      for (int k = 1; k <= count; ++k)
      {
        const std::string number = std::string(k < 10 ? "00" : "0") + std::to_string(k);
        writeScenario(dir + "/" + number, title + " " + std::to_string(k));
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember("state", rapidjson::Value((number + "/state").c_str(), a), a);
        entry.AddMember("humanside", 0, a);
        list.PushBack(entry, a);
      }
      pack.AddMember("scenarios", list, a);
      packs.PushBack(pack, a);
    };
    addPack("pack-numbered", "numbered", "Numbered Battles", 6, false);
    addPack("pack-hidden", "hidden", "Hidden Battles", 1, true);
    addPack("pack-short", "short", "Short Pack", 2, false);
    // The bundle's own pack, whose scenarios are in named folders.
    rapidjson::Value bundled(mod["scenariopacks"][0], a);
    packs.PushBack(bundled, a);
    mod["scenariopacks"] = packs;
    mod["usesCombinedNewGameWindow"] = false;

    // Campaign "1" is the Danube campaign offering a support force; the others share its battles.
    rapidjson::Value campaigns(rapidjson::kArrayType);
    for (int n = 1; n <= campaignCount(); ++n)
    {
      rapidjson::Value campaign(mod["campaigns"][0], a);
      campaign["uid"].SetString(std::to_string(n).c_str(), a);
      campaign["title"].SetString(("March " + std::to_string(n)).c_str(), a);
      campaign["desc"].SetString(("The story of campaign " + std::to_string(n) + ".").c_str(), a);
      if (n == 1)
      {
        rapidjson::Value forces(rapidjson::kArrayType);
        forces.PushBack("danube-core", a);
        campaign["scenarios"][0].AddMember("optionalForces", forces, a);
      }
      else
      {
        campaign["window"].SetString(("campaign-menu-" + std::to_string(n)).c_str(), a);
      }
      campaigns.PushBack(campaign, a);
    }
    mod["campaigns"] = campaigns;

    rapidjson::StringBuffer text;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(text);
    mod.Accept(writer);
    testsupport::writeFile(overlay.path("data/mod.json"), text.GetString());
    SingleWindowChoosersTest::SetUp();
  }
  std::vector<std::string> searchFolders() const override
  {
    std::vector<std::string> folders = SingleWindowChoosersTest::searchFolders();
    folders.insert(folders.begin(), overlay.path());
    return folders;
  }
  virtual int campaignCount() const { return 8; }

  testsupport::TempFolder overlay{"numbered-mod"};
};

class SevenCampaignsTest : public NumberedModTest
{
protected:
  int campaignCount() const override { return 7; }
};

// Paging through the packs, scenario 3 chosen by a click and played: the difficulty window opens on
// that scenario, and the battle started from it is that scenario.
TEST_F(NumberedModTest, PacksArePagedAndTheChosenScenarioIsPlayed)
{
  ComputerBattle& game = newBattle();
  open(SCENARIOS);
  SingleWindowChooseScenarioController* chooser = scenarioChooser();
  ASSERT_NE(chooser, nullptr);
  // The first pack with its first scenario preselected.
  EXPECT_EQ(textOf(SCENARIOS, "textTitle"), "Numbered Battles");
  EXPECT_EQ(textOf(SCENARIOS, "textScenarioTitle"), "Numbered Battles 1");
  EXPECT_EQ(textOf(SCENARIOS, "textScenarioDesc"),
            "Clear the ridge, the high ground around the windmill, of enemy light troops.");
  EXPECT_EQ(textOf(SCENARIOS, "textFactionFriendly"), "France");
  EXPECT_EQ(textOf(SCENARIOS, "textFactionEnemy"), "Britain");
  EXPECT_TRUE(highlighted(SCENARIOS, "btnScenario1"));
  for (int k = 1; k <= 6; ++k)
  {
    EXPECT_EQ(textOf(SCENARIOS, "textBtn" + std::to_string(k)), "Numbered Battles " + std::to_string(k)) << k;
  }

  // Forward: the passed-over pack is skipped; the short pack has two scenarios.
  tapControl(SCENARIOS, "btnNextPack");
  frame();
  EXPECT_EQ(textOf(SCENARIOS, "textTitle"), "Short Pack");
  EXPECT_EQ(textOf(SCENARIOS, "textScenarioTitle"), "Short Pack 1");
  EXPECT_EQ(textOf(SCENARIOS, "textBtn2"), "Short Pack 2");
  EXPECT_EQ(textOf(SCENARIOS, "textBtn3"), "COMING SOON...");
  EXPECT_EQ(textOf(SCENARIOS, "textBtn6"), "COMING SOON...");
  picture("choose-scenario-short-pack");
  // Back past the passed-over pack to the first.
  tapControl(SCENARIOS, "btnPreviousPack");
  frame();
  EXPECT_EQ(textOf(SCENARIOS, "textTitle"), "Numbered Battles");
  ASSERT_NE(chooser->currentPack(), nullptr);
  EXPECT_EQ(chooser->currentPack()->uid(), "numbered");

  tapControl(SCENARIOS, "btnScenario3");
  frame();
  EXPECT_EQ(textOf(SCENARIOS, "textScenarioTitle"), "Numbered Battles 3");
  EXPECT_TRUE(highlighted(SCENARIOS, "btnScenario3"));
  EXPECT_FALSE(highlighted(SCENARIOS, "btnScenario1"));
  picture("choose-scenario");

  tapControl(SCENARIOS, "playButton");
  frame();
  ASSERT_TRUE(windows->isWindowOpen("choose-difficulty-level"));
  auto* difficulty = windows->findChooseDifficultyController("choose-difficulty-level");
  ASSERT_NE(difficulty, nullptr);
  EXPECT_EQ(difficulty->readScenarioPath(), "scenarios/pack-numbered/003/state.json");
  EXPECT_EQ(difficulty->readCampaign(), nullptr);

  tapControl("choose-difficulty-level", "standardButton");
  frame();
  ASSERT_TRUE(windows->isWindowOpen("scenario-briefing"));
  EXPECT_EQ(textOf("scenario-briefing", "titleLabel"), "Numbered Battles 3");
  ASSERT_TRUE(game.beginThrough(
      [&]
      {
        tapControl("scenario-briefing", "playButton");
        frame();
        return game.game().session.world() != nullptr;
      },
      DIE));
  EXPECT_EQ(game.game().session.gamePath(), "data/scenarios/pack-numbered/003/state.json");
}

// Paging stops at either end; a pack without numbered folders shows its title and no scenario, and
// nothing of the last pack's scenario stays on show or can be played.
TEST_F(NumberedModTest, PagingStopsAtTheEndsAndAPackOfNamedFoldersOffersNothing)
{
  newBattle();
  open(SCENARIOS);
  SingleWindowChooseScenarioController* chooser = scenarioChooser();
  ASSERT_NE(chooser, nullptr);
  const staticmodel::ScenarioPack* first = chooser->currentPack();
  commands->runText("previousScenarioPack();");
  frame();
  EXPECT_EQ(chooser->currentPack(), first);
  EXPECT_EQ(textOf(SCENARIOS, "textTitle"), "Numbered Battles");

  tapControl(SCENARIOS, "btnNextPack");
  frame();
  testsupport::LogLines log;
  tapControl(SCENARIOS, "btnNextPack");
  frame();
  EXPECT_EQ(textOf(SCENARIOS, "textTitle"), "Battles");
  EXPECT_TRUE(logged(log, "Scenario pack 'battles' has no scenario '001/state.json'"));
  EXPECT_EQ(chooser->selectedEntry(), nullptr);
  EXPECT_EQ(textOf(SCENARIOS, "textScenarioTitle"), "");
  EXPECT_EQ(textOf(SCENARIOS, "textBtn1"), "COMING SOON...");
  EXPECT_FALSE(highlighted(SCENARIOS, "btnScenario1"));
  picture("choose-scenario-named-folders");
  // Beyond the last pack: nothing changes.
  const staticmodel::ScenarioPack* last = chooser->currentPack();
  tapControl(SCENARIOS, "btnNextPack");
  frame();
  EXPECT_EQ(chooser->currentPack(), last);
  tapControl(SCENARIOS, "playButton");
  frame();
  EXPECT_FALSE(windows->isWindowOpen("choose-difficulty-level"));
}

// A scenario whose state file is missing, and arguments that do not name a numbered scenario, change
// nothing: the scenario shown stays shown and playable.
TEST_F(NumberedModTest, AMissingStateFileOrABadArgumentChangesNothing)
{
  newBattle();
  open(SCENARIOS);
  tapControl(SCENARIOS, "btnNextPack");
  frame();
  tapControl(SCENARIOS, "btnScenario2");
  frame();
  SingleWindowChooseScenarioController* chooser = scenarioChooser();
  ASSERT_NE(chooser, nullptr);
  const staticmodel::ScenarioPackEntry* chosen = chooser->selectedEntry();
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->state, "002/state");
  for (const char* argument : {"003/state.json", "../pack-numbered/001/state.json", "state.json", ""})
  {
    SCOPED_TRACE(argument);
    if (std::string(argument) == "003/state.json")
    {
      tapControl(SCENARIOS, "btnScenario3");
    }
    else
    {
      commands->runText("selectScenario(\"" + std::string(argument) + "\");");
    }
    frame();
    EXPECT_EQ(chooser->selectedEntry(), chosen);
    EXPECT_EQ(textOf(SCENARIOS, "textScenarioTitle"), "Short Pack 2");
    EXPECT_TRUE(highlighted(SCENARIOS, "btnScenario2"));
    EXPECT_FALSE(highlighted(SCENARIOS, "btnScenario3"));
  }
  tapControl(SCENARIOS, "playButton");
  frame();
  auto* difficulty = windows->findChooseDifficultyController("choose-difficulty-level");
  ASSERT_NE(difficulty, nullptr);
  EXPECT_EQ(difficulty->readScenarioPath(), "scenarios/pack-short/002/state.json");
}

// Eight campaigns: the first page, the second page with the seventh and eighth, a selection there by
// uid, paging beyond either end, and play going to the force chooser for a campaign without a kept
// army history.
TEST_F(NumberedModTest, CampaignsArePagedSixAtATimeAndPlayedThroughTheForceChooser)
{
  newBattle();
  open(CAMPAIGNS);
  SingleWindowChooseCampaignController* chooser = campaignChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(isShown(CAMPAIGNS, "btnListNext"));
  EXPECT_TRUE(isShown(CAMPAIGNS, "btnListPrev"));
  EXPECT_EQ(textOf(CAMPAIGNS, "textCampaignTitle"), "March 1");
  EXPECT_EQ(textOf(CAMPAIGNS, "textCampaignDesc"), "The story of campaign 1.");
  EXPECT_EQ(textOf(CAMPAIGNS, "textFactionFriendly"), "France");
  EXPECT_EQ(textOf(CAMPAIGNS, "textFactionEnemy"), "Britain");
  EXPECT_TRUE(highlighted(CAMPAIGNS, "btnCampaign1"));
  EXPECT_EQ(captionOf(CAMPAIGNS, "btnCampaign6"), "March 6");
  picture("choose-campaign");

  // Back from the first page: nothing.
  tapControl(CAMPAIGNS, "btnListPrev");
  frame();
  EXPECT_EQ(chooser->currentPage(), 0);

  tapControl(CAMPAIGNS, "btnListNext");
  frame();
  EXPECT_EQ(chooser->currentPage(), 1);
  EXPECT_EQ(captionOf(CAMPAIGNS, "btnCampaign1"), "March 7");
  EXPECT_EQ(captionOf(CAMPAIGNS, "btnCampaign2"), "March 8");
  for (int k = 3; k <= 6; ++k)
  {
    EXPECT_FALSE(isShown(CAMPAIGNS, "btnCampaign" + std::to_string(k))) << k;
  }
  EXPECT_EQ(textOf(CAMPAIGNS, "textCampaignTitle"), "March 7");
  tapControl(CAMPAIGNS, "btnCampaign2");
  frame();
  EXPECT_EQ(textOf(CAMPAIGNS, "textCampaignTitle"), "March 8");
  EXPECT_TRUE(highlighted(CAMPAIGNS, "btnCampaign2"));
  EXPECT_FALSE(highlighted(CAMPAIGNS, "btnCampaign1"));
  picture("choose-campaign-page-2");
  // Beyond the end: the page stays; a button past the campaigns selects nothing, so play does nothing.
  tapControl(CAMPAIGNS, "btnListNext");
  frame();
  EXPECT_EQ(chooser->currentPage(), 1);
  {
    testsupport::LogLines log;
    commands->runText("selectCampaign(\"3\");");
    EXPECT_TRUE(log.warned("No campaign with unique identifier '9'"));
    EXPECT_EQ(chooser->selectedCampaign(), nullptr);
    commands->runText("playCampaign();");
    frame();
    EXPECT_TRUE(windows->isWindowOpen(CAMPAIGNS));
    EXPECT_FALSE(windows->isWindowOpen("choose-campaign-force"));
  }
  tapControl(CAMPAIGNS, "btnListPrev");
  frame();
  EXPECT_EQ(chooser->currentPage(), 0);
  EXPECT_EQ(captionOf(CAMPAIGNS, "btnCampaign3"), "March 3");
  EXPECT_TRUE(isShown(CAMPAIGNS, "btnCampaign6"));
  EXPECT_EQ(textOf(CAMPAIGNS, "textCampaignTitle"), "March 1");

  // Campaign 2 has no optional forces: play goes to the force chooser with its first battle.
  tapControl(CAMPAIGNS, "btnCampaign2");
  frame();
  tapControl(CAMPAIGNS, "playButton");
  frame();
  ASSERT_TRUE(windows->isWindowOpen("choose-campaign-force"));
  EXPECT_FALSE(windows->isWindowOpen(CAMPAIGNS));
  EXPECT_EQ(textOf("choose-campaign-force", "textCampaignTitle"), "March 2");
}

// A campaign with optional forces whose army history was kept resumes in its own window with that
// history; without the history file it starts with the force chooser.
TEST_F(NumberedModTest, ACampaignWithAKeptHistoryResumesInItsOwnWindow)
{
  const std::string history = "numbered-history.json";
  config->setString("armies-recent-saves", history + ":scenarios/campaign-danube/");
  ComputerBattle& game = newBattle();
  ASSERT_EQ(game.game().armySession.recentSaveForCampaign(*game.game().mod.campaigns().findByUid("1")),
            history);

  // No history file yet: the force chooser.
  open(CAMPAIGNS);
  tapControl(CAMPAIGNS, "playButton");
  frame();
  ASSERT_TRUE(windows->isWindowOpen("choose-campaign-force"));
  EXPECT_EQ(textOf("choose-campaign-force", "textCampaignTitle"), "March 1");
  windows->closeAllWindows();
  frame();

  testsupport::writeFile(core::campaignHistoryPath(history),
                         R"({"h":{"data/scenarios/campaign-danube/crossing/state.json":[]}})");
  open(CAMPAIGNS);
  tapControl(CAMPAIGNS, "playButton");
  frame();
  ASSERT_TRUE(windows->isWindowOpen("campaign-menu-danube"));
  EXPECT_FALSE(windows->isWindowOpen("choose-campaign-force"));
  auto* menu =
      dynamic_cast<wincontrollers::CampaignMenuController*>(windows->findController("campaign-menu-danube"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->readHistoryFileName(), history);
  EXPECT_EQ(game.game().armySession.historyName(), history);
}

// With seven campaigns the paging buttons hide and the paging commands are not there.
TEST_F(SevenCampaignsTest, SevenCampaignsFitOnePage)
{
  newBattle();
  open(CAMPAIGNS);
  SingleWindowChooseCampaignController* chooser = campaignChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_FALSE(isShown(CAMPAIGNS, "btnListNext"));
  EXPECT_FALSE(isShown(CAMPAIGNS, "btnListPrev"));
  EXPECT_TRUE(commands->completions("nextCampaignList").empty());
  EXPECT_TRUE(commands->completions("previousCampaignList").empty());
  commands->runText("nextCampaignList();");
  EXPECT_EQ(chooser->currentPage(), 0);
  EXPECT_EQ(captionOf(CAMPAIGNS, "btnCampaign6"), "March 6");
}

// The score screen of a won stand-alone battle continues to the scenario chooser on the pack of the
// battle just played, where the mod does not use the combined new-game window.
TEST_F(NumberedModTest, TheScoreScreenReturnsToThePackOfTheBattle)
{
  ComputerBattle& game = newBattle();
  state::StartSetup setup;
  setup.aiSides = {1};
  setup.aiDifficulties = {{0, 1}, {1, 1}};
  ASSERT_TRUE(game.start("data/scenarios/pack-short/002/state.json", DIE, setup));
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
  EXPECT_FALSE(windows->isWindowOpen("score-screen-victory"));
  ASSERT_TRUE(windows->isWindowOpen(SCENARIOS));
  SingleWindowChooseScenarioController* chooser = scenarioChooser();
  ASSERT_NE(chooser, nullptr);
  ASSERT_NE(chooser->currentPack(), nullptr);
  EXPECT_EQ(chooser->currentPack()->uid(), "short");
  EXPECT_EQ(textOf(SCENARIOS, "textTitle"), "Short Pack");
  EXPECT_EQ(textOf(SCENARIOS, "textScenarioTitle"), "Short Pack 1");
  // A null pack changes nothing.
  chooser->showPack(nullptr);
  EXPECT_EQ(textOf(SCENARIOS, "textTitle"), "Short Pack");
}

// The bundled mod: its packs use named folders and its campaign is not numbered. The scenario chooser
// shows the pack's title and offers nothing; the campaign chooser shows no campaign; nothing crashes.
TEST_F(SingleWindowChoosersTest, TheBundledDataShowsPackTitlesAndNoNumberedChoice)
{
  newBattle();
  testsupport::LogLines log;
  open(SCENARIOS);
  SingleWindowChooseScenarioController* scenarios = scenarioChooser();
  ASSERT_NE(scenarios, nullptr);
  EXPECT_EQ(textOf(SCENARIOS, "textTitle"), "Battles");
  EXPECT_EQ(scenarios->selectedEntry(), nullptr);
  EXPECT_TRUE(logged(log, "Scenario pack 'battles' has no scenario '001/state.json'"));
  tapControl(SCENARIOS, "btnNextPack");
  frame();
  EXPECT_EQ(textOf(SCENARIOS, "textTitle"), "Battles");
  tapControl(SCENARIOS, "playButton");
  frame();
  EXPECT_FALSE(windows->isWindowOpen("choose-difficulty-level"));
  picture("choose-scenario-bundled");

  open(CAMPAIGNS);
  SingleWindowChooseCampaignController* campaigns = campaignChooser();
  ASSERT_NE(campaigns, nullptr);
  EXPECT_EQ(campaigns->selectedCampaign(), nullptr);
  EXPECT_FALSE(isShown(CAMPAIGNS, "btnCampaign1"));
  EXPECT_FALSE(isShown(CAMPAIGNS, "btnListNext"));
  commands->runText("playCampaign();");
  frame();
  EXPECT_TRUE(windows->isWindowOpen(CAMPAIGNS));
  EXPECT_FALSE(windows->isWindowOpen("choose-campaign-force"));
}

} // namespace

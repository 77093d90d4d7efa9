// The windows between a chosen scenario and a running game (difficulty, briefing) and the window
// that greets a won campaign, driven as the player meets them: opened through the window manager in a
// frame loop, their buttons and boxes tapped through the platform's scripted touches, over battles on
// the composition root.
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ListView.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/net/Challenge.h"
#include "game/scores/LocalPlayerCollection.h"
#include "game/scores/ScenarioScore.h"
#include "game/shell/Session.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/CampaignList.h"
#include "game/wincontrollers/CampaignVictoryController.h"
#include "game/wincontrollers/ChooseDifficultyController.h"
#include "game/wincontrollers/ScenarioBriefingController.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/support/LogLines.h"
#include "tests/support/RecordingClient.h"

#include <gtest/gtest.h>

namespace
{

using battletest::ComputerBattle;
using battletest::DIE;

const std::string RIDGE = "scenarios/pack-skirmishes/ridge/state.json";
const std::string CROSSING = "scenarios/campaign-danube/crossing/state.json";
const std::string VILLAGE = "scenarios/campaign-danube/village/state.json";

class StartingGameWindowsTest : public wincontrollerstest::GameWindowsRig
{
protected:
  wincontrollers::ChooseDifficultyController*
  openDifficulty(const std::string& window, const std::string& path, const staticmodel::Campaign* campaign)
  {
    windows->showWindow(window);
    frame();
    wincontrollers::ChooseDifficultyController* difficulty = windows->findChooseDifficultyController(window);
    if (difficulty != nullptr)
    {
      difficulty->setScenario(path, campaign);
      frame();
    }
    return difficulty;
  }
  bool isTicked(const std::string& window, const std::string& name)
  {
    auto* box = dynamic_cast<engine::ui::CheckBox*>(control(window, name));
    return box != nullptr && box->isTicked();
  }
  const staticmodel::Campaign* danube() { return battle->game().mod.campaigns().findByUid("danube"); }
  scores::LocalPlayer& player() { return *battle->game().localPlayers.getCurrentLocalPlayer(); }
  void addScore(const std::string& path, uint32_t side, int32_t points, bool againstComputer,
                int32_t difficulty)
  {
    player().addScore(std::make_unique<scores::ScenarioScore>("data/" + path, side, points, 2000, 1,
                                                              againstComputer, difficulty));
  }
  uint32_t difficultyOfSide(uint32_t side)
  {
    const auto* component = static_cast<const components::SideComponent*>(
        battle->game().store.getComponent(side, components::Side));
    return component != nullptr ? component->aiDifficulty : 99;
  }
};

// The route of a stand-alone scenario: hard difficulty and no loss smoothing chosen, the briefing read,
// play pressed; the started game has the computer on the scenario's own computer side at that level.
TEST_F(StartingGameWindowsTest, TheChosenDifficultyAndLossSmoothingReachTheStartedGameThroughTheBriefing)
{
  ComputerBattle& game = newBattle();
  ASSERT_NE(openDifficulty("choose-difficulty-level", RIDGE, nullptr), nullptr);
  EXPECT_EQ(textOf("choose-difficulty-level", "alreadyCompletedText"), "");
  EXPECT_FALSE(isTicked("choose-difficulty-level", "check-disable-loss-smoothing"));
  tapControl("choose-difficulty-level", "check-disable-loss-smoothing");
  EXPECT_TRUE(isTicked("choose-difficulty-level", "check-disable-loss-smoothing"));
  picture("choose-difficulty-level");

  tapControl("choose-difficulty-level", "hardButton");
  frame();
  ASSERT_TRUE(windows->isWindowOpen("scenario-briefing"));
  EXPECT_TRUE(config->getBool("disable-loss-smoothing"));
  EXPECT_EQ(textOf("scenario-briefing", "titleLabel"), "Skirmish on the Ridge");
  // The player takes side 0, the side the computer does not play, and reads its description.
  EXPECT_EQ(textOf("scenario-briefing", "descriptionLabel"),
            "Clear the ridge, the high ground around the windmill, of enemy light troops.");
  picture("scenario-briefing");

  ASSERT_TRUE(game.beginThrough(
      [&]
      {
        tapControl("scenario-briefing", "playButton");
        frame();
        return game.game().session.world() != nullptr;
      },
      DIE));
  EXPECT_FALSE(windows->isWindowOpen("scenario-briefing"));
  EXPECT_EQ(game.game().session.gamePath(), "data/" + RIDGE);
  EXPECT_EQ(game.game().session.campaignUid(), "");
  EXPECT_TRUE(game.game().players.isAISide(1));
  EXPECT_FALSE(game.game().players.isAISide(0));
  EXPECT_EQ(difficultyOfSide(1), 2u);
  ASSERT_NE(game.counter(), nullptr);
  EXPECT_TRUE(game.counter()->disableLossSmoothing);
}

// A briefing opened for an online challenge starts the challenge as a network game: its id, the two
// players on their sides and neither side played by the computer, although the scenario gives side 1
// to the computer. The briefing keeps its own copy of the players: the challenge record may go first.
TEST_F(StartingGameWindowsTest, ABriefingForAnOnlineChallengeStartsANetworkGame)
{
  ComputerBattle& game = newBattle();
  ASSERT_NE(openDifficulty("choose-difficulty-level", RIDGE, nullptr), nullptr);
  tapControl("choose-difficulty-level", "hardButton");
  frame();
  wincontrollers::ScenarioBriefingController* briefing =
      windows->findScenarioBriefingController("scenario-briefing");
  ASSERT_NE(briefing, nullptr);
  rapidjson::Document record;
  record.Parse(R"({"id": "c7", "scenarioPath": "scenarios/pack-skirmishes/ridge/state.json", "sideCount": 2,
                   "challengerSideIndex": 1, "phasingSideIndex": 0, "participants": [
                   {"userName": "ann", "sideIndex": 0}, {"userName": "bob", "sideIndex": 1}]})");
  auto challenge = std::make_unique<net::Challenge>();
  ASSERT_TRUE(challenge->read(record, game.game().mod.campaigns()));
  ASSERT_EQ(challenge->userNameOfSide(1), "bob");
  briefing->setChallenge(challenge.get());
  challenge.reset();

  ASSERT_TRUE(game.beginThrough(
      [&]
      {
        tapControl("scenario-briefing", "playButton");
        frame();
        return game.game().session.world() != nullptr;
      },
      DIE));
  const core::PlayerManager& players = game.game().players;
  EXPECT_TRUE(players.isNetworkGame());
  EXPECT_EQ(players.netInstanceId(), "c7");
  EXPECT_FALSE(players.isAISide(0));
  EXPECT_FALSE(players.isAISide(1));
}

// Each player of an online challenge is briefed with their own side, as the lobby opens the briefing
// for it: in the orchard, whose file gives France to the computer, ann (France) reads France's mission
// and bob (Britain) Britain's. Nobody of the challenge logged in here: the scenario's own player's.
class OnlineBriefingTest : public StartingGameWindowsTest
{
protected:
  // The battle's game knows its user through a client that logs in without a server.
  std::unique_ptr<battletest::ComputerBattle>
  makeBattle(const std::function<std::unique_ptr<menuui::WindowManager>(
                 const staticmodel::Mod&, scripting::CommandManager&, const scripting::QueryManager&,
                 scripting::Timer&)>& makeWindows) override
  {
    return std::make_unique<battletest::ComputerBattle>(*config, &client, std::nullopt, makeWindows);
  }

  testsupport::RecordingClient client;
};

TEST_F(OnlineBriefingTest, EachPlayerOfAnOnlineChallengeIsBriefedWithTheirOwnSide)
{
  struct Case
  {
    const char* user;
    const char* description;
  };
  for (const Case& c : {Case{"ann", "Storm the orchard before the reserves arrive."},
                        Case{"bob", "Hold the orchard against the assault."},
                        Case{"", "Hold the orchard against the assault."}})
  {
    SCOPED_TRACE(std::string("logged in as '") + c.user + "'");
    ComputerBattle& game = newBattle();
    client.logIn(c.user);
    rapidjson::Document record;
    record.Parse(R"({"id": "c8", "scenarioPath": "scenarios/pack-skirmishes/orchard/state.json",
                     "sideCount": 2, "challengerSideIndex": 0, "phasingSideIndex": 0, "participants": [
                     {"userName": "ann", "sideIndex": 0}, {"userName": "bob", "sideIndex": 1}]})");
    net::Challenge challenge;
    ASSERT_TRUE(challenge.read(record, game.game().mod.campaigns()));
    open("scenario-briefing");
    wincontrollers::ScenarioBriefingController* briefing =
        windows->findScenarioBriefingController("scenario-briefing");
    ASSERT_NE(briefing, nullptr);
    briefing->setChallenge(&challenge);
    briefing->setScenario(challenge.scenarioPath(), nullptr, 1, false);
    frame();
    EXPECT_EQ(textOf("scenario-briefing", "titleLabel"), "The Orchard");
    EXPECT_EQ(textOf("scenario-briefing", "descriptionLabel"), c.description);
    picture(std::string("online-briefing-") + (*c.user != '\0' ? c.user : "nobody"));
  }
}

// In a campaign the entry's human side decides: every other side goes to the computer at the chosen
// level, and the game starts under the campaign's uid.
TEST_F(StartingGameWindowsTest, ACampaignScenarioShowsItsEarlierScoreAndStartsUnderTheCampaign)
{
  ComputerBattle& game = newBattle();
  addScore(CROSSING, 0, 1500, true, 2);
  addScore(VILLAGE, 1, 900, true, 1);
  addScore(VILLAGE, 0, 700, false, 1);
  ASSERT_NE(openDifficulty("choose-difficulty-level", VILLAGE, danube()), nullptr);
  // A record of the scenario without a score of its human side against the computer shows nothing.
  EXPECT_EQ(textOf("choose-difficulty-level", "alreadyCompletedText"), "");
  windows->closeAllWindows();
  frame();
  ASSERT_NE(openDifficulty("choose-difficulty-level", CROSSING, danube()), nullptr);
  EXPECT_EQ(textOf("choose-difficulty-level", "alreadyCompletedText"),
            "Already completed: Hard\nScore: 1500");
  picture("choose-difficulty-level-completed");

  {
    testsupport::LogLines log;
    commands->runText("chooseDifficulty(3);");
    frame();
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"Invalid difficulty index 3"});
    EXPECT_FALSE(windows->isWindowOpen("scenario-briefing"));
  }
  tapControl("choose-difficulty-level", "casualButton");
  frame();
  ASSERT_TRUE(windows->isWindowOpen("scenario-briefing"));
  EXPECT_FALSE(config->getBool("disable-loss-smoothing"));
  ASSERT_TRUE(game.beginThrough(
      [&]
      {
        tapControl("scenario-briefing", "playButton");
        frame();
        return game.game().session.world() != nullptr;
      },
      DIE));
  EXPECT_EQ(game.game().session.campaignUid(), "danube");
  EXPECT_EQ(game.game().session.gamePath(), "data/" + CROSSING);
  EXPECT_TRUE(game.game().players.isAISide(1));
  EXPECT_FALSE(game.game().players.isAISide(0));
  EXPECT_EQ(difficultyOfSide(1), 0u);
  EXPECT_FALSE(game.counter()->disableLossSmoothing);
}

// The force lists travel difficulty window -> briefing by transfer; a player who backs out of the
// briefing finds them in the army-builder difficulty window again, ready to be handed on once more.
TEST_F(StartingGameWindowsTest, BackingOutOfTheBriefingGivesTheForcesBackToTheArmyBuilderDifficultyWindow)
{
  newBattle();
  const std::string window = "choose-difficulty-level-army-builder";
  wincontrollers::ChooseDifficultyController* difficulty = openDifficulty(window, RIDGE, nullptr);
  ASSERT_NE(difficulty, nullptr);
  difficulty->setForces(std::make_unique<armies::ForceList>(), std::make_unique<armies::ForceList>(),
                        "history");
  ASSERT_TRUE(difficulty->holdsForces());

  tapControl(window, "standardButton");
  frame();
  ASSERT_TRUE(windows->isWindowOpen("scenario-briefing"));
  EXPECT_FALSE(difficulty->holdsForces());
  tapControl("scenario-briefing", "backButton");
  frame();
  frame();
  ASSERT_FALSE(windows->isWindowOpen("scenario-briefing"));
  ASSERT_EQ(windows->findChooseDifficultyController(window), difficulty);
  EXPECT_TRUE(difficulty->holdsForces());

  tapControl(window, "standardButton");
  frame();
  EXPECT_FALSE(difficulty->holdsForces());
}

// A scenario whose file is missing: the briefing shows nothing, play fails in the game flow, and the
// player is back at the start menu, told so, with no game loaded.
TEST_F(StartingGameWindowsTest, AMissingScenarioFailsToStartAndLeadsBackToTheStartMenu)
{
  ComputerBattle& game = newBattle();
  testsupport::LogLines log;
  ASSERT_NE(openDifficulty("choose-difficulty-level", "scenarios/pack-skirmishes/gone/state.json", nullptr),
            nullptr);
  tapControl("choose-difficulty-level", "standardButton");
  frame();
  ASSERT_TRUE(windows->isWindowOpen("scenario-briefing"));
  EXPECT_EQ(textOf("scenario-briefing", "titleLabel"), "");
  tapControl("scenario-briefing", "playButton");
  frame();
  frame();
  EXPECT_EQ(game.game().session.world(), nullptr);
  EXPECT_FALSE(windows->isWindowOpen("scenario-briefing"));
  EXPECT_TRUE(windows->isWindowOpen("start-menu"));
  ASSERT_TRUE(windows->isWindowOpen("message"));
  EXPECT_EQ(textOf("message", "windowText"),
            "The scenario could not be started: its files are missing or damaged.");
  EXPECT_FALSE(log.warnings().empty() && log.errors().empty());
  picture("scenario-not-started");
}

// The single-screen route: a scenario of the first pack, the second side, Casual and no loss smoothing
// chosen with the mouse; play starts the game with exactly those choices.
TEST_F(StartingGameWindowsTest, TheNewGameWindowStartsTheChosenScenarioSideDifficultyAndLossSmoothing)
{
  ComputerBattle& game = newBattle();
  open("new-game");
  // The first pack's first scenario is chosen at once, with side 0 and Standard.
  EXPECT_EQ(textOf("new-game", "missionTitle"), "Skirmish on the Ridge");
  EXPECT_TRUE(isTicked("new-game", "check-side-0"));
  EXPECT_TRUE(isTicked("new-game", "check-standard-ai"));
  EXPECT_EQ(textOf("new-game", "label-side-0"), "France");
  EXPECT_EQ(textOf("new-game", "label-side-1"), "Britain");

  auto* list = dynamic_cast<engine::ui::ListView*>(control("new-game", "scenarioList"));
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->itemAt(1), nullptr);
  const engine::Extent2F rowSize = list->itemAt(1)->readContentExtent();
  const engine::Vector2F row =
      list->itemAt(1)->mapLocalToWorld(engine::Vector2F(rowSize.width / 2, rowSize.height / 2));
  tapAt(row.x, row.y);
  EXPECT_EQ(textOf("new-game", "missionTitle"), "The Orchard");
  EXPECT_EQ(textOf("new-game", "missionDescription"), "Storm the orchard before the reserves arrive.");
  // A check box runs its command a frame after the tap (the frame timers tick without a speed
  // controller here).
  for (const char* box : {"check-side-1", "check-casual-ai", "check-pro-mode"})
  {
    tapControl("new-game", box);
    timer->tickFrame();
    frame();
  }
  // The mission read is that of the side chosen.
  EXPECT_EQ(textOf("new-game", "missionDescription"), "Hold the orchard against the assault.");
  EXPECT_FALSE(isTicked("new-game", "check-side-0"));
  EXPECT_TRUE(isTicked("new-game", "check-side-1"));
  EXPECT_TRUE(isTicked("new-game", "check-casual-ai"));
  EXPECT_FALSE(isTicked("new-game", "check-standard-ai"));
  EXPECT_TRUE(isTicked("new-game", "check-pro-mode"));
  // The orchard lets the player's side move first: the mark follows the side chosen.
  EXPECT_FALSE(isShown("new-game", "label-plays-first-0"));
  EXPECT_TRUE(isShown("new-game", "label-plays-first-1"));
  // The selected row's band lies on the list's inset, not beside it.
  const auto boxOf = [&](const char* name)
  {
    engine::Node* node = control("new-game", name);
    const engine::Vector2F low = node->mapLocalToWorld(engine::Vector2F(0.0f, 0.0f));
    const engine::Extent2F size = node->readContentExtent();
    return std::pair<float, float>(low.x, low.x + size.width);
  };
  const auto band = boxOf("selectedHighlight");
  const auto inset = boxOf("listBackground");
  EXPECT_GE(band.first, inset.first - 1.0f);
  EXPECT_LE(band.second, inset.second + 1.0f);
  picture("new-game");

  ASSERT_TRUE(game.beginThrough(
      [&]
      {
        tapControl("new-game", "playButton");
        frame();
        return game.game().session.world() != nullptr;
      },
      DIE));
  EXPECT_FALSE(windows->isWindowOpen("new-game"));
  EXPECT_EQ(game.game().session.gamePath(), "data/scenarios/pack-skirmishes/orchard/state.json");
  EXPECT_TRUE(game.game().players.isAISide(0));
  EXPECT_FALSE(game.game().players.isAISide(1));
  EXPECT_EQ(difficultyOfSide(0), 0u);
  EXPECT_TRUE(game.counter()->disableLossSmoothing);
  // The side marked as moving first is the one whose turn the battle opens with.
  EXPECT_EQ(game.counter()->phasingSide, 1u);
}

wincontrollers::CampaignVictoryController* victoryOf(menuui::WindowManager& windows)
{
  return dynamic_cast<wincontrollers::CampaignVictoryController*>(windows.findController("campaign-victory"));
}

// The total counts each scenario's own side against the computer only; continue leads to the
// campaign's next window.
TEST_F(StartingGameWindowsTest, TheVictoryWindowTotalsTheCampaignAndLeadsToItsNextWindow)
{
  newBattle();
  addScore(CROSSING, 0, 1200, true, 1);
  addScore(VILLAGE, 0, 800, true, 2);
  addScore(VILLAGE, 1, 5000, true, 2);
  addScore(CROSSING, 0, 3000, false, 2);
  open("campaign-victory");
  wincontrollers::CampaignVictoryController* victory = victoryOf(*windows);
  ASSERT_NE(victory, nullptr);
  testsupport::LogLines log;
  victory->setCampaign(danube());
  frame();
  EXPECT_EQ(textOf("campaign-victory", "scoreLabel"), "Campaign score of 2000 points!");
  EXPECT_EQ(textOf("campaign-victory", "campaignNameLabel"), "On the Danube completed!");
  EXPECT_TRUE(log.warnings().empty());
  picture("campaign-victory");

  tapControl("campaign-victory", "continueButton");
  frame();
  EXPECT_FALSE(windows->isWindowOpen("campaign-victory"));
  EXPECT_TRUE(windows->isWindowOpen("start-menu"));
  EXPECT_EQ(windows->openWindowCount(), 1u);
}

TEST_F(StartingGameWindowsTest, AVictoryWindowWithoutACampaignWarnsAndOpensTheStartMenu)
{
  newBattle();
  open("campaign-victory");
  testsupport::LogLines log;
  tapControl("campaign-victory", "continueButton");
  frame();
  EXPECT_TRUE(log.warned("CampaignVictoryController: missing campaign"));
  EXPECT_TRUE(windows->isWindowOpen("start-menu"));
}

} // namespace

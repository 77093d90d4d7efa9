// The way out of a finished battle, as the player meets it: the objectives window at the end of a game
// won, drawn or lost (forced by the scenario commands), its continue button, and the score screen
// with each side's points as the battle report counts them and the local scores as they were kept.
#include "game/components/ObjectiveComponent.h"
#include "game/scores/BattleReport.h"
#include "game/scores/LocalPlayerCollection.h"
#include "game/shell/Session.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/utils/KeyDescriptions.h"
#include "game/wincontrollers/ScoreScreenController.h"
#include "platform/uikit/KeyInput.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

using battletest::ComputerBattle;
using battletest::DIE;

// The orchard: the computer plays side 0, the player holds the wall with side 1.
const std::string ORCHARD = "data/scenarios/pack-skirmishes/orchard/state.json";

std::string sideScore(const scores::SideResult& side)
{
  char text[128];
  std::snprintf(text, sizeof text, "%s Score: %.0f", side.sideStatistics().sideSpec->displayName().c_str(),
                static_cast<double>(side.points()));
  return text;
}

class EndingGameWindowsTest : public wincontrollerstest::GameWindowsRig
{
protected:
  // The orchard started with the computer on side 0 at Standard, and ended by the scenario command.
  ComputerBattle& finishedOrchard(const std::string& ending)
  {
    ComputerBattle& game = newBattle();
    state::StartSetup setup;
    setup.aiSides = {0};
    setup.aiDifficulties = {{0, 1}, {1, 0}};
    EXPECT_TRUE(game.start(ORCHARD, DIE, setup));
    // Into play: a draw ends only a game in play.
    for (int i = 0; i < 600 && game.counter()->state == 0; ++i)
    {
      game.game().runFrames(1);
    }
    EXPECT_EQ(game.counter()->state, 1u);
    EXPECT_TRUE(game.game().commands.runText(ending));
    EXPECT_EQ(game.counter()->state, 2u);
    return game;
  }
  const scores::ScenarioScore* keptScore()
  {
    const scores::ScenarioScoreCollection* record =
        battle->game().localPlayers.getCurrentLocalPlayer()->findScenarioScores(ORCHARD);
    return record != nullptr ? record->findScore(1, true) : nullptr;
  }
};

// Victory, draw and defeat: the objectives offer continue, continue closes the game and opens the
// matching score screen with the report's figures; only a victory against the computer is kept.
TEST_F(EndingGameWindowsTest, EachOutcomeLeadsThroughTheObjectivesToItsScoreScreen)
{
  struct Case
  {
    const char* ending;
    const char* window;
    bool kept;
    bool viewMap;
  };
  // The local scores stay in the test's folder from one battle to the next: the victory comes last.
  for (const Case& c : {Case{"draw();", "score-screen-draw", false, true},
                        Case{"victory(0);", "score-screen-defeat", false, false},
                        Case{"victory(1);", "score-screen-victory", true, false}})
  {
    SCOPED_TRACE(c.ending);
    ComputerBattle& game = finishedOrchard(c.ending);
    // What the game comes to, counted before the window does.
    const scores::BattleReport expected(game.game().store, game.game().players, ORCHARD, game.game().mod);
    ASSERT_EQ(expected.sideCount(), 2);

    open("objectives");
    EXPECT_TRUE(isShown("objectives", "continueButton"));
    EXPECT_FALSE(isShown("objectives", "backButton"));
    // Only the player's own objective is listed; the rows after it stay hidden.
    EXPECT_EQ(textOf("objectives", "objective0"), "Hold the orchard alone at a turn's "
                                                  "end from the sixth on; after the twelfth, a draw.");
    EXPECT_TRUE(isShown("objectives", "objective0"));
    EXPECT_TRUE(isShown("objectives", "objective_image0"));
    EXPECT_FALSE(isShown("objectives", "objective1"));
    picture(std::string("objectives-") + c.window);

    tapControl("objectives", "continueButton");
    frame();
    EXPECT_EQ(game.game().session.world(), nullptr);
    EXPECT_FALSE(windows->isWindowOpen("objectives"));
    ASSERT_TRUE(windows->isWindowOpen(c.window));
    EXPECT_EQ(textOf(c.window, "scoreSide0"), sideScore(*expected.sideAt(0)));
    EXPECT_EQ(textOf(c.window, "scoreSide1"), sideScore(*expected.sideAt(1)));
    EXPECT_FALSE(isShown(c.window, "scoreNotice"));
    // Its music: the bundle has no victory music of the player's side, so a victory plays the common one.
    EXPECT_TRUE(music.playing.ends_with(c.kept ? "music/victory.mp3" : "music/defeat.mp3")) << music.playing;
    // The game is closed: there is no map to go back to.
    EXPECT_FALSE(isShown(c.window, "viewMapButton"));
    EXPECT_TRUE(isShown(c.window, "continueButton"));
    picture(c.window);

    // The kept score is the report's own.
    const scores::ScenarioScore* kept = keptScore();
    ASSERT_EQ(kept != nullptr, c.kept);
    if (kept != nullptr)
    {
      EXPECT_EQ(kept->score(), expected.makeLocalScore()->score());
      EXPECT_EQ(kept->greatestDifficulty(), 1);
    }
    // A stand-alone scenario of a pack, in a mod with the combined new-game window. "View map" given
    // by a script goes on as continue does, never to an empty screen.
    if (c.viewMap)
      ASSERT_TRUE(commands->runText("scoreScreenViewMap();"));
    else
      tapControl(c.window, "continueButton");
    frame();
    EXPECT_FALSE(windows->isWindowOpen(c.window));
    EXPECT_TRUE(windows->isWindowOpen("new-game"));
  }
}

// Two players taking turns at one screen: whichever side moved last, the end is told from the
// winner's side by name on the victory screen, never as the last mover's defeat; a draw stays a draw.
TEST_F(EndingGameWindowsTest, PlayersSharingTheScreenAreToldWhichSideWon)
{
  struct Case
  {
    // The winner, counted from the side whose turn it is when the game ends; -1 for a draw.
    int fromPhasing;
    const char* window;
  };
  for (const Case& c :
       {Case{1, "score-screen-victory"}, Case{0, "score-screen-victory"}, Case{-1, "score-screen-draw"}})
  {
    ComputerBattle& game = newBattle();
    state::StartSetup setup;
    // Both sides configured, neither given to the computer, as the test-scenario window sets it up.
    setup.aiDifficulties = {{0, 0}, {1, 0}};
    ASSERT_TRUE(game.start(ORCHARD, DIE, setup));
    for (int i = 0; i < 600 && game.counter()->state == 0; ++i)
    {
      game.game().runFrames(1);
    }
    ASSERT_EQ(game.counter()->state, 1u);
    const uint32_t phasing = game.counter()->phasingSide;
    const uint32_t winner = c.fromPhasing == 1 ? 1u - phasing : phasing;
    const std::string ending = c.fromPhasing < 0 ? "draw();" : "victory(" + std::to_string(winner) + ");";
    SCOPED_TRACE(ending + " with side " + std::to_string(phasing) + " to move");
    ASSERT_TRUE(game.game().commands.runText(ending));
    const scores::BattleReport expected(game.game().store, game.game().players, ORCHARD, game.game().mod);
    ASSERT_EQ(expected.sideCount(), 2);

    open("objectives");
    tapControl("objectives", "continueButton");
    frame();
    ASSERT_TRUE(windows->isWindowOpen(c.window));
    for (const char* other : {"score-screen-victory", "score-screen-draw", "score-screen-defeat"})
    {
      EXPECT_EQ(windows->isWindowOpen(other), std::string(other) == c.window) << other;
    }
    if (c.fromPhasing >= 0)
    {
      const std::string name =
          expected.sideAt(static_cast<int32_t>(winner))->sideStatistics().sideSpec->displayName();
      EXPECT_EQ(textOf(c.window, "windowTitle"), name + " wins");
      EXPECT_TRUE(music.playing.ends_with("music/victory.mp3")) << music.playing;
    }
    else
    {
      EXPECT_EQ(textOf(c.window, "windowTitle"), "Draw");
    }
    EXPECT_EQ(textOf(c.window, "scoreSide0"), sideScore(*expected.sideAt(0)));
    EXPECT_EQ(textOf(c.window, "scoreSide1"), sideScore(*expected.sideAt(1)));
    picture(std::string("shared-screen-") + c.window);
    tapControl(c.window, "continueButton");
    frame();
  }
}

// The ridge with a third side (a second British force, with no unit on the map) that the computer
// plays, beside the two sides that players take turns with at one screen; written into the folder with
// the ridge's world and script.
std::string threeSideRidge(const testsupport::TempFolder& folder)
{
  const std::string ridge = std::string(TARVEL_BUNDLE_DIR) + "/data/scenarios/pack-skirmishes/ridge/";
  for (const char* file : {"world.json", "scenario.script"})
  {
    testsupport::writeFile(folder.path(file), testsupport::readFile(ridge + file));
  }
  std::string state = testsupport::readFile(ridge + "state.json");
  const std::string entities = "\"entities\": [";
  const std::size_t at = state.find(entities);
  EXPECT_NE(at, std::string::npos);
  state.insert(at + entities.size(), R"(2, {"side": {"code": "br", "aid": "Standard"}},)");
  testsupport::writeFile(folder.path("state.json"), state);
  return folder.path("state.json");
}

// Two players at one screen against a computer side: the computer's win is every player's defeat (no
// score kept, the defeat screen); a player's win is told from the winner's side and kept for it.
TEST_F(EndingGameWindowsTest, AComputerSidesWinIsADefeatForEveryPlayerAtTheScreen)
{
  testsupport::TempFolder folder("three-sides");
  const std::string path = threeSideRidge(folder);
  struct Case
  {
    uint32_t winner;
    const char* window;
    scores::GameOutcome outcome;
  };
  for (const Case& c : {Case{2, "score-screen-defeat", scores::GameOutcome::Defeat},
                        Case{1, "score-screen-victory", scores::GameOutcome::Victory}})
  {
    SCOPED_TRACE("victory(" + std::to_string(c.winner) + ")");
    ComputerBattle& game = newBattle();
    state::StartSetup setup;
    setup.aiSides = {2};
    setup.aiDifficulties = {{0, 1}, {1, 1}, {2, 1}};
    ASSERT_TRUE(game.start(path, DIE, setup));
    for (int i = 0; i < 600 && game.counter()->state == 0; ++i)
    {
      game.game().runFrames(1);
    }
    ASSERT_EQ(game.counter()->state, 1u);
    ASSERT_TRUE(game.game().commands.runText("victory(" + std::to_string(c.winner) + ");"));
    const scores::BattleReport report(game.game().store, game.game().players, path, game.game().mod);
    ASSERT_EQ(report.sideCount(), 3);
    EXPECT_EQ(report.localOutcome(), c.outcome);
    EXPECT_EQ(report.toldFromWinner(), c.outcome == scores::GameOutcome::Victory);

    open("objectives");
    tapControl("objectives", "continueButton");
    frame();
    ASSERT_TRUE(windows->isWindowOpen(c.window));
    for (const char* other : {"score-screen-victory", "score-screen-draw", "score-screen-defeat"})
    {
      EXPECT_EQ(windows->isWindowOpen(other), std::string(other) == c.window) << other;
    }
    const scores::ScenarioScoreCollection* record =
        game.game().localPlayers.getCurrentLocalPlayer()->findScenarioScores(path);
    for (const uint32_t side : {0u, 1u, 2u})
    {
      const bool kept = record != nullptr && record->findScore(side, true) != nullptr;
      EXPECT_EQ(kept, c.outcome == scores::GameOutcome::Victory && side == c.winner) << "side " << side;
    }
    picture(std::string("three-sides-") + c.window);
    tapControl(c.window, "continueButton");
    frame();
  }
}

// Before the end the objectives lead back to the battle and build no report.
TEST_F(EndingGameWindowsTest, ObjectivesBeforeTheEndOfferBackAndContinueReturnsToTheMap)
{
  ComputerBattle& game = newBattle();
  ASSERT_TRUE(game.start(ORCHARD, DIE));
  open("objectives");
  EXPECT_FALSE(isShown("objectives", "continueButton"));
  EXPECT_TRUE(isShown("objectives", "backButton"));
  ASSERT_TRUE(commands->runText("objectivesContinue();"));
  frame();
  EXPECT_TRUE(windows->isWindowOpen("map-overlay"));
  EXPECT_FALSE(windows->isWindowOpen("objectives"));
  EXPECT_NE(game.game().session.world(), nullptr);
  for (const char* window : {"score-screen-victory", "score-screen-draw", "score-screen-defeat"})
  {
    EXPECT_FALSE(windows->isWindowOpen(window)) << window;
  }
}

// Escape as the player presses it, on whatever window is on top, and a frame for the key to be read.
void pressEscape(const std::function<void()>& frame)
{
  using platform::uikit::KeyReport;
  static const int32_t escape = z2d::utils::KeyDescriptions().codeOf("escape");
  ASSERT_NE(escape, 0);
  platform::uikit::pushScriptedKey({KeyReport::Kind::Press, escape, 0});
  frame();
  platform::uikit::pushScriptedKey({KeyReport::Kind::Release, escape, 0});
  frame();
}

// Escape on the objectives that close a battle leads on to the result as their Continue does, with the
// victory kept; Escape on the result then leaves it standing. Before the end Escape only closes the
// objectives over the running battle.
TEST_F(EndingGameWindowsTest, EscapeOnTheClosingObjectivesLeadsToTheResultAndBeforeTheEndOnlyClosesThem)
{
  {
    ComputerBattle& game = finishedOrchard("victory(1);");
    open("objectives");
    ASSERT_TRUE(isShown("objectives", "continueButton"));
    pressEscape([this] { frame(); });
    EXPECT_FALSE(windows->isWindowOpen("objectives"));
    ASSERT_TRUE(windows->isWindowOpen("score-screen-victory"));
    EXPECT_EQ(game.game().session.world(), nullptr);
    EXPECT_NE(keptScore(), nullptr) << "the victory counts as through Continue";
    pressEscape([this] { frame(); });
    EXPECT_TRUE(windows->isWindowOpen("score-screen-victory"));
    EXPECT_TRUE(isShown("score-screen-victory", "continueButton"));
  }

  ComputerBattle& game = newBattle();
  ASSERT_TRUE(game.start(ORCHARD, DIE));
  open("objectives");
  pressEscape([this] { frame(); });
  EXPECT_FALSE(windows->isWindowOpen("objectives"));
  EXPECT_TRUE(windows->isWindowOpen("map-overlay"));
  EXPECT_NE(game.game().session.world(), nullptr);
  for (const char* window : {"score-screen-victory", "score-screen-draw", "score-screen-defeat"})
  {
    EXPECT_FALSE(windows->isWindowOpen(window)) << window;
  }
}

// A score file that cannot be written: the score screen says so and stays, the file keeps what it
// held, and the score still counts in this run.
TEST_F(EndingGameWindowsTest, AScoreThatCannotBeSavedIsSaidOnTheScoreScreenAndTheFileKeepsItsScores)
{
  ComputerBattle& game = finishedOrchard("victory(1);");
  scores::LocalPlayer& player = *game.game().localPlayers.getCurrentLocalPlayer();
  ASSERT_TRUE(player.addScore(std::make_unique<scores::ScenarioScore>(
      "data/scenarios/pack-skirmishes/ridge/state.json", 0, 777, 2000, 1, true, 1)));
  const std::string before = testsupport::readFile(scores::LocalPlayer::filePath());
  ASSERT_FALSE(before.empty());

  open("objectives");
  {
    testsupport::FileSizeLimit limit(16);
    tapControl("objectives", "continueButton");
    frame();
  }
  ASSERT_TRUE(windows->isWindowOpen("score-screen-victory"));
  EXPECT_TRUE(isShown("score-screen-victory", "scoreNotice"));
  EXPECT_EQ(textOf("score-screen-victory", "scoreNotice"), "Your score could not be saved.");
  picture("score-screen-victory-not-saved");
  EXPECT_EQ(testsupport::readFile(scores::LocalPlayer::filePath()), before);
  EXPECT_NE(keptScore(), nullptr);
}

} // namespace

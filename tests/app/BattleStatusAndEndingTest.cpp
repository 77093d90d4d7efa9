// The battle screen's bottom bar and the way out of a finished battle, in the program as a player meets
// them, driven through the window system's own events (xdotool) on a display of its own:
// - on the Marchfeld, with nothing selected, the status line's words stand in the bottom bar: the hint of the
//   player's turn, then, once the turn is ended, "Your enemy is playing..." while the computer plays,
//   then the hint again when the turn comes back;
// - Escape on the objectives that greet the battle only closes them, the battle going on; once the battle
//   is won (the developer's console ends it), Escape on the objectives that close it leads on to the
//   Victory window, as their Continue does.
// Needs Xvfb, xdotool and ImageMagick's import, as the other checks driven through the window system.
#include "tests/app/ProgramRun.h"
#include "tests/app/WindowSystemDriving.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
namespace battlestatus
{

using namespace apptests;
using namespace apptests::driving;

// The status line's strip in the bottom bar, in a 1024 x 768 window drawn one to one (window pixels from
// the top left): 280 wide from x 220, its lowest line 14 above the window's bottom edge; the words stand
// in its first line.
constexpr int kStripLeft = 220;
constexpr int kStripRight = 500;
constexpr int kStripTop = 726;
constexpr int kStripBottom = 754;
// The words' colour.
constexpr std::array<int, 4> kWordsColour{240, 232, 210, 255};
// The log's lines of the status line's words (the desktop's words for the player's hint), and of the
// computer handing the turn back.
constexpr const char* kTapHint = "Status line: Click a unit to select it.";
constexpr const char* kEnemyPlaying = "Status line: Your enemy is playing...";
constexpr const char* kFrenchTurnAgain = "It is now Turn 2, Side 0 phasing";
// The Marchfeld, whose computer side plays a long turn (half a minute and more at the default speed).
const std::string kMarchfeld = "--scenario data/scenarios/pack-battles/marchfeld/state.json ";
// The window point of the Victory window's Continue.
constexpr const char* kVictoryContinue = "632,508";

// The pixels of the strip drawn in the words' colour, one flag a pixel, row by row.
std::vector<char> wordsIn(const Picture& picture)
{
  std::vector<char> words;
  for (int y = kStripTop; y < kStripBottom; ++y)
    for (int x = kStripLeft; x < kStripRight; ++x)
      words.push_back(picture.width == 1024 && picture.height == 768 &&
                              colourDistance(picture.at(x, y), kWordsColour) < 60
                          ? 1
                          : 0);
  return words;
}

int countOf(const std::vector<char>& words)
{
  int count = 0;
  for (const char word : words)
    count += word;
  return count;
}

int differing(const std::vector<char>& a, const std::vector<char>& b)
{
  int count = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    count += a[i] != b[i] ? 1 : 0;
  return count;
}

// A line of words a player reads: a few hundred pixels of the strip in the words' colour (an empty
// strip, or none, has none).
constexpr int kLeastWordPixels = 150;

class BattleStatusAndEnding : public WindowSystemTest
{
protected:
  // The battle opened directly (the first side played by the player, the computer for the other), the
  // program's window 1024 x 768 on a display of its own.
  void openBattle(const std::string& name, const std::string& scenario = kRidge)
  {
    display = std::make_unique<OwnDisplay>(1280, 800);
    ASSERT_TRUE(display->running());
    ridge = std::make_unique<RunningProgram>(home, scenario + "--die " + ridge::kDieState, logOf(name));
    ASSERT_NO_FATAL_FAILURE(waitUntilShown(*ridge, name, "the battle's first frame"));
  }

  void TearDown() override
  {
    ridge.reset();
    display.reset();
    WindowSystemTest::TearDown();
  }

  const Placement at = Placement::inWindow(1024, 768);
  std::unique_ptr<OwnDisplay> display;
  std::unique_ptr<RunningProgram> ridge;
};

// Through the computer's turn with nothing selected the bottom bar says that the enemy is playing, in
// other words than the hint of the player's turn, which comes back with the turn.
TEST_F(BattleStatusAndEnding, TheBottomBarSaysTheEnemyIsPlayingThroughTheComputersTurn)
{
  const std::string name = "status-through-the-computers-turn";
  ASSERT_NO_FATAL_FAILURE(openBattle(name, kMarchfeld));
  RunningProgram& program = *ridge;
  Picture picture;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-objectives", "the objectives' Continue",
                                      buttonShown(at, kObjectivesContinue), picture));
  program.click(layoutPoint(at, kObjectivesContinue));
  // The objectives' shade darkens the end-turn button until they close.
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-battle",
                                      "the end-turn button under the closed objectives",
                                      buttonShown(at, ridge::kEndTurn), picture));
  ASSERT_TRUE(program.waitForLog(kTapHint)) << tailOfLog(name);
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-tap-hint", "the player's hint in the bottom bar",
      [](const Picture& shown) { return countOf(wordsIn(shown)) >= kLeastWordPixels; }, picture));
  const std::vector<char> hint = wordsIn(picture);

  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-end-turn", "the end-turn button",
                                      buttonShown(at, ridge::kEndTurn), picture));
  program.click(layoutPoint(at, ridge::kEndTurn));
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-end-turn-question", "the end turn's confirmation",
                                      buttonShown(at, ridge::kConfirmEndTurn), picture));
  program.click(layoutPoint(at, ridge::kConfirmEndTurn));

  // The computer's turn: the words change in the bottom bar while it plays.
  ASSERT_TRUE(program.waitForLog(kEnemyPlaying)) << tailOfLog(name);
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-enemy-playing", "the enemy's words in the bottom bar",
      [&hint](const Picture& shown)
      {
        const std::vector<char> words = wordsIn(shown);
        return countOf(words) >= kLeastWordPixels && differing(words, hint) >= kLeastWordPixels / 2;
      },
      picture));
  EXPECT_EQ(countInLog(logOf(name), kFrenchTurnAgain), 0)
      << "the words were read after the computer's turn: " << pictureOf(name + "-enemy-playing");

  // The turn back: the player's hint again.
  ASSERT_TRUE(program.waitForLog(kFrenchTurnAgain))
      << "the computer did not hand the turn back within " << kRigLimit.count() << " s\n"
      << tailOfLog(name);
  ASSERT_TRUE(program.waitForLog(kTapHint, 2)) << tailOfLog(name);
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-tap-hint-again", "the player's hint in the bottom bar again",
      [&hint](const Picture& shown) { return differing(wordsIn(shown), hint) < kLeastWordPixels / 4; },
      picture));
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << tailOfLog(name);
}

// Escape at the battle's start closes its objectives over the battle; Escape on the objectives of the
// won battle opens the Victory window, as Continue does.
TEST_F(BattleStatusAndEnding, EscapeOnTheObjectivesOfAWonBattleLeadsToTheVictoryWindow)
{
  const std::string name = "escape-at-the-end";
  ASSERT_NO_FATAL_FAILURE(openBattle(name));
  RunningProgram& program = *ridge;
  Picture picture;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-opening-objectives", "the objectives' Continue",
                                      buttonShown(at, kObjectivesContinue), picture));
  ASSERT_TRUE(program.xdotool("key Escape"));
  ASSERT_TRUE(mapShown(program, name + "-opening-objectives-closed", picture).found)
      << "Escape did not close the opening objectives: " << pictureOf(name + "-opening-objectives-closed");
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-battle", "the end-turn button",
                                      buttonShown(at, ridge::kEndTurn), picture));
  EXPECT_EQ(countInLog(logOf(name), "Battle Report"), 0) << tailOfLog(name);

  // The battle won from the developer's console, its key, the command and Return.
  ASSERT_TRUE(program.xdotool("key grave"));
  ASSERT_TRUE(program.drawsFrames(3));
  ASSERT_TRUE(program.xdotool("type 'victory(0);'"));
  ASSERT_TRUE(program.xdotool("key Return"));
  ASSERT_TRUE(program.drawsFrames(3));
  ASSERT_TRUE(program.xdotool("key grave"));

  // The objectives that close the battle, with their Continue (the opening ones were closed: the map
  // showed); Escape on them.
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-closing-objectives",
                                      "the closing objectives' Continue",
                                      buttonShown(at, kObjectivesContinue), picture));
  ASSERT_TRUE(program.xdotool("key Escape"));
  ASSERT_TRUE(program.waitForLog("localUserOutcome=Victory"))
      << "Escape on the closing objectives made no battle report\n"
      << tailOfLog(name);
  const auto victoryShown = [objectives = buttonShown(at, kObjectivesContinue),
                             victory = buttonShown(at, kVictoryContinue)](const Picture& shown)
  { return victory(shown) && !objectives(shown); };
  ASSERT_NO_FATAL_FAILURE(
      awaitScreen(program, name + "-victory", "the Victory window's Continue", victoryShown, picture));
  // Escape on the result leaves it standing: the result is the battle's way out.
  ASSERT_TRUE(program.xdotool("key Escape"));
  ASSERT_TRUE(program.drawsFrames(10));
  ASSERT_TRUE(program.capture(picture, pictureOf(name + "-victory-after-escape")));
  EXPECT_TRUE(victoryShown(picture)) << "Escape took the Victory window away: "
                                     << pictureOf(name + "-victory-after-escape");
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << tailOfLog(name);
}

} // namespace battlestatus
} // namespace

// The battle after a finished one, in the program as a player meets it: on the ridge the player sends
// the French battery forward and, once it stands on its hex, resigns the battle from the developer's
// console; the closing objectives (which free the art nothing will draw again) and the score screen are
// closed, and the Skirmish at the Depot is chosen and played. Its map is built and the marks of the units
// that can act are drawn: the hex highlight, kept from the first battle, still holds the frames it draws
// with. Needs a display (scripts/test.sh starts Xvfb when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
namespace battleafterbattle
{

using namespace apptests;

// Window points (1024 x 768, drawn one to one): the objectives' Continue, the score screen's Continue,
// the scenario list's Skirmish at the Depot and the briefing's Play.
constexpr const char* kScoreContinue = "632,508";
constexpr const char* kDepot = "290,329";
constexpr const char* kPlay = "632,646";
const int kConsoleKey = keyCode("`");

// The frames of the run: the ridge's opening objectives closed, the battery ordered forward, the
// resignation typed into the console a character a frame, the battle's closing objectives (up two
// seconds after its end), the score screen, the depot chosen and played, and its opening objectives
// closed. No order, a resignation included, is taken while an action plays out, and the computer
// playing a side leaves no sure frame between its actions: the player plays France, whose turn waits
// for the player's orders once the battery's move is over (well before frame 90, as the program
// counts game time by the clock: a busy machine draws fewer frames for the same time, never more).
constexpr int kOpeningClosed = 20;
constexpr int kBatterySelected = 30;
constexpr int kBatteryOrdered = 40;
constexpr int kConsoleOpen = 90;
constexpr int kTyped = 100;
constexpr int kConsoleClosed = 130;
constexpr int kClosingObjectivesShown = 255;
constexpr int kCloseObjectives = 260;
constexpr int kCloseScore = 300;
constexpr int kChooseDepot = 340;
constexpr int kPlayDepot = 380;
constexpr int kCloseDepotObjectives = 470;
constexpr int kMarksShown = 500;

// The depot's open ground under a "can act" mark: tinted towards blue, whatever the pulse's opacity.
bool isMarkedGround(const std::array<int, 4>& c)
{
  return c[2] > c[0] && c[2] > 90 && c[1] > 100 && c[1] < 160;
}
// Two hexes whose French units can act, at points no unit or icon covers (bottom left and top left),
// and a hex no mark covers.
constexpr int kMarkedA[2] = {360, 500};
constexpr int kMarkedB[2] = {300, 320};
constexpr int kUnmarked[2] = {470, 300};

TEST(BattleAfterBattle, TheNextBattleAfterAFinishedOneIsBuiltAndDrawsItsCanActMarks)
{
  const std::string objectivesShot = picturesDir() + "/battle-after-battle-objectives.png";
  const std::string marksShot = picturesDir() + "/battle-after-battle-marks.png";
  const std::string logPath = picturesDir() + "/battle-after-battle.log";
  std::filesystem::remove(objectivesShot);
  std::filesystem::remove(marksShot);
  const std::string arguments =
      "--scenario data/scenarios/pack-skirmishes/ridge/state.json --die 1" +
      tap(kObjectivesContinue, kOpeningClosed) + tap(ridge::kBattery, kBatterySelected) +
      tap(ridge::kBatteryForward, kBatteryOrdered) + key(kConsoleKey, kConsoleOpen) +
      type("confirmResign();", kTyped) + key(kConsoleKey, kConsoleClosed) + " --snapshot '" + objectivesShot +
      "'@" + std::to_string(kClosingObjectivesShown) + tap(kObjectivesContinue, kCloseObjectives) +
      tap(kScoreContinue, kCloseScore) + tap(kDepot, kChooseDepot) + tap(kPlay, kPlayDepot) +
      tap(kObjectivesContinue, kCloseDepotObjectives) + " --screenshot '" + marksShot + "' --frames " +
      std::to_string(kMarksShown);
  const int status = runProgram(arguments, logPath);
  const std::string log = readText(logPath);
  ASSERT_EQ(status, 0) << log;
  // The battle was played before it was given up: the battery's move, then the resignation.
  const std::size_t moved = log.find("Dispatched an order: Move");
  const std::size_t resigned = log.find("Dispatched an order: Resign");
  EXPECT_NE(moved, std::string::npos) << log;
  EXPECT_NE(resigned, std::string::npos) << log;
  EXPECT_LT(moved, resigned) << log;
  EXPECT_NE(log.find("Starting game: data/scenarios/pack-skirmishes/depot/state.json"), std::string::npos)
      << log;

  Picture objectives;
  ASSERT_TRUE(readPicture(objectivesShot, objectives));
  ASSERT_TRUE(isButtonBlue(objectives.at(425, 567)))
      << "the ridge was not over by frame " << kClosingObjectivesShown;
  Picture marks;
  ASSERT_TRUE(readPicture(marksShot, marks));
  for (const int* point : {kMarkedA, kMarkedB})
  {
    const std::array<int, 4> c = marks.at(point[0], point[1]);
    EXPECT_TRUE(isMarkedGround(c)) << "no can-act mark at " << point[0] << "," << point[1] << ": " << c[0]
                                   << " " << c[1] << " " << c[2];
  }
  EXPECT_TRUE(isOpenGround(marks.at(kUnmarked[0], kUnmarked[1])));
}

} // namespace battleafterbattle
} // namespace

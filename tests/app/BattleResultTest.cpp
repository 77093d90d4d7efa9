// A won battle's result outlives every way the program can end after the battle: the Crossing at
// Ebersdorf, the Danube campaign's first battle, opened on a desktop of its own (openbox), its greeting
// objectives closed, is won from the developer's console; then, in the pause before its closing
// objectives or while they show, the program ends: the window manager closes the window, SIGTERM, "exit();"
// typed into the console, or the display lost. Each time the player's scores keep the victory and the
// campaign's army history the core force, and no autosave is left of the finished battle. At the next
// start Resume stays dark and the campaign's second battle, the Village of Aspern, opens from the campaign's
// window by clicks. Needs Xvfb, openbox, wmctrl, xdotool, xkill and ImageMagick's import.
#include "tests/app/ProgramRun.h"
#include "tests/app/WindowSystemDriving.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace
{
namespace battleresult
{

using namespace apptests;
using namespace apptests::driving;

const std::string kCrossing = "data/scenarios/campaign-danube/crossing/state.json";
const std::string kVillage = "data/scenarios/campaign-danube/village/state.json";
// How the scores and the army history name the crossing.
constexpr const char* kCrossingKept = "campaign-danube/crossing/state.json";
// Window points (1024 x 768 layout, from the top left): the start menu's Resume and Campaigns, the
// campaign list's Danube, the campaign window's second battle, the difficulty window's Standard and the
// briefing's Play.
constexpr const char* kResume = "362,208";
constexpr const char* kCampaigns = "362,328";
constexpr const char* kDanube = "512,348";
constexpr const char* kSecondBattle = "512,428";
constexpr const char* kStandard = "512,328";
constexpr const char* kBriefingPlay = "632,633";
// The log's line of the battle's end.
constexpr const char* kGameOver = "Status line: The game is over.";

// How the program ends after the battle, and when: in the pause before the closing objectives, or while
// they show.
enum class End
{
  WindowManagerClose,
  Terminated,
  ExitTyped,
  DisplayLost,
};

class BattleResult : public WindowSystemTest
{
protected:
  void SetUp() override
  {
    WindowSystemTest::SetUp();
    if (IsSkipped())
      return;
    if (!requireTool("openbox", "openbox", "to run a desktop with a window manager") ||
        !requireTool("wmctrl", "wmctrl", "to close the window as the window manager does") ||
        !requireTool("xkill", "x11-utils", "to close the program's connection to its display"))
      return;
  }

  // The crossing won and the program ended as given; then what it kept.
  void winThenEnd(const std::string& name, End end, bool objectivesShown)
  {
    OwnDisplay display(1280, 800, OwnDisplay::Desktop::WindowManager);
    ASSERT_TRUE(display.running()) << display.failure();
    RunningProgram program(home, "--scenario " + kCrossing + " --die 1", logOf(name), kWindowSettings,
                           OwnDisplay::Desktop::WindowManager);
    ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the battle's first frame"));
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-objectives", "the greeting objectives' Continue",
                                        buttonShown(at, kObjectivesContinue), picture));
    program.click(layoutPoint(at, kObjectivesContinue));
    ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-battle", "the end-turn button",
                                        buttonShown(at, ridge::kEndTurn), picture));

    // The battle won from the developer's console: its key, the command and Return.
    ASSERT_TRUE(program.xdotool("key grave"));
    ASSERT_TRUE(program.drawsFrames(3));
    ASSERT_TRUE(program.xdotool("type 'victory(0);'"));
    ASSERT_TRUE(program.xdotool("key Return"));
    ASSERT_TRUE(program.waitForLog(kGameOver)) << tailOfLog(name);
    if (objectivesShown)
    {
      ASSERT_TRUE(program.xdotool("key grave"));
      ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-closing-objectives",
                                          "the closing objectives' Continue",
                                          buttonShown(at, kObjectivesContinue), picture));
    }
    switch (end)
    {
    case End::WindowManagerClose:
      ASSERT_EQ(runTool("wmctrl -i -c " + program.window()), 0);
      break;
    case End::Terminated:
      // RunningProgram::close sends SIGTERM and waits.
      break;
    case End::ExitTyped:
      ASSERT_TRUE(program.xdotool("type 'exit();'"));
      ASSERT_TRUE(program.xdotool("key Return"));
      break;
    case End::DisplayLost:
      ASSERT_EQ(runTool("xkill -id " + program.window()), 0);
      break;
    }
    if (end == End::Terminated)
    {
      ASSERT_TRUE(program.close()) << "the program runs on after SIGTERM\n" << tailOfLog(name);
    }
    const auto deadline = std::chrono::steady_clock::now() + kScreenLimit;
    while (!program.ended() && std::chrono::steady_clock::now() < deadline)
      pause(100);
    ASSERT_TRUE(program.ended()) << "the program runs on\n" << tailOfLog(name);
    const std::string log = readText(logOf(name));
    EXPECT_EQ(program.exitStatus, end == End::DisplayLost ? 1 : 0) << log;
    // In the pause the closing objectives had not shown: their Continue never ran.
    if (!objectivesShown)
    {
      EXPECT_EQ(log.find("Battle Report"), std::string::npos) << log;
    }

    // What outlives the program: the victory in the scores, the core force in the campaign's history,
    // and no autosave of the finished battle to resume.
    const std::filesystem::path library = libraryIn(home);
    EXPECT_NE(readText((library / "local-scores.json").string()).find(kCrossingKept), std::string::npos)
        << "the victory is not in the scores\n"
        << log;
    EXPECT_NE(readText((library / "campaigns" / "autosave.json").string()).find(kCrossingKept),
              std::string::npos)
        << "the campaign's history lacks the crossing\n"
        << log;
    EXPECT_FALSE(std::filesystem::exists(autosave())) << log;
  }

  // The next start: Resume dark, and the second battle of the campaign opened from its window.
  void nextStartOpensTheSecondBattle(const std::string& name)
  {
    OwnDisplay display(1280, 800, OwnDisplay::Desktop::WindowManager);
    ASSERT_TRUE(display.running()) << display.failure();
    RunningProgram program(home, "", logOf(name), kWindowSettings, OwnDisplay::Desktop::WindowManager);
    ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(
        awaitScreen(program, name + "-start-menu", "the start menu", startMenuShown(at), picture));
    EXPECT_FALSE(buttonShown(at, kResume)(picture)) << "Resume is lit: " << pictureOf(name + "-start-menu");
    program.click(layoutPoint(at, kCampaigns));
    ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-campaigns", "the campaign list's Danube",
                                        buttonShown(at, kDanube), picture));
    program.click(layoutPoint(at, kDanube));
    ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-campaign", "the campaign's second battle, open",
                                        buttonShown(at, kSecondBattle), picture));
    program.click(layoutPoint(at, kSecondBattle));
    ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-difficulty", "the difficulty window's Standard",
                                        buttonShown(at, kStandard), picture));
    program.click(layoutPoint(at, kStandard));
    ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-briefing", "the briefing's Play",
                                        buttonShown(at, kBriefingPlay), picture));
    program.click(layoutPoint(at, kBriefingPlay));
    ASSERT_TRUE(program.waitForLog("Starting game: " + kVillage)) << tailOfLog(name);
    ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-second-battle", "the second battle's objectives",
                                        buttonShown(at, kObjectivesContinue), picture));
    ASSERT_TRUE(program.close());
    const std::string log = readText(logOf(name));
    EXPECT_EQ(program.exitStatus, 0) << log;
    EXPECT_EQ(log.find("Have not yet got as far"), std::string::npos) << log;
    EXPECT_EQ(log.find("ArmyHistory: Error"), std::string::npos) << log;
  }

  const Placement at = Placement::inWindow(1024, 768);
};

// The window manager's close in the pause between the battle's end and its closing objectives, and while
// they show; each followed by the next start.
TEST_F(BattleResult, AWonBattleClosedByTheWindowManagerIsKeptAndTheCampaignGoesOn)
{
  for (const bool objectivesShown : {false, true})
  {
    SCOPED_TRACE(objectivesShown ? "while the closing objectives show" : "in the pause before them");
    std::filesystem::remove_all(home);
    const std::string name = std::string("result-wm-close-") + (objectivesShown ? "objectives" : "pause");
    ASSERT_NO_FATAL_FAILURE(winThenEnd(name, End::WindowManagerClose, objectivesShown));
    ASSERT_NO_FATAL_FAILURE(nextStartOpensTheSecondBattle(name + "-next-start"));
  }
}

// SIGTERM, "exit();" and a lost display, in the pause and while the closing objectives show.
TEST_F(BattleResult, AWonBattleEndedAnyOtherWayIsKept)
{
  const struct
  {
    const char* name;
    End end;
    bool objectivesShown;
  } cases[] = {{"result-sigterm-pause", End::Terminated, false},
               {"result-sigterm-objectives", End::Terminated, true},
               {"result-exit-pause", End::ExitTyped, false},
               {"result-display-lost-pause", End::DisplayLost, false},
               {"result-display-lost-objectives", End::DisplayLost, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(home);
    ASSERT_NO_FATAL_FAILURE(winThenEnd(c.name, c.end, c.objectivesShown));
  }
}

} // namespace battleresult
} // namespace

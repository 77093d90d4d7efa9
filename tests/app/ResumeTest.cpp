// Resume in the program as a player meets it: a battle started from the start menu and left in the
// middle of its first turn (the program ends after a unit has moved) lights the start menu's Resume
// button at the next start, and Resume brings the battle back. Two runs of the program share one home,
// as two sessions of a player share the game's writable folder. Needs a display (scripts/test.sh starts
// Xvfb when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

namespace
{
namespace resumecheck
{

using namespace apptests;

// Window points (1024 x 768, drawn one to one): the start menu's New game and Resume buttons, the
// new-game window's France and Easy and Play, the objectives' Continue, and the ridge's French hussars
// with the hex on the high ground they ride to.
constexpr const char* kResume = "362,208";
constexpr const char* kHussars = "336,341";
constexpr const char* kHussarsForward = "528,341";

// Two runs of one player: the program's runs in a home the check keeps until its end.
class ResumeInTheProgram : public ProgramTest
{
protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    if (IsSkipped())
      return;
    home = std::filesystem::temp_directory_path() / ("tarvel-resume-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
  }
  void TearDown() override
  {
    if (!home.empty())
      std::filesystem::remove_all(home);
  }

  std::filesystem::path home;
};

TEST_F(ResumeInTheProgram, ABattleLeftMidTurnLightsResumeAndResumeBringsItBack)
{
  // A first start: nothing to resume, the button is dark.
  runIn(home, "resume-01-first-start", "--frames 5");
  ASSERT_EQ(status, 0) << log;
  ASSERT_TRUE(read);
  EXPECT_TRUE(isButtonBlue(shot.at(362, 268)));
  EXPECT_FALSE(isButtonBlue(shot.at(362, 208)));

  // The ridge as France; the hussars ride forward, and the program ends before the turn does.
  runIn(home, "resume-02-left-mid-turn",
        "--die 12345" + tap(kStartMenuNewGame, 5) + tap(kNewGameFrance, 12) + tap(kNewGameEasy, 16) +
            tap(kNewGamePlay, 20) + tap(kObjectivesContinue, 40) + tap(kHussars, 50) +
            tap(kHussarsForward, 60) + " --frames 110");
  ASSERT_EQ(status, 0) << log;
  ASSERT_NE(log.find("Starting game: data/scenarios/pack-skirmishes/ridge/state.json"), std::string::npos)
      << log;
  ASSERT_NE(log.find("Dispatched an order: Move"), std::string::npos) << log;
  EXPECT_EQ(log.find("It is now Turn"), std::string::npos) << "the first turn must still run";
  const std::filesystem::path autosave = libraryIn(home) / "savedgames" / "autosave.json";
  ASSERT_TRUE(std::filesystem::exists(autosave)) << log;
  EXPECT_EQ(readText(autosave.string())
                .rfind(R"({"originalstate":"data/scenarios/pack-skirmishes/ridge/state.json")", 0),
            0u);

  // The next start: Resume is lit, and a click on it brings the battle back where it was left.
  runIn(home, "resume-03-lit", "--frames 5");
  ASSERT_EQ(status, 0) << log;
  EXPECT_TRUE(isButtonBlue(shot.at(362, 208)));
  runIn(home, "resume-04-resumed", tap(kResume, 5) + " --frames 40");
  ASSERT_EQ(status, 0) << log;
  EXPECT_NE(log.find("Loading saved game: savedgames/autosave.json"), std::string::npos) << log;
  EXPECT_NE(log.find("Saved game origin: scenarios/pack-skirmishes/ridge/state.json"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("Starting game:"), std::string::npos) << log;
  EXPECT_EQ(log.find("Saved game load failed"), std::string::npos) << log;
  // The battle screen, not the start menu, is drawn.
  ASSERT_TRUE(read);
  EXPECT_FALSE(isButtonBlue(shot.at(362, 268)));
  EXPECT_FALSE(isButtonBlue(shot.at(362, 208)));
}

} // namespace resumecheck
} // namespace

// An evening of play in one run of the program, as a player has it: the computer fights the ridge to its
// end, its objectives and score screen are put away, the Crossing is started from the campaign menu and
// a unit of it selected, the battle is left by the menu, another skirmish is started, a unit moved, the
// game saved into a slot and loaded from it, and the window closes in the middle of the turn. A second
// run resumes the game left. Whatever outlives a battle (art, caches, builders, the autosave) is proven
// across them: the run fails on any sanitizer report, warning or error line; each battle after the first
// draws its map and marks the units that can act; Resume brings back the loaded skirmish with the unit
// where it was moved. Needs a display (scripts/test.sh starts Xvfb when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace eveningcheck
{

using namespace apptests;

// Window points (1024 x 768, drawn one to one): the score screen's Continue; the start menu's Campaigns,
// the campaign menu's "On the Danube", its "The Crossing at Ebersdorf" and the difficulty's Standard; the
// battle's top-bar Menu and the menu's Save game,
// Load game and Leave battle, and the slot windows' Local 1; the start menu's Resume.
constexpr const char* kScoreContinue = "632,507";
constexpr const char* kCampaigns = "362,327";
constexpr const char* kOnTheDanube = "512,347";
constexpr const char* kTheCrossing = "512,367";
constexpr const char* kStandard = "512,327";
constexpr const char* kTopBarMenu = "928,24";
constexpr const char* kMenuSave = "512,300";
constexpr const char* kMenuLoad = "512,364";
constexpr const char* kMenuLeave = "512,556";
constexpr const char* kSlot1 = "262,208";
constexpr const char* kResume = "362,208";
// The ridge's French hussars and the hex on the high ground they ride to, in the skirmish started from
// the new-game window (the map as the ridge's own first view shows it).
constexpr const char* kHussars = "336,341";
constexpr const char* kHussarsForward = "528,341";
constexpr unsigned kHussarsEntity = 11;
const std::vector<double> kHussarsStart{-0.5774, 3.0};

// The frames of the evening: the computer ends the ridge near frame 1115 under the die given (the
// objectives that greeted the battle stay open over it); each battle's objectives are put away ten frames
// before the frame it is looked at.
constexpr int kObjectivesAtEnd = 1140;
constexpr int kCrossingShown = kObjectivesAtEnd + 145;
constexpr int kSkirmishShown = kCrossingShown + 100;
constexpr int kLoadedShown = kSkirmishShown + 145;
constexpr int kLastFrame = kLoadedShown + 5;

// The marks' and the map's pixels of a picture of a battle.
struct BattlePixels
{
  int ground = 0;
  int marked = 0;
};

BattlePixels countBattlePixels(const Picture& shot)
{
  BattlePixels pixels;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
    {
      const std::array<int, 4> c = shot.at(x, y);
      pixels.ground += isOpenGround(c) ? 1 : 0;
      pixels.marked += isTintedGround(c) ? 1 : 0;
    }
  return pixels;
}

// The lines of a run's log that tell of a sanitizer's finding.
std::vector<std::string> sanitizerLines(const std::string& log)
{
  std::vector<std::string> found;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line))
    if (line.find("AddressSanitizer") != std::string::npos ||
        line.find("LeakSanitizer") != std::string::npos || line.find("runtime error:") != std::string::npos ||
        line.find("UndefinedBehaviorSanitizer") != std::string::npos)
      found.push_back(line);
  return found;
}

class EveningInTheProgram : public ProgramTest
{
protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    if (IsSkipped())
      return;
    home = std::filesystem::temp_directory_path() / ("tarvel-evening-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
  }
  void TearDown() override
  {
    if (!home.empty())
      std::filesystem::remove_all(home);
  }
  // The run's log holds no sanitizer report, warning or error.
  void expectCleanLog(const char* run)
  {
    EXPECT_TRUE(sanitizerLines(log).empty()) << run << ":\n" << ::testing::PrintToString(sanitizerLines(log));
    EXPECT_TRUE(warningLines(log).empty()) << run << ":\n" << ::testing::PrintToString(warningLines(log));
  }

  std::filesystem::path home;
};

TEST_F(EveningInTheProgram, BattlesLeavingSavingLoadingAndResumingInOneRunLoseNothing)
{
  const int escape = keyCode("escape");
  const int console = keyCode("`");
  // The ridge, every side played by the computer, to its end; its objectives and score screen put away,
  // and the new-game window that follows closed.
  std::string steps = kRidge + "--ai-test on --die 1" + tap(kObjectivesContinue, kObjectivesAtEnd) +
                      tap(kScoreContinue, kObjectivesAtEnd + 10) + key(escape, kObjectivesAtEnd + 20);
  // The player takes the French side again for the battles that follow (the computer's test play is a
  // developer's switch, thrown back at the console).
  int frame = kObjectivesAtEnd + 25;
  steps += key(console, frame) + type("toggleAITest()", frame + 5) + key(console, frame + 25);
  // The Crossing from the campaign menu; its objectives put away and the next unit selected by its key.
  frame += 33;
  steps += tap(kCampaigns, frame) + tap(kOnTheDanube, frame + 10) + tap(kTheCrossing, frame + 20) +
           tap(kStandard, frame + 30) + tap(kNewGamePlay, frame + 40) +
           tap(kObjectivesContinue, kCrossingShown - 10) + key(keyCode("space"), kCrossingShown + 5);
  // Leave battle; a skirmish from the new-game window, its hussars ride forward.
  frame = kCrossingShown + 15;
  steps += tap(kTopBarMenu, frame) + tap(kMenuLeave, frame + 6) + tap(kStartMenuNewGame, frame + 16) +
           tap(kNewGameFrance, frame + 26) + tap(kNewGameEasy, frame + 31) + tap(kNewGamePlay, frame + 36) +
           tap(kObjectivesContinue, kSkirmishShown - 10) + tap(kHussars, kSkirmishShown + 5) +
           tap(kHussarsForward, kSkirmishShown + 15);
  // Saved into Local 1 and loaded from it; the loaded battle's objectives put away. The window then closes
  // in the middle of the turn.
  frame = kSkirmishShown + 60;
  steps += tap(kTopBarMenu, frame) + tap(kMenuSave, frame + 6) + tap(kSlot1, frame + 12) +
           tap(kTopBarMenu, frame + 25) + tap(kMenuLoad, frame + 31) + tap(kSlot1, frame + 37) +
           tap(kObjectivesContinue, kLoadedShown - 10) + " --frames " + std::to_string(kLastFrame);
  runInTakingSnapshots(home, "evening-01", steps, {kCrossingShown, kSkirmishShown, kLoadedShown});
  ASSERT_EQ(status, 0) << log;
  expectCleanLog("the evening");
  EXPECT_NE(log.find("Starting game: data/scenarios/campaign-danube/crossing/state.json"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Starting game: data/scenarios/pack-skirmishes/ridge/state.json"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Dispatched an order: Move"), std::string::npos) << log;
  EXPECT_NE(log.find("Loading saved game: savedgames/save_local_1.json"), std::string::npos) << log;
  const std::filesystem::path autosave = libraryIn(home) / "savedgames" / "autosave.json";
  const std::vector<double> ridden = savedPosition(autosave, kHussarsEntity);
  ASSERT_EQ(ridden.size(), 2u) << log;
  EXPECT_GT(std::hypot(ridden[0] - kHussarsStart[0], ridden[1] - kHussarsStart[1]), 0.5);

  // Each battle after the first draws its map and marks the units that can act: the Crossing's French
  // stand at the left edge of its first view, a few half hexes; the skirmish's at the middle, whole.
  const struct
  {
    int frame;
    const char* battle;
    int leastMarked;
  } battles[] = {{kCrossingShown, "the Crossing", 300},
                 {kSkirmishShown, "the skirmish", 3000},
                 {kLoadedShown, "the loaded game", 3000}};
  for (const auto& [frameShown, battle, leastMarked] : battles)
  {
    const BattlePixels pixels = countBattlePixels(shots[frameShown]);
    EXPECT_GT(pixels.ground, 10000) << battle;
    EXPECT_GT(pixels.marked, leastMarked) << battle;
  }

  // The next evening: Resume brings back the loaded skirmish, the hussars where they rode.
  runInTakingSnapshots(home, "evening-02", tap(kResume, 5) + tap(kObjectivesContinue, 40) + " --frames 55",
                       {50});
  ASSERT_EQ(status, 0) << log;
  expectCleanLog("the resumed evening");
  EXPECT_NE(log.find("Loading saved game: savedgames/autosave.json"), std::string::npos) << log;
  EXPECT_NE(log.find("Saved game origin: scenarios/pack-skirmishes/ridge/state.json"), std::string::npos)
      << log;
  EXPECT_EQ(savedPosition(autosave, kHussarsEntity), ridden);
  const BattlePixels resumed = countBattlePixels(shots[50]);
  EXPECT_GT(resumed.ground, 10000);
  EXPECT_GT(resumed.marked, 3000);
}

} // namespace eveningcheck
} // namespace

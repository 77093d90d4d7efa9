// A battle whose art the bundle lacks, as the program meets it: the ridge started from a bundle without
// the map's height mask. The battle does not start, the run log names the missing file once, and the
// program goes where any failed start goes: given the scenario at start-up it ends with a failure status;
// started from the menus it tells the player and stays in the new-game window. Needs a display
// (scripts/test.sh starts Xvfb when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace missingart
{

using namespace apptests;

// The map's height mask, which the battle screen needs to mark hexes and the bundle below lacks.
constexpr const char* kMissingSheet = "core-ingame-alpha-height";
constexpr const char* kMissingTexture = "core-ingame-alpha-height.png";

// Window points (1024 x 768, drawn one to one): a point on the face of the "message" window's OK, clear
// of its caption, and one on the face of the new-game window's Play.
constexpr const char* kMessageOk = "512,473";
constexpr int kMessageOkFaceX = 440;
constexpr int kMessageOkFaceY = 482;
constexpr int kPlayFaceX = 560;
constexpr int kPlayFaceY = 642;

// A bundle at the path made of links to the sample's files, less the sample's art files whose names
// begin with the prefix.
void makeBundleWithout(const std::filesystem::path& path, const std::string& prefix)
{
  namespace fs = std::filesystem;
  fs::remove_all(path);
  const fs::path sample(TARVEL_BUNDLE_DIR);
  // Each folder down to the art is made; whatever lies beside it is linked whole.
  const std::vector<fs::path> made = {"", "art", "art/sd", "art/hd"};
  for (const fs::path& folder : made)
  {
    fs::create_directories(path / folder);
    if (!fs::exists(sample / folder))
      continue;
    for (const auto& entry : fs::directory_iterator(sample / folder))
    {
      const fs::path relative = folder / entry.path().filename();
      const bool madeHere = std::find(made.begin(), made.end(), relative) != made.end();
      const bool leftOut = entry.path().filename().string().rfind(prefix, 0) == 0;
      if (!madeHere && !leftOut)
        fs::create_symlink(entry.path(), path / relative);
    }
  }
}

// The log's lines that report an error.
std::vector<std::string> errorLines(const std::string& log)
{
  std::vector<std::string> found;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line))
    if (line.find(" error : ") != std::string::npos)
      found.push_back(line);
  return found;
}

class MissingArt : public ProgramTest
{
protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    if (IsSkipped())
      return;
    bundle_ = std::filesystem::temp_directory_path() / ("tarvel-missing-art-" + std::to_string(getpid()));
    makeBundleWithout(bundle_, kMissingSheet);
  }
  void TearDown() override
  {
    if (!bundle_.empty())
      std::filesystem::remove_all(bundle_);
  }

  // The run log names the missing file in one error line for each battle that did not start, and
  // reports no other error.
  void expectErrorsNamingTheMissingTexture(std::size_t battles) const
  {
    const std::vector<std::string> errors = errorLines(log);
    ASSERT_EQ(errors.size(), battles) << log;
    for (const std::string& error : errors)
      EXPECT_NE(error.find(std::string("Missing texture ") + kMissingTexture), std::string::npos) << log;
  }

  std::filesystem::path bundle_;
};

TEST_F(MissingArt, TheScenarioGivenAtStartUpEndsTheProgramWithAFailureStatus)
{
  run("missing-art-scenario", kRidge + "--frames 5", kWindowSettings.c_str(), bundle_.string());
  // Ended by itself, with the status of a scenario that cannot be opened: not stopped by a signal.
  ASSERT_TRUE(WIFEXITED(status)) << log;
  EXPECT_EQ(WEXITSTATUS(status), 1) << log;
  expectErrorsNamingTheMissingTexture(1);
  EXPECT_NE(log.find("Tarvel2D: the battle map could not be opened."), std::string::npos) << log;
  EXPECT_FALSE(read) << "no picture of a battle that never started";
}

// Each try from the menus fails the same way: a failed start leaves no half-made battle behind that
// would turn the next try away as a game already loaded.
TEST_F(MissingArt, ABattleStartedFromTheMenusTellsThePlayerAndLeavesTheNewGameWindowOpen)
{
  constexpr int kToldFrame = 40;
  const std::string taps = tap(kStartMenuNewGame, 5) + tap(kNewGameFrance, 12) + tap(kNewGameEasy, 16) +
                           tap(kNewGamePlay, 20) + tap(kMessageOk, 50) + tap(kNewGamePlay, 60) +
                           tap(kMessageOk, 90);
  runTakingSnapshots("missing-art-menus", taps + " --frames 110", {kToldFrame}, kWindowSettings.c_str(),
                     bundle_.string());
  ASSERT_TRUE(WIFEXITED(status)) << log;
  ASSERT_EQ(WEXITSTATUS(status), 0) << log;
  ASSERT_NE(log.find("Starting game: data/scenarios/pack-skirmishes/ridge/state.json"), std::string::npos)
      << log;
  expectErrorsNamingTheMissingTexture(2);
  EXPECT_EQ(log.find("Game already loaded."), std::string::npos) << log;
  EXPECT_EQ(log.find("Load already in progress."), std::string::npos) << log;
  ASSERT_TRUE(read) << picture;
  const Picture& told = shots[kToldFrame];
  ASSERT_EQ(told.width, 1024);
  ASSERT_EQ(shot.width, 1024);

  // The message over the new-game window, its OK the one button lit, ...
  EXPECT_TRUE(isButtonBlue(told.at(kMessageOkFaceX, kMessageOkFaceY)));
  EXPECT_FALSE(isButtonBlue(told.at(kPlayFaceX, kPlayFaceY)));
  if (haveTextRecogniser())
  {
    const std::string words = recognisedText(snapshotPath("missing-art-menus", kToldFrame));
    EXPECT_NE(words.find("Cannot start"), std::string::npos) << words;
  }
  // ... and once it is closed, the new-game window again, its Play ready for another try.
  EXPECT_FALSE(isButtonBlue(shot.at(kMessageOkFaceX, kMessageOkFaceY)));
  EXPECT_TRUE(isButtonBlue(shot.at(kPlayFaceX, kPlayFaceY)));
}

} // namespace missingart
} // namespace

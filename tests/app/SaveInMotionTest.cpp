// A battle left while a unit is on its way, as a player leaves it: on the ridge the French battery is
// ordered two hexes forward and the program ends within the move (frame-exact, by --tap and --frames),
// then it is started again and the battle resumed. The autosave holds every unit at rest on a hex, the
// battery on the hex it was sent to, as a battle left once the move was over; resumed, the battle plays
// on (the hussars ride forward) and the battery stays where it is. Needs a display (scripts/test.sh
// starts Xvfb when none is set).
#include "tests/app/ProgramRun.h"
#include "tests/app/RidgeUnitsAtRest.h"
#include "tests/support/TextDifference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace saveinmotioncheck
{

using namespace apptests;

constexpr const char* kResume = "362,208";
constexpr unsigned kBatteryEntity = 12;
constexpr unsigned kHussarsEntity = 11;
// Hex 3 of the map's first row, where the battery is sent from hex 1.
const std::vector<double> kBatteryDestination{3.4641, 0.0};
// The battery is ordered on frame 30 and is still on its way on frame 34, when the program ends (or
// ends on the "exit();" typed on frame 32); the move is over long before frame 80.
constexpr int kOrdered = 30;
constexpr int kWithinTheMove = 34;
constexpr int kLongAfter = 80;

// The ridge opened directly, its objectives closed, and the battery ordered forward on kOrdered.
std::string batteryOrderedForward()
{
  return kRidge + tap(kObjectivesContinue, 5) + tap(ridge::kBattery, kOrdered - 10) +
         tap(ridge::kBatteryForward, kOrdered);
}

using testsupport::firstDifference;

// Each way a player ends the program within the move: its last frame (as the window's close ends it)
// and "exit();" typed into the console, which ends it before any last frame, so that the run takes no
// screenshot (a screenshot asked for and never taken is a failed run).
struct WayOut
{
  const char* name;
  std::string arguments;
  bool endsByItself;
};

std::vector<WayOut> waysOut()
{
  const int console = keyCode("`");
  return {{"last-frame", " --frames " + std::to_string(kWithinTheMove), false},
          {"exit-typed", key(console, kOrdered + 1) + type("exit();", kOrdered + 2), true}};
}

class SaveInMotion : public ProgramTest
{
protected:
  void TearDown() override
  {
    for (const auto& home : homes)
      std::filesystem::remove_all(home);
  }

  // A home of its own for a run of the check, empty at first.
  std::filesystem::path newHome(const std::string& name)
  {
    homes.push_back(std::filesystem::temp_directory_path() /
                    ("tarvel-save-in-motion-" + name + "-" + std::to_string(getpid())));
    std::filesystem::remove_all(homes.back());
    return homes.back();
  }

  static std::filesystem::path autosaveIn(const std::filesystem::path& home)
  {
    return libraryIn(home) / "savedgames" / "autosave.json";
  }

  std::vector<std::filesystem::path> homes;
};

TEST_F(SaveInMotion, ABattleEndedWhileAUnitMovesResumesWithEveryUnitAtRestOnAHex)
{
  // The battle ended long after the move: the save the player would have had.
  const std::filesystem::path atRest = newHome("at-rest");
  runIn(atRest, "save-in-motion-ended-at-rest",
        batteryOrderedForward() + " --frames " + std::to_string(kLongAfter));
  ASSERT_EQ(status, 0) << log;
  const std::string expected = readText(autosaveIn(atRest).string());
  ASSERT_FALSE(expected.empty()) << log;
  const std::vector<double> battery = savedPosition(autosaveIn(atRest), kBatteryEntity);
  ASSERT_EQ(battery.size(), 2u) << expected;
  EXPECT_LT(std::hypot(battery[0] - kBatteryDestination[0], battery[1] - kBatteryDestination[1]),
            kOnHexCentre)
      << "the battery stands on the centre of the hex it was sent to";

  std::filesystem::path left;
  for (const WayOut& way : waysOut())
  {
    SCOPED_TRACE(way.name);
    // Ended within the move: the program's end autosaves the battle, as it stands once the move is over.
    left = newHome(way.name);
    const std::string name = std::string("save-in-motion-ended-moving-") + way.name;
    const std::string arguments = batteryOrderedForward() + " --snapshot '" +
                                  snapshotPath(name, kWithinTheMove - 1) + "'@" +
                                  std::to_string(kWithinTheMove - 1) + way.arguments;
    if (way.endsByItself)
    {
      // Without the command the program would run on until the check's limit stops it.
      logPath = picturesDir() + "/" + name + ".log";
      status = runProgramIn(left, arguments, logPath, kWindowSettings.c_str(), TARVEL_BUNDLE_DIR, 120);
      log = readText(logPath);
      EXPECT_NE(log.find("Tarvel2D: exit requested"), std::string::npos) << log;
    }
    else
    {
      runIn(left, name, arguments);
    }
    ASSERT_EQ(status, 0) << log;
    ASSERT_NE(log.find("Dispatched an order: Move"), std::string::npos) << log;
    const std::string moving = readText(autosaveIn(left).string());
    ASSERT_FALSE(moving.empty()) << log;
    EXPECT_EQ(ridgeUnitsNotAtRest(moving, 8), "") << moving;
    EXPECT_EQ(firstDifference(moving, expected), "") << "left moving, the battle is saved as at rest";
  }

  // Started again: Resume brings the battle back, and it plays on.
  runIn(left, "save-in-motion-resumed",
        tap(kResume, 5) + tap(kObjectivesContinue, 35) + tap(ridge::kHussars, 45) +
            tap(ridge::kHussarsForward, 55) + " --frames 100");
  ASSERT_EQ(status, 0) << log;
  EXPECT_NE(log.find("Loading saved game: savedgames/autosave.json"), std::string::npos) << log;
  EXPECT_EQ(log.find("Saved game load failed"), std::string::npos) << log;
  EXPECT_NE(log.find("Dispatched an order: Move"), std::string::npos) << "the hussars ride on\n" << log;
  const std::string resumed = readText(autosaveIn(left).string());
  EXPECT_EQ(ridgeUnitsNotAtRest(resumed, 8), "") << resumed;
  EXPECT_EQ(savedPosition(autosaveIn(left), kBatteryEntity), battery);
  const std::vector<double> hussars = savedPosition(autosaveIn(left), kHussarsEntity);
  ASSERT_EQ(hussars.size(), 2u) << resumed;
  EXPECT_GT(std::hypot(hussars[0] - -0.5774, hussars[1] - 3.0), 1.0) << "the hussars moved";
}

} // namespace saveinmotioncheck
} // namespace

// An army-builder battle as a player meets it, from the start menu: a new British army made in the army
// editor (a slot taken), played from the armies list against the computer's French corps, the meeting
// engagement on the river bend, the objectives read, the set-up ended by its button; then the developer's
// console hands the player's side to the computer too (the test mode), which plays both sides until the
// battle is over, and its objectives and score screen close it.
// The log says nothing is missing or wrong on the way. Needs a display (scripts/test.sh starts Xvfb when
// none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
namespace armybuilderbattle
{

using namespace apptests;

// Window points (1024 x 768, drawn one to one).
constexpr const char* kStartMenuArmies = "362,508";
constexpr const char* kArmiesNewArmy = "400,698";
constexpr const char* kNewArmyBritishDivision = "676,200";
constexpr const char* kEditorFreeSlot = "762,416";
constexpr const char* kEditorBack = "512,678";
constexpr const char* kNewArmyBack = "512,688";
constexpr const char* kArmiesPlayFirst = "896,158";
constexpr const char* kComputerFrance = "172,204";
constexpr const char* kComputerFirstArmy = "862,166";
constexpr const char* kContinue = "632,656";
constexpr const char* kEndDeployment = "128,358";
constexpr const char* kScoreContinue = "632,507";
const int kConsoleKey = keyCode("`");

// The frames of the set-up and of the battle's end: the computer has played all eight turns by about
// frame 2400, and the objectives of its end stand open well before kBattleOver.
constexpr int kSettingUp = 108;
constexpr int kBattleOver = 2900;

using ArmyBuilderBattle = ProgramTest;

TEST_F(ArmyBuilderBattle, ABuiltArmyFightsTheComputersArmyToTheScoreScreen)
{
  // Made, chosen and set up by clicks; then the console's command hands the player's side to the computer.
  const std::string taps =
      std::string(" --die 4242") + tap(kStartMenuArmies, 5) + tap(kArmiesNewArmy, 12) +
      tap(kNewArmyBritishDivision, 18) + tap(kEditorFreeSlot, 26) + tap(kEditorBack, 32) +
      tap(kNewArmyBack, 40) + tap(kArmiesPlayFirst, 48) + tap(kComputerFrance, 56) +
      tap(kComputerFirstArmy, 60) + tap(kContinue, 66) + tap(kContinue, 72) + tap(kObjectivesContinue, 102) +
      tap(kEndDeployment, kSettingUp + 2) + key(kConsoleKey, kSettingUp + 12) + " --type 'toggleAITest();@" +
      std::to_string(kSettingUp + 20) + "'" + key(kConsoleKey, kSettingUp + 50) +
      tap(kObjectivesContinue, kBattleOver) + tap(kScoreContinue, kBattleOver + 50);
  runTakingSnapshots("army-builder-battle", taps + " --frames " + std::to_string(kBattleOver + 100),
                     {kSettingUp, kBattleOver - 1});
  ASSERT_EQ(status, 0) << log;

  const std::size_t started =
      log.find("Starting game: data/data-packs/rhine/scenarios/meeting/river-bend/state.json");
  ASSERT_NE(started, std::string::npos) << log;
  // The player's British army on the map's British side, the computer's French corps on the other.
  EXPECT_NE(
      log.find("Deploying UI side army \"British Division 1\" (\"napoleonic/british-division\")", started),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("Deploying AI side army \"Temporary AI choice\" (\"napoleonic/french-corps\")", started),
            std::string::npos)
      << log;
  const std::size_t ended = log.find("Ending Deployment Phase", started);
  ASSERT_NE(ended, std::string::npos) << log;
  EXPECT_EQ(log.find("Cannot end Deployment Phase"), std::string::npos) << log;
  EXPECT_NE(log.find("It is now Turn 8", ended), std::string::npos) << log;
  EXPECT_NE(log.find("Battle Report", ended), std::string::npos) << log;
  // No warning, error or fatal line.
  EXPECT_EQ(warningLines(log), std::vector<std::string>{});
}

} // namespace armybuilderbattle
} // namespace

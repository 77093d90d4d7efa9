// Resume in the program as a player meets it: a battle started from the start menu and left in the
// middle of its first turn (the window closes after a unit has moved) lights the start menu's Resume
// button at the next start, and Resume brings the battle back with the unit where it was left; a damaged
// autosave is said on screen, kept aside and no longer offered. Two runs of the program share one home,
// as two sessions of a player share the game's writable folder. Needs a display (scripts/test.sh starts
// Xvfb when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
// The French battery and the hill it is drawn up to, the turn's second action.
constexpr const char* kBattery = "487,538";
constexpr const char* kBatteryForward = "687,538";
// The battery's entity in the ridge's state, and where the state places it.
constexpr unsigned kBatteryEntity = 12;
const std::vector<double> kBatteryStart{1.1547, 0.0};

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

  // The ridge as France; the hussars ride forward and the battery is drawn up, and the program ends
  // before the turn does.
  runIn(home, "resume-02-left-mid-turn",
        "--die 12345" + tap(kStartMenuNewGame, 5) + tap(kNewGameFrance, 12) + tap(kNewGameEasy, 16) +
            tap(kNewGamePlay, 20) + tap(kObjectivesContinue, 40) + tap(kHussars, 50) +
            tap(kHussarsForward, 60) + tap(kBattery, 70) + tap(kBatteryForward, 80) + " --frames 130");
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
  // The window closed mid-turn: the autosave holds the battery where it was drawn up, not where the
  // turn's start (or its first action) left it.
  const std::vector<double> drawnUp = savedPosition(autosave, kBatteryEntity);
  ASSERT_EQ(drawnUp.size(), 2u) << readText(autosave.string());
  EXPECT_GT(std::hypot(drawnUp[0] - kBatteryStart[0], drawnUp[1] - kBatteryStart[1]), 0.5);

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
  // The battle screen, not the start menu, is drawn, and the resumed battle (saved again as the window
  // closes) has the battery where it was left.
  ASSERT_TRUE(read);
  EXPECT_FALSE(isButtonBlue(shot.at(362, 268)));
  EXPECT_FALSE(isButtonBlue(shot.at(362, 208)));
  EXPECT_EQ(savedPosition(autosave, kBatteryEntity), drawnUp);
}

TEST_F(ResumeInTheProgram, ADamagedAutosaveIsSaidOnScreenKeptAsideAndNoLongerOffered)
{
  const std::filesystem::path saves = libraryIn(home) / "savedgames";
  std::filesystem::create_directories(saves);
  std::ofstream(libraryIn(home) / "config.json") << kWindowSettings;
  const std::string damaged =
      "{\"originalstate\":\"data/scenarios/pack-skirmishes/ridge/state.json\",\n\"ent";
  std::ofstream(saves / "autosave.json") << damaged;
  // Found as the start menu opens, before Resume is pressed.
  runIn(home, "resume-05-damaged", "--frames 20");
  ASSERT_EQ(status, 0) << log;
  EXPECT_NE(log.find("Kept the damaged saved game as"), std::string::npos) << log;
  EXPECT_EQ(log.find("Saved game origin"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(saves / "autosave.json"));
  EXPECT_EQ(readText((saves / "autosave.json.damaged").string()), damaged);
  ASSERT_TRUE(read);
  // The start menu, under the message that says why.
  if (haveTextRecogniser())
  {
    const std::string words = recognisedText(picture);
    EXPECT_NE(words.find("Cannot load"), std::string::npos) << words;
    EXPECT_NE(words.find("autosave.json.damaged"), std::string::npos) << words;
  }
  runIn(home, "resume-06-not-offered", "--frames 5");
  ASSERT_EQ(status, 0) << log;
  EXPECT_TRUE(isButtonBlue(shot.at(362, 268)));
  EXPECT_FALSE(isButtonBlue(shot.at(362, 208)));
}

// "exit();" typed into the console in the middle of a battle ends the program as the window's close
// button does: at once, with exit status 0, the battle kept as the autosave where it was left.
TEST_F(ResumeInTheProgram, ExitTypedInTheConsoleEndsTheProgramWithTheBattleAutosaved)
{
  const int console = keyCode("`");
  const std::string snapshot = snapshotPath("exit-typed", 104);
  std::filesystem::remove(snapshot);
  logPath = picturesDir() + "/exit-typed.log";
  // Without the command the program would run on until the check's limit stops it.
  status = runProgramIn(home,
                        "--die 12345" + tap(kStartMenuNewGame, 5) + tap(kNewGameFrance, 12) +
                            tap(kNewGameEasy, 16) + tap(kNewGamePlay, 20) + tap(kObjectivesContinue, 40) +
                            tap(kBattery, 50) + tap(kBatteryForward, 60) + key(console, 90) +
                            type("exit();", 100) + " --snapshot '" + snapshot + "'@104",
                        logPath, kWindowSettings.c_str(), TARVEL_BUNDLE_DIR, 120);
  log = readText(logPath);
  ASSERT_EQ(status, 0) << log;
  EXPECT_NE(log.find("Tarvel2D: exit requested"), std::string::npos) << log;
  ASSERT_NE(log.find("Dispatched an order: Move"), std::string::npos) << log;
  EXPECT_TRUE(readPicture(snapshot, shot)) << snapshot;
  const std::filesystem::path autosave = libraryIn(home) / "savedgames" / "autosave.json";
  ASSERT_TRUE(std::filesystem::exists(autosave)) << log;
  const std::vector<double> drawnUp = savedPosition(autosave, kBatteryEntity);
  ASSERT_EQ(drawnUp.size(), 2u) << readText(autosave.string());
  EXPECT_GT(std::hypot(drawnUp[0] - kBatteryStart[0], drawnUp[1] - kBatteryStart[1]), 0.5);
}

// The army editor's way into an army battle's set-up (1024 x 768): a new French corps (its grenadiers
// added, so that the editor keeps it), played from the armies list against the computer's British
// division on the river bend.
constexpr const char* kStartMenuArmies = "362,508";
constexpr const char* kArmiesNewArmy = "400,698";
constexpr const char* kNewArmyFrance = "332,238";
constexpr const char* kNewArmyFrenchCorps = "676,200";
constexpr const char* kEditorGrenadiers = "762,373";
constexpr const char* kEditorBack = "512,678";
constexpr const char* kNewArmyBack = "512,688";
constexpr const char* kArmiesPlayFirst = "896,158";
constexpr const char* kComputerFirstArmy = "862,166";
constexpr const char* kContinue = "632,656";
// Below the French army's three rows of the set-up list.
constexpr const char* kEndDeployment = "128,216";
const std::string kRiverBend = "data/data-packs/rhine/scenarios/meeting/river-bend/state.json";

// Runs the program in the home until the test given holds for the autosave's text, then kills it as a
// crash would (SIGKILL: nothing of the program's own runs after); true when the test held in time.
bool killOnceAutosaved(const std::filesystem::path& home, const std::string& arguments,
                       const std::string& log, bool (*saved)(const std::string&))
{
  const std::string command = "exec env HOME='" + home.string() + "' XDG_DATA_HOME='" +
                              (home / "share").string() + "' BUNDLE_DIR='" TARVEL_BUNDLE_DIR "/' " +
                              "ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 '" +
                              TARVEL_PROGRAM "' " + arguments + " > '" + log + "' 2>&1";
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return false;
  const std::filesystem::path autosave = libraryIn(home) / "savedgames" / "autosave.json";
  bool held = false;
  for (int wait = 0; wait < 3000 && !held; ++wait)
  {
    held = saved(readText(autosave.string()));
    if (!held)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (waitpid(pid, nullptr, WNOHANG) == pid)
      return held;
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return held;
}

// The units of an army a saved game holds: the entities that deploy, of the nation whose blueprints'
// names begin with the prefix given.
int armyUnitsIn(const std::string& save, const std::string& nation)
{
  rapidjson::Document document;
  document.Parse(save.c_str());
  int units = 0;
  if (document.HasParseError() || !document.IsObject() || !document.HasMember("entities") ||
      !document["entities"].IsArray())
    return 0;
  for (const auto& entity : document["entities"].GetArray())
    units += entity.IsObject() && entity.HasMember("dep") && entity.HasMember("blueprint") &&
                     entity["blueprint"].IsString() &&
                     std::string(entity["blueprint"].GetString()).rfind(nation, 0) == 0
                 ? 1
                 : 0;
  return units;
}

// A battle played before, then an army battle's set-up killed as a crash would kill it: the set-up was
// kept as it opened, and Resume brings back that set-up (its End deployment button ends it), not the
// battle played before.
TEST_F(ResumeInTheProgram, ResumeAfterAKillDuringTheSetUpBringsBackTheSetUp)
{
  runIn(home, "resume-07-played-before", kRidge + tap(kObjectivesContinue, 5) + " --frames 20");
  ASSERT_EQ(status, 0) << log;
  const std::filesystem::path autosave = libraryIn(home) / "savedgames" / "autosave.json";
  ASSERT_NE(readText(autosave.string()).find("pack-skirmishes/ridge/state.json"), std::string::npos);

  const std::string killedLog = picturesDir() + "/resume-08-killed-in-set-up.log";
  const bool kept = killOnceAutosaved(
      home,
      "--die 4242" + tap(kStartMenuArmies, 5) + tap(kArmiesNewArmy, 12) + tap(kNewArmyFrance, 18) +
          tap(kNewArmyFrenchCorps, 24) + tap(kEditorGrenadiers, 32) + tap(kEditorBack, 38) +
          tap(kNewArmyBack, 46) + tap(kArmiesPlayFirst, 54) + tap(kComputerFirstArmy, 60) +
          tap(kContinue, 66) + tap(kContinue, 72) + " --screenshot '" + picturesDir() +
          "/resume-08-killed-in-set-up.png' --frames 100000",
      killedLog, [](const std::string& text) { return text.find(kRiverBend) != std::string::npos; });
  const std::string killed = readText(killedLog);
  ASSERT_TRUE(kept) << killed;
  ASSERT_NE(killed.find("Starting game: " + kRiverBend), std::string::npos) << killed;
  EXPECT_EQ(killed.find("Ending Deployment Phase"), std::string::npos) << killed;
  // The autosave read after the kill: the river bend in its set-up, the French army placed.
  const std::string save = readText(autosave.string());
  EXPECT_EQ(save.rfind(R"({"originalstate":")" + kRiverBend + "\"", 0), 0u) << save.substr(0, 200);
  EXPECT_GE(armyUnitsIn(save, "fr-"), 4) << save;

  runIn(home, "resume-09-set-up-resumed",
        tap(kResume, 5) + tap(kObjectivesContinue, 40) + tap(kEndDeployment, 60) + " --frames 90");
  ASSERT_EQ(status, 0) << log;
  EXPECT_NE(log.find("Loading saved game: savedgames/autosave.json"), std::string::npos) << log;
  EXPECT_NE(log.find("Saved game origin: " + kRiverBend.substr(5)), std::string::npos) << log;
  EXPECT_EQ(log.find("pack-skirmishes/ridge"), std::string::npos) << log;
  // The set-up is open again: its button ends it.
  EXPECT_NE(log.find("Ending Deployment Phase"), std::string::npos) << log;
}

} // namespace resumecheck
} // namespace

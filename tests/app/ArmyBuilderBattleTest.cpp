// An army-builder battle as a player meets it, from the start menu: a new British army made in the army
// editor (a slot taken), played from the armies list against the computer's French corps, the meeting
// engagement on the river bend, the objectives read, the set-up ended by its button; then the developer's
// console hands the player's side to the computer too (the test mode), which plays both sides until the
// battle is over, and its objectives and score screen close it.
// The log says nothing is missing or wrong on the way. A French army set up by hand: its units stand
// where the rules let them, one is placed by tapping it and a marked hex, and the saved game holds no
// two units on a hex where the rules would not let them stop together. Two starts without a die set the
// battle up differently, two with the same die alike. An army file whose general's slot was damaged by
// hand is mended with its general, and the battle played with it has him. Needs a display (scripts/test.sh
// starts Xvfb when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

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
// Below the set-up list's three rows (either army).
constexpr const char* kEndDeployment = "128,216";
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
  // The bridge decides the battle, or the losses at the eighth turn: fought over turns either way, not
  // won by the first step onto the bridge as play opens.
  EXPECT_NE(log.find("It is now Turn 3", ended), std::string::npos) << log;
  EXPECT_NE(log.find("Battle Report", ended), std::string::npos) << log;
  // No warning, error or fatal line.
  EXPECT_EQ(warningLines(log), std::vector<std::string>{});
}

// The French army's way to the set-up (1024 x 768): France and its corps in the new-army window, the
// Grenadier Battalion added (a variant of the line battalion, with no picture of its own), the British
// division for the computer, then the meeting engagement on the river bend.
constexpr const char* kNewArmyFrance = "332,238";
constexpr const char* kNewArmyFrenchCorps = "676,200";
constexpr const char* kEditorGrenadiers = "762,373";
constexpr const char* kComputerFirstBritishArmy = "862,166";
// A Ligne battalion the planner put in the centre area (the map's hex at (1.15, 2), where the die 4242 seeds
// the placement), and a free hex of the left area, marked once the battalion is chosen: the map's hex at
// (0, 4).
constexpr const char* kLigneBattalion = "490,334";
constexpr const char* kMarkedHex = "390,203";
constexpr float kMarkedHexX = 0.0f;
constexpr float kMarkedHexY = 4.0f;
constexpr int kPlaced = 150;
constexpr int kPlaying = 200;

// The units of a saved game that deploy, each with its blueprint and its position.
struct SavedUnit
{
  std::string blueprint;
  double x = 0.0;
  double y = 0.0;
};

std::vector<SavedUnit> savedUnits(const std::filesystem::path& save)
{
  rapidjson::Document document;
  document.Parse(readText(save.string()).c_str());
  std::vector<SavedUnit> units;
  if (document.HasParseError() || !document.IsObject() || !document.HasMember("entities") ||
      !document["entities"].IsArray())
    return units;
  const auto& entities = document["entities"];
  for (rapidjson::SizeType i = 0; i < entities.Size(); ++i)
  {
    const auto& entity = entities[i];
    if (!entity.IsObject() || !entity.HasMember("dep") || !entity.HasMember("pos") ||
        !entity["pos"].IsArray() || entity["pos"].Size() < 2 || !entity.HasMember("blueprint") ||
        !entity["blueprint"].IsString())
      continue;
    units.push_back(
        {entity["blueprint"].GetString(), entity["pos"][0].GetDouble(), entity["pos"][1].GetDouble()});
  }
  return units;
}

// The sample mod's rule for sharing a hex: a general may join a unit, but no battalion, squadron or battery
// stops on another. The hexes (by position) that hold two units neither of which is a general.
std::vector<std::string> forbiddenStacks(const std::vector<SavedUnit>& units)
{
  std::map<std::pair<long, long>, std::vector<std::string>> byHex;
  for (const SavedUnit& unit : units)
  {
    if (unit.x >= 0.0 && unit.y >= 0.0)
      byHex[{std::lround(unit.x * 100.0), std::lround(unit.y * 100.0)}].push_back(unit.blueprint);
  }
  std::vector<std::string> stacks;
  for (const auto& [at, blueprints] : byHex)
  {
    int units = 0;
    std::string names;
    for (const std::string& blueprint : blueprints)
    {
      units += blueprint.find("-general") == std::string::npos ? 1 : 0;
      names += " " + blueprint;
    }
    if (units > 1)
      stacks.push_back("(" + std::to_string(at.first) + ", " + std::to_string(at.second) + "):" + names);
  }
  return stacks;
}

TEST_F(ArmyBuilderBattle, AUnitIsPlacedByHandAndNoTwoUnitsStandWhereTheRulesForbid)
{
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("tarvel-army-set-up-" + std::to_string(getpid()));
  std::filesystem::remove_all(home);
  const std::string taps = std::string(" --die 4242") + tap(kStartMenuArmies, 5) + tap(kArmiesNewArmy, 12) +
                           tap(kNewArmyFrance, 18) + tap(kNewArmyFrenchCorps, 24) +
                           tap(kEditorGrenadiers, 32) + tap(kEditorBack, 38) + tap(kNewArmyBack, 46) +
                           tap(kArmiesPlayFirst, 54) + tap(kComputerFirstBritishArmy, 60) +
                           tap(kContinue, 66) + tap(kContinue, 72) + tap(kObjectivesContinue, 102) +
                           tap(kLigneBattalion, 112) + tap(kMarkedHex, 120) +
                           tap(kEndDeployment, kPlaced + 2) + " --frames " + std::to_string(kPlaying + 2);
  runInTakingSnapshots(home, "army-builder-set-up", taps, {kSettingUp, kPlaced, kPlaying});
  const std::vector<SavedUnit> units = savedUnits(libraryIn(home) / "savedgames" / "autosave.json");
  std::filesystem::remove_all(home);
  ASSERT_EQ(status, 0) << log;

  const std::size_t started =
      log.find("Starting game: data/data-packs/rhine/scenarios/meeting/river-bend/state.json");
  ASSERT_NE(started, std::string::npos) << log;
  EXPECT_NE(log.find("Deploying UI side army \"Corps d'Armee 1\" (\"napoleonic/french-corps\")", started),
            std::string::npos)
      << log;
  // The tapped battalion took the marked hex before the set-up ended.
  const std::size_t placed = log.find("Dispatched an order: Deployment", started);
  const std::size_t ended = log.find("Ending Deployment Phase", started);
  ASSERT_NE(placed, std::string::npos) << log;
  ASSERT_NE(ended, std::string::npos) << log;
  EXPECT_LT(placed, ended);
  // Every row of the set-up had its picture, the grenadiers' too: no warning on the way.
  EXPECT_EQ(warningLines(log), std::vector<std::string>{});

  // The game saved as play began: both armies on the map, the placed battalion on its hex, and no hex
  // holding two units that may not stop together.
  ASSERT_GE(units.size(), 8u);
  int onMarkedHex = 0;
  for (const SavedUnit& unit : units)
    onMarkedHex += std::abs(unit.x - kMarkedHexX) < 0.01 && std::abs(unit.y - kMarkedHexY) < 0.01 &&
                           unit.blueprint == "fr-line-infantry"
                       ? 1
                       : 0;
  EXPECT_EQ(onMarkedHex, 1);
  EXPECT_EQ(forbiddenStacks(units), std::vector<std::string>{});
}

// Where each unit of a saved game stands, in the order the game holds them: what tells two set-ups apart.
std::vector<std::string> placementOf(const std::vector<SavedUnit>& units)
{
  std::vector<std::string> placement;
  for (const SavedUnit& unit : units)
    placement.push_back(unit.blueprint + " at (" + std::to_string(std::lround(unit.x * 100.0)) + ", " +
                        std::to_string(std::lround(unit.y * 100.0)) + ")");
  return placement;
}

// A French corps the player edited by hand, its general's slot holding "two": the armies list mends it as
// it opens, says so (its OK put away at the message's place), and the mended army keeps its general, as
// the editor (opened from the list and left again) shows it. Played from the list against the British
// division, the battle starts with the general on the French side.
constexpr const char* kMessageOk = "512,474";
constexpr const char* kArmiesEditFirst = "716,158";
// Below the set-up list's two rows (the battalions and the general).
constexpr const char* kEndDeploymentBelowTwoRows = "128,172";

TEST_F(ArmyBuilderBattle, AnArmyWhoseGeneralWasDamagedIsMendedWithHimAndPlaysWithHim)
{
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("tarvel-army-mended-" + std::to_string(getpid()));
  std::filesystem::remove_all(home);
  const std::filesystem::path armies = libraryIn(home) / "armies";
  std::filesystem::create_directories(armies);
  std::ofstream(libraryIn(home) / "config.json") << kWindowSettings;
  const std::string damaged =
      R"({"spec": "napoleonic/french-corps", "maxPointsSize": 60, "state": [)"
      R"({"name": "Headquarters", "value": "two"}, {"name": "Line Brigade", "value": 1},)"
      R"( {"value": 0}, {"value": 0}, {"value": 0}, {"value": 0}]})";
  std::ofstream(armies / "hand.json") << damaged;
  constexpr int kEditorOpen = 32;
  const std::string taps = std::string(" --die 4242") + tap(kStartMenuArmies, 5) + tap(kMessageOk, 14) +
                           tap(kArmiesEditFirst, 22) + tap(kEditorBack, 38) + tap(kArmiesPlayFirst, 54) +
                           tap(kComputerFirstBritishArmy, 60) + tap(kContinue, 66) + tap(kContinue, 72) +
                           tap(kObjectivesContinue, 102) + tap(kEndDeploymentBelowTwoRows, kPlaced + 2) +
                           " --frames " + std::to_string(kPlaying + 2);
  runInTakingSnapshots(home, "army-mended-general", taps, {10, kEditorOpen, kSettingUp});
  const std::vector<SavedUnit> units = savedUnits(libraryIn(home) / "savedgames" / "autosave.json");
  const std::string mended = readText((armies / "hand.json").string());
  const std::string kept = readText((armies / "hand.json.damaged").string());
  std::filesystem::remove_all(home);
  ASSERT_EQ(status, 0) << log;

  // Kept as it was, mended with the general taken.
  EXPECT_EQ(kept, damaged);
  rapidjson::Document army;
  army.Parse(mended.c_str());
  ASSERT_TRUE(!army.HasParseError() && army.IsObject() && army.HasMember("state") &&
              army["state"].IsArray() && army["state"].Size() == 6u)
      << mended;
  EXPECT_EQ(army["state"][0]["value"].GetInt(), 1) << mended;
  EXPECT_EQ(army["state"][1]["value"].GetInt(), 1) << mended;

  const std::size_t started =
      log.find("Starting game: data/data-packs/rhine/scenarios/meeting/river-bend/state.json");
  ASSERT_NE(started, std::string::npos) << log;
  EXPECT_NE(log.find("Deploying UI side army \"hand\" (\"napoleonic/french-corps\")", started),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Ending Deployment Phase", started), std::string::npos) << log;
  // The mend is the run's one warning.
  const std::vector<std::string> warnings = warningLines(log);
  ASSERT_EQ(warnings.size(), 1u) << log;
  EXPECT_NE(warnings[0].find("Army 'hand' in '"), std::string::npos) << warnings[0];

  // The game saved as play began holds the French general among the units set up.
  int generals = 0;
  for (const SavedUnit& unit : units)
    generals += unit.blueprint == "fr-general" ? 1 : 0;
  EXPECT_EQ(generals, 1) << placementOf(units).size() << " units saved";
}

// The army battle's set-up as two starts of the program leave it: the British army made and played from
// the armies list against the French corps, the set-up ended at once and the game saved as play begins.
// Started without a die, the program seeds its army placement from the clock, so each start sets the
// battle up anew; with the same die, a scripted run repeats its set-up.
TEST_F(ArmyBuilderBattle, EachStartSetsAnArmyBattleUpAnewUnlessTheDieIsGiven)
{
  const std::string taps = tap(kStartMenuArmies, 5) + tap(kArmiesNewArmy, 12) +
                           tap(kNewArmyBritishDivision, 18) + tap(kEditorFreeSlot, 26) +
                           tap(kEditorBack, 32) + tap(kNewArmyBack, 40) + tap(kArmiesPlayFirst, 48) +
                           tap(kComputerFrance, 56) + tap(kComputerFirstArmy, 60) + tap(kContinue, 66) +
                           tap(kContinue, 72) + tap(kObjectivesContinue, 102) +
                           tap(kEndDeployment, kSettingUp + 2) + " --frames " + std::to_string(kPlaying + 2);
  // The placement a start left in its autosave, the game saved as its log says play began.
  const auto setUpBy = [&](const std::string& name, const std::string& die)
  {
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("tarvel-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
    runIn(home, name, die + taps);
    const std::vector<SavedUnit> units = savedUnits(libraryIn(home) / "savedgames" / "autosave.json");
    std::filesystem::remove_all(home);
    EXPECT_EQ(status, 0) << log;
    const std::size_t started =
        log.find("Starting game: data/data-packs/rhine/scenarios/meeting/river-bend/state.json");
    EXPECT_NE(started, std::string::npos) << log;
    EXPECT_NE(log.find("Ending Deployment Phase", started == std::string::npos ? 0 : started),
              std::string::npos)
        << log;
    EXPECT_GE(units.size(), 8u) << name;
    return placementOf(units);
  };
  // A set-up may come out alike by chance now and then (a few in a hundred pairs of starts): further
  // starts, up to four in all, make sure the set-up follows the clock and not a fixed seed.
  const std::vector<std::string> first = setUpBy("army-set-up-first", "");
  ASSERT_FALSE(first.empty());
  bool anew = false;
  for (int start = 2; start <= 4 && !anew; ++start)
    anew = setUpBy("army-set-up-" + std::to_string(start), "") != first;
  EXPECT_TRUE(anew) << "four starts without a die set the army battle up alike";
  const std::vector<std::string> scripted = setUpBy("army-set-up-die", " --die 4242");
  ASSERT_FALSE(scripted.empty());
  EXPECT_EQ(setUpBy("army-set-up-die-again", " --die 4242"), scripted)
      << "two starts with the same die set the army battle up differently";
}

} // namespace armybuilderbattle
} // namespace

// An army-builder battle as a player meets it, from the start menu: a new British army made in the army
// editor (a slot taken), played from the armies list against the computer's French corps, the meeting
// engagement on the river bend, the objectives read, the set-up ended by its button; then the developer's
// console hands the player's side to the computer too (the test mode), which plays both sides until the
// battle is over, and its objectives and score screen close it.
// The log says nothing is missing or wrong on the way. A French army set up by hand: a tap places a unit
// on a hex of its side's set-up areas, beside another unit where the mod lets them share a hex, and never
// outside the areas; the saved game holds every unit where the set-up rules let it stand. Two starts without
// a die set the battle up differently, two with the same die alike. An army file whose general's slot was
// damaged by hand is mended with its general, and the battle played with it has him. The armies list
// shows an army's points as its file holds them after an edit. The set-up list's row of a general who
// rides with a battalion says which, and a click on it lights the battalion's hex. Needs a display
// (scripts/test.sh starts Xvfb when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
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

// The river bend's hexes, numbered as the map numbers them (column + row x 6), and the ones the set-up
// below taps (window points of the set-up, the map drawn whole, its row 0 at the bottom). The planner,
// seeded by the die 4242, puts the French Ligne battalions on hexes 13 and 1, the grenadiers on hex 7 and
// the general on hex 6.
struct MapHex
{
  int index;
  const char* point;
};
constexpr MapHex kLigneBattalionHex{13, "490,334"};
constexpr MapHex kSecondLigneHex{1, "490,466"};
constexpr MapHex kGrenadiersHex{7, "440,400"};
// A free hex of the French left area, and the open hex beside it, on the French bank but in no French
// area: the set-up lets no unit stand there.
constexpr MapHex kFreeLeftHex{24, "390,203"};
constexpr MapHex kOutsideTheAreas{25, "490,203"};
// The frames the hand-made set-up ends on and that play has begun by; the army battles below end their
// set-up at once and play by kPlaying.
constexpr int kPlacedByHand = 190;
constexpr int kPlayingAfterHand = 240;
constexpr int kPlaying = 200;

// The hexes of each side's set-up areas on the river bend (its map's areas deploy0-* for France, the
// side the set-up names 0, and deploy1-* for Britain), worked out from the map.
const std::map<int, std::set<int>> kSetUpHexes{{0, {0, 1, 6, 7, 12, 13, 18, 19, 24}},
                                               {1, {4, 5, 10, 11, 16, 17, 22, 23, 29}}};

// The units of a saved game that deploy, each with its blueprint, its position and whether it stands on
// the map, and the side whose set-up area it was placed from (the number in its area's name, "deploy<side>-
// <area>"; -1 without one).
struct SavedUnit
{
  std::string blueprint;
  double x = 0.0;
  double y = 0.0;
  bool onMap = false;
  int side = -1;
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
    if (!entity.IsObject() || !entity.HasMember("dep") || !entity["dep"].IsObject() ||
        !entity.HasMember("pos") || !entity["pos"].IsArray() || entity["pos"].Size() < 2 ||
        !entity.HasMember("blueprint") || !entity["blueprint"].IsString())
      continue;
    const auto& deployment = entity["dep"];
    SavedUnit unit{entity["blueprint"].GetString(), entity["pos"][0].GetDouble(),
                   entity["pos"][1].GetDouble()};
    unit.onMap = deployment.HasMember("d") && deployment["d"].IsBool() && deployment["d"].GetBool();
    if (deployment.HasMember("aa") && deployment["aa"].IsString())
    {
      const std::string area = deployment["aa"].GetString();
      if (area.rfind("deploy", 0) == 0 && area.size() > 6 &&
          std::isdigit(static_cast<unsigned char>(area[6])))
        unit.side = std::atoi(area.c_str() + 6);
    }
    units.push_back(unit);
  }
  return units;
}

// The river bend's hex under a map position: its centre is x = (2 x column - (row mod 2)) x 1.1547 / 2,
// y = row; -1 off its 6 x 5 hexes.
int hexUnder(double x, double y)
{
  const long row = std::lround(y);
  const long column = std::lround((x / 0.57735027 + static_cast<double>(row % 2)) / 2.0);
  if (row < 0 || row > 4 || column < 0 || column > 5)
    return -1;
  return static_cast<int>(column + row * 6);
}

// The units standing on a hex, by their blueprints.
std::vector<std::string> unitsOn(const std::vector<SavedUnit>& units, int hex)
{
  std::vector<std::string> found;
  for (const SavedUnit& unit : units)
    if (unit.onMap && hexUnder(unit.x, unit.y) == hex)
      found.push_back(unit.blueprint);
  return found;
}

// Where the saved units break the sample mod's set-up rules: a unit on the map stands on a hex of its own
// side's set-up areas, never with a unit of the other side, and a battery never on a battery's hex (the
// mod's unit kinds let infantry, cavalry and generals share a hex with any of their side, a battery with
// all but another battery).
std::vector<std::string> brokenSetUpRules(const std::vector<SavedUnit>& units)
{
  std::vector<std::string> broken;
  std::map<int, std::vector<const SavedUnit*>> byHex;
  for (const SavedUnit& unit : units)
  {
    if (!unit.onMap)
      continue;
    const int hex = hexUnder(unit.x, unit.y);
    const auto area = kSetUpHexes.find(unit.side);
    if (area == kSetUpHexes.end() || area->second.count(hex) == 0)
      broken.push_back(unit.blueprint + " of side " + std::to_string(unit.side) + " on hex " +
                       std::to_string(hex) + ", outside its side's set-up areas");
    byHex[hex].push_back(&unit);
  }
  for (const auto& [hex, standing] : byHex)
  {
    int batteries = 0;
    std::set<int> sides;
    std::string names;
    for (const SavedUnit* unit : standing)
    {
      batteries += unit->blueprint.find("-battery") != std::string::npos ? 1 : 0;
      sides.insert(unit->side);
      names += " " + unit->blueprint;
    }
    if (batteries > 1 || sides.size() > 1)
      broken.push_back("hex " + std::to_string(hex) + " holds units that may not stand together:" + names);
  }
  return broken;
}

// A French army set up by hand: a Ligne battalion tapped and then a free hex of the left area, where it
// goes; tapped again and then the open hex beside it, in no French area, where the set-up lets it not go
// (the tap gives no order); the other battalion tapped and then the grenadiers' hex, where it joins them,
// as the mod lets battalions share a hex; the next unit of that hex tapped and then the open hex again.
// A tap where a unit may stand gives the order, whether or not the hex holds a unit already, so each
// unit's place is tapped once it is selected. The game saved as play begins holds every unit where the
// set-up rules let it stand.
TEST_F(ArmyBuilderBattle, UnitsArePlacedByHandOnlyWhereTheSetUpRulesLetThemStand)
{
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("tarvel-army-set-up-" + std::to_string(getpid()));
  std::filesystem::remove_all(home);
  const std::string taps =
      std::string(" --die 4242") + tap(kStartMenuArmies, 5) + tap(kArmiesNewArmy, 12) +
      tap(kNewArmyFrance, 18) + tap(kNewArmyFrenchCorps, 24) + tap(kEditorGrenadiers, 32) +
      tap(kEditorBack, 38) + tap(kNewArmyBack, 46) + tap(kArmiesPlayFirst, 54) +
      tap(kComputerFirstBritishArmy, 60) + tap(kContinue, 66) + tap(kContinue, 72) +
      tap(kObjectivesContinue, 102) + tap(kLigneBattalionHex.point, 112) + tap(kFreeLeftHex.point, 120) +
      tap(kFreeLeftHex.point, 136) + tap(kOutsideTheAreas.point, 144) + tap(kSecondLigneHex.point, 156) +
      tap(kGrenadiersHex.point, 164) + tap(kGrenadiersHex.point, 176) + tap(kOutsideTheAreas.point, 184) +
      tap(kEndDeployment, kPlacedByHand + 2) + " --frames " + std::to_string(kPlayingAfterHand + 2);
  runInTakingSnapshots(home, "army-builder-set-up", taps,
                       {kSettingUp, 150, kPlacedByHand, kPlayingAfterHand});
  const std::vector<SavedUnit> units = savedUnits(libraryIn(home) / "savedgames" / "autosave.json");
  std::filesystem::remove_all(home);
  ASSERT_EQ(status, 0) << log;

  const std::size_t started =
      log.find("Starting game: data/data-packs/rhine/scenarios/meeting/river-bend/state.json");
  ASSERT_NE(started, std::string::npos) << log;
  EXPECT_NE(log.find("Deploying UI side army \"Corps d'Armee 1\" (\"napoleonic/french-corps\")", started),
            std::string::npos)
      << log;
  const std::size_t ended = log.find("Ending Deployment Phase", started);
  ASSERT_NE(ended, std::string::npos) << log;
  // Two taps placed a battalion; the taps outside the areas placed none.
  int placements = 0;
  for (std::size_t at = log.find("Dispatched an order: Deployment", started); at < ended;
       at = log.find("Dispatched an order: Deployment", at + 1))
    ++placements;
  EXPECT_EQ(placements, 2) << log;
  // Every row of the set-up had its picture, the grenadiers' too: no warning on the way.
  EXPECT_EQ(warningLines(log), std::vector<std::string>{});

  // The game saved as play began: both armies on the map, the battalions where the taps put them, none
  // outside the areas, and no unit where the set-up rules forbid it.
  ASSERT_GE(units.size(), 8u);
  EXPECT_EQ(unitsOn(units, kFreeLeftHex.index), std::vector<std::string>{"fr-line-infantry"});
  EXPECT_EQ(unitsOn(units, kOutsideTheAreas.index), std::vector<std::string>{});
  EXPECT_EQ(unitsOn(units, kLigneBattalionHex.index), std::vector<std::string>{});
  std::vector<std::string> joined = unitsOn(units, kGrenadiersHex.index);
  std::sort(joined.begin(), joined.end());
  // The planner joined the general to the grenadiers, the unit of his side the fewest enemies could
  // close with: the battalion placed by hand stands with them both.
  EXPECT_EQ(joined, (std::vector<std::string>{"fr-general", "fr-line-infantry",
                                              "fr-line-infantry_grenadiers-leader"}));
  EXPECT_EQ(brokenSetUpRules(units), std::vector<std::string>{});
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
// The set-up lists the battalion that carries the general in a row of its own, below the row of its
// kind: the two battalions and the general take three rows.
constexpr const char* kEndDeploymentBelowThreeRows = "128,216";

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
  constexpr int kPlaced = 150;
  const std::string taps = std::string(" --die 4242") + tap(kStartMenuArmies, 5) + tap(kMessageOk, 14) +
                           tap(kArmiesEditFirst, 22) + tap(kEditorBack, 38) + tap(kArmiesPlayFirst, 54) +
                           tap(kComputerFirstBritishArmy, 60) + tap(kContinue, 66) + tap(kContinue, 72) +
                           tap(kObjectivesContinue, 102) + tap(kEndDeploymentBelowThreeRows, kPlaced + 2) +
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

// The French corps with its grenadiers on the river bend, where the planner sets the general up joined to
// the grenadiers: the set-up list's third row, the general's, says that he rides with the Grenadier
// Battalion, and a click on the row lights that battalion's hex, where the game saved as play began has
// them both.
constexpr const char* kGeneralsRow = "128,168";
constexpr int kRowClicked = 112;
constexpr int kRowLit = 126;

TEST_F(ArmyBuilderBattle, TheGeneralsSetUpRowSaysWhichBattalionHeRidesWithAndLightsItsHex)
{
  if (!requireTool("tesseract", "tesseract-ocr", "to read the general's row of the set-up list") ||
      !requireTool("convert", "imagemagick", "to cut the row out of the picture"))
    return;
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("tarvel-army-general-row-" + std::to_string(getpid()));
  std::filesystem::remove_all(home);
  const std::string name = "army-general-row";
  const std::string taps = std::string(" --die 4242") + tap(kStartMenuArmies, 5) + tap(kArmiesNewArmy, 12) +
                           tap(kNewArmyFrance, 18) + tap(kNewArmyFrenchCorps, 24) +
                           tap(kEditorGrenadiers, 32) + tap(kEditorBack, 38) + tap(kNewArmyBack, 46) +
                           tap(kArmiesPlayFirst, 54) + tap(kComputerFirstBritishArmy, 60) +
                           tap(kContinue, 66) + tap(kContinue, 72) + tap(kObjectivesContinue, 102) +
                           tap(kGeneralsRow, kRowClicked) + tap(kEndDeployment, kRowLit + 10) + " --frames " +
                           std::to_string(kPlaying + 2);
  runInTakingSnapshots(home, name, taps, {kSettingUp, kRowLit});
  const std::vector<SavedUnit> units = savedUnits(libraryIn(home) / "savedgames" / "autosave.json");
  std::filesystem::remove_all(home);
  ASSERT_EQ(status, 0) << log;
  ASSERT_NE(log.find("Starting game: data/data-packs/rhine/scenarios/meeting/river-bend/state.json"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Deployment list item clicked, index: 2"), std::string::npos) << log;
  EXPECT_NE(log.find("Ending Deployment Phase"), std::string::npos) << log;

  // The name of the row as the list shows it, left of its quantity.
  const std::string shot = snapshotPath(name, kSettingUp);
  const std::string row = picturesDir() + "/" + name + "-row.png";
  ASSERT_EQ(runTool("convert '" + shot + "' -crop 128x40+52+148 +repage -resize 400% '" + row + "'"), 0)
      << shot;
  const std::string words = recognisedText(row);
  EXPECT_NE(words.find("General of Division, with the Grenadier Battalion"), std::string::npos)
      << words << " in " << row;

  // Where the general and the battalion that carries him stand as play begins: one hex.
  int generalHex = -1;
  std::vector<std::string> there;
  for (const SavedUnit& unit : units)
    generalHex = unit.blueprint == "fr-general" && unit.onMap ? hexUnder(unit.x, unit.y) : generalHex;
  ASSERT_GE(generalHex, 0) << placementOf(units).size() << " units saved";
  there = unitsOn(units, generalHex);
  std::sort(there.begin(), there.end());
  EXPECT_EQ(there, (std::vector<std::string>{"fr-general", "fr-line-infantry_grenadiers-leader"}));
  // That hex lit by the click and no other: its outline's blue just inside the hex's left and right
  // corners (x = 390 + 100 x column - 50 x (row mod 2), y = 466 - 66 x row at its centre, the corners 50
  // aside, where the hexes beside it meet it).
  // The highlight pulses, so a lit corner is told by the blue it adds to the picture before the click.
  const auto outlined = [&](int hex)
  {
    const int column = hex % 6;
    const int row = hex / 6;
    const int x = 390 + 100 * column - 50 * (row % 2);
    const int y = 466 - 66 * row;
    int blue = 0;
    for (const int side : {-1, 1})
      for (int dx = 36; dx <= 44; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
        {
          const std::array<int, 4> was = shots[kSettingUp].at(x + side * dx, y + dy);
          const std::array<int, 4> c = shots[kRowLit].at(x + side * dx, y + dy);
          blue += c[2] > was[2] + 25 && c[2] > c[0] + 40 && c[2] > c[1] + 20 ? 1 : 0;
        }
    return blue;
  };
  for (int hex = 0; hex < 30; ++hex)
  {
    if (hex == generalHex)
      EXPECT_GT(outlined(hex), 4) << "the general's hex " << hex
                                  << " is not lit: " << snapshotPath(name, kRowLit) << " (before: " << shot
                                  << ")";
    else
      EXPECT_EQ(outlined(hex), 0) << "hex " << hex << " lit: " << snapshotPath(name, kRowLit);
  }
}

// The armies list after an edit, by clicks: the player's French corps at 22 of 60 points, opened from the
// list, the grenadiers (12 points) added, and Back: the list shows the 34 points the file now holds, not
// the 22 it read as it opened.
TEST_F(ArmyBuilderBattle, TheArmiesListShowsAnEditedArmysPointsAsItsFileHoldsThem)
{
  if (!requireTool("tesseract", "tesseract-ocr", "to read the points the armies list shows") ||
      !requireTool("convert", "imagemagick", "to cut the list's row out of the picture"))
    return;
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("tarvel-army-edited-" + std::to_string(getpid()));
  std::filesystem::remove_all(home);
  const std::filesystem::path armies = libraryIn(home) / "armies";
  std::filesystem::create_directories(armies);
  std::ofstream(libraryIn(home) / "config.json") << kWindowSettings;
  // As the game writes a new corps: its general and line brigade taken, 22 points.
  std::ofstream(armies / "corps.json")
      << R"({"spec": "napoleonic/french-corps", "maxPointsSize": 60, "state": [{"value": 1}, {"value": 1},)"
         R"( {"value": 0}, {"value": 0}, {"value": 0}, {"value": 0}]})";
  constexpr int kListOpen = 12;
  constexpr int kListAgain = 46;
  const std::string taps = tap(kStartMenuArmies, 5) + tap(kArmiesEditFirst, 16) + tap(kEditorGrenadiers, 26) +
                           tap(kEditorBack, 34) + " --frames " + std::to_string(kListAgain + 4);
  runInTakingSnapshots(home, "army-edited-list", taps, {kListOpen, kListAgain});
  const std::string saved = readText((armies / "corps.json").string());
  std::filesystem::remove_all(home);
  ASSERT_EQ(status, 0) << log;
  EXPECT_EQ(warningLines(log), std::vector<std::string>{});
  // The grenadiers are in the file.
  rapidjson::Document army;
  army.Parse(saved.c_str());
  ASSERT_TRUE(!army.HasParseError() && army.IsObject() && army.HasMember("state") &&
              army["state"].IsArray() && army["state"].Size() == 6u)
      << saved;
  EXPECT_EQ(army["state"][2]["value"].GetInt(), 1) << saved;

  // The first row's points, as the list shows them before the edit and after it.
  const auto pointsShown = [](int frame)
  {
    const std::string shot = snapshotPath("army-edited-list", frame);
    const std::string row = picturesDir() + "/army-edited-list-points-" + std::to_string(frame) + ".png";
    if (runTool("convert '" + shot + "' -crop 110x44+320+136 +repage -resize 300% '" + row + "'") != 0)
      return std::string("(the row could not be cut out of " + shot + ")");
    return recognisedText(row);
  };
  const std::string before = pointsShown(kListOpen);
  const std::string after = pointsShown(kListAgain);
  EXPECT_NE(before.find("22/60"), std::string::npos) << before;
  EXPECT_NE(after.find("34/60"), std::string::npos)
      << after << " in " << snapshotPath("army-edited-list", kListAgain);
}

// The army battle's set-up as two starts of the program leave it: the British army made and played from
// the armies list against the French corps, the set-up ended at once and the game saved as play begins.
// Started without a die, the program seeds its army placement from the clock, so each start sets the
// battle up anew; with the same die, a scripted run repeats its set-up.
TEST_F(ArmyBuilderBattle, EachStartSetsAnArmyBattleUpAnewUnlessTheDieIsGiven)
{
  // The British battalions' rows, the row of the one that carries the general, and the general's.
  constexpr const char* kEndDeploymentBelowFourRows = "128,260";
  const std::string taps =
      tap(kStartMenuArmies, 5) + tap(kArmiesNewArmy, 12) + tap(kNewArmyBritishDivision, 18) +
      tap(kEditorFreeSlot, 26) + tap(kEditorBack, 32) + tap(kNewArmyBack, 40) + tap(kArmiesPlayFirst, 48) +
      tap(kComputerFrance, 56) + tap(kComputerFirstArmy, 60) + tap(kContinue, 66) + tap(kContinue, 72) +
      tap(kObjectivesContinue, 102) + tap(kEndDeploymentBelowFourRows, kSettingUp + 2) + " --frames " +
      std::to_string(kPlaying + 2);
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

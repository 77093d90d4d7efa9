// The sample campaign in the program as a player meets it: from the start menu by clicks into the
// Danube campaign, its first battle fought to the end by the computer on both sides (--ai-test on) under
// a fixed die, the objectives and the score screen closed, and the second battle chosen from the
// campaign's window. The second battle must field the core force as the first one left it: a unit lost
// at the crossing stays lost, a wounded one keeps its hit points. What is compared is only what the
// program wrote under the run's home: the campaign's army history, written when the first battle was
// won, and the saved game the second battle writes as its first turn starts. Needs a display
// (scripts/test.sh starts Xvfb when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace campaigncheck
{

using namespace apptests;

// Window points (1024 x 768, drawn one to one): the start menu's Campaigns, the campaign list's Danube,
// the campaign window's first and second battles, the difficulty window's Standard and Hard, the
// briefing's Play and the score screen's Continue.
constexpr const char* kCampaigns = "362,328";
constexpr const char* kDanube = "512,348";
constexpr const char* kFirstBattle = "512,368";
constexpr const char* kSecondBattle = "512,428";
constexpr const char* kStandard = "512,328";
constexpr const char* kHard = "692,328";
constexpr const char* kBriefingPlay = "632,633";
constexpr const char* kScoreContinue = "632,508";

// Under this die the French force the crossing, held by two Allied battalions, and lose a core unit
// there; another comes out of it wounded.
constexpr const char* kDie = "1";
// The fastest game speed the settings offer: two simulation steps a frame.
const std::string kFastSettings = R"({"screen-res": "1024x768", "full-screen": "0", "game-speed": "2"})";

// The frames of the run. The computer's turns last a second of frames, so the battle ends on the same
// frame however fast the machine draws: here well before frame 1255, its objectives showing until closed.
constexpr int kObjectivesShown = 1255;
constexpr int kCloseObjectives = 1260;
constexpr int kScoreShown = 1275;
constexpr int kCloseScore = 1280;
constexpr int kCampaignShown = 1295;
constexpr int kChooseSecond = 1300;
constexpr int kChooseHard = 1310;
constexpr int kPlaySecond = 1320;
constexpr int kLastFrame = 1345;

const std::string kCrossing = "data/scenarios/campaign-danube/crossing/state.json";
const std::string kVillage = "data/scenarios/campaign-danube/village/state.json";

// A unit of a core force: its blueprint and hit points (-1: not written, the unit at full strength).
struct CoreUnit
{
  std::string blueprint;
  int hp = -1;

  bool operator==(const CoreUnit&) const = default;
};
// A core force by the deployment places its units took.
using CoreForce = std::map<std::string, CoreUnit>;

bool readJson(const std::filesystem::path& path, rapidjson::Document& document)
{
  document.Parse(readText(path.string()).c_str());
  return !document.HasParseError() && document.IsObject();
}

// The places the campaign's core army takes the field at, as the bundle lists them.
std::set<std::string> corePlaces()
{
  std::set<std::string> places;
  rapidjson::Document army;
  if (!readJson(std::filesystem::path(TARVEL_BUNDLE_DIR) / "data/fixedarmies/danube-core.json", army) ||
      !army.HasMember("entities") || !army["entities"].IsArray())
    return places;
  for (const rapidjson::Value& entry : army["entities"].GetArray())
    if (entry.IsObject() && entry.HasMember("place") && entry["place"].IsString())
      places.insert(entry["place"].GetString());
  return places;
}

// The force the army history keeps for a battle: {"h": {battle: {"e": [{"b", "hp", "p"}...]}}}.
bool historyEntry(const std::filesystem::path& path, const std::string& battle, CoreForce& force)
{
  rapidjson::Document history;
  if (!readJson(path, history) || !history.HasMember("h") || !history["h"].IsObject() ||
      !history["h"].HasMember(battle.c_str()))
    return false;
  const rapidjson::Value& entry = history["h"][battle.c_str()];
  if (!entry.IsObject() || !entry.HasMember("e") || !entry["e"].IsArray())
    return false;
  for (const rapidjson::Value& unit : entry["e"].GetArray())
  {
    if (!unit.IsObject() || !unit.HasMember("b") || !unit["b"].IsString() || !unit.HasMember("hp") ||
        !unit["hp"].IsInt() || !unit.HasMember("p") || !unit["p"].IsString())
      return false;
    force[unit["p"].GetString()] = CoreUnit{unit["b"].GetString(), unit["hp"].GetInt()};
  }
  return true;
}

// The core force a saved game fields: the entities marked {"cf": {"p": place}}, their hit points as
// {"hp": {"c": current, "f": full}} where written; with the full strength of the wounded ones.
bool savedCoreForce(const rapidjson::Document& saved, CoreForce& force, std::map<std::string, int>& full)
{
  if (!saved.HasMember("entities") || !saved["entities"].IsArray())
    return false;
  const auto& entities = saved["entities"].GetArray();
  for (rapidjson::SizeType i = 0; i < entities.Size(); ++i)
  {
    const rapidjson::Value& entity = entities[i];
    if (!entity.IsObject() || !entity.HasMember("cf"))
      continue;
    const rapidjson::Value& core = entity["cf"];
    if (!core.IsObject() || !core.HasMember("p") || !core["p"].IsString() || !entity.HasMember("blueprint") ||
        !entity["blueprint"].IsString())
      return false;
    CoreUnit unit{entity["blueprint"].GetString()};
    if (entity.HasMember("hp"))
    {
      const rapidjson::Value& hp = entity["hp"];
      if (!hp.IsObject() || !hp.HasMember("c") || !hp["c"].IsInt() || !hp.HasMember("f") || !hp["f"].IsInt())
        return false;
      unit.hp = hp["c"].GetInt();
      full[core["p"].GetString()] = hp["f"].GetInt();
    }
    force[core["p"].GetString()] = unit;
  }
  return true;
}

class CampaignInTheProgram : public ProgramTest
{
protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    if (IsSkipped())
      return;
    home = std::filesystem::temp_directory_path() / ("tarvel-campaign-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
  }
  void TearDown() override
  {
    if (!home.empty())
      std::filesystem::remove_all(home);
  }

  std::filesystem::path home;
};

TEST_F(CampaignInTheProgram, TheSecondBattleFieldsTheCoreForceAsTheFirstLeftIt)
{
  std::string arguments = std::string("--ai-test on --die ") + kDie;
  // Campaigns, the Danube, its first battle at the standard difficulty, Play, and the objectives that
  // greet it.
  arguments += tap(kCampaigns, 5) + tap(kDanube, 12) + tap(kFirstBattle, 19) + tap(kStandard, 26) +
               tap(kBriefingPlay, 33) + tap(kObjectivesContinue, 60);
  // The battle's end: its objectives, the score screen, then the second battle from the campaign's
  // window. At the hard difficulty a wounded unit takes the field as it is (the standard one gives it a
  // hit point back).
  arguments += tap(kObjectivesContinue, kCloseObjectives) + tap(kScoreContinue, kCloseScore) +
               tap(kSecondBattle, kChooseSecond) + tap(kHard, kChooseHard) + tap(kBriefingPlay, kPlaySecond);
  runInTakingSnapshots(home, "campaign", arguments + " --frames " + std::to_string(kLastFrame),
                       {kObjectivesShown, kScoreShown, kCampaignShown}, kFastSettings.c_str());
  ASSERT_EQ(status, 0) << log;

  // Each window came up where the clicks expected it: the first battle's closing objectives, the score
  // screen and the campaign window show the blue buttons clicked (beside their labels).
  ASSERT_TRUE(isButtonBlue(shots[kObjectivesShown].at(425, 580)))
      << "the first battle was not over by frame " << kObjectivesShown;
  ASSERT_TRUE(isButtonBlue(shots[kScoreShown].at(545, 520))) << "no score screen on frame " << kScoreShown;
  ASSERT_TRUE(isButtonBlue(shots[kCampaignShown].at(385, 440)))
      << "no campaign window on frame " << kCampaignShown;
  const std::size_t first = log.find("Starting game: " + kCrossing);
  const std::size_t second = log.find("Starting game: " + kVillage);
  ASSERT_NE(first, std::string::npos) << log;
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_LT(first, second);
  EXPECT_EQ(log.find("ArmyHistory: Error parsing"), std::string::npos) << log;

  // The victory kept what was left of the core force, which lost a unit at the crossing.
  CoreForce left;
  ASSERT_TRUE(historyEntry(libraryIn(home) / "campaigns" / "autosave.json", kCrossing, left))
      << readText((libraryIn(home) / "campaigns" / "autosave.json").string());
  const std::set<std::string> places = corePlaces();
  ASSERT_FALSE(places.empty());
  std::set<std::string> survivors;
  for (const auto& [place, unit] : left)
    survivors.insert(place);
  EXPECT_LT(survivors.size(), places.size()) << "no core unit fell at the crossing";
  for (const std::string& place : survivors)
    EXPECT_TRUE(places.contains(place)) << place;

  // The second battle's first turn: the saved game it wrote fields exactly those survivors, with the
  // hit points they left the crossing with.
  rapidjson::Document saved;
  const std::filesystem::path autosave = libraryIn(home) / "savedgames" / "autosave.json";
  ASSERT_TRUE(readJson(autosave, saved)) << autosave;
  ASSERT_TRUE(saved.HasMember("originalstate") && saved["originalstate"].IsString());
  ASSERT_EQ(std::string(saved["originalstate"].GetString()), kVillage);
  CoreForce fielded;
  std::map<std::string, int> full;
  ASSERT_TRUE(savedCoreForce(saved, fielded, full));
  ASSERT_EQ(fielded.size(), left.size());
  int wounded = 0;
  for (const auto& [place, unit] : left)
  {
    SCOPED_TRACE(place);
    ASSERT_TRUE(fielded.contains(place));
    EXPECT_EQ(fielded[place].blueprint, unit.blueprint);
    // A unit at full strength has no hit points written.
    if (fielded[place].hp >= 0)
    {
      EXPECT_EQ(fielded[place].hp, unit.hp);
      wounded += fielded[place].hp < full[place] ? 1 : 0;
    }
  }
  EXPECT_GT(wounded, 0) << "no wounded unit was carried into the second battle";
}

} // namespace campaigncheck
} // namespace

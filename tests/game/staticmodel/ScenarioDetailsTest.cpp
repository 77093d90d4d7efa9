/*
 * Checks the summary that ScenarioDetails draws from a scenario's state file: titles,
 * descriptions, sides, turn, computer players, campaign and map size. Each test writes small JSON
 * files into a temporary bundle, builds the details from a path and a campaign list, and compares
 * the getters. The state is read during construction, while the hex count comes from a second
 * file, the world, when it is asked for. That is why files must be written before the details are
 * built, except where a test is about the world file turning up later.
 */
#include "game/staticmodel/ScenarioDetails.h"

#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/SideSpecList.h"
#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

namespace staticmodel
{
namespace
{

using testing::LogCapture;
using testing::parseJson;
using testing::TempBundle;

class ScenarioDetailsTest : public ::testing::Test
{
protected:
  // Declared first so that it is built before the side list, which reads the side files in its own
  // constructor, and destroyed after it.
  TempBundle bundle;
  SideSpecList sides;
  CampaignList noCampaigns;
};

TEST_F(ScenarioDetailsTest, ReadsTheSummaryOfAScenarioState)
{
  // The entities are a flat list in which an id comes before its object: 7 with the turn data,
  // then 3 and 1 with sides. The last object has no id before it.
  bundle.write("data/scenarios/east/bridge/state.json", R"({
    "title": "The Bridge",
    "desc": [{"for": 2, "text": "Side two."}, {"for": 1, "text": "Side one."}],
    "originalstate": "data/scenarios/east/bridge/state.json",
    "world": "world.json",
    "aiSides": [1],
    "entities": [
      7, {"tc": {"gt": 4, "ps": 1}},
      3, {"side": {"code": "br"}},
      1, {"side": {"code": "fr", "aid": "Hard"}},
      {"side": {"code": "orphan"}}
    ]})");
  bundle.write("data/scenarios/east/bridge/world.json",
               R"({"map": {"cols": 3, "rows": 2, "hexes": [{}, {}, {}, {}, {}, {"t": 0}]}})");
  rapidjson::Document campaigns = parseJson(R"([{"dir": "scenarios/east/", "window": "w", "uid": "east",
      "scenarios": [{"state": "other", "humanside": 0}, {"state": "bridge/state", "humanside": 1}]}])");
  CampaignList list(campaigns, sides);

  ScenarioDetails details("data/scenarios/east/bridge/state.json", list);

  EXPECT_EQ(details.title(), "The Bridge");
  EXPECT_EQ(details.defaultDescription(), "Side one.");
  // Side 0 has no text of its own, so it gets the default. Here that is the text for 1, although
  // the text for 2 comes first in the file.
  EXPECT_EQ(details.descriptionForSide(0), "Side one.");
  EXPECT_EQ(details.descriptionForSide(2), "Side two.");
  EXPECT_EQ(details.originalState(), "data/scenarios/east/bridge/state.json");
  // Ids 3 and 1 come out in ascending order, and the "orphan" object without an id adds no side.
  EXPECT_EQ(details.sideIndices(), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(details.sideCodes(), (std::map<uint32_t, std::string>{{1, "fr"}, {3, "br"}}));
  EXPECT_EQ(details.aiSides(), std::set<uint32_t>{1});
  EXPECT_EQ(details.aiDifficulty(), 2);
  EXPECT_EQ(details.gameTurn(), 4);
  EXPECT_EQ(details.phasingSide(), 1u);
  // The phasing side 1 gives "fr", the side whose id is 1. Read as a zero-based position in {1, 3}
  // it would give "br".
  EXPECT_EQ(details.phasingSideCode(), "fr");
  // The campaign is found by the joined path: "data/" + "scenarios/east/" + "bridge/state" +
  // ".json" equals the state path. The match is the campaign's second scenario, so the search must
  // go past the first.
  EXPECT_EQ(details.campaign(), list.first());
  EXPECT_EQ(details.mapHexCount(), 6);
  EXPECT_EQ(details.worldFolderName(), "bridge");
}

TEST_F(ScenarioDetailsTest, DescriptionsDefaultToTheEmptyTextOrToASingleString)
{
  bundle.write("data/s/none.json", R"({"title": "No description"})");
  bundle.write("data/s/text.json", R"({"desc": "For everyone."})");
  ScenarioDetails none("data/s/none.json", noCampaigns);
  ScenarioDetails text("data/s/text.json", noCampaigns);

  for (uint32_t side : {0u, 1u, 5u})
  {
    EXPECT_EQ(none.descriptionForSide(side), "");
    EXPECT_EQ(text.descriptionForSide(side), "For everyone.");
  }
  EXPECT_EQ(none.campaign(), nullptr);
}

// The table traces the rule. "[]" keeps the initial 1 although the sides carry an "aid"; "[0, 1]"
// takes Casual (0) and then Hard (2), ending at 2; "[2]" meets "Brutal", which is not recognised,
// and stays at 1.
TEST_F(ScenarioDetailsTest, OnlyComputerSidesSetTheDifficultyAndTheLastOneWins)
{
  struct Case
  {
    const char* aiSides;
    int32_t difficulty;
  };
  const Case cases[] = {{"[]", 1}, {"[0]", 0}, {"[1]", 2}, {"[0, 1]", 2}, {"[2]", 1}};
  for (const Case& c : cases)
  {
    bundle.write("data/s/ai.json", std::string(R"({"aiSides": )") + c.aiSides + R"(, "entities": [
        0, {"side": {"code": "fr", "aid": "Casual"}},
        1, {"side": {"code": "br", "aid": "Hard"}},
        2, {"side": {"code": "au", "aid": "Brutal"}}]})");
    // The same path is rewritten on each pass, so cached path lookups are dropped before the file
    // is read again.
    bundle->clearPathCaches();
    ScenarioDetails details("data/s/ai.json", noCampaigns);
    EXPECT_EQ(details.aiDifficulty(), c.difficulty) << c.aiSides;
  }
}

TEST_F(ScenarioDetailsTest, APhasingSideBeyondTheRecordedSidesHasNoCode)
{
  bundle.write("data/s/ps.json", R"({"entities": [0, {"side": {"code": "fr"}}, 1, {"side": {"code": "br"}},
                                                     2, {"tc": {"gt": 3, "ps": 5}}]})");
  ScenarioDetails details("data/s/ps.json", noCampaigns);
  // The recorded number is kept as it stands even though only sides 0 and 1 exist; just the code
  // is left empty.
  EXPECT_EQ(details.phasingSide(), 5u);
  EXPECT_EQ(details.phasingSideCode(), "");
}

TEST_F(ScenarioDetailsTest, AnUnreadableStateLeavesTheInitialSummary)
{
  // The JSON stops after the key, so parsing fails. The loop expects the same outcome from this
  // file as from one that doesn't exist.
  bundle.write("data/s/broken.json", R"({"title": )");
  for (const char* path : {"data/s/missing.json", "data/s/broken.json"})
  {
    LogCapture log;
    ScenarioDetails details(path, noCampaigns);
    EXPECT_EQ(details.title(), "");
    EXPECT_TRUE(details.sideIndices().empty());
    EXPECT_EQ(details.aiDifficulty(), 1);
    EXPECT_EQ(details.defaultDescription(), "");
    // -1 means that the count is not known, which keeps it apart from a map with no hexes.
    EXPECT_EQ(details.mapHexCount(), -1);
    ASSERT_FALSE(log.warnings().empty());
    // rfind with position 0 can match only at the very start, so this tests for the prefix. The
    // ASSERT above makes indexing the first warning valid.
    EXPECT_EQ(log.warnings()[0].rfind("ScenarioDetails: ", 0), 0u) << log.warnings()[0];
  }
}

TEST_F(ScenarioDetailsTest, TheMapSizeIsReadAgainUntilTheWorldFileCanBeRead)
{
  bundle.write("data/maps/hill/state.json", R"({"world": "world.json"})");
  ScenarioDetails details("data/maps/hill/state.json", noCampaigns);
  EXPECT_EQ(details.worldPath(), "data/maps/hill/world.json");
  // The world file doesn't exist yet. The failed read is not remembered, so the same object gives
  // 2 once the file has been written.
  EXPECT_EQ(details.mapHexCount(), -1);

  bundle.write("data/maps/hill/world.json", R"({"map": {"cols": 2, "rows": 1, "hexes": [{}, {}]}})");
  EXPECT_EQ(details.mapHexCount(), 2);
  bundle.write("data/maps/hill/world.json", R"({"map": {"cols": 1, "rows": 1, "hexes": [{}]}})");
  EXPECT_EQ(details.mapHexCount(), 2) << "a count once read is kept";
}

// The world is a file beside the state: a state must not make the game read files elsewhere.
TEST_F(ScenarioDetailsTest, RefusesAWorldNameThatLeavesTheStateFolder)
{
  // This file really exists one folder above the state. Following "../world.json" would find its
  // one hex, so a count of -1 shows that the name was refused and not merely missing.
  bundle.write("data/maps/world.json", R"({"map": {"hexes": [{}]}})");
  for (const char* world : {"../world.json", "/etc/passwd", "sub/world.json"})
  {
    bundle.write("data/maps/hill/state.json", std::string(R"({"world": ")") + world + R"("})");
    bundle->clearPathCaches();
    LogCapture log;
    ScenarioDetails details("data/maps/hill/state.json", noCampaigns);
    EXPECT_EQ(details.worldPath(), "") << world;
    EXPECT_EQ(details.mapHexCount(), -1) << world;
    // One warning in all: asking for the hex count after a refusal doesn't log a second one.
    EXPECT_EQ(log.warnings().size(), 1u) << world;
  }
}

TEST_F(ScenarioDetailsTest, TheWorldFolderNameIsTheLastFolderOfTheWorldPath)
{
  struct Case
  {
    const char* statePath;
    const char* folder;
  };
  // The name is the text between the last two slashes: "data/a/b/world.json" gives "b".
  // "top/world.json" has only one slash, and there the result keeps it: "top/".
  const Case cases[] = {{"data/a/b/state.json", "b"}, {"top/state.json", "top/"}};
  for (const Case& c : cases)
  {
    bundle.write(c.statePath, R"({"world": "world.json"})");
    bundle->clearPathCaches();
    ScenarioDetails details(c.statePath, noCampaigns);
    EXPECT_EQ(details.worldFolderName(), c.folder) << c.statePath;
  }
}

TEST_F(ScenarioDetailsTest, SettersDescribeANewSavedGame)
{
  // No such file is written, so the details start from the initial summary and the setters supply
  // the rest.
  ScenarioDetails details("data/none.json", noCampaigns);
  rapidjson::Document campaigns = parseJson(
      R"([{"dir": "c/", "window": "w", "uid": "u", "scenarios": [{"state": "s", "humanside": 0}]}])");
  CampaignList list(campaigns, sides);
  details.setTitle("Saved");
  details.setOriginalState("data/c/s.json");
  details.setCampaign(list.first());
  EXPECT_EQ(details.title(), "Saved");
  EXPECT_EQ(details.originalState(), "data/c/s.json");
  // The getter hands back the very pointer that was set, so the campaign is not copied.
  EXPECT_EQ(details.campaign(), list.first());
}

} // namespace
} // namespace staticmodel

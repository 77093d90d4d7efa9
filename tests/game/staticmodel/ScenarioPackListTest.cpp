/*
 * Checks how ScenarioPackList turns a JSON array into packs and their scenarios, and how scenarios
 * are found again by path. Parsed JSON goes into the constructor, which drops invalid entries with
 * a warning and keeps the rest in file order. Lookups then work on joined paths of the form
 * "data/" + folder + state + ".json". Results are pointers to the list's own objects, with null
 * for what isn't found, so the tests can compare identity rather than content.
 */
#include "game/staticmodel/ScenarioPackList.h"

#include "game/utils/InternedString.h"
#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace staticmodel
{
namespace
{

using testing::LogCapture;
using testing::parseJson;

TEST(ScenarioPackListTest, ReadsPacksWithStatePathsTitlesAndPositions)
{
  LogCapture log;
  // The second scenario has no "humanside" and is dropped without a warning. Its place still
  // counts: "c/state" becomes scenario 1 of the pack but keeps position 2 from the file.
  rapidjson::Document packs = parseJson(R"([
    {"dir": "scenarios/first/", "uid": "7", "so": 1,
     "scenarios": [{"state": "a/state", "humanside": 1, "preview": "pa"},
                   {"state": "b/state"},
                   {"state": "c/state", "humanside": 0}]},
    {"dir": "scenarios/second/", "uid": "s2", "title": "Second", "so": 2,
     "scenarios": [{"state": "x", "humanside": 0}]}
  ])");
  ScenarioPackList list(packs);

  ASSERT_EQ(list.count(), 2u);
  const ScenarioPack* first = list.packAt(0);
  // Without a "title" the pack is named after its uid: "7" gives "Pack 7".
  EXPECT_EQ(first->title(), "Pack 7");
  // "so" 1 turns skipping on; the second pack, with 2, has it off.
  EXPECT_TRUE(first->skipWhenStepping());
  EXPECT_EQ(first->statePath("a/state"), "data/scenarios/first/a/state.json");
  ASSERT_EQ(first->scenarioCount(), 2u);
  EXPECT_EQ(first->scenarioAt(0)->position, 0u);
  EXPECT_EQ(first->scenarioAt(0)->humanSide, 1u);
  // Interned strings are compared by pointer: interning the same text again gives the same object.
  EXPECT_EQ(first->scenarioAt(0)->preview, z2d::utils::InternedString::intern("pa"));
  EXPECT_EQ(first->scenarioAt(1)->state, "c/state");
  EXPECT_EQ(first->scenarioAt(1)->position, 2u);
  EXPECT_EQ(first->scenarioAt(1)->preview, nullptr);
  EXPECT_EQ(first->scenarioAt(2), nullptr);

  const ScenarioPack* second = list.packAt(1);
  EXPECT_EQ(second->title(), "Second");
  EXPECT_FALSE(second->skipWhenStepping());
  EXPECT_EQ(list.packAt(2), nullptr);
  EXPECT_TRUE(log.warnings().empty());
}

TEST(ScenarioPackListTest, FindsThePackOfAScenarioByExactStatePath)
{
  // Both packs have a state called "s", so the state name alone can't decide; the folder has to
  // match as well.
  rapidjson::Document packs = parseJson(R"([
    {"dir": "p1/", "uid": "1", "scenarios": [{"state": "s", "humanside": 0}]},
    {"dir": "p2/", "uid": "2", "scenarios": [{"state": "t", "humanside": 1}, {"state": "s", "humanside": 0}]}
  ])");
  ScenarioPackList list(packs);

  EXPECT_EQ(list.packOfScenario("data/p2/t.json"), list.packAt(1));
  EXPECT_EQ(list.packOfScenario("data/p1/s.json"), list.packAt(0));
  EXPECT_EQ(list.packAt(1)->findScenario("data/p2/s.json"), list.packAt(1)->scenarioAt(1));
  // Matching is by exact text: a capital "P" finds nothing, and neither does the path without its
  // "data/" prefix.
  EXPECT_EQ(list.packOfScenario("data/P2/t.json"), nullptr);
  EXPECT_EQ(list.packOfScenario("p2/t.json"), nullptr);
  EXPECT_FALSE(list.packAt(0)->hasScenario("data/p1/t.json"));
  EXPECT_EQ(list.indexOf(list.packAt(1)), 1u);

  ScenarioPackList other(packs);
  // The other list is built from the same JSON, so its packs are equal in content, yet indexOf
  // goes by identity. The largest 32-bit value stands for "not in this list".
  EXPECT_EQ(list.indexOf(other.packAt(0)), 0xFFFFFFFFu);
  EXPECT_EQ(list.indexOf(nullptr), 0xFFFFFFFFu);
}

TEST(ScenarioPackListTest, DropsInvalidPacksWithTheirIndexAndKeepsTheOrder)
{
  LogCapture log;
  // Indices 0 and 8 are valid. The others fail in turn: no scenarios (1), not an object (2), empty
  // folder (3), no folder (4), no uid (5), scenarios not an array (6), and a negative human side
  // that leaves the pack without a usable scenario (7).
  rapidjson::Document packs = parseJson(R"([
    {"dir": "a/", "uid": "a", "scenarios": [{"state": "s", "humanside": 0}]},
    {"dir": "b/", "uid": "b", "scenarios": []},
    "not an object",
    {"dir": "", "uid": "c", "scenarios": [{"state": "s", "humanside": 0}]},
    {"uid": "d", "scenarios": [{"state": "s", "humanside": 0}]},
    {"dir": "e/", "scenarios": [{"state": "s", "humanside": 0}]},
    {"dir": "f/", "uid": "f", "scenarios": {"state": "s", "humanside": 0}},
    {"dir": "g/", "uid": "g", "scenarios": [{"state": "s", "humanside": -1}]},
    {"dir": "h/", "uid": "h", "scenarios": [{"state": "s", "humanside": 0}]}
  ])");
  ScenarioPackList list(packs);

  ASSERT_EQ(list.count(), 2u);
  EXPECT_EQ(list.packAt(0)->uid(), "a");
  EXPECT_EQ(list.packAt(1)->uid(), "h");
  const std::vector<std::string> warnings = log.warnings();
  for (int index : {1, 3, 4, 5, 6, 7})
  {
    // The warning gives the index in the file, not in the resulting list, so it points to the
    // entry even after earlier ones were dropped.
    const std::string expected = "Invalid pack at index " + std::to_string(index) + " in packs list";
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), expected), warnings.end()) << expected;
  }
  for (const std::string& warning : warnings)
  {
    // The space after the 2 makes the search match that number alone and not, say, "index 20 ".
    EXPECT_EQ(warning.find("index 2 "), std::string::npos)
        << "an element that is no object is skipped silently";
  }
}

TEST(ScenarioPackListTest, AnythingButAnArrayGivesAnEmptyListWithAWarning)
{
  LogCapture log;
  ScenarioPackList list(parseJson("{}"));
  EXPECT_EQ(list.count(), 0u);
  EXPECT_EQ(list.packAt(0), nullptr);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"ScenarioPackList is not an array."});

  ScenarioPackList absent;
  EXPECT_EQ(absent.count(), 0u);
}

// Pack folders and state names are joined into file paths: they may go down into sub-folders but
// never up or to the root.
TEST(ScenarioPackListTest, RefusesFoldersAndStatesThatLeaveTheDataFolder)
{
  LogCapture log;
  rapidjson::Document packs = parseJson(R"([
    {"dir": "../outside/", "uid": "1", "scenarios": [{"state": "s", "humanside": 0}]},
    {"dir": "/etc/", "uid": "2", "scenarios": [{"state": "s", "humanside": 0}]},
    {"dir": "ok/", "uid": "3", "scenarios": [{"state": "../../up", "humanside": 0},
                                             {"state": "/abs", "humanside": 0},
                                             {"state": "deep/er/state", "humanside": 1}]}
  ])");
  ScenarioPackList list(packs);

  ASSERT_EQ(list.count(), 1u);
  const ScenarioPack* pack = list.packAt(0);
  EXPECT_EQ(pack->uid(), "3");
  ASSERT_EQ(pack->scenarioCount(), 1u);
  EXPECT_EQ(pack->scenarioAt(0)->state, "deep/er/state");
  // The two refused states still take positions 0 and 1, so the one that is kept has position 2.
  EXPECT_EQ(pack->scenarioAt(0)->position, 2u);
  // Two folders and two states are refused, which makes four warnings the minimum; a refusal may
  // log more than one line.
  EXPECT_GE(log.warnings().size(), 4u);
}

} // namespace
} // namespace staticmodel

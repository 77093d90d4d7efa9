/*
 * Checks how a JSON array becomes a list of Campaign objects: which entries are kept, which are
 * dropped or refused, and what the lookups by window, uid and scenario path then answer. A test
 * parses JSON text, builds a CampaignList from it together with the fixture's side catalogue, and
 * inspects the pointers the list hands out, so comparing two campaigns means comparing identity,
 * not content. Dropped entries are reported while the list is being built, which is why a
 * LogCapture is created before the list in the tests that check warnings.
 */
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

// A campaign object with one scenario per state name, human side 0 unless given as "state:side".
std::string campaignJson(const std::string& window, const std::string& uid, const std::string& dir,
                         std::initializer_list<std::string> states)
{
  // Values are pasted into the JSON unescaped, so a quote or backslash in an argument would break
  // the text that parseJson receives.
  std::string scenarios;
  for (const std::string& state : states)
  {
    // "b:1" splits into state "b" and side 1. Without a colon find gives npos, the side becomes 0
    // and substr(0, npos) below keeps the whole name.
    const size_t colon = state.find(':');
    const std::string side = colon == std::string::npos ? "0" : state.substr(colon + 1);
    scenarios += (scenarios.empty() ? "" : ",") + std::string(R"({"state": ")") + state.substr(0, colon) +
                 R"(", "humanside": )" + side + "}";
  }
  return R"({"dir": ")" + dir + R"(", "window": ")" + window + R"(", "nextWindow": "start-menu",
             "victoryWindow": "victory", "uid": ")" +
         uid + R"(", "scenarios": [)" + scenarios + "]}";
}

// The side catalogue is constructed before a test body runs, so a test that writes a side file in
// its body relies on the catalogue reading it later than its own construction.
class CampaignListTest : public ::testing::Test
{
protected:
  TempBundle bundle;
  SideSpecList sides;
};

TEST_F(CampaignListTest, CoreForceTutorialAndOptionalForces)
{
  // Neither object has "nextWindow" or "victoryWindow", so this also shows that a campaign is kept
  // without them.
  rapidjson::Document campaigns = parseJson(R"([
      {"dir": "a/", "window": "wa", "uid": "a", "coreForceName": "core", "tutorial": true,
       "scenarios": [{"state": "one", "humanside": 0, "optionalForces": []}]},
      {"dir": "b/", "window": "wb", "uid": "b", "tutorial": "yes",
       "scenarios": [{"state": "one", "humanside": 0},
                     {"state": "two", "humanside": 0, "optionalForces": ["guns", "horse"]}]}])");
  CampaignList list(campaigns, sides);
  const Campaign* a = list.first();
  ASSERT_NE(a, nullptr);
  const Campaign* b = list.next(a);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->coreForceName(), "core");
  EXPECT_TRUE(a->isTutorial());
  // An empty list offers nothing; one named force anywhere makes the campaign offer them.
  EXPECT_FALSE(a->offersOptionalForces());
  EXPECT_EQ(b->coreForceName(), "");
  // "yes" is a string, not a boolean: here it reads as false and the campaign stays, whereas a
  // string for "unordered" gets the whole campaign refused.
  EXPECT_FALSE(b->isTutorial());
  EXPECT_TRUE(b->offersOptionalForces());
  EXPECT_EQ(b->scenarioAt(1)->optionalForces, (std::vector<std::string>{"guns", "horse"}));
  // Entries are found by folder + state + ".json", without "data/".
  EXPECT_EQ(b->scenarioEntryFor("b/two.json"), b->scenarioAt(1));
  EXPECT_EQ(b->scenarioEntryFor("data/b/two.json"), nullptr);
  // Campaign b has a state "one" too, so only the folder part of the path makes this lookup fail.
  EXPECT_EQ(b->scenarioEntryFor("a/one.json"), nullptr);
}

TEST_F(CampaignListTest, ReadsCampaignScenariosWithTheirStatePaths)
{
  // Four array elements yield two scenarios: the bare string and the object without "humanside"
  // are passed over, and the campaign survives.
  rapidjson::Document campaigns = parseJson(R"([{"dir": "scenarios/east/", "window": "campaign-east",
      "nextWindow": "start-menu", "victoryWindow": "victory", "uid": "east",
      "scenarios": [{"state": "one/state", "humanside": 1}, "skipped", {"state": "no-side"},
                    {"state": "two/state", "humanside": 0, "preview": "p"}]}])");
  CampaignList list(campaigns, sides);

  const Campaign* east = list.first();
  ASSERT_NE(east, nullptr);
  EXPECT_EQ(east->getDir(), "scenarios/east/");
  EXPECT_EQ(east->getWindow(), "campaign-east");
  EXPECT_EQ(east->getUid(), "east");
  ASSERT_EQ(east->scenarioCount(), 2);
  EXPECT_EQ(east->scenarioAt(0)->humanSide, 1);
  EXPECT_EQ(east->scenarioAt(0)->position, 0u);
  EXPECT_EQ(east->scenarioAt(1)->state, "two/state");
  // The index counts kept scenarios, while position is the place in the JSON array. "two/state" is
  // kept scenario 1 but array element 3, so the two numbers must not be swapped.
  EXPECT_EQ(east->scenarioAt(1)->position, 3u);
  // Built as "data/" + "scenarios/east/" + "two/state" + ".json". The folder brings its own
  // trailing slash.
  EXPECT_EQ(east->scenarioStatePathAt(1), "data/scenarios/east/two/state.json");
  EXPECT_EQ(east->scenarioStatePath(*east->scenarioAt(0)), "data/scenarios/east/one/state.json");
  // Indexes are signed, so both ends are tried: one past the last kept scenario and below zero.
  // Entries answer null, paths an empty string.
  EXPECT_EQ(east->scenarioAt(2), nullptr);
  EXPECT_EQ(east->scenarioAt(-1), nullptr);
  EXPECT_EQ(east->scenarioStatePathAt(2), "");
}

TEST_F(CampaignListTest, AnEmptyArrayGivesAnEmptyListAndEveryLookupAnswersNone)
{
  LogCapture log;
  CampaignList list(parseJson("[]"), sides);
  // An arbitrary marker: a lookup that finds nothing must leave the caller's index as it was,
  // which is checked after both scenario lookups.
  int32_t index = 42;

  EXPECT_EQ(list.first(), nullptr);
  EXPECT_EQ(list.findByWindow("campaign"), nullptr);
  EXPECT_EQ(list.findByUid(""), nullptr);
  EXPECT_EQ(list.findCampaignForScenario("data/a/s.json", index), nullptr);
  EXPECT_EQ(list.findCampaignForScenarioAndSide("data/a/s.json", 0, index), nullptr);
  EXPECT_EQ(index, 42);
  EXPECT_EQ(list.next(nullptr), nullptr);
  std::vector<const Campaign*> all;
  list.appendAll(all);
  EXPECT_TRUE(all.empty());
  // An empty array is valid input, unlike a value that is no array, so nothing may be logged.
  EXPECT_TRUE(log.warnings().empty());
}

TEST_F(CampaignListTest, NotAnArrayWarnsAndGivesAnEmptyList)
{
  LogCapture log;
  // The top-level value is an object. It is not read as a single campaign; it costs one warning
  // and the list stays usable.
  CampaignList list(parseJson(R"({"dir": "a/"})"), sides);
  EXPECT_EQ(list.first(), nullptr);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"CampaignList is not an array."});
}

TEST_F(CampaignListTest, SkipsNonObjectsSilentlyAndInvalidCampaignsWithTheirIndex)
{
  LogCapture log;
  // Five elements: a number, a valid campaign, then one without scenarios, one with an empty
  // window and one with an empty folder. Only "a" passes.
  rapidjson::Document campaigns =
      parseJson("[5, " + campaignJson("w-a", "a", "a/", {"s"}) + ", " + campaignJson("w-b", "b", "b/", {}) +
                ", " + campaignJson("", "c", "c/", {"s"}) + ", " + campaignJson("w-d", "d", "", {"s"}) + "]");
  CampaignList list(campaigns, sides);

  std::vector<const Campaign*> all;
  list.appendAll(all);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->getUid(), "a");
  // Warning indexes count raw array elements, including the number that was skipped without a
  // message. It is element 0 and "a" is element 1, so the first invalid campaign is reported as 2.
  EXPECT_EQ(log.warnings(), (std::vector<std::string>{"Invalid campaign at index 2 in campaigns list",
                                                      "Invalid campaign at index 3 in campaigns list",
                                                      "Invalid campaign at index 4 in campaigns list"}));
}

TEST_F(CampaignListTest, ASecondCampaignForTheSameWindowIsDropped)
{
  LogCapture log;
  rapidjson::Document campaigns = parseJson("[" + campaignJson("w", "first", "a/", {"s"}) + ", " +
                                            campaignJson("w", "second", "b/", {"s"}) + "]");
  CampaignList list(campaigns, sides);

  EXPECT_EQ(list.findByWindow("w")->getUid(), "first");
  // The later duplicate is gone from the list altogether, not just hidden from the window lookup:
  // its own uid finds nothing and the walk ends after the first campaign.
  EXPECT_EQ(list.findByUid("second"), nullptr);
  EXPECT_EQ(list.next(list.first()), nullptr);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"More than one campaign definion for window 'w'"});
}

TEST_F(CampaignListTest, WalksAndLooksUpCampaignsInFileOrder)
{
  // State "b" is in c1 once, for side 1, and in c2 twice, for sides 0 and 1. This lets the lookups
  // below tell a match on path alone from a match on path and side.
  rapidjson::Document campaigns = parseJson("[" + campaignJson("w1", "u1", "c1/", {"a", "b:1"}) + ", " +
                                            campaignJson("w2", "u2", "c2/", {"a", "b:0", "b:1"}) + ", " +
                                            campaignJson("w3", "u3", "c3/", {"z"}) + "]");
  CampaignList list(campaigns, sides);
  const Campaign* first = list.first();
  const Campaign* second = list.findByWindow("w2");
  const Campaign* third = list.findByUid("u3");
  ASSERT_NE(second, nullptr);
  ASSERT_NE(third, nullptr);

  EXPECT_EQ(first->getWindow(), "w1");
  EXPECT_EQ(list.next(first), second);
  EXPECT_EQ(list.next(second), third);
  EXPECT_EQ(list.next(third), nullptr);
  // Built from the same JSON, so its campaigns have equal content but are other objects. next()
  // has to recognise its own entries by identity and answers null for a foreign pointer.
  CampaignList other(campaigns, sides);
  EXPECT_EQ(list.next(other.first()), nullptr);

  int32_t index = -1;
  // c2 holds a, b:0, b:1 at indexes 0, 1, 2. By path alone the first "b" wins and gives 1; asking
  // for side 1 as well moves on to 2.
  EXPECT_EQ(list.findCampaignForScenario("data/c2/b.json", index), second);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(list.findCampaignForScenarioAndSide("data/c2/b.json", 1, index), second);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(list.findCampaignForScenarioAndSide("data/c1/b.json", 1, index), first);
  EXPECT_EQ(index, 1);
  // Set to a fresh marker, because the successful lookups above have overwritten it; the misses
  // that follow must all leave 7 in place.
  index = 7;
  // The path exists but its only scenario has side 0. The next two miss because of letter case and
  // because of the absent "data/" prefix, which these list lookups require although Campaign's own
  // scenario lookups reject it.
  EXPECT_EQ(list.findCampaignForScenarioAndSide("data/c3/z.json", 1, index), nullptr);
  EXPECT_EQ(list.findCampaignForScenario("data/C2/b.json", index), nullptr);
  EXPECT_EQ(list.findCampaignForScenario("c2/b.json", index), nullptr);
  EXPECT_EQ(index, 7);
}

// The folder and the state names become file paths: a campaign may not point outside data/.
TEST_F(CampaignListTest, RefusesFoldersAndStatesThatLeaveTheDataFolder)
{
  LogCapture log;
  // A folder that climbs up and an absolute folder cost the whole campaign; a state that climbs up
  // costs only that scenario, so w3 remains with one of its two.
  rapidjson::Document campaigns = parseJson("[" + campaignJson("w1", "u1", "../../etc/", {"s"}) + ", " +
                                            campaignJson("w2", "u2", "/abs/", {"s"}) + ", " +
                                            campaignJson("w3", "u3", "ok/", {"../x", "in/side"}) + "]");
  CampaignList list(campaigns, sides);

  std::vector<const Campaign*> all;
  list.appendAll(all);
  ASSERT_EQ(all.size(), 1u);
  ASSERT_EQ(all[0]->scenarioCount(), 1);
  // A slash inside a state name is allowed: it leads into a subfolder, not out of the data folder.
  EXPECT_EQ(all[0]->scenarioStatePathAt(0), "data/ok/in/side.json");
  // The refused state still occupies array position 0, so the survivor has index 0 but position 1.
  EXPECT_EQ(all[0]->scenarioAt(0)->position, 1u);
  // A lower bound only: the wording and the exact number of messages are not fixed here.
  EXPECT_GE(log.warnings().size(), 5u);
}

TEST_F(CampaignListTest, ReadsTitlesWindowsSidesAndPreviewsWithTheirDefaults)
{
  // The only side file in the bundle, so "fr" resolves and "nowhere" does not.
  bundle.write("data/sides/fr.json", R"({"code": "fr", "displayName": "France"})");
  rapidjson::Document campaigns = parseJson(R"([
      {"dir": "scenarios/campaign-east/", "window": "we", "nextWindow": "start-menu", "victoryWindow": "won",
       "uid": "c1", "desc": "Two battles.", "unordered": true, "primaryHumanSide": "fr",
       "primaryAISide": "nowhere", "scenarios": [{"state": "a", "humanside": 1, "preview": "maps/a"},
                                                 {"state": "b", "humanside": 0}]},
      {"dir": "west/", "window": "ww", "nextWindow": 3, "victoryWindow": "won", "uid": "c2", "title": "",
       "scenarios": [{"state": "a", "humanside": 0}]},
      {"dir": "/scenarios/x/", "window": "wx", "nextWindow": "n", "victoryWindow": "v", "uid": "c3",
       "title": "Desert War", "scenarios": [{"state": "a", "humanside": 0}]}])");
  CampaignList list(campaigns, sides);
  const Campaign* east = list.findByUid("c1");
  const Campaign* west = list.findByUid("c2");
  ASSERT_NE(east, nullptr);
  ASSERT_NE(west, nullptr);

  // A missing title (c1) and an empty one (c2) both fall back to "Campaign " followed by the uid.
  EXPECT_EQ(east->getTitle(), "Campaign c1");
  EXPECT_EQ(west->getTitle(), "Campaign c2");
  EXPECT_EQ(east->getDescription(), "Two battles.");
  EXPECT_EQ(west->getDescription(), "");
  EXPECT_EQ(east->getNextWindow(), "start-menu");
  EXPECT_EQ(east->getVictoryWindow(), "won");
  // A window key of another type leaves the field empty but keeps the campaign.
  EXPECT_EQ(west->getNextWindow(), "");
  EXPECT_TRUE(east->isUnordered());
  EXPECT_FALSE(west->isUnordered());
  // Side codes resolve through the side catalogue; an unknown code names no side.
  ASSERT_NE(east->getPrimaryHumanSide(), nullptr);
  EXPECT_EQ(east->getPrimaryHumanSide()->code(), "fr");
  EXPECT_EQ(east->getPrimaryAISide(), nullptr);
  EXPECT_EQ(west->getPrimaryHumanSide(), nullptr);
  ASSERT_NE(east->scenarioAt(0)->preview, nullptr);
  EXPECT_EQ(east->scenarioAt(0)->preview->str(), "maps/a");
  // A scenario without a preview has a null pointer, so callers must test it before calling str().
  EXPECT_EQ(east->scenarioAt(1)->preview, nullptr);
  EXPECT_EQ(east->findScenario("scenarios/campaign-east/b.json"), east->scenarioAt(1));
  EXPECT_EQ(east->findScenario("data/scenarios/campaign-east/b.json"), nullptr);
  EXPECT_EQ(east->findScenario("scenarios/campaign-east/B.json"), nullptr);
  EXPECT_EQ(east->scenarioAt(east->scenarioCount()), nullptr);
  EXPECT_EQ(east->scenarioStatePathAt(east->scenarioCount()), "");
  // Derived from the folder: "scenarios/campaign-east/" loses its parent folder, the "campaign-"
  // prefix and the final slash, while "west/" loses just the slash.
  EXPECT_EQ(east->shortName(), "east");
  EXPECT_EQ(west->shortName(), "west");
  // An absolute folder is refused at the boundary, which leaves the campaign without one.
  EXPECT_EQ(list.findByUid("c3"), nullptr);
}

// A campaign whose object breaks the format is refused alone, with what is wrong; the others stand.
TEST_F(CampaignListTest, RefusesMalformedCampaignsWithTheReason)
{
  struct Case
  {
    // A fragment of object members without braces or an outer comma. The loop below puts it after
    // "dir" and the three window keys, so a fragment must not repeat those.
    const char* members;
    const char* reason;
  };
  // Each row breaks a single rule, which keeps the expected reason unambiguous. A scenario whose
  // "humanside" is present but negative refuses the whole campaign, whereas one lacking the key is
  // merely passed over.
  const Case cases[] = {
      {R"("scenarios": [{"state": "s", "humanside": 0}])", "\"uid\" must be a string"},
      {R"("uid": 7, "scenarios": [{"state": "s", "humanside": 0}])", "\"uid\" must be a string"},
      {R"("uid": "u", "title": 1, "scenarios": [{"state": "s", "humanside": 0}])",
       "\"title\" must be a string"},
      {R"("uid": "u", "desc": [], "scenarios": [{"state": "s", "humanside": 0}])",
       "\"desc\" must be a string"},
      {R"("uid": "u", "coreForceName": {}, "scenarios": [{"state": "s", "humanside": 0}])",
       "\"coreForceName\" must be a string"},
      {R"("uid": "u", "primaryAISide": 2, "scenarios": [{"state": "s", "humanside": 0}])",
       "the primary sides must be side codes"},
      {R"("uid": "u", "unordered": "yes", "scenarios": [{"state": "s", "humanside": 0}])",
       "\"unordered\" must be a boolean"},
      {R"("uid": "u", "scenarios": [{"state": "s", "humanside": -1}])",
       "scenario 0 needs a string \"state\" and an unsigned \"humanside\""},
      {R"("uid": "u", "scenarios": [{"state": "s", "humanside": 0}, {"state": 4, "humanside": 0}])",
       "scenario 1 needs a string \"state\" and an unsigned \"humanside\""},
      {R"("uid": "u", "scenarios": [{"state": "s", "humanside": 0, "preview": 5}])",
       "the preview of scenario 0 must be a string"},
      {R"("uid": "u", "scenarios": [{"state": "s", "humanside": 0, "optionalForces": ["a", 3]}])",
       "the optional forces of scenario 0 must be names"},
  };
  for (const Case& c : cases)
  {
    // One capture per round, so the exact comparison below sees only this row's warning.
    LogCapture log;
    rapidjson::Document campaigns =
        parseJson(R"([{"dir": "a/", "window": "w", "nextWindow": "n", "victoryWindow": "v", )" +
                  std::string(c.members) + "}, " + campaignJson("w2", "good", "b/", {"s"}) + "]");
    CampaignList list(campaigns, sides);
    EXPECT_EQ(list.findByWindow("w"), nullptr) << c.members;
    EXPECT_NE(list.findByUid("good"), nullptr) << c.members;
    // Exactly one warning is expected: the valid campaign at index 1 must add none. The streamed
    // members identify the failing row.
    EXPECT_EQ(log.warnings(),
              std::vector<std::string>{"Campaign at index 0 refused: " + std::string(c.reason)})
        << c.members;
  }
}

} // namespace
} // namespace staticmodel

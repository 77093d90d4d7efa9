// The recent campaign saves kept in one setting: reading it, replacing a campaign's older pairs,
// the autosave kept beside them, the cap of nine pairs and the refusal of a field the setting could
// not hold.

#include "game/armies/RecentArmySaves.h"
#include "game/core/Config.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The pairs live in the config's setting, so each test sets or inspects that string directly and
// builds a RecentArmySaves over the same config.
class RecentArmySavesTest : public ::testing::Test
{
protected:
  testsupport::LogLines log;
  core::testing::WritableFolder folder;
  core::Config config;
};

TEST_F(RecentArmySavesTest, TheSettingReadsAsPairsAndAnOddFieldIsDropped)
{
  struct Case
  {
    std::string setting;
    Pairs pairs;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"a.json:camp1", {{"a.json", "camp1"}}},
      {"a.json:camp1:b.json", {{"a.json", "camp1"}}},
      {"a.json:camp1:b.json:camp2", {{"a.json", "camp1"}, {"b.json", "camp2"}}},
  };
  for (const Case& c : cases)
  {
    // The setting is put in place before the object is built over it, so each case starts from its
    // own text.
    config.setString(armies::RecentArmySaves::SETTING, c.setting);
    armies::RecentArmySaves saves(config);
    EXPECT_EQ(saves.pairs(), c.pairs) << c.setting;
  }
  config.setString(armies::RecentArmySaves::SETTING, "a.json:camp1:b.json");
  armies::RecentArmySaves saves(config);
  EXPECT_EQ(saves.latestFor("camp2"), "");
  saves.remember("c.json", "camp2");
  // The unpaired b.json has to go before the new pair is added. Left in, the fields would pair up
  // as b.json with c.json, and camp2 would stand alone.
  EXPECT_EQ(config.getString(armies::RecentArmySaves::SETTING), "a.json:camp1:c.json:camp2");
}

TEST_F(RecentArmySavesTest, ANewFileReplacesTheCampaignsOlderPairsButTheAutosaveDoesNot)
{
  config.setString(armies::RecentArmySaves::SETTING, "a.json:camp1:b.json:camp2:c.json:camp1");
  armies::RecentArmySaves saves(config);
  // Of camp1's two pairs, a.json and c.json, the later one is the latest.
  EXPECT_EQ(saves.latestFor("camp1"), "c.json");

  saves.remember("autosave.json", "camp1");
  EXPECT_EQ(saves.latestFor("camp1"), "autosave.json");
  // The autosave is added at the end and removes nothing, so camp1 now has three pairs.
  EXPECT_EQ(config.getString(armies::RecentArmySaves::SETTING),
            "a.json:camp1:b.json:camp2:c.json:camp1:autosave.json:camp1");

  saves.remember("d.json", "camp1");
  // An ordinary save removes all three of camp1's pairs, the autosave included, and goes in last;
  // camp2 is untouched.
  EXPECT_EQ(saves.pairs(), (Pairs{{"b.json", "camp2"}, {"d.json", "camp1"}}));
  // What was written reads back the same.
  EXPECT_EQ(armies::RecentArmySaves(config).pairs(), saves.pairs());
}

TEST_F(RecentArmySavesTest, AtMostNinePairsAreKept)
{
  armies::RecentArmySaves saves(config);
  for (int i = 0; i < 9; ++i)
  {
    // Each save has its own campaign, so none replaces another and the list really fills up to
    // nine.
    saves.remember("s" + std::to_string(i) + ".json", "camp" + std::to_string(i));
  }
  ASSERT_EQ(saves.pairs().size(), 9u);
  saves.remember("new.json", "fresh");
  ASSERT_EQ(saves.pairs().size(), 9u);
  // The tenth pair pushes out the oldest, s0.json of camp0, so the list now begins with s1.json.
  EXPECT_EQ(saves.pairs().front(), (std::pair<std::string, std::string>{"s1.json", "camp1"}));
  EXPECT_EQ(saves.latestFor("camp0"), "");
  EXPECT_EQ(saves.latestFor("fresh"), "new.json");
}

TEST_F(RecentArmySavesTest, AFieldHoldingTheSeparatorIsNotKept)
{
  config.setString(armies::RecentArmySaves::SETTING, "a.json:camp1");
  armies::RecentArmySaves saves(config);
  // Stored as it is, "x:y.json" would read back as two fields and shift every pair after it. The
  // call is refused before camp1's existing pair is removed.
  saves.remember("x:y.json", "camp1");
  saves.remember("b.json", "camp:2");
  EXPECT_EQ(config.getString(armies::RecentArmySaves::SETTING), "a.json:camp1");
  // One warning for each refused call: the first for its file name, the second for its campaign.
  EXPECT_EQ(log.warnings().size(), 2u);
}

} // namespace

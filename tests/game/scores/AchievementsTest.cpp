// Achievements: the threshold walks, awarding once per run, the statistics kept from destroyed
// computer units, and the sample mod's definitions.
#include "game/scores/AchievementManager.h"
#include "game/scores/PlayerStats.h"
#include "game/scripting/EventData.h"
#include "game/staticmodel/AchievementDefinitions.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/CampaignList.h"
#include "tests/game/scores/ScoresRig.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <set>
#include <string>
#include <vector>

namespace
{

// A parse error is recorded by EXPECT without stopping the test, so the document is returned
// either way.
rapidjson::Document achievementJson(const char* text)
{
  rapidjson::Document document;
  document.Parse(text);
  EXPECT_FALSE(document.HasParseError());
  return document;
}

// An achievement's name is its storeName with the threshold appended, so "line-" and 10 give
// "line-10". Two entries share the blueprint "line" to show that one count is checked against
// both, and the list of "guard" descends to show that thresholds are taken in the order written,
// not sorted.
const char* const DEFINITIONS = R"({
  "aiUnitsDestroyed": [
    {"blueprint": "line", "storeName": "line-", "thresholds": [10, 50, 100]},
    {"blueprint": "guard", "storeName": "guard-", "thresholds": [100, 10]},
    {"blueprint": "line", "storeName": "also-line-", "thresholds": [1]}],
  "aiDestroyedNoLoss": {"thresholds": [3, 10], "storeName": "streak-"},
  "completedScenariosHard": {"thresholds": [1, 2], "storeName": "hard-"},
  "completedCampaignStoreName": "campaign-"})";

class AchievementManagerTest : public scorestest::ScoresRig
{
protected:
  // Members are initialised in the order of their declaration: the definitions are read from json
  // and the manager is built on the definitions, so these three lines must keep their order.
  rapidjson::Document json = achievementJson(DEFINITIONS);
  staticmodel::AchievementDefinitions definitions{json};
  scores::AchievementManager manager{definitions, game().localPlayers};
};

TEST_F(AchievementManagerTest, ThresholdsAreWalkedInOrderUpToTheFirstOneAboveTheCount)
{
  // The log is compared as a whole below, so lines written while the fixture was set up are
  // dropped first.
  log.clear();
  // A count of 10 earns "line-10" and stops at 50, then earns "also-line-1" from the second entry.
  // A count of 50 walks from the start again, which is why thresholds already earned are logged
  // once more.
  manager.checkUnitsDestroyed("line", 10);
  manager.checkUnitsDestroyed("line", 50);
  EXPECT_EQ(manager.awarded(), (std::set<std::string>{"line-10", "line-50", "also-line-1"}));
  EXPECT_EQ(log.at(LOG_LEVEL_INFO),
            (std::vector<std::string>{"Awarded achievement 'line-10'", "Awarded achievement 'also-line-1'",
                                      "Achievement 'line-10' had already been achieved.",
                                      "Awarded achievement 'line-50'",
                                      "Achievement 'also-line-1' had already been achieved."}));
  // A descending list awards nothing until its first threshold is reached.
  manager.checkUnitsDestroyed("guard", 99);
  EXPECT_FALSE(manager.isAwarded("guard-10"));
  // At 100 the first threshold no longer stops the walk, so 100 and the 10 behind it are awarded
  // in the same call.
  manager.checkUnitsDestroyed("guard", 100);
  EXPECT_TRUE(manager.isAwarded("guard-100"));
  EXPECT_TRUE(manager.isAwarded("guard-10"));
  manager.checkUnitsDestroyed("nobody", 1000);
  // Three names from "line" and two from "guard" make five; a blueprint without an entry adds
  // none, however high its count.
  EXPECT_EQ(manager.awarded().size(), 5u);
}

TEST_F(AchievementManagerTest, StreaksHardScenariosAndCampaignsEarnTheirNames)
{
  manager.checkDestroyedNoLoss(2);
  EXPECT_TRUE(manager.awarded().empty());
  // The count may jump over a threshold: going from 2 to 10 awards 3 as well as 10.
  manager.checkDestroyedNoLoss(10);
  EXPECT_EQ(manager.awarded(), (std::set<std::string>{"streak-3", "streak-10"}));

  // The last two arguments are whether the computer was the opponent and the difficulty. Only "a"
  // has both true and 2; "b" was not against the computer and "c" was at 1. The count is therefore
  // 1, enough for "hard-1" but not for "hard-2".
  player().addScore(std::make_unique<scores::ScenarioScore>("a", 0, 1, 2, 0, true, 2));
  player().addScore(std::make_unique<scores::ScenarioScore>("b", 0, 1, 2, 0, false, 2));
  player().addScore(std::make_unique<scores::ScenarioScore>("c", 0, 1, 2, 0, true, 1));
  manager.checkCompletedScenariosHard();
  EXPECT_TRUE(manager.isAwarded("hard-1"));
  EXPECT_FALSE(manager.isAwarded("hard-2"));

  const staticmodel::Campaign* campaign = game().mod.campaigns().findByUid("danube");
  ASSERT_NE(campaign, nullptr);
  // The campaign's name is the store name followed by the uid, "campaign-" and "danube".
  manager.campaignCompleted(*campaign);
  EXPECT_TRUE(manager.isAwarded("campaign-danube"));
}

TEST_F(AchievementManagerTest, AMissingOrMalformedKindHasNoAchievements)
{
  testsupport::LogLines local;
  // Two kinds are malformed here, a fractional threshold and a number in place of a name, and two
  // are absent.
  const auto bare = achievementJson(R"({"aiDestroyedNoLoss": {"thresholds": [1.5], "storeName": "s"},
                                        "completedCampaignStoreName": 3})");
  const staticmodel::AchievementDefinitions partial(bare);
  // Bad kinds are not a problem of the definitions as a whole: problem() stays empty and the
  // faults show as warnings.
  EXPECT_EQ(partial.problem(), "");
  EXPECT_TRUE(partial.noLossThresholds().empty());
  EXPECT_TRUE(partial.completedScenariosHardThresholds().empty());
  EXPECT_EQ(partial.completedCampaignName(), "");
  EXPECT_EQ(local.warnings().size(), 2u);
  scores::AchievementManager none(partial, game().localPlayers);
  none.checkDestroyedNoLoss(5);
  // With an empty store name no award may be made, not even one named by the bare uid.
  none.campaignCompleted(*game().mod.campaigns().findByUid("danube"));
  EXPECT_TRUE(none.awarded().empty());
}

// Every blueprint that the sample mod's achievements name is one of its blueprints.
TEST_F(AchievementManagerTest, EveryBlueprintTheSampleModNamesResolves)
{
  const staticmodel::AchievementDefinitions& bundled = game().mod.achievementDefinitions();
  // Stops here on an empty list, since the loop below would then pass without having checked a
  // blueprint.
  ASSERT_FALSE(bundled.unitsDestroyedAchievements().empty());
  EXPECT_FALSE(bundled.noLossThresholds().empty());
  EXPECT_FALSE(bundled.completedScenariosHardThresholds().empty());
  EXPECT_FALSE(bundled.completedCampaignName().empty());
  for (const auto& entry : bundled.unitsDestroyedAchievements())
  {
    EXPECT_NE(game().blueprints.getBlueprint(entry.blueprintName(), false), nullptr) << entry.blueprintName();
  }
}

// On the ridge the computer plays the British (side 1); the local player is the French (side 0).
class PlayerStatsTest : public scorestest::ScoresRig
{
protected:
  void SetUp() override { startRidge({1}); }
  // Raises the event alone and removes no entity, so a test can report the same victim several
  // times. Ids 10 to 12 stand on side 0 and 20 to 23 on side 1.
  void destroyed(uint32_t victim, uint32_t attacker)
  {
    game().events.raise(scripting::EventDataUU(scripting::events::EntityWillBeDestroyed, victim, attacker));
  }
  scores::PlayerStats& stats() { return player().stats(); }
};

TEST_F(PlayerStatsTest, ComputerUnitsDestroyedByTheLocalSideAreCountedByBlueprintAndExtendTheStreak)
{
  log.clear();
  destroyed(20, 10); // br-line-infantry, an entry of the mod
  EXPECT_EQ(stats().unitsDestroyed("br-line-infantry"), 1);
  EXPECT_EQ(stats().noLossStreak(), 1);
  EXPECT_TRUE(game().achievements.isAwarded("redcoats-destroyed-1"));
  const std::vector<std::string> info = log.at(LOG_LEVEL_INFO);
  // The order of the lines is part of the check: the blueprint's counter and its achievement come
  // before the streak.
  EXPECT_EQ(info, (std::vector<std::string>{"PlayerStats: 1 br-line-infantry have been destroyed.",
                                            "Awarded achievement 'redcoats-destroyed-1'",
                                            "1 AI units have been destroyed with no loss"}));
  // No entry for the dragoons: only the streak grows, to the mod's first streak threshold.
  destroyed(21, 11);
  destroyed(22, 12);
  EXPECT_EQ(stats().unitsDestroyed("br-light-dragoons"), 0);
  EXPECT_EQ(stats().noLossStreak(), 3);
  EXPECT_TRUE(game().achievements.isAwarded("no-loss-3"));
}

TEST_F(PlayerStatsTest, OnlyALossToTheComputerEndsTheStreak)
{
  destroyed(20, 10);
  destroyed(21, 10);
  // Its own side, the computer's own losses and an entity without a side change nothing.
  destroyed(11, 10);
  destroyed(22, 23);
  destroyed(20, 0xFFFFFFFF);
  EXPECT_EQ(stats().noLossStreak(), 2);
  EXPECT_EQ(stats().unitsDestroyed("br-line-infantry"), 1);
  // One loss takes the streak from 2 straight to 0.
  destroyed(10, 20);
  EXPECT_EQ(stats().noLossStreak(), 0);
}

TEST_F(PlayerStatsTest, AHumanOpponentsLossesAndKillsCountForNothing)
{
  // SetUp has already started the ridge with a computer side, so that game is closed before one
  // without computer sides begins.
  game().closeGame();
  startRidge({});
  destroyed(20, 10);
  EXPECT_EQ(stats().noLossStreak(), 0);
  EXPECT_EQ(stats().unitsDestroyed("br-line-infantry"), 0);
}

TEST_F(PlayerStatsTest, CountersAreSavedWithTheScoresAndTheStreakIsNot)
{
  destroyed(20, 10);
  destroyed(20, 10);
  // Adding a score writes the file, and the counters go with it.
  player().addScore(std::make_unique<scores::ScenarioScore>(scorestest::RIDGE, 0, 1, 2, 0, true, 1));
  scores::LocalPlayer& again = restart();
  EXPECT_EQ(again.stats().unitsDestroyed("br-line-infantry"), 2);
  EXPECT_EQ(again.stats().noLossStreak(), 0);
  // The restarted player alone hears the bus: one more loss counts once.
  destroyed(20, 10);
  EXPECT_EQ(again.stats().unitsDestroyed("br-line-infantry"), 3);
}

} // namespace

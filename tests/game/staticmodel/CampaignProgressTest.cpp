#include "game/staticmodel/CampaignProgress.h"

#include "game/staticmodel/SideSpecList.h"
#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace
{

using staticmodel::testing::parseJson;
using staticmodel::testing::TempBundle;

// A local player's scores: by state path, side and whether the game was against the computer.
struct Score
{
  int32_t value = 0;
  int32_t score() const { return value; }
};
struct ScenarioScores
{
  const Score* findScore(uint32_t side, bool againstComputer) const
  {
    const auto found = scores.find({side, againstComputer});
    return found != scores.end() ? &found->second : nullptr;
  }
  std::map<std::pair<uint32_t, bool>, Score> scores;
};
struct Player
{
  const ScenarioScores* findScenarioScores(const std::string& path) const
  {
    // Uses find, because operator[] would insert an empty record and is not available on a const
    // map.
    const auto found = byPath.find(path);
    return found != byPath.end() ? &found->second : nullptr;
  }
  void add(int index, int32_t score, uint32_t side = 1, bool againstComputer = true)
  {
    // The path must equal what the campaign builds from folder "c/" and state "s0", namely
    // "data/c/s0.json". Adding the same key again replaces the score.
    byPath["data/c/s" + std::to_string(index) + ".json"].scores[{side, againstComputer}] = Score{score};
  }
  std::map<std::string, ScenarioScores> byPath;
};

class CampaignProgressTest : public ::testing::Test
{
protected:
  // Five scenarios s0 .. s4 whose human side is 1.
  staticmodel::Campaign campaign(int count = 5)
  {
    std::string scenarios;
    for (int i = 0; i < count; ++i)
    {
      scenarios +=
          std::string(i == 0 ? "" : ", ") + R"({"state": "s)" + std::to_string(i) + R"(", "humanside": 1})";
    }
    // Built directly rather than through CampaignList, so no window is needed and a campaign with
    // no scenarios is possible.
    const auto json = parseJson(R"({"dir": "c/", "uid": "c", "scenarios": [)" + scenarios + "]}");
    return staticmodel::Campaign(json, sides);
  }

  TempBundle bundle;
  staticmodel::SideSpecList sides;
  Player player;
};

TEST_F(CampaignProgressTest, CountsEveryScoreButEndsTheRunAtTheFirstGap)
{
  struct Case
  {
    std::vector<std::pair<int, int32_t>> scores;
    int32_t last;
    int32_t played;
    float total;
  };
  // Second row: scenarios 0, 1 and 3 are scored, so the run ends at 1, yet three count as played
  // and the total is 10 + 20 + 5 = 35. With only scenario 2 scored the run never starts, hence -1.
  const Case cases[] = {{{}, -1, 0, 0.0f},
                        {{{0, 10}, {1, 20}, {3, 5}}, 1, 3, 35.0f},
                        {{{2, 7}}, -1, 1, 7.0f},
                        {{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}, 4, 5, 15.0f}};
  for (const Case& c : cases)
  {
    Player scored;
    for (const auto& [index, score] : c.scores)
    {
      scored.add(index, score);
    }
    // The campaign is a temporary that is gone after this statement, so the queries below must not
    // depend on it.
    const staticmodel::CampaignProgress progress(campaign(), scored);
    EXPECT_EQ(progress.lastPlayedIndex(), c.last);
    EXPECT_EQ(progress.playedCount(), c.played);
    EXPECT_FLOAT_EQ(progress.totalScore(), c.total);
  }
}

TEST_F(CampaignProgressTest, OnlyTheHumanSideAgainstTheComputerCounts)
{
  // The human side is 1. The first score is for side 0 and the second was not against the
  // computer, so neither counts.
  player.add(0, 10, 0, true);
  player.add(1, 10, 1, false);
  const staticmodel::CampaignProgress other(campaign(), player);
  EXPECT_EQ(other.lastPlayedIndex(), -1);
  EXPECT_EQ(other.playedCount(), 0);

  const staticmodel::CampaignProgress empty(campaign(0), player);
  EXPECT_EQ(empty.lastPlayedIndex(), -1);
  EXPECT_EQ(empty.playedCount(), 0);
  EXPECT_EQ(empty.totalScore(), 0.0f);
}

} // namespace

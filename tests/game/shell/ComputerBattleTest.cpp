// A battle between computer sides on the bundled ridge skirmish, played headless to the end its
// script gives it: it ends within the scenario's turn limit with units of both sides moving, firing,
// charging and dying and nothing logged as a warning or error; it is the same battle again with the
// same die, and a game saved at turn 3 and reloaded on a fresh root plays on to the same end.

#include "tests/game/shell/ComputerBattle.h"
#include "game/core/SavedGames.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace
{

using battletest::DIE;
using battletest::FRAME_CAP;

using battletest::ComputerBattle;

// Ten game turns of two sides: a generous cap of simulated steps.
// The ridge is held or lost by the end of the tenth turn.
constexpr int32_t TURN_LIMIT = 10;

using core::testing::bundleRoot;

// The first place where two JSON values differ, as a path ("" when they are the same). Members of
// an object are compared by name: the writer's member order of hash-keyed records (the script's
// interface controls) follows the order in which they were filled, which a reload does not keep.
std::string firstDifference(const rapidjson::Value& a, const rapidjson::Value& b, const std::string& path)
{
  if (a.GetType() != b.GetType())
  {
    return path + " (type)";
  }
  if (a.IsObject())
  {
    if (a.MemberCount() != b.MemberCount())
    {
      return path + " (members)";
    }
    for (auto member = a.MemberBegin(); member != a.MemberEnd(); ++member)
    {
      const auto other = b.FindMember(member->name);
      const std::string at = path + "/" + member->name.GetString();
      if (other == b.MemberEnd())
      {
        return at + " (missing)";
      }
      if (std::string inner = firstDifference(member->value, other->value, at); !inner.empty())
      {
        return inner;
      }
    }
    return "";
  }
  if (a.IsArray())
  {
    if (a.Size() != b.Size())
    {
      return path + " (size " + std::to_string(a.Size()) + " and " + std::to_string(b.Size()) + ")";
    }
    for (rapidjson::SizeType i = 0; i < a.Size(); ++i)
    {
      if (std::string inner = firstDifference(a[i], b[i], path + "[" + std::to_string(i) + "]");
          !inner.empty())
      {
        return inner;
      }
    }
    return "";
  }
  return a == b ? "" : path;
}

void expectSameStates(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
                      const std::string& what)
{
  EXPECT_EQ(actual.size(), expected.size()) << what;
  for (size_t turn = 0; turn < expected.size() && turn < actual.size(); ++turn)
  {
    const rapidjson::Document one = z2d::utils::testing::parseJson(expected[turn]);
    const rapidjson::Document two = z2d::utils::testing::parseJson(actual[turn]);
    ASSERT_FALSE(one.HasParseError() || two.HasParseError()) << what << ": side turn " << turn;
    if (const std::string where = firstDifference(one, two, ""); !where.empty())
    {
      ADD_FAILURE() << what << ": the state at side turn " << turn << " differs at " << where;
      return;
    }
  }
}

using ComputerBattleTest = core::testing::BundledRootTest;

TEST_F(ComputerBattleTest, TheBattleIsFoughtToItsEndByBothSidesWithNothingLogged)
{
  ASSERT_TRUE(searched);
  ComputerBattle battle(config);
  ASSERT_TRUE(battle.start(bundleRoot() + battletest::RIDGE, DIE));

  ASSERT_TRUE(battle.playToEnd(FRAME_CAP))
      << "not over after " << battle.frames() << " frames at turn " << battle.counter()->gameTurn;
  EXPECT_LE(battle.counter()->gameTurn, TURN_LIMIT);
  std::cout << "the battle ended in game turn " << battle.counter()->gameTurn << " after " << battle.frames()
            << " steps, won by side " << battle.counter()->winnerSide << "\n";
  for (const uint32_t side : {0u, 1u})
  {
    const battletest::SideTally& tally = battle.tally[side];
    EXPECT_FALSE(tally.moved.empty()) << "side " << side << " moved";
    EXPECT_FALSE(tally.fired.empty()) << "side " << side << " fired";
    EXPECT_FALSE(tally.charged.empty()) << "side " << side << " charged";
    EXPECT_FALSE(tally.died.empty()) << "side " << side << " lost a unit";
    std::cout << "side " << side << ": " << tally.moved.size() << " moved, " << tally.fired.size()
              << " fired, " << tally.charged.size() << " charged, " << tally.died.size() << " lost\n";
  }
  EXPECT_EQ(log.errors(), std::vector<std::string>{});
  EXPECT_EQ(log.warnings(), std::vector<std::string>{});
}

TEST_F(ComputerBattleTest, TheSameDieFightsTheSameBattleTurnByTurn)
{
  ASSERT_TRUE(searched);
  std::vector<std::vector<std::string>> runs;
  for (int run = 0; run < 2; ++run)
  {
    ComputerBattle battle(config);
    ASSERT_TRUE(battle.start(bundleRoot() + battletest::RIDGE, DIE));
    ASSERT_TRUE(battle.playToEnd(FRAME_CAP));
    battle.turnStates.push_back(battle.writeState());
    runs.push_back(battle.turnStates);
  }
  ASSERT_GT(runs[0].size(), 4u);
  expectSameStates(runs[0], runs[1], "a second run with the same die");

  // The die decides: another seed fights another battle.
  ComputerBattle other(config);
  ASSERT_TRUE(other.start(bundleRoot() + battletest::RIDGE, "7"));
  ASSERT_TRUE(other.playToEnd(FRAME_CAP));
  other.turnStates.push_back(other.writeState());
  const rapidjson::Document end = z2d::utils::testing::parseJson(runs[0].back());
  const rapidjson::Document otherEnd = z2d::utils::testing::parseJson(other.turnStates.back());
  EXPECT_NE(firstDifference(end, otherEnd, ""), "");
}

TEST_F(ComputerBattleTest, AGameSavedAtTurnThreeAndReloadedPlaysOnToTheSameEnd)
{
  ASSERT_TRUE(searched);
  const std::string savePath = core::savedGamePath("turn3.json");
  std::string dieAtSave;
  size_t savedAt = 0;
  ComputerBattle whole(config);
  ASSERT_TRUE(whole.start(bundleRoot() + battletest::RIDGE, DIE));
  ASSERT_TRUE(whole.playToEnd(FRAME_CAP,
                              [&](int32_t turn, uint32_t side)
                              {
                                if (turn == 3 && side == 0 && dieAtSave.empty())
                                {
                                  ASSERT_TRUE(whole.save(savePath));
                                  // A local game's save does not carry the rule die; it belongs to
                                  // the process and is handed over as it stood.
                                  dieAtSave = whole.game().die.stateText();
                                  savedAt = whole.turnStates.size();
                                }
                              }));
  ASSERT_FALSE(dieAtSave.empty()) << "the battle reached turn 3";
  whole.turnStates.push_back(whole.writeState());

  ComputerBattle resumed(config);
  ASSERT_TRUE(resumed.resume("turn3.json", dieAtSave));
  ASSERT_TRUE(resumed.playToEnd(FRAME_CAP));
  resumed.turnStates.push_back(resumed.writeState());
  // The reloaded game's first turn state is the saved one.
  expectSameStates(std::vector<std::string>(whole.turnStates.begin() + static_cast<long>(savedAt) - 1,
                                            whole.turnStates.end()),
                   resumed.turnStates, "the reloaded game");
}

} // namespace

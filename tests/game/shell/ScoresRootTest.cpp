// The end of a battle on the root: the report goes to the run log and the local side's score to the
// local scores store, with the achievements that count won scenarios.
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/shell/GameRoot.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/HeldClock.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace
{

const std::string RIDGE_STATE = "data/scenarios/pack-skirmishes/ridge/state.json";

// Each test loads the ridge with start, sets the outcome with finish and then calls concludeBattle
// itself; no frames are run, so the battle is never played out.
class ScoresRootTest : public core::testing::BundledRootTest
{
protected:
  // Sides in aiSides are played by the computer, and an empty set leaves both sides to people.
  // Both sides get difficulty 1 either way.
  void start(std::set<uint32_t> aiSides)
  {
    state::StartSetup setup;
    setup.aiSides = std::move(aiSides);
    setup.aiDifficulties = {{0, 1}, {1, 1}};
    // As the game names it, which is the path its scores are kept under.
    ASSERT_TRUE(game().startScenario(RIDGE_STATE, setup));
    ASSERT_EQ(game().session.gamePath(), RIDGE_STATE);
  }
  void finish(uint32_t winner)
  {
    // Takes the first turn counter in the store without checking that there is one, so start must
    // have loaded a scenario before finish is called.
    auto& turn = static_cast<components::TurnCounterComponent&>(
        *game().store.componentMap(components::TurnCounter).begin()->second);
    // State 2 marks the battle as over: concludeBattle returns null before this is set and a
    // report afterwards.
    turn.state = 2;
    turn.winnerSide = winner;
  }
  // rfind with position 0 can only match at the very start of an entry. A prefix may span a line
  // break, since the report's heading and its AI line are logged as one entry.
  bool logged(const std::string& prefix) const
  {
    const auto lines = log.at(LOG_LEVEL_INFO);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
  }
  core::GameServices& game() { return root.game(); }
  core::GameRoot root{config, core::testing::withHeldComputerClock()};
};

TEST_F(ScoresRootTest, AWonBattleAgainstTheComputerIsReportedRecordedAndCounted)
{
  start({1});
  EXPECT_EQ(game().concludeBattle(), nullptr);
  EXPECT_FALSE(logged("Battle Report"));

  finish(0);
  const auto report = game().concludeBattle();
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(logged("Battle Report\nAI=1, localUserOutcome=Victory"));
  ASSERT_TRUE(std::filesystem::exists(folder.path("local-scores.json")));
  const scores::LocalPlayer* player = game().localPlayers.getCurrentLocalPlayer();
  const scores::ScenarioScoreCollection* ridge = player->findScenarioScores(RIDGE_STATE);
  ASSERT_NE(ridge, nullptr);
  ASSERT_NE(ridge->findScore(0, true), nullptr);
  // The flag passed to findScore keeps scores against the computer (true) apart from those between
  // people (false).
  EXPECT_EQ(ridge->findScore(0, true)->greatestDifficulty(), static_cast<int32_t>(report->difficulty()));
  EXPECT_EQ(ridge->findScore(0, true)->score(), report->makeLocalScore()->score());
}

TEST_F(ScoresRootTest, ALostBattleAgainstTheComputerIsReportedButNotRecorded)
{
  start({1});
  finish(1);
  ASSERT_NE(game().concludeBattle(), nullptr);
  EXPECT_TRUE(logged("Battle Report\nAI=1, localUserOutcome=Defeat"));
  // The lookup gives null for the whole scenario, so the defeat has not even left an empty
  // collection behind.
  EXPECT_EQ(game().localPlayers.getCurrentLocalPlayer()->findScenarioScores(RIDGE_STATE), nullptr);
}

TEST_F(ScoresRootTest, AGameBetweenPeopleIsRecordedWhateverItsOutcome)
{
  start({});
  finish(1);
  ASSERT_NE(game().concludeBattle(), nullptr);
  const scores::ScenarioScoreCollection* ridge =
      game().localPlayers.getCurrentLocalPlayer()->findScenarioScores(RIDGE_STATE);
  ASSERT_NE(ridge, nullptr);
  // Kept for the side that won, not for whichever of the two players moved last.
  EXPECT_EQ(ridge->findScore(1, true), nullptr);
  EXPECT_NE(ridge->findScore(1, false), nullptr);
  EXPECT_EQ(ridge->findScore(0, false), nullptr);
}

TEST_F(ScoresRootTest, WinningAtHardEarnsTheSampleModsHardScenarioAchievement)
{
  start({1});
  // Raises side 1, the computer's side, from the 1 given in start to 2. This has to come before
  // concludeBattle, which counts the win.
  static_cast<components::SideComponent*>(game().store.getComponent(1, components::Side))->aiDifficulty = 2;
  finish(0);
  ASSERT_NE(game().concludeBattle(), nullptr);
  EXPECT_TRUE(game().achievements.isAwarded("hard-scenarios-1"));
  // A single hard win earns the first achievement but not this one.
  EXPECT_FALSE(game().achievements.isAwarded("hard-scenarios-5"));
}

} // namespace

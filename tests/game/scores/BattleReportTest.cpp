// The battle report of the ridge: outcome, points, difficulty, the local score and the text.
#include "game/scores/BattleReport.h"
#include "game/components/VictoryPointsComponent.h"
#include "tests/game/scores/ScoresRig.h"

#include <gtest/gtest.h>

namespace
{

using scores::BattleReport;
using scores::GameOutcome;

class BattleReportTest : public scorestest::ScoresRig
{
protected:
  // Builds a new report from the store at each call, so a test sets counters, control point and
  // winner before calling it.
  BattleReport report() { return BattleReport(game().store, game().players, scorestest::RIDGE, game().mod); }
  // Plain counters on both sides, each side's own points both as its initial units' and as its
  // "euvp" (the sample mod tallies by victory points); the control point (30) belongs to side 1 in
  // the ridge.
  void tally(int32_t own0, int32_t lvp0, int32_t own1, int32_t lvp1)
  {
    // Starting the ridge fills these counters from its units. They are cleared so that the points
    // depend on the four arguments alone.
    for (uint32_t id : {0u, 1u})
    {
      components::SideComponent& counters = side(id);
      counters.initialUnitCount = counters.lossesCount = counters.spawnedUnitCount = 0;
      counters.spawnedUnitVictoryPoints = counters.exitedUnitVictoryPoints = counters.adHocVictoryPoints = 0;
    }
    side(0).initialUnitVictoryPoints = side(0).exitedUnitVictoryPoints = own0;
    side(0).lossesVictoryPoints = lvp0;
    side(1).initialUnitVictoryPoints = side(1).exitedUnitVictoryPoints = own1;
    side(1).lossesVictoryPoints = lvp1;
  }
  // Needs a started ridge, since entity 30 is looked up in its store. It changes both the owner
  // and the worth of the point, and tally leaves both alone, so the two helpers can be called in
  // either order.
  void holdControlPoint(uint32_t owner, float points)
  {
    // The store hands out a general component pointer, so the type of the cast must match the
    // component id passed beside it.
    static_cast<components::AllegianceComponent*>(game().store.getComponent(30, components::Allegiance))
        ->side = owner;
    static_cast<components::VictoryPointsComponent*>(game().store.getComponent(30, components::VictoryPoints))
        ->value = points;
  }
};

TEST_F(BattleReportTest, TheWinnerGivesTheOutcomeForTheLocalSide)
{
  startRidge({1});
  const struct
  {
    // The local player is on side 0, so a win by side 0 is a victory and a win by side 1 a defeat;
    // 0xFFFFFFFF stands for no winner.
    uint32_t winner;
    GameOutcome outcome;
  } cases[] = {{0, GameOutcome::Victory}, {1, GameOutcome::Defeat}, {0xFFFFFFFF, GameOutcome::Draw}};
  for (const auto& c : cases)
  {
    counter().winnerSide = c.winner;
    EXPECT_EQ(report().localOutcome(), c.outcome) << c.winner;
  }
  // 3 is outside the enumerators, and the name function must still return a string for it.
  EXPECT_STREQ(scores::gameOutcomeName(static_cast<GameOutcome>(3)), "[Unknown GameOutcome]");
}

TEST_F(BattleReportTest, ASideScoresItsSurvivorsTheEnemysLossesAndItsControlPoints)
{
  startRidge({1});
  tally(100, 10, 50, 30);
  holdControlPoint(1, 2.5f);
  // The sums below hold only for the tally by victory points, so the test stops here if the sample
  // mod does not use it.
  ASSERT_TRUE(game().mod.vpBasedScoreTally());
  const BattleReport result = report();
  ASSERT_EQ(result.sideCount(), 2);
  // In this tally a side's own losses are not taken off: side 0 keeps its 100 and gains side 1's
  // 30, although it lost 10 itself.
  EXPECT_FLOAT_EQ(result.sideAt(0)->points(), 100 + 30);
  EXPECT_FLOAT_EQ(result.sideAt(1)->points(), 50 + 10 + 2.5f);
  EXPECT_FLOAT_EQ(result.totalScore(), 130 + 62.5f);
  // Without the tally by victory points a side's own are its initial and spawned units' less its
  // losses: 100 - 10, and the enemy's losses, 30.
  side(0).spawnedUnitVictoryPoints = 0;
  EXPECT_FLOAT_EQ(scores::SideResult(0, game().store, false, "").points(), 100 - 10 + 30);
  side(0).spawnedUnitVictoryPoints = 5;
  side(0).adHocVictoryPoints = 2;
  // Spawned and ad hoc points count towards a side as well: 100 + 5 - 10 + 2 + 30 = 127. The
  // control point adds nothing here because side 1 holds it.
  EXPECT_FLOAT_EQ(scores::SideResult(0, game().store, false, "").points(), 100 + 5 - 10 + 2 + 30);
  // An index below or past the sides gives null instead of reading out of range.
  EXPECT_EQ(result.sideAt(-1), nullptr);
  EXPECT_EQ(result.sideAt(2), nullptr);
  EXPECT_EQ(result.localUserIndex(), 0);
  EXPECT_TRUE(result.hasComputerSide());
  EXPECT_FALSE(result.isNetworkGame());
}

TEST_F(BattleReportTest, TheLocalScoreRoundsTiesToEvenAndCountsMedalsOfTheRoundedValues)
{
  startRidge({1});
  const struct
  {
    float localPoints;
    int32_t otherPoints;
    int32_t score;
    int32_t maxScore;
    int32_t medals;
  } cases[] = {
      {7.5f, 3, 8, 10, 2},   // total 10.5 rounds to 10; round(8 / 10 x 3) = round(2.4)
      {2.5f, 2, 2, 4, 2},    // ties to even: 2.5 gives 2, 4.5 gives 4, and round(1.5) gives 2
      {0.5f, 0, 0, 0, 0},    // a rounded total of 0 gives no medal
      {-4.0f, 10, -4, 6, 0}, // never fewer than none
  };
  for (const auto& c : cases)
  {
    // Side 0 gets nothing from its counters, which are whole numbers. Its points come from the
    // control point alone, whose float value allows the halves that the cases need.
    tally(0, 0, c.otherPoints, 0);
    holdControlPoint(0, c.localPoints);
    const BattleReport result = report();
    // Confirms the set-up first, so that a later mismatch points at the rounding and not at the
    // tally.
    ASSERT_FLOAT_EQ(result.sideAt(0)->points(), c.localPoints);
    const auto score = result.makeLocalScore();
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->path(), scorestest::RIDGE);
    EXPECT_EQ(score->side(), 0u);
    EXPECT_EQ(score->score(), c.score) << c.localPoints;
    EXPECT_EQ(score->maxScore(), c.maxScore) << c.localPoints;
    EXPECT_EQ(score->medalCount(), c.medals) << c.localPoints;
    EXPECT_TRUE(score->aiGame());
    EXPECT_EQ(score->greatestDifficulty(), 1);
  }
}

TEST_F(BattleReportTest, TheDifficultyIsTheLastComputerSidesAndStandardWithoutOne)
{
  // Both sides belong to the computer, with difficulties 0 and 2. The report takes 2, that of the
  // later side.
  startRidge({0, 1});
  side(0).aiDifficulty = 0;
  side(1).aiDifficulty = 2;
  counter().winnerSide = 0xFFFFFFFF;
  const BattleReport computers = report();
  EXPECT_EQ(computers.difficulty(), 2u);
  // No local side: a draw all the same, but no local score.
  EXPECT_EQ(computers.localOutcome(), GameOutcome::Draw);
  EXPECT_EQ(computers.localUserIndex(), -1);
  EXPECT_EQ(computers.localSideResult(), nullptr);
  EXPECT_EQ(computers.makeLocalScore(), nullptr);

  game().closeGame();
  startRidge({});
  // A difficulty left on a human side must not reach the report, which stays at 1.
  side(1).aiDifficulty = 2;
  const BattleReport hotSeat = report();
  EXPECT_FALSE(hotSeat.hasComputerSide());
  EXPECT_EQ(hotSeat.difficulty(), 1u);
  // A game between humans still yields a local score; it is merely marked as not played against
  // the computer.
  ASSERT_NE(hotSeat.makeLocalScore(), nullptr);
  EXPECT_EQ(hotSeat.makeLocalScore()->greatestDifficulty(), 1);
  EXPECT_FALSE(hotSeat.makeLocalScore()->aiGame());
}

TEST_F(BattleReportTest, TheTextListsEverySideWithItsCounters)
{
  startRidge({1});
  tally(100, 10, 50, 30);
  holdControlPoint(1, 2.5f);
  // The unit counts are set after tally, which would reset them to 0.
  side(0).initialUnitCount = 6;
  side(0).lossesCount = 1;
  side(0).spawnedUnitCount = 2;
  side(0).spawnedUnitVictoryPoints = 0;
  side(0).adHocVictoryPoints = 0;
  side(1).resigned = true;
  side(1).aiDifficulty = 2;
  counter().winnerSide = 0;
  // The total is 130 + 62.5 = 192.5. Difficulty 2 is written as "Hard", a resigned side as
  // "surrendered=yes", and whole scores carry no decimals.
  EXPECT_EQ(report().text(),
            "Battle Report\n"
            "AI=1, localUserOutcome=Victory, totalScore=192.5, difficulty=Hard, localUserIndex=0\n"
            " Side index 0:\n"
            "  initialUnitCount=6\n"
            "  initialUnitVictoryPoints=100\n"
            "  lossesCount=1\n"
            "  lossesVictoryPoints=10\n"
            "  spawnedUnitCount=2\n"
            "  spawnedUnitVictoryPoints=0\n"
            "  adHocVictoryPoints=0\n"
            "  surrendered=no\n"
            "  score=130\n"
            " Side index 1:\n"
            "  initialUnitCount=0\n"
            "  initialUnitVictoryPoints=50\n"
            "  lossesCount=0\n"
            "  lossesVictoryPoints=30\n"
            "  spawnedUnitCount=0\n"
            "  spawnedUnitVictoryPoints=0\n"
            "  adHocVictoryPoints=0\n"
            "  surrendered=yes\n"
            "  score=62.5\n");
}

} // namespace

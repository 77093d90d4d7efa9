// A game saved in the second side's turn and loaded on another root counts game turns as the game it
// came from does: the side that begins each game turn travels with the save, so the two machines of a
// network game, one of which loaded the other's state, show the same turn number and fire the same
// turn-numbered triggers.

#include "game/core/SavedGames.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/game/utils/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using battletest::ComputerBattle;
using battletest::DIE;
using battletest::FRAME_CAP;

// The game turn and phasing side of every side turn the battle begins from now until one of side 0
// begins, that one included.
std::vector<std::pair<int32_t, uint32_t>> turnsUntilSideZero(ComputerBattle& battle)
{
  std::vector<std::pair<int32_t, uint32_t>> turns;
  bool sideZero = false;
  while (!sideZero && battle.frames() < FRAME_CAP)
  {
    if (battle.playToEnd(battle.frames() + 1,
                         [&](int32_t turn, uint32_t side)
                         {
                           turns.emplace_back(turn, side);
                           sideZero = side == 0;
                         }))
    {
      break;
    }
  }
  return turns;
}

using SecondSideSaveTest = core::testing::BundledRootTest;

TEST_F(SecondSideSaveTest, AStateSavedInTheSecondSidesTurnCountsGameTurnsFromTheFirstSide)
{
  ASSERT_TRUE(searched);
  ComputerBattle whole(config);
  ASSERT_TRUE(whole.start(battletest::RIDGE, DIE));
  // Side 1's first turn: saved as soon as it begins.
  std::string dieAtSave;
  bool saved = false;
  while (!saved && whole.frames() < FRAME_CAP)
  {
    ASSERT_FALSE(whole.playToEnd(whole.frames() + 1,
                                 [&](int32_t turn, uint32_t side)
                                 {
                                   if (turn == 1 && side == 1)
                                   {
                                     ASSERT_TRUE(whole.game().session.writeSave("second.json"));
                                     dieAtSave = whole.game().die.stateText();
                                     saved = true;
                                   }
                                 }));
  }
  ASSERT_TRUE(saved);
  EXPECT_NE(testsupport::readFile(core::savedGamePath("second.json")).find(R"("ps":1,"fs":0)"),
            std::string::npos);

  ComputerBattle resumed(config);
  ASSERT_TRUE(resumed.resume("second.json", dieAtSave));
  ASSERT_EQ(resumed.counter()->phasingSide, 1u);
  EXPECT_EQ(resumed.counter()->firstSide, 0u);

  // Both go on to side 0's next turn, which begins game turn 2 on each.
  const std::vector<std::pair<int32_t, uint32_t>> expected = turnsUntilSideZero(whole);
  const std::vector<std::pair<int32_t, uint32_t>> actual = turnsUntilSideZero(resumed);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected.back(), std::make_pair(2, 0u));
  EXPECT_EQ(actual.back(), expected.back());
}

} // namespace

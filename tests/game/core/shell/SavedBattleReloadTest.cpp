// A battle saved mid-game through the game flow and loaded by name on a fresh root is the same game:
// the state it writes at once is the saved file byte for byte, and the two games stepped on side by
// side write the same state after every step.

#include "game/core/SavedGames.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/core/shell/ComputerBattle.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

using battletest::ComputerBattle;

const std::string DIE = "20261214";
const std::string SAVE = "midbattle.json";
// Enough steps to reach turn 3 of the ridge battle.
constexpr int64_t FRAME_CAP = 400000;

std::string bundleRoot()
{
  return std::string(TARVEL_BUNDLE_DIR) + "/";
}

// Where two texts first differ, with a little of each around it ("" when they are equal).
std::string firstDifference(const std::string& a, const std::string& b)
{
  if (a == b)
  {
    return "";
  }
  const auto at = static_cast<std::size_t>(
      std::mismatch(a.begin(), a.begin() + static_cast<long>(std::min(a.size(), b.size())), b.begin()).first -
      a.begin());
  const std::size_t from = at < 80 ? 0 : at - 80;
  return "offset " + std::to_string(at) + ":\n  " + a.substr(from, 160) + "\n  " + b.substr(from, 160);
}

class SavedBattleReloadTest : public ::testing::Test
{
protected:
  testsupport::LogLines log;
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", bundleRoot()};
  z2d::utils::testing::SharedFiles files;
  core::testing::WritableFolder folder;
  core::Config config;
  bool searched = core::GameRoot::searchBundle(bundleRoot());
};

TEST_F(SavedBattleReloadTest, AMidBattleSaveReloadsIntoTheSameGameStepForStep)
{
  ASSERT_TRUE(searched);
  ComputerBattle whole(config);
  // Started by the path the game names it with, which a save keeps as its origin.
  ASSERT_TRUE(whole.start(battletest::RIDGE, DIE));
  // Saved when the first side's third turn begins, as the save window would.
  std::string dieAtSave;
  while (dieAtSave.empty() && whole.frames() < FRAME_CAP)
  {
    ASSERT_FALSE(whole.playToEnd(whole.frames() + 1,
                                 [&](int32_t turn, uint32_t side)
                                 {
                                   if (turn == 3 && side == 0)
                                   {
                                     ASSERT_TRUE(whole.game().session.writeSave(SAVE));
                                     dieAtSave = whole.game().die.stateText();
                                   }
                                 }))
        << "the battle ended before turn 3";
  }
  ASSERT_FALSE(dieAtSave.empty());
  const std::string saved = testsupport::readFile(core::savedGamePath(SAVE));
  ASSERT_FALSE(saved.empty());

  // A local save does not carry the rule die (only a network game's does): the die goes with the
  // process, and is handed over as it stood.
  ComputerBattle resumed(config);
  ASSERT_TRUE(resumed.resume(SAVE, dieAtSave));
  ASSERT_TRUE(resumed.game().session.writeSave("again.json"));
  EXPECT_EQ(firstDifference(saved, testsupport::readFile(core::savedGamePath("again.json"))), "");

  // The saved game's turn and the next side's turn, step by step. The first step of the reloaded
  // game is the one the uninterrupted game took right after it saved.
  resumed.playToEnd(1);
  const auto turnOf = [](ComputerBattle& battle) { return battle.counter()->gameTurn; };
  int64_t steps = 0;
  while (turnOf(whole) == 3 && steps < FRAME_CAP)
  {
    const std::string expected = whole.writeState();
    const std::string actual = resumed.writeState();
    if (const std::string where = firstDifference(expected, actual); !where.empty())
    {
      FAIL() << "the reloaded game differs after step " << steps + 1 << " at " << where;
    }
    whole.playToEnd(whole.frames() + 1);
    resumed.playToEnd(resumed.frames() + 1);
    ++steps;
  }
  EXPECT_EQ(turnOf(whole), 4) << "both sides' turns were compared";
  EXPECT_EQ(turnOf(resumed), 4);
}

} // namespace

// A battle saved mid-game through the game flow and loaded by name on a fresh root is the same game:
// the state it writes at once is the saved file byte for byte, and stepped on, it passes through the
// states the uninterrupted game passes through. A network game's save also carries the rule die.

#include "game/core/SavedGames.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/LogLines.h"
#include "tests/support/RecordingClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

using battletest::DIE;
using battletest::FRAME_CAP;

using battletest::ComputerBattle;

const std::string SAVE = "midbattle.json";
// Enough steps to reach turn 3 of the ridge battle.

using core::testing::bundleRoot;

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

// The multiplayer server as a game between two users that the computer plays for both sees it: it
// holds no steps, and answers every request at once.
class SilentServer final : public testsupport::RecordingClient
{
public:
  void checkMessages(int32_t fromStepIndex, StepsReply reply) override
  {
    requests.push_back(fromStepIndex);
    reply({});
  }
};

// Steps the battle until the first side's third turn begins and runs the action there, before that
// side orders anything. False when the battle ended first.
bool playToTurnThree(ComputerBattle& battle, const std::function<void()>& there)
{
  bool reached = false;
  while (!reached && battle.frames() < FRAME_CAP)
  {
    if (battle.playToEnd(battle.frames() + 1,
                         [&](int32_t turn, uint32_t side)
                         {
                           if (turn == 3 && side == 0)
                           {
                             reached = true;
                             there();
                           }
                         }))
    {
      return false;
    }
  }
  return reached;
}

// Every state the battle passes through, step by step, from the one given until the fourth game turn
// begins or the battle ends in the third; a state that stays the same over several steps counts once.
std::vector<std::string> statesOfTurnThree(ComputerBattle& battle, const std::string& first)
{
  std::vector<std::string> states{first};
  while (battle.counter()->gameTurn == 3 && battle.counter()->state != 2 && battle.frames() < FRAME_CAP)
  {
    battle.playToEnd(battle.frames() + 1);
    if (std::string now = battle.writeState(); now != states.back())
    {
      states.push_back(std::move(now));
    }
  }
  return states;
}

using SavedBattleReloadTest = core::testing::BundledRootTest;

TEST_F(SavedBattleReloadTest, AMidBattleSaveReloadsAndPassesThroughTheSameStates)
{
  ASSERT_TRUE(searched);
  ComputerBattle whole(config);
  // Started by the path the game names it with, which a save keeps as its origin.
  ASSERT_TRUE(whole.start(battletest::RIDGE, DIE));
  // Saved when the first side's third turn begins, as the save window would.
  std::string dieAtSave;
  std::string stateAtSave;
  ASSERT_TRUE(playToTurnThree(whole,
                              [&]
                              {
                                ASSERT_TRUE(whole.game().session.writeSave(SAVE));
                                dieAtSave = whole.game().die.stateText();
                                stateAtSave = whole.writeState();
                              }));
  ASSERT_FALSE(dieAtSave.empty());
  const std::string saved = testsupport::readFile(core::savedGamePath(SAVE));
  ASSERT_FALSE(saved.empty());

  // A local save does not carry the rule die (only a network game's does): the die goes with the
  // process, and is handed over as it stood.
  ComputerBattle resumed(config);
  ASSERT_TRUE(resumed.resume(SAVE, dieAtSave));
  ASSERT_TRUE(resumed.game().session.writeSave("again.json"));
  EXPECT_EQ(firstDifference(saved, testsupport::readFile(core::savedGamePath("again.json"))), "");

  // Stepped on through the saved game's turn and the next side's, both games pass through the same
  // states in the same order. Only the number of idle steps before a computer player's decision may
  // differ: it decides one step after a load and two after a completed action, a wait that is not part
  // of the game's state.
  const std::vector<std::string> expected = statesOfTurnThree(whole, stateAtSave);
  const std::vector<std::string> actual = statesOfTurnThree(resumed, resumed.writeState());
  ASSERT_GT(expected.size(), 10u);
  for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i)
  {
    ASSERT_EQ(firstDifference(expected[i], actual[i]), "") << "state " << i << " of " << expected.size();
  }
  EXPECT_EQ(actual.size(), expected.size());
}

// A network game's save carries the rule die in its replay section: loaded on a fresh root whose die
// stands elsewhere, the game rolls on from the die it was saved with and plays on to the end the
// uninterrupted game comes to, with nothing handed over.
// The ridge as a network game saved when the first side's third turn begins and loaded on a fresh
// root plays on to the end the uninterrupted game comes to; editStart changes the start first.
void playsOnToTheSameEnd(core::Config& config, const std::function<void(std::string&)>& editStart)
{
  // The challenge's first state: the ridge as a game between two users, both played by the computer
  // here. It comes with the die the game was started with.
  {
    ComputerBattle first(config);
    ASSERT_TRUE(first.start(battletest::RIDGE, DIE));
    ASSERT_TRUE(first.game().session.writeSave("challenge.json"));
  }
  std::string text = testsupport::readFile(core::savedGamePath("challenge.json"));
  editStart(text);
  const std::string localSides = R"("netSides":{})";
  const std::size_t at = text.find(localSides);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, localSides.size(), R"("netSides":{"0":"ann","1":"bob"})");
  testsupport::writeFile(core::savedGamePath("challenge.json"), text);

  // A loaded network game first asks the server for the steps after its own; its sides order once the
  // answer is in, ten steps after the load.
  SilentServer server;
  const auto load = [&](ComputerBattle& battle, const std::string& name, const std::string& die)
  {
    const bool loaded = battle.resume(name, die);
    battle.game().runFrames(12);
    return loaded && battle.game().players.isNetworkGame() && !battle.game().replaySystem.replayInProgress();
  };
  std::string dieAtSave;
  std::size_t savedAt = 0;
  ComputerBattle whole(config, &server);
  ASSERT_TRUE(load(whole, "challenge.json", DIE));
  ASSERT_TRUE(playToTurnThree(whole,
                              [&]
                              {
                                ASSERT_TRUE(whole.game().session.writeSave("turn3.json"));
                                dieAtSave = whole.game().die.stateText();
                                savedAt = whole.turnStates.size();
                              }));
  ASSERT_TRUE(whole.playToEnd(FRAME_CAP));
  whole.turnStates.push_back(whole.writeState());
  // Stored compressed only.
  EXPECT_FALSE(std::filesystem::exists(core::savedGamePath("turn3.json")));
  ASSERT_TRUE(std::filesystem::exists(core::savedGamePath("turn3-n.bin")));

  ComputerBattle carried(config, &server);
  ASSERT_TRUE(carried.isBuilt());
  ASSERT_TRUE(carried.game().die.restoreStateText("1"));
  ASSERT_TRUE(carried.resume("turn3-n.bin", ""));
  EXPECT_EQ(carried.game().die.stateText(), dieAtSave);
  carried.game().runFrames(12);
  ASSERT_TRUE(carried.playToEnd(FRAME_CAP));
  carried.turnStates.push_back(carried.writeState());

  // From the save on, the reloaded game's side turns begin in the states the uninterrupted game's do.
  const std::vector<std::string> expected(whole.turnStates.begin() + static_cast<long>(savedAt) - 1,
                                          whole.turnStates.end());
  ASSERT_GT(expected.size(), 2u);
  for (std::size_t turn = 0; turn < expected.size() && turn < carried.turnStates.size(); ++turn)
  {
    ASSERT_EQ(firstDifference(expected[turn], carried.turnStates[turn]), "") << "side turn " << turn;
  }
  EXPECT_EQ(carried.turnStates.size(), expected.size());
}

TEST_F(SavedBattleReloadTest, ANetworkGamesSaveCarriesItsDieAndPlaysOnToTheSameEnd)
{
  ASSERT_TRUE(searched);
  playsOnToTheSameEnd(config, [](std::string&) {});
}

// With the Allied battalion and its general (20 and 23) drawn back along the ridge's high ground, to
// its top in column 3 of row 1 (hex 9), the game takes another course through the save. They stay on
// the ridge: they are the only Allied units that start there, so drawn off it they would hand France
// the battle as soon as its hussars ride onto the ridge in the first turn.
TEST_F(SavedBattleReloadTest, ANetworkGameWithTheAlliedBattalionBackPlaysOnToTheSameEnd)
{
  ASSERT_TRUE(searched);
  playsOnToTheSameEnd(config,
                      [](std::string& text)
                      {
                        // Raised on the high ground, whatever their height, from wherever they
                        // stand; the victory marker on the battalion's first hex stays.
                        const std::string from = R"("pos":[)";
                        const std::string to = R"("pos":[2.8868,1.0,0.0])";
                        int moved = 0;
                        for (const std::string blueprint : {"br-line-infantry", "br-general"})
                        {
                          const std::string unit = R"("blueprint":")" + blueprint + R"(",)";
                          const std::size_t at = text.find(unit + from);
                          const std::size_t end = at == std::string::npos ? at : text.find(']', at);
                          if (end != std::string::npos)
                          {
                            text.replace(at + unit.size(), end + 1 - at - unit.size(), to);
                            ++moved;
                          }
                        }
                        ASSERT_EQ(moved, 2);
                      });
}

} // namespace

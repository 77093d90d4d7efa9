// The save and load windows driven as the player meets them: opened through the window manager in a
// frame loop, their slot buttons and answers tapped through the platform's scripted touches, over
// battles on the composition root.
#include "game/core/SavedGames.h"
#include "game/wincontrollers/LoadGameController.h"
#include "game/wincontrollers/SaveGameController.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace
{

using battletest::ComputerBattle;
using battletest::DIE;
using battletest::FRAME_CAP;

std::string slotFile(int slot)
{
  return core::savedGamePath("save_local_" + std::to_string(slot) + ".json");
}

using testsupport::FileSizeLimit;

// Steps the battle until the first side's third turn begins and runs the action there; false when
// the battle ended first.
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

class SaveLoadWindowsTest : public wincontrollerstest::GameWindowsRig
{
protected:
  // Saves the running game into the slot through the save window, answering "Replace" when asked.
  void saveThroughWindow(int slot)
  {
    open("save-game");
    tapControl("save-game", "buttonLocal" + std::to_string(slot));
    if (windows->isWindowOpen("save-game") && isShown("save-game", "overwritePanel"))
    {
      tapControl("save-game", "overwriteYesButton");
    }
    frame();
  }
  // The slot's five texts in the window, with its label.
  std::vector<std::string> slotTexts(const std::string& window, int slot)
  {
    const std::string n = std::to_string(slot);
    return {textOf(window, "textLocal" + n),    textOf(window, "textScenarioTitle" + n),
            textOf(window, "textCampaign" + n), textOf(window, "textSide" + n),
            textOf(window, "textTurn" + n),     textOf(window, "textDifficulty" + n)};
  }
};

TEST_F(SaveLoadWindowsTest, AllSlotsEmptyShowTheirNumbersAndOnlyTheSaveWindowTakesThem)
{
  ComputerBattle& game = newBattle();
  open("load-game");
  ASSERT_NE(dynamic_cast<wincontrollers::LoadGameController*>(windows->findController("load-game")), nullptr);
  for (int n = 1; n <= 4; ++n)
  {
    SCOPED_TRACE(n);
    const std::string slot = std::to_string(n);
    EXPECT_EQ(textOf("load-game", "textLocal" + slot), "Local " + slot);
    EXPECT_FALSE(isShown("load-game", "panelLoad" + slot));
    EXPECT_FALSE(isEnabled("load-game", "buttonLocal" + slot));
    EXPECT_FALSE(isShown("load-game", "buttonCloud" + slot));
  }
  picture("load-game-empty");
  // An empty slot cannot be loaded: the tap reaches a disabled button, and the command itself,
  // run by a script, only warns.
  tapControl("load-game", "buttonLocal2");
  EXPECT_TRUE(windows->isWindowOpen("load-game"));
  EXPECT_EQ(game.game().session.world(), nullptr);
  testsupport::LogLines log;
  commands->runText("loadGameLocal(2);");
  EXPECT_TRUE(log.warned("Load: 'save_local_2.json' does not exist"));
  EXPECT_EQ(game.game().session.world(), nullptr);

  windows->closeAllWindows();
  frame();
  open("save-game");
  for (int n = 1; n <= 4; ++n)
  {
    const std::string slot = std::to_string(n);
    EXPECT_FALSE(isShown("save-game", "panelSave" + slot));
    EXPECT_TRUE(isEnabled("save-game", "buttonLocal" + slot));
  }
  EXPECT_FALSE(isShown("save-game", "overwritePanel"));
}

TEST_F(SaveLoadWindowsTest, SlotsShowTheScenarioTheCampaignTheSideTheTurnAndTheDifficulty)
{
  // A stand-alone scenario in slot 1, a campaign scenario in slot 3, both saved through the window.
  {
    ComputerBattle& ridge = newBattle();
    ASSERT_TRUE(ridge.start(battletest::RIDGE, DIE));
    saveThroughWindow(1);
  }
  {
    ComputerBattle& crossing = newBattle();
    ASSERT_TRUE(crossing.start("data/scenarios/campaign-danube/crossing/state.json", DIE));
    saveThroughWindow(3);
  }
  ASSERT_TRUE(std::filesystem::exists(slotFile(1)));
  ASSERT_TRUE(std::filesystem::exists(slotFile(3)));
  // Slot 4: the ridge with the side to move renamed to a code the side catalogue lacks.
  std::string text = testsupport::readFile(slotFile(1));
  const std::string french = R"("code": "fr")";
  std::size_t at = text.find(french);
  if (at == std::string::npos)
  {
    at = text.find(R"("code":"fr")");
  }
  ASSERT_NE(at, std::string::npos);
  text.replace(at, text.find('"', text.find(':', at) + 3) + 1 - at, R"("code":"xx")");
  testsupport::writeFile(slotFile(4), text);

  newBattle();
  open("load-game");
  EXPECT_EQ(slotTexts("load-game", 1), (std::vector<std::string>{"Local 1", "Skirmish on the Ridge", "",
                                                                 "France", "Turn 1", "Standard"}));
  EXPECT_EQ(slotTexts("load-game", 3),
            (std::vector<std::string>{"Local 3", "The Crossing at Ebersdorf", "Campaign", "France", "Turn 1",
                                      "Standard"}));
  EXPECT_EQ(slotTexts("load-game", 4)[3], "xx");
  for (const int n : {1, 3, 4})
  {
    EXPECT_TRUE(isShown("load-game", "panelLoad" + std::to_string(n))) << n;
    EXPECT_TRUE(isEnabled("load-game", "buttonLocal" + std::to_string(n))) << n;
  }
  EXPECT_FALSE(isEnabled("load-game", "buttonLocal2"));
  picture("load-game-slots");
  windows->closeAllWindows();
  frame();
  open("save-game");
  EXPECT_EQ(slotTexts("save-game", 3)[2], "Campaign");
  picture("save-game-slots");
}

TEST_F(SaveLoadWindowsTest, OverwritingASlotAsksFirstAndAnEmptySlotIsWrittenAtOnce)
{
  ComputerBattle& game = newBattle();
  ASSERT_TRUE(game.start(battletest::RIDGE, DIE));
  // Slot 1 holds an older game: the same battle a few frames in.
  ASSERT_TRUE(game.game().session.writeSave("save_local_1.json"));
  const std::string older = testsupport::readFile(slotFile(1));
  game.playToEnd(game.frames() + 400);
  const std::string now = game.writeState();
  ASSERT_NE(now, older);

  open("save-game");
  tapControl("save-game", "buttonLocal1");
  EXPECT_TRUE(isShown("save-game", "overwritePanel"));
  EXPECT_EQ(textOf("save-game", "overwriteText"), "Local 1 holds a saved game. Replace it?");
  picture("save-game-overwrite");
  EXPECT_EQ(testsupport::readFile(slotFile(1)), older);
  tapControl("save-game", "overwriteNoButton");
  EXPECT_FALSE(isShown("save-game", "overwritePanel"));
  EXPECT_TRUE(windows->isWindowOpen("save-game"));
  EXPECT_EQ(testsupport::readFile(slotFile(1)), older);

  tapControl("save-game", "buttonLocal1");
  tapControl("save-game", "overwriteYesButton");
  frame();
  EXPECT_FALSE(windows->isWindowOpen("save-game"));
  const std::string replaced = testsupport::readFile(slotFile(1));
  EXPECT_NE(replaced, older);
  ASSERT_TRUE(game.game().session.writeSave("check.json"));
  EXPECT_EQ(replaced, testsupport::readFile(core::savedGamePath("check.json")));

  // An empty slot is written without a question.
  open("save-game");
  tapControl("save-game", "buttonLocal2");
  frame();
  EXPECT_FALSE(windows->isWindowOpen("save-game"));
  EXPECT_EQ(testsupport::readFile(slotFile(2)), replaced);
}

TEST_F(SaveLoadWindowsTest, AFailedWriteIsReportedInTheWindowAndNoSlotChanges)
{
  ComputerBattle& game = newBattle();
  ASSERT_TRUE(game.start(battletest::RIDGE, DIE));
  ASSERT_TRUE(game.game().session.writeSave("save_local_1.json"));
  const std::string first = testsupport::readFile(slotFile(1));
  open("save-game");
  testsupport::LogLines log;
  {
    FileSizeLimit limit(1024);
    tapControl("save-game", "buttonLocal3");
  }
  frame();
  EXPECT_TRUE(windows->isWindowOpen("save-game"));
  EXPECT_TRUE(isShown("save-game", "saveErrorText"));
  EXPECT_EQ(textOf("save-game", "saveErrorText"), "The game could not be saved into Local 3.");
  EXPECT_TRUE(log.warned("Save: could not write 'save_local_3.json'"));
  picture("save-game-failed");
  EXPECT_FALSE(std::filesystem::exists(slotFile(3)));
  EXPECT_EQ(testsupport::readFile(slotFile(1)), first);
  // Nothing but the slot files is left in the folder (no half-written temporary file).
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(core::savedGamesDirectory()))
  {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"save_local_1.json"});
}

TEST_F(SaveLoadWindowsTest, ASlotCutShortOrCorruptSaysSoAndLeavesTheOtherSlotsAlone)
{
  ComputerBattle& game = newBattle();
  ASSERT_TRUE(game.start(battletest::RIDGE, DIE));
  ASSERT_TRUE(game.game().session.writeSave("save_local_1.json"));
  const std::string whole = testsupport::readFile(slotFile(1));
  testsupport::writeFile(slotFile(2), whole.substr(0, whole.size() / 2));
  testsupport::writeFile(slotFile(3), std::string("\x00\xff\x13garbage", 10));
  // Slot 4 names a scenario it began from outside the game's data: the name is not followed.
  std::string outside = whole;
  const std::size_t origin = outside.find(battletest::RIDGE);
  ASSERT_NE(origin, std::string::npos);
  outside.replace(origin, battletest::RIDGE.size(), "../../../etc/state.json");
  testsupport::writeFile(slotFile(4), outside);
  const std::string cut = testsupport::readFile(slotFile(2));
  const std::string corrupt = testsupport::readFile(slotFile(3));

  newBattle();
  testsupport::LogLines log;
  open("load-game");
  for (const int n : {2, 3})
  {
    SCOPED_TRACE(n);
    const std::string slot = std::to_string(n);
    EXPECT_EQ(textOf("load-game", "textScenarioTitle" + slot), "This saved game cannot be read.");
    EXPECT_TRUE(isShown("load-game", "panelLoad" + slot));
    EXPECT_FALSE(isEnabled("load-game", "buttonLocal" + slot));
    EXPECT_TRUE(log.warned("Save slot " + slot + ": 'save_local_" + slot + ".json' cannot be read"));
  }
  EXPECT_EQ(slotTexts("load-game", 1)[1], "Skirmish on the Ridge");
  EXPECT_TRUE(isEnabled("load-game", "buttonLocal1"));
  EXPECT_TRUE(log.warned(R"(Refused original state "../../../etc/state.json")"));
  EXPECT_TRUE(isEnabled("load-game", "buttonLocal4"));
  picture("load-game-damaged");
  tapControl("load-game", "buttonLocal2");
  EXPECT_EQ(battle->game().session.world(), nullptr);
  // A load that the script forces on the damaged slot fails and brings the window back; no file
  // changes.
  commands->runText("loadGameLocal(3);");
  frame();
  EXPECT_EQ(battle->game().session.world(), nullptr);
  EXPECT_TRUE(windows->isWindowOpen("load-game"));
  EXPECT_EQ(testsupport::readFile(slotFile(1)), whole);
  EXPECT_EQ(testsupport::readFile(slotFile(2)), cut);
  EXPECT_EQ(testsupport::readFile(slotFile(3)), corrupt);
  EXPECT_EQ(testsupport::readFile(slotFile(4)), outside);
}

TEST_F(SaveLoadWindowsTest, AGameSavedIntoEachSlotLoadsBackAndPlaysOnToTheSameEnd)
{
  // The battle never saved, to its end.
  ComputerBattle& whole = newBattle();
  ASSERT_TRUE(whole.start(battletest::RIDGE, DIE));
  std::string dieAtSave;
  std::size_t savedAt = 0;
  ASSERT_TRUE(playToTurnThree(whole,
                              [&]
                              {
                                dieAtSave = whole.game().die.stateText();
                                savedAt = whole.turnStates.size();
                              }));
  ASSERT_TRUE(whole.playToEnd(FRAME_CAP));
  const std::vector<std::string> expected(whole.turnStates.begin() + static_cast<long>(savedAt) - 1,
                                          whole.turnStates.end());
  const std::string expectedEnd = whole.writeState();

  // The same battle saved through the save window into each slot when the first side's third turn
  // begins; a local save leaves the rule die with the process, so it is carried over as it stood.
  std::string saved[5];
  for (int slot = 1; slot <= 4; ++slot)
  {
    SCOPED_TRACE(slot);
    ComputerBattle& game = newBattle();
    ASSERT_TRUE(game.start(battletest::RIDGE, DIE));
    ASSERT_TRUE(playToTurnThree(game,
                                [&]
                                {
                                  saveThroughWindow(slot);
                                  EXPECT_EQ(game.game().die.stateText(), dieAtSave);
                                }));
    saved[slot] = testsupport::readFile(slotFile(slot));
    ASSERT_FALSE(saved[slot].empty());
    EXPECT_EQ(saved[slot], saved[1]);
  }

  // Each slot loaded through the load window is the saved game byte for byte, and plays on through
  // the same turns to the same end.
  for (int slot = 1; slot <= 4; ++slot)
  {
    SCOPED_TRACE(slot);
    ComputerBattle& loaded = newBattle();
    ASSERT_TRUE(loaded.beginThrough(
        [&]
        {
          open("load-game");
          EXPECT_EQ(textOf("load-game", "textTurn" + std::to_string(slot)), "Turn 3");
          tapControl("load-game", "buttonLocal" + std::to_string(slot));
          return loaded.game().session.world() != nullptr;
        },
        dieAtSave));
    EXPECT_FALSE(windows->isWindowOpen("load-game"));
    ASSERT_TRUE(loaded.game().session.writeSave("again.json"));
    EXPECT_EQ(testsupport::readFile(core::savedGamePath("again.json")), saved[slot]);
    ASSERT_TRUE(loaded.playToEnd(FRAME_CAP));
    ASSERT_EQ(loaded.turnStates.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
      ASSERT_EQ(loaded.turnStates[i], expected[i]) << "turn start " << i;
    }
    EXPECT_EQ(loaded.writeState(), expectedEnd);
  }
}

// Loading from a battle that is running leaves that battle and loads the slot: the game on the table is
// then the saved one, not the one played on, and the load window is gone.
TEST_F(SaveLoadWindowsTest, LoadingDuringABattleLeavesItAndLoadsTheSlot)
{
  ComputerBattle& game = newBattle();
  ASSERT_TRUE(game.start(battletest::RIDGE, DIE));
  saveThroughWindow(2);
  const std::string saved = testsupport::readFile(slotFile(2));
  ASSERT_FALSE(saved.empty());
  ASSERT_TRUE(playToTurnThree(game, [] {}));
  ASSERT_TRUE(game.game().session.writeSave("played-on.json"));
  ASSERT_NE(testsupport::readFile(core::savedGamePath("played-on.json")), saved);

  testsupport::LogLines log;
  open("load-game");
  tapControl("load-game", "buttonLocal2");
  frame();
  ASSERT_NE(game.game().session.world(), nullptr);
  EXPECT_FALSE(windows->isWindowOpen("load-game"));
  EXPECT_TRUE(windows->isWindowOpen("map-overlay"));
  for (const std::string& warning : log.warnings())
    EXPECT_EQ(warning.find("Game already loaded."), std::string::npos);
  ASSERT_TRUE(game.game().session.writeSave("again.json"));
  EXPECT_EQ(testsupport::readFile(core::savedGamePath("again.json")), saved);
}

// A slot that reads but cannot be built (its map is missing) does not take the running battle with it:
// the battle comes back as it stood, the load window returns with the message that says why, and the
// slot file stays as it was.
TEST_F(SaveLoadWindowsTest, ASlotThatCannotBeBuiltDuringABattleKeepsTheBattleAndSaysWhy)
{
  ComputerBattle& game = newBattle();
  ASSERT_TRUE(game.start(battletest::RIDGE, DIE));
  saveThroughWindow(2);
  std::string unbuilt = testsupport::readFile(slotFile(2));
  const std::string world = R"("world":")";
  ASSERT_NE(unbuilt.find(world), std::string::npos);
  unbuilt.insert(unbuilt.find(world) + world.size(), "missing-");
  testsupport::writeFile(slotFile(2), unbuilt);
  ASSERT_TRUE(playToTurnThree(game, [] {}));
  ASSERT_TRUE(game.game().session.writeSave("played-on.json"));

  open("load-game");
  tapControl("load-game", "buttonLocal2");
  frame();
  frame();
  ASSERT_NE(game.game().session.world(), nullptr);
  EXPECT_TRUE(windows->isWindowOpen("load-game"));
  ASSERT_TRUE(windows->isWindowOpen("message"));
  EXPECT_NE(textOf("message", "windowText").find("Your battle goes on."), std::string::npos)
      << textOf("message", "windowText");
  picture("load-game-failed-in-battle");
  ASSERT_TRUE(game.game().session.writeSave("again.json"));
  EXPECT_EQ(testsupport::readFile(core::savedGamePath("again.json")),
            testsupport::readFile(core::savedGamePath("played-on.json")));
  EXPECT_EQ(testsupport::readFile(slotFile(2)), unbuilt);
}

} // namespace

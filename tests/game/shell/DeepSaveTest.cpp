// Saved games nested past the readers' limit, or starting with a stray byte of a byte-order mark: the
// check before a load and the load itself refuse them alike, as damaged, and nothing is left behind.
// A whole mark before a save is passed over by both.

#include "game/core/SavedGames.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/SessionRig.h"
#include "tests/support/DeepJson.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using core::testing::RIDGE;
using testsupport::readFile;
using testsupport::writeFile;

class DeepSaveTest : public sessiontest::SessionRig, public ::testing::Test
{
protected:
  static bool has(const std::vector<std::string>& lines, const std::string& line)
  {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // A Ridge battle one step in, saved; the text of the save.
  std::string savedRidge(const std::string& name)
  {
    start(RIDGE);
    game.runFrames(1);
    EXPECT_TRUE(session.writeSave(name));
    return readFile(core::savedGamePath(name));
  }
  // The save with a member nested to the depth put in front of its own.
  static std::string nestedInside(const std::string& save, std::size_t depth)
  {
    return "{\"deep\":" + testsupport::nestedArrays(depth) + "," + save.substr(1);
  }
};

// The autosave on Resume, a slot from the start menu and a slot in place of a running battle: each is
// refused with where it went too deep, the autosave is kept aside, and a slot within the limit loads.
TEST_F(DeepSaveTest, ASaveNestedPastTheLimitIsRefusedByTheCheckAndTheLoadAlike)
{
  const std::string whole = savedRidge("whole.json");
  session.unloadGame();
  const std::string deep = nestedInside(whole, 300000);
  const std::string autosave = core::savedGamePath(core::Session::AUTOSAVE);

  writeFile(autosave, deep);
  windows.calls.clear();
  std::string error;
  ASSERT_TRUE(game.commands.runText("resumeGame()", &error)) << error;
  EXPECT_EQ(session.world(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(autosave));
  EXPECT_EQ(readFile(autosave + ".damaged"), deep);
  EXPECT_TRUE(has(log.warnings(), "Session: 'autosave.json' nests deeper than 256 levels"))
      << ::testing::PrintToString(log.warnings());
  EXPECT_NE(session.loadFailure().find("It nests deeper than 256 levels at line 1, column 264."),
            std::string::npos)
      << session.loadFailure();
  EXPECT_TRUE(has(windows.calls, "text message windowText: " + session.loadFailure()))
      << ::testing::PrintToString(windows.calls);

  // From the start menu the load itself meets it: refused, said the same way, the slot left as it was.
  writeFile(core::savedGamePath("deep.json"), deep);
  log.clear();
  std::vector<bool> results;
  session.loadGame("deep.json", recordInto(results));
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(session.world(), nullptr);
  EXPECT_TRUE(has(log.warnings(), "Saved game load failed")) << ::testing::PrintToString(log.warnings());
  EXPECT_NE(session.loadFailure().find("It nests deeper than 256 levels"), std::string::npos)
      << session.loadFailure();
  EXPECT_EQ(readFile(core::savedGamePath("deep.json")), deep);

  // In place of a running battle it is refused before the battle is left.
  start(RIDGE);
  game.runFrames(1);
  const staticmodel::World* running = session.world();
  results.clear();
  session.loadGameInPlaceOfRunning("deep.json", recordInto(results));
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(session.world(), running);
  EXPECT_NE(session.loadFailure().find("It nests deeper than 256 levels"), std::string::npos)
      << session.loadFailure();

  // 255 arrays inside the save's object stay within the limit: the check before leaving the running
  // battle passes it and the load reads it, the extra member passed over as any unknown one is.
  writeFile(core::savedGamePath("inside.json"), nestedInside(whole, 255));
  results.clear();
  session.loadGameInPlaceOfRunning("inside.json", recordInto(results));
  EXPECT_EQ(results, std::vector<bool>{true}) << session.loadFailure();
  EXPECT_NE(session.world(), nullptr);
}

// A save that starts with a lone or partial byte-order mark is damaged: the check before Resume
// refuses the autosave and keeps it aside, a slot from the start menu is refused by the load and left
// as it was, and in place of a running battle the check refuses it before the battle is left. With a
// whole mark in front the same save loads each way.
TEST_F(DeepSaveTest, AStrayByteOfAByteOrderMarkBeforeASaveIsDamagedAndAWholeMarkIsPassedOver)
{
  const std::string whole = savedRidge("whole.json");
  session.unloadGame();
  const std::string autosave = core::savedGamePath(core::Session::AUTOSAVE);
  for (const std::string stray : {"\xBF", "\xEF", "\xBB", "\xEF\xBB", "\xBB\xBF", "\xEF\xBB\xBF\xEF"})
  {
    SCOPED_TRACE(::testing::PrintToString(stray));
    const std::string damaged = stray + whole;
    const std::string where =
        "It breaks off at line 1, column " + std::to_string(stray.size() == 4 ? 4 : 1) + ".";
    writeFile(autosave, damaged);
    std::filesystem::remove(autosave + ".damaged");
    std::string error;
    ASSERT_TRUE(game.commands.runText("resumeGame()", &error)) << error;
    EXPECT_EQ(session.world(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(autosave));
    EXPECT_EQ(readFile(autosave + ".damaged"), damaged);
    EXPECT_NE(session.loadFailure().find(where), std::string::npos) << session.loadFailure();

    writeFile(core::savedGamePath("stray.json"), damaged);
    std::vector<bool> results;
    session.loadGame("stray.json", recordInto(results));
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(session.world(), nullptr);
    EXPECT_NE(session.loadFailure().find(where), std::string::npos) << session.loadFailure();
    EXPECT_EQ(readFile(core::savedGamePath("stray.json")), damaged);
  }

  start(RIDGE);
  game.runFrames(1);
  const staticmodel::World* running = session.world();
  std::vector<bool> results;
  session.loadGameInPlaceOfRunning("stray.json", recordInto(results));
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(session.world(), running);

  const std::string marked = "\xEF\xBB\xBF" + whole;
  writeFile(core::savedGamePath("marked.json"), marked);
  results.clear();
  session.loadGameInPlaceOfRunning("marked.json", recordInto(results));
  EXPECT_EQ(results, std::vector<bool>{true}) << session.loadFailure();
  EXPECT_NE(session.world(), nullptr);
  session.unloadGame();

  results.clear();
  session.loadGame("marked.json", recordInto(results));
  EXPECT_EQ(results, std::vector<bool>{true}) << session.loadFailure();
  EXPECT_NE(session.world(), nullptr);
  session.unloadGame();

  writeFile(autosave, marked);
  std::string error;
  ASSERT_TRUE(game.commands.runText("resumeGame()", &error)) << error;
  EXPECT_NE(session.world(), nullptr) << session.loadFailure();
}

} // namespace

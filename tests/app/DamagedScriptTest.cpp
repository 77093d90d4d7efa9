// A battle whose trigger script nests far too deep, as a player meets it in a damaged mod: the ridge's
// script with a condition of calls nested 300,000 deep. New game, then Play: the program says it cannot
// start the battle, and after the message's OK the new game window is there again and the program goes
// on to its end. A script of a 300,000-term chain, which nests nothing, starts its battle as any other.
// Driven through the window system's own events on a display of its own. Needs Xvfb, xdotool and
// ImageMagick's import, and a display.
#include "tests/app/ProgramRun.h"
#include "tests/app/WindowSystemDriving.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace damagedscript
{

using namespace apptests;
using namespace apptests::driving;

// Window points (1024 x 768, drawn one to one): the message's OK.
constexpr const char* kMessageOk = "512,474";

// A bundle at the path made of links to the sample's files, with the ridge's script in place of the
// sample's: the text given, then the sample's own triggers.
void makeBundleWithRidgeScript(const std::filesystem::path& path, const std::string& prefix)
{
  namespace fs = std::filesystem;
  fs::remove_all(path);
  const fs::path sample(TARVEL_BUNDLE_DIR);
  const fs::path ridge = fs::path("data") / "scenarios" / "pack-skirmishes" / "ridge";
  // Each folder on the way to the script is made; everything beside it is linked.
  fs::path along;
  for (const fs::path& part : ridge)
  {
    fs::create_directories(path / along);
    for (const auto& entry : fs::directory_iterator(sample / along))
      if (entry.path().filename() != part)
        fs::create_symlink(entry.path(), path / along / entry.path().filename());
    along /= part;
  }
  fs::create_directories(path / ridge);
  for (const auto& entry : fs::directory_iterator(sample / ridge))
    if (entry.path().filename() != "scenario.script")
      fs::create_symlink(entry.path(), path / ridge / entry.path().filename());
  std::ofstream(path / ridge / "scenario.script") << prefix << "\n"
                                                  << readText((sample / ridge / "scenario.script").string());
}

std::string repeated(const std::string& piece, int times)
{
  std::string out;
  for (int i = 0; i < times; ++i)
    out += piece;
  return out;
}

bool messageShown(const Picture& shown)
{
  return isButtonBlue(shown.at(512, 474)) && !isButtonBlue(shown.at(632, 646));
}

class DamagedScript : public WindowSystemTest
{
protected:
  // New game, then Play on the ridge, France and the standard computer as the window opens.
  void playTheRidge(RunningProgram& program, const std::string& name, const Placement& at)
  {
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(openNewGame(program, name, at, picture));
    program.click(layoutPoint(at, kNewGamePlay));
  }
};

TEST_F(DamagedScript, AScriptNestedTooDeepIsSaidAndTheProgramGoesOn)
{
  OwnDisplay display(1024, 768);
  ASSERT_TRUE(display.running());
  const std::filesystem::path bundle = home / "bundle";
  makeBundleWithRidgeScript(bundle, "trigger(\"Deep\", StartTurn) { conditions = { return " +
                                        repeated("gameTurn(", 300000) + "1" + repeated(")", 300000) +
                                        "; } actions = { } }");

  const std::string name = "deep-script";
  RunningProgram program(home, "--die 12345", logOf(name), kWindowSettings, OwnDisplay::Desktop::Bare,
                         bundle.string());
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
  const Placement at = Placement::inWindow(1024, 768);
  ASSERT_NO_FATAL_FAILURE(playTheRidge(program, name, at));
  ASSERT_TRUE(program.waitForLog("Can't parse expression: nested deeper than 256 levels."))
      << tailOfLog(name);
  Picture picture;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-refused", "the message's OK", messageShown, picture));
  program.click(kMessageOk);
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-new-game-again", "the new game's Play again",
                                      buttonShown(at, kNewGamePlay), picture));
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << tailOfLog(name);
}

TEST_F(DamagedScript, AScriptOfAVeryLongChainStartsItsBattle)
{
  OwnDisplay display(1024, 768);
  ASSERT_TRUE(display.running());
  const std::filesystem::path bundle = home / "bundle";
  makeBundleWithRidgeScript(bundle, "trigger(\"Chain\", StartTurn) { conditions = { return 1" +
                                        repeated("+1", 299999) + " == 300000; } actions = { } }");

  const std::string name = "chain-script";
  RunningProgram program(home, "--die 12345", logOf(name), kWindowSettings, OwnDisplay::Desktop::Bare,
                         bundle.string());
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
  const Placement at = Placement::inWindow(1024, 768);
  ASSERT_NO_FATAL_FAILURE(playTheRidge(program, name, at));
  ASSERT_TRUE(program.waitForLog("Starting game: data/scenarios/pack-skirmishes/ridge/state.json"))
      << tailOfLog(name);
  ASSERT_NO_FATAL_FAILURE(closeObjectives(program, name, at));
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << tailOfLog(name);
  EXPECT_EQ(readText(logOf(name)).find("Can't parse script"), std::string::npos) << tailOfLog(name);
}

} // namespace damagedscript
} // namespace

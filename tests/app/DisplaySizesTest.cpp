// The program on displays of their own sizes (an Xvfb server each check starts): the first window fits
// the display, the default settings' full screen takes the display's own size without a warning, and
// after the player changes the window's size in the settings the clicks still reach the buttons; on a
// display smaller than the stored size the settings offer only sizes that fit.
// Needs Xvfb and a display (scripts/test.sh starts one when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

using namespace apptests;

class DisplaySizes : public ProgramTest
{
protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    if (!IsSkipped() && !haveXvfb())
      GTEST_SKIP() << "no Xvfb to start displays of other sizes with";
  }
};

// On displays smaller than the default window (1280 x 800), a first start with the default settings
// (full screen) shows the whole battle screen at the display's size: the top bar's Menu button and the
// bottom bar's End turn button are in the picture at their places by the window's edges, and the start
// warns of nothing.
TEST_F(DisplaySizes, TheDefaultStartShowsTheWholeBattleScreenOnSmallDisplays)
{
  struct Size
  {
    int width;
    int height;
  };
  for (const Size size : {Size{1280, 720}, Size{1366, 768}})
  {
    const std::string name = "display-" + std::to_string(size.width) + "x" + std::to_string(size.height);
    OwnDisplay display(size.width, size.height);
    ASSERT_TRUE(display.running()) << name;
    const Placement at = Placement::inWindow(size.width, size.height);
    // The objectives that greet the battle closed by their Continue.
    run(name, kRidge + tap(at.point(512.0f, 768.0f - 567.0f), 5) + " --frames 30", nullptr);
    ASSERT_EQ(status, 0) << log;
    ASSERT_TRUE(read) << picture;
    EXPECT_TRUE(warningLines(log).empty()) << name << ":\n" << log;
    ASSERT_EQ(shot.width, size.width) << name;
    ASSERT_EQ(shot.height, size.height) << name;
    // The bars' buttons in the right-hand quarter: Menu in the top bar (48 points high), End turn in the
    // bottom bar (80 points high), each a patch of button blue.
    const int top = static_cast<int>(std::lround(48.0f * at.scale()));
    const int bottom = shot.height - static_cast<int>(std::lround(80.0f * at.scale()));
    const auto bluePixels = [this](int y0, int y1)
    {
      int found = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = shot.width * 3 / 4; x < shot.width; ++x)
          found += isButtonBlue(shot.at(x, y)) ? 1 : 0;
      return found;
    };
    EXPECT_GT(bluePixels(0, top), 1500) << name << ": the Menu button";
    EXPECT_GT(bluePixels(bottom, shot.height), 3000) << name << ": the End turn button";
  }
}

// The window's size changed by clicks in the settings (Settings, Window, the display's size, OK): the
// settings' Close that follows closes them, and the start menu's Settings opens them again, each where
// the window now shows it; the size chosen is kept for the next start.
TEST_F(DisplaySizes, AfterTheWindowSizeChangesClicksStillReachTheButtons)
{
  OwnDisplay display(1280, 800);
  ASSERT_TRUE(display.running());
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("tarvel-display-sizes-" + std::to_string(getpid()));
  std::filesystem::remove_all(home);
  // Before: a 1024 x 768 window, drawn one to one. After: 1280 x 800, filled as a window of that size is
  // at the start (the 16:10 design resolution).
  const Placement before = Placement::inWindow(1024, 768);
  const Placement after = Placement::inWindow(1280, 800);
  const std::string taps = tap(kStartMenuSettings, 5) + tap(before.point(344.0f, 170.0f), 15) +
                           tap(before.point(512.0f, 600.0f), 25) + tap(before.point(400.0f, 150.0f), 35) +
                           tap(after.point(848.0f, 170.0f), 55) +
                           tap(after.point(362.0f, 768.0f - 447.0f), 70);
  runInTakingSnapshots(home, "display-resized", taps + " --frames 85", {50, 65, 84});
  ASSERT_EQ(status, 0) << log;
  ASSERT_EQ(shots[50].width, 1280) << "the window did not take the size chosen";
  ASSERT_EQ(shots[50].height, 800);
  // Closed: the start menu differs from the settings over much of the window; opened again: the
  // settings as they were.
  EXPECT_GT(changedPixels(shots[50], shots[65], 0, 0, -1, -1, 40), 1280 * 800 / 10)
      << "the settings' Close did not act";
  EXPECT_LT(changedPixels(shots[50], shots[84], 0, 0, -1, -1, 40), 1280 * 800 / 100)
      << "the start menu's Settings did not act";
  const std::string settings = readText((libraryIn(home) / "config.json").string());
  EXPECT_NE(settings.find("\"screen-res\": \"1280x800\""), std::string::npos) << settings;
  std::filesystem::remove_all(home);
}

// A display smaller than the stored window (1280 x 800, the settings' default): the program runs in the
// largest window the display has room for, and Settings, Window lists only sizes that fit (the window's
// own, chosen, first), keeps its one title, and closes on OK with nothing changed: no size is refused.
TEST_F(DisplaySizes, TheWindowWindowOffersOnlySizesThatFitWithTheWindowsOwnChosen)
{
  OwnDisplay display(1280, 720);
  ASSERT_TRUE(display.running());
  const Placement at = Placement::inWindow(1280, 720);
  // The start menu's Settings, the settings' Window, then the size window's OK.
  const std::string taps = tap(at.point(362.0f, 768.0f - 447.0f), 5) + tap(at.point(344.0f, 170.0f), 15) +
                           tap(at.point(400.0f, 150.0f), 30);
  runTakingSnapshots("display-720-window-sizes", taps + " --frames 45", {25, 40},
                     R"({"screen-res": "1280x800", "full-screen": "0"})");
  ASSERT_EQ(status, 0) << log;
  ASSERT_EQ(shots[25].width, 1280);
  ASSERT_EQ(shots[25].height, 720);
  // The list's rows from its top (layout points): the first is chosen, the yellow of the chosen row
  // over the list's paper; the second, when there is one, is not.
  const auto chosen = [&](const Picture& taken, float layoutY)
  {
    const std::array<int, 4> c = at.colourAt(taken, LayoutPoint{330.0f, layoutY});
    return c[0] > 200 && c[1] > 190 && c[2] < 170;
  };
  EXPECT_TRUE(chosen(shots[25], 600.0f)) << "the window's own size is not the chosen first row";
  EXPECT_FALSE(chosen(shots[25], 560.0f)) << "a size below the window's own is chosen";
  if (haveTextRecogniser())
  {
    const std::string words = recognisedText(snapshotPath("display-720-window-sizes", 25));
    EXPECT_NE(words.find("1280x720"), std::string::npos) << words;
    EXPECT_EQ(words.find("1280x800"), std::string::npos) << words;
    EXPECT_NE(words.find("Window Size"), std::string::npos) << words;
  }
  // OK with the window's own size: the size window closes (the settings beneath differ over the list)
  // and nothing was refused.
  EXPECT_FALSE(chosen(shots[40], 600.0f)) << "OK did not close the size window";
  EXPECT_TRUE(warningLines(log).empty()) << log;
}

} // namespace

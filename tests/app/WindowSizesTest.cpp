// The program's screens at the window sizes 1024 x 768, 1280 x 800 and 1920 x 1080, read from the
// pictures it writes of its window: the start menu's panel in the middle of the window, and the battle
// screen's top and bottom bars across the whole width with the map between them. The windows are laid
// out for a 1024 x 768 area that the program centres in the design resolution it chose for the window.
// Needs a display (scripts/test.sh starts Xvfb when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace
{

using namespace apptests;

struct Size
{
  int width;
  int height;
};

constexpr Size kSizes[] = {{1024, 768}, {1280, 800}, {1920, 1080}};

std::string settingsOf(const Size& size)
{
  return R"({"screen-res": ")" + std::to_string(size.width) + "x" + std::to_string(size.height) +
         R"(", "full-screen": "0"})";
}

using WindowSizes = ProgramTest;

// The start menu's panel (640 points wide, its middle 414 points up the layout) is as far from the
// window's left edge as from its right one, and the shade under it covers the window to both edges.
TEST_F(WindowSizes, TheStartMenusPanelIsCentredInTheWindow)
{
  for (const Size& size : kSizes)
  {
    const std::string name = "window-sizes-start-menu-" + std::to_string(size.width);
    run(name, "--frames 5", settingsOf(size).c_str());
    ASSERT_EQ(status, 0) << log;
    ASSERT_TRUE(read) << picture;
    ASSERT_EQ(shot.width, size.width);
    ASSERT_EQ(shot.height, size.height);
    const Placement at = Placement::inWindow(size.width, size.height);
    const int row = at.y(414.0f);
    const std::array<int, 4> shade = shot.at(1, row);
    int left = -1;
    int right = -1;
    for (int x = 0; x < shot.width; ++x)
    {
      if (colourDistance(shot.at(x, row), shade) > 30)
      {
        left = left < 0 ? x : left;
        right = x;
      }
    }
    ASSERT_GE(left, 0) << name << ": no panel on row " << row;
    const int expectedMargin = static_cast<int>(std::lround((size.width - 640.0f * at.scale()) / 2.0f));
    EXPECT_NEAR(left, expectedMargin, 4) << name;
    EXPECT_NEAR(shot.width - 1 - right, expectedMargin, 4) << name;
    // The shade reaches both edges of the window, at the top and the bottom as well.
    for (const int y : {1, row, shot.height - 2})
    {
      EXPECT_LT(colourDistance(shot.at(shot.width - 2, y), shade), 12) << name << " y " << y;
      EXPECT_LT(colourDistance(shot.at(1, y), shade), 12) << name << " y " << y;
    }
  }
}

// The battle screen (the ridge opened directly, the objectives that greet the player closed): its top bar
// (48 points at the top) and bottom bar (80 points at the bottom) run across the whole window, each
// closed by its frame's line at its inner edge, and the map shows between them at both edges.
TEST_F(WindowSizes, TheBattleScreensBarsSpanTheWindow)
{
  for (const Size& size : kSizes)
  {
    const std::string name = "window-sizes-battle-" + std::to_string(size.width);
    const Placement at = Placement::inWindow(size.width, size.height);
    run(name, kRidge + "--tap " + at.point(512.0f, 200.0f) + "@5 --frames 30", settingsOf(size).c_str());
    ASSERT_EQ(status, 0) << log;
    ASSERT_TRUE(read) << picture;
    ASSERT_EQ(shot.width, size.width);
    const float scale = at.scale();
    const int top = static_cast<int>(std::lround(24.0f * scale));
    const int bottom = shot.height - 1 - static_cast<int>(std::lround(20.0f * scale));
    // The frames' lines, two pixels wide, just inside each bar's inner edge.
    const int topFrame = static_cast<int>(std::lround(48.0f * scale - 1.5f));
    const int bottomFrame = static_cast<int>(std::lround(shot.height - 80.0f * scale + 1.0f));
    const int edges[] = {3, shot.width - 4};
    // The bars' colour and their frames' colour, taken from the middle of the window between the bars'
    // controls, at the window's edges.
    for (const auto& [y, frameY] : {std::pair{top, topFrame}, std::pair{bottom, bottomFrame}})
    {
      const std::array<int, 4> bar = shot.at(shot.width / 2, y);
      const std::array<int, 4> frame = shot.at(shot.width / 2, frameY);
      ASSERT_GT(colourDistance(frame, bar), 90) << name << ": no frame line on row " << frameY;
      for (const int x : edges)
      {
        EXPECT_LT(colourDistance(shot.at(x, y), bar), 30) << name << " bar row " << y << " at " << x;
        EXPECT_LT(colourDistance(shot.at(x, frameY), frame), 30)
            << name << " frame row " << frameY << " at " << x;
      }
    }
    // Between the frames the map shows at the window's edges, not the bars' flat colour. What lies beyond
    // the map's hexes is its dark backdrop, over which the fog at the map's border drifts and grades
    // through the bars' colour here and there; so each edge's column is read whole, and the bars' colour
    // (the few points the bars' scaling adds aside) must fill no more than a quarter of it.
    const std::array<int, 4> bar = shot.at(shot.width / 2, top);
    for (const int x : edges)
    {
      int barColoured = 0;
      for (int y = topFrame + 2; y < bottomFrame - 1; ++y)
        barColoured += colourDistance(shot.at(x, y), bar) <= 6 ? 1 : 0;
      EXPECT_LT(barColoured, (bottomFrame - topFrame) / 4) << name << " at " << x;
    }
    // The map is centred in the window: the open ground it shows (the fog aside) reaches as far to the
    // left of the window's middle as to its right, give or take a hex.
    int left = shot.width;
    int right = -1;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < shot.width; ++x)
        if (colourDistance(shot.at(x, y), kOpenGround) < 12)
        {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    ASSERT_GE(right, 0) << name << ": no open ground";
    EXPECT_NEAR((left + right) / 2, shot.width / 2, shot.width / 10)
        << name << " ground " << left << ".." << right;
  }
}

} // namespace

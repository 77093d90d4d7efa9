// The battle map as the program draws it: where raised ground meets lower ground no gap lets the dark
// background through, at the window sizes of a small and a large display, and nothing the map shows
// of a static object (a windmill's tower and sails) covers the counter of a unit on the object's hex.
// Needs Xvfb and a display (scripts/test.sh starts one when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
namespace mapdrawing
{

using namespace apptests;

// The colour the window is cleared to, which shows wherever the map draws nothing.
bool isBackground(const std::array<int, 4>& c)
{
  return std::abs(c[0] - 20) + std::abs(c[1] - 31) + std::abs(c[2] - 46) <= 15;
}

// The background pixels that lie in the map's gaps: in the middle of the picture (clear of the side
// panels, the bars and the notches along the map's top and bottom rows), runs of background down a
// column between map pixels above and below, no taller than a hex's side (the notches along the map's
// sides are taller; a unit's small dark marks are shorter).
int gapPixels(const Picture& picture, int tallest)
{
  const int x0 = picture.width / 5;
  const int x1 = picture.width * 4 / 5;
  const int y0 = picture.height / 5;
  const int y1 = picture.height * 4 / 5;
  int gaps = 0;
  for (int x = x0; x < x1; ++x)
  {
    int y = y0;
    while (y < y1)
    {
      if (!isBackground(picture.at(x, y)))
      {
        ++y;
        continue;
      }
      const int start = y;
      while (y < y1 && isBackground(picture.at(x, y)))
        ++y;
      const int run = y - start;
      if (start > y0 && y < y1 && run >= 4 && run <= tallest)
        gaps += run;
    }
  }
  return gaps;
}

// The British coat the map tints Britain's counters with.
bool isBritishCoat(const std::array<int, 4>& c)
{
  return std::abs(c[0] - 186) < 30 && std::abs(c[1] - 40) < 25 && std::abs(c[2] - 38) < 25;
}

class MapDrawing : public ProgramTest
{
protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    if (!IsSkipped() && !haveXvfb())
      GTEST_SKIP() << "no Xvfb to start a display of its own with";
  }
};

// The ridge rises two levels in the middle of the map. At a small window and a large one, no run of the
// dark background shows between the raised hexes and the lower ones beside them.
TEST_F(MapDrawing, RaisedHexesMeetTheLowerOnesWithoutGaps)
{
  OwnDisplay display(1920, 1080);
  ASSERT_TRUE(display.running());
  struct Size
  {
    int width;
    int height;
  };
  for (const Size size : {Size{1280, 720}, Size{1920, 1080}})
  {
    const std::string name = "map-ridge-" + std::to_string(size.width) + "x" + std::to_string(size.height);
    const Placement at = Placement::inWindow(size.width, size.height);
    const std::string settings = R"({"screen-res": ")" + std::to_string(size.width) + "x" +
                                 std::to_string(size.height) + R"(", "full-screen": "0"})";
    run(name, kRidge + tap(at.point(512.0f, 768.0f - 567.0f), 5) + " --frames 30", settings.c_str());
    ASSERT_EQ(status, 0) << log;
    ASSERT_TRUE(read) << picture;
    ASSERT_EQ(shot.width, size.width) << name;
    // A hex's side is 56 points of art drawn about twice as large; a gap is the height of a level.
    const int gaps = gapPixels(shot, size.height / 16);
    EXPECT_LT(gaps, 300) << name << ": background shows through between the hexes (" << picture << ")";
  }
}

// The depot's British line stands on the windmill's hex: its counter, in Britain's red, is drawn over
// the windmill's tower and its turning sails.
TEST_F(MapDrawing, AUnitOnTheWindmillsHexIsDrawnOverTheWindmill)
{
  run("map-depot-windmill", "--scenario data/scenarios/pack-skirmishes/depot/state.json" +
                                tap(kObjectivesContinue, 5) + " --frames 40");
  ASSERT_EQ(status, 0) << log;
  ASSERT_TRUE(read) << picture;
  // The British line's counter on the windmill's hex, in a 1024 x 768 window drawn one to one.
  constexpr int kX = 588;
  constexpr int kY = 358;
  int british = 0;
  for (int y = kY - 14; y <= kY + 14; ++y)
    for (int x = kX - 14; x <= kX + 14; ++x)
      british += isBritishCoat(shot.at(x, y)) ? 1 : 0;
  EXPECT_GT(british, 100) << "the windmill covers the British line's counter (" << picture << ")";
}

} // namespace mapdrawing
} // namespace

// The battle map as the program draws it: where raised ground meets lower ground no gap lets the dark
// background through, at the window sizes of a small and a large display, and nothing the map shows
// of a static object (a windmill's tower and sails) or of a wood (its trees) covers the counter of a
// unit on that hex, which a click on the hex selects. A bridge a scenario places over a river shows as
// a plank deck between rails across the water where the road crosses, not as the road's thin line.
// Needs Xvfb and a display (scripts/test.sh starts one when none is set); the bridge's check drives the
// program's window with xdotool and takes its pictures with ImageMagick's import.
#include "tests/app/ProgramRun.h"
#include "tests/app/WindowSystemDriving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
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

// The French coat the map tints France's counters with.
bool isFrenchCoat(const std::array<int, 4>& c)
{
  return std::abs(c[0] - 44) < 30 && std::abs(c[1] - 74) < 25 && std::abs(c[2] - 164) < 30;
}

// The leaves of the woods' trees, light and dark: green well above red and blue.
bool isLeafGreen(const std::array<int, 4>& c)
{
  return c[1] > c[0] + 30 && c[1] > c[2] + 30;
}

// The pixels within a radius of a window point that pass a colour test.
template <typename Test> int pixelsWithin(const Picture& picture, int x0, int y0, int radius, Test test)
{
  int found = 0;
  for (int y = y0 - radius; y <= y0 + radius; ++y)
    for (int x = x0 - radius; x <= x0 + radius; ++x)
      found += (x - x0) * (x - x0) + (y - y0) * (y - y0) <= radius * radius && test(picture.at(x, y)) ? 1 : 0;
  return found;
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
// the windmill's tower and its turning sails. Then the French line battalion marches into the light
// woods beside its hex by two clicks: there its counter, in France's blue, is drawn over the trees, and a
// click on the woods' hex once it stands there selects it (its panel, top right, names it).
TEST_F(MapDrawing, AUnitStandsOverTheWindmillAndTheTreesOfItsHex)
{
  // Window points of a 1024 x 768 window drawn one to one: the windmill's hex, the battalion's hex and
  // the light woods' hex, each at its centre, where the units' counters stand.
  constexpr int kWindmillX = 588;
  constexpr int kWindmillY = 358;
  constexpr int kWoodsX = 337;
  constexpr int kWoodsY = 449;
  constexpr int kMarched = 100;
  runTakingSnapshots("map-depot-windmill",
                     "--scenario data/scenarios/pack-skirmishes/depot/state.json" +
                         tap(kObjectivesContinue, 5) + tap("387,515", 45) + tap("337,450", 55) +
                         tap("337,450", kMarched + 10) + " --frames 150",
                     {40, kMarched});
  ASSERT_EQ(status, 0) << log;
  ASSERT_TRUE(read) << picture;
  ASSERT_NE(log.find("Dispatched an order: Move"), std::string::npos) << log;
  int british = 0;
  for (int y = kWindmillY - 14; y <= kWindmillY + 14; ++y)
    for (int x = kWindmillX - 14; x <= kWindmillX + 14; ++x)
      british += isBritishCoat(shots[40].at(x, y)) ? 1 : 0;
  EXPECT_GT(british, 100) << "the windmill covers the British line's counter ("
                          << snapshotPath("map-depot-windmill", 40) << ")";
  // The battalion's round counter (some 16 pixels across) in France's blue, with no leaf of the trees
  // drawn over its middle: the tree that stands left of and in front of the hex's centre covers a third
  // of it when the trees are drawn over the unit.
  const std::string marched = snapshotPath("map-depot-windmill", kMarched);
  EXPECT_GT(pixelsWithin(shots[kMarched], kWoodsX, kWoodsY, 7, isFrenchCoat), 30)
      << "the battalion is not in the woods (" << marched << ")";
  EXPECT_LT(pixelsWithin(shots[kMarched], kWoodsX, kWoodsY, 6, isLeafGreen), 4)
      << "the trees are drawn over the battalion's counter in the woods (" << marched << ")";
  // Nothing was selected after the march; the click on the woods selected the battalion.
  const std::array<int, 4> title{784, 78, 1010, 100};
  EXPECT_LT(lightPixels(shots[kMarched], title), 20) << marched;
  EXPECT_GT(lightPixels(shot, title), 100)
      << "a click on the battalion's hex in the woods did not select it (" << picture << ")";
}

} // namespace mapdrawing

namespace bridgeonmap
{

using namespace apptests;
using namespace apptests::driving;

// Window points of a 1024 x 768 window drawn one to one: the middles of River Bend's two bridged water
// hexes, where the road crosses the river.
constexpr std::array<std::array<int, 2>, 2> kBridgeHexes{{{588, 383}, {686, 383}}};
// The bridge's deck is some 26 points tall; the road's line some 7. Points this far above and below a
// hex's middle lie on the deck, and these far on the water beside it.
constexpr int kOnTheDeck = 8;
constexpr int kBesideTheDeck = 25;

// The mean colour of a small square about a point.
std::array<double, 3> meanColour(const Picture& picture, int x0, int y0)
{
  std::array<double, 3> sum{0.0, 0.0, 0.0};
  int count = 0;
  for (int y = y0 - 3; y <= y0 + 3; ++y)
    for (int x = x0 - 3; x <= x0 + 3; ++x)
    {
      const std::array<int, 4> c = picture.at(x, y);
      for (std::size_t i = 0; i < 3; ++i)
        sum[i] += c[i];
      ++count;
    }
  for (double& value : sum)
    value /= count;
  return sum;
}

// The river's water, plain or through the fog of war that greys it: blue above red.
bool isWater(const std::array<double, 3>& c)
{
  return c[2] > c[0] + 15.0;
}

// The bridge's planks and rails, plain or through the fog: no bluer than red.
bool isDeck(const std::array<double, 3>& c)
{
  return c[2] < c[0] + 5.0;
}

// What a bridged hex shows across its middle, top to bottom: water, deck, deck, deck, water.
std::string crossingAt(const Picture& picture, const std::array<int, 2>& hex)
{
  std::string shown;
  for (const int dy : {-kBesideTheDeck, -kOnTheDeck, 0, kOnTheDeck, kBesideTheDeck})
  {
    const std::array<double, 3> c = meanColour(picture, hex[0], hex[1] + dy);
    shown += isWater(c) ? 'w' : isDeck(c) ? 'd' : '?';
  }
  return shown;
}

// The terrain panel (a 1024 x 768 window drawn one to one): the box it stands in, left below the event
// log, and the middle of the picture of its second section, where a bridged hex shows the bridge over the
// terrain it spans.
constexpr std::array<int, 4> kTerrainPanel{8, 340, 248, 570};
constexpr std::array<int, 2> kPanelBridgePicture{64, 508};

using BridgeOnTheMap = WindowSystemTest;

// River Bend opened in the program: across the middle of each of its two bridged water hexes the map
// shows a deck as tall as a bridge's between the water above and below it, where the road alone would
// be a thin line over the water. The map is seen through the fog of war (no army stands on it), which
// greys every colour but keeps the water bluer than the planks. A click on a bridged hex opens the
// terrain panel on it: its picture shows the deck over the water, and it names the hex as the water and
// the bridge over it, the road's crossing a bridge.
TEST_F(BridgeOnTheMap, RiverBendsBridgeIsDrawnAsADeckAcrossTheWater)
{
  const std::string name = "map-river-bend-bridge";
  OwnDisplay display(1280, 800);
  ASSERT_TRUE(display.running()) << display.failure();
  RunningProgram program(home, "--scenario data/data-packs/rhine/scenarios/meeting/river-bend/state.json",
                         logOf(name));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the battle's first frame"));
  // The objectives greet the battle over the map's middle: they are closed once they have been on screen,
  // and the map is looked at until the bridge shows on both hexes with the objectives gone.
  const Placement at = Placement::inWindow(1024, 768);
  const std::array<int, 4> objectivesButton{400, 540, 620, 590};
  Picture picture;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-objectives", "the objectives' Continue",
                                      buttonShown(at, kObjectivesContinue), picture));
  program.click(kObjectivesContinue);
  const bool bridged = program.waitUntilShowing(picture, pictureOf(name),
                                                [&](const Picture& shown)
                                                {
                                                  return lightPixels(shown, objectivesButton) <= 50 &&
                                                         crossingAt(shown, kBridgeHexes[0]) == "wdddw" &&
                                                         crossingAt(shown, kBridgeHexes[1]) == "wdddw";
                                                });
  ASSERT_EQ(picture.width, 1024) << pictureOf(name);
  ASSERT_LE(lightPixels(picture, objectivesButton), 50)
      << "the objectives did not close (" << pictureOf(name) << ")\n"
      << tailOfLog(name);
  EXPECT_TRUE(bridged) << "no bridge within " << kScreenLimit.count() << " s";
  for (const std::array<int, 2>& hex : kBridgeHexes)
    EXPECT_EQ(crossingAt(picture, hex), "wdddw") << "across the bridged hex at " << hex[0] << ", " << hex[1]
                                                 << " (w water, d deck; " << pictureOf(name) << ")";

  // The bridge's hex clicked: the terrain panel shows its picture with the deck over the water.
  program.click(std::to_string(kBridgeHexes[0][0]) + "," + std::to_string(kBridgeHexes[0][1]));
  Picture panel;
  const std::string panelPath = pictureOf(name + "-panel");
  EXPECT_TRUE(program.waitUntilShowing(panel, panelPath,
                                       [](const Picture& shown)
                                       { return crossingAt(shown, kPanelBridgePicture) == "wdddw"; }))
      << "the terrain panel does not picture the bridge over the water ("
      << crossingAt(panel, kPanelBridgePicture) << " across it; w water, d deck): " << panelPath;
  // Its words, read from the panel alone.
  if (haveTextRecogniser())
  {
    const std::string words = pictureOf(name + "-panel-words");
    const std::array<int, 4>& box = kTerrainPanel;
    ASSERT_EQ(runTool("convert '" + panelPath + "' -crop " + std::to_string(box[2] - box[0]) + "x" +
                      std::to_string(box[3] - box[1]) + "+" + std::to_string(box[0]) + "+" +
                      std::to_string(box[1]) + " +repage '" + words + "'"),
              0);
    const std::string text = recognisedText(words);
    EXPECT_NE(text.find("Water + Bridge"), std::string::npos)
        << "the panel does not name the water and the bridge over it: " << text << " (" << words << ")";
    EXPECT_NE(text.find("Crossing"), std::string::npos)
        << "the panel does not name the road's crossing: " << text << " (" << words << ")";
  }
  EXPECT_TRUE(program.close());
}

} // namespace bridgeonmap
} // namespace

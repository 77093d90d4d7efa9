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
#include <memory>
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

// The windows of every size fit the display only when it is as large as the largest: the checks run on
// a display of their own, whatever display they are given.
class WindowSizes : public ProgramTest
{
protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    if (IsSkipped())
      return;
    if (!haveXvfb())
      GTEST_SKIP() << "no Xvfb to start a display of the largest window size with";
    display = std::make_unique<OwnDisplay>(kSizes[2].width, kSizes[2].height);
    ASSERT_TRUE(display->running());
  }
  void TearDown() override { display.reset(); }

  std::unique_ptr<OwnDisplay> display;
};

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

namespace
{

// The overlay's light text colour, as the objectives and the log are written in.
bool isLightText(const std::array<int, 4>& c)
{
  return c[0] > 190 && c[1] > 180 && c[2] > 150 && std::abs(c[0] - c[1]) < 30;
}

// The losses meters' two bars, pure red and pure blue.
bool isMeterRed(const std::array<int, 4>& c)
{
  return c[0] > 220 && c[1] < 30 && c[2] < 30;
}
bool isMeterBlue(const std::array<int, 4>& c)
{
  return c[2] > 220 && c[0] < 30 && c[1] < 30;
}

} // namespace

// The ridge's objective ("Clear the ridge: ...") is longer than the scenario panel is wide: it wraps onto
// several lines inside the panel, clear of the time-of-day icon in the panel's corner, instead of running
// under the icon cut in mid-word. The losses meters' bars stand inside their own panel at the right edge
// above the bottom bar, drawn on it, not over the map.
TEST_F(WindowSizes, TheObjectiveAndTheLossesMetersStayInsideTheirPanels)
{
  for (const Size& size : kSizes)
  {
    const std::string name = "window-sizes-panels-" + std::to_string(size.width);
    const Placement at = Placement::inWindow(size.width, size.height);
    run(name, kRidge + "--tap " + at.point(512.0f, 200.0f) + "@5 --frames 30", settingsOf(size).c_str());
    ASSERT_EQ(status, 0) << log;
    ASSERT_TRUE(read) << picture;
    const float s = at.scale();
    const auto px = [s](float points) { return static_cast<int>(std::lround(points * s)); };

    // The objective: the first block of text lines below the top bar in the left-hand column (the event
    // log's lines stand apart below it), and where its text reaches.
    const int columnLeft = px(8.0f);
    const int columnRight = px(248.0f);
    int lines = 0;
    int rightmost = -1;
    bool inLine = false;
    int blank = 0;
    for (int y = px(50.0f); y < shot.height / 2; ++y)
    {
      int found = -1;
      for (int x = columnLeft + px(30.0f); x < columnRight; ++x)
        found = isLightText(shot.at(x, y)) ? x : found;
      if (found >= 0)
      {
        lines += inLine ? 0 : 1;
        inLine = true;
        blank = 0;
        rightmost = std::max(rightmost, found);
        continue;
      }
      inLine = false;
      if (lines > 0 && ++blank > px(10.0f))
        break;
    }
    EXPECT_GE(lines, 2) << name << ": the objective does not wrap";
    // The list ends 214 points from the window's left edge; the icon stands beyond it.
    EXPECT_LT(rightmost, px(214.0f)) << name << ": the objective runs under the icon";

    // The meters' panel: 240 x 56 points, 8 from the right edge and 88 from the bottom.
    const int left = size.width - px(248.0f);
    const int right = size.width - px(8.0f);
    const int top = size.height - px(144.0f);
    const int bottom = size.height - px(88.0f);
    // Outside the panel only a solid block of a bar's colour counts as a bar: the thin blue outlines that
    // mark the units able to act are the same blue.
    const int blockWidth = px(20.0f);
    const int blockHeight = px(10.0f);
    const auto solidBlockAt = [&](int x0, int y0, bool (*colour)(const std::array<int, 4>&))
    {
      if (x0 + blockWidth > shot.width || y0 + blockHeight > shot.height)
        return false;
      for (int y = y0; y < y0 + blockHeight; ++y)
        for (int x = x0; x < x0 + blockWidth; ++x)
          if (!colour(shot.at(x, y)))
            return false;
      return true;
    };
    int bars = 0;
    int outside = 0;
    for (int y = px(48.0f); y < size.height - px(80.0f); ++y)
      for (int x = 0; x < shot.width; ++x)
      {
        const std::array<int, 4> c = shot.at(x, y);
        const bool red = isMeterRed(c);
        if (!red && !isMeterBlue(c))
          continue;
        const bool inside = x >= left && x < right && y >= top && y < bottom;
        bars += inside ? 1 : 0;
        outside += !inside && solidBlockAt(x, y, red ? isMeterRed : isMeterBlue) ? 1 : 0;
      }
    EXPECT_GT(bars, px(100.0f) * px(14.0f) / 2) << name << ": no bars in the meters' panel";
    EXPECT_EQ(outside, 0) << name << ": bar colours outside the meters' panel";
    // Between the bars and the switch the panel's own face shows, the bottom bar's colour, not the map.
    const std::array<int, 4> face = shot.at(shot.width / 2, size.height - px(40.0f));
    EXPECT_LT(colourDistance(shot.at(left + px(140.0f), (top + bottom) / 2), face), 30) << name;
  }
}

namespace
{

// The ridge's clicks of the play-through at one window size, in its window's pixels: the objectives'
// Continue; the first French turn (the hussars and the high ground they ride to, the battery and the hill
// it is drawn up to, the end-turn button, its question's "ask every time" and its confirmation); the
// British battery the battery then aims at. The map is fitted to each window, so its points do not
// follow the overlay's.
struct RidgeClicks
{
  Size size;
  const char* objectivesContinue;
  const char* hussars;
  const char* hussarsForward;
  const char* battery;
  const char* batteryForward;
  const char* endTurn;
  const char* askEveryTime;
  const char* confirmEndTurn;
  const char* britishBattery;
};

constexpr RidgeClicks kRidgeClicks[] = {
    {{1024, 768},
     "512,567",
     ridge::kHussars,
     ridge::kHussarsForward,
     ridge::kBattery,
     ridge::kBatteryForward,
     ridge::kEndTurn,
     ridge::kAskEveryTime,
     ridge::kConfirmEndTurn,
     ridge::kBritishBattery},
    {{1280, 800},
     "640,584",
     "357,310",
     "633,310",
     "564,580",
     "840,580",
     "1195,759",
     "528,453",
     "525,519",
     "840,436"},
    {{1920, 1080},
     "960,798",
     "393,399",
     "822,399",
     "715,818",
     "1144,818",
     "1801,1023",
     "803,614",
     "798,707",
     "1144,595"},
};

} // namespace

// The ridge's second turn played by clicks at each window size: the battery, drawn up to its hill, is
// selected and the British battery clicked, and the combat analysis of the shot opens with its texts
// whole and readable in the window.
TEST_F(WindowSizes, TheBatterysShotIsAnalysedInTheWindowAtEachSize)
{
  if (!haveTextRecogniser())
    GTEST_SKIP() << "no text recogniser (the tesseract-ocr package of scripts/setup-deps.sh)";
  for (const RidgeClicks& at : kRidgeClicks)
  {
    const std::string name = "window-sizes-analysis-" + std::to_string(at.size.width);
    const std::string firstTurn = tap(at.hussars, 50) + tap(at.hussarsForward, 60) + tap(at.battery, 70) +
                                  tap(at.batteryForward, 80) + tap(at.endTurn, 100) +
                                  tap(at.askEveryTime, 108) + tap(at.confirmEndTurn, 112);
    // The computer's turn is over by frame 460 (see ridge::firstTurn).
    run(name,
        std::string("--die ") + ridge::kDieState + " " + kRidge + tap(at.objectivesContinue, 5) + firstTurn +
            tap(at.batteryForward, 460) + tap(at.britishBattery, 470) + " --frames 490",
        settingsOf(at.size).c_str());
    ASSERT_EQ(status, 0) << log;
    ASSERT_TRUE(read) << picture;
    ASSERT_EQ(shot.width, at.size.width);
    EXPECT_NE(log.find("It is now Turn 2, Side 0"), std::string::npos) << name << ": the second turn began";
    const std::string words = recognisedText(picture);
    // The panel is see-through: "effectiveness" can stand over a counter, where the recogniser misreads
    // it; the rest of each line must be read whole ("6-pounder" after "of" is the analysis's alone).
    for (const char* expected : {"of 6-pounder", "chance of success"})
      EXPECT_NE(words.find(expected), std::string::npos) << name << " reads: " << words;
  }
}

namespace
{

// The army battle on the river bend as a British player meets it at 1024 x 768 (window points drawn one
// to one): a British division made in the army editor and played from the armies list against the
// computer's French corps, the objectives read and the set-up ended by its button (the clicks of the
// army-builder battle's checks); then a French battalion on the road at the bridge's west end, and the
// British battalion in the open across the water that can fire at it.
constexpr const char* kArmyStartMenuArmies = "362,508";
constexpr const char* kArmyNewArmy = "400,698";
constexpr const char* kArmyBritishDivision = "676,200";
constexpr const char* kArmyEditorFreeSlot = "762,416";
constexpr const char* kArmyEditorBack = "512,678";
constexpr const char* kArmyNewArmyBack = "512,688";
constexpr const char* kArmyPlayFirst = "896,158";
constexpr const char* kArmyComputerFrance = "172,204";
constexpr const char* kArmyComputerFirst = "862,166";
constexpr const char* kArmyContinue = "632,656";
// Below the set-up list's rows: the British battalions, the one that carries the general (a row of its
// own) and the general.
constexpr const char* kArmyEndDeployment = "128,260";
constexpr const char* kFrenchOnTheRoad = "487,383";
constexpr const char* kBritishInTheOpen = "737,449";

// The terrain panel below the event log, in its two sections (the hex, then its road), in the window's
// pixels.
constexpr int kTerrainPanelLeft = 8;
constexpr int kTerrainPanelTop = 345;
constexpr int kTerrainPanelRight = 248;
constexpr int kTerrainPanelBottom = 570;

} // namespace

// The French battalion on the road tapped first: the terrain panel shows its hex in two sections. Then
// the British battalion in the open is selected (one section) and the French one tapped: the analysis of
// the shot opens as the panel grows back to two sections, and its panels (the target's "Target in
// column", the shot's odds) stand clear of the grown panel, which reads as it did before the analysis.
TEST_F(WindowSizes, TheAnalysisOfAShotStandsClearOfTheTerrainPanelInTwoSections)
{
  if (!haveTextRecogniser())
    GTEST_SKIP() << "no text recogniser (the tesseract-ocr package of scripts/setup-deps.sh)";
  const Size& size = kSizes[0];
  constexpr int kTerrainShown = 140;
  const std::string armyBattle =
      std::string(" --die 4242") + tap(kArmyStartMenuArmies, 5) + tap(kArmyNewArmy, 12) +
      tap(kArmyBritishDivision, 18) + tap(kArmyEditorFreeSlot, 26) + tap(kArmyEditorBack, 32) +
      tap(kArmyNewArmyBack, 40) + tap(kArmyPlayFirst, 48) + tap(kArmyComputerFrance, 56) +
      tap(kArmyComputerFirst, 60) + tap(kArmyContinue, 66) + tap(kArmyContinue, 72) +
      tap(kObjectivesContinue, 102) + tap(kArmyEndDeployment, 110);
  const std::string name = "window-sizes-analysis-terrain-" + std::to_string(size.width);
  runTakingSnapshots(name,
                     armyBattle + tap(kFrenchOnTheRoad, 125) + tap(kBritishInTheOpen, 150) +
                         tap(kFrenchOnTheRoad, 165) + " --frames 195",
                     {kTerrainShown}, settingsOf(size).c_str());
  ASSERT_EQ(status, 0) << log;
  ASSERT_TRUE(read) << picture;
  ASSERT_EQ(shot.width, size.width);
  ASSERT_NE(log.find("Ending Deployment Phase"), std::string::npos) << log;
  const std::string words = recognisedText(picture);
  // The terrain panel's road section ("Crossing:") and the analysis's odds show.
  for (const char* expected : {"Crossing", "chance of success"})
    EXPECT_NE(words.find(expected), std::string::npos) << name << " reads: " << words;
  EXPECT_EQ(changedPixels(shots[kTerrainShown], shot, kTerrainPanelLeft, kTerrainPanelTop, kTerrainPanelRight,
                          kTerrainPanelBottom, 30),
            0)
      << name << ": something stands over the terrain panel (" << picture << " against the picture at frame "
      << kTerrainShown << ")";
}

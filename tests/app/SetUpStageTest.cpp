// The set-up stage as a player meets it: the Outpost chosen from the start menu for France, its
// objectives closed, then the deployment ended by its button. While the player sets up, the battle's
// message tells them to deploy, no empty event log stands under the deployment list and the end-turn
// button is switched off; once play begins the message has left the map, the log shows its first turn
// and the end-turn button can be used. A battle that opens without a set-up stage (the ridge) says
// nothing about deploying. Needs a display (scripts/test.sh starts Xvfb when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
namespace setupcheck
{

using namespace apptests;

// Window points (1024 x 768, drawn one to one): the new-game window's Outpost on the Ridge and the
// End deployment button below the deployment list's five rows.
constexpr const char* kOutpost = "305,286";
constexpr const char* kEndDeployment = "128,304";
constexpr int kSettingUp = 70;
constexpr int kPlaying = 140;

// A window area in picture pixels.
struct Area
{
  int x0;
  int y0;
  int x1;
  int y1;
};
// Where the battle's message panel stands over the top of the map.
constexpr Area kMessage{262, 116, 762, 164};
// Under the deployment list and its End deployment button, where the log stood as an empty box.
constexpr Area kUnderDeployment{4, 380, 252, 570};
// Under the objectives once play begins: the event log.
constexpr Area kLog{4, 128, 252, 320};

// Pixels of the panels' light frames and texts in the area; the map's background and the panels'
// insides are dark, and no hex reaches these areas at the battle's first view.
int lightPixels(const Picture& picture, const Area& area)
{
  int count = 0;
  for (int y = area.y0; y < area.y1 && y < picture.height; ++y)
  {
    for (int x = area.x0; x < area.x1 && x < picture.width; ++x)
    {
      const std::array<int, 4> c = picture.at(x, y);
      count += c[0] + c[1] + c[2] > 420 ? 1 : 0;
    }
  }
  return count;
}

class SetUpStage : public ProgramTest
{
protected:
  // The outpost started from the start menu as the French, who set up first; the objectives closed and,
  // at frame 80, the set-up ended with "End deployment".
  static std::string outpostSetUpTaps()
  {
    return tap(kStartMenuNewGame, 5) + tap(kOutpost, 9) + tap(kNewGameFrance, 12) + tap(kNewGameEasy, 16) +
           tap(kNewGamePlay, 20) + tap(kObjectivesContinue, 40) + tap(kEndDeployment, 80);
  }
};

TEST_F(SetUpStage, TheMessageTellsThePlayerToDeployAndNoEmptyLogStandsUntilPlayBegins)
{
  const std::string taps = outpostSetUpTaps();
  runTakingSnapshots("set-up-stage", taps + " --frames 150", {kSettingUp, kPlaying});
  ASSERT_EQ(status, 0) << log;
  ASSERT_NE(log.find("Starting game: data/scenarios/pack-skirmishes/outpost/state.json"), std::string::npos)
      << log;
  const Picture& settingUp = shots[kSettingUp];
  const Picture& playing = shots[kPlaying];
  ASSERT_EQ(settingUp.width, 1024);
  ASSERT_EQ(playing.width, 1024);

  // Setting up: the message's frame and words over the map, nothing under the deployment list.
  EXPECT_GT(lightPixels(settingUp, kMessage), 400);
  EXPECT_LT(lightPixels(settingUp, kUnderDeployment), 20);
  // Playing: the message is gone; the log stands under the objectives with its first line.
  EXPECT_LT(lightPixels(playing, kMessage), 20);
  EXPECT_GT(lightPixels(playing, kLog), 400);
  EXPECT_NE(log.find("Ending Deployment Phase"), std::string::npos) << log;
}

// The face of the end-turn button at the bottom right, inside its frame and clear of its caption.
constexpr Area kEndTurnFace{872, 704, 1008, 716};

// The pixels of the area whose colour the test given accepts.
template <class Test> int pixelsWhere(const Picture& picture, const Area& area, Test test)
{
  int count = 0;
  for (int y = area.y0; y < area.y1 && y < picture.height; ++y)
  {
    for (int x = area.x0; x < area.x1 && x < picture.width; ++x)
    {
      count += test(picture.at(x, y)) ? 1 : 0;
    }
  }
  return count;
}

// The set-up is ended with "End deployment" beside the list; the end-turn button stands switched off
// until then, greyed, and is the player's again once play begins.
TEST_F(SetUpStage, TheEndTurnButtonIsSwitchedOffUntilTheDeploymentEnds)
{
  const std::string taps = outpostSetUpTaps();
  runTakingSnapshots("set-up-end-turn", taps + " --frames 150", {kSettingUp, kPlaying});
  ASSERT_EQ(status, 0) << log;
  const Picture& settingUp = shots[kSettingUp];
  const Picture& playing = shots[kPlaying];
  ASSERT_EQ(settingUp.width, 1024);
  ASSERT_EQ(playing.width, 1024);
  const int face = (kEndTurnFace.x1 - kEndTurnFace.x0) * (kEndTurnFace.y1 - kEndTurnFace.y0);

  EXPECT_GT(pixelsWhere(settingUp, kEndTurnFace, isButtonGrey), face * 9 / 10);
  EXPECT_EQ(pixelsWhere(settingUp, kEndTurnFace, isButtonBlue), 0);
  // Play has begun: the button is the player's again.
  EXPECT_GT(pixelsWhere(playing, kEndTurnFace, isButtonBlue), face * 9 / 10);
  EXPECT_NE(log.find("Ending Deployment Phase"), std::string::npos) << log;
}

TEST_F(SetUpStage, ABattleWithoutASetUpStageOpensWithNoMessage)
{
  run("ridge-no-set-up", kRidge + tap(kObjectivesContinue, 5) + " --frames 20");
  ASSERT_EQ(status, 0) << log;
  ASSERT_TRUE(read);
  EXPECT_LT(lightPixels(shot, kMessage), 20);
}

} // namespace setupcheck
} // namespace

namespace
{
namespace setupview
{

using namespace apptests;

// Window points of a 1024 x 768 layout (from the top left) on the start menu's way to a set-up: the
// Outpost from New game for France; a British army made in the army editor and played against the
// computer's French corps on the river bend.
constexpr const char* kOutpost = "305,286";
// A point "x,y" of a 1024 x 768 layout from the top left, where the window of the placement shows it.
inline std::string layoutPoint(const Placement& at, const char* point)
{
  int x = 0;
  int y = 0;
  std::sscanf(point, "%d,%d", &x, &y);
  return at.point(static_cast<float>(x), 768.0f - static_cast<float>(y));
}
inline std::string outpostTaps(const Placement& at)
{
  const auto p = [&at](const char* point) { return layoutPoint(at, point); };
  return tap(p(kStartMenuNewGame), 5) + tap(p(kOutpost), 9) + tap(p(kNewGameFrance), 12) +
         tap(p(kNewGameEasy), 16) + tap(p(kNewGamePlay), 20) + tap(p(kObjectivesContinue), 40);
}
inline std::string britishArmyTaps(const Placement& at)
{
  const auto p = [&at](const char* point) { return layoutPoint(at, point); };
  return " --die 4242" + tap(p("362,508"), 5) + tap(p("400,698"), 12) + tap(p("676,200"), 18) +
         tap(p("762,416"), 26) + tap(p("512,678"), 32) + tap(p("512,688"), 40) + tap(p("896,158"), 48) +
         tap(p("172,204"), 56) + tap(p("862,166"), 60) + tap(p("632,656"), 66) + tap(p("632,656"), 72) +
         tap(p(kObjectivesContinue), 102);
}
// The frames the set-up shows by, on each way.
constexpr int kOutpostSetUp = 70;
constexpr int kArmySetUp = 108;

// A rectangle of a 1024 x 768 layout (from the top left) as window pixels [x0, x1) x [y0, y1).
struct Box
{
  int x0;
  int y0;
  int x1;
  int y1;
};
inline Box windowBox(const Placement& at, float x0, float y0, float x1, float y1)
{
  return {at.x(x0), at.y(768.0f - y0), at.x(x1), at.y(768.0f - y1)};
}
// The same for a point of the window's own design area (the bars and the list stand at its edges):
// from the design area's left and top.
inline int designX(const Placement& at, float x)
{
  return at.x(x - (at.designWidth - 1024.0f) / 2.0f);
}

template <class Test> int pixelsIn(const Picture& picture, const Box& box, Test test)
{
  int count = 0;
  for (int y = std::max(0, box.y0); y < std::min(picture.height, box.y1); ++y)
    for (int x = std::max(0, box.x0); x < std::min(picture.width, box.x1); ++x)
      count += test(picture.at(x, y)) ? 1 : 0;
  return count;
}

// The list's rows: 40 points each, 4 apart, from 60 points below the design area's top; its End
// deployment button 6 below the panel that holds them (4 around the rows), 36 high.
inline float rowsBottom(int rows)
{
  return 60.0f + 44.0f * static_cast<float>(rows) - 4.0f;
}
inline float endButtonTop(int rows)
{
  return rowsBottom(rows) + 4.0f + 6.0f;
}

class SetUpView : public ProgramTest
{
protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    if (!IsSkipped() && !haveXvfb())
      GTEST_SKIP() << "no Xvfb to start a display of the size the check needs";
  }
  // The window's background where no map lies: left, just above the bottom bar, below the list.
  static std::array<int, 4> background(const Picture& picture, const Placement& at)
  {
    return picture.at(designX(at, 60.0f), at.y(768.0f - 640.0f));
  }
};

// Whether a window pixel is the map's (its ground, water, roads and units are all far from the window's
// dark background).
inline bool onMap(const std::array<int, 4>& c, const std::array<int, 4>& background)
{
  return colourDistance(c, background) > 40;
}

// The map stands whole in the part of the window that the bars, the set-up list with its button and the
// losses meters leave free: no pixel of it on the lines just inside those, and much of it between.
inline std::string mapCutBy(const Picture& shot, const Placement& at, int rows, const std::array<int, 4>& bg)
{
  const int top = at.y(768.0f - 48.0f) + 3;
  const int bottom = at.y(768.0f - 688.0f) - 3;
  const int listRight = designX(at, 248.0f) + 3;
  const int listBottom = at.y(768.0f - (endButtonTop(rows) + 36.0f)) + 3;
  // The losses meters' panel, right in the design area, 88 to 144 points above its bottom.
  const int metersLeft = designX(at, at.designWidth - 248.0f) - 3;
  const int metersTop = at.y(768.0f - 624.0f) - 3;
  const auto mapOn = [&](const Box& line)
  { return pixelsIn(shot, line, [&bg](auto c) { return onMap(c, bg); }); };
  std::string cut;
  if (mapOn({listRight, top, shot.width, top + 1}) > 0)
    cut += " the top bar;";
  if (mapOn({0, bottom, metersLeft, bottom + 1}) > 0)
    cut += " the bottom bar;";
  if (mapOn({listRight, top, listRight + 1, listBottom}) > 0)
    cut += " the set-up list;";
  if (mapOn({metersLeft, metersTop, shot.width, metersTop + 1}) > 0 ||
      mapOn({metersLeft, metersTop, metersLeft + 1, bottom}) > 0)
    cut += " the losses meters;";
  if (mapOn({listRight, top, shot.width, bottom}) < shot.width * shot.height / 8)
    cut += " no map in view;";
  return cut;
}

// At 1920 x 1080 the set-up view opens with the whole map, and the deploying side's area on it, clear of
// the bars, the list and the losses meters: on the Outpost for France and on the river bend for a British
// army (its area on the map's right, beside the losses meters).
TEST_F(SetUpView, TheSetUpViewOpensWithTheMapClearOfTheBarsAndPanels)
{
  OwnDisplay display(1920, 1080);
  ASSERT_TRUE(display.running());
  const Placement at = Placement::inWindow(1920, 1080);
  const std::string settings = R"({"screen-res": "1920x1080", "full-screen": "0"})";
  struct Way
  {
    const char* name;
    std::string taps;
    int frame;
    int rows;
  };
  for (const Way& way : {Way{"set-up-view-outpost", outpostTaps(at), kOutpostSetUp, 5},
                         Way{"set-up-view-river-bend", britishArmyTaps(at), kArmySetUp, 3}})
  {
    runTakingSnapshots(way.name, way.taps + " --frames " + std::to_string(way.frame + 2), {way.frame},
                       settings.c_str());
    ASSERT_EQ(status, 0) << log;
    ASSERT_NE(log.find("Starting game"), std::string::npos) << log;
    const Picture& shot = shots[way.frame];
    ASSERT_EQ(shot.width, 1920);
    EXPECT_EQ(mapCutBy(shot, at, way.rows, background(shot, at)), "")
        << way.name << ": " << snapshotPath(way.name, way.frame);
  }
}

// The dark of the set-up list's panel over what lies under it: the panel's blue grey drawn nearly
// opaque (the map's own dark lines and shadows are green or brown).
inline bool panelOverMap(const std::array<int, 4>& c, const std::array<int, 4>& background)
{
  return colourDistance(c, background) > 10 && c[0] < 60 && c[1] < 64 && c[2] < 70 && c[2] >= c[1] - 2 &&
         c[2] > c[0] + 6;
}

// The ground's green, wherever it shows.
inline bool green(const std::array<int, 4>& c)
{
  return c[1] > c[0] + 25 && c[1] > c[2] + 25;
}

// At 1920 x 1080 the set-up list's panel is drawn only behind its five rows: below them, beside the End
// deployment button, no dark block lies over the map, as the first view shows it and once the map is
// zoomed in (two presses of "=") so that its left hexes lie under the list's column, where the ground
// then shows.
TEST_F(SetUpView, TheListsPanelCoversOnlyItsRowsOverTheMap)
{
  OwnDisplay display(1920, 1080);
  ASSERT_TRUE(display.running());
  const Placement at = Placement::inWindow(1920, 1080);
  const std::string settings = R"({"screen-res": "1920x1080", "full-screen": "0"})";
  const int zoomed = kOutpostSetUp + 30;
  const std::string name = "set-up-view-panel";
  runTakingSnapshots(name,
                     outpostTaps(at) + key(keyCode("="), kOutpostSetUp + 5) +
                         key(keyCode("="), kOutpostSetUp + 12) + " --frames " + std::to_string(zoomed + 2),
                     {kOutpostSetUp, zoomed}, settings.c_str());
  ASSERT_EQ(status, 0) << log;
  // Below the rows, down to where the panel used to end (334 points below the top), in the list's column
  // (8 to 248 points from the left) less the End deployment button and a little around it.
  const float below = rowsBottom(5) + 4.0f;
  const Box left{designX(at, 8.0f), at.y(768.0f - below), designX(at, 26.0f), at.y(768.0f - 334.0f)};
  const Box right{designX(at, 230.0f), at.y(768.0f - below), designX(at, 248.0f), at.y(768.0f - 334.0f)};
  const Box under{designX(at, 8.0f), at.y(768.0f - (endButtonTop(5) + 38.0f)), designX(at, 248.0f),
                  at.y(768.0f - 334.0f)};
  for (const int frame : {kOutpostSetUp, zoomed})
  {
    const Picture& shot = shots[frame];
    ASSERT_EQ(shot.width, 1920);
    const std::array<int, 4> bg = background(shot, at);
    const auto dark = [&bg](const std::array<int, 4>& c) { return panelOverMap(c, bg); };
    const int covered =
        pixelsIn(shot, left, dark) + pixelsIn(shot, right, dark) + pixelsIn(shot, under, dark);
    EXPECT_LT(covered, 100) << "a dark block below the list's rows: " << snapshotPath(name, frame);
  }
  // Zoomed in, the ground of the map's left hexes shows beside the button, where the panel stood.
  const Picture& shot = shots[zoomed];
  const int area = (right.x1 - right.x0) * (right.y1 - right.y0);
  EXPECT_GT(pixelsIn(shot, right, green), area / 2)
      << "the map does not show below the list's rows: " << snapshotPath(name, zoomed);
}

// The water hex's pictures in the terrain panel: the water's blue.
inline bool water(const std::array<int, 4>& c)
{
  return c[2] > 150 && c[2] > c[0] + 60 && c[2] > c[1] + 30;
}

// At 1024 x 768, during a British army's set-up on the river bend, the pointer on the bridge's west hex
// shows the terrain panel under the list with both its sections, the hex's and the "Water + Bridge"
// crossing's, each picture whole above the bottom bar.
TEST_F(SetUpView, TheTerrainPanelsSectionsStayAboveTheBottomBarDuringTheSetUp)
{
  const Placement at = Placement::inWindow(1024, 768);
  const std::string name = "set-up-view-terrain";
  runTakingSnapshots(name,
                     britishArmyTaps(at) + tap("590,335", kArmySetUp + 4) + " --frames " +
                         std::to_string(kArmySetUp + 12),
                     {kArmySetUp + 10});
  ASSERT_EQ(status, 0) << log;
  const Picture& shot = shots[kArmySetUp + 10];
  ASSERT_EQ(shot.width, 1024);
  // The rows of the pictures' column, below the list's button, that hold the water's blue: from the
  // hex's picture's top to the crossing's picture's bottom, two pictures of about 80 points each.
  const int from = static_cast<int>(endButtonTop(3) + 36.0f) + 4;
  int first = -1;
  int last = -1;
  for (int y = from; y < 768; ++y)
  {
    if (pixelsIn(shot, {16, y, 112, y + 1}, water) < 10)
      continue;
    first = first < 0 ? y : first;
    last = y;
  }
  ASSERT_GE(first, 0) << "the terrain panel shows no water: " << snapshotPath(name, kArmySetUp + 10);
  EXPECT_GT(last - first, 150) << "the terrain panel does not show both sections of the bridge's hex: "
                               << snapshotPath(name, kArmySetUp + 10);
  EXPECT_LT(last, 768 - 80 - 4) << "the crossing's picture reaches the bottom bar: "
                                << snapshotPath(name, kArmySetUp + 10);
}

} // namespace setupview
} // namespace

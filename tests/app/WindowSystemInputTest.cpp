// The program driven by the window system's own events, on a display of its own: pointer clicks and
// key presses made through the X test extension and a resize requested of the X server, as a window
// manager and a player's mouse and keyboard make them (xdotool, of scripts/setup-deps.sh). These reach
// the program above its scripted input: a window whose size the program did not choose itself, and a
// click arriving while a window is still opening. The program runs until its window is closed; what
// the player did is read back from the autosave it writes then. Needs Xvfb, xdotool and ImageMagick's
// import (the window's pictures), and a display.
#include "tests/app/ProgramRun.h"
#include "tests/app/WindowSystemDriving.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace windowsystem
{

using namespace apptests;
using namespace apptests::driving;

// The window point (a 1024 x 768 window, drawn one to one) of the line battalion's hex, beside the
// battery's, where the ridge opens.
constexpr const char* kLineHex = "387,515";

class WindowSystemInput : public WindowSystemTest
{
protected:
  void TearDown() override
  {
    ridge.reset();
    program.reset();
    display.reset();
    WindowSystemTest::TearDown();
  }

  // The ridge's battle in a window the program opened on a display of its own (1280 x 800, no window
  // manager), once its first frame is drawn and its objectives have been closed by a click: `ridge`.
  void openRidge(const std::string& name)
  {
    display = std::make_unique<OwnDisplay>(1280, 800);
    ASSERT_TRUE(display->running());
    ridge = std::make_unique<RunningProgram>(home, kRidge + "--die 12345", logOf(name));
    ASSERT_NO_FATAL_FAILURE(waitUntilShown(*ridge, name, "the battle's first frame"));
    ASSERT_NO_FATAL_FAILURE(closeObjectives(*ridge, name, Placement::inWindow(1024, 768)));
  }

  // The program in a 1024 x 768 window on a display of its own (no window manager), once its start menu
  // is drawn: `program`.
  void openStartMenu(const std::string& name)
  {
    display = std::make_unique<OwnDisplay>(1024, 768);
    ASSERT_TRUE(display->running()) << display->failure();
    program = std::make_unique<RunningProgram>(home, "", logOf(name));
    ASSERT_NO_FATAL_FAILURE(waitUntilShown(*program, name, "the start menu's first frame"));
    Picture menu;
    ASSERT_NO_FATAL_FAILURE(awaitScreen(*program, name + "-menu", "the start menu",
                                        startMenuShown(Placement::inWindow(1024, 768)), menu));
  }

  // The line battalion selected by a click on its hex, once its panel shows.
  void selectLine(const std::string& name)
  {
    ridge->click(kLineHex);
    ASSERT_NO_FATAL_FAILURE(awaitSelection(*ridge, name));
  }

  std::unique_ptr<OwnDisplay> display;
  std::unique_ptr<RunningProgram> ridge;
  std::unique_ptr<RunningProgram> program;
};

// A window resized by the window system in the middle of a battle (a 1024 x 768 window made 1280 x 720,
// then 1000 x 600, as by dragging its edge): at each size the battle screen fills the window as a window
// of that size is filled at the start (its top bar's Menu button where the design resolution chosen for
// that shape puts it, by the window's right edge), and a click on the hussars where they are now drawn
// selects them, and a click on the hex they may ride to moves them there.
TEST_F(WindowSystemInput, AfterTheWindowSystemResizesTheWindowMapClicksLandWhereThePlayerPoints)
{
  const std::string name = "window-system-resized-in-battle";
  openRidge(name);
  if (HasFatalFailure())
    return;
  RunningProgram& program = *ridge;
  Picture picture;
  for (const auto [width, height] : {std::array<int, 2>{1280, 720}, std::array<int, 2>{1000, 600}})
  {
    program.xdotool("windowsize " + program.window() + " " + std::to_string(width) + " " +
                    std::to_string(height));
    const std::string shown = name + "-" + std::to_string(width) + "x" + std::to_string(height);
    const std::array<int, 2> menu = menuButtonAt(width, height);
    const bool laidOut = program.waitUntilShowing(picture, pictureOf(shown),
                                                  [&](const Picture& p) {
                                                    return p.width == width && p.height == height &&
                                                           isButtonBlue(p.at(menu[0], menu[1]));
                                                  });
    ASSERT_EQ(picture.width, width) << "the window did not take the size the window system gave it";
    ASSERT_EQ(picture.height, height);
    EXPECT_TRUE(laidOut) << "no Menu button at " << menu[0] << "," << menu[1] << " within "
                         << kScreenLimit.count() << " s in " << pictureOf(shown);
  }
  const MapOnScreen map = mapShown(program, name, picture);
  ASSERT_TRUE(map.found) << "the French units' marks are not in " << pictureOf(name);
  ASSERT_NO_FATAL_FAILURE(orderByClicks(program, name, map, kHussarsStart, kHussarsForward));
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << readText(logOf(name));
  expectSavedOn(kHussarsEntity, kHussarsForward, "the hussars are", name);
}

// The window resized by the window system at the start menu, before any battle: the new game is
// started by clicks where the menus now show their buttons, and in the battle a click on the hussars
// and one on the hex they may ride to move them there.
TEST_F(WindowSystemInput, AfterAResizeAtTheStartMenuTheNextBattlesClicksLandWhereThePlayerPoints)
{
  OwnDisplay display(1280, 800);
  ASSERT_TRUE(display.running());
  const std::string name = "window-system-resized-at-start";
  RunningProgram program(home, "--die 12345", logOf(name));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
  Picture picture;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-opened", "the start menu",
                                      startMenuShown(Placement::inWindow(1024, 768)), picture));
  program.xdotool("windowsize " + program.window() + " 1000 600");
  const Placement at = Placement::inWindow(1000, 600);
  ASSERT_NO_FATAL_FAILURE(startRidgeFromMenu(program, name, at));
  const MapOnScreen map = mapShown(program, name, picture);
  ASSERT_EQ(picture.width, 1000);
  ASSERT_TRUE(map.found) << "the French units' marks are not in " << pictureOf(name);
  ASSERT_NO_FATAL_FAILURE(orderByClicks(program, name, map, kHussarsStart, kHussarsForward));
  ASSERT_TRUE(program.close());
  expectSavedOn(kHussarsEntity, kHussarsForward, "the hussars are", name);
}

// Escape pressed and, at once, a click on the French battery (1024 x 768, drawn one to one): the
// battle menu opens where the click was made, under it its "Leave battle" button; the click was made
// before the menu was on screen and is not the button's. The menu stays open over the running battle.
TEST_F(WindowSystemInput, AClickMadeAsEscapeOpensTheMenuDoesNotLeaveTheBattle)
{
  const std::string name = "window-system-escape-and-click";
  openRidge(name);
  if (HasFatalFailure())
    return;
  RunningProgram& program = *ridge;
  // The battery's hex, below its counter, where the menu's "Leave battle" (512, 556) will show.
  program.xdotool("mousemove --window " + program.window() + " 487 540");
  program.drawsFrames(3);
  program.xdotool("key Escape click 1");
  // The menu opened, or the click left the battle for the start menu; then a few frames more, in which
  // a click taken by the menu's button would have closed it.
  Picture picture;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name, "the battle menu or the start menu",
      [](const Picture& shown)
      { return isButtonBlue(shown.at(512, 556)) || isButtonBlue(shown.at(362, 268)); },
      picture));
  program.drawsFrames(10);
  ASSERT_TRUE(program.capture(picture, pictureOf(name)));
  EXPECT_TRUE(isButtonBlue(picture.at(512, 556))) << "the battle menu is not open: " << pictureOf(name);
  EXPECT_FALSE(isButtonBlue(picture.at(362, 268))) << "the start menu shows: " << pictureOf(name);
  ASSERT_TRUE(program.close());
}

// With the line battalion selected, a key that opens a window and a click made with it, in one go of the
// window system (Return for "End turn?", Escape for the battle menu), the pointer on the open hex two
// hexes east that the battalion may march to: the window opens over the map and holds the click, which
// was made before the window was on screen. No order is given, the battalion stands where it stood, and
// the window stays open (the click is not its button's either).
TEST_F(WindowSystemInput, AKeyAndAClickTogetherWithAUnitSelectedGiveNoOrder)
{
  struct Case
  {
    const char* key;
    const char* window;
    // A point of the window's own, blue while it is open: the dialog's OK, the menu's "Leave battle".
    std::array<int, 2> shownAt;
  };
  const std::array<Case, 2> cases{Case{"Return", "the End turn dialog", {397, 504}},
                                  Case{"Escape", "the battle menu", {512, 556}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.key);
    const std::string name = std::string("window-system-selected-") + c.key + "-and-click";
    openRidge(name);
    if (HasFatalFailure())
      return;
    RunningProgram& program = *ridge;
    ASSERT_NO_FATAL_FAILURE(selectLine(name));
    const int ordersBefore = countInLog(logOf(name), "Dispatched an order");
    program.xdotool("mousemove --window " + program.window() + " 587 515");
    program.drawsFrames(3);
    program.xdotool(std::string("key ") + c.key + " click 1");
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(awaitScreen(
        program, name, c.window,
        [&c](const Picture& shown) { return isButtonBlue(shown.at(c.shownAt[0], c.shownAt[1])); }, picture));
    // Frames enough for an order given by the click to be dispatched and the battalion to set off.
    program.drawsFrames(10);
    ASSERT_TRUE(program.capture(picture, pictureOf(name)));
    EXPECT_TRUE(isButtonBlue(picture.at(c.shownAt[0], c.shownAt[1])))
        << c.window << " did not stay open: " << pictureOf(name);
    EXPECT_EQ(countInLog(logOf(name), "Dispatched an order"), ordersBefore) << tailOfLog(name);
    ASSERT_TRUE(program.close());
    expectSavedOn(kLineEntity, kLineStart, "the battalion is", name);
    ridge.reset();
    display.reset();
  }
}

// A click on the selected unit's panel (the line battalion's "Smoothbore Musket", top right) is the
// panel's: the battalion stays selected, and the next click, on a hex it may march to, moves it there.
TEST_F(WindowSystemInput, AClickOnTheSelectedUnitsPanelLeavesTheSelection)
{
  const std::string name = "window-system-panel-click";
  openRidge(name);
  if (HasFatalFailure())
    return;
  RunningProgram& program = *ridge;
  Picture picture;
  const MapOnScreen map = mapShown(program, name + "-map", picture);
  ASSERT_TRUE(map.found) << "the French units' marks are not in " << pictureOf(name + "-map");
  ASSERT_NO_FATAL_FAILURE(selectLine(name));
  // The battalion's weapon in the panel, and the open hex two hexes east.
  program.click("884,226");
  program.drawsFrames(3);
  program.capture(picture, pictureOf(name));
  program.click("587,515");
  ASSERT_TRUE(waitForLog(logOf(name), "Dispatched an order")) << "the click on the hex gave no order";
  ASSERT_NO_FATAL_FAILURE(awaitArrival(program, name, map, kLineForward));
  ASSERT_TRUE(program.close());
  expectSavedOn(kLineEntity, kLineForward, "the battalion is", name);
}

// The map zoomed in (the wheel turned up over the map, right of the battalion) until the light woods the
// selected line battalion may march to lie partly under the terrain panel, which hides them: a click on
// the panel there is the panel's. No order is given, the battalion stays where it stood and stays selected
// (its panel still shows, top right); a click on the event log's frame, beside its lines, neither folds the
// log nor reaches the map.
TEST_F(WindowSystemInput, AClickOnTheTerrainPanelOverAHexGivesNoOrder)
{
  const std::string name = "window-system-terrain-panel-click";
  openRidge(name);
  if (HasFatalFailure())
    return;
  RunningProgram& program = *ridge;
  ASSERT_NO_FATAL_FAILURE(selectLine(name));
  for (int notch = 0; notch < 15; ++notch)
  {
    program.xdotool("mousemove --window " + program.window() + " 540 455 click 4");
    pause(200);
  }
  program.drawsFrames(3);
  Picture before;
  ASSERT_TRUE(program.capture(before, pictureOf(name + "-zoomed")));
  // The terrain panel stands over the map and all on it: below its lines, right of its picture, where
  // the zoomed map's woods and their range marks lie under it, it shows its own colour and nothing of
  // the map (a see-through panel lets the ground, the trees and the marks show through, dimmed).
  const std::array<int, 4> kTerrainPanelColour{24, 30, 40, 255};
  int seeThrough = 0;
  for (int y = 444; y < 456; ++y)
    for (int x = 120; x < 244; ++x)
      seeThrough += colourDistance(before.at(x, y), kTerrainPanelColour) > 8 ? 1 : 0;
  EXPECT_LT(seeThrough, 10) << "the map shows through the terrain panel: " << pictureOf(name + "-zoomed");
  // The terrain panel (left, below the event log), over the woods' lower right.
  constexpr std::array<int, 2> kOnPanel{200, 445};
  // The click's point lies over a hex the battalion may march to: the woods' hex under it reaches below
  // the panel, and with the pointer there, straight below the point, the map draws the battalion's way
  // to it, as it draws a way only to a hex the selected unit may enter (over empty ground, none): a white
  // path from the battalion's counter up and to the left, between the counter's two badges.
  const std::array<int, 4> kWayBox{262, 540, 285, 557};
  const auto white = [&kWayBox](const Picture& picture)
  {
    int count = 0;
    for (int y = kWayBox[1]; y < kWayBox[3]; ++y)
      for (int x = kWayBox[0]; x < kWayBox[2]; ++x)
      {
        const std::array<int, 4> c = picture.at(x, y);
        count += c[0] > 235 && c[1] > 235 && c[2] > 235 ? 1 : 0;
      }
    return count;
  };
  const int whiteBefore = white(before);
  program.xdotool("mousemove --window " + program.window() + " " + std::to_string(kOnPanel[0]) + " 490");
  Picture way;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-way", "the battalion's way to the hex under the panel",
      [&](const Picture& shown) { return white(shown) > whiteBefore + 120; }, way));
  program.click(std::to_string(kOnPanel[0]) + "," + std::to_string(kOnPanel[1]));
  program.drawsFrames(3);
  // The event log's frame, below its last line.
  program.click("128,330");
  program.drawsFrames(3);
  Picture after;
  ASSERT_TRUE(program.capture(after, pictureOf(name)));
  // The selected unit's panel and the event log's lines are as they were. The panel's box ends above
  // the map's drifting clouds, whose pixels change between any two pictures.
  EXPECT_LT(changedPixels(before, after, 776, 74, 1016, 244, 30), 200)
      << "the battalion's panel went: " << pictureOf(name);
  EXPECT_LT(changedPixels(before, after, 8, 146, 248, 330, 30), 200)
      << "the event log changed: " << pictureOf(name);
  ASSERT_TRUE(program.close());
  EXPECT_EQ(readText(logOf(name)).find("Dispatched an order"), std::string::npos) << readText(logOf(name));
  expectSavedOn(kLineEntity, kLineStart, "the battalion is", name);
}

// Where the message window's bar stands in a picture of a 1024 x 768 window: the first and last rows
// of its light run in the column right of the message's lines (the lines wrap short of it); {-1, -1}
// when the column has none.
std::array<int, 2> messageBarRows(const Picture& picture)
{
  constexpr int kBarColumn = 706;
  std::array<int, 2> rows{-1, -1};
  if (picture.width != 1024 || picture.height != 768)
    return rows;
  for (int y = 40; y < 680; ++y)
  {
    const std::array<int, 4> c = picture.at(kBarColumn, y);
    if (c[0] > 150 && c[1] > 150 && c[2] > 140)
    {
      rows[0] = rows[0] < 0 ? y : rows[0];
      rows[1] = y;
    }
  }
  return rows;
}

// A settings file a player edited by hand with fifty key bindings written as numbers, in a 1024 x 768
// window: the start menu's notice of them is far taller than the window. It opens at its first line,
// inside the window, with a bar that shows there is more below; real wheel turns over it (the X
// server's wheel buttons) move it three lines a notch, so that some fifteen notches bring its last line,
// which names the kept file, into view; its OK then closes it.
TEST_F(WindowSystemInput, ANoticeTallerThanTheWindowIsReadToItsLastLineByTheWheel)
{
  const std::string name = "window-system-long-notice";
  OwnDisplay display(1024, 768);
  ASSERT_TRUE(display.running()) << display.failure();
  const char* const actions[] = {"End Turn", "Select Next Unit", "Selected Unit Info",
                                 "Toggle Combat Analysis", "Face Anti-Clockwise"};
  std::string settings = R"({"screen-res": "1024x768", "full-screen": "0")";
  for (int n = 1; n <= 50; ++n)
    settings += ", \"keyboard-alternate-" + std::string(actions[n % 5]) + " " + std::to_string(n) +
                "\": " + std::to_string(100 + n);
  settings += "}";
  RunningProgram program(home, "", logOf(name), settings);
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));

  // The notice, shown from its first line: the bar at the top of the message's view, short of its
  // bottom (there is more below).
  Picture first;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-opened", "the notice with its bar at the top of its view",
      [](const Picture& shown)
      {
        const std::array<int, 2> bar = messageBarRows(shown);
        return bar[0] >= 0 && bar[0] < 100 && bar[1] < 600;
      },
      first));
  const std::array<int, 2> opened = messageBarRows(first);
  // The OK button below the view, inside the window.
  EXPECT_TRUE(isButtonBlue(first.at(512, 700))) << pictureOf(name + "-opened");
  if (haveTextRecogniser())
  {
    const std::string words = recognisedText(pictureOf(name + "-opened"));
    EXPECT_NE(words.find("Damaged settings were reset"), std::string::npos) << words;
    EXPECT_EQ(words.find("config.json.damaged"), std::string::npos) << "the end shows at once: " << words;
  }

  // Wheel notches toward the player over the message, each once the program has drawn frames after the
  // last, until the bar stands at the bottom of the view.
  Picture turned;
  int notches = 0;
  std::array<int, 2> bar = opened;
  while (notches < 40 && bar[1] < 640)
  {
    ASSERT_TRUE(program.xdotool("mousemove --window " + program.window() + " 512 400 click 5"));
    ++notches;
    ASSERT_TRUE(program.drawsFrames(3));
    ASSERT_TRUE(program.capture(turned, pictureOf(name + "-turned")));
    bar = messageBarRows(turned);
    if (notches == 1)
    {
      // Three lines of the message's sixty and more move the bar along its track by about 25 pixels;
      // four pixels of text, as a notch moved it before, by one or two.
      EXPECT_GE(bar[0] - opened[0], 10) << pictureOf(name + "-turned");
    }
  }
  EXPECT_GE(bar[1], 640) << "the bar did not reach the bottom of the view: " << pictureOf(name + "-turned");
  // About fifteen notches of three lines; at four pixels a notch, some two hundred and fifty.
  EXPECT_LE(notches, 20) << "it took " << notches << " notches to reach the last line";
  if (haveTextRecogniser())
  {
    const std::string words = recognisedText(pictureOf(name + "-turned"));
    EXPECT_NE(words.find("kept as config.json.damaged."), std::string::npos) << words;
  }

  program.click("512,710");
  Picture menu;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-closed", "the start menu after OK",
                                      startMenuShown(Placement::inWindow(1024, 768)), menu));
  ASSERT_TRUE(program.close());
}

// How far the rows inside an area of a 1024 x 768 window moved up from one picture to the next: the
// shift of that area that matches the two best, in pixels.
struct ShiftArea
{
  int left;
  int right;
  int top;
  int bottom;
};

int rowsShift(const Picture& before, const Picture& after, const ShiftArea& area)
{
  int best = -1;
  long bestDifference = -1;
  for (int shift = 0; shift <= 150; ++shift)
  {
    long difference = 0;
    for (int y = area.top; y < area.bottom; y += 2)
      for (int x = area.left; x < area.right; x += 3)
        difference += colourDistance(before.at(x, y + shift), after.at(x, y));
    if (bestDifference < 0 || difference < bestDifference)
    {
      bestDifference = difference;
      best = shift;
    }
  }
  return best;
}

// The manual's content.
int contentShift(const Picture& before, const Picture& after)
{
  return rowsShift(before, after, {330, 930, 110, 520});
}

// The manual opened from the start menu's Help: a real wheel notch over its content moves the text
// several lines (as a desktop program moves it), and a click on another topic marks that topic, and
// it alone.
TEST_F(WindowSystemInput, TheManualMovesSomeLinesANotchAndMarksTheTopicClicked)
{
  const std::string name = "window-system-manual";
  ASSERT_NO_FATAL_FAILURE(openStartMenu(name));
  RunningProgram& program = *this->program;
  const Placement at = Placement::inWindow(1024, 768);
  program.click("662,208");
  Picture manual;
  ASSERT_NO_FATAL_FAILURE(
      awaitScreen(program, name + "-opened", "the manual", buttonShown(at, "185,708"), manual));

  // The topic marked: its panel in the marked colour, a point clear of its name.
  constexpr std::array<int, 4> kMarked{68, 92, 142, 255};
  const auto markedTopics = [&kMarked](const Picture& shown)
  {
    std::vector<int> marked;
    for (int topic = 0; topic < 4; ++topic)
      if (colourDistance(shown.at(270, 110 + 44 * topic), kMarked) < 24)
        marked.push_back(topic);
    return marked;
  };
  EXPECT_EQ(markedTopics(manual), std::vector<int>{0}) << pictureOf(name + "-opened");

  ASSERT_TRUE(program.xdotool("mousemove --window " + program.window() + " 640 400 click 5"));
  Picture turned;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-a-notch", "the manual's content moved by the wheel",
      [&manual](const Picture& shown) { return contentShift(manual, shown) > 0; }, turned));
  // Three lines of its paragraphs (16 point type, some 19 pixels a line); a few pixels before.
  const int shift = contentShift(manual, turned);
  EXPECT_GE(shift, 45) << pictureOf(name + "-a-notch");
  EXPECT_LE(shift, 70) << pictureOf(name + "-a-notch");

  // A click on the third topic marks it, and the first no longer.
  program.click("175,210");
  Picture third;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-third-topic", "the third topic marked",
      [&](const Picture& shown) { return markedTopics(shown) == std::vector<int>{2}; }, third));
  program.click("175,122");
  Picture first;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-first-topic", "the first topic marked again",
      [&](const Picture& shown) { return markedTopics(shown) == std::vector<int>{0}; }, first));
  ASSERT_TRUE(program.close());
}

// The armies list's rows, left of its buttons.
int armiesListShift(const Picture& before, const Picture& after)
{
  return rowsShift(before, after, {90, 660, 145, 470});
}

// The armies list opened from the start menu with more armies than it shows: a real wheel notch over it
// moves it three of its rows (32 pixels each), as a desktop program moves a list.
TEST_F(WindowSystemInput, TheArmiesListMovesThreeRowsANotch)
{
  const std::string name = "window-system-armies-list";
  const std::filesystem::path armies = libraryIn(home) / "armies";
  std::filesystem::create_directories(armies);
  for (int army = 10; army < 30; ++army)
    std::ofstream(armies / ("army-" + std::to_string(army) + ".json"))
        << R"({"spec": "napoleonic/french-corps", "maxPointsSize": 60, "state": [{"value": 1}, {"value": 1},)"
           R"( {"value": 0}, {"value": 0}, {"value": 0}, {"value": 0}]})";
  ASSERT_NO_FATAL_FAILURE(openStartMenu(name));
  RunningProgram& program = *this->program;
  const Placement at = Placement::inWindow(1024, 768);
  program.click("362,508");
  // Its New army and Back buttons, and the first row's Play.
  const auto newArmy = buttonShown(at, "400,698");
  const auto back = buttonShown(at, "624,698");
  const auto firstPlay = buttonShown(at, "896,158");
  Picture list;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-opened", "the armies list",
      [&](const Picture& shown) { return newArmy(shown) && back(shown) && firstPlay(shown); }, list));

  ASSERT_TRUE(program.xdotool("mousemove --window " + program.window() + " 400 400 click 5"));
  Picture turned;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-a-notch", "the armies list moved by the wheel",
      [&list](const Picture& shown) { return armiesListShift(list, shown) > 0; }, turned));
  const int shift = armiesListShift(list, turned);
  EXPECT_GE(shift, 92) << pictureOf(name + "-a-notch");
  EXPECT_LE(shift, 100) << pictureOf(name + "-a-notch");
  ASSERT_TRUE(program.close());
}

// About's text, left of its bar.
int aboutShift(const Picture& before, const Picture& after)
{
  return rowsShift(before, after, {210, 780, 230, 520});
}

// The rows of About's bar (along the text's right edge, in the windows' text colour over the dark box)
// between two heights of the window.
int aboutBarRows(const Picture& shown, int top, int bottom)
{
  constexpr std::array<int, 4> kBar{192, 188, 173, 255};
  int rows = 0;
  for (int y = top; y < bottom; ++y)
    rows += colourDistance(shown.at(826, y), kBar) < 40 ? 1 : 0;
  return rows;
}

// About opened from the start menu: its text, longer than its box, shows a bar at its top, moves three
// lines a real wheel notch, and the wheel reaches its last line, the licence files' place, with the
// bar at the box's bottom.
TEST_F(WindowSystemInput, AboutMovesThreeLinesANotchAndIsReadToItsLastLine)
{
  const std::string name = "window-system-about";
  ASSERT_NO_FATAL_FAILURE(openStartMenu(name));
  RunningProgram& program = *this->program;
  const Placement at = Placement::inWindow(1024, 768);
  program.click("662,268");
  Picture about;
  ASSERT_NO_FATAL_FAILURE(
      awaitScreen(program, name + "-opened", "About and its Close", buttonShown(at, "512,594"), about));
  EXPECT_GT(aboutBarRows(about, 200, 300), 60)
      << "no bar shows that the text goes on: " << pictureOf(name + "-opened");

  ASSERT_TRUE(program.xdotool("mousemove --window " + program.window() + " 500 400 click 5"));
  Picture turned;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-a-notch", "About's text moved by the wheel",
      [&about](const Picture& shown) { return aboutShift(about, shown) > 0; }, turned));
  // Three lines of its 18 point text, some 22 pixels a line.
  const int shift = aboutShift(about, turned);
  EXPECT_GE(shift, 55) << pictureOf(name + "-a-notch");
  EXPECT_LE(shift, 75) << pictureOf(name + "-a-notch");

  ASSERT_TRUE(
      program.xdotool("mousemove --window " + program.window() + " 500 400 click --repeat 20 --delay 60 5"));
  Picture end;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-end", "About at its end, its bar at the box's bottom",
      [](const Picture& shown)
      { return aboutBarRows(shown, 450, 548) > 60 && aboutBarRows(shown, 200, 300) == 0; },
      end));
  const std::string words = recognisedText(pictureOf(name + "-end"));
  EXPECT_NE(words.find("LICENSE"), std::string::npos) << words;
  ASSERT_TRUE(program.close());
}

} // namespace windowsystem
} // namespace

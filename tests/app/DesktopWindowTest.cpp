// The program's window on a desktop with a window manager (openbox on a display of its own), driven only
// by the window system's events, as a player drives it there: the title bar double-clicked to maximise
// the window and again to give it back its place, its frame's corner dragged with the pointer, the window
// manager's own full screen; and the window's first place and the sizes the settings offer, counted with
// the frame the window manager draws. What the player did in the battle is read back from the autosave
// the program writes when its window closes; where the window stands and the frame around it are asked
// of the X server. The display lost and the window destroyed under the program end it, the battle
// autosaved. Needs Xvfb, openbox, wmctrl, xdotool, xkill and ImageMagick's import, the text recogniser for
// the offered sizes, and a display.
#include "tests/app/ProgramRun.h"
#include "tests/app/WindowSystemDriving.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
namespace desktop
{

using namespace apptests;
using namespace apptests::driving;

// The window's drawing area on the display (pixels from the display's top left), as the X server has it.
struct Geometry
{
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The frame the window manager draws around the window, as it publishes it.
struct Frame
{
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g)
{
  return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

// The dark pixels of the tick in the screen-resolution window's full-screen box (a square of paper,
// 32 layout points, whose middle stands at (330, 262) from the layout's bottom left).
int tickPixels(const Picture& picture, const Placement& at)
{
  const int middleX = at.x(330.0f);
  const int middleY = at.y(262.0f);
  const int half = static_cast<int>(10.0f * at.scale());
  int dark = 0;
  for (int y = middleY - half; y <= middleY + half; ++y)
    for (int x = middleX - half; x <= middleX + half; ++x)
    {
      const std::array<int, 4> c = picture.at(x, y);
      dark += c[0] + c[1] + c[2] < 300 ? 1 : 0;
    }
  return dark;
}

// The program on a display with a window manager, which places its window, frames it, and publishes the
// frame on it; where the window stands and its frame are asked of the X server.
class DesktopProgram : public RunningProgram
{
public:
  DesktopProgram(const std::filesystem::path& home, const std::string& arguments, const std::string& settings,
                 const std::string& log)
      : RunningProgram(home, arguments, log, settings, OwnDisplay::Desktop::WindowManager)
  {
  }
  ~DesktopProgram()
  {
    if (connection != nullptr)
      XCloseDisplay(connection);
  }

  // Where the window's drawing area stands on the display and its size, as the X server has them.
  Geometry geometry()
  {
    Geometry g;
    XWindowAttributes attributes;
    ::Window child = 0;
    if (server() == nullptr || XGetWindowAttributes(server(), xWindow(), &attributes) == 0 ||
        !XTranslateCoordinates(server(), xWindow(), attributes.root, 0, 0, &g.x, &g.y, &child))
      return g;
    g.width = attributes.width;
    g.height = attributes.height;
    return g;
  }

  // The frame as the window manager publishes it on the window; all zero when it publishes none.
  Frame frame()
  {
    Frame f;
    if (server() == nullptr)
      return f;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom extents = XInternAtom(server(), "_NET_FRAME_EXTENTS", False);
    if (XGetWindowProperty(server(), xWindow(), extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && format == 32 && count == 4)
    {
      const long* sides = reinterpret_cast<const long*>(data);
      f = {static_cast<int>(sides[0]), static_cast<int>(sides[1]), static_cast<int>(sides[2]),
           static_cast<int>(sides[3])};
    }
    if (data != nullptr)
      XFree(data);
    return f;
  }

  // A double click on the middle of the title bar, which the window manager takes as maximise (or, on a
  // maximised window, as giving it back its place).
  void doubleClickTitleBar()
  {
    const Geometry g = geometry();
    const Frame f = frame();
    xdotool("mousemove " + std::to_string(g.x + g.width / 2) + " " +
            std::to_string(g.y - std::max(1, f.top / 2)) + " click --repeat 2 --delay 120 1");
  }
  // The frame's bottom right corner taken with the pointer and dragged by the distance given, in steps,
  // as a hand drags it.
  void dragFrameCorner(int dx, int dy)
  {
    const Geometry g = geometry();
    const Frame f = frame();
    const int x = g.x + g.width + f.right - 2;
    const int y = g.y + g.height + std::max(1, f.bottom) - 2;
    xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
    pause(200);
    xdotool("mousedown 1");
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step)
    {
      pause(60);
      xdotool("mousemove " + std::to_string(x + dx * step / kSteps) + " " +
              std::to_string(y + dy * step / kSteps));
    }
    pause(200);
    xdotool("mouseup 1");
  }
  void wmctrl(const std::string& arguments) { runTool("wmctrl -i -r " + window() + " " + arguments); }
  // Whether the window manager publishes the state (as "_NET_WM_STATE_FULLSCREEN") on the window.
  bool hasState(const char* state)
  {
    if (server() == nullptr)
      return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    const Atom wanted = XInternAtom(server(), state, False);
    if (XGetWindowProperty(server(), xWindow(), XInternAtom(server(), "_NET_WM_STATE", False), 0, 32, False,
                           XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32)
    {
      const long* states = reinterpret_cast<const long*>(data);
      for (unsigned long i = 0; i < count; ++i)
        found = found || static_cast<Atom>(states[i]) == wanted;
    }
    if (data != nullptr)
      XFree(data);
    return found;
  }
  // The whole display as it shows now, the frames the window manager draws among it.
  bool captureDisplay(Picture& picture, const std::string& path)
  {
    std::filesystem::remove(path);
    return runTool("import -window root '" + path + "'") == 0 && readPicture(path, picture);
  }

private:
  // A connection of the check's own to the display's server, for what the window system knows of the
  // window.
  Display* server()
  {
    if (connection == nullptr)
    {
      connection = XOpenDisplay(nullptr);
      // A question about a window that has gone (the program ended) is answered by the call's own result,
      // where the library's own handler would end the check's process.
      XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    return connection;
  }
  ::Window xWindow() { return static_cast<::Window>(std::strtoul(window().c_str(), nullptr, 10)); }

  Display* connection = nullptr;
};

// Waits until the window's place and size, as the X server has them, are as asked (the window manager
// has answered), up to the screen's limit; the place and size it has then.
Geometry waitForGeometry(DesktopProgram& program, const std::function<bool(const Geometry&)>& wanted)
{
  const auto deadline = std::chrono::steady_clock::now() + kScreenLimit;
  Geometry now = program.geometry();
  while (!wanted(now) && std::chrono::steady_clock::now() < deadline &&
         !program.endedWhile("waited for the window's place and size"))
  {
    pause(100);
    now = program.geometry();
  }
  return now;
}

// Waits until the window's size differs from the one given; the size it has then.
Geometry waitForNewSize(DesktopProgram& program, const Geometry& before)
{
  return waitForGeometry(program, [&before](const Geometry& g)
                         { return g.width != before.width || g.height != before.height; });
}

// Whether a picture shows a blue button face at a window point ("x,y"), or a little to its side where the
// point falls on the button's caption.
bool blueAt(const Picture& picture, const std::string& point)
{
  int x = 0;
  int y = 0;
  if (std::sscanf(point.c_str(), "%d,%d", &x, &y) != 2 || y < 0 || y >= picture.height)
    return false;
  for (const int dx : {0, -40, 40})
    if (x + dx >= 0 && x + dx < picture.width && isButtonBlue(picture.at(x + dx, y)))
      return true;
  return false;
}

// A click on a button at a window point, once the window shows it, and a wait until the window shows a
// different screen (a window opened or closed: a tenth of its pixels changed) with a button at the
// point given next; false when either does not show within the screen's limit. The pictures are kept
// under the name given.
bool clickThrough(DesktopProgram& program, const std::string& point, const std::string& next,
                  const std::string& shot)
{
  Picture before;
  if (!program.waitUntilShowing(before, shot + "-before.png",
                                [&point](const Picture& shown) { return blueAt(shown, point); }))
    return false;
  program.click(point);
  Picture after;
  return program.waitUntilShowing(after, shot + ".png",
                                  [&](const Picture& shown)
                                  {
                                    return changedPixels(before, shown, 0, 0, -1, -1, 30) * 10 >
                                               shown.width * shown.height &&
                                           blueAt(shown, next);
                                  });
}

// The settings' Window button and Close, the window settings' Cancel and OK, the full-screen box's middle
// and a point on the paper of the list of sizes, as layout points.
constexpr LayoutPoint kSettingsWindow{344.0f, 170.0f};
constexpr LayoutPoint kSettingsClose{848.0f, 170.0f};
constexpr LayoutPoint kWindowSettingsCancel{624.0f, 150.0f};
constexpr LayoutPoint kWindowSettingsOk{400.0f, 150.0f};
constexpr LayoutPoint kFullScreenBox{330.0f, 262.0f};
constexpr LayoutPoint kSizesPaper{512.0f, 420.0f};

// Whether the full-screen box of the window settings, laid out for the placement, shows its tick.
bool fullScreenTicked(const Picture& picture, const Placement& at)
{
  return tickPixels(picture, at) > 20;
}

// The start menu's Settings, then the settings' Window, clicked where the window of the placement shows
// them, each once it shows and has been drawn in the frames before the click; then a wait until the
// window settings show whole (their Cancel and the paper of their list of sizes), the picture kept at
// the path given.
void openWindowSettings(DesktopProgram& program, const Placement& at, const std::string& path)
{
  const std::string shot = picturesDir() + "/window-settings-opening";
  ASSERT_TRUE(clickThrough(program, layoutPoint(at, kStartMenuSettings), at.point(kSettingsWindow), shot))
      << "the settings did not open: " << shot << ".png";
  ASSERT_TRUE(clickThrough(program, at.point(kSettingsWindow), at.point(kWindowSettingsCancel), shot))
      << "the window settings did not open: " << shot << ".png";
  Picture picture;
  ASSERT_TRUE(program.waitUntilShowing(picture, path,
                                       [&at](const Picture& shown)
                                       {
                                         const std::array<int, 4> c = at.colourAt(shown, kSizesPaper);
                                         return shown.width == at.width && shown.height == at.height &&
                                                c[0] > 200 && c[1] > 200 && c[2] > 170;
                                       }))
      << "the window settings' list of sizes did not show: " << path;
}

bool coversDisplay(const Geometry& g, int width, int height)
{
  return g.x == 0 && g.y == 0 && g.width == width && g.height == height;
}

// The window with the frame the window manager draws around it lies inside the display.
void expectFitsWithFrame(const Geometry& g, const Frame& f, int width, int height, const std::string& what)
{
  EXPECT_GE(g.x - f.left, 0) << what << ": " << g;
  EXPECT_GE(g.y - f.top, 0) << what << ": the title bar is above the display: " << g;
  EXPECT_LE(g.x + g.width + f.right, width) << what << ": " << g;
  EXPECT_LE(g.y + g.height + f.bottom, height) << what << ": the window's foot is below the display: " << g;
}

// The button-blue pixels of the battle screen's bottom bar (80 design points high) in its right-hand
// quarter, where End turn stands, counted where the display shows the window's drawing area: none of
// what lies below the display's edge.
int endTurnPixelsOnDisplay(const Picture& display, const Geometry& g)
{
  const Placement at = Placement::inWindow(g.width, g.height);
  const int barTop = g.y + g.height - static_cast<int>(std::lround(80.0f * at.scale()));
  int found = 0;
  for (int y = std::max(0, barTop); y < std::min(display.height, g.y + g.height); ++y)
    for (int x = std::max(0, g.x + g.width * 3 / 4); x < std::min(display.width, g.x + g.width); ++x)
      found += isButtonBlue(display.at(x, y)) ? 1 : 0;
  return found;
}

// A setting as config.json in the home's settings folder holds it; empty when the file or the key is
// missing.
std::string storedSetting(const std::filesystem::path& home, const char* key)
{
  rapidjson::Document settings;
  settings.Parse(readText((libraryIn(home) / "config.json").string()).c_str());
  if (settings.HasParseError() || !settings.IsObject() || !settings.HasMember(key) ||
      !settings[key].IsString())
    return std::string();
  return settings[key].GetString();
}

// Whether two colours are alike, as the picture's compression leaves a painted colour.
bool alike(const std::array<int, 4>& a, const std::array<int, 4>& b)
{
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 12;
}

// Whether the program has painted the whole window, not only the part a window of another size had: at
// full screen (the layout fits the display exactly) the right-hand and bottom edges show the background
// of the top edge's middle; in a window, the bars beside the layout are alike on the left and the right.
// What the window system leaves in a window nobody has drawn yet (the desktop, a frame) is neither.
bool paintedWhole(const Picture& picture, bool fullScreen)
{
  if (picture.width < 8 || picture.height < 8)
    return false;
  if (!fullScreen)
  {
    for (int y = 0; y < picture.height; y += 4)
      if (!alike(picture.at(2, y), picture.at(picture.width - 3, y)))
        return false;
    return true;
  }
  const std::array<int, 4> background = picture.at(picture.width / 2, 2);
  for (int y = 0; y < picture.height; y += 4)
    if (!alike(picture.at(picture.width - 3, y), background))
      return false;
  for (int x = 0; x < picture.width; x += 4)
    if (!alike(picture.at(x, picture.height - 3), background))
      return false;
  return true;
}

class DesktopWindow : public WindowSystemTest
{
protected:
  void SetUp() override
  {
    WindowSystemTest::SetUp();
    if (IsSkipped())
      return;
    if (!requireTool("openbox", "openbox", "to run a desktop with a window manager") ||
        !requireTool("wmctrl", "wmctrl", "to ask the window manager what it manages"))
      return;
  }

  // Waits until the program has drawn the settings (back from the window settings) whole at the window's
  // size as the X server has it now, their Close where a window of that size has it; whether it did within
  // the screen's limit (the picture kept at the path).
  static bool settingsAtWindowSize(DesktopProgram& program, const std::string& path)
  {
    Picture picture;
    return program.waitUntilShowing(picture, path,
                                    [&program](const Picture& shown)
                                    {
                                      const Geometry g = program.geometry();
                                      const Placement at = Placement::inWindow(g.width, g.height);
                                      return g.width > 0 && shown.width == g.width &&
                                             shown.height == g.height &&
                                             blueAt(shown, at.point(kSettingsClose));
                                    });
  }

  void moveThenLoseTheWindow(const std::string& name, const std::string& command, const std::string& said);

  // The window as the program draws it at its size: the picture has the window's size and the battle
  // screen's Menu button stands by the window's top right corner, where a window of that size has it.
  // The window manager's size is the last the window was given: pictures are taken until one has the
  // window's size and its Menu button, waiting for the program to take the size and lay the screen out.
  void expectDrawnWhole(DesktopProgram& program, const Geometry& window, const std::string& name)
  {
    Picture picture;
    const std::array<int, 2> menu = menuButtonAt(window.width, window.height);
    const bool drawn = program.waitUntilShowing(picture, pictureOf(name),
                                                [&](const Picture& shown)
                                                {
                                                  return shown.width == window.width &&
                                                         shown.height == window.height &&
                                                         isButtonBlue(shown.at(menu[0], menu[1]));
                                                });
    EXPECT_EQ(picture.width, window.width) << name;
    EXPECT_EQ(picture.height, window.height) << name;
    EXPECT_TRUE(drawn) << "no Menu button at " << menu[0] << "," << menu[1] << " within "
                       << kScreenLimit.count() << " s in " << pictureOf(name);
  }
};

// A battle opened from the start menu in a 1024 x 768 window, which the window manager then maximises
// (a double click on the title bar): the window fills the display's width, the battle screen fills the
// window, and the line battalion marches two hexes by two clicks where the window now shows it. The
// title bar double-clicked again gives the window back its place; the frame's corner dragged up and to
// the left makes it smaller, and the hussars ride to the high ground by two clicks where the window
// shows them then. The autosave written when the window closes has both where they were sent.
TEST_F(DesktopWindow, TheWindowManagerMaximisesAndResizesTheWindowAndMapClicksLand)
{
  OwnDisplay display(1280, 800, OwnDisplay::Desktop::WindowManager);
  ASSERT_TRUE(display.running());
  const std::string name = "desktop-maximised-and-dragged";
  DesktopProgram program(home, "--die 12345", kWindowSettings, logOf(name));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
  const Geometry opened =
      waitForGeometry(program, [](const Geometry& g) { return g.width == 1024 && g.height == 768; });
  ASSERT_EQ(opened.width, 1024) << opened;
  ASSERT_EQ(opened.height, 768) << opened;
  ASSERT_NO_FATAL_FAILURE(
      startRidgeFromMenu(program, name, Placement::inWindow(opened.width, opened.height)));

  program.doubleClickTitleBar();
  const Geometry maximised = waitForNewSize(program, opened);
  ASSERT_EQ(maximised.width, 1280) << "the window manager could not maximise the window: " << maximised;
  ASSERT_GT(maximised.height, opened.height) << maximised;
  expectDrawnWhole(program, maximised, name + "-maximised");
  Picture picture;
  MapOnScreen map = mapShown(program, name + "-maximised-map", picture);
  ASSERT_TRUE(map.found) << "the French units' marks are not in " << pictureOf(name + "-maximised-map");
  ASSERT_NO_FATAL_FAILURE(orderByClicks(program, name, map, kLineStart, kLineForward));

  program.doubleClickTitleBar();
  const Geometry restored = waitForNewSize(program, maximised);
  ASSERT_EQ(restored.width, opened.width) << "the window did not get its place back: " << restored;
  program.dragFrameCorner(-224, -168);
  // The drag resizes the window on its way: the size it ends at, where the pointer let go.
  const Geometry dragged =
      waitForGeometry(program, [&restored](const Geometry& g)
                      { return g.width == restored.width - 224 && g.height == restored.height - 168; });
  EXPECT_LT(dragged.width, restored.width - 150)
      << "the frame's corner did not resize the window: " << dragged;
  EXPECT_LT(dragged.height, restored.height - 100) << dragged;
  expectDrawnWhole(program, dragged, name + "-dragged");
  map = mapShown(program, name + "-dragged-map", picture);
  ASSERT_TRUE(map.found) << "the French units' marks are not in " << pictureOf(name + "-dragged-map");
  ASSERT_NO_FATAL_FAILURE(orderByClicks(program, name, map, kHussarsStart, kHussarsForward));

  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << readText(logOf(name));
  expectSavedOn(kLineEntity, kLineForward, "the battalion is", name);
  expectSavedOn(kHussarsEntity, kHussarsForward, "the hussars are", name);
}

// A 1366 x 768 display with a window manager, the stored window as large as the display: the first
// window opens whole on the display with its frame, its title bar on the display; Settings, Window
// offers the largest window that fits with the frame and not the display's own size, which does not.
// The window manager's own full screen then covers the display, the program draws the whole of it, and
// Settings, Window says full screen.
TEST_F(DesktopWindow, TheFirstWindowAndTheSizesOfferedFitWithTheFrame)
{
  constexpr int kWidth = 1366;
  constexpr int kHeight = 768;
  OwnDisplay display(kWidth, kHeight, OwnDisplay::Desktop::WindowManager);
  ASSERT_TRUE(display.running());
  const std::string name = "desktop-sizes-with-frame";
  DesktopProgram program(home, "", R"({"screen-res": "1366x768", "full-screen": "0"})", logOf(name));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
  Picture shown;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-opened", "the start menu",
      [&program](const Picture& p)
      {
        const Geometry g = program.geometry();
        return startMenuShown(Placement::inWindow(g.width, g.height))(p);
      },
      shown));
  const Geometry window = program.geometry();
  const Frame frame = program.frame();
  ASSERT_GT(frame.top, 0) << "the window manager drew no title bar";
  EXPECT_GE(window.x - frame.left, 0) << window;
  EXPECT_GE(window.y - frame.top, 0) << "the title bar is above the display: " << window;
  EXPECT_LE(window.x + window.width + frame.right, kWidth) << window;
  EXPECT_LE(window.y + window.height + frame.bottom, kHeight)
      << "the window's foot is below the display: " << window;

  const Placement at = Placement::inWindow(window.width, window.height);
  ASSERT_NO_FATAL_FAILURE(openWindowSettings(program, at, pictureOf(name + "-offered")));
  Picture windowOffered;
  ASSERT_TRUE(readPicture(pictureOf(name + "-offered"), windowOffered));
  if (haveTextRecogniser())
  {
    const std::string room = std::to_string(kWidth - frame.left - frame.right) + "x" +
                             std::to_string(kHeight - frame.top - frame.bottom);
    const std::string words = recognisedText(pictureOf(name + "-offered"));
    EXPECT_NE(words.find(room), std::string::npos)
        << "the largest window that fits is not offered: " << words;
    EXPECT_EQ(words.find("1366x768"), std::string::npos) << "a size that does not fit is offered: " << words;
  }
  // Cancel, then the settings' Close, back to the start menu.
  ASSERT_TRUE(clickThrough(program, at.point(kWindowSettingsCancel), at.point(kSettingsClose),
                           picturesDir() + "/" + name + "-cancelled"));
  ASSERT_TRUE(clickThrough(program, at.point(kSettingsClose), layoutPoint(at, kStartMenuNewGame),
                           picturesDir() + "/" + name + "-closed"));

  program.wmctrl("-b add,fullscreen");
  const Geometry full = waitForNewSize(program, window);
  EXPECT_EQ(full.x, 0) << full;
  EXPECT_EQ(full.y, 0) << full;
  ASSERT_EQ(full.width, kWidth) << "the window manager's full screen did not take the window: " << full;
  ASSERT_EQ(full.height, kHeight) << full;
  Picture picture;
  const Placement fullAt = Placement::inWindow(kWidth, kHeight);
  const bool drawnWhole =
      program.waitUntilShowing(picture, pictureOf(name + "-full-screen"), startMenuShown(fullAt));
  ASSERT_EQ(picture.width, kWidth);
  EXPECT_TRUE(drawnWhole) << "the start menu is not drawn over the whole display: "
                          << pictureOf(name + "-full-screen");
  // Settings, Window: the full-screen box ticked (its tick dark on the box's paper), as it was not in
  // the window.
  ASSERT_NO_FATAL_FAILURE(openWindowSettings(program, fullAt, pictureOf(name + "-full-screen-offered")));
  Picture fullOffered;
  ASSERT_TRUE(readPicture(pictureOf(name + "-full-screen-offered"), fullOffered));
  EXPECT_TRUE(fullScreenTicked(fullOffered, fullAt))
      << "the full-screen box is not ticked in " << pictureOf(name + "-full-screen-offered");
  EXPECT_EQ(tickPixels(windowOffered, at), 0) << "the full-screen box is ticked in a window";
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << readText(logOf(name));
}

// The window manager takes the window to its own full screen and gives it back its place, again and again:
// after each change the program draws at the size the window then has (the start menu laid out over the
// whole display, then in the window), frame after frame; a frame loop that stops after one of the changes
// would leave the player a window that never comes back.
TEST_F(DesktopWindow, FullScreenTakenAndGivenBackManyTimesIsDrawnAfterEachChange)
{
  constexpr int kWidth = 1366;
  constexpr int kHeight = 768;
  constexpr int kChanges = 8;
  OwnDisplay display(kWidth, kHeight, OwnDisplay::Desktop::WindowManager);
  ASSERT_TRUE(display.running());
  const std::string name = "desktop-full-screen-again-and-again";
  DesktopProgram program(home, "", R"({"screen-res": "1024x768", "full-screen": "0"})", logOf(name));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
  Picture picture;
  // The start menu drawn whole at the window's size as the X server has it now.
  const auto drawnAtWindowSize = [&program](const Picture& shown)
  {
    const Geometry g = program.geometry();
    return g.width > 0 && shown.width == g.width && shown.height == g.height &&
           startMenuShown(Placement::inWindow(g.width, g.height))(shown);
  };
  ASSERT_TRUE(program.waitUntilShowing(picture, pictureOf(name + "-window"),
                                       [&](const Picture& shown)
                                       { return drawnAtWindowSize(shown) && paintedWhole(shown, false); }))
      << pictureOf(name + "-window");
  // The window as it first stands, with its frame on the display: the place full screen gives back.
  const Geometry window = program.geometry();
  ASSERT_FALSE(coversDisplay(window, kWidth, kHeight)) << window;
  for (int change = 1; change <= kChanges; ++change)
  {
    SCOPED_TRACE("change " + std::to_string(change));
    const bool full = change % 2 == 1;
    const std::string shot = name + "-" + std::to_string(change) + (full ? "-full-screen" : "-window");
    program.wmctrl(full ? "-b add,fullscreen" : "-b remove,fullscreen");
    const Geometry now = waitForGeometry(program,
                                         [full, &window](const Geometry& g) {
                                           return full ? coversDisplay(g, kWidth, kHeight)
                                                       : g.width == window.width && g.height == window.height;
                                         });
    ASSERT_EQ(coversDisplay(now, kWidth, kHeight), full) << "the window manager did not change it: " << now;
    // Frames drawn after the change, then a picture of what they show.
    ASSERT_TRUE(program.drawsFrames(30)) << "no frames after the change";
    ASSERT_TRUE(program.waitUntilShowing(picture, pictureOf(shot),
                                         [&](const Picture& shown)
                                         { return drawnAtWindowSize(shown) && paintedWhole(shown, full); }))
        << "the start menu is not drawn over the whole window after the change: " << pictureOf(shot);
  }
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << readText(logOf(name));
}

// A first start (the settings' default, full screen) on a 1366 x 768 display with a window manager. From
// the program's full screen, Settings, Window, the full-screen box unticked and OK give a window that fits
// on the display with its frame. A second first start goes into a battle full screen; the window manager
// ends full screen by itself (its key, here wmctrl): the window it gives back fits with its frame too, and
// the bottom bar's End turn is on the display. The stored setting follows the window the player left: the
// next start opens in a window.
TEST_F(DesktopWindow, LeavingFullScreenGivesAWindowThatFitsWithItsFrame)
{
  constexpr int kWidth = 1366;
  constexpr int kHeight = 768;
  OwnDisplay display(kWidth, kHeight, OwnDisplay::Desktop::WindowManager);
  ASSERT_TRUE(display.running());
  const Placement fullAt = Placement::inWindow(kWidth, kHeight);
  const auto fullScreen = [](const Geometry& g) { return coversDisplay(g, kWidth, kHeight); };
  const auto windowed = [](const Geometry& g) { return g.width > 0 && !coversDisplay(g, kWidth, kHeight); };
  {
    const std::string name = "desktop-full-screen-left-in-settings";
    DesktopProgram program(home / "settings", "", "{}", logOf(name));
    ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
    const Geometry full = waitForGeometry(program, fullScreen);
    ASSERT_TRUE(coversDisplay(full, kWidth, kHeight)) << "the first start is not full screen: " << full;
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-full-screen", "the start menu over the display",
                                        startMenuShown(fullAt), picture));
    ASSERT_NO_FATAL_FAILURE(openWindowSettings(program, fullAt, pictureOf(name + "-settings")));
    ASSERT_TRUE(readPicture(pictureOf(name + "-settings"), picture));
    ASSERT_TRUE(fullScreenTicked(picture, fullAt))
        << "the full-screen box is not ticked in full screen: " << pictureOf(name + "-settings");
    program.click(fullAt.point(kFullScreenBox));
    ASSERT_NO_FATAL_FAILURE(awaitScreen(
        program, name + "-unticked", "the full-screen box unticked",
        [&fullAt](const Picture& shown) { return !fullScreenTicked(shown, fullAt); }, picture));
    program.click(fullAt.point(kWindowSettingsOk));
    ASSERT_FALSE(coversDisplay(waitForGeometry(program, windowed), kWidth, kHeight))
        << "OK did not leave full screen";
    // The window manager has placed and framed the window once the program draws at its size.
    EXPECT_TRUE(settingsAtWindowSize(program, pictureOf(name + "-window")))
        << "the settings are not drawn at the window's size: " << pictureOf(name + "-window");
    expectFitsWithFrame(program.geometry(), program.frame(), kWidth, kHeight, "left from the settings");
    ASSERT_TRUE(program.captureDisplay(picture, pictureOf(name)));
    ASSERT_TRUE(program.close());
    EXPECT_EQ(program.exitStatus, 0) << readText(logOf(name));
  }
  const std::string name = "desktop-full-screen-left-by-window-manager";
  DesktopProgram program(home / "battle", "--die 12345", "{}", logOf(name));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
  const Geometry full = waitForGeometry(program, fullScreen);
  ASSERT_TRUE(coversDisplay(full, kWidth, kHeight)) << "the first start is not full screen: " << full;
  ASSERT_NO_FATAL_FAILURE(startRidgeFromMenu(program, name, fullAt));
  Picture picture;
  ASSERT_TRUE(mapShown(program, name + "-full-screen", picture).found)
      << "no battle in " << pictureOf(name + "-full-screen");

  program.wmctrl("-b remove,fullscreen");
  ASSERT_FALSE(coversDisplay(waitForGeometry(program, windowed), kWidth, kHeight))
      << "the window manager did not end full screen";
  // The window's place settled and the battle drawn at its size: the display shows End turn where the
  // window's place, the same before and after the picture, has it.
  Geometry window;
  Picture shown;
  const bool endTurnShown = program.waitUntilShowing(
      shown, pictureOf(name + "-left"),
      [&](const Picture& taken)
      {
        const Geometry now = program.geometry();
        const bool settled = now.x == window.x && now.y == window.y && now.width == window.width &&
                             now.height == window.height;
        window = now;
        return settled && endTurnPixelsOnDisplay(taken, now) > 3000;
      },
      [&](Picture& taken, const std::string& path)
      {
        window = program.geometry();
        return program.captureDisplay(taken, path);
      });
  const Frame frame = program.frame();
  EXPECT_GT(frame.top, 0) << "the window manager drew no title bar";
  expectFitsWithFrame(window, frame, kWidth, kHeight, "left by the window manager");
  EXPECT_TRUE(endTurnShown) << "End turn is not on the display: " << window << " in "
                            << pictureOf(name + "-left");
  EXPECT_FALSE(program.hasState("_NET_WM_STATE_FULLSCREEN"));
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << readText(logOf(name));
  // The setting follows the window the player left: the next start opens in a window.
  EXPECT_EQ(storedSetting(home / "battle", "full-screen"), "0")
      << readText((libraryIn(home / "battle") / "config.json").string());
  const std::string next = name + "-next-start";
  DesktopProgram again(home / "battle", "", "{}", logOf(next));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(again, next, "the start menu's first frame"));
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      again, next, "the start menu",
      [&again](const Picture& p)
      {
        const Geometry g = again.geometry();
        return startMenuShown(Placement::inWindow(g.width, g.height))(p);
      },
      picture));
  EXPECT_FALSE(coversDisplay(again.geometry(), kWidth, kHeight))
      << "the next start opened full screen: " << again.geometry();
  EXPECT_FALSE(again.hasState("_NET_WM_STATE_FULLSCREEN"));
  ASSERT_TRUE(again.close());
  EXPECT_EQ(again.exitStatus, 0) << readText(logOf(next));
}

// A window the window manager maximised: Settings, Window offers the largest window that fits with the
// frame, and OK gives the window that size, no longer maximised, as the player asked.
TEST_F(DesktopWindow, OkInTheWindowSettingsTakesAMaximisedWindowToTheSizeChosen)
{
  constexpr int kWidth = 1280;
  constexpr int kHeight = 800;
  OwnDisplay display(kWidth, kHeight, OwnDisplay::Desktop::WindowManager);
  ASSERT_TRUE(display.running());
  const std::string name = "desktop-maximised-window-settings";
  DesktopProgram program(home, "", kWindowSettings, logOf(name));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the start menu's first frame"));
  const Geometry opened =
      waitForGeometry(program, [](const Geometry& g) { return g.width == 1024 && g.height == 768; });
  ASSERT_EQ(opened.width, 1024) << opened;
  // The frame of a window in its place, which the largest window that fits is counted with.
  const Frame frame = program.frame();
  ASSERT_GT(frame.top, 0) << "the window manager drew no title bar";
  const Geometry room{0, 0, kWidth - frame.left - frame.right, kHeight - frame.top - frame.bottom};

  program.wmctrl("-b add,maximized_vert,maximized_horz");
  const Geometry maximised = waitForGeometry(program, [](const Geometry& g) { return g.width == kWidth; });
  ASSERT_EQ(maximised.width, kWidth) << "the window manager did not maximise the window: " << maximised;
  ASSERT_TRUE(program.hasState("_NET_WM_STATE_MAXIMIZED_VERT"));
  const Placement at = Placement::inWindow(maximised.width, maximised.height);
  Picture picture;
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-maximised", "the start menu in the maximised window",
                                      startMenuShown(at), picture));
  ASSERT_NO_FATAL_FAILURE(openWindowSettings(program, at, pictureOf(name + "-offered")));
  program.click(at.point(kWindowSettingsOk));
  const Geometry sized = waitForGeometry(program, [&room](const Geometry& g)
                                         { return g.width == room.width && g.height == room.height; });
  EXPECT_EQ(sized.width, room.width) << "OK did not give the window the size chosen: " << sized;
  EXPECT_EQ(sized.height, room.height) << sized;
  EXPECT_FALSE(program.hasState("_NET_WM_STATE_MAXIMIZED_VERT")) << "the window is still maximised";
  EXPECT_FALSE(program.hasState("_NET_WM_STATE_MAXIMIZED_HORZ")) << "the window is still maximised";
  EXPECT_TRUE(settingsAtWindowSize(program, pictureOf(name + "-window")))
      << "the settings are not drawn at the window's size: " << pictureOf(name + "-window");
  expectFitsWithFrame(program.geometry(), program.frame(), kWidth, kHeight, "the size chosen");
  ASSERT_TRUE(program.captureDisplay(picture, pictureOf(name + "-sized")));
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << readText(logOf(name));
}

// The ridge's battle in a 1024 x 768 window on a display with a window manager, the line battalion
// sent two hexes east by two clicks and come to a stand there; then the window system takes the window
// from the program by the command given ("<id>" stands for the window): the program ends at once with
// status 1, its log says what happened (the line given) and that the battle was autosaved, and the
// autosave holds the move the player made this turn, as a window closed by the player does.
void DesktopWindow::moveThenLoseTheWindow(const std::string& name, const std::string& command,
                                          const std::string& said)
{
  OwnDisplay display(1280, 800, OwnDisplay::Desktop::WindowManager);
  ASSERT_TRUE(display.running()) << display.failure();
  DesktopProgram program(home, kRidge + "--die 12345", kWindowSettings, logOf(name));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the battle's first frame"));
  const Geometry window =
      waitForGeometry(program, [](const Geometry& g) { return g.width == 1024 && g.height == 768; });
  ASSERT_EQ(window.width, 1024) << window;
  ASSERT_NO_FATAL_FAILURE(closeObjectives(program, name, Placement::inWindow(window.width, window.height)));
  Picture picture;
  const MapOnScreen map = mapShown(program, name + "-map", picture);
  ASSERT_TRUE(map.found) << "the French units' marks are not in " << pictureOf(name + "-map");
  // The order given and the battalion come to a stand on the hex it was sent to.
  ASSERT_NO_FATAL_FAILURE(orderByClicks(program, name, map, kLineStart, kLineForward));

  std::string line = command;
  line.replace(line.find("<id>"), 4, program.window());
  runTool(line);
  const auto deadline = std::chrono::steady_clock::now() + kScreenLimit;
  while (!program.ended() && std::chrono::steady_clock::now() < deadline)
    pause(100);
  ASSERT_TRUE(program.ended()) << "the program runs on after " << line << "\n" << tailOfLog(name);
  const std::string log = readText(logOf(name));
  EXPECT_EQ(program.exitStatus, 1) << log;
  EXPECT_NE(log.find(said), std::string::npos) << "the log does not say \"" << said << "\"\n" << log;
  EXPECT_NE(log.find("Tarvel2D: the battle was autosaved"), std::string::npos) << log;
  EXPECT_EQ(log.find("X Error of failed request"), std::string::npos) << log;
  // An autosave not written at the loss (the turn's own, from the battle's start) has it on its first hex.
  expectSavedOn(kLineEntity, kLineForward, "the autosave does not hold the move: the battalion is", name);
}

// The display lost in a battle (the X server closes the program's connection, as xkill has it do).
TEST_F(DesktopWindow, ALostDisplayEndsTheProgramAndTheAutosaveHoldsTheMove)
{
  if (!requireTool("xkill", "x11-utils", "to close the program's connection to its display"))
    return;
  moveThenLoseTheWindow("desktop-display-lost", "xkill -id <id>",
                        "Tarvel2D: the display was lost; the program ends");
}

// The program's window destroyed in a battle while its connection to the display lives (another program
// destroys it, as a window manager or a remote session may): handled as a lost display.
TEST_F(DesktopWindow, AWindowDestroyedUnderTheProgramEndsItAndTheAutosaveHoldsTheMove)
{
  moveThenLoseTheWindow("desktop-window-destroyed", "xdotool windowclose <id>",
                        "Tarvel2D: the window was destroyed under the program; the program ends");
}

} // namespace desktop
} // namespace

// The program's window on a desktop with a window manager (openbox on a display of its own), driven only
// by the window system's events, as a player drives it there: the title bar double-clicked to maximise
// the window and again to give it back its place, its frame's corner dragged with the pointer, the window
// manager's own full screen; and the window's first place and the sizes the settings offer, counted with
// the frame the window manager draws. What the player did in the battle is read back from the autosave
// the program writes when its window closes; where the window stands and the frame around it are asked
// of the X server. Needs Xvfb, openbox, wmctrl, xdotool and ImageMagick's import, the text recogniser
// for the offered sizes, and a display.
#include "tests/app/ProgramRun.h"
#include "tests/app/WindowSystemDriving.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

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
  void wmctrl(const std::string& arguments)
  {
    std::system(("wmctrl -i -r " + window() + " " + arguments + " > /dev/null 2>&1").c_str());
  }

private:
  // A connection of the check's own to the display's server, for what the window system knows of the
  // window.
  Display* server()
  {
    if (connection == nullptr)
      connection = XOpenDisplay(nullptr);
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
  while (!wanted(now) && std::chrono::steady_clock::now() < deadline)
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

// The settings' Window button and Close, the window settings' Cancel, as layout points.
constexpr LayoutPoint kSettingsWindow{344.0f, 170.0f};
constexpr LayoutPoint kSettingsClose{848.0f, 170.0f};
constexpr LayoutPoint kWindowSettingsCancel{624.0f, 150.0f};

// The start menu's Settings, then the settings' Window, clicked where the window of the placement shows
// them, each once it shows; the window settings' Cancel shows then.
void openWindowSettings(DesktopProgram& program, const Placement& at)
{
  const std::string shot = picturesDir() + "/window-settings-opening";
  ASSERT_TRUE(clickThrough(program, layoutPoint(at, kStartMenuSettings), at.point(kSettingsWindow), shot))
      << "the settings did not open: " << shot << ".png";
  ASSERT_TRUE(clickThrough(program, at.point(kSettingsWindow), at.point(kWindowSettingsCancel), shot))
      << "the window settings did not open: " << shot << ".png";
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
  ASSERT_NO_FATAL_FAILURE(openWindowSettings(program, at));
  Picture windowOffered;
  ASSERT_TRUE(program.capture(windowOffered, pictureOf(name + "-offered")));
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
  ASSERT_NO_FATAL_FAILURE(openWindowSettings(program, fullAt));
  Picture fullOffered;
  ASSERT_TRUE(program.capture(fullOffered, pictureOf(name + "-full-screen-offered")));
  EXPECT_GT(tickPixels(fullOffered, fullAt), 20)
      << "the full-screen box is not ticked in " << pictureOf(name + "-full-screen-offered");
  EXPECT_EQ(tickPixels(windowOffered, at), 0) << "the full-screen box is ticked in a window";
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << readText(logOf(name));
}

} // namespace desktop
} // namespace

// The program's window on a desktop with a window manager (openbox on a display of its own), driven only
// by the window system's events, as a player drives it there: the title bar double-clicked to maximise
// the window and again to give it back its place, its frame's corner dragged with the pointer, the window
// manager's own full screen; and the window's first place and the sizes the settings offer, counted with
// the frame the window manager draws. What the player did in the battle is read back from the autosave
// the program writes when its window closes; where the window stands and the frame around it are asked
// of the X server. Needs Xvfb, openbox, wmctrl, xdotool and ImageMagick's import, the text recogniser
// for the offered sizes, and a display.
#include "tests/app/ProgramRun.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
namespace desktop
{

using namespace apptests;

bool haveCommand(const std::string& name)
{
  return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
}

// A command's standard output.
std::string outputOf(const std::string& command)
{
  std::string text;
  if (FILE* out = popen(command.c_str(), "r"))
  {
    std::array<char, 256> chunk{};
    while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), out) != nullptr)
      text += chunk.data();
    pclose(out);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

void pause(int milliseconds)
{
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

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

// The ridge's entities the checks move and the hexes (map positions) they stand on and go to: the French
// line battalion and the open hex two hexes east of it, the hussars and the high ground three and a half
// hex widths east of them; the supply wagon's hex, in the row between theirs.
constexpr unsigned kLineEntity = 10;
constexpr std::array<double, 2> kLineStart{0.0, 0.0};
constexpr std::array<double, 2> kLineForward{2.3094, 0.0};
constexpr unsigned kHussarsEntity = 11;
constexpr std::array<double, 2> kHussarsStart{-0.5774, 3.0};
constexpr std::array<double, 2> kHussarsForward{2.8868, 3.0};
constexpr std::array<double, 2> kWagonHex{0.5774, 1.0};

// Where a picture of the battle draws the ridge's hexes, found from the marks of the French units that
// can still act (the tinted ground of their hexes): the topmost is the hussars' hex, the next the
// wagon's.
struct MapOnScreen
{
  bool found = false;
  double originX = 0.0;
  double originY = 0.0;
  double pixelsPerX = 0.0;
  double pixelsPerY = 0.0;

  std::string point(const std::array<double, 2>& at) const
  {
    return std::to_string(static_cast<int>(std::lround(originX + at[0] * pixelsPerX))) + " " +
           std::to_string(static_cast<int>(std::lround(originY - at[1] * pixelsPerY)));
  }
};

// The middles of the picture's areas of tinted ground of at least the size given, top first.
std::vector<std::array<double, 2>> tintedAreas(const Picture& picture, int least)
{
  std::vector<char> seen(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height),
                         0);
  const auto index = [&picture](int x, int y)
  {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
           static_cast<std::size_t>(x);
  };
  std::vector<std::array<double, 2>> middles;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
    {
      if (seen[index(x, y)] != 0 || !isTintedGround(picture.at(x, y)))
        continue;
      std::vector<std::array<int, 2>> stack{{x, y}};
      seen[index(x, y)] = 1;
      double sumX = 0.0;
      double sumY = 0.0;
      int count = 0;
      while (!stack.empty())
      {
        const auto [px, py] = stack.back();
        stack.pop_back();
        sumX += px;
        sumY += py;
        ++count;
        for (const auto [dx, dy] : {std::array<int, 2>{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        {
          const int nx = px + dx;
          const int ny = py + dy;
          if (nx < 0 || ny < 0 || nx >= picture.width || ny >= picture.height || seen[index(nx, ny)] != 0 ||
              !isTintedGround(picture.at(nx, ny)))
            continue;
          seen[index(nx, ny)] = 1;
          stack.push_back({nx, ny});
        }
      }
      if (count >= least)
        middles.push_back({sumX / count, sumY / count});
    }
  std::sort(middles.begin(), middles.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
  return middles;
}

MapOnScreen findMap(const Picture& picture)
{
  MapOnScreen map;
  const std::vector<std::array<double, 2>> areas = tintedAreas(picture, 400);
  if (areas.size() < 3)
    return map;
  const std::array<double, 2>& hussars = areas[0];
  const std::array<double, 2>& wagon = areas[1];
  map.pixelsPerX = (wagon[0] - hussars[0]) / (kWagonHex[0] - kHussarsStart[0]);
  map.pixelsPerY = (wagon[1] - hussars[1]) / (kHussarsStart[1] - kWagonHex[1]);
  map.originX = hussars[0] - kHussarsStart[0] * map.pixelsPerX;
  map.originY = hussars[1] + kHussarsStart[1] * map.pixelsPerY;
  map.found = map.pixelsPerX > 20.0 && map.pixelsPerY > 20.0;
  return map;
}

bool nearHex(const std::vector<double>& position, const std::array<double, 2>& hex)
{
  return position.size() >= 2 && std::hypot(position[0] - hex[0], position[1] - hex[1]) < 0.05;
}

// Where the battle screen's Menu button shows in a window of the size given: the design resolution of
// data/start.json nearest the window's shape, all of it shown and centred; the button stands 22 design
// points in from the design area's right edge and 6 down from its top.
std::array<int, 2> menuButtonAt(int width, int height)
{
  const Placement at = Placement::inWindow(width, height);
  const float scale = at.scale();
  const float left = (static_cast<float>(width) - at.designWidth * scale) / 2.0f;
  const float top = (static_cast<float>(height) - at.designHeight * scale) / 2.0f;
  return {static_cast<int>(std::lround(left + (at.designWidth - 42.0f) * scale)),
          static_cast<int>(std::lround(top + 18.0f * scale))};
}

// A point of a 1024 x 768 layout given as "x,y" from the top left, where a window of the placement shows
// it.
std::string layoutPoint(const Placement& at, const char* point)
{
  int x = 0;
  int y = 0;
  std::sscanf(point, "%d,%d", &x, &y);
  return at.point(static_cast<float>(x), 768.0f - static_cast<float>(y));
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

// The program on the display in a home of its own, running until its window closes.
class DesktopProgram
{
public:
  DesktopProgram(const std::filesystem::path& home, const std::string& arguments, const std::string& settings,
                 const std::string& log)
  {
    const std::filesystem::path library = libraryIn(home);
    std::filesystem::create_directories(library);
    std::ofstream(library / "config.json") << settings;
    const std::string command = "exec env HOME='" + home.string() + "' XDG_DATA_HOME='" +
                                (home / "share").string() + "' BUNDLE_DIR='" TARVEL_BUNDLE_DIR "/' " +
                                "ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 '" +
                                TARVEL_PROGRAM "' " + arguments + " > '" + log + "' 2>&1";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
      pid = 0;
  }
  ~DesktopProgram()
  {
    if (pid > 0 && !close())
      kill(pid, SIGKILL);
    if (connection != nullptr)
      XCloseDisplay(connection);
  }
  DesktopProgram(const DesktopProgram&) = delete;
  DesktopProgram& operator=(const DesktopProgram&) = delete;

  // The program's X window once it is shown (empty when none shows within a minute); the window manager
  // places it.
  const std::string& window()
  {
    if (windowId.empty() && pid > 0)
      windowId = outputOf("timeout 60 xdotool search --sync --onlyvisible --pid " + std::to_string(pid) +
                          " 2>/dev/null | head -n 1");
    return windowId;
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

  // A left click at a window point ("x,y" or "x y", pixels from the drawing area's top left).
  void click(std::string point)
  {
    std::replace(point.begin(), point.end(), ',', ' ');
    xdotool("mousemove --window " + window() + " " + point + " click 1");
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
  void xdotool(const std::string& arguments)
  {
    std::system(("xdotool " + arguments + " > /dev/null 2>&1").c_str());
  }
  void wmctrl(const std::string& arguments)
  {
    std::system(("wmctrl -i -r " + window() + " " + arguments + " > /dev/null 2>&1").c_str());
  }
  // What the window shows now.
  bool capture(Picture& picture, const std::string& path)
  {
    std::filesystem::remove(path);
    return std::system(("import -window " + window() + " '" + path + "' > /dev/null 2>&1").c_str()) == 0 &&
           readPicture(path, picture);
  }

  // Closes the window as the window system asks a program to quit and waits for the program's end;
  // false when it has not ended within two minutes.
  bool close()
  {
    if (pid <= 0)
      return true;
    kill(pid, SIGTERM);
    for (int wait = 0; wait < 1200; ++wait)
    {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid)
      {
        pid = 0;
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
      }
      pause(100);
    }
    return false;
  }

  bool started() const { return pid > 0; }
  int exitStatus = -1;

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

  pid_t pid = 0;
  std::string windowId;
  Display* connection = nullptr;
};

// Waits until the log holds the text; false after a minute without it.
bool waitForLog(const std::string& log, const std::string& text)
{
  for (int wait = 0; wait < 600; ++wait)
  {
    if (readText(log).find(text) != std::string::npos)
      return true;
    pause(100);
  }
  return false;
}

// Waits until the window's size differs from the one given (the window manager and the program have
// answered); the size it has then.
Geometry waitForNewSize(DesktopProgram& program, const Geometry& before)
{
  Geometry now = program.geometry();
  for (int wait = 0; wait < 30 && now.width == before.width && now.height == before.height; ++wait)
  {
    pause(100);
    now = program.geometry();
  }
  pause(1500);
  return program.geometry();
}

class DesktopWindow : public ProgramTest
{
protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    if (IsSkipped())
      return;
    if (!haveXvfb() || !OwnDisplay::haveWindowManager() || !haveCommand("xdotool") || !haveCommand("import"))
      GTEST_SKIP() << "no Xvfb, openbox, wmctrl, xdotool or import to run a desktop with";
    home = std::filesystem::temp_directory_path() /
           ("tarvel-desktop-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(home);
  }
  void TearDown() override
  {
    if (!home.empty())
      std::filesystem::remove_all(home);
  }

  std::string logOf(const std::string& name) const { return picturesDir() + "/" + name + ".log"; }
  std::string pictureOf(const std::string& name) const { return picturesDir() + "/" + name + ".png"; }

  // The battle's map as the window shows it: pictures are taken until the French units' marks are found
  // (their tint pulses).
  MapOnScreen mapShown(DesktopProgram& program, const std::string& name, Picture& picture)
  {
    MapOnScreen map;
    for (int attempt = 0; attempt < 40 && !map.found; ++attempt)
    {
      if (program.capture(picture, pictureOf(name)))
        map = findMap(picture);
      if (!map.found)
        pause(150);
    }
    return map;
  }

  // The window as the program draws it at its size: the picture has the window's size and the battle
  // screen's Menu button stands by the window's top right corner, where a window of that size has it.
  void expectDrawnWhole(DesktopProgram& program, const Geometry& window, const std::string& name)
  {
    Picture picture;
    ASSERT_TRUE(program.capture(picture, pictureOf(name)));
    EXPECT_EQ(picture.width, window.width) << name;
    EXPECT_EQ(picture.height, window.height) << name;
    const std::array<int, 2> menu = menuButtonAt(picture.width, picture.height);
    EXPECT_TRUE(isButtonBlue(picture.at(menu[0], menu[1])))
        << "no Menu button at " << menu[0] << "," << menu[1] << " in " << pictureOf(name);
  }

  std::filesystem::path home;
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
  ASSERT_TRUE(program.started());
  ASSERT_FALSE(program.window().empty()) << readText(logOf(name));
  ASSERT_TRUE(waitForLog(logOf(name), "the start menu's first frame")) << readText(logOf(name));
  pause(1000);
  const Geometry opened = program.geometry();
  ASSERT_EQ(opened.width, 1024) << opened;
  ASSERT_EQ(opened.height, 768) << opened;
  for (const char* button : {kStartMenuNewGame, kNewGameFrance, kNewGameEasy, kNewGamePlay})
  {
    program.click(button);
    pause(1000);
  }
  ASSERT_TRUE(waitForLog(logOf(name), "Starting game: data/scenarios/pack-skirmishes/ridge/state.json"))
      << readText(logOf(name));
  pause(3000);
  program.click(kObjectivesContinue);
  pause(1000);

  program.doubleClickTitleBar();
  const Geometry maximised = waitForNewSize(program, opened);
  ASSERT_EQ(maximised.width, 1280) << "the window manager could not maximise the window: " << maximised;
  ASSERT_GT(maximised.height, opened.height) << maximised;
  expectDrawnWhole(program, maximised, name + "-maximised");
  Picture picture;
  MapOnScreen map = mapShown(program, name + "-maximised-map", picture);
  ASSERT_TRUE(map.found) << "the French units' marks are not in " << pictureOf(name + "-maximised-map");
  program.click(map.point(kLineStart));
  pause(800);
  program.click(map.point(kLineForward));
  pause(1500);

  program.doubleClickTitleBar();
  const Geometry restored = waitForNewSize(program, maximised);
  ASSERT_EQ(restored.width, opened.width) << "the window did not get its place back: " << restored;
  program.dragFrameCorner(-224, -168);
  const Geometry dragged = waitForNewSize(program, restored);
  EXPECT_LT(dragged.width, restored.width - 150)
      << "the frame's corner did not resize the window: " << dragged;
  EXPECT_LT(dragged.height, restored.height - 100) << dragged;
  expectDrawnWhole(program, dragged, name + "-dragged");
  map = mapShown(program, name + "-dragged-map", picture);
  ASSERT_TRUE(map.found) << "the French units' marks are not in " << pictureOf(name + "-dragged-map");
  program.click(map.point(kHussarsStart));
  pause(800);
  program.click(map.point(kHussarsForward));
  pause(1500);

  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << readText(logOf(name));
  const std::filesystem::path autosave = libraryIn(home) / "savedgames" / "autosave.json";
  const std::vector<double> line = savedPosition(autosave, kLineEntity);
  EXPECT_TRUE(nearHex(line, kLineForward)) << "the battalion is at (" << (line.size() > 1 ? line[0] : -99)
                                           << ", " << (line.size() > 1 ? line[1] : -99) << ")\n"
                                           << readText(logOf(name));
  const std::vector<double> hussars = savedPosition(autosave, kHussarsEntity);
  EXPECT_TRUE(nearHex(hussars, kHussarsForward))
      << "the hussars are at (" << (hussars.size() > 1 ? hussars[0] : -99) << ", "
      << (hussars.size() > 1 ? hussars[1] : -99) << ")\n"
      << readText(logOf(name));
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
  ASSERT_TRUE(program.started());
  ASSERT_FALSE(program.window().empty()) << readText(logOf(name));
  ASSERT_TRUE(waitForLog(logOf(name), "the start menu's first frame")) << readText(logOf(name));
  pause(1000);
  const Geometry window = program.geometry();
  const Frame frame = program.frame();
  ASSERT_GT(frame.top, 0) << "the window manager drew no title bar";
  EXPECT_GE(window.x - frame.left, 0) << window;
  EXPECT_GE(window.y - frame.top, 0) << "the title bar is above the display: " << window;
  EXPECT_LE(window.x + window.width + frame.right, kWidth) << window;
  EXPECT_LE(window.y + window.height + frame.bottom, kHeight)
      << "the window's foot is below the display: " << window;

  // The start menu's Settings, then the settings' Window.
  const Placement at = Placement::inWindow(window.width, window.height);
  program.click(layoutPoint(at, kStartMenuSettings));
  pause(1000);
  program.click(at.point(344.0f, 170.0f));
  pause(1500);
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
  // Cancel, then the settings' Close.
  program.click(at.point(624.0f, 150.0f));
  pause(800);
  program.click(at.point(848.0f, 170.0f));
  pause(800);

  program.wmctrl("-b add,fullscreen");
  const Geometry full = waitForNewSize(program, window);
  EXPECT_EQ(full.x, 0) << full;
  EXPECT_EQ(full.y, 0) << full;
  ASSERT_EQ(full.width, kWidth) << "the window manager's full screen did not take the window: " << full;
  ASSERT_EQ(full.height, kHeight) << full;
  Picture picture;
  ASSERT_TRUE(program.capture(picture, pictureOf(name + "-full-screen")));
  ASSERT_EQ(picture.width, kWidth);
  const Placement fullAt = Placement::inWindow(kWidth, kHeight);
  int x = 0;
  int y = 0;
  std::sscanf(layoutPoint(fullAt, kStartMenuNewGame).c_str(), "%d,%d", &x, &y);
  EXPECT_TRUE(isButtonBlue(picture.at(x, y)))
      << "the start menu is not drawn over the whole display: " << pictureOf(name + "-full-screen");
  // Settings, Window: the full-screen box ticked (its tick dark on the box's paper), as it was not in
  // the window.
  program.click(layoutPoint(fullAt, kStartMenuSettings));
  pause(1000);
  program.click(fullAt.point(344.0f, 170.0f));
  pause(1500);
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

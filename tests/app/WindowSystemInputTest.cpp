// The program driven by the window system's own events, on a display of its own: pointer clicks and
// key presses made through the X test extension and a resize requested of the X server, as a window
// manager and a player's mouse and keyboard make them (xdotool, of scripts/setup-deps.sh). These reach
// the program above its scripted input: a window whose size the program did not choose itself, and a
// click arriving while a window is still opening. The program runs until its window is closed; what
// the player did is read back from the autosave it writes then. Needs Xvfb, xdotool and ImageMagick's
// import (the window's pictures), and a display.
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
namespace windowsystem
{

using namespace apptests;

bool haveCommand(const std::string& name)
{
  return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
}

// A command's standard output, its last line break taken off.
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

// The ridge's entities the checks move, and the hexes (map positions) they start on and ride or march
// to: the French hussars and the hex on the high ground (three and a half hex widths to the east), the
// line battalion and the open hex two hexes east of it, the supply wagon's hex (the row between theirs).
constexpr unsigned kHussarsEntity = 11;
constexpr std::array<double, 2> kHussarsStart{-0.5774, 3.0};
constexpr std::array<double, 2> kHussarsForward{2.8868, 3.0};
constexpr unsigned kLineEntity = 10;
constexpr std::array<double, 2> kLineStart{0.0, 0.0};
constexpr std::array<double, 2> kLineForward{2.3094, 0.0};
constexpr std::array<double, 2> kWagonHex{0.5774, 1.0};

// Where a picture of the battle draws the ridge's hexes: found from the marks of the French units that
// can still act (the tinted ground of their hexes), the topmost being the hussars' hex and the next the
// wagon's, so that any map position has its window point.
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

// The middles of the picture's areas of tinted ground (joined by their sides) of at least the size
// given, top first.
std::vector<std::array<double, 2>> tintedAreas(const Picture& picture, int least)
{
  std::vector<char> seen(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height),
                         0);
  std::vector<std::array<double, 2>> middles;
  const auto index = [&picture](int x, int y)
  {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
           static_cast<std::size_t>(x);
  };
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
  // The hussars' hex, the wagon's, and the line's and the battery's on the bottom row.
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

// Where the battle screen's Menu button shows in a window of the size given when the window is filled
// as the program fills a window of that size at its start: the design resolution of data/start.json
// nearest the window's shape, all of it shown and centred; the button stands 22 design points in from
// the design area's right edge and 6 down from its top (the point is well inside it).
std::array<int, 2> menuButtonAt(int width, int height)
{
  const Placement at = Placement::inWindow(width, height);
  const float scale = at.scale();
  const float left = (static_cast<float>(width) - at.designWidth * scale) / 2.0f;
  const float top = (static_cast<float>(height) - at.designHeight * scale) / 2.0f;
  return {static_cast<int>(std::lround(left + (at.designWidth - 42.0f) * scale)),
          static_cast<int>(std::lround(top + 18.0f * scale))};
}

bool nearHex(const std::vector<double>& position, const std::array<double, 2>& hex)
{
  return position.size() >= 2 && std::hypot(position[0] - hex[0], position[1] - hex[1]) < 0.05;
}

// The program on the display in a home of its own, running until its window closes.
class RunningProgram
{
public:
  RunningProgram(const std::filesystem::path& home, const std::string& arguments, const std::string& log)
  {
    const std::filesystem::path library = libraryIn(home);
    std::filesystem::create_directories(library);
    if (!std::filesystem::exists(library / "config.json"))
      std::ofstream(library / "config.json") << kWindowSettings;
    const std::string command = "exec env HOME='" + home.string() + "' XDG_DATA_HOME='" +
                                (home / "share").string() + "' BUNDLE_DIR='" TARVEL_BUNDLE_DIR "/' " +
                                "ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 '" +
                                TARVEL_PROGRAM "' " + arguments + " > '" + log + "' 2>&1";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
      pid = 0;
  }
  ~RunningProgram()
  {
    if (pid > 0 && !close())
      kill(pid, SIGKILL);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // The program's X window, once it is shown (empty when none shows within a minute).
  // Without a window manager the window stays where it opened: it is put at the display's top left,
  // so that it stays on the display (and in its pictures) when it grows.
  const std::string& window()
  {
    if (windowId.empty() && pid > 0)
    {
      windowId = outputOf("timeout 60 xdotool search --sync --onlyvisible --pid " + std::to_string(pid) +
                          " 2>/dev/null | head -n 1");
      if (!windowId.empty())
        xdotool("windowmove " + windowId + " 0 0");
    }
    return windowId;
  }

  // Closes the window as the window system asks a program to quit, and waits for the program's end;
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

  // Pointer and keys through the X test extension, at window points (pixels from the window's top left).
  // A point is "x,y" or "x y".
  void click(std::string point)
  {
    std::replace(point.begin(), point.end(), ',', ' ');
    xdotool("mousemove --window " + window() + " " + point + " click 1");
  }
  void xdotool(const std::string& arguments)
  {
    std::system(("xdotool " + arguments + " > /dev/null 2>&1").c_str());
  }
  // What the window shows now.
  bool capture(Picture& picture, const std::string& path)
  {
    std::filesystem::remove(path);
    return std::system(("import -window " + window() + " '" + path + "' > /dev/null 2>&1").c_str()) == 0 &&
           readPicture(path, picture);
  }

  bool started() const { return pid > 0; }
  int exitStatus = -1;

private:
  pid_t pid = 0;
  std::string windowId;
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

class WindowSystemInput : public ProgramTest
{
protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    if (IsSkipped())
      return;
    if (!haveXvfb() || !haveCommand("xdotool") || !haveCommand("import"))
      GTEST_SKIP() << "no Xvfb, xdotool or import to drive the program's window with";
    home = std::filesystem::temp_directory_path() /
           ("tarvel-window-system-" + std::to_string(getpid()) + "-" +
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
  std::filesystem::path autosave() const { return libraryIn(home) / "savedgames" / "autosave.json"; }

  // The battle's map as the window shows it: pictures are taken until the marks of the French units
  // are found (their tint pulses).
  MapOnScreen mapShown(RunningProgram& program, const std::string& name, Picture& picture)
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

  // The ridge's battle in a window the program opened, once its first frame is drawn and its objectives
  // have been closed by a click.
  void openRidge(RunningProgram& program, const std::string& name)
  {
    ASSERT_TRUE(program.started());
    ASSERT_FALSE(program.window().empty()) << readText(logOf(name));
    ASSERT_TRUE(waitForLog(logOf(name), "the battle's first frame")) << readText(logOf(name));
    pause(1500);
    program.click(kObjectivesContinue);
  }

  // The autosave written on close has the hussars on the hex they rode to.
  void expectHussarsForward(const std::string& name)
  {
    const std::vector<double> hussars = savedPosition(autosave(), kHussarsEntity);
    EXPECT_TRUE(nearHex(hussars, kHussarsForward))
        << "the hussars are at (" << (hussars.size() > 1 ? hussars[0] : -99) << ", "
        << (hussars.size() > 1 ? hussars[1] : -99) << ")\n"
        << readText(logOf(name));
  }

  // The hussars ride to the high ground by two clicks where the window shows them and that hex.
  void rideForward(RunningProgram& program, const MapOnScreen& map)
  {
    program.click(map.point(kHussarsStart));
    pause(800);
    program.click(map.point(kHussarsForward));
    pause(1500);
  }

  std::filesystem::path home;
};

// A window resized by the window system in the middle of a battle (a 1024 x 768 window made 1280 x 720,
// then 1000 x 600, as by dragging its edge): at each size the battle screen fills the window as a window
// of that size is filled at the start (its top bar's Menu button where the design resolution chosen for
// that shape puts it, by the window's right edge), and a click on the hussars where they are now drawn
// selects them, and a click on the hex they may ride to moves them there.
TEST_F(WindowSystemInput, AfterTheWindowSystemResizesTheWindowMapClicksLandWhereThePlayerPoints)
{
  OwnDisplay display(1280, 800);
  ASSERT_TRUE(display.running());
  const std::string name = "window-system-resized-in-battle";
  RunningProgram program(home, kRidge + "--die 12345", logOf(name));
  openRidge(program, name);
  if (HasFatalFailure())
    return;
  pause(1000);
  Picture picture;
  for (const auto [width, height] : {std::array<int, 2>{1280, 720}, std::array<int, 2>{1000, 600}})
  {
    program.xdotool("windowsize " + program.window() + " " + std::to_string(width) + " " +
                    std::to_string(height));
    pause(1500);
    const std::string shown = name + "-" + std::to_string(width) + "x" + std::to_string(height);
    ASSERT_TRUE(program.capture(picture, pictureOf(shown)));
    ASSERT_EQ(picture.width, width) << "the window did not take the size the window system gave it";
    ASSERT_EQ(picture.height, height);
    const std::array<int, 2> menu = menuButtonAt(width, height);
    EXPECT_TRUE(isButtonBlue(picture.at(menu[0], menu[1])))
        << "no Menu button at " << menu[0] << "," << menu[1] << " in " << pictureOf(shown);
  }
  const MapOnScreen map = mapShown(program, name, picture);
  ASSERT_TRUE(map.found) << "the French units' marks are not in " << pictureOf(name);
  rideForward(program, map);
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << readText(logOf(name));
  expectHussarsForward(name);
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
  ASSERT_TRUE(program.started());
  ASSERT_FALSE(program.window().empty()) << readText(logOf(name));
  ASSERT_TRUE(waitForLog(logOf(name), "the start menu's first frame")) << readText(logOf(name));
  pause(1000);
  program.xdotool("windowsize " + program.window() + " 1000 600");
  pause(1500);
  const Placement at = Placement::inWindow(1000, 600);
  const auto layout = [&at](const char* point)
  {
    int x = 0;
    int y = 0;
    std::sscanf(point, "%d,%d", &x, &y);
    return at.point(static_cast<float>(x), 768.0f - static_cast<float>(y));
  };
  for (const char* button : {kStartMenuNewGame, kNewGameFrance, kNewGameEasy, kNewGamePlay})
  {
    program.click(layout(button));
    pause(1000);
  }
  ASSERT_TRUE(waitForLog(logOf(name), "Starting game: data/scenarios/pack-skirmishes/ridge/state.json"))
      << readText(logOf(name));
  pause(3000);
  program.click(layout(kObjectivesContinue));
  pause(1000);
  Picture picture;
  const MapOnScreen map = mapShown(program, name, picture);
  ASSERT_EQ(picture.width, 1000);
  ASSERT_TRUE(map.found) << "the French units' marks are not in " << pictureOf(name);
  rideForward(program, map);
  ASSERT_TRUE(program.close());
  expectHussarsForward(name);
}

// Escape pressed and, at once, a click on the French battery (1024 x 768, drawn one to one): the
// battle menu opens where the click was made, under it its "Leave battle" button; the click was made
// before the menu was on screen and is not the button's. The menu stays open over the running battle.
TEST_F(WindowSystemInput, AClickMadeAsEscapeOpensTheMenuDoesNotLeaveTheBattle)
{
  OwnDisplay display(1280, 800);
  ASSERT_TRUE(display.running());
  const std::string name = "window-system-escape-and-click";
  RunningProgram program(home, kRidge + "--die 12345", logOf(name));
  openRidge(program, name);
  if (HasFatalFailure())
    return;
  pause(1500);
  // The battery's hex, below its counter, where the menu's "Leave battle" (512, 556) will show.
  program.xdotool("mousemove --window " + program.window() + " 487 540");
  pause(300);
  program.xdotool("key Escape click 1");
  pause(2000);
  Picture picture;
  ASSERT_TRUE(program.capture(picture, pictureOf(name)));
  EXPECT_TRUE(isButtonBlue(picture.at(512, 556))) << "the battle menu is not open: " << pictureOf(name);
  EXPECT_FALSE(isButtonBlue(picture.at(362, 268))) << "the start menu shows: " << pictureOf(name);
  ASSERT_TRUE(program.close());
}

// A click on the selected unit's panel (the line battalion's "Smoothbore Musket", top right) is the
// panel's: the battalion stays selected, and the next click, on a hex it may march to, moves it there.
TEST_F(WindowSystemInput, AClickOnTheSelectedUnitsPanelLeavesTheSelection)
{
  OwnDisplay display(1280, 800);
  ASSERT_TRUE(display.running());
  const std::string name = "window-system-panel-click";
  RunningProgram program(home, kRidge + "--die 12345", logOf(name));
  openRidge(program, name);
  if (HasFatalFailure())
    return;
  pause(1500);
  // The battalion's hex (beside the battery's), its weapon in the panel, and the open hex two hexes east.
  program.click("387,515");
  pause(1000);
  program.click("884,226");
  pause(1000);
  Picture picture;
  program.capture(picture, pictureOf(name));
  program.click("587,515");
  pause(1500);
  ASSERT_TRUE(program.close());
  const std::vector<double> line = savedPosition(autosave(), kLineEntity);
  EXPECT_TRUE(nearHex(line, kLineForward)) << "the battalion is at (" << (line.size() > 1 ? line[0] : -99)
                                           << ", " << (line.size() > 1 ? line[1] : -99) << ")\n"
                                           << readText(logOf(name));
}

// The map zoomed in (the wheel turned up over the map, right of the battalion) until the light woods the
// selected line battalion may march to lie partly under the terrain panel, which hides them: a click on
// the panel there is the panel's. No order is given, the battalion stays where it stood and stays selected
// (its panel still shows, top right); a click on the event log's frame, beside its lines, neither folds the
// log nor reaches the map.
TEST_F(WindowSystemInput, AClickOnTheTerrainPanelOverAHexGivesNoOrder)
{
  OwnDisplay display(1280, 800);
  ASSERT_TRUE(display.running());
  const std::string name = "window-system-terrain-panel-click";
  RunningProgram program(home, kRidge + "--die 12345", logOf(name));
  openRidge(program, name);
  if (HasFatalFailure())
    return;
  pause(1500);
  program.click("387,515");
  pause(1000);
  for (int notch = 0; notch < 15; ++notch)
  {
    program.xdotool("mousemove --window " + program.window() + " 540 455 click 4");
    pause(200);
  }
  pause(1000);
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
  program.click("200,445");
  pause(1500);
  // The event log's frame, below its last line.
  program.click("128,330");
  pause(1500);
  Picture after;
  ASSERT_TRUE(program.capture(after, pictureOf(name)));
  // The selected unit's panel and the event log's lines are as they were.
  EXPECT_LT(changedPixels(before, after, 776, 74, 1016, 270, 30), 200)
      << "the battalion's panel went: " << pictureOf(name);
  EXPECT_LT(changedPixels(before, after, 8, 146, 248, 330, 30), 200)
      << "the event log changed: " << pictureOf(name);
  ASSERT_TRUE(program.close());
  EXPECT_EQ(readText(logOf(name)).find("Dispatched an order"), std::string::npos) << readText(logOf(name));
  const std::vector<double> line = savedPosition(autosave(), kLineEntity);
  EXPECT_TRUE(nearHex(line, kLineStart)) << "the battalion is at (" << (line.size() > 1 ? line[0] : -99)
                                         << ", " << (line.size() > 1 ? line[1] : -99) << ")";
}

} // namespace windowsystem
} // namespace

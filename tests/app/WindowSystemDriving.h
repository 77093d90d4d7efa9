// What the checks that drive the program through the window system's own events share (pointer and keys
// made by xdotool, pictures taken by ImageMagick's import): the running program and its X window, the
// ridge's map found in a picture of the battle, and the fixture that gives each check a home of its own.
// The X library's headers stay out of this file: their names (None, Status, Success...) are macros that
// would reach every check built with it.
#pragma once

#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace apptests::driving
{

inline bool haveCommand(const std::string& name)
{
  return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
}

// A command's standard output, its last line break taken off.
inline std::string outputOf(const std::string& command)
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

inline void pause(int milliseconds)
{
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Waits until the log holds the text; false after a minute without it.
inline bool waitForLog(const std::string& log, const std::string& text)
{
  for (int wait = 0; wait < 600; ++wait)
  {
    if (readText(log).find(text) != std::string::npos)
      return true;
    pause(100);
  }
  return false;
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

inline bool nearHex(const std::vector<double>& position, const std::array<double, 2>& hex)
{
  return position.size() >= 2 && std::hypot(position[0] - hex[0], position[1] - hex[1]) < 0.05;
}

// A saved position as a message shows it, "(x, y)" (-99 for a position that was not found).
inline std::string shownPosition(const std::vector<double>& position)
{
  std::ostringstream text;
  text << "(" << (position.size() > 1 ? position[0] : -99) << ", "
       << (position.size() > 1 ? position[1] : -99) << ")";
  return text.str();
}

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
inline std::vector<std::array<double, 2>> tintedAreas(const Picture& picture, int least)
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

inline MapOnScreen findMap(const Picture& picture)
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
inline std::array<int, 2> menuButtonAt(int width, int height)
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
inline std::string layoutPoint(const Placement& at, const char* point)
{
  int x = 0;
  int y = 0;
  std::sscanf(point, "%d,%d", &x, &y);
  return at.point(static_cast<float>(x), 768.0f - static_cast<float>(y));
}

// The program on the display in a home of its own, running until its window closes. A home without
// settings gets the settings given. On a bare display (no window manager) the window stays where it
// opened: it is put at the display's top left once shown, so that it stays on the display (and in its
// pictures) when it grows; a window manager places it itself.
class RunningProgram
{
public:
  RunningProgram(const std::filesystem::path& home, const std::string& arguments, const std::string& log,
                 const std::string& settings = kWindowSettings,
                 OwnDisplay::Desktop desktop = OwnDisplay::Desktop::Bare)
      : placeAtTopLeft(desktop == OwnDisplay::Desktop::Bare)
  {
    const std::filesystem::path library = libraryIn(home);
    std::filesystem::create_directories(library);
    if (!std::filesystem::exists(library / "config.json"))
      std::ofstream(library / "config.json") << settings;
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
  const std::string& window()
  {
    if (windowId.empty() && pid > 0)
    {
      windowId = outputOf("timeout 60 xdotool search --sync --onlyvisible --pid " + std::to_string(pid) +
                          " 2>/dev/null | head -n 1");
      if (!windowId.empty() && placeAtTopLeft)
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

  // Pointer and keys through the X test extension, at window points (pixels from the window's drawing
  // area's top left). A point is "x,y" or "x y".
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
  bool placeAtTopLeft;
  pid_t pid = 0;
  std::string windowId;
};

// A check that runs the program on a display of its own and drives it through the window system: skipped
// without Xvfb, xdotool or import; each check has an empty home of its own, taken away after it.
class WindowSystemTest : public ProgramTest
{
protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    if (IsSkipped())
      return;
    if (!haveXvfb() || !haveCommand("xdotool") || !haveCommand("import"))
      GTEST_SKIP() << "no Xvfb, xdotool or import to drive the program's window with";
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    home = std::filesystem::temp_directory_path() / ("tarvel-" + std::string(test->test_suite_name()) + "-" +
                                                     std::to_string(getpid()) + "-" + test->name());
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

  // The program's window shown and the log's line of the first frame of what it opens with written.
  void waitUntilShown(RunningProgram& program, const std::string& name, const std::string& firstFrame)
  {
    ASSERT_TRUE(program.started());
    ASSERT_FALSE(program.window().empty()) << readText(logOf(name));
    ASSERT_TRUE(waitForLog(logOf(name), firstFrame)) << readText(logOf(name));
  }

  // A new game of the ridge started from the start menu by clicks (New game, France, the easy computer,
  // Play), and the objectives that greet the battle closed by a click; the placement gives where the
  // window shows the menus' points.
  void startRidgeFromMenu(RunningProgram& program, const std::string& name, const Placement& at)
  {
    for (const char* button : {kStartMenuNewGame, kNewGameFrance, kNewGameEasy, kNewGamePlay})
    {
      program.click(layoutPoint(at, button));
      pause(1000);
    }
    ASSERT_TRUE(waitForLog(logOf(name), "Starting game: data/scenarios/pack-skirmishes/ridge/state.json"))
        << readText(logOf(name));
    pause(3000);
    program.click(layoutPoint(at, kObjectivesContinue));
    pause(1000);
  }

  // A unit sent from one hex to another by two clicks where the window shows the map's hexes: one that
  // selects it, one that gives the order.
  static void orderByClicks(RunningProgram& program, const MapOnScreen& map,
                            const std::array<double, 2>& from, const std::array<double, 2>& to)
  {
    program.click(map.point(from));
    pause(800);
    program.click(map.point(to));
    pause(1500);
  }

  // The autosave written on close has the entity on the hex given; the run's log is shown when not.
  void expectSavedOn(unsigned entity, const std::array<double, 2>& hex, const std::string& who,
                     const std::string& name)
  {
    const std::vector<double> position = savedPosition(autosave(), entity);
    EXPECT_TRUE(nearHex(position, hex)) << who << " at " << shownPosition(position) << "\n"
                                        << readText(logOf(name));
  }

  std::filesystem::path home;
};

} // namespace apptests::driving

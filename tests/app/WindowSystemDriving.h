// What the checks that drive the program through the window system's own events share (pointer and keys
// made by xdotool, pictures taken by ImageMagick's import): the running program and its X window, the
// ridge's map found in a picture of the battle, and the fixture that gives each check a home of its own.
// The X library's headers stay out of this file: their names (None, Status, Success...) are macros that
// would reach every check built with it.
#pragma once

#include "tests/app/ProgramRun.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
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
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace apptests::driving
{

// A command's standard output, its last line break taken off; the command runs under the rig's limit
// (see runTool).
inline std::string outputOf(const std::string& command)
{
  std::string text;
  if (FILE* out = popen(limited(command).c_str(), "r"))
  {
    std::array<char, 256> chunk{};
    while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), out) != nullptr)
      text += chunk.data();
    if (stoppedAtLimit(pclose(out)))
      ADD_FAILURE() << "the tool did not end within " << kRigLimit.count()
                    << " s and was stopped: " << command;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

inline void pause(int milliseconds)
{
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The colour of the selected unit's panel on the battle screen.
constexpr std::array<int, 4> kUnitPanelColour{34, 44, 62, 255};

// How many times the log holds the text.
inline int countInLog(const std::string& log, const std::string& text)
{
  const std::string all = readText(log);
  int found = 0;
  for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
    ++found;
  return found;
}

// Waits until the log holds the text at least the number of times given; false when it does not within
// the rig's limit (the program may run on a machine whose every core is busy).
inline bool waitForLog(const std::string& log, const std::string& text, int times = 1)
{
  const auto deadline = std::chrono::steady_clock::now() + kRigLimit;
  while (countInLog(log, text) < times)
  {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    pause(100);
  }
  return true;
}

// The ridge's entities the checks move, and the hexes (map positions) they start on and ride or march
// to: the French hussars and the high ground's west hex (two and a half hex widths to the east), the
// line battalion and the open hex two hexes east of it, the supply wagon's hex (the row between theirs).
constexpr unsigned kHussarsEntity = 11;
constexpr std::array<double, 2> kHussarsStart{-0.5774, 3.0};
constexpr std::array<double, 2> kHussarsForward{1.7321, 3.0};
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

  // Where a French unit's counter (its blue ring) shows by the map position, the middle of the blue
  // around it, when one shows there (above the hex's middle on a hill); empty when none does.
  std::vector<double> counterNear(const Picture& picture, const std::array<double, 2>& at) const
  {
    const double x = originX + at[0] * pixelsPerX;
    const double y = originY - at[1] * pixelsPerY;
    double sumX = 0.0;
    double sumY = 0.0;
    int blue = 0;
    for (int py = std::max(0, static_cast<int>(y - 0.5 * pixelsPerY));
         py <= std::min(picture.height - 1, static_cast<int>(y + 0.3 * pixelsPerY)); ++py)
      for (int px = std::max(0, static_cast<int>(x - 0.5 * pixelsPerY));
           px <= std::min(picture.width - 1, static_cast<int>(x + 0.5 * pixelsPerY)); ++px)
        if (isButtonBlue(picture.at(px, py)))
        {
          sumX += px;
          sumY += py;
          ++blue;
        }
    if (blue < 0.02 * pixelsPerY * pixelsPerY || std::abs(sumX / blue - x) > 0.3 * pixelsPerX)
      return {};
    return {sumX / blue, sumY / blue};
  }

  std::string point(const std::array<double, 2>& at) const
  {
    return std::to_string(static_cast<int>(std::lround(originX + at[0] * pixelsPerX))) + " " +
           std::to_string(static_cast<int>(std::lround(originY - at[1] * pixelsPerY)));
  }
};

// The middles of the picture's areas of pixels whose colours the test takes (joined by their sides) of at
// least the size given, top first.
template <class Takes>
std::vector<std::array<double, 2>> areasOf(const Picture& picture, int least, const Takes& takes)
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
      if (seen[index(x, y)] != 0 || !takes(picture.at(x, y)))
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
              !takes(picture.at(nx, ny)))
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

// The middles of the picture's areas of tinted ground (the marks of the units that can still act) of at
// least the size given, top first.
inline std::vector<std::array<double, 2>> tintedAreas(const Picture& picture, int least)
{
  return areasOf(picture, least, isTintedGround);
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

// How long a check waits for what the screen should show, and for the frames the program draws: the
// rig's one limit.
constexpr std::chrono::seconds kScreenLimit = kRigLimit;

// The frames the program draws into an X window, as the X server sees them: each frame shown draws the
// window's contents anew, which the server's Damage extension reports. The X libraries are opened at run
// time (their headers' macros stay out of the checks; the Damage library has no headers installed).
class DrawnFrames
{
public:
  explicit DrawnFrames(const std::string& window)
  {
    x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    damage = dlopen("libXdamage.so.1", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr || damage == nullptr || window.empty())
      return;
    openDisplay = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    closeDisplay = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
    pending = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XPending"));
    nextEvent = reinterpret_cast<int (*)(void*, Event*)>(dlsym(x11, "XNextEvent"));
    connectionNumber = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XConnectionNumber"));
    sync = reinterpret_cast<int (*)(void*, int)>(dlsym(x11, "XSync"));
    queryExtension = reinterpret_cast<int (*)(void*, int*, int*)>(dlsym(damage, "XDamageQueryExtension"));
    create = reinterpret_cast<unsigned long (*)(void*, unsigned long, int)>(dlsym(damage, "XDamageCreate"));
    if (openDisplay == nullptr || closeDisplay == nullptr || pending == nullptr || nextEvent == nullptr ||
        connectionNumber == nullptr || sync == nullptr || queryExtension == nullptr || create == nullptr)
      return;
    display = openDisplay(nullptr);
    // The window, and with it the damage watched on it, goes when the program ends: the errors the server
    // then reports are answered by the calls' own results, where the library's own handler would end the
    // check's process.
    using ErrorHandler = int (*)(void*, void*);
    const auto setErrorHandler =
        reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(dlsym(x11, "XSetErrorHandler"));
    if (display == nullptr || setErrorHandler == nullptr)
      return;
    setErrorHandler([](void*, void*) { return 0; });
    int errorBase = 0;
    if (display == nullptr || queryExtension(display, &eventBase, &errorBase) == 0)
      return;
    // One report for each drawing operation on the window, whatever its damage held before. (A report
    // only when the damage goes from empty to not empty, with the damage emptied before each wait, loses
    // a frame for good when its report arrives between the emptying and the wait: the damage is then
    // never empty again, and the wait counts nothing however many frames follow.)
    constexpr int kReportRawRectangles = 0;
    handle = create(display, std::strtoul(window.c_str(), nullptr, 10), kReportRawRectangles);
    sync(display, 0);
  }
  ~DrawnFrames()
  {
    // The damage watched goes with the connection.
    if (display != nullptr)
      closeDisplay(display);
    if (damage != nullptr)
      dlclose(damage);
    if (x11 != nullptr)
      dlclose(x11);
  }
  DrawnFrames(const DrawnFrames&) = delete;
  DrawnFrames& operator=(const DrawnFrames&) = delete;

  bool available() const { return handle != 0; }

  // Waits until the program has drawn the window anew the number of times given, each after the one
  // before and all after this call, up to the limit, asking between reports whether to give up (the
  // program has ended, say); the number of frames drawn meanwhile, which falls short of the count when
  // the wait ran out or was given up.
  int waitFor(int count, std::chrono::seconds limit, const std::function<bool()>& giveUp)
  {
    if (!available())
      return 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // What was drawn before now is forgotten: the reports counted are of frames drawn after it.
    sync(display, 0);
    while (pending(display) > 0)
    {
      Event event{};
      nextEvent(display, &event);
    }
    for (int drawn = 0; drawn < count; ++drawn)
      if (!waitForReport(deadline, giveUp))
        return drawn;
    return count;
  }

private:
  // An X event: its type first, then the rest of the largest event's bytes; a damage report as the
  // Damage library lays it out.
  union Event
  {
    int type;
    struct
    {
      int type;
      unsigned long serial;
      int sendEvent;
      void* display;
      unsigned long drawable;
      unsigned long damage;
      int level;
      int more;
    } damage;
    long pad[24];
  };

  // Waits for the last report of one drawing operation (a frame shown is one: its picture put on the
  // window whole).
  bool waitForReport(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& giveUp)
  {
    while (std::chrono::steady_clock::now() < deadline && !giveUp())
    {
      while (pending(display) > 0)
      {
        Event event{};
        nextEvent(display, &event);
        if (event.type == eventBase && event.damage.more == 0)
          return true;
      }
      pollfd ready{connectionNumber(display), POLLIN, 0};
      poll(&ready, 1, 100);
    }
    return false;
  }

  void* x11 = nullptr;
  void* damage = nullptr;
  void* display = nullptr;
  unsigned long handle = 0;
  int eventBase = 0;
  void* (*openDisplay)(const char*) = nullptr;
  int (*closeDisplay)(void*) = nullptr;
  int (*pending)(void*) = nullptr;
  int (*nextEvent)(void*, Event*) = nullptr;
  int (*connectionNumber)(void*) = nullptr;
  int (*sync)(void*, int) = nullptr;
  int (*queryExtension)(void*, int*, int*) = nullptr;
  unsigned long (*create)(void*, unsigned long, int) = nullptr;
};

// The program on the display in a home of its own, running until its window closes. A home without
// settings gets the settings given. On a bare display (no window manager) the window stays where it
// opened: it is put at the display's top left once shown, so that it stays on the display (and in its
// pictures) when it grows; a window manager places it itself.
class RunningProgram
{
public:
  RunningProgram(const std::filesystem::path& home, const std::string& arguments, const std::string& log,
                 const std::string& settings = kWindowSettings,
                 OwnDisplay::Desktop desktop = OwnDisplay::Desktop::Bare,
                 const std::string& bundle = TARVEL_BUNDLE_DIR)
      : placeAtTopLeft(desktop == OwnDisplay::Desktop::Bare), logPath(log)
  {
    const std::filesystem::path library = libraryIn(home);
    std::filesystem::create_directories(library);
    if (!std::filesystem::exists(library / "config.json"))
      std::ofstream(library / "config.json") << settings;
    const std::string command = "exec env HOME='" + home.string() + "' XDG_DATA_HOME='" +
                                (home / "share").string() + "' BUNDLE_DIR='" + bundle + "/' " +
                                "ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 '" +
                                TARVEL_PROGRAM "' " + arguments + " > '" + log + "' 2>&1";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    spawned = posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
    if (!spawned)
      pid = 0;
  }
  ~RunningProgram()
  {
    if (pid > 0 && !close())
    {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // The program's X window, once it is shown; empty when none shows within the rig's limit or the program
  // ends first (windowFailure() says which), and from then on.
  const std::string& window()
  {
    if (!windowId.empty() || windowSought)
      return windowId;
    windowSought = true;
    const auto deadline = std::chrono::steady_clock::now() + kRigLimit;
    while (pid > 0)
    {
      windowId =
          outputOf("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null | head -n 1");
      if (!windowId.empty())
        break;
      if (ended())
      {
        windowProblem =
            "the program ended (exit status " + std::to_string(exitStatus) + ") before its window showed";
        return windowId;
      }
      if (std::chrono::steady_clock::now() >= deadline)
      {
        windowProblem =
            "the program's window did not show within " + std::to_string(kRigLimit.count()) + " s";
        return windowId;
      }
      pause(200);
    }
    if (windowId.empty())
      windowProblem = "the program did not start";
    else if (placeAtTopLeft)
      xdotool("windowmove " + windowId + " 0 0");
    return windowId;
  }
  // Why window() found no window (empty while it has one or has not looked).
  const std::string& windowFailure() const { return windowProblem; }

  // Closes the window as the window system asks a program to quit, and waits for the program's end;
  // false when it has not ended within the rig's limit.
  bool close()
  {
    if (pid <= 0)
      return true;
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kRigLimit;
    while (!ended())
    {
      if (std::chrono::steady_clock::now() >= deadline)
        return false;
      pause(100);
    }
    return true;
  }

  // Pointer and keys through the X test extension, at window points (pixels from the window's drawing
  // area's top left). A point is "x,y" or "x y".
  void click(std::string point)
  {
    std::replace(point.begin(), point.end(), ',', ' ');
    if (!endedWhile("clicked at " + point))
      xdotool("mousemove --window " + window() + " " + point + " click 1");
  }
  // Runs xdotool with the arguments (see runBeside); false when it failed, or the program has ended.
  bool xdotool(const std::string& arguments)
  {
    return runBeside("xdotool " + arguments, "drove it with xdotool") == 0;
  }
  // What the window shows now; false when no picture could be taken, or the program has ended.
  bool capture(Picture& picture, const std::string& path)
  {
    std::filesystem::remove(path);
    return runBeside("import -window " + window() + " '" + path + "'", "took a picture of its window") == 0 &&
           readPicture(path, picture);
  }

  // Runs an outside tool's command line on the program's window (its output thrown away) under the rig's
  // limit (see runTool), watching the program meanwhile: a tool that works on the window of a program
  // that has ended may wait for it with no end, so the tool is stopped at once when the program ends,
  // and the check fails, saying what it did. The tool's exit status; -1 when it did not exit.
  int runBeside(const std::string& command, const std::string& doing)
  {
    if (endedWhile(doing))
      return -1;
    const std::string limit = std::to_string(kRigLimit.count());
    const std::string line = command + " > /dev/null 2>&1";
    // timeout leads a process group of its own, the tool in it.
    const char* argv[] = {"timeout", "-k", "10", limit.c_str(), "/bin/sh", "-c", line.c_str(), nullptr};
    pid_t tool = 0;
    if (posix_spawnp(&tool, "timeout", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    {
      ADD_FAILURE() << "the tool could not be started: " << command;
      return -1;
    }
    for (;;)
    {
      int status = 0;
      if (waitpid(tool, &status, WNOHANG) == tool)
      {
        if (stoppedAtLimit(status))
          ADD_FAILURE() << "the tool did not end within " << limit << " s and was stopped: " << command;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (ended())
      {
        kill(-tool, SIGKILL);
        kill(tool, SIGKILL);
        waitpid(tool, nullptr, 0);
        endedWhile(doing + " (" + command + ")");
        return -1;
      }
      pause(20);
    }
  }

  // Waits until the program has drawn its window anew the number of times given after this call (see
  // DrawnFrames), up to the limit (the rig's one). The program draws a frame at every refresh of its
  // display while its window shows, whether or not anything on it changes: frames that do not come are a
  // program whose frame loop has stopped (hung, or stopped by a signal), and the check fails, saying so.
  // A program that ends meanwhile fails the check at once, saying that. False in both cases.
  bool drawsFrames(int count, std::chrono::seconds limit = kScreenLimit)
  {
    const std::string doing = "waited for it to draw " + std::to_string(count) + " frames";
    if (endedWhile(doing))
      return false;
    // A watch of its own for each wait: the display may forget a watch kept from an earlier wait (a window
    // manager's full screen, say, reframes the window), and then report no frame at all.
    frames.reset();
    if (!window().empty())
      frames = std::make_unique<DrawnFrames>(window());
    if (!frames || !frames->available())
    {
      if (!endedWhile(doing))
        ADD_FAILURE() << "the frames the program draws cannot be counted: "
                      << (window().empty() ? windowFailure() : "the display reports no drawing (X Damage)");
      return false;
    }
    const int drawn = frames->waitFor(count, limit, [this] { return ended(); });
    if (drawn == count)
      return true;
    if (!endedWhile(doing))
      ADD_FAILURE() << "the program drew " << drawn << " of the " << count << " frames waited for within "
                    << limit.count()
                    << " s, though it draws one at every refresh while it runs: its frame loop has stopped; "
                       "its log: "
                    << logPath;
    return false;
  }

  // Takes pictures of the window (at the path) until one shows what the test asks for, up to the screen's
  // limit, then lets the program draw three frames more: what the picture shows has then been on screen
  // in the two frames before a click that follows, as a widget needs before it takes a touch. False when
  // no picture showed it in time, or the program ended or drew no more frames (either fails the check);
  // the last picture taken stays at the path.
  bool waitUntilShowing(Picture& picture, const std::string& path,
                        const std::function<bool(const Picture&)>& shows)
  {
    return waitUntilShowing(picture, path, shows,
                            [this](Picture& taken, const std::string& at) { return capture(taken, at); });
  }
  // The same, the pictures taken by the capture given (the whole display, say, with the frames a window
  // manager draws).
  using Capture = std::function<bool(Picture&, const std::string&)>;
  bool waitUntilShowing(Picture& picture, const std::string& path,
                        const std::function<bool(const Picture&)>& shows, const Capture& take)
  {
    const auto deadline = std::chrono::steady_clock::now() + kScreenLimit;
    while (!(take(picture, path) && shows(picture)))
    {
      if (endedWhile("waited for its window to show " + path) || std::chrono::steady_clock::now() >= deadline)
        return false;
      pause(100);
    }
    return drawsFrames(3);
  }

  // Waits until the program's log holds the text at least the number of times given; false when it does
  // not within the rig's limit, or the program ended without writing it (which fails the check).
  bool waitForLog(const std::string& text, int times = 1)
  {
    const auto deadline = std::chrono::steady_clock::now() + kRigLimit;
    while (countInLog(logPath, text) < times)
    {
      // The log is whole once the program has ended.
      if (ended() && countInLog(logPath, text) < times)
      {
        endedWhile("waited for the log's line \"" + text + "\"");
        return false;
      }
      if (std::chrono::steady_clock::now() >= deadline)
        return false;
      pause(100);
    }
    return true;
  }

  bool started() const { return spawned; }
  // The file the program's output goes to.
  const std::string& logFile() const { return logPath; }
  // Whether the program has ended (its exit status then kept).
  bool ended()
  {
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid)
    {
      pid = 0;
      exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      endedBySignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return pid <= 0;
  }
  int exitStatus = -1;

  // Whether the program has ended while the check still drives it, which fails the check, said once with
  // what the check did and where the program's log is.
  bool endedWhile(const std::string& doing)
  {
    if (!ended())
      return false;
    if (!endSaid)
    {
      endSaid = true;
      ADD_FAILURE() << "the program has ended ("
                    << (endedBySignal != 0 ? "signal " + std::to_string(endedBySignal)
                                           : "exit status " + std::to_string(exitStatus))
                    << ") while the check " << doing << "; its log: " << logPath;
    }
    return true;
  }

private:
  bool placeAtTopLeft;
  std::string logPath;
  pid_t pid = 0;
  bool spawned = false;
  std::string windowId;
  bool windowSought = false;
  std::string windowProblem;
  int endedBySignal = 0;
  bool endSaid = false;
  std::unique_ptr<DrawnFrames> frames;
};

// A check that runs the program on a display of its own and drives it through the window system: it
// cannot run without Xvfb, xdotool or import (see requireTool); each check has an empty home of its own,
// taken away after it.
class WindowSystemTest : public ProgramTest
{
protected:
  void SetUp() override
  {
    ProgramTest::SetUp();
    if (IsSkipped())
      return;
    if (!requireTool("Xvfb", "xvfb", "for a display of its own") ||
        !requireTool("xdotool", "xdotool", "to drive the program's window with the window system's events") ||
        !requireTool("import", "imagemagick", "to take pictures of the program's window") ||
        !requireDamageLibrary())
      return;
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

  // Without the Damage library no drawn frame is counted, and a click after a picture could come before
  // the button has been on screen for the frames a touch needs: the check fails under continuous
  // integration, naming the package, and skips elsewhere.
  static bool requireDamageLibrary()
  {
    void* library = dlopen("libXdamage.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr)
    {
      dlclose(library);
      return true;
    }
    return testsupport::requireOrSkip(false, "the library libXdamage.so.1 (package libxdamage1, installed by "
                                "scripts/setup-deps.sh) is missing; the check counts the frames drawn with it");
  }

  std::string logOf(const std::string& name) const { return picturesDir() + "/" + name + ".log"; }
  std::string pictureOf(const std::string& name) const { return picturesDir() + "/" + name + ".png"; }
  std::filesystem::path autosave() const { return libraryIn(home) / "savedgames" / "autosave.json"; }

  // Waits until the window shows what the check asks for (see RunningProgram::waitUntilShowing), the
  // picture kept under the name; the check fails, naming what it waited for and the picture, when the
  // window does not show it within the screen's limit.
  void awaitScreen(RunningProgram& program, const std::string& shot, const std::string& what,
                   const std::function<bool(const Picture&)>& shows, Picture& picture)
  {
    ASSERT_TRUE(program.waitUntilShowing(picture, pictureOf(shot), shows))
        << what
        << (program.ended() ? " did not show before the program ended"
                            : " did not show within " + std::to_string(kScreenLimit.count()) + " s")
        << ": " << pictureOf(shot);
  }

  // The battle's map as the window shows it, once the marks of the French units are found in a picture
  // (their tint pulses); not found when they do not show within the screen's limit.
  MapOnScreen mapShown(RunningProgram& program, const std::string& name, Picture& picture)
  {
    MapOnScreen map;
    program.waitUntilShowing(picture, pictureOf(name),
                             [&map](const Picture& shown)
                             {
                               map = findMap(shown);
                               return map.found;
                             });
    return map;
  }

  // The program's window shown and the log's line of the first frame of what it opens with written.
  void waitUntilShown(RunningProgram& program, const std::string& name, const std::string& firstFrame)
  {
    ASSERT_TRUE(program.started()) << "the program could not be started";
    ASSERT_FALSE(program.window().empty()) << program.windowFailure() << "\n" << readText(logOf(name));
    ASSERT_TRUE(program.waitForLog(firstFrame))
        << "no line \"" << firstFrame << "\" within " << kRigLimit.count() << " s\n"
        << readText(logOf(name));
  }

  // Whether a picture is of a window of the placement's size that shows a button (a point of a 1024 x 768
  // layout given as "x,y" from the top left) with its blue face.
  // The point may fall on the button's caption: its face is looked for there and a little to each side.
  static std::function<bool(const Picture&)> buttonShown(const Placement& at, const char* button)
  {
    int x = 0;
    int y = 0;
    std::sscanf(layoutPoint(at, button).c_str(), "%d,%d", &x, &y);
    const int aside = static_cast<int>(std::lround(36.0f * at.scale()));
    return [width = at.width, height = at.height, x, y, aside](const Picture& shown)
    {
      if (shown.width != width || shown.height != height)
        return false;
      for (const int dx : {0, -aside, aside})
        if (x + dx >= 0 && x + dx < width && isButtonBlue(shown.at(x + dx, y)))
          return true;
      return false;
    };
  }
  // The start menu, laid out for a window of the placement.
  static std::function<bool(const Picture&)> startMenuShown(const Placement& at)
  {
    return buttonShown(at, kStartMenuNewGame);
  }

  // The objectives that greet a battle, shown in a window of the placement given, closed by a click on
  // their Continue once they have been on screen; the battle's map is shown then.
  void closeObjectives(RunningProgram& program, const std::string& name, const Placement& at)
  {
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-objectives", "the objectives' Continue",
                                        buttonShown(at, kObjectivesContinue), picture));
    program.click(layoutPoint(at, kObjectivesContinue));
    ASSERT_TRUE(mapShown(program, name + "-objectives-closed", picture).found)
        << "the objectives did not close: " << pictureOf(name + "-objectives-closed");
  }

  // New game clicked once the start menu shows it, and its window shown with Play.
  void openNewGame(RunningProgram& program, const std::string& name, const Placement& at, Picture& picture)
  {
    ASSERT_NO_FATAL_FAILURE(
        awaitScreen(program, name + "-start-menu", "the start menu's New game", startMenuShown(at), picture));
    program.click(layoutPoint(at, kStartMenuNewGame));
    ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-new-game", "the new game's Play",
                                        buttonShown(at, kNewGamePlay), picture));
  }

  // A new game of the ridge started from the start menu by clicks (New game, France, the easy computer,
  // Play), each once the window shows it, and the objectives that greet the battle closed by a click; the
  // placement gives where the window shows the menus' points.
  void startRidgeFromMenu(RunningProgram& program, const std::string& name, const Placement& at)
  {
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(openNewGame(program, name, at, picture));
    // France is the side chosen when the window opens; the easy computer's box is ticked by its click.
    program.click(layoutPoint(at, kNewGameFrance));
    program.click(layoutPoint(at, kNewGameEasy));
    int easyX = 0;
    int easyY = 0;
    std::sscanf(layoutPoint(at, kNewGameEasy).c_str(), "%d,%d", &easyX, &easyY);
    ASSERT_NO_FATAL_FAILURE(awaitScreen(
        program, name + "-new-game-easy", "the easy computer's tick",
        [easyX, easyY](const Picture& shown)
        {
          const std::array<int, 4> c = shown.at(easyX, easyY);
          return c[0] + c[1] + c[2] < 300;
        },
        picture));
    program.click(layoutPoint(at, kNewGamePlay));
    ASSERT_TRUE(program.waitForLog("Starting game: data/scenarios/pack-skirmishes/ridge/state.json"))
        << readText(logOf(name));
    ASSERT_NO_FATAL_FAILURE(closeObjectives(program, name, at));
  }

  // Waits until the window shows the selected unit's panel.
  void awaitSelection(RunningProgram& program, const std::string& name)
  {
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(awaitScreen(
        program, name + "-selected", "the selected unit's panel",
        [](const Picture& shown) { return unitPanelShown(shown); }, picture));
  }

  // Whether the picture shows the selected unit's panel: at the top right of the design area, most of it
  // in the panel's own colour (its name, picture and weapons stand on it).
  static bool unitPanelShown(const Picture& picture)
  {
    const Placement at = Placement::inWindow(picture.width, picture.height);
    const float scale = at.scale();
    const float right = (static_cast<float>(picture.width) + at.designWidth * scale) / 2.0f;
    const float top = (static_cast<float>(picture.height) - at.designHeight * scale) / 2.0f;
    const int x0 = static_cast<int>(right - 240.0f * scale);
    const int x1 = static_cast<int>(right - 16.0f * scale);
    const int y0 = static_cast<int>(top + 80.0f * scale);
    const int y1 = static_cast<int>(top + 240.0f * scale);
    int panel = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        panel += colourDistance(picture.at(x, y), kUnitPanelColour) < 12 ? 1 : 0;
    return panel * 100 > (x1 - x0) * (y1 - y0) * 35;
  }

  // A unit sent from one hex to another by two clicks where the window shows the map's hexes: one that
  // selects it, one that gives the order, once the selection shows; the order is dispatched, and the unit
  // has arrived when its counter shows on the hex.
  void orderByClicks(RunningProgram& program, const std::string& name, const MapOnScreen& map,
                     const std::array<double, 2>& from, const std::array<double, 2>& to)
  {
    const int ordersBefore = countInLog(program.logFile(), "Dispatched an order");
    program.click(map.point(from));
    ASSERT_NO_FATAL_FAILURE(awaitSelection(program, name));
    program.click(map.point(to));
    ASSERT_TRUE(program.waitForLog("Dispatched an order", ordersBefore + 1))
        << "no order was given by the click at " << map.point(to) << "\n"
        << tailOfLog(name);
    ASSERT_NO_FATAL_FAILURE(awaitArrival(program, name, map, to));
  }

  // Waits until a French unit's counter shows on the map position and stands still there over three
  // pictures in a row, with frames drawn between each and the next: a unit sent there has ended its way.
  // A unit slows down as it comes to its hex, and on a busy machine a frame moves it little: a counter
  // still in two pictures only may yet be on its way.
  void awaitArrival(RunningProgram& program, const std::string& name, const MapOnScreen& map,
                    const std::array<double, 2>& to)
  {
    const auto deadline = std::chrono::steady_clock::now() + kScreenLimit;
    std::vector<double> last;
    int stillSpans = 0;
    Picture picture;
    for (;;)
    {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline)
          << "the unit did not stop on the hex it was sent to within " << kScreenLimit.count()
          << " s: " << pictureOf(name + "-arrived");
      ASSERT_TRUE(program.capture(picture, pictureOf(name + "-arrived")));
      const std::vector<double> now = map.counterNear(picture, to);
      const bool still =
          !now.empty() && !last.empty() && std::hypot(now[0] - last[0], now[1] - last[1]) < 1.0;
      stillSpans = still ? stillSpans + 1 : 0;
      if (stillSpans == 2)
        return;
      last = now;
      ASSERT_TRUE(program.drawsFrames(2));
    }
  }

  // The same, its pictures named after the program's log.
  void orderByClicks(RunningProgram& program, const MapOnScreen& map, const std::array<double, 2>& from,
                     const std::array<double, 2>& to)
  {
    orderByClicks(program, std::filesystem::path(program.logFile()).stem().string(), map, from, to);
  }

  // The last lines of a run's log, for a failure's message.
  std::string tailOfLog(const std::string& name) const
  {
    std::vector<std::string> lines;
    std::istringstream all(readText(logOf(name)));
    for (std::string line; std::getline(all, line);)
      lines.push_back(line);
    std::string tail;
    for (std::size_t i = lines.size() > 30 ? lines.size() - 30 : 0; i < lines.size(); ++i)
      tail += lines[i] + "\n";
    return tail;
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

// What the program's checks share: running the program under the display with a home and settings of
// its own, the input arguments it takes (clicks, keys by the program's own key names, typing), and
// reading back the pictures and logs it writes and the colours the checks look for in them.
#pragma once

#include "game/utils/KeyDescriptions.h"
#include "tests/support/ContinuousIntegration.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace apptests
{

// The one limit of every wait of the checks (a display, a window manager, the program's window, what the
// screen shows, a line of the log) and of every outside tool they run: generous, for a machine whose every
// core is busy (the program runs under the sanitizers on a software rasteriser).
constexpr std::chrono::seconds kRigLimit{180};

// The text as one word of the shell, quoted.
inline std::string shellQuoted(const std::string& text)
{
  std::string quoted = "'";
  for (const char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The shell's command line that runs a command (which may hold pipes and redirections) under the limit:
// stopped at the limit, killed ten seconds after where it does not stop.
inline std::string limited(const std::string& command, std::chrono::seconds limit = kRigLimit)
{
  return "timeout -k 10 " + std::to_string(limit.count()) + " /bin/sh -c " + shellQuoted(command);
}

// Whether a status of std::system or pclose is that of a command stopped at its limit (see limited).
inline bool stoppedAtLimit(int status)
{
  return WIFEXITED(status) && (WEXITSTATUS(status) == 124 || WEXITSTATUS(status) == 137);
}

// Runs an outside tool's command line (its output thrown away) under the limit; its exit status, -1 when
// it did not exit. A tool stopped at the limit fails the check, naming the command.
inline int runTool(const std::string& command, std::chrono::seconds limit = kRigLimit)
{
  const int status = std::system((limited(command, limit) + " > /dev/null 2>&1").c_str());
  if (stoppedAtLimit(status))
    ADD_FAILURE() << "the tool did not end within " << limit.count() << " s and was stopped: " << command;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Picture
{
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;

  std::array<int, 4> at(int x, int y) const
  {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

inline bool readPicture(const std::string& path, Picture& picture)
{
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
    return false;
  image.format = PNG_FORMAT_RGBA;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) != 0;
}

// The sum of the differences of two colours' red, green and blue.
inline int colourDistance(const std::array<int, 4>& a, const std::array<int, 4>& b)
{
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The pixels of the rectangle [x0, x1) x [y0, y1) (to the pictures' right and bottom edges where x1 or
// y1 is -1) whose colours differ between two pictures by more than the threshold; -1 when the pictures'
// sizes differ.
inline int changedPixels(const Picture& a, const Picture& b, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1,
                         int threshold = 0)
{
  if (a.width != b.width || a.height != b.height)
    return -1;
  x1 = x1 < 0 ? a.width : x1;
  y1 = y1 < 0 ? a.height : y1;
  int changed = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      changed += colourDistance(a.at(x, y), b.at(x, y)) > threshold ? 1 : 0;
  return changed;
}

// The pixels of a rectangle (x0, y0, x1, y1) light enough to be the windows' text.
inline int lightPixels(const Picture& picture, const std::array<int, 4>& box)
{
  int light = 0;
  for (int y = box[1]; y < box[3]; ++y)
    for (int x = box[0]; x < box[2]; ++x)
    {
      const std::array<int, 4> c = picture.at(x, y);
      light += c[0] > 200 && c[1] > 200 && c[2] > 180 ? 1 : 0;
    }
  return light;
}

// The blue face of the windows' enabled buttons.
inline bool isButtonBlue(const std::array<int, 4>& c)
{
  return c[2] > 120 && c[2] > c[0] + 40 && c[2] > c[1] + 20;
}

// The grey face of a button that is switched off.
inline bool isButtonGrey(const std::array<int, 4>& c)
{
  return c[0] > 60 && std::abs(c[0] - c[1]) < 12 && std::abs(c[1] - c[2]) < 12;
}

// The battle map's open ground, its flat green as the map shows it outside the fog.
constexpr std::array<int, 4> kOpenGround{112, 168, 72, 255};

inline bool isOpenGround(const std::array<int, 4>& c)
{
  return std::abs(c[0] - kOpenGround[0]) < 6 && std::abs(c[1] - kOpenGround[1]) < 6 &&
         std::abs(c[2] - kOpenGround[2]) < 6;
}

// The open ground as the marks of the units that can still act tint it: drawn over the ground, the mark
// draws it toward its blue by a strength that pulses, so that a tinted pixel lies on the line from the
// ground's green toward (78, 117, 127), which the mark reaches at full strength, at any point past the
// faintest pulse.
inline bool isTintedGround(const std::array<int, 4>& c)
{
  constexpr std::array<float, 3> kFullTint{78.0f, 117.0f, 127.0f};
  const float strength =
      (static_cast<float>(c[2]) - kOpenGround[2]) / (kFullTint[2] - static_cast<float>(kOpenGround[2]));
  if (strength < 0.15f || strength > 1.5f)
    return false;
  for (int i = 0; i < 2; ++i)
  {
    const float expected = kOpenGround[i] + strength * (kFullTint[i] - static_cast<float>(kOpenGround[i]));
    if (std::abs(static_cast<float>(c[i]) - expected) > 6.0f)
      return false;
  }
  return true;
}

// Whether a colour of the open ground lies on the line from the ground's green toward the colour given,
// at a strength from the least given up to the colour itself: the ground as a mark drawn in that colour
// tints it, by a strength that pulses. The strength is read on the channel the tint moves most.
inline bool isGroundTintedToward(const std::array<int, 4>& c, const std::array<int, 3>& toward, float least)
{
  int widest = 0;
  for (int i = 1; i < 3; ++i)
    if (std::abs(toward[i] - kOpenGround[i]) > std::abs(toward[widest] - kOpenGround[widest]))
      widest = i;
  const float strength = static_cast<float>(c[widest] - kOpenGround[widest]) /
                         static_cast<float>(toward[widest] - kOpenGround[widest]);
  if (strength < least || strength > 1.0f)
    return false;
  for (int i = 0; i < 3; ++i)
  {
    const float expected = kOpenGround[i] + strength * static_cast<float>(toward[i] - kOpenGround[i]);
    if (std::abs(static_cast<float>(c[i]) - expected) > 6.0f)
      return false;
  }
  return true;
}

// The open ground as the marks of the hexes the selected unit may move to tint it: toward white, or toward
// light green, as the hexes beyond its first reach are marked.
inline bool isMoveMarkedGround(const std::array<int, 4>& c)
{
  return isGroundTintedToward(c, {255, 255, 255}, 0.05f) || isGroundTintedToward(c, {191, 255, 191}, 0.05f);
}

inline std::string readText(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A point of a window laid out for 1024 x 768 as its layout file gives it: x from the left, y from the
// bottom.
struct LayoutPoint
{
  float x;
  float y;
};

// Where a point of a window laid out for 1024 x 768 shows in the program's window, in pixels from the top
// left. The program takes the design resolution of data/start.json whose aspect is nearest the window's,
// shows it whole and centred in the window, and centres the 1024 x 768 layout area in it. Points are the
// layout files' own: x from the left, y from the bottom.
struct Placement
{
  int width = 0;
  int height = 0;
  float designWidth = 1024.0f;
  float designHeight = 768.0f;

  // The placement in a window of the size given, the design resolution read from the bundle as the
  // program reads it.
  static Placement inWindow(int width, int height, const std::string& bundle = TARVEL_BUNDLE_DIR)
  {
    Placement placement{width, height};
    std::ifstream in(bundle + "/data/start.json");
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document document;
    document.Parse(text.str().c_str());
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("designratios") ||
        !document["designratios"].IsArray())
      return placement;
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    float nearest = 1e9f;
    for (const rapidjson::Value& entry : document["designratios"].GetArray())
    {
      if (!entry.IsObject() || !entry.HasMember("rw") || !entry.HasMember("rh") || !entry.HasMember("pw") ||
          !entry.HasMember("ph") || !entry["rw"].IsNumber() || !entry["rh"].IsNumber() ||
          !entry["pw"].IsNumber() || !entry["ph"].IsNumber() || entry["rh"].GetFloat() <= 0.0f)
        continue;
      const float distance = std::fabs(entry["rw"].GetFloat() / entry["rh"].GetFloat() - ratio);
      if (distance < nearest)
      {
        nearest = distance;
        placement.designWidth = entry["pw"].GetFloat();
        placement.designHeight = entry["ph"].GetFloat();
      }
    }
    return placement;
  }

  float scale() const
  {
    return std::min(static_cast<float>(width) / designWidth, static_cast<float>(height) / designHeight);
  }
  int x(float layoutX) const
  {
    const float design = layoutX + (designWidth - 1024.0f) / 2.0f;
    return static_cast<int>(
        std::lround((static_cast<float>(width) - designWidth * scale()) / 2.0f + design * scale()));
  }
  int y(float layoutY) const
  {
    const float design = layoutY + (designHeight - 768.0f) / 2.0f;
    const float fromBottom = (static_cast<float>(height) - designHeight * scale()) / 2.0f + design * scale();
    return static_cast<int>(std::lround(static_cast<float>(height) - fromBottom));
  }
  // The point as --tap takes it.
  std::string point(float layoutX, float layoutY) const
  {
    return std::to_string(x(layoutX)) + "," + std::to_string(y(layoutY));
  }
  std::string point(LayoutPoint at) const { return point(at.x, at.y); }
  // The colour a picture of the window shows at the point.
  std::array<int, 4> colourAt(const Picture& picture, LayoutPoint at) const
  {
    return picture.at(x(at.x), y(at.y));
  }
};

// The program's arguments of a click at a window point ("x,y", pixels from the top left), a key pressed
// and released, a key held for some frames and a text typed, on a frame.
inline std::string tap(const std::string& point, int frame)
{
  return " --tap " + point + "@" + std::to_string(frame);
}
inline std::string key(int code, int frame)
{
  return " --key " + std::to_string(code) + "@" + std::to_string(frame);
}
inline std::string hold(int code, int frames, int frame)
{
  return " --hold " + std::to_string(code) + "," + std::to_string(frames) + "@" + std::to_string(frame);
}
inline std::string type(const std::string& text, int frame)
{
  return " --type '" + text + "'@" + std::to_string(frame);
}

// The ridge as the play-through fights it (window points of a 1024 x 768 window, drawn one to one; the
// map does not scroll: it fits the window). The French hussars and the high ground's west hex they ride
// to; the French battery and the hill it is drawn up to; the ridge's hex the British line holds (the
// high ground's east hex of the middle row) and the hex the British battery stands on after the
// computer's first turn (the same hex: it joins the line there), each clicked below the facing
// buttons that cover its upper half;
// the combat analysis's Attack button, which stands in the end-turn button's place and confirms an
// attack; the end-turn button and the question it asks (switched off at the first ending).
namespace ridge
{
constexpr const char* kHussars = "337,318";
constexpr const char* kHussarsForward = "537,318";
constexpr const char* kBattery = "487,515";
constexpr const char* kBatteryForward = "687,515";
constexpr const char* kBritishLine = "687,410";
constexpr const char* kBritishBattery = "687,410";
constexpr const char* kAttack = "940,728";
constexpr const char* kEndTurn = "940,727";
constexpr const char* kAskEveryTime = "400,437";
constexpr const char* kConfirmEndTurn = "397,503";
// The state the rule die of the play-through's game starts from (else seeded from the clock), so that
// the battle, the computer's turns among it, goes the same way every run and the clicks of the second
// turn find the units where they were when the clicks were chosen. With it the British line, its general
// joined, charges France's battery on the hill in the computer's first turn and leaves it standing, as
// most other states do not.
constexpr const char* kDieState = "3";
// The first French turn of the play-through from the frame given on: the hussars ride onto the high
// ground, where they see the British on the ridge, the battery is drawn up to the hill beside it, each
// by two clicks, and the turn is ended. The computer's turn that follows is over by frame 460 on a
// machine drawing sixty frames a second.
inline std::string firstTurn(int frame)
{
  return tap(kHussars, frame) + tap(kHussarsForward, frame + 10) + tap(kBattery, frame + 20) +
         tap(kBatteryForward, frame + 30) + tap(kEndTurn, frame + 50) + tap(kAskEveryTime, frame + 58) +
         tap(kConfirmEndTurn, frame + 62);
}
} // namespace ridge

// The engine's key code of a key, found by the name the program's key-name table gives it (the names
// key bindings are stored and shown by); 0 for a name the table lacks.
inline int keyCode(const std::string& name)
{
  static const z2d::utils::KeyDescriptions names;
  return names.codeOf(name);
}

// The ridge skirmish, which the checks of the battle window open directly.
inline const std::string kRidge = "--scenario data/scenarios/pack-skirmishes/ridge/state.json ";

// Window points (1024 x 768, drawn one to one) of the start menu's buttons, the new-game window's choice
// of France, the easy computer and Play, and the Continue of the objectives that greet a battle.
constexpr const char* kStartMenuNewGame = "362,268";
constexpr const char* kStartMenuSettings = "362,447";
constexpr const char* kNewGameFrance = "580,442";
constexpr const char* kNewGameEasy = "580,557";
constexpr const char* kNewGamePlay = "632,646";
constexpr const char* kObjectivesContinue = "512,567";

// Window points (1024 x 768, drawn one to one) of the start menu's online play and of the log-in and
// registration windows.
constexpr const char* kOnlinePlay = "662,508";
constexpr const char* kLogInName = "580,328";
constexpr const char* kLogInPassword = "580,408";
constexpr const char* kLogIn = "322,532";
constexpr const char* kNewPlayer = "512,532";
constexpr const char* kRegisterName = "580,268";
constexpr const char* kRegisterEmail = "580,348";
constexpr const char* kRegisterPassword = "580,438";
constexpr const char* kRegisterConfirm = "580,518";
constexpr const char* kRegister = "412,620";

// The settings most checks start with: a 1024 x 768 window (the 4:3 design resolution the windows are
// laid out for, drawn one to one), not full screen.
inline const std::string kWindowSettings = R"({"screen-res": "1024x768", "full-screen": "0"})";

// Runs the program under the display with its output in a log file and the home given, which it keeps
// (a later run finds what this one left there); its exit status. A home without a settings folder gets
// one, whose config.json holds the settings given; null settings: no config.json. A run that has not
// ended after the seconds given is stopped.
inline int runProgramIn(const std::filesystem::path& home, const std::string& arguments,
                        const std::string& log, const char* settings = kWindowSettings.c_str(),
                        const std::string& bundle = TARVEL_BUNDLE_DIR, int seconds = 600)
{
  const std::filesystem::path library = home / "share" / "Tarvel2D" / "Library";
  if (!std::filesystem::exists(library))
  {
    std::filesystem::create_directories(library);
    if (settings != nullptr)
    {
      std::ofstream(library / "config.json") << settings;
    }
  }
  // The GL driver keeps allocations of its own past unloading; they are not the program's. Sound goes to
  // OpenAL's null output, so that the check needs no sound card.
  const std::string command =
      "env HOME='" + home.string() + "' XDG_DATA_HOME='" + (home / "share").string() + "' BUNDLE_DIR='" +
      bundle + "/' " + "ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 " +
      "timeout " + std::to_string(seconds) + " '" TARVEL_PROGRAM "' " + arguments + " > '" + log + "' 2>&1";
  return std::system(command.c_str());
}

// Where a saved game places an entity: the x and y of its "pos" (the saved state's entities are a list of
// ids each followed by its components); empty when the file, the entity or its position is missing.
inline std::vector<double> savedPosition(const std::filesystem::path& save, unsigned id)
{
  std::ifstream in(save);
  std::stringstream text;
  text << in.rdbuf();
  rapidjson::Document document;
  document.Parse(text.str().c_str());
  if (document.HasParseError() || !document.IsObject() || !document.HasMember("entities") ||
      !document["entities"].IsArray())
    return {};
  const auto& entities = document["entities"];
  for (rapidjson::SizeType i = 0; i + 1 < entities.Size(); ++i)
  {
    if (!entities[i].IsUint() || entities[i].GetUint() != id || !entities[i + 1].IsObject())
      continue;
    const auto& entity = entities[i + 1];
    if (!entity.HasMember("pos") || !entity["pos"].IsArray() || entity["pos"].Size() < 2 ||
        !entity["pos"][0].IsNumber() || !entity["pos"][1].IsNumber())
      return {};
    return {entity["pos"][0].GetDouble(), entity["pos"][1].GetDouble()};
  }
  return {};
}

// The program's writable folder in a home of runProgramIn.
inline std::filesystem::path libraryIn(const std::filesystem::path& home)
{
  return home / "share" / "Tarvel2D" / "Library";
}

// Runs the program under the display with its output in a log file; its exit status. The run has a
// home of its own (the suites run at once, and one run's clean start must not take away another's
// settings folder) whose config.json holds the settings given; null settings: no config.json.
inline int runProgram(const std::string& arguments, const std::string& log,
                      const char* settings = kWindowSettings.c_str(),
                      const std::string& bundle = TARVEL_BUNDLE_DIR)
{
  static int runs = 0;
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() /
      ("tarvel-program-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
  std::filesystem::remove_all(home);
  const int status = runProgramIn(home, arguments, log, settings, bundle);
  std::filesystem::remove_all(home);
  return status;
}

// A bundle at the path made of links to the sample's files, with a start-up file of the text given in
// place of the sample's (null: none).
inline void makeBundleWithStartFile(const std::filesystem::path& path, const char* startFile)
{
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path / "data");
  const std::filesystem::path sample(TARVEL_BUNDLE_DIR);
  for (const auto& entry : std::filesystem::directory_iterator(sample))
    if (entry.path().filename() != "data")
      std::filesystem::create_symlink(entry.path(), path / entry.path().filename());
  for (const auto& entry : std::filesystem::directory_iterator(sample / "data"))
    if (entry.path().filename() != "start.json")
      std::filesystem::create_symlink(entry.path(), path / "data" / entry.path().filename());
  if (startFile != nullptr)
    std::ofstream(path / "data" / "start.json") << startFile;
}

// Whether the checks run under continuous integration (CI=true), where a check that cannot run for want
// of a tool fails rather than skips.
inline bool underContinuousIntegration()
{
  return testsupport::underContinuousIntegration();
}

// Whether a command is on the PATH.
inline bool haveCommand(const std::string& name)
{
  return std::system(("command -v '" + name + "' > /dev/null 2>&1").c_str()) == 0;
}

// What a check says of a tool that scripts/setup-deps.sh installs (its command, its package) that is not
// on the PATH.
inline std::string missingTool(const std::string& command, const std::string& package)
{
  return "the tool " + command + " (package " + package + ", installed by scripts/setup-deps.sh) is missing";
}

// Whether a tool that scripts/setup-deps.sh installs is on the PATH. A check asks only for a tool it
// cannot do its work without: where the tool is missing under continuous integration, the check fails
// here, naming it; elsewhere the caller skips the check, or the part that needs the tool, saying so.
inline bool haveTool(const std::string& command, const std::string& package)
{
  if (haveCommand(command))
    return true;
  if (underContinuousIntegration())
    ADD_FAILURE() << missingTool(command, package);
  else
    std::printf("note: %s\n", missingTool(command, package).c_str());
  return false;
}

// A tool the check cannot run without: false when it is missing, the check then failed (under continuous
// integration) or skipped (elsewhere), either naming the tool; the caller returns.
inline bool requireTool(const std::string& command, const std::string& package, const std::string& purpose)
{
  if (haveCommand(command))
    return true;
  return testsupport::requireOrSkip(false, missingTool(command, package) + "; the check needs it " + purpose);
}

// Whether the text recogniser that reads the words of the program's pictures is installed (the
// tesseract-ocr package of scripts/setup-deps.sh).
inline bool haveTextRecogniser()
{
  return haveTool("tesseract", "tesseract-ocr");
}

// The words a picture shows, as the text recogniser reads them, with every run of spaces and line breaks
// made one space (a phrase the window wraps reads as one); empty when the picture cannot be read. The
// recogniser's own output is kept beside the picture, as <picture>.txt, for a person to compare.
inline std::string recognisedText(const std::string& picturePath)
{
  std::filesystem::remove(picturePath + ".txt");
  if (runTool("OMP_THREAD_LIMIT=1 tesseract '" + picturePath + "' '" + picturePath + "'") != 0)
    return std::string();
  std::string words;
  bool space = false;
  for (const char c : readText(picturePath + ".txt"))
  {
    if (std::isspace(static_cast<unsigned char>(c)) != 0)
    {
      space = !words.empty();
      continue;
    }
    if (space)
      words += ' ';
    space = false;
    words += c;
  }
  return words;
}

// The folder of this run's pictures and logs: one per suite and run of the test binary
// (<pictures>/<suite>-<date and time>-<process>), so that a failing run's pictures are still there to look
// at when another run of the same build has ended, and two runs at once never write over each other's.
inline std::string picturesDir()
{
  static std::map<std::string, std::string> folders;
  static const std::string run = []
  {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    return std::string(stamp) + "-" + std::to_string(getpid());
  }();
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string suite = test != nullptr ? test->test_suite_name() : "app";
  auto found = folders.find(suite);
  if (found == folders.end())
  {
    std::string folder = std::string(TARVEL_PICTURES_DIR) + "/" + suite + "-" + run;
    std::filesystem::create_directories(folder);
    found = folders.emplace(suite, std::move(folder)).first;
  }
  return found->second;
}

inline bool haveDisplay()
{
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

// The lines of a log that warn or report an error.
inline std::vector<std::string> warningLines(const std::string& text)
{
  std::vector<std::string> found;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
  {
    if (line.find(" warning : ") != std::string::npos || line.find(" error : ") != std::string::npos ||
        line.find(" fatal : ") != std::string::npos)
      found.push_back(line);
  }
  return found;
}

// An Xvfb server of the size given, for the life of the object; the program runs on it while the object
// is the current display. The server picks its own free display number and writes it down once it takes
// connections (-displayfd), so that checks and test runs starting servers at once never share one.
class OwnDisplay
{
public:
  // What runs on the display besides the server.
  enum class Desktop
  {
    Bare,
    // A window manager (openbox), as a desktop has one: it frames, places, maximises and resizes the
    // program's window; the display is ready once it manages windows.
    WindowManager,
  };

  // Starts the server (and the window manager asked for) and waits until it is ready, up to the rig's
  // limit; where it is not, the check fails, saying which part did not come up (see failure()).
  OwnDisplay(int width, int height, Desktop desktop = Desktop::Bare)
  {
    if (!startServer(width, height))
    {
      ADD_FAILURE() << problem;
      return;
    }
    const char* previous = std::getenv("DISPLAY");
    previousDisplay = previous != nullptr ? previous : "";
    setenv("DISPLAY", name.c_str(), 1);
    if (desktop == Desktop::WindowManager && !startWindowManager())
    {
      ADD_FAILURE() << problem;
      stop();
    }
  }
  ~OwnDisplay() { stop(); }
  // Whether openbox and wmctrl are there to run a desktop with (see haveTool).
  static bool haveWindowManager()
  {
    const bool openbox = haveTool("openbox", "openbox");
    return haveTool("wmctrl", "wmctrl") && openbox;
  }
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;
  // The server runs, and the window manager asked for manages its windows.
  bool running() const { return pid > 0; }
  // Which part did not come up, and how, where the display does not run.
  const std::string& failure() const { return problem; }

private:
  // Starts Xvfb and waits until it has written the number it took, which it does once it takes
  // connections; false, with the problem, when it does not.
  bool startServer(int width, int height)
  {
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0)
    {
      problem = "Xvfb could not be started: no pipe for its display number";
      return false;
    }
    // Only the write end goes to the server, under its own number.
    fcntl(ends[1], F_SETFD, 0);
    const std::string fd = std::to_string(ends[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // An X server resets itself when its last client leaves, and a client that connects while it resets
    // is turned away: openbox, connecting just as the wmctrl that asks after it leaves, found no display
    // and ended. The checks' tools come and go all the time, so this server never resets.
    const char* const argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                                screen.c_str(), "-nolisten",  "tcp",      "-noreset", nullptr};
    serverOutput = outputFile("display");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, serverOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t started = 0;
    const int spawnError =
        posix_spawnp(&started, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawnError != 0)
    {
      close(ends[0]);
      problem = std::string("Xvfb could not be started: ") + std::strerror(spawnError);
      return false;
    }
    // The number arrives with a line feed once the server is ready; an end of file is a server that
    // ended.
    std::string number;
    bool closed = false;
    const auto deadline = std::chrono::steady_clock::now() + kRigLimit;
    while (number.find('\n') == std::string::npos && !closed && std::chrono::steady_clock::now() < deadline)
    {
      pollfd ready{ends[0], POLLIN, 0};
      const int polled = poll(&ready, 1, 100);
      if (polled < 0 && errno != EINTR)
        break;
      if (polled <= 0)
        continue;
      char bytes[16];
      const ssize_t got = read(ends[0], bytes, sizeof bytes);
      closed = got <= 0;
      if (got > 0)
        number.append(bytes, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    const std::size_t end = number.find('\n');
    if (end != std::string::npos && end > 0 && number.find_first_not_of("0123456789") == end)
    {
      pid = started;
      name = ":" + number.substr(0, end);
      return true;
    }
    kill(started, SIGTERM);
    int status = 0;
    waitpid(started, &status, 0);
    problem = (closed ? "Xvfb ended before it took connections (" + describedStatus(status) + ")"
                      : "Xvfb did not take connections within " + std::to_string(kRigLimit.count()) + " s") +
              said("Xvfb", serverOutput);
    return false;
  }

  // Starts openbox on the display and waits, up to the rig's limit, until it has said it manages the
  // display's windows, as window managers say it to programs (wmctrl asks); false, with the problem, when
  // it does not.
  bool startWindowManager()
  {
    // What it says goes to a file of the run, which a failure quotes: it tells why it ended.
    windowManagerOutput = outputFile("window-manager");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, windowManagerOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const char* const argv[] = {"openbox", "--sm-disable", nullptr};
    pid_t started = 0;
    const int spawnError =
        posix_spawnp(&started, "openbox", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0)
    {
      problem =
          std::string("the window manager (openbox) could not be started: ") + std::strerror(spawnError);
      return false;
    }
    windowManagerPid = started;
    const auto deadline = std::chrono::steady_clock::now() + kRigLimit;
    while (std::chrono::steady_clock::now() < deadline)
    {
      if (runTool("wmctrl -m") == 0)
        return true;
      int status = 0;
      if (waitpid(windowManagerPid, &status, WNOHANG) == windowManagerPid)
      {
        windowManagerPid = 0;
        problem = "the window manager (openbox) ended before it managed the display's windows (" +
                  describedStatus(status) + ")" + said("openbox", windowManagerOutput);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    problem = "the window manager (openbox) did not manage the display's windows within " +
              std::to_string(kRigLimit.count()) + " s" + said("openbox", windowManagerOutput);
    return false;
  }

  // A file of this run's folder for what a part of the display says, new for each start.
  static std::string outputFile(const std::string& part)
  {
    static int starts = 0;
    return picturesDir() + "/" + part + "-" + std::to_string(getpid()) + "-" + std::to_string(++starts) +
           ".log";
  }

  // What a part said into its file, for a failure's message; that it said nothing, where it did not.
  static std::string said(const std::string& part, const std::string& path)
  {
    std::string text = readText(path);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
      text.pop_back();
    return text.empty() ? "; " + part + " said nothing (" + path + ")"
                        : "; " + part + " said (" + path + "):\n" + text;
  }

  static std::string describedStatus(int status)
  {
    if (WIFEXITED(status))
      return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
      return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
  }

  void stop()
  {
    if (windowManagerPid > 0)
    {
      kill(windowManagerPid, SIGTERM);
      waitpid(windowManagerPid, nullptr, 0);
      windowManagerPid = 0;
    }
    if (pid <= 0)
      return;
    setenv("DISPLAY", previousDisplay.c_str(), 1);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = 0;
  }

  pid_t pid = 0;
  pid_t windowManagerPid = 0;
  std::string serverOutput;
  std::string windowManagerOutput;
  std::string name;
  std::string previousDisplay;
  std::string problem;
};

inline bool haveXvfb()
{
  return haveTool("Xvfb", "xvfb");
}

// A check that runs the program: skipped without a display, it runs the program by a name that names its
// last picture and its log in the pictures folder, and keeps what the run left: its exit status, its
// log, its last picture and the snapshots taken at the frames asked for.
class ProgramTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (haveDisplay())
      return;
    // scripts/test.sh starts Xvfb where no display is given.
    if (!requireTool("Xvfb", "xvfb", "for a display to run the program on"))
      return;
    if (underContinuousIntegration())
      GTEST_FAIL() << "no display: DISPLAY is not set (scripts/test.sh starts Xvfb for one)";
    GTEST_SKIP() << "skipped: no display (run through scripts/test.sh, which starts Xvfb)";
  }

  // A snapshot of a run by the name, taken at the frame.
  static std::string snapshotPath(const std::string& name, int frame)
  {
    return picturesDir() + "/" + name + "-" + std::to_string(frame) + ".png";
  }

  // Runs the program with the arguments, the settings and the bundle (empty: the sample's) in a home of
  // its own.
  void run(const std::string& name, const std::string& arguments,
           const char* settings = kWindowSettings.c_str(), const std::string& bundle = std::string())
  {
    runWith(name, arguments, {}, settings, bundle, {});
  }
  // Runs it so, taking snapshots at the frames given.
  void runTakingSnapshots(const std::string& name, const std::string& arguments,
                          const std::vector<int>& frames, const char* settings = kWindowSettings.c_str(),
                          const std::string& bundle = std::string())
  {
    runWith(name, arguments, frames, settings, bundle, {});
  }
  // Runs it in the home given, which it keeps from run to run (see runProgramIn).
  void runIn(const std::filesystem::path& home, const std::string& name, const std::string& arguments)
  {
    runWith(name, arguments, {}, kWindowSettings.c_str(), std::string(), home);
  }
  // Runs it in the home given with the settings given (which a home that has its settings folder
  // already keeps), taking snapshots at the frames given.
  void runInTakingSnapshots(const std::filesystem::path& home, const std::string& name,
                            const std::string& arguments, const std::vector<int>& frames,
                            const char* settings = kWindowSettings.c_str())
  {
    runWith(name, arguments, frames, settings, std::string(), home);
  }

  std::string picture;
  std::string logPath;
  int status = -1;
  std::string log;
  bool read = false;
  Picture shot;
  // The snapshots by their frames.
  std::map<int, Picture> shots;

private:
  void runWith(const std::string& name, const std::string& arguments, const std::vector<int>& frames,
               const char* settings, const std::string& bundle, const std::filesystem::path& home)
  {
    std::string all = arguments;
    for (const int frame : frames)
    {
      std::filesystem::remove(snapshotPath(name, frame));
      all += " --snapshot '" + snapshotPath(name, frame) + "'@" + std::to_string(frame);
    }
    picture = picturesDir() + "/" + name + ".png";
    logPath = picturesDir() + "/" + name + ".log";
    std::filesystem::remove(picture);
    all += " --screenshot '" + picture + "'";
    const std::string bundleDir = bundle.empty() ? std::string(TARVEL_BUNDLE_DIR) : bundle;
    status = home.empty() ? runProgram(all, logPath, settings, bundleDir)
                          : runProgramIn(home, all, logPath, settings, bundleDir);
    log = readText(logPath);
    read = readPicture(picture, shot);
    shots.clear();
    for (const int frame : frames)
      EXPECT_TRUE(readPicture(snapshotPath(name, frame), shots[frame])) << snapshotPath(name, frame);
  }
};

} // namespace apptests

// The program in a real window. It opens the ridge skirmish and draws its map on the graphics device,
// under the heads-up display (the objectives window that greets the player is closed with a click):
// the picture it writes of its window shows open ground, units, their status overlays and the fog
// over the hexes the local side does not see (kept as pictures/battle-window.png). With the computer
// playing every side it runs some seconds of battle, with its shots, hits, effects and sounds, and
// its log names no missing file or frame and no error (the last picture is kept as
// pictures/battle-window-fighting.png). A memory warning from the window system frees cached art and the
// battle is drawn as before. Needs a display (scripts/test.sh starts Xvfb when none is
// set); sound goes to OpenAL's null output.
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace apptests;

bool near(const std::array<int, 4>& c, int r, int g, int b, int tolerance)
{
  return std::abs(c[0] - r) < tolerance && std::abs(c[1] - g) < tolerance && std::abs(c[2] - b) < tolerance;
}

// A click on the continue button of the objectives window, which greets the player at the start of a battle
// (window pixels from the top left, on the fifth frame).
constexpr const char* kCloseObjectives = "512,567@5";

// The flat colours of the sample's art that the checks look for.
constexpr std::array<int, 3> kGround{kOpenGround[0], kOpenGround[1], kOpenGround[2]};
constexpr std::array<int, 3> kBackground{20, 31, 46};

bool isGround(const std::array<int, 4>& c)
{
  return near(c, kGround[0], kGround[1], kGround[2], 4);
}

// Pixels of the rectangle [x0, x1) x [y0, y1) that pass the test.
template <typename Test> int countIn(const Picture& shot, int x0, int y0, int x1, int y1, Test test)
{
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      count += test(shot.at(x, y)) ? 1 : 0;
  return count;
}

// The overlay icons' sheet of the sample mod, and where a frame lies on its page.
const std::string kOverlaySheet =
    std::string(TARVEL_BUNDLE_DIR) + "/art/sd/core-ingame-4444/core-ingame-4444";

struct FrameRect
{
  int x = 0, y = 0, width = 0, height = 0;
};

std::optional<FrameRect> overlayFrame(const std::string& name)
{
  const std::string plist = readText(kOverlaySheet + ".plist");
  const std::size_t key = plist.find("<key>core-ingame-4444/" + name + "</key>");
  if (key == std::string::npos)
    return std::nullopt;
  const std::size_t end = plist.find("</dict>", key);
  static const std::regex rect(
      R"(<key>(?:textureRect|frame)</key>\s*<string>\{\{(\d+),(\d+)\},\{(\d+),(\d+)\}\}</string>)");
  static const std::regex rotated(R"(<key>(?:textureRotated|rotated)</key>\s*<true/>)");
  const std::string entry = plist.substr(key, end == std::string::npos ? std::string::npos : end - key);
  std::smatch match;
  if (!std::regex_search(entry, match, rect))
    return std::nullopt;
  FrameRect frame{std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4])};
  if (std::regex_search(entry, rotated))
    std::swap(frame.width, frame.height);
  return frame;
}

// The commonest opaque colour of a frame that is far from the open ground and the window's background,
// so that finding it in the window means the frame was drawn there.
std::optional<std::array<int, 3>> telltaleColour(const std::string& name)
{
  const std::optional<FrameRect> frame = overlayFrame(name);
  Picture page;
  if (!frame || !readPicture(kOverlaySheet + ".png", page))
    return std::nullopt;
  std::map<std::array<int, 3>, int> counts;
  for (int y = frame->y; y < frame->y + frame->height && y < page.height; ++y)
    for (int x = frame->x; x < frame->x + frame->width && x < page.width; ++x)
    {
      const std::array<int, 4> c = page.at(x, y);
      const auto distance = [&](const std::array<int, 3>& o)
      { return std::abs(c[0] - o[0]) + std::abs(c[1] - o[1]) + std::abs(c[2] - o[2]); };
      if (c[3] == 255 && distance(kGround) > 90 && distance(kBackground) > 90)
        ++counts[{c[0], c[1], c[2]}];
    }
  std::optional<std::array<int, 3>> best;
  int most = 0;
  for (const auto& [colour, count] : counts)
    if (count > most)
    {
      most = count;
      best = colour;
    }
  return best;
}

// The status overlays' icons are drawn into the sample's sheet separately from the terrain pieces;
// until they are there, the overlays have nothing to show and say so in the log.
bool overlayIconsDrawn()
{
  return overlayFrame("health-bar.png").has_value();
}

// The window after a few frames of the opening: one run of the program shared by the checks.
class BattleWindow : public ProgramTest
{
protected:
  static void SetUpTestSuite()
  {
    if (!haveDisplay())
      return;
    picture_ = picturesDir() + "/battle-window.png";
    std::filesystem::remove(picture_);
    log_ = picturesDir() + "/battle-window.log";
    status_ = runProgram(kRidge + "--tap " + std::string(kCloseObjectives) + " --screenshot '" + picture_ +
                             "' --frames 10",
                         log_);
    read_ = readPicture(picture_, shot_);
  }

  void SetUp() override
  {
    ProgramTest::SetUp();
    if (IsSkipped())
      return;
    ASSERT_EQ(status_, 0) << readText(log_);
    ASSERT_TRUE(read_) << picture_;
    ASSERT_EQ(shot_.width, 1024);
    ASSERT_EQ(shot_.height, 768);
  }

  static inline std::string picture_;
  static inline std::string log_;
  static inline int status_ = -1;
  static inline bool read_ = false;
  static inline Picture shot_;
};

// A program that fails ends with a failure status: a scenario that cannot be opened, and a screenshot
// that cannot be written.
using BattleWindowFailures = ProgramTest;

TEST_F(BattleWindowFailures, AFailingRunExitsWithAFailureStatus)
{
  struct Case
  {
    const char* what;
    std::string arguments;
  };
  const Case cases[] = {
      {"missing scenario",
       "--scenario data/scenarios/none/state.json --screenshot '" + picturesDir() + "/never.png' --frames 5"},
      {"unwritable screenshot", kRidge + "--screenshot '/nonexistent-folder/shot.png' --frames 5"},
  };
  for (const Case& c : cases)
  {
    const std::string log = picturesDir() + "/battle-window-failure.log";
    const int status = runProgram(c.arguments, log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << c.what << "\n" << readText(log);
  }
}

TEST_F(BattleWindow, TheRidgeSkirmishShowsItsTerrainAndUnits)
{
  const Picture& shot = shot_;
  int ground = 0;
  int blue = 0;
  int red = 0;
  int background = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
    {
      const std::array<int, 4> c = shot.at(x, y);
      // The open ground tile's flat colour, the blue and the red unit discs, and the window's clear
      // colour around the map.
      ground += isGround(c) ? 1 : 0;
      blue += c[2] > 170 && c[0] < 110 && c[1] < 140 ? 1 : 0;
      // The heads-up display's red (the losses meters' panel above the bottom bar at the right, a flag
      // in the top bar) is not a unit.
      const bool hud = y < 48 || (x >= 776 && x < 1016 && y >= 624 && y < 680);
      red += !hud && c[0] > 170 && c[1] < 90 && c[2] < 90 ? 1 : 0;
      background += near(c, kBackground[0], kBackground[1], kBackground[2], 3) ? 1 : 0;
    }
  // The six by five hexes stand at the art's own size in the middle of the window (the battle screen's
  // first view), less what the fog covers and the hexes of the units
  // that can act, which the battle screen marks at the start of the turn; the units a few discs each.
  // No red disc: the British stand in the French fog, and the French grenadiers ride unseen inside
  // their supply wagon.
  EXPECT_GT(ground, shot.width * shot.height / 100);
  EXPECT_GT(blue, 30);
  EXPECT_EQ(red, 0);
  EXPECT_GT(background, 1000);
}

// How long the player waits for a battle is logged once, from the start of its loading to its first frame
// drawn; a run given a scenario never shows the start menu, so it has no start-menu line.
TEST_F(BattleWindow, TheBattlesFirstFrameIsTimedFromTheStartOfItsLoading)
{
  const std::string log = readText(log_);
  static const std::regex timed(R"(the battle's first frame after (\d+) ms of loading)");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(log, match, timed)) << log;
  EXPECT_GT(std::stoi(match[1]), 0);
  const std::string after = match.suffix();
  EXPECT_FALSE(std::regex_search(after, timed)) << "logged once";
  EXPECT_EQ(log.find("the start menu's first frame"), std::string::npos);
}

// The local side stands in the west and sees none of the eastern columns: the fog veils their ground,
// while the ground it sees is drawn clear.
TEST_F(BattleWindow, FogCoversTheHexesTheLocalSideDoesNotSee)
{
  // The map spans about x 305 to 720 and y 272 to 495 of the window.
  const int west = countIn(shot_, 310, 280, 465, 490, isGround);
  const int westArea = (465 - 310) * (490 - 280);
  const int east = countIn(shot_, 600, 280, 715, 490, isGround);
  const int eastArea = (715 - 600) * (490 - 280);
  // The fog drifts in blotches, so some clear ground shows between them; unveiled, a tenth of the
  // eastern columns would be a fraction of what is clear in the west.
  EXPECT_GT(west, westArea / 3);
  EXPECT_LT(east, eastArea / 10);
  // The veil lightens what it covers: much of the east is lighter than any clear ground tile, little of the
  // west is.
  const auto lighter = [](const std::array<int, 4>& c)
  { return c[0] + c[1] + c[2] > kGround[0] + kGround[1] + kGround[2] + 40; };
  const int veiledEast = countIn(shot_, 600, 280, 715, 490, lighter);
  const int lightWest = countIn(shot_, 310, 280, 465, 490, lighter);
  EXPECT_GT(veiledEast, eastArea / 2);
  EXPECT_LT(lightWest, westArea / 20);
}

// Clicks in the window reach the battle screen through the platform layer: a click on a French unit
// selects it and the hexes it may move to are outlined; a second click on one of them sends it there.
TEST_F(BattleWindow, ClicksSelectAUnitAndMoveIt)
{
  // The French unit at the ridge's north-west corner, and the open hex east of it (window pixels).
  const std::string unit = "338,318";
  const std::string destination = "440,318";
  const std::string log = picturesDir() + "/battle-window-selected.log";
  const auto run = [&](const std::string& taps, const std::string& name)
  {
    const std::string picture = picturesDir() + "/" + name;
    std::filesystem::remove(picture);
    const int status = runProgram(kRidge + "--tap " + std::string(kCloseObjectives) + taps +
                                      " --screenshot '" + picture + "' --frames 40",
                                  log);
    EXPECT_EQ(status, 0) << readText(log);
    return readText(log);
  };
  // The selected unit with its marks, for a person to look at.
  run(" --tap " + unit + "@15", "battle-window-selected.png");
  // A click on the open hex alone gives nothing; after a click on the unit it sends the unit there.
  EXPECT_EQ(
      run(" --tap " + destination + "@20", "battle-window-no-selection.png").find("Dispatched an order"),
      std::string::npos);
  EXPECT_NE(run(" --tap " + unit + "@15 --tap " + destination + "@20", "battle-window-moved.png")
                .find("Dispatched an order: Move"),
            std::string::npos)
      << readText(log);
}

// The selected unit's turn buttons stand beside it on the map and turn it; where the battle window once
// had fixed turn buttons of its own (mid-map), a click reaches the map and moves the unit. The scenario's
// greeting above the map is put away with a click first.
TEST_F(BattleWindow, TheTurnButtonsBesideTheUnitTurnItAndTheMapTakesTheOtherClicks)
{
  const std::string start = " --tap 512,120@12 --tap 338,318@15";
  const std::string log = picturesDir() + "/battle-window-turn.log";
  const auto run = [&](const std::string& taps, const std::string& name)
  {
    const std::string picture = picturesDir() + "/" + name;
    EXPECT_EQ(runProgram(kRidge + "--tap " + std::string(kCloseObjectives) + start + taps +
                             " --screenshot '" + picture + "' --frames 40",
                         log),
              0)
        << readText(log);
    return readText(log);
  };
  // The button to the unit's right turns it clockwise.
  const std::string turned = run(" --tap 384,318@20", "battle-window-turned.png");
  EXPECT_NE(turned.find("Dispatched an order: Face"), std::string::npos) << turned;
  EXPECT_EQ(turned.find("Dispatched an order: Move"), std::string::npos) << turned;
  // Where the fixed buttons stood: the hex there is the unit's destination.
  const std::string moved = run(" --tap 600,368@20", "battle-window-moved-mid-map.png");
  EXPECT_NE(moved.find("Dispatched an order: Move"), std::string::npos) << moved;
}

// The battle opens at the farthest zoom its map allows: the zoom-out key changes nothing, and a step in
// and one out come back to the same view (the whole ridge).
TEST_F(BattleWindow, TheZoomKeysComeBackToTheFirstView)
{
  const std::string first = picturesDir() + "/battle-window-zoom-first.png";
  const std::string out = picturesDir() + "/battle-window-zoom-out.png";
  const std::string back = picturesDir() + "/battle-window-zoom-back.png";
  const std::string log = picturesDir() + "/battle-window-zoom.log";
  for (const std::string& path : {first, out, back})
    std::filesystem::remove(path);
  // '-' zooms out, '=' zooms in.
  const int zoomOut = keyCode("-");
  const int zoomIn = keyCode("=");
  ASSERT_EQ(runProgram(kRidge + "--tap " + std::string(kCloseObjectives) + " --tap 512,120@12 --snapshot '" +
                           first + "@20'" + key(zoomOut, 22) + " --snapshot '" + out + "@30'" +
                           key(zoomIn, 32) + key(zoomOut, 40) + " --screenshot '" + back + "' --frames 50",
                       log),
            0)
      << readText(log);
  Picture a;
  Picture b;
  Picture c;
  ASSERT_TRUE(readPicture(first, a));
  ASSERT_TRUE(readPicture(out, b));
  ASSERT_TRUE(readPicture(back, c));
  // The open ground of the map's western half, where no fog drifts, lies where it lay.
  const auto groundKept = [&](const Picture& later)
  {
    int ground = 0;
    int kept = 0;
    for (int y = 300; y < 560; ++y)
      for (int x = 290; x < 540; ++x)
        if (isGround(a.at(x, y)))
        {
          ++ground;
          kept += isGround(later.at(x, y)) ? 1 : 0;
        }
    EXPECT_GT(ground, 5000);
    return ground > 0 ? kept * 100 / ground : 0;
  };
  EXPECT_GT(groundKept(b), 95) << out;
  EXPECT_GT(groundKept(c), 95) << back;
}

// The window system's memory warning reaches the game through the application delegate, once: the
// cached art that nothing draws is freed and the battle is drawn as before (the map's western half,
// where no fog drifts, against a picture of the same run taken before the warning).
using BattleWindowMemory = ProgramTest;

TEST_F(BattleWindowMemory, AMemoryWarningFreesArtAndTheBattleStillDraws)
{
  const std::string before = picturesDir() + "/battle-window-before-memory-warning.png";
  const std::string after = picturesDir() + "/battle-window-after-memory-warning.png";
  const std::string log = picturesDir() + "/battle-window-memory-warning.log";
  for (const std::string& path : {before, after})
    std::filesystem::remove(path);
  ASSERT_EQ(runProgram(kRidge + "--tap " + std::string(kCloseObjectives) + " --snapshot '" + before +
                           "@30' --memory-warning 40 --screenshot '" + after + "' --frames 70",
                       log),
            0)
      << readText(log);
  const std::string text = readText(log);
  const std::size_t warned = text.find("Received memory warning");
  ASSERT_NE(warned, std::string::npos) << text;
  EXPECT_EQ(text.find("Received memory warning", warned + 1), std::string::npos) << "freed twice:\n" << text;
  EXPECT_EQ(warningLines(text), std::vector<std::string>{});
  Picture first;
  Picture second;
  ASSERT_TRUE(readPicture(before, first));
  ASSERT_TRUE(readPicture(after, second));
  ASSERT_EQ(first.width, second.width);
  ASSERT_EQ(first.height, second.height);
  // The western hexes, where no fog drifts (the acting units' hexes pulse, the windmill turns): the open
  // ground drawn before is drawn again.
  int ground = 0;
  int groundKept = 0;
  for (int y = 265; y < 500; ++y)
    for (int x = 300; x < 465; ++x)
      if (isGround(first.at(x, y)))
      {
        ++ground;
        groundKept += isGround(second.at(x, y)) ? 1 : 0;
      }
  EXPECT_GT(ground, 10000);
  EXPECT_GT(groundKept, ground * 95 / 100) << after;
  // The heads-up display's bars with their titles and buttons are drawn as before.
  int changed = 0;
  int area = 0;
  for (int y = 0; y < first.height; ++y)
  {
    if (y >= 48 && y < 690)
      continue;
    for (int x = 0; x < first.width; ++x, ++area)
    {
      const std::array<int, 4> p = first.at(x, y);
      const std::array<int, 4> q = second.at(x, y);
      changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24 ? 1 : 0;
    }
  }
  EXPECT_LT(changed, area / 100) << after;
}

TEST_F(BattleWindow, StatusOverlaysAreDrawnOverTheUnits)
{
  if (!overlayIconsDrawn())
    GTEST_SKIP() << "the sample's overlay sheet has no overlay icons yet";
  // A unit's health bar sits by its disc: its colour appears around the units, and nowhere else.
  const std::optional<std::array<int, 3>> bar = telltaleColour("health-bar.png");
  ASSERT_TRUE(bar.has_value()) << "the health bar has no colour that stands out from the ground";
  const auto isBar = [&](const std::array<int, 4>& c) { return near(c, (*bar)[0], (*bar)[1], (*bar)[2], 8); };
  // The visible units stand in the western half of the map.
  EXPECT_GT(countIn(shot_, 300, 300, 520, 560, isBar), 30);
}

// Every sample battle lays out its woods and opens without a warning (its script's message panel is
// found on the battle window).
using BattleWindowFighting = ProgramTest;

TEST_F(BattleWindowFighting, EverySampleBattleOpensWithoutAWarning)
{
  const char* const scenarios[] = {"data/scenarios/pack-skirmishes/ridge/state.json",
                                   "data/scenarios/pack-skirmishes/orchard/state.json",
                                   "data/scenarios/campaign-danube/crossing/state.json",
                                   "data/scenarios/campaign-danube/village/state.json",
                                   "data/scenarios/pack-battles/marchfeld/state.json",
                                   "data/data-packs/rhine/scenarios/meeting/river-bend/state.json"};
  for (const char* scenario : scenarios)
  {
    const std::string picture = picturesDir() + "/battle-window-opening.png";
    const std::string log = picturesDir() + "/battle-window-opening.log";
    ASSERT_EQ(
        runProgram(std::string("--scenario ") + scenario + " --screenshot '" + picture + "' --frames 3", log),
        0)
        << readText(log);
    std::istringstream lines(readText(log));
    std::string line;
    while (std::getline(lines, line))
    {
      const bool warning =
          line.find(" warning : ") != std::string::npos || line.find(" error : ") != std::string::npos;
      // A campaign's later battle opened on its own, not from the campaign, finds no army history.
      const bool known = line.find("ArmyHistory: Error parsing") != std::string::npos;
      EXPECT_FALSE(warning && !known) << scenario << ": " << line;
    }
  }
}

TEST_F(BattleWindowFighting, AFewSecondsOfBattleNameNoMissingFileAndNoError)
{
  const std::string picture = picturesDir() + "/battle-window-fighting.png";
  const std::string log = picturesDir() + "/battle-window-fighting.log";
  std::filesystem::remove(picture);
  ASSERT_EQ(runProgram(kRidge + "--ai-test on --tap " + std::string(kCloseObjectives) + " --screenshot '" +
                           picture + "' --frames 600",
                       log),
            0)
      << readText(log);

  const std::string text = readText(log);
  // The battle was fought: the computer played both sides and fired.
  EXPECT_NE(text.find("It is now Turn 1, Side 1 phasing"), std::string::npos) << text;
  EXPECT_NE(text.find("Dispatched an order: RangedAttack"), std::string::npos) << text;
  EXPECT_NE(text.find("screenshot " + picture + " written"), std::string::npos);

  const bool iconsDrawn = overlayIconsDrawn();
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> unexpected;
  while (std::getline(lines, line))
  {
    const bool missing = line.find("Missing") != std::string::npos;
    const bool warning = line.find(" warning : ") != std::string::npos;
    const bool error =
        line.find(" error : ") != std::string::npos || line.find(" fatal : ") != std::string::npos;
    if (!missing && !warning && !error)
      continue;
    // Until the overlay icons are drawn into the sample's sheet, the overlays report them missing.
    if (!iconsDrawn && (line.find("core-ingame-4444/") != std::string::npos ||
                        line.find("no icon available") != std::string::npos))
      continue;
    unexpected.push_back(line);
  }
  // The sample warns of nothing.
  EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " unexpected lines, the first: "
                                  << (unexpected.empty() ? "" : unexpected.front());
}

} // namespace

// The program's keyboard as a player meets it: the battle screen's keys (the in-game key map of the
// composition root, with the mod's default bindings and with a binding changed in the keyboard window)
// act on the battle, and the developer's console, opened by its key, shows the log and answers the
// developer's commands. Input arrives through the platform layer's scripted keys (--key, --type) and
// clicks (--tap); what the keys did is read from the pictures and the log the program writes. Needs a
// display (scripts/test.sh starts Xvfb when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using namespace apptests;

// The engine's key codes of the keys the checks press, by the program's names of them.
const int kEnter = keyCode("enter");
const int kEscape = keyCode("escape");
const int kSpace = keyCode("space");
const int kEquals = keyCode("=");
const int kGrave = keyCode("`");
const int kZ = keyCode("z");

// A pixel changes when its colour moves by more than this (the fog's drift moves it less).
constexpr int kChangeThreshold = 24;

class ProgramKeys : public ProgramTest
{
protected:
  // Runs the program for the frames given with the arguments; its pictures at the frames named, in
  // their order.
  void runTakingPictures(const std::string& name, const std::string& arguments,
                         const std::vector<int>& pictureFrames, int frames)
  {
    runTakingSnapshots(name, arguments + " --frames " + std::to_string(frames), pictureFrames);
    pictures.clear();
    for (const int frame : pictureFrames)
      pictures.push_back(shots[frame]);
  }

  std::vector<Picture> pictures;
};

// One step of a run: the input given on a frame, and what it changes by the frame of its picture: the
// pixels of a rectangle of the window (compared with the picture before the step), or a line of the log.
struct KeyStep
{
  const char* what;
  std::string input;
  int frame;
  // The rectangle [x0, x1) x [y0, y1) that changes and the least number of pixels that change in it;
  // none when the step shows in the log.
  std::array<int, 4> area;
  int changed;
  const char* logLine;
  // How the map moves, read from its open ground (the fog drifts and the windmill turns, so changed
  // pixels alone would not tell).
  enum class Move
  {
    None,
    ZoomIn,
    ZoomOut,
    Horizontal,
    Vertical
  } move = Move::None;
};

// The open ground's flat colour as the map shows it outside the fog, its amount and its centre over
// the window between the bars, right of the event log.
struct Ground
{
  int count = 0;
  double x = 0.0;
  double y = 0.0;
  // The rows of the highest and the lowest ground.
  int top = 0;
  int bottom = 0;
};

Ground groundOf(const Picture& picture)
{
  Ground ground;
  for (int y = 50; y < 686; y += 2)
    for (int x = 250; x < picture.width; x += 2)
    {
      if (isOpenGround(picture.at(x, y)))
      {
        ground.top = ground.count == 0 ? y : ground.top;
        ground.bottom = y;
        ++ground.count;
        ground.x += x;
        ground.y += y;
      }
    }
  if (ground.count > 0)
  {
    ground.x /= ground.count;
    ground.y /= ground.count;
  }
  return ground;
}

// How far the picture's middle moved between the two pictures along one axis: the shift (within 200
// pixels either way) at which the second matches the first best. The fog's drift leaves it at 0.
int bestShift(const Picture& before, const Picture& after, bool horizontal)
{
  int best = 0;
  long bestCost = -1;
  for (int shift = -200; shift <= 200; shift += 2)
  {
    long cost = 0;
    for (int y = 260; y < 480; y += 3)
      for (int x = 320; x < 700; x += 3)
      {
        const int bx = horizontal ? x - shift : x;
        const int by = horizontal ? y : y - shift;
        const std::array<int, 4> p = before.at(bx, by);
        const std::array<int, 4> q = after.at(x, y);
        cost += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
      }
    if (bestCost < 0 || cost < bestCost)
    {
      bestCost = cost;
      best = shift;
    }
  }
  return best;
}

// How closely the middle of the second picture matches the first one scaled by the factor about some
// point: the least colour difference over the shifts tried (within 240 pixels either way). A zoom by
// the factor matches best at that factor, whatever point it keeps in place and whatever the highlights
// and the fog hide of the open ground.
long scaledCost(const Picture& before, const Picture& after, double factor)
{
  const auto costAt = [&](int shiftX, int shiftY)
  {
    long cost = 0;
    for (int y = 260; y < 480; y += 8)
      for (int x = 320; x < 700; x += 8)
      {
        const int bx = static_cast<int>(std::lround(x / factor)) + shiftX;
        const int by = static_cast<int>(std::lround(y / factor)) + shiftY;
        const bool inside = bx >= 0 && by >= 0 && bx < before.width && by < before.height;
        cost += inside ? colourDistance(before.at(bx, by), after.at(x, y)) : 765;
      }
    return cost;
  };
  long best = -1;
  int bestX = 0;
  int bestY = 0;
  const auto tryShift = [&](int shiftX, int shiftY)
  {
    const long cost = costAt(shiftX, shiftY);
    if (best < 0 || cost < best)
    {
      best = cost;
      bestX = shiftX;
      bestY = shiftY;
    }
  };
  for (int shiftY = -240; shiftY <= 240; shiftY += 8)
    for (int shiftX = -240; shiftX <= 240; shiftX += 8)
      tryShift(shiftX, shiftY);
  const int coarseX = bestX;
  const int coarseY = bestY;
  for (int shiftY = coarseY - 6; shiftY <= coarseY + 6; shiftY += 2)
    for (int shiftX = coarseX - 6; shiftX <= coarseX + 6; shiftX += 2)
      tryShift(shiftX, shiftY);
  return best;
}

// The factor of one step of the zoom keys.
constexpr double kZoomStep = 1.25;

// Whether the map moved as the step says between the two pictures.
bool movedAs(KeyStep::Move move, const Picture& before, const Picture& after)
{
  const Ground a = groundOf(before);
  const Ground b = groundOf(after);
  switch (move)
  {
  case KeyStep::Move::ZoomIn:
    // More open ground shows, or (where the unit's highlights cover much of it) the map matches itself
    // scaled up by a step better than merely shifted.
    return b.count > a.count * 7 / 5 || scaledCost(before, after, kZoomStep) < scaledCost(before, after, 1.0);
  case KeyStep::Move::ZoomOut:
    // The map shrinks back inside the window: its ground no longer reaches the bars.
    return b.count > 0 && (b.bottom - b.top) * 10 < (a.bottom - a.top) * 7;
  // The fog's drift moves the ground's centre by up to 14 pixels across and 3 up or down.
  case KeyStep::Move::Horizontal:
    return std::abs(b.x - a.x) > 20.0 || std::abs(bestShift(before, after, true)) >= 12;
  case KeyStep::Move::Vertical:
    return std::abs(b.y - a.y) > 12.0 || std::abs(bestShift(before, after, false)) >= 12;
  case KeyStep::Move::None:
    break;
  }
  return false;
}

// The frames of a run's pictures: one before the first step, and one after each step.
std::vector<int> pictureFrames(const std::vector<KeyStep>& steps, int first)
{
  std::vector<int> frames{first};
  for (const KeyStep& step : steps)
    frames.push_back(step.frame + 10);
  return frames;
}

std::string inputsOf(const std::vector<KeyStep>& steps)
{
  std::string inputs;
  for (const KeyStep& step : steps)
    inputs += step.input;
  return inputs;
}

// The unit panel at the top right, and the whole window.
constexpr std::array<int, 4> kUnitPanel{780, 80, 1016, 272};
constexpr std::array<int, 4> kWindow{0, 0, 1024, 768};
// The combat analysis's switch at the bottom right, on the losses meters' panel above the bottom bar.
constexpr std::array<int, 4> kAnalysisButton{958, 630, 1002, 674};

} // namespace

namespace
{

// Checks each step of a run against the picture before it and the log.
void expectSteps(const std::vector<KeyStep>& steps, const std::vector<Picture>& pictures,
                 const std::string& log)
{
  ASSERT_EQ(pictures.size(), steps.size() + 1);
  for (std::size_t i = 0; i < steps.size(); ++i)
  {
    const KeyStep& step = steps[i];
    SCOPED_TRACE(step.what);
    if (step.logLine != nullptr)
    {
      EXPECT_NE(log.find(step.logLine), std::string::npos) << log;
      continue;
    }
    if (step.move != KeyStep::Move::None)
    {
      EXPECT_TRUE(movedAs(step.move, pictures[i], pictures[i + 1]))
          << "moved " << bestShift(pictures[i], pictures[i + 1], true) << ", "
          << bestShift(pictures[i], pictures[i + 1], false) << "; ground centre " << groundOf(pictures[i]).x
          << "," << groundOf(pictures[i]).y << " to " << groundOf(pictures[i + 1]).x << ","
          << groundOf(pictures[i + 1]).y;
      continue;
    }
    const std::array<int, 4>& a = step.area;
    EXPECT_GE(changedPixels(pictures[i], pictures[i + 1], a[0], a[1], a[2], a[3], kChangeThreshold),
              step.changed);
  }
}

// The keys of the battle screen's map at their default bindings do their commands: the next unit is
// selected (the camera goes to it and its panel opens), its information window opens, a window on top
// closes, the map zooms in, the held pan keys move it, the formation changes, the combat analysis is
// switched off, the menu is asked for and the turn's end is asked.
TEST_F(ProgramKeys, EveryBattleKeyDoesItsCommandAtItsDefaultBinding)
{
  const std::vector<KeyStep> steps = {
      {"space selects the next unit", key(kSpace, 20), 20, kUnitPanel, 2000, nullptr},
      {"i opens the unit's information", key(keyCode("i"), 35), 35, kWindow, 100000, nullptr},
      {"escape closes the window on top", key(kEscape, 50), 50, kWindow, 100000, nullptr},
      {"= zooms in", key(kEquals, 65), 65, {}, 0, nullptr, KeyStep::Move::ZoomIn},
      // Zoomed in once more, the map leaves room to pan; each pan undoes the one before. (The pans to
      // the right uncover fogged ground, which hides how far the map moved, and a second pan to the left
      // stops at the map's edge; the keyboard window's check pans to the right.)
      {"w held pans up",
       key(kEquals, 76) + hold(keyCode("w"), 8, 85),
       85,
       {},
       0,
       nullptr,
       KeyStep::Move::Vertical},
      {"s held pans down", hold(keyCode("s"), 8, 100), 100, {}, 0, nullptr, KeyStep::Move::Vertical},
      {"up arrow held pans up",
       hold(keyCode("up arrow"), 8, 115),
       115,
       {},
       0,
       nullptr,
       KeyStep::Move::Vertical},
      {"down arrow held pans down",
       hold(keyCode("down arrow"), 8, 130),
       130,
       {},
       0,
       nullptr,
       KeyStep::Move::Vertical},
      {"a held pans left", hold(keyCode("a"), 8, 145), 145, {}, 0, nullptr, KeyStep::Move::Horizontal},
      {"f changes the formation", key(keyCode("f"), 225), 225, {}, 0, "Dispatched an order: Morph"},
      // Its button at the bottom right turns grey.
      {"c switches the combat analysis off", key(keyCode("c"), 240), 240, kAnalysisButton, 300, nullptr},
      {"escape opens the battle's menu", key(kEscape, 255), 255, kWindow, 100000, nullptr},
      {"enter asks to end the turn", key(kEscape, 268) + key(kEnter, 275), 275, kWindow, 100000, nullptr},
  };
  // The menu is closed by escape before the turn's end is asked.
  runTakingPictures("battle-keys", kRidge + tap(kObjectivesContinue, 5) + inputsOf(steps),
                    pictureFrames(steps, 15), 300);
  ASSERT_EQ(status, 0) << log;
  expectSteps(steps, pictures, log);
  EXPECT_EQ(log.find("Unhandled command"), std::string::npos) << log;
}

// The keys of an analysed attack: in France's second turn the battery aims at the British line and the
// combat analysis shows the attack; backspace dismisses it, so that e then has nothing to give; aimed
// again, e gives the attack. The rule die is fixed, so the first turn and the computer's go the same way
// every run.
TEST_F(ProgramKeys, BackspaceDismissesAnAnalysedAttackAndEGivesIt)
{
  using namespace ridge;
  const std::string aim = tap(kBatteryForward, 460) + tap(kBritishLine, 470);
  const std::string dismiss = key(keyCode("backspace"), 480) + key(keyCode("e"), 486);
  const std::string confirm = tap(kBritishLine, 500) + key(keyCode("e"), 515);
  runTakingPictures("battle-keys-attack",
                    kRidge + " --die " + kDieState + tap(kObjectivesContinue, 5) + firstTurn(15) + aim +
                        dismiss + confirm,
                    {478, 484, 495, 525}, 530);
  ASSERT_EQ(status, 0) << log;
  // The analysis shown at 478 is gone after backspace; shown again before e is pressed the second time.
  EXPECT_GT(changedPixels(pictures[0], pictures[1], 0, 0, 1024, 768, kChangeThreshold), 2000);
  // The snapshot taken after the first e marks the log: no attack was given before it, one after it.
  const std::size_t secondTurn = log.find("It is now Turn 2, Side 0 phasing");
  const std::size_t marker = log.find("battle-keys-attack-495.png");
  ASSERT_NE(secondTurn, std::string::npos) << log;
  ASSERT_NE(marker, std::string::npos) << log;
  const std::string attack = "Dispatched an order: RangedAttack";
  EXPECT_EQ(log.find(attack, secondTurn), log.find(attack, marker)) << "e gave a dismissed attack";
  const std::size_t given = log.find(attack, marker);
  ASSERT_NE(given, std::string::npos) << log.substr(marker);
  EXPECT_EQ(log.find(attack, given + 1), std::string::npos) << "the attack was given twice";
  EXPECT_EQ(log.find("Unhandled command"), std::string::npos) << log;
}

} // namespace

namespace
{

// Window points of the start menu, the settings and keyboard windows, and the windows that start the
// ridge skirmish as France.
constexpr const char* kKeysButton = "680,597";
constexpr const char* kZoomInRow = "500,588";
constexpr const char* kNextUnitRow = "500,228";
constexpr const char* kPanRightRow = "500,552";
constexpr const char* kKeysClose = "624,668";
constexpr const char* kSettingsClose = "848,597";

// Keys given new bindings in the keyboard window (touch the row, press the key) do the commands on the
// battle screen of the game started afterwards; the keys they replace stay bound as the alternates.
TEST_F(ProgramKeys, KeysReboundInTheKeyboardWindowDoTheirCommandsOnTheBattleScreen)
{
  const int kN = keyCode("n");
  const int kL = keyCode("l");
  std::string rebind = tap(kStartMenuSettings, 5) + tap(kKeysButton, 12) + tap(kZoomInRow, 20) + key(kZ, 26) +
                       tap(kNextUnitRow, 30) + key(kN, 36) + tap(kPanRightRow, 40) + key(kL, 46) +
                       tap(kKeysClose, 50) + tap(kSettingsClose, 56);
  const std::string play = tap(kStartMenuNewGame, 62) + tap(kNewGameFrance, 70) + tap(kNewGameEasy, 76) +
                           tap(kNewGamePlay, 82) + tap(kObjectivesContinue, 105);
  const std::vector<KeyStep> steps = {
      {"n selects the next unit", key(kN, 135), 135, kUnitPanel, 2000, nullptr},
      {"z zooms in", key(kZ, 150), 150, {}, 0, nullptr, KeyStep::Move::ZoomIn},
      {"l held pans right", hold(kL, 8, 165), 165, {}, 0, nullptr, KeyStep::Move::Horizontal},
  };
  runTakingPictures("battle-keys-rebound", rebind + play + inputsOf(steps), pictureFrames(steps, 115), 180);
  ASSERT_EQ(status, 0) << log;
  expectSteps(steps, pictures, log);
}

// The console opened by its key on the start menu shows the run's log lines, takes no grave accent into
// its line, and answers the developer's commands: "sysInfo" logs the system report and "fps" switches
// the engine's statistics on, drawn at the bottom left.
TEST_F(ProgramKeys, TheConsoleShowsTheLogAndAnswersTheDevelopersCommands)
{
  runTakingPictures("console-commands", key(kGrave, 10) + " --type 'sysInfo();@20' --type 'fps();@40'",
                    {8, 16, 38, 60}, 62);
  ASSERT_EQ(status, 0) << log;
  ASSERT_EQ(pictures.size(), 4u);
  // The log's lines fill the console's top half before anything is typed.
  int text = 0;
  for (int y = 0; y < 340; ++y)
    for (int x = 0; x < 1024; ++x)
    {
      const std::array<int, 4> c = pictures[1].at(x, y);
      text += c[0] > 200 && c[1] > 200 && c[2] > 200 &&
                      changedPixels(pictures[0], pictures[1], x, y, x + 1, y + 1, kChangeThreshold)
                  ? 1
                  : 0;
    }
  EXPECT_GT(text, 1500);
  EXPECT_NE(log.find("System Information:"), std::string::npos) << log;
  EXPECT_NE(log.find("Director: Win size points: 1024x768"), std::string::npos) << log;
  // The line ran as typed: no stray grave accent before it, no unknown command.
  EXPECT_EQ(log.find("Console:"), std::string::npos) << log;
  EXPECT_EQ(log.find("Unhandled command"), std::string::npos) << log;
  EXPECT_GT(changedPixels(pictures[2], pictures[3], 0, 600, 300, 768, kChangeThreshold), 200);
}

} // namespace

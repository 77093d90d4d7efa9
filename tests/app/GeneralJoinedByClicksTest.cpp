// A general joined to a battalion in the program as a player does it, by clicks: on the ridge, the French
// general and the line battalion share their first hex; a click selects the battalion, a second the
// general under it, and the unit panel's Join joins him. The joined mark shows over the battalion; sent
// into the woods next to it by two clicks, the battalion takes him along and the mark goes with it; the
// panel's Unjoin, with the battalion selected, gives him back, and the mark goes. The join buttons'
// captions, as the screen shows them, name the orders they give: Join and Join battery on the general's
// panel, Unjoin on the panel of the battalion that carries him. Needs Xvfb, xdotool and ImageMagick's
// import, as the other checks driven through the window system, and tesseract to read the captions.
#include "tests/app/ProgramRun.h"
#include "tests/app/WindowSystemDriving.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
namespace generaljoinedbyclicks
{

using namespace apptests;
using namespace apptests::driving;

constexpr unsigned kLineEntity = 10;
constexpr unsigned kGeneralEntity = 13;
// Where the line and the general start, and the wooded hex north-west of it the line is sent to.
constexpr std::array<double, 2> kLineStart{0.0, 0.0};
constexpr std::array<double, 2> kLineForward{-0.5774, 1.0};
// The unit panel's first join button (Join, or Unjoin for a joined pair), a point of the 1024 x 768
// layout.
constexpr const char* kJoinButton = "692,706";
// The joined mark's place over a unit, in map units from its hex's centre (the mod's joined icon
// offset), and the half-width of the box it is looked for in.
constexpr double kMarkRight = 0.25;
constexpr double kMarkUp = 0.45;
constexpr double kMarkBox = 0.12;

// The mark's gold star, on its dark blue badge.
bool isMarkGold(const std::array<int, 4>& c)
{
  return c[0] > 190 && c[1] > 140 && c[1] < 225 && c[2] < 120 && c[0] - c[2] > 100;
}

// The gold pixels of the joined mark's box over the hex.
int markPixels(const Picture& picture, const MapOnScreen& map, const std::array<double, 2>& hex)
{
  const double x = map.originX + (hex[0] + kMarkRight) * map.pixelsPerX;
  const double y = map.originY - (hex[1] + kMarkUp) * map.pixelsPerY;
  const int half = static_cast<int>(std::lround(kMarkBox * map.pixelsPerX));
  int gold = 0;
  for (int py = static_cast<int>(y) - half; py <= static_cast<int>(y) + half; ++py)
    for (int px = static_cast<int>(x) - half; px <= static_cast<int>(x) + half; ++px)
      if (px >= 0 && py >= 0 && px < picture.width && py < picture.height)
        gold += isMarkGold(picture.at(px, py)) ? 1 : 0;
  return gold;
}

// A mark shows with a few dozen gold pixels; the ground, the counters and their bars have none.
constexpr int kMarkSeen = 12;

// The unit panel's picture of the selected unit, whose change tells that another unit is selected.
std::vector<std::array<int, 4>> panelPicture(const Picture& picture)
{
  std::vector<std::array<int, 4>> pixels;
  for (int y = 90; y < 230; y += 3)
    for (int x = picture.width - 240; x < picture.width - 20; x += 3)
      pixels.push_back(picture.at(x, y));
  return pixels;
}

// The join buttons' lit faces: Join is green, Unjoin another colour of its own; the grey of a switched
// off button and the bar's dark blue are neither.
bool isLitFace(const std::array<int, 4>& c)
{
  const bool green = c[1] > 110 && c[1] > c[0] + 30 && c[1] > c[2] + 20;
  return green || isButtonBlue(c) || (c[0] > 150 && c[0] > c[2] + 60);
}

class GeneralJoinedByClicks : public WindowSystemTest
{
protected:
  // The words a join button's caption shows in the picture, as the text recogniser reads them: the face
  // of the button (72 x 28 points of the layout, its centre at x and 62 points above the window's
  // bottom: button 0 at 692, button 1 at 768) within its edges, enlarged, made grey, its contrast
  // stretched and turned dark on light, with a white margin.
  std::string captionShown(const Placement& at, const std::string& shot, float x,
                           const std::string& cut) const
  {
    const int x0 = at.x(x - 32.0f);
    const int y0 = at.y(62.0f + 10.0f);
    const std::string box = std::to_string(at.x(x + 32.0f) - x0) + "x" +
                            std::to_string(at.y(62.0f - 10.0f) - y0) + "+" + std::to_string(x0) + "+" +
                            std::to_string(y0);
    const std::string path = pictureOf(cut);
    if (runTool("convert '" + shot + "' -crop " + box +
                " +repage -resize 400% -colorspace Gray -normalize -negate -bordercolor white -border 30 '" +
                path + "'") != 0)
      return "(the caption could not be cut out of " + shot + ")";
    return recognisedText(path);
  }

  // Whether the picture, of a window of the placement's size, shows the join button lit.
  static std::function<bool(const Picture&)> joinButtonLit(const Placement& at)
  {
    int x = 0;
    int y = 0;
    std::sscanf(layoutPoint(at, kJoinButton).c_str(), "%d,%d", &x, &y);
    const int aside = static_cast<int>(std::lround(30.0f * at.scale()));
    return [width = at.width, height = at.height, x, y, aside](const Picture& shown)
    {
      if (shown.width != width || shown.height != height)
        return false;
      for (const int dx : {-aside, aside})
        if (!isLitFace(shown.at(x + dx, y)))
          return false;
      return true;
    };
  }
};

TEST_F(GeneralJoinedByClicks, TheGeneralJoinsTheBattalionGoesWithItAndIsGivenBackByThePanelsButtons)
{
  if (!requireTool("tesseract", "tesseract-ocr", "to read the join buttons' captions") ||
      !requireTool("convert", "imagemagick", "to cut the captions out of the pictures"))
    return;
  OwnDisplay display(1280, 800);
  ASSERT_TRUE(display.running());
  const std::string name = "general-joined-by-clicks";
  const Placement at = Placement::inWindow(1024, 768);
  RunningProgram program(home, kRidge + "--die " + ridge::kDieState, logOf(name));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the battle's first frame"));
  ASSERT_NO_FATAL_FAILURE(closeObjectives(program, name, at));
  Picture picture;
  const MapOnScreen map = mapShown(program, name, picture);
  ASSERT_TRUE(map.found) << "the French units' marks are not in " << pictureOf(name);
  EXPECT_LT(markPixels(picture, map, kLineStart), kMarkSeen)
      << "a joined mark before the join: " << pictureOf(name);

  // The first click selects the battalion, the first unit of the hex; the second, once the panel shows
  // it, the general under it: the panel's picture changes.
  program.click(map.point(kLineStart));
  ASSERT_NO_FATAL_FAILURE(awaitSelection(program, name + "-line"));
  ASSERT_TRUE(program.capture(picture, pictureOf(name + "-line-selected")));
  const std::vector<std::array<int, 4>> lineShown = panelPicture(picture);
  ASSERT_TRUE(program.drawsFrames(2));
  program.click(map.point(kLineStart));
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-general-selected", "the general in the unit panel",
      [&lineShown](const Picture& shown)
      { return unitPanelShown(shown) && panelPicture(shown) != lineShown; },
      picture));

  // The panel's Join, drawn for the general, joins him to the battalion.
  ASSERT_NO_FATAL_FAILURE(
      awaitScreen(program, name + "-join-button", "the unit panel's Join", joinButtonLit(at), picture));
  // The first joins him with a battalion or squadron, the second, switched off, with a battery.
  EXPECT_EQ(captionShown(at, pictureOf(name + "-join-button"), 692.0f, name + "-join-caption"), "Join")
      << pictureOf(name + "-join-button");
  EXPECT_EQ(captionShown(at, pictureOf(name + "-join-button"), 768.0f, name + "-join-battery-caption"),
            "Join battery")
      << pictureOf(name + "-join-button");
  program.click(layoutPoint(at, kJoinButton));
  ASSERT_TRUE(program.waitForLog("Dispatched an order: Join")) << tailOfLog(name);
  ASSERT_TRUE(program.waitForLog("Morphed 10 to 'fr-line-infantry-leader'")) << tailOfLog(name);
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-joined", "the joined mark over the battalion",
      [&map](const Picture& shown) { return markPixels(shown, map, kLineStart) >= kMarkSeen; }, picture));

  // The battalion, the one unit left to select in the hex, marches a hex off into the woods, which break
  // its order; the general rides with it in its unformed form and the mark shows over its new hex.
  ASSERT_NO_FATAL_FAILURE(orderByClicks(program, name + "-march", map, kLineStart, kLineForward));
  ASSERT_TRUE(program.waitForLog("Morphed 10 to 'fr-line-infantry-unformed-leader'")) << tailOfLog(name);
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-marched", "the joined mark over the battalion's new hex",
      [&map](const Picture& shown) {
        return markPixels(shown, map, kLineForward) >= kMarkSeen && markPixels(shown, map, kLineStart) == 0;
      },
      picture));

  // Selected again, the battalion's panel offers the pair's Unjoin, which gives the general back.
  program.click(map.point(kLineForward));
  ASSERT_NO_FATAL_FAILURE(awaitSelection(program, name + "-unjoin"));
  ASSERT_NO_FATAL_FAILURE(
      awaitScreen(program, name + "-unjoin-button", "the unit panel's Unjoin", joinButtonLit(at), picture));
  EXPECT_EQ(captionShown(at, pictureOf(name + "-unjoin-button"), 692.0f, name + "-unjoin-caption"), "Unjoin")
      << pictureOf(name + "-unjoin-button");
  program.click(layoutPoint(at, kJoinButton));
  ASSERT_TRUE(program.waitForLog("Dispatched an order: Unjoin")) << tailOfLog(name);
  // It stands unformed in the woods, and is given back as the plain battalion in that form.
  ASSERT_TRUE(program.waitForLog("Morphed 10 to 'fr-line-infantry-unformed'")) << tailOfLog(name);
  ASSERT_NO_FATAL_FAILURE(awaitScreen(
      program, name + "-unjoined", "the battalion without the joined mark",
      [&map](const Picture& shown) { return markPixels(shown, map, kLineForward) == 0; }, picture));

  // The autosave the close writes has the two side by side on the new hex, each on his own.
  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << readText(logOf(name));
  expectSavedOn(kLineEntity, kLineForward, "the battalion", name);
  expectSavedOn(kGeneralEntity, kLineForward, "the general", name);
  const std::string save = readText(autosave().string());
  EXPECT_EQ(save.find("\"leader\":13"), std::string::npos) << save;
}

} // namespace generaljoinedbyclicks
} // namespace

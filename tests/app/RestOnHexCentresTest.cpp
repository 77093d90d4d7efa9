// Units come to rest on their hexes' centres in the program as a player plays it: on the ridge the supply
// wagon, its grenadiers aboard, is sent a hex east towards the high ground by two clicks, the French turn
// is ended by the end-turn button and its question, and the computer plays the British turn. The window
// is closed then, and the autosave it writes holds every unit still and on the centre of its hex: the
// wagon on the hex it was sent to, and the British where the computer moved them. Needs Xvfb, xdotool
// and ImageMagick's import, as the other checks driven through the window system.
#include "tests/app/ProgramRun.h"
#include "tests/app/RidgeUnitsAtRest.h"
#include "tests/app/WindowSystemDriving.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{
namespace restonhexcentres
{

using namespace apptests;
using namespace apptests::driving;

// The wagon (with its riders) and the hex east of its own, where the ground starts rising to the ridge.
constexpr unsigned kWagonEntity = 14;
constexpr std::array<double, 2> kWagonForward{1.7321, 1.0};
// The British units and the hexes they start on.
struct BritishUnit
{
  unsigned entity;
  std::array<double, 2> start;
};
constexpr BritishUnit kBritish[] = {
    {20, {3.4641, 2.0}}, {21, {5.1962, 3.0}}, {22, {5.7735, 2.0}}, {23, {3.4641, 2.0}}};
// The log's line when the computer hands the turn back.
constexpr const char* kFrenchTurnAgain = "It is now Turn 2, Side 0 phasing";

class RestOnHexCentres : public WindowSystemTest
{
};

TEST_F(RestOnHexCentres, AWagonSentTowardsTheRidgeAndTheComputersTurnLeaveEveryUnitOnItsHexCentre)
{
  OwnDisplay display(1280, 800);
  ASSERT_TRUE(display.running());
  const std::string name = "rest-on-hex-centres";
  const Placement at = Placement::inWindow(1024, 768);
  RunningProgram program(home, kRidge + "--die " + ridge::kDieState, logOf(name));
  ASSERT_NO_FATAL_FAILURE(waitUntilShown(program, name, "the battle's first frame"));
  ASSERT_NO_FATAL_FAILURE(closeObjectives(program, name, at));
  Picture picture;
  const MapOnScreen map = mapShown(program, name, picture);
  ASSERT_TRUE(map.found) << "the French units' marks are not in " << pictureOf(name);

  ASSERT_NO_FATAL_FAILURE(orderByClicks(program, name + "-wagon", map, kWagonHex, kWagonForward));

  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-end-turn", "the end-turn button",
                                      buttonShown(at, ridge::kEndTurn), picture));
  program.click(layoutPoint(at, ridge::kEndTurn));
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-end-turn-question", "the end turn's confirmation",
                                      buttonShown(at, ridge::kConfirmEndTurn), picture));
  program.click(layoutPoint(at, ridge::kConfirmEndTurn));
  ASSERT_TRUE(program.waitForLog(kFrenchTurnAgain))
      << "the computer did not hand the turn back within " << kRigLimit.count() << " s\n"
      << tailOfLog(name);
  ASSERT_NO_FATAL_FAILURE(awaitScreen(program, name + "-french-turn", "the end-turn button again",
                                      buttonShown(at, ridge::kEndTurn), picture));

  ASSERT_TRUE(program.close());
  EXPECT_EQ(program.exitStatus, 0) << readText(logOf(name));
  const std::string save = readText(autosave().string());
  ASSERT_FALSE(save.empty()) << readText(logOf(name));
  EXPECT_EQ(ridgeUnitsNotAtRest(save, 8), "") << save;
  const std::vector<double> wagon = savedPosition(autosave(), kWagonEntity);
  ASSERT_EQ(wagon.size(), 2u) << save;
  EXPECT_LT(std::hypot(wagon[0] - kWagonForward[0], wagon[1] - kWagonForward[1]), kOnHexCentre)
      << "the wagon at " << shownPosition(wagon);
  int moved = 0;
  for (const BritishUnit& unit : kBritish)
  {
    const std::vector<double> now = savedPosition(autosave(), unit.entity);
    moved += now.size() == 2 && std::hypot(now[0] - unit.start[0], now[1] - unit.start[1]) > 0.5 ? 1 : 0;
  }
  EXPECT_GT(moved, 0) << "the computer moved none of its units\n" << save;
}

} // namespace restonhexcentres
} // namespace

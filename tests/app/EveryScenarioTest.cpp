// Every stand-alone battle of the bundle, the large one included, is reached from the start menu by
// clicks: one run of the program opens each scenario of the New game list in turn, reads its objectives
// and leaves it through the battle menu back to the start menu. The campaign's battles are reached
// through the campaign menu (CampaignTest). Needs a display (scripts/test.sh starts Xvfb when none is
// set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
namespace everyscenario
{

using namespace apptests;

// Window points (1024 x 768, drawn one to one). The New game list opens with its first row selected and
// drawn at the list's top; the rows below it follow a row height apart.
constexpr int kListX = 305;
constexpr int kFirstRowY = 200;
constexpr int kRowHeight = 43;
constexpr const char* kTopBarMenu = "928,24";
constexpr const char* kMenuLeave = "512,556";
// Frames one scenario takes: chosen, started, its objectives closed, left.
constexpr int kPerScenario = 80;

const char* const kScenarios[] = {
    "data/scenarios/pack-skirmishes/ridge/state.json",   "data/scenarios/pack-skirmishes/orchard/state.json",
    "data/scenarios/pack-skirmishes/outpost/state.json", "data/scenarios/pack-skirmishes/depot/state.json",
    "data/scenarios/pack-battles/marchfeld/state.json",
};

using EveryScenario = ProgramTest;

TEST_F(EveryScenario, EachStandAloneBattleIsOpenedFromTheNewGameWindow)
{
  std::string taps;
  int frame = 5;
  for (int row = 0; row < static_cast<int>(std::size(kScenarios)); ++row)
  {
    const std::string rowPoint = std::to_string(kListX) + "," + std::to_string(kFirstRowY + kRowHeight * row);
    taps += tap(kStartMenuNewGame, frame) + tap(rowPoint, frame + 6) + tap(kNewGamePlay, frame + 10) +
            tap(kObjectivesContinue, frame + 50) + tap(kTopBarMenu, frame + 60) + tap(kMenuLeave, frame + 66);
    frame += kPerScenario;
  }
  run("every-scenario", taps + " --frames " + std::to_string(frame));
  ASSERT_EQ(status, 0) << log;

  // Each battle started in the list's order, each after the one before it had been left.
  std::size_t from = 0;
  for (const char* scenario : kScenarios)
  {
    const std::size_t started = log.find(std::string("Starting game: ") + scenario, from);
    ASSERT_NE(started, std::string::npos) << scenario << "\n" << log;
    from = started + 1;
  }
  EXPECT_EQ(warningLines(log), std::vector<std::string>{});
  // The last battle was left too: the start menu is back.
  ASSERT_TRUE(read) << picture;
  EXPECT_TRUE(isButtonBlue(shot.at(362, 268)));
}

} // namespace everyscenario
} // namespace

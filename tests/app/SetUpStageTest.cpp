// The set-up stage as a player meets it: the Outpost chosen from the start menu for France, its
// objectives closed, then the deployment ended by its button. While the player sets up, the battle's
// message tells them to deploy, no empty event log stands under the deployment list and the end-turn
// button is switched off; once play begins the message has left the map, the log shows its first turn
// and the end-turn button can be used. A battle that opens without a set-up stage (the ridge) says
// nothing about deploying. Needs a display (scripts/test.sh starts Xvfb when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
namespace setupcheck
{

using namespace apptests;

// Window points (1024 x 768, drawn one to one): the new-game window's Outpost on the Ridge and the
// deployment panel's End deployment button.
constexpr const char* kOutpost = "305,286";
constexpr const char* kEndDeployment = "128,358";
constexpr int kSettingUp = 70;
constexpr int kPlaying = 140;

// A window area in picture pixels.
struct Area
{
  int x0;
  int y0;
  int x1;
  int y1;
};
// Where the battle's message panel stands over the top of the map.
constexpr Area kMessage{262, 116, 762, 164};
// Under the deployment list and its End deployment button, where the log stood as an empty box.
constexpr Area kUnderDeployment{4, 380, 252, 570};
// Under the objectives once play begins: the event log.
constexpr Area kLog{4, 128, 252, 320};

// Pixels of the panels' light frames and texts in the area; the map's background and the panels'
// insides are dark, and no hex reaches these areas at the battle's first view.
int lightPixels(const Picture& picture, const Area& area)
{
  int count = 0;
  for (int y = area.y0; y < area.y1 && y < picture.height; ++y)
  {
    for (int x = area.x0; x < area.x1 && x < picture.width; ++x)
    {
      const std::array<int, 4> c = picture.at(x, y);
      count += c[0] + c[1] + c[2] > 420 ? 1 : 0;
    }
  }
  return count;
}

class SetUpStage : public ProgramTest
{
protected:
  // The outpost started from the start menu as the French, who set up first; the objectives closed and,
  // at frame 80, the set-up ended with "End deployment".
  static std::string outpostSetUpTaps()
  {
    return tap(kStartMenuNewGame, 5) + tap(kOutpost, 9) + tap(kNewGameFrance, 12) + tap(kNewGameEasy, 16) +
           tap(kNewGamePlay, 20) + tap(kObjectivesContinue, 40) + tap(kEndDeployment, 80);
  }
};

TEST_F(SetUpStage, TheMessageTellsThePlayerToDeployAndNoEmptyLogStandsUntilPlayBegins)
{
  const std::string taps = outpostSetUpTaps();
  runTakingSnapshots("set-up-stage", taps + " --frames 150", {kSettingUp, kPlaying});
  ASSERT_EQ(status, 0) << log;
  ASSERT_NE(log.find("Starting game: data/scenarios/pack-skirmishes/outpost/state.json"), std::string::npos)
      << log;
  const Picture& settingUp = shots[kSettingUp];
  const Picture& playing = shots[kPlaying];
  ASSERT_EQ(settingUp.width, 1024);
  ASSERT_EQ(playing.width, 1024);

  // Setting up: the message's frame and words over the map, nothing under the deployment list.
  EXPECT_GT(lightPixels(settingUp, kMessage), 400);
  EXPECT_LT(lightPixels(settingUp, kUnderDeployment), 20);
  // Playing: the message is gone; the log stands under the objectives with its first line.
  EXPECT_LT(lightPixels(playing, kMessage), 20);
  EXPECT_GT(lightPixels(playing, kLog), 400);
  EXPECT_NE(log.find("Ending Deployment Phase"), std::string::npos) << log;
}

// The face of the end-turn button at the bottom right, inside its frame and clear of its caption.
constexpr Area kEndTurnFace{872, 704, 1008, 716};

// The pixels of the area whose colour the test given accepts.
template <class Test> int pixelsWhere(const Picture& picture, const Area& area, Test test)
{
  int count = 0;
  for (int y = area.y0; y < area.y1 && y < picture.height; ++y)
  {
    for (int x = area.x0; x < area.x1 && x < picture.width; ++x)
    {
      count += test(picture.at(x, y)) ? 1 : 0;
    }
  }
  return count;
}

// The set-up is ended with "End deployment" beside the list; the end-turn button stands switched off
// until then, greyed, and is the player's again once play begins.
TEST_F(SetUpStage, TheEndTurnButtonIsSwitchedOffUntilTheDeploymentEnds)
{
  const std::string taps = outpostSetUpTaps();
  runTakingSnapshots("set-up-end-turn", taps + " --frames 150", {kSettingUp, kPlaying});
  ASSERT_EQ(status, 0) << log;
  const Picture& settingUp = shots[kSettingUp];
  const Picture& playing = shots[kPlaying];
  ASSERT_EQ(settingUp.width, 1024);
  ASSERT_EQ(playing.width, 1024);
  const int face = (kEndTurnFace.x1 - kEndTurnFace.x0) * (kEndTurnFace.y1 - kEndTurnFace.y0);

  EXPECT_GT(pixelsWhere(settingUp, kEndTurnFace, isButtonGrey), face * 9 / 10);
  EXPECT_EQ(pixelsWhere(settingUp, kEndTurnFace, isButtonBlue), 0);
  // Play has begun: the button is the player's again.
  EXPECT_GT(pixelsWhere(playing, kEndTurnFace, isButtonBlue), face * 9 / 10);
  EXPECT_NE(log.find("Ending Deployment Phase"), std::string::npos) << log;
}

TEST_F(SetUpStage, ABattleWithoutASetUpStageOpensWithNoMessage)
{
  run("ridge-no-set-up", kRidge + tap(kObjectivesContinue, 5) + " --frames 20");
  ASSERT_EQ(status, 0) << log;
  ASSERT_TRUE(read);
  EXPECT_LT(lightPixels(shot, kMessage), 20);
}

} // namespace setupcheck
} // namespace

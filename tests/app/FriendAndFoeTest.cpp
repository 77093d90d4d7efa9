// The battle screen tells the player's side from the enemy's: the scenario panel shows the objective of
// the side the player chose, and each side's counters on the map wear that side's colour. Played in the
// program from the start menu and the ridge's play-through. Needs a display (scripts/test.sh starts Xvfb
// when none is set); the objective is read by the text recogniser.
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

namespace
{
namespace friendandfoe
{

using namespace apptests;

// Window points (1024 x 768, drawn one to one): the new-game window's ridge and its choice of Britain.
constexpr const char* kNewGameRidge = "305,200";
constexpr const char* kNewGameBritain = "580,482";

using FriendAndFoe = ProgramTest;

// A player who takes Britain against the computer's France is briefed with Britain's mission in the
// new-game window and reads Britain's objective in the panel, not the ones the scenario file's player
// (France) has, whichever side is moving.
TEST_F(FriendAndFoe, ThePanelShowsTheObjectiveOfTheSideThePlayerChose)
{
  if (!haveTextRecogniser())
    GTEST_SKIP() << "no text recogniser (the tesseract-ocr package of scripts/setup-deps.sh)";
  runTakingSnapshots("friend-and-foe-britain",
                     tap(kStartMenuNewGame, 5) + tap(kNewGameRidge, 9) + tap(kNewGameBritain, 12) +
                         tap(kNewGamePlay, 16) + tap(kObjectivesContinue, 40) + " --frames 90",
                     {15, 60});
  ASSERT_EQ(status, 0) << log;
  ASSERT_TRUE(read) << picture;
  const std::string briefing = snapshotPath("friend-and-foe-britain", 15);
  const std::string mission = recognisedText(briefing);
  EXPECT_NE(mission.find("Delay the enemy advance"), std::string::npos) << briefing << " reads: " << mission;
  EXPECT_EQ(mission.find("Clear the ridge"), std::string::npos) << briefing << " reads: " << mission;
  for (const std::string& shown : {snapshotPath("friend-and-foe-britain", 60), picture})
  {
    const std::string words = recognisedText(shown);
    EXPECT_NE(words.find("Keep at least one unit"), std::string::npos) << shown << " reads: " << words;
    EXPECT_EQ(words.find("Clear the ridge"), std::string::npos) << shown << " reads: " << words;
  }
}

// The sides' coats as the map tints their counters: Britain red, France blue.
bool isBritishCoat(const std::array<int, 4>& c)
{
  return std::abs(c[0] - 186) < 30 && std::abs(c[1] - 40) < 25 && std::abs(c[2] - 38) < 25;
}
bool isFrenchCoat(const std::array<int, 4>& c)
{
  return std::abs(c[0] - 44) < 25 && std::abs(c[1] - 74) < 25 && std::abs(c[2] - 164) < 30;
}

// The pixels of the box around a point that the test accepts.
template <class Test> int pixelsAround(const Picture& picture, int x, int y, int half, Test test)
{
  int count = 0;
  for (int py = y - half; py <= y + half; ++py)
    for (int px = x - half; px <= x + half; ++px)
      count += test(picture.at(px, py)) ? 1 : 0;
  return count;
}

// After the play-through's first French turn and the computer's British turn, both batteries are in
// view, guns of the same kind and art: the French battery on its hill wears France's blue, the British
// battery on the ridge Britain's red, and neither the other's.
TEST_F(FriendAndFoe, EachSidesCountersWearTheirSidesColour)
{
  run("friend-and-foe-counters", std::string("--die ") + ridge::kDieState + " " + kRidge +
                                     tap(kObjectivesContinue, 5) + ridge::firstTurn(50) + " --frames 470");
  ASSERT_EQ(status, 0) << log;
  ASSERT_TRUE(read) << picture;
  ASSERT_NE(log.find("It is now Turn 2, Side 0"), std::string::npos) << "the British turn is over";
  struct Battery
  {
    const char* name;
    int x;
    int y;
    bool french;
  };
  // The guns' discs stand above the hex's middle, below the battery's markers.
  for (const Battery& battery :
       {Battery{"French battery", 688, 494, true}, Battery{"British battery", 688, 372, false}})
  {
    const int french = pixelsAround(shot, battery.x, battery.y, 16, isFrenchCoat);
    const int british = pixelsAround(shot, battery.x, battery.y, 16, isBritishCoat);
    EXPECT_GT(battery.french ? french : british, 40) << battery.name;
    EXPECT_LT(battery.french ? british : french, 5) << battery.name;
  }
}

} // namespace friendandfoe
} // namespace

// A shot seen in flight in the program: on the ridge, France's battery, drawn up to its hill in the
// first turn, fires in that same turn by clicks (the unit, the target's hex, the combat analysis's
// Attack) on the British battery where it starts, east of the ridge, and the snapshots taken frame by
// frame while it fires show its round shot on the open ground between the guns and their target in a
// frame of its own: not before the order, not at the muzzle, not after it lands. Once the computer has
// played, the British battery stands on the ridge two hexes from the hill, too close for a shot to be
// seen between. Needs a display (scripts/test.sh starts Xvfb when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using namespace apptests;
using namespace apptests::ridge;

// The frame of the click on the combat analysis's Attack button, and the frames the snapshots cover:
// one before it, then every frame until the shot has long landed.
constexpr int kAttackFrame = 490;
constexpr int kBeforeOrder = kAttackFrame - 2;
constexpr int kFirstWatched = kAttackFrame + 1;
constexpr int kLastWatched = kAttackFrame + 40;

// The open ground between the battery's hill and the British battery, clear of both units, their
// health bars, the facing buttons and the losses meters; a shot from one to the other crosses it.
constexpr int kGroundLeft = 730;
constexpr int kGroundRight = 850;
constexpr int kGroundTop = 395;
constexpr int kGroundBottom = 478;
// Where the battery and its target stand, left and right of that ground; the target's hex is clicked
// below the facing buttons that cover its upper half.
constexpr int kBatteryX = 687;
constexpr int kTargetX = 887;
constexpr const char* kBritishBatteryAtStart = "887,410";

// The round shot's iron: a dark, faintly blue grey. The grass, its hex lines and the ball's green-tinted
// shadow are greener; the outlines of bars and icons are darker.
bool isRoundShot(const std::array<int, 4>& c)
{
  return c[0] >= 30 && c[0] <= 140 && std::abs(c[0] - c[1]) < 8 && c[2] - c[0] >= 4 && c[2] - c[0] <= 25;
}

struct ShotPixels
{
  int count = 0;
  // The mean column of the pixels found; -1 when none.
  int meanX = -1;
};

ShotPixels shotPixelsOn(const Picture& picture)
{
  ShotPixels found;
  long sumX = 0;
  for (int y = kGroundTop; y < kGroundBottom; ++y)
    for (int x = kGroundLeft; x < kGroundRight; ++x)
      if (isRoundShot(picture.at(x, y)))
      {
        ++found.count;
        sumX += x;
      }
  if (found.count > 0)
    found.meanX = static_cast<int>(sumX / found.count);
  return found;
}

// A ball on the ground between covers a few dozen pixels; nothing else there has its colour.
constexpr int kShotSeen = 20;

using ShotInFlight = ProgramTest;

TEST_F(ShotInFlight, TheBatterysRoundShotIsSeenBetweenTheGunsAndTheirTargetInOneFrame)
{
  std::string steps = std::string(" --die ") + kDieState + " " + kRidge + tap(kObjectivesContinue, 5) +
                      tap(kHussars, 50) + tap(kHussarsForward, 60) + tap(kBattery, 70) +
                      tap(kBatteryForward, 80);
  steps += tap(kBatteryForward, kAttackFrame - 30) + tap(kBritishBatteryAtStart, kAttackFrame - 20) +
           tap(kAttack, kAttackFrame);
  std::vector<int> frames{kBeforeOrder};
  for (int frame = kFirstWatched; frame <= kLastWatched; ++frame)
    frames.push_back(frame);
  runTakingSnapshots("shot-in-flight", steps + " --frames " + std::to_string(kLastWatched + 2), frames);
  ASSERT_EQ(status, 0) << log;
  // The clicks gave the two moves, then the battery's attack and nothing else, all in France's first
  // turn.
  const std::size_t hussarsMove = log.find("Dispatched an order: Move");
  ASSERT_NE(hussarsMove, std::string::npos) << log;
  const std::size_t batteryMove = log.find("Dispatched an order: ", hussarsMove + 1);
  ASSERT_NE(batteryMove, std::string::npos) << log;
  EXPECT_EQ(log.compare(batteryMove, 25, "Dispatched an order: Move"), 0) << log.substr(hussarsMove);
  const std::size_t attack = log.find("Dispatched an order: ", batteryMove + 1);
  ASSERT_NE(attack, std::string::npos) << log.substr(hussarsMove);
  EXPECT_EQ(log.compare(attack, 33, "Dispatched an order: RangedAttack"), 0) << log.substr(hussarsMove);
  EXPECT_EQ(log.find("Dispatched an order: ", attack + 1), std::string::npos) << log.substr(hussarsMove);
  EXPECT_EQ(log.find("It is now Turn 1, Side 1 phasing"), std::string::npos) << log;

  EXPECT_EQ(shotPixelsOn(shots.at(kBeforeOrder)).count, 0) << "the ground is not clear before the order";
  std::vector<int> seenIn;
  for (int frame = kFirstWatched; frame <= kLastWatched; ++frame)
  {
    const ShotPixels found = shotPixelsOn(shots.at(frame));
    if (found.count >= kShotSeen)
    {
      seenIn.push_back(frame);
      // Between the guns and their target, not at either.
      EXPECT_GT(found.meanX, kBatteryX) << frame;
      EXPECT_LT(found.meanX, kTargetX) << frame;
    }
    else
    {
      EXPECT_EQ(found.count, 0) << "a part of a ball on frame " << frame;
    }
  }
  ASSERT_FALSE(seenIn.empty()) << "no round shot was seen in flight; see "
                               << snapshotPath("shot-in-flight", kFirstWatched) << " and the frames after it";
  // The shot flies a few steps: it was seen in one run of frames, with the frames before its flight and
  // after its landing clear.
  EXPECT_EQ(seenIn.back() - seenIn.front() + 1, static_cast<int>(seenIn.size()));
  EXPECT_GT(seenIn.front(), kFirstWatched);
  EXPECT_LT(seenIn.back(), kLastWatched);
}

} // namespace

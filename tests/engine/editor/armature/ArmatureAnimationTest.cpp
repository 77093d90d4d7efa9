// The armature's player and its frame time model: phases, movement events, lists, jumps and speed.
#include "tests/engine/editor/armature/ArmatureTestSupport.h"

#include "engine/editor/armature/Tween.h"

#include <gtest/gtest.h>

namespace
{

using namespace editor;
using armaturetest::ArmatureBuilder;
using armaturetest::EventLog;

// Plays small armatures built in code and checks both the bone's pose and the log of events after
// a counted number of steps. The data has to be registered before an armature is made from it, and
// the log has to listen before the first play call, because that call can already raise a start
// event. Time moves only through stepFrame, so each event can be pinned to the step that raises
// it.
class ArmatureAnimationTest : public armaturetest::ArmatureFixture
{
protected:
  // "soldier": one bone "body" moving from x 0 to x 100 over "walk" (10 frames, looping), from x 0 to
  // x 30 over "wave" (4 frames, once: the last of its frames is frame 3) and "stand" (a single frame
  // at x 7).
  Armature* soldier()
  {
    ArmatureBuilder build("soldier");
    build.bone("body");
    MovementData* walk = build.movement("walk", 10, true);
    MovementBoneData* walkBody = ArmatureBuilder::boneMovement(walk, "body");
    ArmatureBuilder::frame(walkBody, 0, 0.0f);
    // The key at index 10 lies past the frames 0 to 9 that a movement of 10 frames covers, so
    // halfway through the pose is 45 and not 50.
    ArmatureBuilder::frame(walkBody, 10, 100.0f);
    MovementData* wave = build.movement("wave", 4, false);
    MovementBoneData* waveBody = ArmatureBuilder::boneMovement(wave, "body");
    ArmatureBuilder::frame(waveBody, 0, 0.0f);
    ArmatureBuilder::frame(waveBody, 3, 30.0f);
    MovementData* stand = build.movement("stand", 0, false);
    ArmatureBuilder::frame(ArmatureBuilder::boneMovement(stand, "body"), 0, 7.0f);
    build.registerAll();
    Armature* armature = armatureNamed("soldier");
    log.listenTo(armature->readAnimation());
    return armature;
  }

  // Steps one frame at a time by default, because a single long step raises just one wrap however
  // many passes it covers.
  void steps(Armature* armature, int count, float frames = 1.0f)
  {
    for (int i = 0; i < count; ++i)
      armature->stepFrame(frames * kFrame);
  }

  static float bodyX(Armature* armature) { return armature->findBone("body")->readWorldInfo()->x; }

  EventLog log;
};

// No step is made here: the play call itself has to raise the start event, choose the loop kind
// and set the first pose.
TEST_F(ArmatureAnimationTest, ATransitionOfZeroStartsTheMainPhaseInThePlayingStep)
{
  Armature* armature = soldier();
  armature->readAnimation()->playMovement("walk", 0, 1);
  EXPECT_EQ(log.names(), std::vector<std::string>{"start walk"});
  EXPECT_EQ(armature->readAnimation()->readLoopKind(), loopFront);
  EXPECT_FLOAT_EQ(bodyX(armature), 0.0f);
}

TEST_F(ArmatureAnimationTest, ALoopingMovementStartsOnceAndCompletesALoopAtEveryWrap)
{
  Armature* armature = soldier();
  ArmatureAnimation* player = armature->readAnimation();
  player->playMovement("walk", 0, 1);
  steps(armature, 5);
  EXPECT_NEAR(bodyX(armature), 45.0f, 1e-3); // frame 4.5 of the key-frame span 0..9
  // Nine steps in all, still inside the first pass; the tenth wraps. The 20 after that bring two
  // more wraps, and the start event isn't repeated.
  steps(armature, 4);
  EXPECT_EQ(log.names(), std::vector<std::string>{"start walk"});
  steps(armature, 1);
  EXPECT_EQ(log.names(), (std::vector<std::string>{"start walk", "loop walk"}));
  steps(armature, 20);
  EXPECT_EQ(log.names(), (std::vector<std::string>{"start walk", "loop walk", "loop walk", "loop walk"}));
  EXPECT_TRUE(player->isPlaying());
}

// The third step ends the transition and raises the start event, and the movement's own 4 frames
// then end on step 3 + 4 = 7.
TEST_F(ArmatureAnimationTest, AMovementPlayedOnceStartsAfterItsTransitionAndCompletesAtItsEnd)
{
  Armature* armature = soldier();
  ArmatureAnimation* player = armature->readAnimation();
  player->playMovement("wave", 3, 0);
  steps(armature, 2);
  EXPECT_TRUE(log.names().empty());
  steps(armature, 1);
  EXPECT_EQ(log.names(), std::vector<std::string>{"start wave"});
  steps(armature, 3);
  EXPECT_EQ(log.names(), std::vector<std::string>{"start wave"});
  steps(armature, 1);
  EXPECT_EQ(log.names(), (std::vector<std::string>{"start wave", "complete wave"}));
  EXPECT_TRUE(player->isComplete());
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FLOAT_EQ(bodyX(armature), 30.0f);
  // Steps after the end add no events, so completion is reported once.
  steps(armature, 10);
  EXPECT_EQ(log.entries.size(), 2u);
}

// A duration of 0 selects the single-frame kind, which sets its pose in the play call and raises
// no start event either.
TEST_F(ArmatureAnimationTest, ASingleFrameMovementHoldsItsPoseAndNeverCompletes)
{
  Armature* armature = soldier();
  ArmatureAnimation* player = armature->readAnimation();
  player->playMovement("stand", 0, 0);
  EXPECT_EQ(player->readLoopKind(), singleFrame);
  EXPECT_FLOAT_EQ(bodyX(armature), 7.0f);
  steps(armature, 30);
  EXPECT_TRUE(log.names().empty());
  EXPECT_FLOAT_EQ(bodyX(armature), 7.0f);
}

TEST_F(ArmatureAnimationTest, StepsLongerThanASecondAreIgnored)
{
  Armature* armature = soldier();
  armature->readAnimation()->playMovement("walk", 0, 1);
  // The long step is dropped as a whole and not cut down to a second, so the pose stays at 0.
  armature->stepFrame(1.5f);
  EXPECT_FLOAT_EQ(bodyX(armature), 0.0f);
  EXPECT_EQ(log.names(), std::vector<std::string>{"start walk"});
  // Half a second is three passes of the movement; one step raises one wrap.
  armature->stepFrame(0.5f);
  EXPECT_EQ(log.names(), (std::vector<std::string>{"start walk", "loop walk"}));
}

TEST_F(ArmatureAnimationTest, AListPlaysEachEntryOnceAfterTheOtherAndRepeatsOnlyWhenLooping)
{
  struct ListCase
  {
    bool loopList;
    std::vector<std::string> expected;
  };
  const ListCase cases[] = {
      {false, {"start wave", "complete wave", "start walk", "complete walk"}},
      {true,
       {"start wave", "complete wave", "start walk", "complete walk", "start wave", "complete wave",
        "start walk"}},
  };
  for (const ListCase& c : cases)
  {
    SCOPED_TRACE(c.loopList ? "looping list" : "list once");
    // The log is shared by both cases, so the first one's events have to go before soldier() makes
    // the next armature.
    log.entries.clear();
    Armature* armature = soldier();
    armature->readAnimation()->playMovementNames({"wave", "walk"}, 0, c.loopList);
    // wave lasts 4 frames, walk (played without looping as a list entry) 10, then wave again; the
    // next entry starts in the step that completes the one before.
    steps(armature, 18);
    EXPECT_EQ(log.names(), c.expected);
    // The single list ends after 4 + 10 = 14 steps and the last 4 stay silent. The looping one
    // reaches 14 + 4 = 18, where wave completes and walk has just started again.
    EXPECT_EQ(armature->readAnimation()->isComplete(), !c.loopList);
  }
}

// The movements were added as walk, wave and stand, so they have the indexes 0, 1 and 2, and 7 is
// outside.
TEST_F(ArmatureAnimationTest, PlayingByIndexUsesTheOrderOfAddition)
{
  Armature* armature = soldier();
  armature->readAnimation()->playMovementIndexes({1}, 0, false);
  EXPECT_EQ(armature->readAnimation()->readMovementId(), "wave");
  armature->readAnimation()->playMovementAt(0, 0, 1);
  EXPECT_EQ(armature->readAnimation()->readMovementId(), "walk");
  // Outside the list nothing changes.
  armature->readAnimation()->playMovementAt(7, 0, 1);
  EXPECT_EQ(armature->readAnimation()->readMovementId(), "walk");
}

TEST_F(ArmatureAnimationTest, AnUnknownMovementLeavesThePlayerWithoutOne)
{
  Armature* armature = soldier();
  ArmatureAnimation* player = armature->readAnimation();
  player->playMovement("walk", 0, 1);
  // The failed lookup also drops the walk that was playing, so the calls below run with no
  // movement data and must cope with that.
  player->playMovement("fly", 0, 1);
  EXPECT_EQ(player->readMovementData(), nullptr);
  player->jumpAndPlay(2); // nothing to jump in
  player->assignSpeedScale(3.0f);
  EXPECT_FLOAT_EQ(player->readProcessScale(), 3.0f);
}

TEST_F(ArmatureAnimationTest, JumpingMovesThePoseWithoutFrameEvents)
{
  ArmatureBuilder build("drummer");
  build.bone("stick");
  MovementData* beat = build.movement("beat", 20, true);
  MovementBoneData* stick = ArmatureBuilder::boneMovement(beat, "stick");
  ArmatureBuilder::frame(stick, 0, 0.0f)->eventName = "down";
  ArmatureBuilder::frame(stick, 5, 50.0f)->eventName = "up";
  ArmatureBuilder::frame(stick, 10, 100.0f)->eventName = "down";
  // Closes the key-frame span at 0 to 19, so a step moves 19 / 20 = 0.95 of a frame.
  ArmatureBuilder::frame(stick, 19, 100.0f);
  build.registerAll();
  Armature* armature = armatureNamed("drummer");
  log.listenTo(armature->readAnimation());
  armature->readAnimation()->playMovement("beat", 0, 1);
  // Clears what the start raised, so that the jump has to leave the log empty by itself.
  log.entries.clear();

  armature->readAnimation()->jumpAndPlay(8);
  EXPECT_TRUE(log.entries.empty());
  // Frame 8 is 3 of the 5 frames from key 5 to key 10: 50 + 50 * 3 / 5 = 80. The "up" of key 5 was
  // jumped over and stays unreported.
  EXPECT_NEAR(armature->findBone("stick")->readWorldInfo()->x, 80.0f, 1e-3);
  EXPECT_TRUE(armature->readAnimation()->isPlaying());

  // Playing on from there reaches the next key frame with its event.
  steps(armature, 3);
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].what, "stick:down");
  EXPECT_EQ(log.entries[0].origin, 10);

  armature->readAnimation()->jumpAndPause(3);
  EXPECT_TRUE(armature->readAnimation()->isPaused());
  // Frame 3 lies between keys 0 and 5, which gives 50 * 3 / 5 = 30. The pause then holds it
  // through five more steps.
  EXPECT_NEAR(armature->findBone("stick")->readWorldInfo()->x, 30.0f, 1e-3);
  steps(armature, 5);
  EXPECT_NEAR(armature->findBone("stick")->readWorldInfo()->x, 30.0f, 1e-3);
}

TEST_F(ArmatureAnimationTest, ASpeedSetWhilePlayingReachesChildArmaturesAtOnce)
{
  ArmatureBuilder horse("horse");
  horse.bone("leg");
  MovementData* gallop = horse.movement("gallop", 8, true);
  ArmatureBuilder::frame(ArmatureBuilder::boneMovement(gallop, "leg"), 0, 0.0f);
  // Both armatures are registered before the rider is made, because the saddle's display is itself
  // an armature made from the horse data.
  horse.registerAll();
  ArmatureBuilder rider("rider");
  rider.bone("saddle", "", {"@horse"});
  MovementData* ride = rider.movement("ride", 8, true);
  ArmatureBuilder::frame(ArmatureBuilder::boneMovement(ride, "saddle"), 0, 0.0f);
  rider.registerAll();

  Armature* armature = armatureNamed("rider");
  Bone* saddle = armature->findBone("saddle");
  Armature* child = saddle->readChildArmature();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->readParentBone(), saddle);
  ArmatureAnimation* player = armature->readAnimation();
  player->playMovement("ride", 0, 1);
  EXPECT_FLOAT_EQ(child->readAnimation()->readSpeedScale(), 1.0f);

  // Set after play and with no step in between, so the bone's tween and the child's player have to
  // get the speed inside this call.
  player->assignSpeedScale(2.5f);
  EXPECT_FLOAT_EQ(player->readProcessScale(), 2.5f);
  EXPECT_FLOAT_EQ(saddle->readTween()->readProcessScale(), 2.5f);
  EXPECT_FLOAT_EQ(child->readAnimation()->readSpeedScale(), 2.5f);
}

TEST_F(ArmatureAnimationTest, BonesWithoutDataInTheMovementStopAndHideUnlessTheyIgnoreIt)
{
  ArmatureBuilder build("pair");
  build.bone("kept");
  build.bone("hidden");
  build.bone("ignoring");
  MovementData* move = build.movement("move", 10, true);
  ArmatureBuilder::frame(ArmatureBuilder::boneMovement(move, "kept"), 0, 1.0f);
  build.registerAll();
  Armature* armature = armatureNamed("pair");
  armature->findBone("ignoring")->assignIgnoreMovementBoneData(true);
  // Starts both bones on the data of "kept" first. Without a running tween, a later complete state
  // would not show that playing "move" had stopped it.
  armature->findBone("hidden")->readTween()->playBoneMovement(move->findBoneMovement("kept"), 0, 10, 1, 0);
  armature->findBone("ignoring")->readTween()->playBoneMovement(move->findBoneMovement("kept"), 0, 10, 1, 0);

  armature->readAnimation()->playMovement("move", 0, 1);
  EXPECT_FALSE(armature->findBone("kept")->readTween()->isComplete());
  EXPECT_TRUE(armature->findBone("hidden")->readTween()->isComplete());
  EXPECT_FALSE(armature->findBone("ignoring")->readTween()->isComplete());
}

} // namespace

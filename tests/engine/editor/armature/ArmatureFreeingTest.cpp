// Players that outlive what they drive: a bone detached while its movement plays, a player replaced
// while its tweens queue events, listeners that let bones, the player or the armature go while the
// player hands out its events, and listeners that replace or clear themselves. Run under the sanitizers: each
// case reads freed memory without the references the player holds.
#include "tests/engine/editor/armature/ArmatureTestSupport.h"

#include "engine/editor/armature/Tween.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using namespace editor;
using armaturetest::ArmatureBuilder;
using armaturetest::EventLog;

class ArmatureFreeingTest : public armaturetest::ArmatureFixture
{
protected:
  void TearDown() override
  {
    if (held != nullptr)
      held->dropReference();
    held = nullptr;
    ArmatureFixture::TearDown();
  }

  // "crew": top bones "left" and "right", each moving from x 0 to x 90 over the looping "row" (10
  // frames) and raising the event "stroke" at frame 5. The armature is held by the test and the pool
  // is drained, so that a bone the armature lets go is freed at once.
  Armature* crew()
  {
    ArmatureBuilder build("crew");
    build.bone("left");
    build.bone("right");
    MovementData* row = build.movement("row", 10, true);
    row->tweenFrames = 9;
    for (const char* name : {"left", "right"})
    {
      MovementBoneData* frames = ArmatureBuilder::boneMovement(row, name);
      ArmatureBuilder::frame(frames, 0, 0.0f);
      ArmatureBuilder::frame(frames, 5, 50.0f)->eventName = "stroke";
      ArmatureBuilder::frame(frames, 9, 90.0f);
    }
    build.registerAll();
    held = armatureNamed("crew");
    held->addReference();
    pool.drain();
    return held;
  }

  static void steps(Armature* armature, int frames)
  {
    for (int i = 0; i < frames; ++i)
      armature->stepFrame(kFrame);
  }
  static float xOf(Armature* armature, const char* bone)
  {
    return armature->findBone(bone)->readWorldInfo()->x;
  }

  Armature* held = nullptr;
};

TEST_F(ArmatureFreeingTest, ABoneDetachedWhileItsMovementPlaysIsNoLongerSteppedAndTheOthersGoOn)
{
  Armature* armature = crew();
  armature->readAnimation()->playMovement("row", 0, 1);
  steps(armature, 2);
  armature->detachBone(armature->findBone("left"), true);
  ASSERT_EQ(armature->findBone("left"), nullptr);

  steps(armature, 2);
  EXPECT_NEAR(xOf(armature, "right"), 40.0f, 1e-3);
}

TEST_F(ArmatureFreeingTest, AReplacedPlayerLetsGoAndTheTweensQueueTheirEventsWithTheNewOne)
{
  Armature* armature = crew();
  armature->readAnimation()->playMovement("row", 0, 1);
  steps(armature, 2);

  auto* replacement = new ArmatureAnimation();
  replacement->prepareWithArmature(armature);
  replacement->assignAnimationData(armature->readAnimation()->readAnimationData());
  EventLog log;
  log.listenTo(replacement);
  armature->assignAnimation(replacement);
  replacement->dropReference();
  ASSERT_EQ(armature->readAnimation(), replacement);

  replacement->playMovement("row", 0, 1);
  log.entries.clear();
  steps(armature, 6);
  EXPECT_EQ(log.names(), (std::vector<std::string>{"left:stroke", "right:stroke"}));
}

TEST_F(ArmatureFreeingTest, AnOldPlayerSomeoneStillHoldsDrivesNothingOnceReplaced)
{
  Armature* armature = crew();
  ArmatureAnimation* old = armature->readAnimation();
  old->addReference();
  old->playMovement("row", 0, 1);
  armature->prepareWithName("crew");
  EXPECT_EQ(old->readArmature(), nullptr);
  // The bones it drove are gone with the rebuild; a step of the old player reaches none of them.
  old->advance(kFrame);
  old->dropReference();
  steps(armature, 1);
}

// Listeners that free: each runs on the first event it sees and lets something go; the step must
// come back without reading what it freed, and the events of what left are not handed out.
TEST_F(ArmatureFreeingTest, ListenersMayLetBonesThePlayerOrTheArmatureGo)
{
  struct Case
  {
    const char* name;
    bool onFrameEvent; // else on the movement event
    std::function<void(Armature*)> free;
    std::vector<std::string> heard;
  };
  const std::vector<Case> cases = {
      {"detach both bones on the first stroke",
       true,
       [](Armature* armature)
       {
         armature->detachBone(armature->findBone("right"), true);
         armature->detachBone(armature->findBone("left"), true);
       },
       // The movement itself plays on without bones.
       {"left:stroke", "loop row"}},
      {"rebuild the armature on the first stroke",
       true,
       [](Armature* armature) { armature->prepareWithName("crew"); },
       {"left:stroke"}},
      {"replace the player on the first stroke",
       true,
       [](Armature* armature)
       {
         auto* replacement = new ArmatureAnimation();
         armature->assignAnimation(replacement);
         replacement->dropReference();
       },
       {"left:stroke"}},
      {"drop the player on the loop",
       false,
       [](Armature* armature) { armature->assignAnimation(nullptr); },
       {"left:stroke", "right:stroke", "loop row"}},
      {"let the armature go on the first stroke",
       true,
       [this](Armature*)
       {
         held->dropReference();
         held = nullptr;
       },
       {"left:stroke", "right:stroke"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Armature* armature = crew();
    ArmatureAnimation* player = armature->readAnimation();
    std::vector<std::string> heard;
    bool freed = false;
    auto once = [&]()
    {
      if (freed)
        return;
      freed = true;
      c.free(armature);
    };
    player->assignFrameListener(
        [&](Bone* bone, const std::string& name, int, int)
        {
          heard.push_back(bone->readName() + ":" + name);
          if (c.onFrameEvent)
            once();
        });
    player->assignMovementListener(
        [&](Armature*, MovementEventKind kind, const std::string& id)
        {
          if (kind != movementLoopComplete)
            return;
          heard.push_back("loop " + id);
          if (!c.onFrameEvent)
            once();
        });
    player->playMovement("row", 0, 1);
    for (int i = 0; i < 12 && !freed; ++i)
      armature->stepFrame(kFrame);
    ASSERT_TRUE(freed);
    // A replaced player may still be in the pool; what it owed goes now.
    pool.drain();
    if (held != nullptr)
      steps(held, 12);
    EXPECT_EQ(heard, c.heard);
    if (held != nullptr)
      held->dropReference();
    held = nullptr;
    pool.drain();
  }
}

// A listener may replace or clear itself while it runs (a one-shot listener): the running one is a
// copy, so what it captured outlives the assignment, and the events after it reach the new listener.
TEST_F(ArmatureFreeingTest, ListenersThatReplaceOrClearThemselvesFinishTheirCall)
{
  // A capture too large for the callable's inline store: freed with the listener it belongs to.
  const std::string tag(64, 'x');
  struct Case
  {
    const char* name;
    bool frameListener; // else the movement listener
    bool replace;       // else clear
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"a frame listener clears itself", true, false, {tag + " left:stroke"}},
      {"a frame listener replaces itself", true, true, {tag + " left:stroke", "next right:stroke"}},
      {"a movement listener clears itself", false, false, {tag + " loop row"}},
      {"a movement listener replaces itself", false, true, {tag + " loop row", "next loop row"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Armature* armature = crew();
    ArmatureAnimation* player = armature->readAnimation();
    std::vector<std::string> heard;
    if (c.frameListener)
      player->assignFrameListener(
          [&heard, &c, player, tag](Bone* bone, const std::string& name, int, int)
          {
            if (c.replace)
              player->assignFrameListener(
                  [&heard](Bone* later, const std::string& laterName, int, int)
                  {
                    if (heard.size() < 2)
                      heard.push_back("next " + later->readName() + ":" + laterName);
                  });
            else
              player->assignFrameListener(nullptr);
            heard.push_back(tag + " " + bone->readName() + ":" + name);
          });
    else
      player->assignMovementListener(
          [&heard, &c, player, tag](Armature*, MovementEventKind kind, const std::string& id)
          {
            if (kind != movementLoopComplete)
              return;
            if (c.replace)
              player->assignMovementListener(
                  [&heard](Armature*, MovementEventKind laterKind, const std::string& laterId)
                  {
                    if (laterKind == movementLoopComplete && heard.size() < 2)
                      heard.push_back("next loop " + laterId);
                  });
            else
              player->assignMovementListener(nullptr);
            heard.push_back(tag + " loop " + id);
          });
    player->playMovement("row", 0, 1);
    // Two rounds of the looping movement: each listener had its chance to run again.
    steps(armature, 24);
    EXPECT_EQ(heard, c.heard);
    held->dropReference();
    held = nullptr;
    pool.drain();
  }
}

} // namespace

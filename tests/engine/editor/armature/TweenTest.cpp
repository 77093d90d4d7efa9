// Bone tweens: the key-frame span search with its frame events, display switches on key frames,
// frames that hold or do not tween, and the easing of each span.
#include "tests/engine/editor/armature/ArmatureTestSupport.h"

#include "engine/editor/armature/DisplayManager.h"
#include "engine/editor/armature/Tween.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using namespace editor;
using armaturetest::ArmatureBuilder;
using armaturetest::EventLog;

class TweenTest : public armaturetest::ArmatureFixture
{
protected:
  void SetUp() override
  {
    // The base set-up comes first, and the sprite frame has to exist before oneBone creates a bone
    // that shows it.
    ArmatureFixture::SetUp();
    addFrameNamed("arm.png");
  }

  void addFrameNamed(const std::string& name)
  {
    armaturetest::addSpriteFrame(name, spritetest::solidTexture(4, 4), 4, 4);
  }

  // One bone "arm" showing the frame "arm.png", with one movement "swing" of the given duration and
  // key frames made by the caller. One pass lasts one frame less than the movement, so that each step
  // of a frame plays the next key-frame index.
  Armature* oneBone(int duration, bool loop, const std::function<void(MovementBoneData*)>& keyFrames,
                    float dataVersion = 0.1f, const std::function<void(BoneData*)>& restPose = {})
  {
    ArmatureBuilder build("single", dataVersion);
    BoneData* arm = build.bone("arm", "", {"arm.png"});
    // Calling an empty std::function throws, so the default argument has to be tested first.
    if (restPose)
      restPose(arm);
    MovementData* swing = build.movement("swing", duration, loop);
    // A movement of 11 frames gets a pass of 10, so five steps reach key-frame index 5, half-way.
    // With a duration of 0 or 1 the result would not be a positive length, and the builder's own
    // value stays.
    if (duration > 1)
      swing->tweenFrames = duration - 1;
    keyFrames(ArmatureBuilder::boneMovement(swing, "arm"));
    build.registerAll();
    Armature* armature = armatureNamed("single");
    // The log listens before the caller plays anything, so events raised inside playMovement
    // itself are recorded too.
    log.listenTo(armature->readAnimation());
    return armature;
  }

  // Steps are counted in frames at 60 per second, and fractions are allowed.
  static void steps(Armature* armature, float frames) { armature->stepFrame(frames / 60.0f); }
  static Bone* arm(Armature* armature) { return armature->findBone("arm"); }

  EventLog log;
};

TEST_F(TweenTest, ALargeStepRaisesOneEventPerKeyFrameItCrosses)
{
  Armature* armature = oneBone(33, false,
                               [](MovementBoneData* frames)
                               {
                                 ArmatureBuilder::frame(frames, 0, 0.0f)->eventName = "lift";
                                 ArmatureBuilder::frame(frames, 10, 10.0f)->eventName = "swing";
                                 ArmatureBuilder::frame(frames, 20, 20.0f)->eventName = "strike";
                                 ArmatureBuilder::frame(frames, 32, 32.0f);
                               });
  armature->readAnimation()->playMovement("swing", 0, 0);
  // Both entries arise inside playMovement, before any step. The first key frame's event comes
  // ahead of the movement's start event.
  EXPECT_EQ(log.entries, (std::vector<EventLog::Entry>{{"arm:lift", 0, 0}, {"start swing", 0, 0}}));
  // Frame 1 lies inside the first span, so no key frame is crossed and the log does not grow.
  steps(armature, 1);
  EXPECT_EQ(log.entries.size(), 2u);
  log.entries.clear();

  // From frame 1 to frame 25.5 in one step: the span search walks over frames 10 and 20, each event
  // carrying the played frame.
  steps(armature, 24.5f);
  // The first number is the index of the crossed key frame. The second is the played frame, 25.5
  // cut to 25, and it is the same for both because they fall in one step.
  EXPECT_EQ(log.entries, (std::vector<EventLog::Entry>{{"arm:swing", 10, 25}, {"arm:strike", 20, 25}}));
  // The pose keeps the fraction that the events drop: in the span from 20 to 32, x is 20 + 12 *
  // 5.5 / 12 = 25.5.
  EXPECT_NEAR(arm(armature)->readWorldInfo()->x, 25.5f, 1e-3);
}

TEST_F(TweenTest, BeforeTheFirstKeyFrameTheBoneHoldsItAndAfterTheLastItHoldsThat)
{
  Armature* armature = oneBone(11, false,
                               [](MovementBoneData* frames)
                               {
                                 ArmatureBuilder::frame(frames, 4, 40.0f);
                                 ArmatureBuilder::frame(frames, 10, 100.0f);
                               });
  armature->readAnimation()->playMovement("swing", 0, 0);
  // Frame 2 lies before the first key frame at 4, so the bone shows that frame's x without any
  // extrapolation.
  steps(armature, 2);
  EXPECT_FLOAT_EQ(arm(armature)->readWorldInfo()->x, 40.0f);
  // At frame 6 the span 4..10 is a third done: 40 + 60 * 2 / 6 = 60.
  steps(armature, 4);
  EXPECT_FLOAT_EQ(arm(armature)->readWorldInfo()->x, 60.0f);
  // Frame 10 is both the last key frame and the end of the pass, so the movement completes with
  // the bone exactly on it, and a further step changes nothing.
  steps(armature, 4);
  EXPECT_FLOAT_EQ(arm(armature)->readWorldInfo()->x, 100.0f);
  EXPECT_TRUE(armature->readAnimation()->isComplete());
  steps(armature, 1);
  EXPECT_FLOAT_EQ(arm(armature)->readWorldInfo()->x, 100.0f);
}

TEST_F(TweenTest, AKeyFrameWithoutADisplayHidesTheBoneAndItsSpansDoNotMoveIt)
{
  Armature* armature = oneBone(21, false,
                               [](MovementBoneData* frames)
                               {
                                 ArmatureBuilder::frame(frames, 0, 0.0f, 0.0f, 0);
                                 ArmatureBuilder::frame(frames, 10, 100.0f, 0.0f, -1);
                                 ArmatureBuilder::frame(frames, 20, 50.0f, 0.0f, 0);
                               });
  // The key frames use display 0, then -1 for no display, then 0 again, so the bone is visible,
  // hidden and visible in turn.
  armature->readAnimation()->playMovement("swing", 0, 0);
  EXPECT_NE(arm(armature)->readDisplayNode(), nullptr);
  steps(armature, 5);
  // Towards a hidden key frame the bone stays where the span starts.
  EXPECT_FLOAT_EQ(arm(armature)->readWorldInfo()->x, 0.0f);
  // The display changes when its key frame is reached and not on the way there, so at frame 5 the
  // sprite is still shown.
  EXPECT_EQ(arm(armature)->readDisplayKind(), DisplaySprite);
  // Frame 15 is half-way from 100 to 50. Interpolation would give 75, but the bone already stands
  // at 50.
  steps(armature, 10);
  // From a hidden key frame the bone takes the next frame's values and shows nothing.
  EXPECT_FLOAT_EQ(arm(armature)->readWorldInfo()->x, 50.0f);
  EXPECT_EQ(arm(armature)->readDisplayNode(), nullptr);
  EXPECT_EQ(arm(armature)->readDisplayKind(), DisplayNone);
  // This passes frame 20, the end of the movement, whose key frame names display 0 and brings the
  // sprite back.
  steps(armature, 6);
  EXPECT_EQ(arm(armature)->readDisplayKind(), DisplaySprite);
}

struct EasingCase
{
  const char* name;
  // The callback edits the span's start frame and the movement of an armature that is already
  // built, before it plays.
  std::function<void(FrameData& start, MovementData& movement)> setUp;
  float expectedX; // half-way through the span from x 0 to x 100
};

TEST_F(TweenTest, EachSpanIsEasedByItsStartFrameOrTheMovement)
{
  // Eight parameters make a full curve. A cubic Bezier with the heights 0, 0, 0, 1 gives the cube
  // of the progress, 0.5 * 0.5 * 0.5 = 0.125, hence the expected 12.5.
  const float cubicParams[8] = {0, 0, 0, 0, 0, 0, 0, 1};
  const float shortParams[3] = {0, 0, 0};
  // Half-way, curve 4 gives 25, the square of 0.5, and curve 5 gives 75, its mirror image. The two
  // differ on purpose: where frame and movement both name a curve, the result tells which one won.
  const EasingCase cases[] = {
      {"linear", [](FrameData&, MovementData&) {}, 50.0f},
      {"the start frame's curve", [](FrameData& f, MovementData&) { f.easing = 4; }, 25.0f},
      {"the movement's curve when the frame has none", [](FrameData&, MovementData& m) { m.easing = 4; },
       25.0f},
      {"the frame's curve before the movement's",
       [](FrameData& f, MovementData& m)
       {
         f.easing = 5;
         m.easing = 4;
       },
       75.0f},
      {"a custom curve through its parameters",
       [&](FrameData& f, MovementData&)
       {
         f.easing = -1;
         f.assignEasingParams(cubicParams, 8);
       },
       12.5f},
      {"a custom curve with too few parameters is linear",
       [&](FrameData& f, MovementData&)
       {
         f.easing = -1;
         f.assignEasingParams(shortParams, 3);
       },
       50.0f},
      {"a start frame that does not tween holds its values",
       [](FrameData& f, MovementData&) { f.isTween = false; }, 0.0f},
      {"a start frame of the no-tween curve leaves the values alone",
       [](FrameData& f, MovementData&) { f.easing = Tween::kNoTweenEasing; }, 0.0f},
  };
  for (const EasingCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Every case builds new records, so an edit made for one curve does not carry over to the
    // next.
    Armature* armature = oneBone(11, false,
                                 [&](MovementBoneData* frames)
                                 {
                                   ArmatureBuilder::frame(frames, 0, 0.0f);
                                   ArmatureBuilder::frame(frames, 10, 100.0f);
                                 });
    AnimationData* animation = armature->readAnimation()->readAnimationData();
    MovementData* movement = animation->findMovement("swing");
    // The edit has to come before playMovement, because the first key frame is applied there and
    // its curve is taken for the span that follows.
    c.setUp(*movement->findBoneMovement("arm")->frameAt(0), *movement);
    armature->readAnimation()->playMovement("swing", 0, 0);
    // Five steps of a ten-frame pass put the progress at exactly 0.5.
    steps(armature, 5);
    EXPECT_NEAR(arm(armature)->readWorldInfo()->x, c.expectedX, 1e-3);
  }
}

TEST_F(TweenTest, ATransitionEasesFromTheCurrentPoseByAQuarterSine)
{
  Armature* armature = oneBone(11, false,
                               [](MovementBoneData* frames)
                               {
                                 ArmatureBuilder::frame(frames, 0, 100.0f);
                                 ArmatureBuilder::frame(frames, 10, 200.0f);
                               });
  // The bone starts in the first key frame's pose; put it elsewhere and blend back over 4 frames.
  arm(armature)->readTweenData()->x = 0.0f;
  // The second argument is the length of the transition in frames and the third turns looping off.
  // The blend runs from the current x of 0 to the first key frame's 100; the 200 plays no part
  // yet.
  armature->readAnimation()->playMovement("swing", 4, 0);
  steps(armature, 2);
  // After 2 of 4 frames the progress is 0.5, and the sine of a quarter of pi is about 0.707. The
  // bone is therefore near 70.7, where a linear blend would have reached 50.
  EXPECT_NEAR(arm(armature)->readWorldInfo()->x, 100.0f * std::sin(0.5 * 3.14159265 / 2.0), 1e-3);
}

TEST_F(TweenTest, ALoopWithADelayStartsPartWayThrough)
{
  Armature* armature = oneBone(11, true,
                               [](MovementBoneData* frames)
                               {
                                 // The delay is a share of the pass and not a number of frames:
                                 // 0.5 of the 10-frame pass is frame 5. The pose is there as soon
                                 // as playMovement returns.
                                 frames->delay = 0.5f;
                                 ArmatureBuilder::frame(frames, 0, 0.0f);
                                 ArmatureBuilder::frame(frames, 10, 100.0f);
                               });
  armature->readAnimation()->playMovement("swing", 0, 1);
  // The main phase starts half-way: the played frame is 5 of the key-frame span 0..10.
  EXPECT_NEAR(arm(armature)->readWorldInfo()->x, 50.0f, 1e-3);
}

TEST_F(TweenTest, FromTheRestPoseVersionKeyFramesAreOffsetsFromTheRestPose)
{
  struct VersionCase
  {
    float version;
    float expectedX;
    float expectedScaleX;
    int expectedDepth;
  };
  // In version 0.1 the key frame stands alone with x 5, scale 2 and depth 3. From 0.3 the rest
  // pose joins in: 10 + 5 = 15, 3 + 2 - 1 = 4, and 4 + 3 = 7.
  const VersionCase cases[] = {{0.1f, 5.0f, 2.0f, 3}, {0.3f, 15.0f, 4.0f, 7}, {0.5f, 15.0f, 4.0f, 7}};
  for (const VersionCase& c : cases)
  {
    SCOPED_TRACE(c.version);
    Armature* armature = oneBone(
        0, false,
        [](MovementBoneData* frames)
        {
          FrameData* frame = ArmatureBuilder::frame(frames, 0, 5.0f);
          frame->scaleX = 2.0f;
          frame->zOrder = 3;
        },
        c.version,
        [](BoneData* rest)
        {
          rest->x = 10.0f;
          rest->scaleX = 3.0f;
          rest->zOrder = 4;
        });
    // Playing first takes the rest pose out of the bone's current values.
    arm(armature)->readTweenData()->x = 12.0f;
    // There is no transition, so the 12 written before leaves no trace in the result: the key
    // frame's values replace it, and the rest pose is added once.
    armature->readAnimation()->playMovement("swing", 0, 0);
    const BaseData* world = arm(armature)->readWorldInfo();
    EXPECT_FLOAT_EQ(world->x, c.expectedX);
    EXPECT_FLOAT_EQ(world->scaleX, c.expectedScaleX);
    // Depth is a plain sum of rest and key frame; the one taken off applies to scales alone, whose
    // neutral value is 1 and not 0.
    EXPECT_EQ(arm(armature)->readLocalDepth(), c.expectedDepth);
  }
}

TEST_F(TweenTest, FromTheRestPoseVersionATransitionStartsFromTheCurrentValuesLessTheRestPose)
{
  // Both key frames hold the same x, so whatever changes during the test comes from the
  // transition.
  Armature* armature = oneBone(
      11, false,
      [](MovementBoneData* frames)
      {
        ArmatureBuilder::frame(frames, 0, 5.0f);
        ArmatureBuilder::frame(frames, 10, 5.0f);
      },
      0.3f, [](BoneData* rest) { rest->x = 10.0f; });
  // Before playing, the tween values include the rest pose: 12 means 2 away from the rest position
  // of 10.
  arm(armature)->readTweenData()->x = 12.0f;
  armature->readAnimation()->playMovement("swing", 4, 0);
  steps(armature, 2);
  // The transition runs from 12 - 10 to 5, eased by a quarter sine; the rest pose is added back.
  const double eased = std::sin(0.5 * 3.14159265 / 2.0);
  // Half-way the offset is 2 + 0.707 * 3, about 4.12, and the bone stands near 14.12. Starting
  // from 12 without the subtraction would count the rest pose twice.
  EXPECT_NEAR(arm(armature)->readWorldInfo()->x, 2.0 + eased * 3.0 + 10.0, 1e-3);
}

TEST_F(TweenTest, ColourTweensOnlyWhenAKeyFrameCarriesIt)
{
  Armature* armature = oneBone(11, false,
                               [](MovementBoneData* frames)
                               {
                                 // The first key frame carries no colour and enters the blend with
                                 // full values of 255. It is enough that one end of the span
                                 // carries colour.
                                 ArmatureBuilder::frame(frames, 0, 0.0f);
                                 FrameData* faded = ArmatureBuilder::frame(frames, 10, 0.0f);
                                 faded->hasColor = true;
                                 faded->a = 55;
                                 faded->g = 0;
                               });
  armature->readAnimation()->playMovement("swing", 0, 0);
  steps(armature, 5);
  const FrameData* values = arm(armature)->readTweenData();
  // Half-way from 255 to 55 is 155. For green, 127.5 is cut to 127 and not rounded up.
  EXPECT_EQ(values->a, 155);
  EXPECT_EQ(values->g, 127);
  engine::Node* skin = arm(armature)->readDisplayNode();
  ASSERT_NE(skin, nullptr);
  // The blended colour also has to reach the node that is shown. Red is 255 at both ends and stays
  // there.
  EXPECT_EQ(skin->readOpacity(), 155);
  EXPECT_EQ(skin->readColour().g, 127);
  EXPECT_EQ(skin->readColour().r, 255);
}

} // namespace

// The armature data records: their defaults, the pose difference used for tweening, frame copies
// that own their easing parameters, and the named containers' reference rules.
#include "engine/editor/armature/ArmatureDataRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{

using namespace editor;
using engine::backend::BlendFactor;

// A bone data that reports its own destruction.
class WatchedBoneData : public BoneData
{
public:
  // The flag is held by reference, so it has to be alive when the bone is destroyed.
  explicit WatchedBoneData(bool& gone) : destroyed(gone) {}
  ~WatchedBoneData() override { destroyed = true; }

private:
  bool& destroyed;
};

TEST(ArmatureDataRecords, NewRecordsStartAtTheirDefaults)
{
  FrameData frame;
  EXPECT_EQ(frame.duration, 1);
  EXPECT_TRUE(frame.isTween);
  EXPECT_EQ(frame.blend.source, BlendFactor::One);
  // One with OneMinusSourceAlpha is the usual pairing for colours already multiplied by their
  // alpha.
  EXPECT_EQ(frame.blend.destination, BlendFactor::OneMinusSourceAlpha);
  // Count and pointer agree: no parameters means a count of zero and a null array.
  EXPECT_EQ(frame.easingParamCount, 0);
  EXPECT_EQ(frame.easingParams, nullptr);
  EXPECT_EQ(frame.displayIndex, 0);
  EXPECT_FLOAT_EQ(frame.scaleX, 1.0f);
  EXPECT_EQ(frame.a, 255);
  EXPECT_FALSE(frame.hasColor);

  TextureData texture;
  EXPECT_FLOAT_EQ(texture.pivotX, 0.5f);
  EXPECT_FLOAT_EQ(texture.pivotY, 0.5f);

  DisplayData plain;
  // The base record has no display kind; the derived records set theirs on construction.
  EXPECT_EQ(plain.displayType, DisplayNone);
  EXPECT_EQ(SpriteDisplayData().displayType, DisplaySprite);
  EXPECT_EQ(ArmatureDisplayData().displayType, DisplayArmature);
  EXPECT_EQ(ParticleDisplayData().displayType, DisplayParticle);
  EXPECT_FLOAT_EQ(ArmatureData().dataVersion, 0.1f);
  EXPECT_TRUE(MovementData().loop);
}

// One row of the table. Both skews get the same start and end values, so a difference between the
// two expected results can come from the turns alone.
struct DifferenceCase
{
  const char* name;
  float fromSkew;
  float toSkew;
  bool limitSkew;
  // Counted in whole turns: 1.0 stands for two pi radians.
  float toTurns;
  float expectedSkewX;
  float expectedSkewY;
};

TEST(ArmatureDataRecords, StoreDifferenceWrapsSkewsAndAddsTurnsAfterwards)
{
  const float twoPi = 2.0f * std::numbers::pi_v<float>;
  const DifferenceCase cases[] = {
      {"no wrap without the limit", 3.0f, -3.0f, false, 0.0f, -6.0f, -6.0f},
      {"wraps the short way", 3.0f, -3.0f, true, 0.0f, -6.0f + twoPi, -6.0f + twoPi},
      {"wraps upward too", -3.0f, 3.0f, true, 0.0f, 6.0f - twoPi, 6.0f - twoPi},
      {"small differences stay", 0.5f, 1.0f, true, 0.0f, 0.5f, 0.5f},
      {"a turn after the wrap", 3.0f, -3.0f, true, 1.0f, -6.0f + 2.0f * twoPi, -6.0f},
  };
  for (const DifferenceCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    BaseData from;
    from.skewX = from.skewY = c.fromSkew;
    BaseData to;
    to.skewX = to.skewY = c.toSkew;
    to.tweenTurns = c.toTurns;
    BaseData difference;
    // In the last row the raw difference is -6, which the wrap brings to about 0.283. The turn is
    // then added to X, giving about 6.566, and taken from Y, giving -6. Wrapping after the turn
    // would fold the 6.566 back and lose the extra rotation.
    difference.storeDifference(from, to, c.limitSkew);
    EXPECT_NEAR(difference.skewX, c.expectedSkewX, 1e-5);
    EXPECT_NEAR(difference.skewY, c.expectedSkewY, 1e-5);
  }
}

TEST(ArmatureDataRecords, StoreDifferenceTakesSignedColourOnlyWhenAPoseHasColour)
{
  BaseData from;
  from.x = 10.0f;
  from.scaleX = 1.5f;
  from.zOrder = 4;
  BaseData to;
  to.x = 4.0f;
  to.scaleX = 1.0f;
  to.zOrder = 9;

  BaseData difference;
  // A value that is neither pose's order nor their difference of 5, so finding 7 afterwards shows
  // that storeDifference leaves the field alone.
  difference.zOrder = 7;
  difference.storeDifference(from, to, true);
  // The difference is the second pose minus the first: 4 - 10 = -6.
  EXPECT_FLOAT_EQ(difference.x, -6.0f);
  EXPECT_FLOAT_EQ(difference.scaleX, -0.5f);
  EXPECT_EQ(difference.zOrder, 7);
  EXPECT_FALSE(difference.hasColor);
  // With no colour on either pose the channels come out as zero, so adding the difference during a
  // tween changes no colour.
  EXPECT_EQ(difference.a, 0);
  EXPECT_EQ(difference.r, 0);
  EXPECT_EQ(difference.g, 0);
  EXPECT_EQ(difference.b, 0);

  // One flagged pose is enough. The other pose takes part with its default channels of 255, so red
  // gives 100 - 255 = -155 and alpha 55 - 255 = -200. Results below zero are why the channels
  // cannot be stored as bytes.
  to.hasColor = true;
  to.r = 100;
  to.a = 55;
  difference.storeDifference(from, to, true);
  EXPECT_TRUE(difference.hasColor);
  EXPECT_EQ(difference.r, -155);
  EXPECT_EQ(difference.a, -200);
  EXPECT_EQ(difference.g, 0);
}

TEST(ArmatureDataRecords, ColourNarrowsToBytesAndBack)
{
  BaseData pose;
  // Four different values, so that a swapped channel would show.
  pose.assignColor(engine::ByteRGBA(1, 2, 3, 4));
  EXPECT_EQ(pose.r, 1);
  EXPECT_EQ(pose.a, 4);
  const engine::ByteRGBA read = pose.readColor();
  EXPECT_EQ(read.g, 2);
  EXPECT_EQ(read.b, 3);
}

TEST(ArmatureDataRecords, FrameCopyTakesThePoseFromAnyRecordAndOwnsItsEasingParameters)
{
  BaseData pose;
  pose.x = 3.0f;
  pose.skewY = 0.25f;
  FrameData target;
  target.frameIndex = 12;
  target.duration = 5;
  target.displayIndex = 2;
  // A plain pose has no frame fields, so copying it changes the transform and leaves the target's
  // duration and display index as they were.
  target.copyFrom(pose);
  EXPECT_FLOAT_EQ(target.x, 3.0f);
  EXPECT_FLOAT_EQ(target.skewY, 0.25f);
  EXPECT_EQ(target.duration, 5);
  EXPECT_EQ(target.displayIndex, 2);

  FrameData source;
  source.frameIndex = 40;
  source.duration = 8;
  source.displayIndex = -1;
  source.easing = 7;
  source.isTween = false;
  source.eventName = "hit";
  source.blend = engine::BlendFactors{BlendFactor::SourceAlpha, BlendFactor::One};
  const float params[3] = {0.1f, 0.2f, 0.3f};
  source.assignEasingParams(params, 3);
  target.copyFrom(source);
  // A frame copy also takes duration, display index, easing, tween flag and blend, but the target
  // keeps its own place in the timeline (12, not 40) and does not receive the event name.
  EXPECT_EQ(target.frameIndex, 12);
  EXPECT_TRUE(target.eventName.empty());
  EXPECT_EQ(target.duration, 8);
  EXPECT_EQ(target.displayIndex, -1);
  EXPECT_EQ(target.easing, 7);
  EXPECT_FALSE(target.isTween);
  EXPECT_EQ(target.blend.source, BlendFactor::SourceAlpha);
  ASSERT_EQ(target.easingParamCount, 3);
  ASSERT_NE(target.easingParams, nullptr);
  // The parameters are copied into an array of the target's own. Writing 9 into its second element
  // therefore leaves the source's 0.2 in place; a shared array would change both frames.
  EXPECT_NE(target.easingParams.get(), source.easingParams.get());
  target.easingParams[1] = 9.0f;
  EXPECT_FLOAT_EQ(source.easingParams[1], 0.2f);
  EXPECT_FLOAT_EQ(target.easingParams[2], 0.3f);

  // Copying a frame without parameters drops the old ones.
  FrameData bare;
  target.copyFrom(bare);
  EXPECT_EQ(target.easingParamCount, 0);
  EXPECT_EQ(target.easingParams, nullptr);
}

TEST(ArmatureDataRecords, SpriteDisplayCopyTakesTheSkinTransformOnlyFromASpriteDisplay)
{
  SpriteDisplayData source;
  source.displayName = "arm.png";
  source.skinTransform.x = 5.0f;
  SpriteDisplayData target;
  target.copyFrom(source);
  EXPECT_EQ(target.displayName, "arm.png");
  EXPECT_FLOAT_EQ(target.skinTransform.x, 5.0f);

  ArmatureDisplayData nested;
  nested.displayName = "rider";
  target.copyFrom(nested);
  EXPECT_EQ(target.displayName, "rider");
  // The type field is copied along with the name, so the target now reports an armature display
  // although the object is still a SpriteDisplayData. The source has no skin transform, so the 5
  // from the previous copy remains.
  EXPECT_EQ(target.displayType, DisplayArmature);
  EXPECT_FLOAT_EQ(target.skinTransform.x, 5.0f);
}

TEST(ArmatureDataRecords, AMovementAddedTwiceIsKeptOnceAndListedTwice)
{
  AnimationData animation;
  auto* first = new MovementData();
  first->name = "walk";
  first->duration = 10;
  auto* second = new MovementData();
  second->name = "walk";
  second->duration = 20;
  animation.addMovement(first);
  first->dropReference();
  animation.addMovement(second);
  second->dropReference();

  // The name list is appended to without a check for duplicates, while the map replaces its entry.
  // Code that walks the names meets "walk" twice and gets the second movement both times.
  ASSERT_EQ(animation.movementNames.size(), 2u);
  EXPECT_EQ(animation.movementNames[0], "walk");
  EXPECT_EQ(animation.movementNames[1], "walk");
  EXPECT_EQ(animation.movements.size(), 1u);
  EXPECT_EQ(animation.findMovement("walk"), second);
  EXPECT_EQ(animation.findMovement("run"), nullptr);
  // The list holds names, not references, so being listed twice does not raise the count.
  EXPECT_EQ(second->readReferenceCount(), 1u);
}

TEST(ArmatureDataRecords, ABoneOfTheSameNameReplacesAndFreesTheOldOne)
{
  ArmatureData armature;
  bool firstGone = false;
  bool secondGone = false;
  auto* first = new WatchedBoneData(firstGone);
  first->name = "arm";
  armature.addBone(first);
  first->dropReference();
  auto* second = new WatchedBoneData(secondGone);
  second->name = "arm";
  armature.addBone(second);
  second->dropReference();

  EXPECT_TRUE(firstGone);
  EXPECT_FALSE(secondGone);
  EXPECT_EQ(armature.findBone("arm"), second);

  // Putting the stored bone back under its own name keeps it alive.
  armature.addBone(second);
  // The container has to take its new reference before it drops the old one: the count goes from 1
  // to 2 and back to 1. Dropping first would reach zero and free the bone being stored.
  EXPECT_FALSE(secondGone);
  EXPECT_EQ(second->readReferenceCount(), 1u);
  // The flags are declared after the armature and so go out of scope before it. Erasing the bone
  // here makes its destructor write to a flag that still exists.
  armature.bones.erase("arm");
  EXPECT_TRUE(secondGone);
  EXPECT_EQ(armature.findBone("arm"), nullptr);
}

TEST(ArmatureDataRecords, ContainersHoldOneReferenceEach)
{
  auto* contour = new ContourData();
  contour->addVertex(engine::Vector2F(1, 2));
  {
    // The inner scope destroys both containers, and the counts checked after it show that the
    // texture gave its reference back.
    TextureData texture;
    texture.addContour(contour);
    EXPECT_EQ(contour->readReferenceCount(), 2u);
    MovementBoneData boneMovement;
    auto* frame = new FrameData();
    boneMovement.addFrame(frame);
    frame->dropReference();
    EXPECT_EQ(boneMovement.frameAt(0), frame);
    EXPECT_EQ(frame->readReferenceCount(), 1u);
  }
  EXPECT_EQ(contour->readReferenceCount(), 1u);
  EXPECT_EQ(contour->vertices.size(), 1u);
  // The creator's reference is the last one left, so this frees the contour.
  contour->dropReference();
}

} // namespace

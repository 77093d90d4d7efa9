// Bone transforms: the record arithmetic, the world composition of a bone from its tween values, its
// rest pose, its node values and its parent, and when that composition is redone.
#include "tests/engine/editor/armature/ArmatureTestSupport.h"

#include "engine/editor/armature/BoneTransformMath.h"
#include "engine/foundation/Affine2F.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{

using namespace editor;
using armaturetest::ArmatureBuilder;

// Records are reference-counted and not copyable: the pose is written into one.
void pose(BaseData& record, float x, float y, float skewX, float skewY, float scaleX, float scaleY)
{
  // The six transform fields are the ones written here, so a record keeps its depth, colour and
  // turns, and a test may set those before or after posing it.
  record.x = x;
  record.y = y;
  record.skewX = skewX;
  record.skewY = skewY;
  record.scaleX = scaleX;
  record.scaleY = scaleY;
}

// The two forms agree in value: m[0] and m[1] are scaleX times the cosine and sine of skewY, m[4]
// and m[5] are scaleY times the sine and cosine of skewX. With skewY -0.5 the sine changes sign,
// which is why m[1] is expected as -2 * sin(0.5).
TEST(BoneTransformMath, OppositeSkewsTakeTheRotationOnlyFormAndOthersTheSkewForm)
{
  BaseData turned;
  pose(turned, 3, 4, 0.5f, -0.5f, 2, 3);
  engine::Matrix4F rotation;
  BoneTransformMath::recordToMatrix(turned, rotation);
  EXPECT_NEAR(rotation.m[0], 2 * std::cos(0.5f), 1e-6);
  EXPECT_NEAR(rotation.m[1], -2 * std::sin(0.5f), 1e-6);
  EXPECT_NEAR(rotation.m[4], 3 * std::sin(0.5f), 1e-6);
  EXPECT_NEAR(rotation.m[5], 3 * std::cos(0.5f), 1e-6);
  EXPECT_FLOAT_EQ(rotation.m[12], 3);
  EXPECT_FLOAT_EQ(rotation.m[13], 4);
  EXPECT_FLOAT_EQ(rotation.m[15], 1);

  // Skews of different size show which one feeds which axis: 0.2 has to appear with scaleX in m[0]
  // and m[1], and 0.5 with scaleY in m[4] and m[5]. Swapping them would pass unnoticed with equal
  // skews of the same sign.
  BaseData sheared;
  pose(sheared, 0, 0, 0.5f, 0.2f, 2, 3);
  engine::Matrix4F skewed;
  BoneTransformMath::recordToMatrix(sheared, skewed);
  EXPECT_NEAR(skewed.m[0], 2 * std::cos(0.2f), 1e-6);
  EXPECT_NEAR(skewed.m[1], 2 * std::sin(0.2f), 1e-6);
  EXPECT_NEAR(skewed.m[4], 3 * std::sin(0.5f), 1e-6);
  EXPECT_NEAR(skewed.m[5], 3 * std::cos(0.5f), 1e-6);
}

TEST(BoneTransformMath, AMatrixReadsBackAsTheRecordItCameFrom)
{
  // The six values all differ, so a field read back into the wrong place fails the comparison.
  BaseData original;
  pose(original, 3, -4, 0.3f, 0.2f, 2, 0.5f);
  engine::Matrix4F matrix;
  BoneTransformMath::recordToMatrix(original, matrix);
  BaseData read;
  // A matrix carries neither depth nor turns. Both are set before the read to show that
  // matrixToRecord leaves them as they were instead of resetting the record.
  read.zOrder = 6;
  read.tweenTurns = 2;
  BoneTransformMath::matrixToRecord(matrix, read);
  EXPECT_NEAR(read.x, 3, 1e-6);
  EXPECT_NEAR(read.y, -4, 1e-6);
  EXPECT_NEAR(read.skewX, 0.3f, 1e-6);
  EXPECT_NEAR(read.skewY, 0.2f, 1e-6);
  EXPECT_NEAR(read.scaleX, 2, 1e-6);
  EXPECT_NEAR(read.scaleY, 0.5f, 1e-6);
  EXPECT_EQ(read.zOrder, 6);
  EXPECT_FLOAT_EQ(read.tweenTurns, 2);
}

TEST(BoneTransformMath, SumsAndDifferencesTouchOnlyTheTransform)
{
  BaseData target;
  pose(target, 1, 2, 0.1f, 0.2f, 1, 1);
  target.zOrder = 3;
  target.hasColor = true;
  target.r = 9;
  BaseData source;
  pose(source, 10, 20, 0.5f, 0.5f, 2, 3);
  source.zOrder = 30;
  // Scales are added like the other fields and not multiplied: scaleY becomes 1 + 3 = 4. The depth
  // stays 3 although the source holds 30.
  BoneTransformMath::addRecord(target, source);
  EXPECT_FLOAT_EQ(target.x, 11);
  EXPECT_FLOAT_EQ(target.scaleY, 4);
  EXPECT_FLOAT_EQ(target.skewX, 0.6f);
  EXPECT_EQ(target.zOrder, 3);
  EXPECT_EQ(target.r, 9);
  // Subtracting the same source undoes the sum, 11 - 10 = 1 for x and 4 - 3 = 1 for scaleY.
  BoneTransformMath::subtractRecord(target, source);
  EXPECT_FLOAT_EQ(target.x, 1);
  EXPECT_FLOAT_EQ(target.scaleY, 1);
}

TEST(BoneTransformMath, APoseMadeRelativeToItsParentComposesBackToTheWorldPose)
{
  BaseData parent;
  pose(parent, 10, 5, 0.4f, -0.4f, 2, 2);
  BaseData world;
  pose(world, 14, 9, 0.7f, -0.6f, 3, 1.5f);
  BaseData relative;
  // relativeToParent rewrites its first argument, so it works on a copy and the world pose remains
  // available for the expected matrix.
  relative.copyFrom(world);
  BoneTransformMath::relativeToParent(relative, parent);

  engine::Matrix4F relativeMatrix;
  BoneTransformMath::recordToMatrix(relative, relativeMatrix);
  engine::Matrix4F parentMatrix;
  BoneTransformMath::recordToMatrix(parent, parentMatrix);
  engine::Matrix4F worldMatrix;
  BoneTransformMath::recordToMatrix(world, worldMatrix);
  // The order matters: the relative matrix is applied first and the parent's second, as for a
  // child point carried into its parent's space. Exchanged operands would give another
  // translation, because the parent rotates and scales.
  const engine::Affine2F composed = engine::Affine2F::concatenate(
      engine::Affine2F::fromMatrix(relativeMatrix), engine::Affine2F::fromMatrix(parentMatrix));
  const engine::Affine2F expected = engine::Affine2F::fromMatrix(worldMatrix);
  EXPECT_NEAR(composed.a, expected.a, 1e-4);
  EXPECT_NEAR(composed.b, expected.b, 1e-4);
  EXPECT_NEAR(composed.c, expected.c, 1e-4);
  EXPECT_NEAR(composed.d, expected.d, 1e-4);
  EXPECT_NEAR(composed.tx, expected.tx, 1e-4);
  EXPECT_NEAR(composed.ty, expected.ty, 1e-4);
}

class BoneWorldTest : public armaturetest::ArmatureFixture
{
protected:
  // "limb": "upper" holding "lower", posed by a single-frame movement "hold" (which never advances,
  // so the tweens write only when it starts).
  Armature* limb(float dataVersion)
  {
    // The version decides later whether the rest values set on "upper" take part in its world
    // pose, so both the rest pose and the key frame get values that can be told apart.
    ArmatureBuilder build("limb", dataVersion);
    BoneData* upper = build.bone("upper");
    upper->x = 100.0f;
    upper->scaleX = 2.0f;
    build.bone("lower", "upper");
    MovementData* hold = build.movement("hold", 0, false);
    FrameData* upperFrame = ArmatureBuilder::frame(ArmatureBuilder::boneMovement(hold, "upper"), 0, 10.0f);
    upperFrame->scaleX = 2.0f;
    ArmatureBuilder::frame(ArmatureBuilder::boneMovement(hold, "lower"), 0, 5.0f, 1.0f);
    // Records are registered before the armature is created by name, and the movement is played
    // before returning. Callers therefore get bones whose world pose is already composed, without
    // a step.
    build.registerAll();
    Armature* armature = armatureNamed("limb");
    armature->readAnimation()->playMovement("hold", 0, 0);
    return armature;
  }
};

// With the parent at x 10 and scale 2, the child at local x 5 lands at 5 * 2 + 10 = 20. From
// version 0.3 the parent stands at 100 + 10 = 110 with scale 2 + 2 - 1 = 3, which puts the child
// at 5 * 3 + 110 = 125.
TEST_F(BoneWorldTest, TheWorldPoseComposesTweenValuesWithTheParentAndFromVersionPointThreeTheRestPose)
{
  struct VersionCase
  {
    float version;
    float upperX;
    float upperScaleX;
  };
  // Below 0.3 the key frames alone place a bone; from 0.3 they are offsets from the rest pose (x 100,
  // scale 2), with one taken off the summed scale.
  const VersionCase cases[] = {{0.1f, 10.0f, 2.0f}, {0.29f, 10.0f, 2.0f}, {0.3f, 110.0f, 3.0f}};
  for (const VersionCase& c : cases)
  {
    SCOPED_TRACE(c.version);
    Armature* armature = limb(c.version);
    const BaseData* upper = armature->findBone("upper")->readWorldInfo();
    const BaseData* lower = armature->findBone("lower")->readWorldInfo();
    EXPECT_FLOAT_EQ(upper->x, c.upperX);
    EXPECT_FLOAT_EQ(upper->scaleX, c.upperScaleX);
    // The child's local position goes through the parent's matrix.
    EXPECT_FLOAT_EQ(lower->x, 5.0f * c.upperScaleX + c.upperX);
    // The parent neither moves nor scales along y, so the local y of 1 comes through unchanged.
    EXPECT_FLOAT_EQ(lower->y, 1.0f);
    EXPECT_FLOAT_EQ(lower->scaleX, c.upperScaleX);
    // The record and the matrix are two views of one pose and have to agree: m[12] repeats x, and
    // m[0] is the scale because nothing is rotated.
    const engine::Matrix4F world = armature->findBone("lower")->readLocalToArmatureMatrix();
    EXPECT_FLOAT_EQ(world.m[12], lower->x);
    EXPECT_FLOAT_EQ(world.m[0], c.upperScaleX);
  }
}

TEST_F(BoneWorldTest, ABoneRecomputesItsWorldPoseOnlyWhenItOrItsParentIsDirty)
{
  Armature* armature = limb(0.1f);
  Bone* upper = armature->findBone("upper");
  Bone* lower = armature->findBone("lower");
  // Playing the movement has already composed the pose, which clears the flag, so the changes
  // below start from a clean state.
  EXPECT_FALSE(upper->isTransformDirty());

  // The bone's own node values count only when the world pose is recomputed.
  lower->assignPositionXY(3.0f, 0.0f);
  lower->assignRotationSkewX(90.0f);
  armature->stepFrame(kFrame);
  // The new position and skew did not mark the bone dirty, so x is still 5 * 2 + 10 = 20 after a
  // step.
  EXPECT_FLOAT_EQ(lower->readWorldInfo()->x, 20.0f);

  // Marking the parent is enough: the child follows it in the same step and picks up its own node
  // values, giving (5 + 3) * 2 + 10 = 26.
  upper->assignTransformDirty(true);
  armature->stepFrame(kFrame);
  EXPECT_FLOAT_EQ(lower->readWorldInfo()->x, (5.0f + 3.0f) * 2.0f + 10.0f);
  // Node rotation is given in degrees while records hold radians, so 90 reads back as half of pi.
  EXPECT_NEAR(lower->readWorldInfo()->skewX, std::numbers::pi_v<float> / 2.0f, 1e-6);
  EXPECT_FALSE(lower->isTransformDirty());
  EXPECT_FALSE(upper->isTransformDirty());

  // A dirty child alone does not move its parent.
  upper->assignPositionXY(50.0f, 0.0f);
  lower->assignTransformDirty(true);
  armature->stepFrame(kFrame);
  // Had the parent been recomposed, its node position would have moved it to 10 + 50 = 60.
  EXPECT_FLOAT_EQ(upper->readWorldInfo()->x, 10.0f);
}

TEST_F(BoneWorldTest, ABoneOnTheWorldIsPlacedByItsArmature)
{
  Armature* armature = limb(0.1f);
  armature->assignPositionXY(7.0f, 9.0f);
  // The armature's position is added at the moment of reading, without a step: 10 + 7 = 17 for x
  // and 0 + 9 = 9 for y.
  const engine::Matrix4F world = armature->findBone("upper")->readLocalToWorldMatrix();
  EXPECT_FLOAT_EQ(world.m[12], 17.0f);
  EXPECT_FLOAT_EQ(world.m[13], 9.0f);
}

TEST_F(BoneWorldTest, ChildBonesAreAdoptedOnceAndOnlyTheirOwnParentLetsThemGo)
{
  Armature* armature = limb(0.1f);
  Bone* upper = armature->findBone("upper");
  Bone* lower = armature->findBone("lower");
  // The builder already made "lower" a child of "upper", so this second attachment must not add
  // another entry to the list.
  upper->attachChildBone(lower);
  EXPECT_EQ(upper->readChildBones().size(), 1u);
  // The roles are reversed here: "lower" is asked to let go of a bone it does not hold, which must
  // leave the real link intact on both sides.
  lower->detachChildBone(upper, false);
  EXPECT_EQ(upper->readChildBones().size(), 1u);
  EXPECT_EQ(lower->readParentBone(), upper);
  // Detaching through the real parent clears both ends of the link, the list entry and the child's
  // parent pointer.
  upper->detachChildBone(lower, true);
  EXPECT_TRUE(upper->readChildBones().empty());
  EXPECT_EQ(lower->readParentBone(), nullptr);
}

} // namespace

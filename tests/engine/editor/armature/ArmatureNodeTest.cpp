// The armature node: building from stored data, the empty armature, the bone tree operations,
// bounds and anchor, and the transform-dirty flag that makes bones refresh their displays.
#include "tests/engine/editor/armature/ArmatureTestSupport.h"

#include "engine/editor/armature/DisplayManager.h"
#include "engine/editor/armature/Skin.h"

#include <gtest/gtest.h>

namespace
{

using namespace editor;
using armaturetest::ArmatureBuilder;

// Builds small armatures through the fixture's builder, then checks the bone tree, the dictionary,
// the node children, the bounds and the dirty flag after each operation. Most tests start from one
// posed armature, whose single stored frame gives round numbers that the expected boxes and
// matrices are worked out from. The bone tree and the node tree are separate: a bone's parent bone
// decides its place in the first, while the armature itself is its parent node. Stepping walks the
// bone tree from the top bones, so a bone cut off from that tree keeps its dirty flag.
class ArmatureNodeTest : public armaturetest::ArmatureFixture
{
protected:
  void SetUp() override
  {
    ArmatureFixture::SetUp();
    // The 4 x 2 size matters to later expectations: a centred skin reaches 2 to each side of its
    // bone and 1 above and below.
    armaturetest::addSpriteFrame("box.png", spritetest::solidTexture(4, 2), 4, 2);
  }

  // "pose": "root" with children "left" and "right", each showing "box.png" where the single frame of
  // "idle" puts it.
  Armature* posed()
  {
    ArmatureBuilder build("pose");
    build.bone("root");
    build.bone("left", "root", {"box.png"});
    build.bone("right", "root", {"box.png"});
    // Building already poses the bones from this movement, so tests can read positions without
    // stepping first. The root sits at (0, 0), which makes each child's world position equal to
    // its frame's.
    MovementData* idle = build.movement("idle", 0, false);
    ArmatureBuilder::frame(ArmatureBuilder::boneMovement(idle, "root"), 0, 0.0f, 0.0f, -1);
    ArmatureBuilder::frame(ArmatureBuilder::boneMovement(idle, "left"), 0, 10.0f, 20.0f);
    ArmatureBuilder::frame(ArmatureBuilder::boneMovement(idle, "right"), 0, 30.0f, 25.0f);
    build.registerAll();
    return armatureNamed("pose");
  }
};

TEST_F(ArmatureNodeTest, AnArmatureMadeWithoutDataIsAnEmptyNewArmatureInTheStore)
{
  ArmatureDataManager* manager = ArmatureDataManager::singleton();
  // A record is stored under the default name beforehand, so that making an empty armature has to
  // replace it rather than merely add one.
  auto* earlier = new ArmatureData();
  earlier->name = Armature::kNewArmatureName;
  earlier->addReference();
  manager->addArmature(Armature::kNewArmatureName, earlier, "");
  earlier->dropReference();

  Armature* armature = Armature::make();
  ASSERT_NE(armature, nullptr);
  EXPECT_EQ(armature->readName(), "new_armature");
  EXPECT_TRUE(armature->readBoneDictionary().empty());
  EXPECT_NE(manager->findArmature("new_armature"), earlier);
  EXPECT_EQ(manager->findArmature("new_armature"), armature->readArmatureData());
  EXPECT_EQ(manager->findAnimation("new_armature"), armature->readAnimation()->readAnimationData());
  // The one reference left is the test's own from creation, so the store has let go of the record
  // it replaced.
  EXPECT_EQ(earlier->readReferenceCount(), 1u);
  earlier->dropReference();
  EXPECT_TRUE(armature->isOpacityCascading());
  EXPECT_TRUE(armature->isColourCascading());
}

TEST_F(ArmatureNodeTest, BonesAreBuiltAsATreeOfChildNodesInTheFirstMovementsPose)
{
  Armature* armature = posed();
  EXPECT_EQ(armature->readName(), "pose");
  ASSERT_EQ(armature->readBoneDictionary().size(), 3u);
  ASSERT_EQ(armature->readTopBones().size(), 1u);
  Bone* root = armature->findBone("root");
  EXPECT_EQ(armature->readTopBones()[0], root);
  EXPECT_EQ(root->readChildBones().size(), 2u);
  // All three bones are direct child nodes of the armature, although "left" and "right" have
  // "root" as their parent bone.
  EXPECT_EQ(armature->countChildren(), 3);
  for (const auto& entry : armature->readBoneDictionary())
  {
    EXPECT_EQ(entry.second->readParent(), armature);
    EXPECT_EQ(entry.second->readArmature(), armature);
  }
  EXPECT_EQ(root->readDisplayNode(), nullptr);
  EXPECT_FLOAT_EQ(armature->findBone("right")->readWorldInfo()->x, 30.0f);
  EXPECT_EQ(armature->findBone("left")->readDisplayKind(), DisplaySprite);
}

TEST_F(ArmatureNodeTest, AttachingToAnUnknownParentMakesATopBone)
{
  Armature* armature = posed();
  Bone* stray = Bone::make("stray");
  // A parent name that matches no bone is not an error: the bone is still entered in the
  // dictionary and becomes a top bone.
  armature->attachBone(stray, "nobody");
  EXPECT_TRUE(armature->readTopBones().contains(stray));
  EXPECT_EQ(armature->findBone("stray"), stray);
  EXPECT_EQ(stray->readParentBone(), nullptr);

  Bone* leaf = Bone::make("leaf");
  armature->attachBone(leaf, "left");
  EXPECT_FALSE(armature->readTopBones().contains(leaf));
  EXPECT_EQ(leaf->readParentBone(), armature->findBone("left"));
}

TEST_F(ArmatureNodeTest, ReparentingWithoutANameLeavesTheBoneOutOfTheTreeUntilReparented)
{
  Armature* armature = posed();
  Bone* left = armature->findBone("left");
  Bone* root = armature->findBone("root");
  // An empty name differs from an unknown one: it takes the bone out of both the child list and
  // the top bones, whereas "nobody" below puts it among the top bones.
  armature->reparentBone(left, "");
  EXPECT_FALSE(root->readChildBones().contains(left));
  EXPECT_FALSE(armature->readTopBones().contains(left));
  EXPECT_EQ(left->readParentBone(), nullptr);
  // Out of the tree it is not stepped.
  left->assignTransformDirty(true);
  armature->stepFrame(kFrame);
  // Stepping clears the flag on the bones it reaches, so a flag still set proves that this bone
  // was passed over.
  EXPECT_TRUE(left->isTransformDirty());

  armature->reparentBone(left, "right");
  EXPECT_EQ(left->readParentBone(), armature->findBone("right"));
  armature->reparentBone(left, "nobody");
  EXPECT_TRUE(armature->readTopBones().contains(left));
  EXPECT_EQ(left->readParentBone(), nullptr);
  armature->stepFrame(kFrame);
  EXPECT_FALSE(left->isTransformDirty());
}

TEST_F(ArmatureNodeTest, DetachingABoneTakesItOutOfTheDictionaryAndTheNodeTree)
{
  Armature* armature = posed();
  Bone* root = armature->findBone("root");
  Bone* left = armature->findBone("left");
  // The extra reference keeps the bone alive after the armature gives it up, so its parent and
  // armature can still be read.
  left->addReference();
  armature->detachBone(left, true);
  EXPECT_EQ(armature->findBone("left"), nullptr);
  EXPECT_FALSE(root->readChildBones().contains(left));
  EXPECT_EQ(left->readParent(), nullptr);
  EXPECT_EQ(left->readArmature(), nullptr);
  EXPECT_EQ(armature->countChildren(), 2);
  left->dropReference();
}

TEST_F(ArmatureNodeTest, ParentChainsThatLoopEndAsTopBones)
{
  ArmatureBuilder build("loop");
  // "a" and "b" name each other as parent, so a build that simply followed parent names would
  // never end. "c" covers the other broken chain, a parent that is not in the data.
  build.bone("a", "b");
  build.bone("b", "a");
  build.bone("c", "missing");
  build.movement("still", 0, false);
  build.registerAll();
  Armature* armature = armatureNamed("loop");
  EXPECT_EQ(armature->readBoneDictionary().size(), 3u);
  EXPECT_NE(armature->findBone("a"), nullptr);
  EXPECT_NE(armature->findBone("b"), nullptr);
  EXPECT_TRUE(armature->readTopBones().contains(armature->findBone("c")));
}

TEST_F(ArmatureNodeTest, AnArmatureShowingNothingHasAZeroBoxAtItsOriginAndKeepsItsAnchor)
{
  ArmatureBuilder build("bare");
  build.bone("only");
  build.movement("still", 0, false);
  build.registerAll();
  Armature* armature = armatureNamed("bare");
  armature->assignPositionXY(7.0f, 9.0f);
  armature->assignAnchor(engine::Vector2F(0.25f, 0.75f));
  const engine::Box2F box = armature->readBoundingBox();
  EXPECT_FLOAT_EQ(box.origin.x, 7.0f);
  EXPECT_FLOAT_EQ(box.origin.y, 9.0f);
  EXPECT_FLOAT_EQ(box.size.width, 0.0f);
  EXPECT_FLOAT_EQ(box.size.height, 0.0f);
  // The anchor is a fraction of the content size, and a zero box gives nothing to divide by, so
  // the refresh must leave the assigned anchor alone.
  armature->refreshOffsetPoint();
  EXPECT_FLOAT_EQ(armature->readAnchor().x, 0.25f);
  EXPECT_FLOAT_EQ(armature->readAnchor().y, 0.75f);
}

TEST_F(ArmatureNodeTest, TheBoxUnitesTheSkinsAndTheAnchorLeavesOutTheOffset)
{
  Armature* armature = posed();
  // Skins are 4 x 2, centred on their bones at (10, 20) and (30, 25).
  const engine::Box2F box = armature->readBoundingBox();
  // The skins cover x 8 to 12 and 28 to 32, and y 19 to 21 and 24 to 26. Their union starts at (8,
  // 19) and measures 24 x 7.
  EXPECT_FLOAT_EQ(box.origin.x, 8.0f);
  EXPECT_FLOAT_EQ(box.origin.y, 19.0f);
  EXPECT_FLOAT_EQ(box.size.width, 24.0f);
  EXPECT_FLOAT_EQ(box.size.height, 7.0f);
  // Building refreshed the offset: the content is the box and the anchor sits at the armature's origin.
  EXPECT_FLOAT_EQ(armature->readContentExtent().width, 24.0f);
  EXPECT_FLOAT_EQ(armature->readOffsetPoint().x, -8.0f);
  // The offset is the negated box origin, and the anchor is that offset over the content size: -8
  // / 24 lies outside the usual 0 to 1 range, because the origin is left of the box.
  EXPECT_FLOAT_EQ(armature->readAnchor().x, -8.0f / 24.0f);
  EXPECT_FLOAT_EQ(armature->readAnchorInPoints().x, -8.0f);
  EXPECT_FLOAT_EQ(armature->readAnchorInPoints().y, -19.0f);
  // The transform uses the anchor corrected by the offset: the armature's origin stays put.
  EXPECT_FLOAT_EQ(armature->readLocalToParentMatrix().m[12], 0.0f);
  EXPECT_FLOAT_EQ(armature->readLocalToParentMatrix().m[13], 0.0f);
}

TEST_F(ArmatureNodeTest, ReadingAMovedArmaturesMatrixMakesTheNextStepRefreshEveryDisplay)
{
  Armature* armature = posed();
  // This step uses up the dirty state left by building, so that the next one has no reason to
  // place the skins again.
  armature->stepFrame(kFrame);
  EXPECT_FALSE(armature->isArmatureTransformDirty());
  auto* skin = dynamic_cast<Skin*>(armature->findBone("left")->readDisplayNode());
  ASSERT_NE(skin, nullptr);
  // A skin placed by hand stays until a dirty step places it from its bone again.
  skin->assignPositionXY(500.0f, 500.0f);
  skin->readLocalToParentMatrix();
  armature->stepFrame(kFrame);
  // Half the skin's width lies left of its anchor.
  EXPECT_FLOAT_EQ(skin->readLocalToParentMatrix().m[12], 498.0f);

  armature->assignPositionXY(3.0f, 4.0f);
  armature->readLocalToParentMatrix();
  // The flag is raised by the move and the matrix read together, and it lasts only until the next
  // step.
  EXPECT_TRUE(armature->isArmatureTransformDirty());
  armature->stepFrame(kFrame);
  EXPECT_FALSE(armature->isArmatureTransformDirty());
  // The skin is back on its bone, 10 - 2 = 8. The armature's own x of 3 does not appear, since
  // this matrix is relative to the parent.
  EXPECT_FLOAT_EQ(skin->readLocalToParentMatrix().m[12], 8.0f);
}

TEST_F(ArmatureNodeTest, PreparingAgainRebuildsFromTheNewData)
{
  Armature* armature = posed();
  // The test must hold its own reference before draining, or the pool would release the armature.
  // Draining first also removes pending pool references, which would otherwise blur the count
  // checked on the old root.
  armature->addReference();
  pool.drain();
  Bone* oldRoot = armature->findBone("root");
  oldRoot->addReference();
  armature->prepareWithName("");
  EXPECT_TRUE(armature->readBoneDictionary().empty());
  EXPECT_EQ(armature->countChildren(), 0);
  // Only the test's reference remains, so preparing again released the old bone from the
  // dictionary, the tree and the child nodes.
  EXPECT_EQ(oldRoot->readReferenceCount(), 1u);
  oldRoot->dropReference();
  // The stored "pose" data outlives the emptied armature, so the same node can be built from it
  // again.
  armature->prepareWithName("pose");
  EXPECT_EQ(armature->readBoneDictionary().size(), 3u);
  armature->dropReference();
}

} // namespace

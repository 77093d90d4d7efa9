// Skeletons: the hub and the batch of racks, the skins of all bones drawn in one order by the bones'
// depths, the bone map by name, the bounds over all bones, and bones let go when the skeleton ends.
#include "engine/editor/SkeletonNode.h"
#include "engine/editor/BoneNode.h"
#include "tests/engine/editor/BoneTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using editor::timeline::BoneNode;
using editor::timeline::SkeletonNode;

// Builds small trees of skeletons and bones, runs one draw or query over them, and compares the
// result with values worked out by hand. Skins made by the fixture write their names into one
// shared list as they are drawn, so the order of names is the draw order. Tests about geometry go
// through drawTree instead and look at the recorded draws, their index counts and their points.
// The remaining tests read the bone map, the root skeleton pointers and the bounds directly, after
// attaching, renaming, detaching or destroying bones.
class SkeletonNodeTest : public bonetest::BoneFixture
{
protected:
  std::vector<std::string> drawSkins(SkeletonNode* skeleton)
  {
    // Tests call this several times on one tree, so names from the previous traversal must go
    // first or they would show up again in the result.
    drawn.clear();
    // There is no renderer here: the callers leave the skeleton's rack hidden, and only the skins
    // have anything to note.
    skeleton->traverse(nullptr, engine::Matrix4F(), engine::Node::kTransformChanged);
    return drawn;
  }
  BoneNode* boneWithSkin(const std::string& boneName, std::int32_t depth)
  {
    BoneNode* bone = namedBone(boneName);
    // The depth goes to the bone, not to the skin, because the order under test is that of the
    // bones.
    bone->assignLocalDepth(depth);
    bone->attachChild(bonetest::NotingSkin::make(boneName + " skin", &drawn));
    return bone;
  }

  // The skins are given this list's address, so it has to stay in place while a tree is being
  // drawn.
  std::vector<std::string> drawn;
};

TEST_F(SkeletonNodeTest, TheHubIsTwoCrossedDiamondsAtTheAnchor)
{
  SkeletonNode* skeleton = SkeletonNode::make();
  ASSERT_NE(skeleton, nullptr);
  EXPECT_EQ(skeleton->readRootSkeleton(), skeleton);
  EXPECT_EQ(skeleton->readRackLength(), 20.0f);
  EXPECT_EQ(skeleton->readRackWidth(), 20.0f);
  skeleton->assignRackShown(true);
  skeleton->assignRackColour(engine::Color4F(1, 0, 0, 1));
  const auto draws = drawTree(skeleton);
  // No bone: the hub alone, the empty batch draws nothing.
  ASSERT_EQ(draws.size(), 1u);
  // Each diamond is two triangles, so 2 x 2 x 3 = 12 indices over eight points.
  EXPECT_EQ(draws[0].count, 12u);
  // With length and width 20 the long corners lie 20 / 2 = 10 from the anchor and the short ones
  // 2.5. The first four points are the upright diamond, the last four the flat one.
  expectPoints(positionsOf(draws[0]),
               {{0, -10}, {2.5f, 0}, {-2.5f, 0}, {0, 10}, {0, -2.5f}, {-10, 0}, {10, 0}, {0, 2.5f}});
}

TEST_F(SkeletonNodeTest, TheRacksOfAllVisibleBonesGoIntoOneBatchAfterTheHub)
{
  SkeletonNode* skeleton = SkeletonNode::make();
  skeleton->assignRackShown(true);
  BoneNode* upper = namedBone("upper");
  upper->assignPosition(engine::Vector2F(10, 0));
  skeleton->attachChild(upper);
  BoneNode* lower = namedBone("lower");
  lower->assignPosition(engine::Vector2F(0, 30));
  upper->attachChild(lower);
  BoneNode* hidden = namedBone("hidden");
  skeleton->attachChild(hidden);
  // This bone is already attached when it is hidden, so its rack has to be left out of the batch
  // although the bone is still in the tree.
  hidden->assignVisibility(false);

  const auto draws = drawTree(skeleton);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].count, 12u) << "the hub first";
  EXPECT_EQ(draws[1].count, 12u) << "two racks of six indices";
  // A rack of length 50 and width 20 starts at its bone, is widest five points along and ends 50
  // along. For upper at (10, 0) that gives (15, -10), (10, 0), (15, 10) and (60, 0); lower sits 30
  // higher in upper's space, so its points are the same plus 30 in y.
  expectPoints(positionsOf(draws[1]),
               {{15, -10}, {10, 0}, {15, 10}, {60, 0}, {15, 20}, {10, 30}, {15, 40}, {60, 30}});

  // Hiding the last visible bones leaves the hub alone.
  upper->assignVisibility(false);
  // The lower bone's own visibility is untouched; its rack drops out because its parent is hidden.
  EXPECT_EQ(drawTree(skeleton).size(), 1u);
}

TEST_F(SkeletonNodeTest, SkinsAreDrawnByTheBonesDepthsAcrossBranches)
{
  // Both attach orders are tried, since a and b share depth 0 and their tie is settled by the
  // order in which they were attached.
  for (const bool firstBranchFirst : {true, false})
  {
    SCOPED_TRACE(firstBranchFirst ? "deep branch attached first" : "deep branch attached last");
    SkeletonNode* skeleton = SkeletonNode::make();
    skeleton->attachChild(bonetest::NotingSkin::make("own skin", &drawn));
    BoneNode* a = boneWithSkin("a", 0);
    BoneNode* b = boneWithSkin("b", 0);
    a->attachChild(boneWithSkin("a1", 2));
    b->attachChild(boneWithSkin("b1", 1));
    skeleton->attachChild(firstBranchFirst ? a : b);
    skeleton->attachChild(firstBranchFirst ? b : a);
    const std::string first = firstBranchFirst ? "a skin" : "b skin";
    const std::string second = firstBranchFirst ? "b skin" : "a skin";
    // The skeleton's own skin comes first, then depth 0 in attach order, then b1 at 1 before a1 at
    // 2, although the two hang in different branches.
    EXPECT_EQ(drawSkins(skeleton),
              (std::vector<std::string>{"own skin", first, second, "b1 skin", "a1 skin"}));

    // A depth change alone re-sorts the order.
    BoneNode* b1 = b->readChildBones()[0];
    // Going from 1 to 3 moves b1 past a1 at 2, with no bone attached or detached to cause the
    // sort.
    b1->assignLocalDepth(3);
    EXPECT_EQ(drawSkins(skeleton),
              (std::vector<std::string>{"own skin", first, second, "a1 skin", "b1 skin"}));
  }
}

TEST_F(SkeletonNodeTest, HidingABoneTakesItsWholeBranchOutOfTheDrawOrderUntilShown)
{
  SkeletonNode* skeleton = SkeletonNode::make();
  BoneNode* arm = boneWithSkin("arm", 0);
  arm->attachChild(boneWithSkin("hand", 1));
  skeleton->attachChild(arm);
  skeleton->attachChild(boneWithSkin("leg", 2));
  EXPECT_EQ(drawSkins(skeleton), (std::vector<std::string>{"arm skin", "hand skin", "leg skin"}));
  arm->assignVisibility(false);
  EXPECT_EQ(drawSkins(skeleton), (std::vector<std::string>{"leg skin"}));
  // The hidden branch is gone from the list itself, not merely skipped while drawing: only the leg
  // is left.
  EXPECT_EQ(skeleton->readDrawOrder().size(), 1u);
  arm->assignVisibility(true);
  EXPECT_EQ(drawSkins(skeleton), (std::vector<std::string>{"arm skin", "hand skin", "leg skin"}));
  // A bone leaving the tree leaves the order.
  arm->detachFromParent();
  EXPECT_EQ(drawSkins(skeleton), (std::vector<std::string>{"leg skin"}));
}

TEST_F(SkeletonNodeTest, ANestedSkeletonDrawsItsOwnBonesSkinsOnce)
{
  SkeletonNode* outer = SkeletonNode::make();
  outer->attachChild(boneWithSkin("outer bone", 0));
  SkeletonNode* inner = SkeletonNode::make();
  inner->attachChild(bonetest::NotingSkin::make("inner own", &drawn));
  inner->attachChild(boneWithSkin("inner bone", 0));
  outer->attachChild(inner);
  // A bone belongs to the nearest skeleton above it, not to the outermost one.
  EXPECT_EQ(inner->readChildBones()[0]->readRootSkeleton(), inner);
  // The inner skeleton is drawn whole before the outer bones' skins, even though the outer bone
  // was attached first.
  EXPECT_EQ(drawSkins(outer), (std::vector<std::string>{"inner own", "inner bone skin", "outer bone skin"}));

  // With both racks shown each skeleton batches its own bones: two hubs and two racks.
  outer->assignRackShown(true);
  inner->assignRackShown(true);
  const auto draws = drawTree(outer);
  // The inner skeleton's hub and batch come first, then the outer one's, which puts the batches at
  // 1 and 3.
  ASSERT_EQ(draws.size(), 4u);
  EXPECT_EQ(draws[1].count, 6u) << "the inner skeleton's one rack";
  EXPECT_EQ(draws[3].count, 6u) << "the outer skeleton's one rack";
}

TEST_F(SkeletonNodeTest, ABranchJoinsTheBoneMapUnderItsNamesAndATakenNameStaysOut)
{
  SkeletonNode* skeleton = SkeletonNode::make();
  BoneNode* arm = namedBone("arm");
  skeleton->attachChild(arm);
  BoneNode* upper = namedBone("upper");
  BoneNode* lower = namedBone("lower");
  BoneNode* hand = namedBone("hand");
  BoneNode* secondArm = namedBone("arm");
  upper->attachChild(lower);
  lower->attachChild(hand);
  upper->attachChild(secondArm);
  EXPECT_EQ(hand->readRootSkeleton(), nullptr) << "not in a skeleton before the branch joins";
  arm->attachChild(upper);

  // Held by reference, so the checks further down see each later change to the map.
  const auto& map = skeleton->readBoneMap();
  // Five bones share four names. The second "arm" has no entry, yet the loop below finds that it
  // belongs to the skeleton like the others.
  ASSERT_EQ(map.size(), 4u);
  EXPECT_EQ(map.at("arm"), arm);
  EXPECT_EQ(map.at("upper"), upper);
  EXPECT_EQ(map.at("lower"), lower);
  EXPECT_EQ(map.at("hand"), hand);
  for (BoneNode* bone : {arm, upper, lower, hand, secondArm})
  {
    EXPECT_EQ(bone->readRootSkeleton(), skeleton) << bone->readName();
  }

  // Renaming to a name in the map changes nothing; to a free name moves the entry.
  lower->assignName("hand");
  EXPECT_EQ(map.at("lower"), lower);
  EXPECT_EQ(map.at("hand"), hand);
  hand->assignName("fist");
  EXPECT_EQ(map.count("hand"), 0u);
  EXPECT_EQ(map.at("fist"), hand);

  // The map is keyed by name: the unmapped second "arm" moves and erases the first one's entry.
  secondArm->assignName("elbow");
  EXPECT_EQ(map.at("elbow"), arm);
  EXPECT_EQ(map.count("arm"), 0u);
  upper->detachChild(secondArm, true);
  EXPECT_EQ(secondArm->readRootSkeleton(), nullptr);
  EXPECT_EQ(map.count("elbow"), 0u);

  // The whole branch leaves with its top bone.
  arm->detachChild(upper, true);
  // Detaching reaches through the whole branch: hand is two levels below upper and loses its
  // skeleton too.
  EXPECT_EQ(upper->readRootSkeleton(), nullptr);
  EXPECT_EQ(hand->readRootSkeleton(), nullptr);
  EXPECT_EQ(map.count("upper"), 0u);
  EXPECT_EQ(map.count("fist"), 0u);
  EXPECT_EQ(arm->readRootSkeleton(), skeleton);
}

TEST_F(SkeletonNodeTest, DestroyingTheSkeletonLeavesNoBonePointingAtIt)
{
  BoneNode* mapped = nullptr;
  BoneNode* unmapped = nullptr;
  BoneNode* deep = nullptr;
  {
    // The skeleton has no owner but this pool, so it is destroyed at the closing brace.
    engine::DeferredReleasePool inner("skeleton lifetime");
    SkeletonNode* skeleton = SkeletonNode::make();
    mapped = namedBone("twin");
    // The name is already taken, so this bone is not in the map, and deep hangs below it. Clearing
    // only the mapped bones would leave this one pointing at a dead skeleton.
    unmapped = namedBone("twin");
    deep = namedBone("deep");
    skeleton->attachChild(mapped);
    mapped->attachChild(unmapped);
    unmapped->attachChild(deep);
    for (BoneNode* bone : {mapped, unmapped, deep})
    {
      ASSERT_EQ(bone->readRootSkeleton(), skeleton);
      // The extra reference keeps the bones alive after the pool and the skeleton are gone, so
      // that they can still be read; the loop below gives it back.
      bone->addReference();
    }
  }
  for (BoneNode* bone : {mapped, unmapped, deep})
  {
    EXPECT_EQ(bone->readRootSkeleton(), nullptr) << bone->readName();
    bone->dropReference();
  }
}

TEST_F(SkeletonNodeTest, TheBoundsSpanTheVisibleSkinsOfEveryBoneInTheParentsSpace)
{
  SkeletonNode* skeleton = SkeletonNode::make();
  skeleton->assignPosition(engine::Vector2F(100, 100));
  EXPECT_TRUE(skeleton->readBoundingBox().nearlyEqual(engine::Box2F(100, 100, 0, 0)))
      << "nothing contributes";

  skeleton->attachChild(sizedNode("own", -5, -5, 2, 2));
  BoneNode* a = namedBone("a");
  a->assignPosition(engine::Vector2F(10, 0));
  a->attachChild(sizedNode("a skin", 1, 2, 4, 6));
  // Attached as not visible. At 900 it would stretch the box far beyond the expected one if it
  // were counted.
  a->attachSkin(sizedNode("hidden", 900, 900, 5, 5), false);
  skeleton->attachChild(a);
  BoneNode* a1 = namedBone("a1");
  a1->assignPosition(engine::Vector2F(0, 20));
  // The scale doubles the 5 x 5 skin to 10 x 10, and the bone's origin is (10, 0) + (0, 20) = (10,
  // 20).
  a1->assignScale(2);
  a1->attachChild(sizedNode("a1 skin", 0, 0, 5, 5));
  a->attachChild(a1);
  // A bone without skins adds nothing, wherever it is.
  BoneNode* far = namedBone("far");
  far->assignPosition(engine::Vector2F(-1000, 0));
  skeleton->attachChild(far);

  // own (-5, -5)-(-3, -3); a (11, 2)-(15, 8); a1 (10, 20)-(20, 30).
  const engine::Box2F box = skeleton->readBoundingBox();
  // The union runs from (-5, -5) to (20, 30), which is 25 x 35; the skeleton's position of (100,
  // 100) moves its origin to (95, 95).
  EXPECT_TRUE(box.nearlyEqual(engine::Box2F(95, 95, 25, 35)))
      << box.origin.x << ", " << box.origin.y << " " << box.size.width << " x " << box.size.height;
}

} // namespace

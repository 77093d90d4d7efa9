// Bones: the rack they draw, how children split into child bones and skins, skins shown and hidden,
// blend and opacity handed to skins, and the box of the visible skins.
#include "engine/editor/BoneNode.h"
#include "engine/editor/SkeletonNode.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/editor/BoneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using editor::timeline::BoneNode;
using editor::timeline::SkeletonNode;
using engine::backend::BlendFactor;

// Builds small trees of bones, skins and skeletons, then checks them by reading their state back
// or by looking at the draws that drawTree records. The tests rest on one split: a child that is
// itself a bone joins the child-bone list, and any other node counts as a skin. Skins take their
// blend, opacity and colour from the bone that holds them, and their visibility decides the bone's
// box. Once a bone sits under a skeleton, the skeleton does the drawing and lists the bone by
// name, so some tests build the same bone with and without one.
class BoneNodeTest : public bonetest::BoneFixture
{
};

// Later tests lean on these defaults: the 50 by 20 rack gives the first kite its corners and gives
// the box test its extent, and the straight-alpha blend is what an untouched child bone is
// expected to keep.
TEST_F(BoneNodeTest, ANewBoneHasTheDefaultRackAndBlend)
{
  BoneNode* bone = BoneNode::make();
  ASSERT_NE(bone, nullptr);
  EXPECT_EQ(bone->readRackLength(), 50.0f);
  EXPECT_EQ(bone->readRackWidth(), 20.0f);
  EXPECT_FALSE(bone->isRackShown());
  EXPECT_EQ(bone->readRackColour().r, 1.0f);
  EXPECT_EQ(bone->readRackColour().a, 1.0f);
  EXPECT_EQ(bone->readBlend(),
            (engine::BlendFactors{BlendFactor::SourceAlpha, BlendFactor::OneMinusSourceAlpha}));
  EXPECT_EQ(bone->readRootSkeleton(), nullptr);
  // A hidden rack draws nothing.
  EXPECT_TRUE(drawTree(bone).empty());
}

// The corners follow from length and width alone. The kite starts at the anchor point, is widest a
// tenth of the length along the x axis, with half the width to either side, and ends at the full
// length. For length 30 and width 8 at (50, 20), the wide points are (53, 16) and (53, 24) and the
// tip is (80, 20).
TEST_F(BoneNodeTest, TheRackIsAKiteFromTheAnchorAlongTheXAxisCarriedByTheModelView)
{
  struct Case
  {
    const char* what;
    float length, width;
    float extentW, extentH, anchorX, anchorY;
    float parentX, parentY;
    std::vector<bonetest::Point> corners;
  };
  const Case cases[] = {
      {"defaults at anchor (0, 0)", 50, 20, 0, 0, 0, 0, 0, 0, {{5, -10}, {0, 0}, {5, 10}, {50, 0}}},
      {"anchor point (50, 20), length 30, width 8",
       30,
       8,
       100,
       40,
       0.5f,
       0.5f,
       0,
       0,
       {{53, 16}, {50, 20}, {53, 24}, {80, 20}}},
      // The node sits at its position minus the anchor point, and the parent moves it by (10, 5).
      {"moved by the parent", 50, 20, 100, 40, 0.5f, 0.5f, 10, 5, {{65, 15}, {60, 25}, {65, 35}, {110, 25}}},
  };
  // A new bone is made for each case, so no extent, anchor or position carries over from the case
  // before.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    BoneNode* bone = BoneNode::make();
    bone->assignRackShown(true);
    bone->assignContentExtent(engine::Extent2F(c.extentW, c.extentH));
    bone->assignAnchor(engine::Vector2F(c.anchorX, c.anchorY));
    bone->assignRackLength(c.length);
    bone->assignRackWidth(c.width);
    // Placed so that its own coordinates are its parent's: the anchor point lands where it lies.
    bone->assignPosition(engine::Vector2F(c.extentW * c.anchorX, c.extentH * c.anchorY));
    // The parent's translation is the only offset left once position and anchor point cancel out.
    // In the last case (10, 5) takes the start of the kite from (50, 20) to (60, 25).
    engine::Matrix4F parent;
    engine::Matrix4F::buildTranslation(c.parentX, c.parentY, 0, parent);
    const auto draws = drawTree(bone, parent);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_TRUE(draws[0].indexed);
    // Six indices make two triangles over the four corners, so the corner points are stored once
    // each.
    EXPECT_EQ(draws[0].count, 6u);
    expectPoints(positionsOf(draws[0]), c.corners);
  }
}

// The rack has to carry the bone's colour in its vertices and the bone's blend in the pipeline
// state, so both are read from the recorded draw and not from the bone.
TEST_F(BoneNodeTest, TheRackDrawsInItsColourWithTheBonesBlend)
{
  BoneNode* bone = BoneNode::make();
  bone->assignRackShown(true);
  bone->assignRackColour(engine::Color4F(0.25f, 0.5f, 0.75f, 1.0f));
  bone->assignBlend({BlendFactor::One, BlendFactor::OneMinusSourceAlpha});
  const auto draws = drawTree(bone);
  ASSERT_EQ(draws.size(), 1u);
  const auto* buffer = dynamic_cast<const testsupport::RecordingBuffer*>(draws[0].vertexBuffer);
  ASSERT_NE(buffer, nullptr);
  // The four kite corners lie 28 bytes apart in the buffer, a step that must change together with
  // the vertex layout. Copying the bytes out avoids reading a RackVertex through a pointer to raw
  // bytes. The colour parts compared are exact in binary, so plain equality holds.
  for (int i = 0; i < 4; ++i)
  {
    editor::timeline::RackVertex vertex;
    std::memcpy(&vertex, buffer->bytes.data() + 28 * i, sizeof vertex);
    EXPECT_EQ(vertex.colour.g, 0.5f) << i;
    EXPECT_EQ(vertex.colour.b, 0.75f) << i;
  }
  EXPECT_EQ(draws[0].pipeline.blend.sourceColour, BlendFactor::One);
  EXPECT_EQ(draws[0].pipeline.blend.destinationColour, BlendFactor::OneMinusSourceAlpha);
}

TEST_F(BoneNodeTest, ChildrenSplitIntoChildBonesAndSkinsAndSkinsTakeTheBlend)
{
  BoneNode* bone = BoneNode::make();
  engine::Sprite* sprite = engine::Sprite::make();
  BoneNode* child = BoneNode::make();
  // A blend unlike the bone's is set before attaching, so the equality checked below can only come
  // from the bone overwriting it.
  sprite->assignBlend({BlendFactor::One, BlendFactor::Zero});
  bone->attachChild(sprite);
  bone->attachChildAtDepth(child, 3);
  ASSERT_EQ(bone->readSkins().size(), 1u);
  EXPECT_EQ(bone->readSkins()[0], sprite);
  ASSERT_EQ(bone->readChildBones().size(), 1u);
  EXPECT_EQ(bone->readChildBones()[0], child);
  EXPECT_EQ(sprite->readBlend(), bone->readBlend());

  // A blend assigned later must reach the skins already attached, and must stop at the child bone,
  // which is a bone with a blend of its own.
  const engine::BlendFactors additive{BlendFactor::SourceAlpha, BlendFactor::One};
  bone->assignBlend(additive);
  EXPECT_EQ(sprite->readBlend(), additive);
  EXPECT_EQ(child->readBlend(),
            (engine::BlendFactors{BlendFactor::SourceAlpha, BlendFactor::OneMinusSourceAlpha}))
      << "child bones keep their own blend";

  // Detaching the sprite must empty the skin list and leave the child bone listed, since the two
  // lists are kept apart.
  bone->detachChild(sprite, true);
  bone->detachChildWithTag(-12345, true); // no such child: nothing changes
  EXPECT_TRUE(bone->readSkins().empty());
  EXPECT_EQ(bone->readChildBones().size(), 1u);
  bone->detachChild(child, true);
  EXPECT_TRUE(bone->readChildBones().empty());
}

// The lists may change only when the attach itself succeeds. If a refused child were listed
// anyway, the bone would treat as its skin or child bone a node that belongs to another parent, or
// the bone itself.
TEST_F(BoneNodeTest, AChildTheNodeRefusesEntersNeitherList)
{
  BoneNode* bone = BoneNode::make();
  BoneNode* other = BoneNode::make();
  engine::Node* taken = engine::Node::make();
  BoneNode* takenBone = BoneNode::make();
  other->attachChild(taken);
  other->attachChild(takenBone);
  bone->attachChild(taken);     // already has a parent
  bone->attachChild(takenBone); // likewise
  bone->attachChild(bone);      // itself
  EXPECT_TRUE(bone->readSkins().empty());
  EXPECT_TRUE(bone->readChildBones().empty());
  EXPECT_EQ(bone->countChildren(), 0);
}

// Besides emptying both lists, removal has to reach the skeleton: the removed bone loses its root
// skeleton and its name leaves the bone map. Otherwise a lookup by name would still find a bone
// that is no longer in the tree.
TEST_F(BoneNodeTest, RemovingAllChildrenEmptiesBothLists)
{
  SkeletonNode* skeleton = SkeletonNode::make();
  BoneNode* bone = namedBone("arm");
  skeleton->attachChild(bone);
  bone->attachChild(engine::Node::make());
  BoneNode* hand = namedBone("hand");
  bone->attachChild(hand);
  bone->detachAllChildren(true);
  EXPECT_TRUE(bone->readSkins().empty());
  EXPECT_TRUE(bone->readChildBones().empty());
  EXPECT_EQ(hand->readRootSkeleton(), nullptr);
  EXPECT_EQ(skeleton->readBoneMap().count("hand"), 0u);
}

// The second argument says whether the new skin is shown, the third whether the earlier ones are
// hidden. Hiding therefore touches the first two skins, while the third stays hidden through its
// own flag, leaving three skins and an empty visible list.
TEST_F(BoneNodeTest, AttachSkinCanHideEveryEarlierSkinAndAddTheNewOneHidden)
{
  BoneNode* bone = BoneNode::make();
  engine::Node* first = engine::Node::make();
  engine::Node* second = engine::Node::make();
  bone->attachSkin(first, true);
  bone->attachSkin(second, true);
  engine::Node* third = engine::Node::make();
  bone->attachSkin(third, false, true);
  EXPECT_FALSE(first->readVisibility());
  EXPECT_FALSE(second->readVisibility());
  EXPECT_FALSE(third->readVisibility());
  EXPECT_EQ(bone->readSkins().size(), 3u);
  EXPECT_TRUE(bone->readVisibleSkins().empty());

  // The visible list must follow each change. Showing the second skin hides nothing, as no other
  // was visible; showing the third with the flag set then drops the second from the list.
  bone->displaySkin(second, false);
  ASSERT_EQ(bone->readVisibleSkins().size(), 1u);
  EXPECT_EQ(bone->readVisibleSkins()[0], second);
  bone->displaySkin(third, true);
  ASSERT_EQ(bone->readVisibleSkins().size(), 1u);
  EXPECT_EQ(bone->readVisibleSkins()[0], third);
  // A node that is not a skin changes nothing.
  bone->displaySkin(engine::Node::make(), false);
  EXPECT_EQ(bone->readVisibleSkins().size(), 1u);
}

TEST_F(BoneNodeTest, DisplayingSkinsByNameShowsEveryMatchAndHidesTheRestOnlyWhenAsked)
{
  struct Case
  {
    const char* name;
    bool hideOthers;
    std::vector<bool> expected; // sword, shield, sword, Sword
  };
  // Before each call only the shield is visible. "sword" shows both skins of that name, and the
  // shield goes only when others are to be hidden. "Sword" matches by exact case. A name without a
  // match still hides the rest when asked, so "none" leaves all four hidden.
  const Case cases[] = {
      {"sword", true, {true, false, true, false}},
      {"sword", false, {true, true, true, false}},
      {"Sword", true, {false, false, false, true}},
      {"none", true, {false, false, false, false}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.name) + (c.hideOthers ? " hiding others" : ""));
    BoneNode* bone = BoneNode::make();
    std::vector<engine::Node*> skins;
    for (const char* skinName : {"sword", "shield", "sword", "Sword"})
    {
      engine::Node* skin = engine::Node::make();
      skin->assignName(skinName);
      bone->attachSkin(skin, false);
      skins.push_back(skin);
    }
    skins[1]->assignVisibility(true);
    bone->displaySkinNamed(c.name, c.hideOthers);
    for (std::size_t i = 0; i < skins.size(); ++i)
    {
      EXPECT_EQ(skins[i]->readVisibility(), c.expected[i]) << "skin " << i;
    }
  }
}

// The skin at depth 1 is attached first, yet the one at -1 must be drawn first, so the order comes
// from depth and not from attachment.
TEST_F(BoneNodeTest, AStandAloneBoneDrawsItsSkinsAroundItsRackByDepth)
{
  std::vector<std::string> drawn;
  BoneNode* bone = BoneNode::make();
  bone->attachChildAtDepth(bonetest::NotingSkin::make("front", &drawn), 1);
  bone->attachChildAtDepth(bonetest::NotingSkin::make("behind", &drawn), -1);
  bone->traverse(nullptr, engine::Matrix4F(), engine::Node::kTransformChanged);
  EXPECT_EQ(drawn, (std::vector<std::string>{"behind", "front"}));
  // With its rack shown it submits the rack as well.
  bone->assignRackShown(true);
  const auto draws = drawTree(bone);
  // The noting skins record names and submit no draws, so the single draw is the rack.
  EXPECT_EQ(draws.size(), 1u);
}

// The bone must stay silent in its own traversal because its skeleton draws for it; if both drew,
// the skin would appear twice. The list of names is never cleared, so the single "skin" at the end
// proves it was drawn exactly once.
TEST_F(BoneNodeTest, ABoneInsideASkeletonDrawsNeitherItsRackNorItsSkins)
{
  std::vector<std::string> drawn;
  SkeletonNode* skeleton = SkeletonNode::make();
  BoneNode* bone = BoneNode::make();
  skeleton->attachChild(bone);
  bone->assignRackShown(true);
  bone->attachChild(bonetest::NotingSkin::make("skin", &drawn));
  EXPECT_TRUE(drawTree(bone).empty()) << "no rack of its own";
  EXPECT_TRUE(drawn.empty()) << "no skin in its own traversal";
  // The skeleton draws the skin (its hub and batch stay off with its rack hidden).
  EXPECT_TRUE(drawTree(skeleton).empty());
  EXPECT_EQ(drawn, (std::vector<std::string>{"skin"}));
}

// Left spans (-10, 0) to (-5, 5) and right spans (20, 30) to (30, 34), so together they give
// origin (-10, 0) and size 40 by 34. The hidden skin at (500, 500) would stretch the box far
// beyond that if it counted. The bone's position (100, 200) then moves the origin to (90, 200).
TEST_F(BoneNodeTest, TheVisibleSkinsBoxSpansTheVisibleSkinsOnly)
{
  BoneNode* bone = BoneNode::make();
  bone->assignPosition(engine::Vector2F(100, 200));
  engine::Node* left = sizedNode("left", -10, 0, 5, 5);
  engine::Node* right = sizedNode("right", 20, 30, 10, 4);
  engine::Node* hidden = sizedNode("hidden", 500, 500, 10, 10);
  bone->attachChild(left);
  bone->attachChild(right);
  bone->attachSkin(hidden, false);
  const engine::Box2F box = bone->readVisibleSkinsBox();
  EXPECT_TRUE(box.nearlyEqual(engine::Box2F(-10, 0, 40, 34))) << box.origin.x << "," << box.origin.y;
  // The bounding box is the same carried into the parent's space.
  EXPECT_TRUE(bone->readBoundingBox().nearlyEqual(engine::Box2F(90, 200, 40, 34)));
}

TEST_F(BoneNodeTest, WithoutVisibleSkinsTheBoxIsZeroEvenWithRacksShown)
{
  SkeletonNode* skeleton = SkeletonNode::make();
  BoneNode* bone = BoneNode::make();
  skeleton->attachChild(bone);
  skeleton->assignRackShown(true);
  bone->assignRackShown(true);
  bone->attachSkin(sizedNode("hidden", 0, 0, 10, 10), false);
  EXPECT_TRUE(bone->readVisibleSkinsBox().nearlyEqual(engine::Box2F()));
  // With a visible skin the rack's own extent counts too.
  bone->attachChild(sizedNode("small", 1, 1, 2, 2));
  // The small skin spans (1, 1) to (3, 3) and lies within the rack's default 50 by 20, so the
  // result is the rack's extent. That extent runs from y = 0 to 20, unlike the drawn kite, which
  // lies on both sides of the axis.
  EXPECT_TRUE(bone->readVisibleSkinsBox().nearlyEqual(engine::Box2F(0, 0, 50, 20)));
}

// For its skins a bone is the start of the cascade: its own opacity and colour are passed down,
// and those of its parent are not mixed in, even with cascading on in the parent.
TEST_F(BoneNodeTest, TheBonesOpacityAndColourPassToItsSkinsWhateverItsParentShows)
{
  engine::Node* parent = engine::Node::make();
  parent->assignOpacityCascading(true);
  parent->assignColourCascading(true);
  BoneNode* bone = BoneNode::make();
  parent->attachChild(bone);
  bone->assignOpacityCascading(true);
  bone->assignColourCascading(true);
  engine::Node* skin = engine::Node::make();
  skin->assignOpacity(128);
  bone->attachChild(skin);

  bone->assignOpacity(102);
  EXPECT_EQ(skin->readShownOpacity(), 51); // 128 * 102 / 255
  bone->assignColour(engine::ByteRGB(255, 0, 255));
  EXPECT_EQ(skin->readShownColour().g, 0);
  EXPECT_EQ(skin->readShownColour().r, 255);

  // An ordinary cascade would bring the bone's shown opacity down to about 102 * 10 / 255 = 4 and
  // turn the skin black; here the earlier values must stand.
  parent->assignOpacity(10);
  parent->assignColour(engine::ByteRGB(0, 0, 0));
  EXPECT_EQ(bone->readShownOpacity(), 102);
  EXPECT_EQ(skin->readShownOpacity(), 51);
  EXPECT_EQ(skin->readShownColour().r, 255);

  // Switching the cascade off must update the skins at once, giving back their own values: opacity
  // 128 and full green.
  bone->assignOpacityCascading(false);
  EXPECT_EQ(skin->readShownOpacity(), 128);
  bone->assignColourCascading(false);
  EXPECT_EQ(skin->readShownColour().g, 255);
}

} // namespace

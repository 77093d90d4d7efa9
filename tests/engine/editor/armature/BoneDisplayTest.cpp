// Bone displays: which node a bone shows, skins placed from their bone, the blend a skin is drawn
// with, hit tests, and collider polygons that follow their bone while their display is shown.
#include "tests/engine/editor/armature/ArmatureTestSupport.h"

#include "engine/device/FileUtilsApple.h"
#include "engine/editor/armature/ColliderDetector.h"
#include "engine/editor/armature/DisplayManager.h"
#include "engine/editor/armature/Skin.h"
#include "engine/foundation/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "tests/support/SourcePaths.h"

#include <gtest/gtest.h>

namespace
{

using namespace editor;
using armaturetest::ArmatureBuilder;
using engine::backend::BlendFactor;

class BoneDisplayTest : public armaturetest::ArmatureFixture
{
protected:
  void SetUp() override
  {
    ArmatureFixture::SetUp();
    armaturetest::addSpriteFrame("shield.png", spritetest::solidTexture(8, 4), 8, 4);
    armaturetest::addSpriteFrame("sword.png", spritetest::solidTexture(2, 10, true), 2, 10);
  }

  // "knight": bone "hand" with the given displays, posed at (20, 30) by the single frame of "stand"
  // showing the first display.
  Armature* knight(const std::vector<std::string>& displays, float dataVersion = 0.1f)
  {
    ArmatureBuilder build("knight", dataVersion);
    build.bone("hand", "", displays);
    MovementData* stand = build.movement("stand", 0, false);
    ArmatureBuilder::frame(ArmatureBuilder::boneMovement(stand, "hand"), 0, 20.0f, 30.0f, 0);
    build.registerAll();
    Armature* armature = armatureNamed("knight");
    armature->readAnimation()->playMovement("stand", 0, 0);
    return armature;
  }

  static Bone* hand(Armature* armature) { return armature->findBone("hand"); }
  static Skin* skinOf(Armature* armature) { return dynamic_cast<Skin*>(hand(armature)->readDisplayNode()); }

  void addTexture(const std::string& name, float pivotX, float pivotY,
                  const std::vector<engine::Vector2F>& contour)
  {
    auto* texture = new TextureData();
    texture->name = name;
    texture->pivotX = pivotX;
    texture->pivotY = pivotY;
    if (!contour.empty())
    {
      auto* polygon = new ContourData();
      for (const engine::Vector2F& vertex : contour)
        polygon->addVertex(vertex);
      texture->addContour(polygon);
      polygon->dropReference();
    }
    ArmatureDataManager::singleton()->addTexture(name, texture, "armature-test.json");
    texture->dropReference();
  }
};

TEST_F(BoneDisplayTest, DisplayNamesWithOrWithoutAnExtensionShowTheSameFrameAndEmptyOnesAnEmptySkin)
{
  Armature* armature = knight({"shield.png", "shield", "shield.old.png", ""});
  DisplayManager* displays = hand(armature)->readDisplayManager();
  ASSERT_EQ(displays->readDisplayList().size(), 4u);
  for (int index = 0; index < 2; ++index)
  {
    auto* skin = dynamic_cast<Skin*>(displays->readDisplayAt(index)->readDisplay());
    ASSERT_NE(skin, nullptr) << index;
    EXPECT_EQ(skin->readDisplayName(), "shield.png");
    EXPECT_FLOAT_EQ(skin->readContentExtent().width, 8.0f);
    EXPECT_EQ(skin->readBone(), hand(armature));
  }
  // "shield.old.png" names the frame "shield.old.png" after its extension is dropped: not there.
  EXPECT_EQ(displays->readDisplayAt(2)->readDisplay(), nullptr);
  auto* empty = dynamic_cast<Skin*>(displays->readDisplayAt(3)->readDisplay());
  ASSERT_NE(empty, nullptr);
  EXPECT_FLOAT_EQ(empty->readContentExtent().width, 0.0f);
}

TEST_F(BoneDisplayTest, ShowingByIndexSwitchesTheNodeAndAMissingFrameOrIndexHidesTheBone)
{
  Armature* armature = knight({"shield.png", "ghost.png", "sword.png"});
  Bone* bone = hand(armature);
  DisplayManager* displays = bone->readDisplayManager();
  EXPECT_EQ(bone->readDisplayNode(), displays->readDisplayAt(0)->readDisplay());
  EXPECT_EQ(bone->readDisplayKind(), DisplaySprite);

  struct ShowCase
  {
    int index;
    bool shows;
  };
  const ShowCase cases[] = {{2, true}, {1, false}, {0, true}, {-1, false}, {3, false}, {2, true}};
  for (const ShowCase& c : cases)
  {
    SCOPED_TRACE(c.index);
    bone->showDisplayAt(c.index, false);
    EXPECT_EQ(displays->readDisplayIndex(), c.index);
    if (c.shows)
    {
      EXPECT_EQ(bone->readDisplayNode(), displays->readDisplayAt(c.index)->readDisplay());
      EXPECT_EQ(bone->readDisplayKind(), DisplaySprite);
    }
    else
    {
      EXPECT_EQ(bone->readDisplayNode(), nullptr);
      EXPECT_EQ(bone->readDisplayKind(), DisplayNone);
    }
  }
}

TEST_F(BoneDisplayTest, RebuildingTheListWhileADisplayShowsHidesItFirst)
{
  Armature* armature = knight({"shield.png", "sword.png"});
  Bone* bone = hand(armature);
  bone->showDisplayAt(1, false);
  ASSERT_NE(bone->readDisplayNode(), nullptr);
  bone->assignBoneData(bone->readBoneData());
  EXPECT_EQ(bone->readDisplayNode(), nullptr);
  EXPECT_EQ(bone->readDisplayManager()->readCurrentDisplay(), nullptr);
  bone->showDisplayAt(1, false);
  EXPECT_EQ(bone->readDisplayNode(), bone->readDisplayManager()->readDisplayAt(1)->readDisplay());
}

TEST_F(BoneDisplayTest, ASkinIsPlacedFromItsBoneAndItsPivot)
{
  addTexture("shield", 0.0f, 0.0f, {});
  Armature* armature = knight({"shield.png"});
  Skin* skin = skinOf(armature);
  ASSERT_NE(skin, nullptr);
  EXPECT_FLOAT_EQ(skin->readAnchor().x, 0.0f);
  skin->refreshTransformRecursive();
  EXPECT_TRUE(
      spritetest::floatsNear(spritetest::cornersOf(skin->readQuad()), {20, 30, 28, 30, 20, 34, 28, 34}));

  // Mirrored in x the left and right corners change places.
  skin->assignMirroredX(true);
  skin->refreshTransformRecursive();
  EXPECT_TRUE(
      spritetest::floatsNear(spritetest::cornersOf(skin->readQuad()), {28, 30, 20, 30, 28, 34, 20, 34}));
  skin->assignMirroredY(true);
  skin->refreshTransformRecursive();
  EXPECT_TRUE(
      spritetest::floatsNear(spritetest::cornersOf(skin->readQuad()), {28, 34, 20, 34, 28, 30, 20, 30}));

  // A hidden skin collapses to the origin.
  skin->assignVisibility(false);
  skin->refreshTransformRecursive();
  EXPECT_TRUE(spritetest::floatsNear(spritetest::cornersOf(skin->readQuad()), {0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(BoneDisplayTest, TheSkinTransformComesFromTheDisplayDataFromVersionPointThree)
{
  struct SkinCase
  {
    float version;
    float expectedX;
  };
  // Below 0.3 the skin takes the bone's rest pose (x 4) as its offset; from 0.3 the display's own skin
  // transform (x 2).
  const SkinCase cases[] = {{0.1f, 20.0f + 4.0f - 4.0f}, {0.3f, 20.0f + 4.0f + 2.0f - 4.0f}};
  for (const SkinCase& c : cases)
  {
    SCOPED_TRACE(c.version);
    ArmatureBuilder build("squire", c.version);
    BoneData* bone = build.bone("hand", "", {"shield.png"});
    bone->x = 4.0f;
    static_cast<SpriteDisplayData*>(bone->displays[0])->skinTransform.x = 2.0f;
    MovementData* stand = build.movement("stand", 0, false);
    ArmatureBuilder::frame(ArmatureBuilder::boneMovement(stand, "hand"), 0, 20.0f, 30.0f, 0);
    build.registerAll();
    Armature* armature = armatureNamed("squire");
    armature->readAnimation()->playMovement("stand", 0, 0);
    Skin* skin = dynamic_cast<Skin*>(armature->findBone("hand")->readDisplayNode());
    ASSERT_NE(skin, nullptr);
    // The skin's left edge: the bone's world x, the skin offset, less half the 8-wide frame.
    EXPECT_FLOAT_EQ(skin->readLocalToParentMatrix().m[12], c.expectedX);
  }
}

TEST_F(BoneDisplayTest, TheBlendIsTheBonesThenTheArmaturesThenChosenByTheTexture)
{
  const engine::BlendFactors standard{BlendFactor::One, BlendFactor::OneMinusSourceAlpha};
  const engine::BlendFactors additive{BlendFactor::SourceAlpha, BlendFactor::One};
  const engine::BlendFactors multiply{BlendFactor::DestinationColour, BlendFactor::Zero};
  const engine::BlendFactors straight{BlendFactor::SourceAlpha, BlendFactor::OneMinusSourceAlpha};
  struct BlendCase
  {
    const char* name;
    const char* frame;
    engine::BlendFactors bone;
    engine::BlendFactors armature;
    engine::BlendFactors expected;
  };
  const BlendCase cases[] = {
      {"the bone's own", "shield.png", additive, multiply, additive},
      {"the armature's", "shield.png", standard, multiply, multiply},
      {"straight alpha for a plain texture", "shield.png", standard, standard, straight},
      {"the default for a premultiplied texture", "sword.png", standard, standard, standard},
  };
  for (const BlendCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    Armature* armature = knight({c.frame});
    hand(armature)->assignBlend(c.bone);
    armature->assignBlend(c.armature);
    // The blend is chosen as the armature draws, with or without a renderer to draw into.
    armature->traverse(nullptr, engine::Matrix4F(), engine::Node::kTransformChanged);
    Skin* skin = skinOf(armature);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->readBlend(), c.expected);
  }
}

TEST_F(BoneDisplayTest, OnlyAShownSkinHoldsPoints)
{
  ArmatureBuilder rider("pony");
  rider.bone("body");
  rider.movement("stand", 0, false);
  rider.registerAll();
  addTexture("shield", 0.0f, 0.0f, {});
  Armature* armature = knight({"shield.png", "@pony"});
  DisplayManager* displays = hand(armature)->readDisplayManager();
  // The skin covers x 20..28, y 30..34 in the armature, which sits at the world origin.
  EXPECT_TRUE(displays->holdsPointXY(21.0f, 31.0f));
  EXPECT_FALSE(displays->holdsPointXY(29.0f, 31.0f));
  displays->assignVisibility(false);
  EXPECT_FALSE(displays->holdsPointXY(21.0f, 31.0f));
  displays->assignVisibility(true);
  hand(armature)->showDisplayAt(1, false);
  EXPECT_EQ(hand(armature)->readDisplayKind(), DisplayArmature);
  EXPECT_NE(hand(armature)->readChildArmature(), nullptr);
  EXPECT_FALSE(displays->holdsPointXY(21.0f, 31.0f));
  hand(armature)->showDisplayAt(-1, false);
  EXPECT_EQ(hand(armature)->readChildArmature(), nullptr);
  EXPECT_FALSE(displays->holdsPointXY(21.0f, 31.0f));
}

TEST_F(BoneDisplayTest, AParticleDisplayFollowsItsBoneWithoutJoiningTheNodeTree)
{
  engine::FileUtils::destroyShared();
  engine::FileUtilsApple::installShared();
  {
    Armature* armature = knight({"%" + std::string(TARVEL_FIXTURES_DIR) + "/particles/gravity.plist"});
    Bone* bone = hand(armature);
    engine::Node* system = bone->readDisplayNode();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(bone->readDisplayKind(), DisplayParticle);
    EXPECT_EQ(system->readParent(), armature);
    EXPECT_FALSE(armature->readChildren().contains(system));
    armature->stepFrame(kFrame);
    EXPECT_FLOAT_EQ(system->readPosition().x, 20.0f);
    EXPECT_FLOAT_EQ(system->readPosition().y, 30.0f);
    EXPECT_FALSE(bone->readDisplayManager()->holdsPointXY(20.0f, 30.0f));
    pool.drain();
  }
  engine::FileUtils::destroyShared();
  engine::FileUtils::assignSharedMaker(nullptr);
}

TEST_F(BoneDisplayTest, CollidersFollowTheirBoneOnlyWhileTheirDisplayIsShown)
{
  addTexture("shield", 0.0f, 0.0f, {{0, 0}, {8, 0}, {8, 4}});
  Armature* armature = knight({"shield.png", "sword.png"});
  Bone* bone = hand(armature);
  ColliderDetector* detector = bone->readColliderDetector();
  ASSERT_NE(detector, nullptr);
  EXPECT_TRUE(detector->isActive());
  ASSERT_EQ(detector->readBodies().size(), 1u);
  const ColliderBody* body = detector->readBodies()[0];
  EXPECT_TRUE(spritetest::floatsNear(
      {body->readCalculatedVertices()[2].x, body->readCalculatedVertices()[2].y}, {28.0f, 34.0f}));

  // Moved while shown, the polygon follows the armature into its parent's space.
  armature->assignPositionXY(100.0f, 0.0f);
  armature->readLocalToParentMatrix();
  armature->stepFrame(kFrame);
  EXPECT_FLOAT_EQ(body->readCalculatedVertices()[0].x, 120.0f);

  // Once another display shows, the polygon keeps its last place.
  bone->showDisplayAt(1, false);
  EXPECT_FALSE(detector->isActive());
  EXPECT_EQ(bone->readColliderDetector(), nullptr);
  armature->assignPositionXY(300.0f, 0.0f);
  armature->readLocalToParentMatrix();
  armature->stepFrame(kFrame);
  EXPECT_FLOAT_EQ(body->readCalculatedVertices()[0].x, 120.0f);

  bone->showDisplayAt(0, false);
  EXPECT_TRUE(detector->isActive());
  armature->assignPositionXY(200.0f, 0.0f);
  armature->readLocalToParentMatrix();
  armature->stepFrame(kFrame);
  EXPECT_FLOAT_EQ(body->readCalculatedVertices()[0].x, 220.0f);
}

TEST_F(BoneDisplayTest, AContourWithoutVerticesGivesABodyWithoutVertices)
{
  ColliderDetector* detector = ColliderDetector::make(nullptr);
  ASSERT_NE(detector, nullptr);
  auto* empty = new ContourData();
  detector->addContour(empty);
  empty->dropReference();
  detector->assignActive(true);
  detector->refreshTransform(engine::Matrix4F());
  ASSERT_EQ(detector->readBodies().size(), 1u);
  EXPECT_TRUE(detector->readBodies()[0]->readCalculatedVertices().empty());
}

} // namespace

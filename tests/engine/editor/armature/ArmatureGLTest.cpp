// An armature drawn by the GL device on the software rasteriser and read back: every bone's skin lands
// where its bone puts it, turned by the bone's rotation, in bone depth order.
#include "tests/engine/editor/armature/ArmatureTestSupport.h"

#include "tests/engine/scene/GLSceneDrawing.h"

#include <gtest/gtest.h>

#include <numbers>

namespace
{

using namespace editor;
using armaturetest::ArmatureBuilder;

class ArmatureGL : public scenetest::GLSceneDrawing
{
protected:
  void TearDown() override
  {
    pool.drain();
    ArmatureDataManager::singleton()->unloadFile("armature-test.json");
    ArmatureDataManager::singleton()->prepare();
    engine::SpriteFrameCache::discardSingleton();
    pool.drain();
    GLSceneDrawing::TearDown();
  }

  void addSolidFrame(const std::string& name, std::vector<unsigned char> rgba)
  {
    armaturetest::addSpriteFrame(name, spritetest::solidTexture(8, 8, false, std::move(rgba)), 8, 8);
  }

  engine::DeferredReleasePool pool{"armature GL test"};
};

const std::vector<int> glRed = {255, 0, 0, 255};
const std::vector<int> glGreen = {0, 255, 0, 255};
const std::vector<int> glBlue = {0, 0, 255, 255};
const std::vector<int> glBlack = {0, 0, 0, 255};

TEST_F(ArmatureGL, AnArmatureDrawsTheSkinsOfItsBonesWhereTheBonesPutThem)
{
  addSolidFrame("red.png", {255, 0, 0, 255});
  addSolidFrame("green.png", {0, 255, 0, 255});
  addSolidFrame("blue.png", {0, 0, 255, 255});
  ArmatureBuilder build("flagbearer");
  build.bone("body", "", {"red.png"});
  build.bone("badge", "body", {"green.png"});
  build.bone("gem", "", {"blue.png"});
  MovementData* stand = build.movement("stand", 0, false);
  // The body: 16 x 16 around (16, 20). The badge, drawn above it, 8 x 8 around (24, 20): its offset
  // of (4, 0) is doubled by the body's scale. The gem: 8 x 8 turned by an eighth of a turn around
  // (44, 40).
  FrameData* body = ArmatureBuilder::frame(ArmatureBuilder::boneMovement(stand, "body"), 0, 16.0f, 20.0f);
  body->scaleX = body->scaleY = 2.0f;
  body->zOrder = 1;
  FrameData* badge = ArmatureBuilder::frame(ArmatureBuilder::boneMovement(stand, "badge"), 0, 4.0f, 0.0f);
  badge->scaleX = badge->scaleY = 0.5f;
  badge->zOrder = 2;
  FrameData* gem = ArmatureBuilder::frame(ArmatureBuilder::boneMovement(stand, "gem"), 0, 44.0f, 40.0f);
  gem->skewX = std::numbers::pi_v<float> / 4.0f;
  gem->skewY = -std::numbers::pi_v<float> / 4.0f;
  build.registerAll();

  Armature* armature = Armature::make();
  armature->prepareWithName("flagbearer");
  armature->readAnimation()->playMovement("stand", 0, 0);
  const testsupport::Frame frame = drawFrame(armature);
  ASSERT_EQ(frame.width, kSide);
  testsupport::writePicture("armature_skins", frame.pixels, frame.width, frame.height);

  // Window y up; rows count from the top.
  const auto row = [](int y) { return kSide - 1 - y; };
  EXPECT_TRUE(frame.pixelIs(10, row(14), glRed));
  EXPECT_TRUE(frame.pixelIs(22, row(26), glRed));
  EXPECT_TRUE(frame.pixelIs(6, row(20), glBlack));
  EXPECT_TRUE(frame.pixelIs(16, row(30), glBlack));
  EXPECT_TRUE(frame.pixelIs(22, row(20), glGreen));
  EXPECT_TRUE(frame.pixelIs(26, row(22), glGreen));
  EXPECT_TRUE(frame.pixelIs(29, row(20), glBlack));
  EXPECT_TRUE(frame.pixelIs(44, row(40), glBlue));
  EXPECT_TRUE(frame.pixelIs(44, row(43), glBlue));
  EXPECT_TRUE(frame.pixelIs(48, row(40), glBlue));
  // The corners of the unturned square lie outside the turned one.
  EXPECT_TRUE(frame.pixelIs(47, row(43), glBlack));
  EXPECT_TRUE(frame.pixelIs(40, row(36), glBlack));

  // Moving the armature moves every skin.
  armature->assignPositionXY(10.0f, 0.0f);
  armature->stepFrame(0.0f);
  const testsupport::Frame moved = drawFrame(armature);
  testsupport::writePicture("armature_skins_moved", moved.pixels, moved.width, moved.height);
  EXPECT_TRUE(moved.pixelIs(10, row(14), glBlack));
  EXPECT_TRUE(moved.pixelIs(20, row(14), glRed));
  EXPECT_TRUE(moved.pixelIs(54, row(40), glBlue));
}

} // namespace

// A skeleton drawn on the headless GL device: its hub, the racks of two bones in one batch over a skin,
// with a picture for a person to look at.
#include "engine/editor/BoneNode.h"
#include "engine/editor/SkeletonNode.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/DrawNode.h"
#include "tests/engine/scene/GLSceneDrawing.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

using editor::timeline::BoneNode;
using editor::timeline::SkeletonNode;

class SkeletonDrawingTest : public scenetest::GLSceneDrawing
{
protected:
  void SetUp() override
  {
    GLSceneDrawing::SetUp();
    pool.emplace("skeleton drawing");
  }
  void TearDown() override
  {
    pool.reset();
    GLSceneDrawing::TearDown();
  }

  // Rows of the frame count from the top; the scene's y from the bottom.
  static ::testing::AssertionResult sceneAt(const testsupport::Frame& frame, int x, int y,
                                            std::vector<int> rgba)
  {
    return frame.pixelIs(x, kSide - 1 - y, std::move(rgba), 8);
  }

  std::optional<engine::DeferredReleasePool> pool;
};

TEST_F(SkeletonDrawingTest, TheHubAndRacksDrawInTheirColoursOverTheSkins)
{
  SkeletonNode* skeleton = SkeletonNode::make();
  ASSERT_NE(skeleton, nullptr);
  skeleton->assignPosition(engine::Vector2F(8, 32));
  skeleton->assignRackShown(true);
  skeleton->assignRackLength(40);
  skeleton->assignRackWidth(40);
  skeleton->assignRackColour(engine::Color4F(1, 1, 0, 1));

  BoneNode* upper = BoneNode::make();
  upper->assignRackShown(true);
  upper->assignRackLength(40);
  upper->assignRackWidth(10);
  upper->assignRackColour(engine::Color4F(1, 0, 0, 1));
  skeleton->attachChild(upper);

  BoneNode* lower = BoneNode::make();
  lower->assignPosition(engine::Vector2F(40, 0));
  lower->assignRotation(90); // clockwise: the rack points down
  lower->assignRackShown(true);
  lower->assignRackLength(16);
  lower->assignRackWidth(8);
  lower->assignRackColour(engine::Color4F(0, 1, 0, 1));
  upper->attachChild(lower);

  engine::DrawNode* skin = engine::DrawNode::make();
  skin->addFilledRect(engine::Vector2F(4, -20), engine::Vector2F(36, -8), engine::Color4F(0, 0, 1, 1));
  upper->attachChild(skin);

  const testsupport::Frame frame = drawFrame(skeleton);
  ASSERT_EQ(frame.width, kSide);
  testsupport::writePicture("editor-skeleton", frame.pixels, frame.width, frame.height);

  EXPECT_TRUE(sceneAt(frame, 8, 22, {255, 255, 0, 255})) << "the hub's upright diamond";
  EXPECT_TRUE(sceneAt(frame, 30, 32, {255, 0, 0, 255})) << "the upper rack";
  EXPECT_TRUE(sceneAt(frame, 48, 22, {0, 255, 0, 255})) << "the lower rack, turned down";
  EXPECT_TRUE(sceneAt(frame, 30, 16, {0, 0, 255, 255})) << "the upper bone's skin";
  EXPECT_TRUE(sceneAt(frame, 56, 56, {0, 0, 0, 255})) << "nothing elsewhere";
}

TEST_F(SkeletonDrawingTest, AStandAloneBoneDrawsItsOwnRack)
{
  BoneNode* bone = BoneNode::make();
  bone->assignPosition(engine::Vector2F(10, 32));
  bone->assignRackShown(true);
  bone->assignRackColour(engine::Color4F(0, 1, 1, 1));
  const testsupport::Frame frame = drawFrame(bone);
  testsupport::writePicture("editor-bone-rack", frame.pixels, frame.width, frame.height);
  // Length 50, width 20: widest five points from the anchor, the tip at x 60.
  EXPECT_TRUE(sceneAt(frame, 16, 32, {0, 255, 255, 255}));
  EXPECT_TRUE(sceneAt(frame, 50, 32, {0, 255, 255, 255}));
  EXPECT_TRUE(sceneAt(frame, 16, 50, {0, 0, 0, 255}));
}

} // namespace

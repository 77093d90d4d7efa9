// The protected node: its own parts hidden from the child operations, drawn in their place between
// the ordinary children, entering and leaving the stage, always taking the node's colour and
// opacity, and detached with cleanup when the node goes.
#include "engine/scene/ProtectedNode.h"
#include "tests/engine/scene/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using scenetest::DrawRecorder;
using scenetest::Held;

// Writes "self" into the list the DrawRecorder children also write to, so that one list shows
// where the node's own drawing falls among them. The list is borrowed and must outlive the node.
class RecordingProtectedNode : public engine::ProtectedNode
{
public:
  explicit RecordingProtectedNode(std::vector<std::string>* drawnValue) : drawn(drawnValue) {}
  void emitDrawCommands(engine::Renderer*, const engine::Matrix4F&, std::uint32_t) override
  {
    drawn->push_back("self");
  }

private:
  std::vector<std::string>* drawn;
};

// Counts the cleanups that reach it.
class CleanupCounter : public engine::Node
{
public:
  void releaseRunningWork() override
  {
    // Counts first, then hands on to the base class so that the ordinary cleanup still happens.
    ++cleanups;
    Node::releaseRunningWork();
  }
  int cleanups = 0;
};

TEST(ProtectedNodeChildren, OrdinaryChildOperationsDoNotSeeProtectedChildren)
{
  Held<engine::ProtectedNode> node;
  Held<engine::Node> part;
  Held<engine::Node> child;
  // The two children get different tags, 5 and 6, so a search that looked in the wrong list would
  // find something and fail the test.
  node->attachProtectedChildWithTag(part, 0, 5);
  node->attachChildWithTag(child, 0, 6);
  EXPECT_EQ(node->findChildByTag(5), nullptr);
  EXPECT_EQ(node->findProtectedChildByTag(5), part.get());
  EXPECT_EQ(node->findProtectedChildByTag(6), nullptr);
  EXPECT_EQ(node->readChildren().size(), 1u);
  // Only the ordinary list is emptied. The part must keep its parent and tag, otherwise the detach
  // by tag below would not find it.
  node->detachAllChildren(true);
  EXPECT_EQ(node->readProtectedChildren().size(), 1u);
  EXPECT_EQ(part->readParent(), node.get());
  EXPECT_EQ(part->readTag(), 5);
  // The test's own hold keeps the part alive after this, so its cleared parent can still be read.
  node->detachProtectedChildWithTag(5, true);
  EXPECT_TRUE(node->readProtectedChildren().empty());
  EXPECT_EQ(part->readParent(), nullptr);
  // A node that has a parent already, or the node itself, is refused.
  node->attachChild(child);
  testing::internal::CaptureStdout();
  // The child was attached again just above, so it has a parent; the next call tries the node as
  // its own part. Each refusal logs its own message.
  node->attachProtectedChild(child);
  node->attachProtectedChild(node);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(node->readProtectedChildren().empty());
  EXPECT_NE(log.find("already has a parent"), std::string::npos);
  EXPECT_NE(log.find("below itself"), std::string::npos);
}

TEST(ProtectedNodeChildren, PartsDrawBetweenTheOrdinaryChildrenAroundTheNode)
{
  std::vector<std::string> drawn;
  Held<RecordingProtectedNode> node(&drawn);
  Held<DrawRecorder> ordinaryBack(&drawn, "ordinary-1");
  Held<DrawRecorder> ordinaryFront(&drawn, "ordinary0");
  Held<DrawRecorder> partBack(&drawn, "part-1");
  Held<DrawRecorder> partFront(&drawn, "part0");
  Held<DrawRecorder> partTop(&drawn, "part2");
  // Attached out of order on purpose, so that the expected sequence can come only from sorting by
  // depth.
  node->attachProtectedChildAtDepth(partTop, 2);
  node->attachChildAtDepth(ordinaryFront, 0);
  node->attachProtectedChildAtDepth(partFront, 0);
  node->attachProtectedChildAtDepth(partBack, -1);
  node->attachChildAtDepth(ordinaryBack, -1);
  node->traverse(nullptr, engine::Matrix4F(), engine::Node::kTransformChanged);
  EXPECT_EQ(drawn, (std::vector<std::string>{"ordinary-1", "part-1", "self", "part0", "part2", "ordinary0"}));
  // A depth change re-sorts the parts.
  drawn.clear();
  // Depth -5 puts this part before part-1 but still after ordinary-1, whose depth is -1. Parts and
  // ordinary children are sorted separately, and the ordinary ones with negative depth go first.
  node->changeProtectedChildDepth(partTop, -5);
  node->traverse(nullptr, engine::Matrix4F(), engine::Node::kTransformChanged);
  EXPECT_EQ(drawn, (std::vector<std::string>{"ordinary-1", "part2", "part-1", "self", "part0", "ordinary0"}));
  // Hidden parts draw nothing, their subtree included.
  drawn.clear();
  partFront->assignVisibility(false);
  node->traverse(nullptr, engine::Matrix4F(), engine::Node::kTransformChanged);
  EXPECT_EQ(drawn, (std::vector<std::string>{"ordinary-1", "part2", "part-1", "self", "ordinary0"}));
}

TEST(ProtectedNodeChildren, PartsFollowTheStageCameraMaskAndGlobalDepth)
{
  Held<engine::ProtectedNode> node;
  Held<engine::Node> early;
  Held<engine::Node> late;
  // This part joins before the depth and the stage are set, the other one afterwards. Both ways
  // must end with depth 3 and on the stage.
  node->attachProtectedChild(early);
  node->assignGlobalDepth(3.0f);
  EXPECT_EQ(early->readGlobalDepth(), 3.0f);
  node->enterStage();
  EXPECT_TRUE(early->isOnStage());
  node->attachProtectedChild(late);
  EXPECT_TRUE(late->isOnStage());
  EXPECT_EQ(late->readGlobalDepth(), 3.0f);
  // The second argument decides whether the mask is passed down: with false the part stays at 1,
  // with true it takes 4.
  node->assignCameraMask(4, false);
  EXPECT_EQ(early->readCameraMask(), 1);
  node->assignCameraMask(4, true);
  EXPECT_EQ(early->readCameraMask(), 4);
  node->leaveStage();
  EXPECT_FALSE(early->isOnStage());
  EXPECT_FALSE(late->isOnStage());
}

TEST(ProtectedNodeChildren, PartsTakeTheNodesOpacityAndColourEvenWithoutCascading)
{
  Held<engine::ProtectedNode> node;
  Held<engine::Node> part;
  Held<engine::Node> child;
  node->attachProtectedChild(part);
  node->attachChild(child);
  // The point of the test depends on this: with cascading off, the part still takes 128 while the
  // ordinary child keeps 255.
  ASSERT_FALSE(node->isOpacityCascading());
  node->assignOpacity(128);
  EXPECT_EQ(part->readShownOpacity(), 128);
  EXPECT_EQ(child->readShownOpacity(), 255);
  node->assignColour(engine::ByteRGB(255, 0, 0));
  EXPECT_EQ(part->readShownColour(), engine::ByteRGB(255, 0, 0));
  EXPECT_EQ(child->readShownColour(), engine::ByteRGB(255, 255, 255));
  // Switching a cascade on and off again gives everything back its own values.
  node->assignOpacityCascading(true);
  EXPECT_EQ(child->readShownOpacity(), 128);
  node->assignOpacityCascading(false);
  // The node's own opacity is still 128 here, so 255 shows that switching the cascade off resets
  // the part as well.
  EXPECT_EQ(part->readShownOpacity(), 255);
  EXPECT_EQ(child->readShownOpacity(), 255);
  node->assignColourCascading(true);
  node->assignColourCascading(false);
  EXPECT_EQ(part->readShownColour(), engine::ByteRGB(255, 255, 255));
}

TEST(ProtectedNodeChildren, DestroyingTheNodeDetachesItsPartsWithCleanup)
{
  Held<CleanupCounter> part;
  {
    auto* node = new engine::ProtectedNode();
    node->attachProtectedChild(part);
    EXPECT_EQ(part->readParent(), node);
    // Drops the only reference to the node and so destroys it.
    node->dropReference();
  }
  EXPECT_EQ(part->readParent(), nullptr);
  EXPECT_EQ(part->cleanups, 1);
  // One reference, the test's own, is left: the node gave back the one it took.
  EXPECT_EQ(part->readReferenceCount(), 1u);
}

} // namespace

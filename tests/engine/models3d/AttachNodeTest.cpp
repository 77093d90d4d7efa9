// An attachment node carries what hangs below it along its bone, and follows the bone's moves
// even when nothing marked the node itself.
#include "engine/models3d/AttachNode.h"
#include "engine/models3d/Skeleton3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace engine;

class AttachNodeTest : public ::testing::Test
{
protected:
  AttachNodeTest()
  {
    // One bone turned a quarter about z (its y axis points along -x) and raised to y 5.
    auto arm = std::make_unique<NodeData>();
    arm->id = "arm";
    Matrix4F rotation, translation;
    Matrix4F::buildAxisRotation(Vector3F(0, 0, 1), static_cast<float>(M_PI / 2), rotation);
    Matrix4F::buildTranslation(0, 5, 0, translation);
    Matrix4F::product(translation, rotation, arm->transform);
    std::vector<std::unique_ptr<NodeData>> roots;
    roots.push_back(std::move(arm));
    skeleton = Skeleton3D::make(roots);
    skeleton->refreshBoneMatrices();
    bone = skeleton->findBone("arm");
  }

  DeferredReleasePool pool{"attach node test"};
  Skeleton3D* skeleton = nullptr;
  Bone3D* bone = nullptr;
};

TEST_F(AttachNodeTest, AtRestTheNodeIsTheBoneAndChildrenSitAlongTheBonesAxes)
{
  AttachNode* node = AttachNode::make(bone);
  const Matrix4F& local = node->readLocalToParentMatrix();
  for (int i = 0; i < 16; ++i)
    EXPECT_FLOAT_EQ(local.m[i] + 1.0f, bone->readWorldMatrix().m[i] + 1.0f) << i;

  Node* child = Node::make();
  child->assignPosition3D(Vector3F(0, 10, 0));
  node->attachChild(child);
  const Matrix4F world = child->readLocalToWorldMatrix();
  EXPECT_NEAR(world.m[12], -10.0f, 1e-4f);
  EXPECT_NEAR(world.m[13], 5.0f, 1e-4f);
  EXPECT_NEAR(world.m[14], 0.0f, 1e-4f);
}

TEST_F(AttachNodeTest, MovingTheBoneMovesTheChildrenOnTheNextTraversal)
{
  AttachNode* node = AttachNode::make(bone);
  Node* child = Node::make();
  child->assignPosition3D(Vector3F(0, 10, 0));
  node->attachChild(child);
  node->traverse(nullptr, Matrix4F(), 0);
  EXPECT_NEAR(child->readModelViewMatrix().m[12], -10.0f, 1e-4f);

  const float translation[3] = {3, 0, 0};
  const float rotation[4] = {0, 0, 0, 1};
  const float scale[3] = {1, 1, 1};
  bone->assignAnimationValue(translation, rotation, scale, this, 1.0f);
  skeleton->refreshBoneMatrices();
  // Nothing marks the node or the child dirty, and the parent passes no flags.
  node->traverse(nullptr, Matrix4F(), 0);
  EXPECT_NEAR(child->readModelViewMatrix().m[12], 3.0f, 1e-4f);
  EXPECT_NEAR(child->readModelViewMatrix().m[13], 10.0f, 1e-4f);
}

} // namespace

#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/LoadBudget.h"
#include "engine/models3d/Skeleton3D.h"

#include <gtest/gtest.h>

namespace
{

using engine::Bone3D;
using engine::Matrix4F;
using engine::NodeData;
using engine::Skeleton3D;

std::unique_ptr<NodeData> skeletonNode(const std::string& id, float y)
{
  auto node = std::make_unique<NodeData>();
  node->id = id;
  Matrix4F::buildTranslation(0, y, 0, node->transform);
  return node;
}

// hip -> (thigh -> shin), spine; a second root "tail" (the name repeats inside the first tree).
std::vector<std::unique_ptr<NodeData>> skeletonRoots()
{
  auto hip = skeletonNode("hip", 1);
  auto thigh = skeletonNode("thigh", 2);
  thigh->children.push_back(skeletonNode("shin", 3));
  hip->children.push_back(std::move(thigh));
  hip->children.push_back(skeletonNode("tail", 4));
  std::vector<std::unique_ptr<NodeData>> roots;
  roots.push_back(std::move(hip));
  roots.push_back(skeletonNode("tail", 10));
  return roots;
}

class SkeletonTest : public ::testing::Test
{
protected:
  engine::DeferredReleasePool pool{"skeleton test"};
};

TEST_F(SkeletonTest, BonesArePostOrderedAndUndrivenBonesChainTheirInitialPoses)
{
  Skeleton3D* skeleton = Skeleton3D::make(skeletonRoots());
  std::vector<std::string> names;
  for (Bone3D* bone : skeleton->readBones())
  {
    names.push_back(bone->readName());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"shin", "thigh", "tail", "hip", "tail"}));
  ASSERT_EQ(skeleton->readRootBones().size(), 2u);
  // The first of a repeated name in post-order: the one inside the hip tree.
  EXPECT_EQ(skeleton->findBone("tail")->readParent(), skeleton->findBone("hip"));
  EXPECT_EQ(skeleton->findBone("knee"), nullptr);

  skeleton->refreshBoneMatrices();
  EXPECT_EQ(skeleton->findBone("shin")->readWorldMatrix().m[13], 6.0f);
  EXPECT_EQ(skeleton->readRootBones()[1]->readWorldMatrix().m[13], 10.0f);

  Skeleton3D* empty = Skeleton3D::make({});
  EXPECT_TRUE(empty->readBones().empty());
  empty->refreshBoneMatrices();
}

// A chain of bones as long as a file may make it: built without recursion up to the depth budget,
// and left out (with a line) beyond it. The test frees its own chain without recursion too.
TEST_F(SkeletonTest, ChainsBeyondTheDepthBudgetAreLeftOutAndShorterOnesBuildWithoutRecursion)
{
  auto chain = [](int length)
  {
    auto root = skeletonNode("c0", 1);
    NodeData* last = root.get();
    for (int i = 1; i < length; ++i)
    {
      last->children.push_back(skeletonNode("c" + std::to_string(i), 1));
      last = last->children.back().get();
    }
    return root;
  };
  // Frees the roots without recursion, also when an assertion leaves the test early.
  struct Roots
  {
    ~Roots()
    {
      std::vector<std::unique_ptr<NodeData>> pending = std::move(list);
      while (!pending.empty())
      {
        std::unique_ptr<NodeData> node = std::move(pending.back());
        pending.pop_back();
        for (std::unique_ptr<NodeData>& child : node->children)
        {
          pending.push_back(std::move(child));
        }
        node->children.clear();
      }
    }
    std::vector<std::unique_ptr<NodeData>> list;
  };
  const int limit = static_cast<int>(engine::LoadLimits().depth);
  std::vector<std::string> lines;
  engine::engineutil::assignDataRefusalSink([&lines](const std::string& line) { lines.push_back(line); });
  for (const int length : {100000, limit + 1, limit})
  {
    SCOPED_TRACE(length);
    lines.clear();
    Roots roots;
    roots.list.push_back(chain(length));
    roots.list.push_back(skeletonNode("tail", 10));
    Skeleton3D* skeleton = Skeleton3D::make(roots.list);
    const bool fits = length <= limit;
    // Over the budget the whole load is refused: the other root too.
    ASSERT_EQ(skeleton->readBones().size(), fits ? static_cast<std::size_t>(length) + 1 : 0u);
    ASSERT_EQ(skeleton->readRootBones().size(), fits ? 2u : 0u);
    if (fits)
    {
      EXPECT_EQ(skeleton->readBones()[0]->readName(), "c" + std::to_string(length - 1));
      EXPECT_EQ(skeleton->findBone("c7")->readParent(), skeleton->findBone("c6"));
      skeleton->refreshBoneMatrices();
      EXPECT_EQ(skeleton->findBone("c9")->readWorldMatrix().m[13], 10.0f);
      EXPECT_TRUE(lines.empty());
    }
    else
    {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], "Load budget: 'skeleton 'c0'' takes the load past its " + std::to_string(limit) +
                              " levels of nesting; refused");
    }
  }
  engine::engineutil::assignDataRefusalSink({});
}

TEST_F(SkeletonTest, BlendStatesMixByWeightAndAreOwnedByTheirDepositor)
{
  Skeleton3D* skeleton = Skeleton3D::make(skeletonRoots());
  Bone3D* thigh = skeleton->findBone("thigh");
  int first = 0;
  int second = 0;
  const float t1[3] = {4, 0, 0};
  const float t2[3] = {0, 8, 0};
  thigh->assignAnimationValue(t1, nullptr, nullptr, &first, 0.25f);
  thigh->assignAnimationValue(t2, nullptr, nullptr, &second, 0.75f);
  skeleton->refreshBoneMatrices();
  EXPECT_FLOAT_EQ(thigh->readLocalMatrix().m[12], 1.0f);
  EXPECT_FLOAT_EQ(thigh->readLocalMatrix().m[13], 6.0f);
  EXPECT_TRUE(thigh->readBlendStates().empty());
  // The child follows its parent's new pose.
  EXPECT_FLOAT_EQ(skeleton->findBone("shin")->readWorldMatrix().m[13], 1.0f + 6.0f + 3.0f);

  // A single state is taken as it stands, whatever its weight.
  const float scale[3] = {2, 2, 2};
  thigh->assignAnimationValue(t1, nullptr, scale, &first, 0.1f);
  skeleton->refreshBoneMatrices();
  EXPECT_FLOAT_EQ(thigh->readLocalMatrix().m[12], 4.0f);
  EXPECT_FLOAT_EQ(thigh->readLocalMatrix().m[0], 2.0f);

  // A second deposit by the same owner overwrites its channels and weight; a null channel keeps the
  // earlier value.
  const float rotation[4] = {0, 0, 1, 0};
  thigh->assignAnimationValue(t2, nullptr, nullptr, &first, 0.5f);
  thigh->assignAnimationValue(nullptr, rotation, nullptr, &first, 0.7f);
  ASSERT_EQ(thigh->readBlendStates().size(), 1u);
  EXPECT_EQ(thigh->readBlendStates()[0].translation.y, 8.0f);
  EXPECT_EQ(thigh->readBlendStates()[0].rotation.z, 1.0f);
  EXPECT_EQ(thigh->readBlendStates()[0].scale.x, 1.0f);
  EXPECT_EQ(thigh->readBlendStates()[0].weight, 0.7f);
}

TEST_F(SkeletonTest, OppositeHemisphereRotationsDoNotCancel)
{
  Skeleton3D* skeleton = Skeleton3D::make(skeletonRoots());
  Bone3D* hip = skeleton->findBone("hip");
  int a = 0;
  int b = 0;
  // q and -q are the same quarter turn about z; summed as they stand they would cancel to nothing.
  const float q[4] = {0, 0, 0.7071068f, 0.7071068f};
  const float minusQ[4] = {0, 0, -0.7071068f, -0.7071068f};
  hip->assignAnimationValue(nullptr, q, nullptr, &a, 1.0f);
  hip->assignAnimationValue(nullptr, minusQ, nullptr, &b, 1.0f);
  skeleton->refreshBoneMatrices();
  const Matrix4F& local = hip->readLocalMatrix();
  // A quarter turn about z maps x to y.
  EXPECT_NEAR(local.m[0], 0.0f, 1e-5f);
  EXPECT_NEAR(local.m[1], 1.0f, 1e-5f);
}

TEST_F(SkeletonTest, AllZeroWeightsKeepTheLastPose)
{
  Skeleton3D* skeleton = Skeleton3D::make(skeletonRoots());
  Bone3D* hip = skeleton->findBone("hip");
  int a = 0;
  int b = 0;
  const float t[3] = {3, 3, 3};
  hip->assignAnimationValue(t, nullptr, nullptr, &a, 0.0f);
  hip->assignAnimationValue(t, nullptr, nullptr, &b, 0.0f);
  skeleton->refreshBoneMatrices();
  EXPECT_EQ(hip->readLocalMatrix().m[13], 1.0f);
  EXPECT_FALSE(std::isnan(hip->readWorldMatrix().m[12]));
}

} // namespace

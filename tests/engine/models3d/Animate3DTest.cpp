// The 3D animation action: cross-fades between a node's animations finish in their time, a
// restart on the same node changes nothing, the reversed copy shows the last key first, quality 0
// applies nothing, and nodes named like curves get the sampled transform. The action never writes into
// bones or nodes that were freed: a sprite that loads its model again while the action repeats has its
// new bones driven, and a named node that leaves the tree is let go.
#include "engine/models3d/Animate3D.h"
#include "engine/models3d/Skeleton3D.h"
#include "engine/models3d/Sprite3D.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/CompositeActions.h"
#include "tests/engine/models3d/ModelTestRig.h"
#include "tests/engine/runtime/DirectorTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace engine;

class Animate3DTest : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    DirectorFixture::SetUp();
    FileUtils::destroyShared();
    FileUtilsApple::installShared();
    const std::string path = std::string(TARVEL_FIXTURES_DIR) + "/models3d/skinned_arm.c3t";
    sprite = Sprite3D::makeFromFile(path);
    ASSERT_NE(sprite, nullptr);
    sprite->addReference();
    animation = Animation3D::make(path, "wave");
    ASSERT_NE(animation, nullptr);
    elbow = sprite->readSkeleton()->findBone("elbow");
    ASSERT_NE(elbow, nullptr);
  }
  void TearDown() override
  {
    if (sprite != nullptr)
    {
      sprite->haltAllActions();
      sprite->dropReference();
    }
    pool.drain();
    DirectorFixture::TearDown();
    FileUtils::destroyShared();
    FileUtils::assignSharedMaker(nullptr);
  }

  // The elbow's deposit of the given action, or null.
  const Bone3D::BlendState* depositOf(const Animate3D* action) const
  {
    for (const Bone3D::BlendState& state : elbow->readBlendStates())
      if (state.owner == action)
        return &state;
    return nullptr;
  }

  DeferredReleasePool pool{"animate 3D test"};
  Sprite3D* sprite = nullptr;
  Animation3D* animation = nullptr;
  Bone3D* elbow = nullptr;
};

TEST_F(Animate3DTest, ASecondAnimationCrossFadesInOneTenthOfASecondAndStopsTheFirst)
{
  ActionManager* manager = director->readActionManager();
  Animate3D* first = Animate3D::make(animation);
  first->addReference();
  sprite->startAction(first);
  manager->thawTarget(sprite); // the sprite is not on a running scene: its actions start paused
  manager->stepFrame(0.0f);
  manager->stepFrame(0.05f);
  EXPECT_EQ(Animate3D::runningByNode().at(sprite), first);

  Animate3D* second = Animate3D::make(animation);
  sprite->startAction(second);
  EXPECT_EQ(first->readState(), Animate3D::FadingOut);
  EXPECT_EQ(second->readState(), Animate3D::FadingIn);
  EXPECT_EQ(Animate3D::runningByNode().count(sprite), 0u);

  // Each fade counts from the first step whose previous progress is above 0. The second's first
  // step lands on time 0, so its fade starts a step after the first's; at weight 0 it deposits
  // nothing.
  manager->stepFrame(0.0f);
  manager->stepFrame(0.06f);
  EXPECT_EQ(second->readWeight(), 0.0f);
  EXPECT_EQ(depositOf(second), nullptr);
  EXPECT_NEAR(first->readWeight(), 0.4f, 1e-4f);
  EXPECT_NE(first->readTarget(), nullptr);

  manager->stepFrame(0.06f);
  EXPECT_NEAR(second->readWeight(), 0.6f, 1e-4f);
  ASSERT_NE(depositOf(second), nullptr);
  EXPECT_NEAR(depositOf(second)->weight, 0.6f, 1e-4f);
  EXPECT_EQ(first->readWeight(), 0.0f);
  // The faded-out animation has been taken off the sprite.
  EXPECT_EQ(manager->countForTarget(sprite), 1);
  EXPECT_EQ(Animate3D::runningByNode().count(sprite), 0u);

  manager->stepFrame(0.06f);
  EXPECT_EQ(second->readState(), Animate3D::Running);
  EXPECT_EQ(second->readWeight(), 1.0f);
  EXPECT_EQ(Animate3D::runningByNode().at(sprite), second);
  first->dropReference();
}

TEST_F(Animate3DTest, RestartingOnTheSameNodeNeitherFadesNorLeavesTheTable)
{
  Animate3D* action = Animate3D::make(animation);
  action->startWithTarget(sprite);
  action->applyProgress(0.5f);
  action->startWithTarget(sprite);
  EXPECT_EQ(action->readState(), Animate3D::Running);
  EXPECT_EQ(action->readWeight(), 1.0f);
  EXPECT_EQ(Animate3D::runningByNode().at(sprite), action);
  action->halt();
  EXPECT_EQ(Animate3D::runningByNode().count(sprite), 0u);
}

TEST_F(Animate3DTest, TheReversedCopyShowsTheLastKeyFirstAndQualityZeroAppliesNothing)
{
  auto* forward = Animate3D::make(animation);
  auto* reversed = static_cast<Animate3D*>(forward->makeReversed());
  EXPECT_TRUE(reversed->isReversed());
  EXPECT_FALSE(static_cast<Animate3D*>(reversed->makeReversed())->isReversed());
  EXPECT_EQ(reversed->readDuration(), forward->readDuration());
  reversed->startWithTarget(sprite);
  reversed->applyProgress(0.0f);
  const Bone3D::BlendState* state = depositOf(reversed);
  ASSERT_NE(state, nullptr);
  // The elbow's translation keys: (0, 1, 0) at the start, (0, 2, 0) at the end.
  EXPECT_FLOAT_EQ(state->translation.y, 2.0f);
  reversed->halt();

  auto* still = Animate3D::make(animation);
  still->assignQuality(0);
  still->startWithTarget(sprite);
  still->applyProgress(0.5f);
  EXPECT_EQ(depositOf(still), nullptr);
  still->halt();
}

TEST_F(Animate3DTest, OnAPlainNodeTheNamedDescendantGetsTheSampledTransform)
{
  Node* root = Node::make();
  Node* arm = Node::make();
  arm->assignName("elbow");
  root->attachChild(arm);
  auto* action = Animate3D::make(animation);
  action->startWithTarget(root);
  action->applyProgress(1.0f);
  const Matrix4F& local = arm->readLocalToParentMatrix();
  EXPECT_FLOAT_EQ(local.m[13], 2.0f);
  EXPECT_FLOAT_EQ(local.m[0], 2.0f) << "the last key's scale";
  action->halt();
}

TEST_F(Animate3DTest, ASpriteReloadedWhileItsAnimationRepeatsHasItsNewBonesDriven)
{
  const std::string path = std::string(TARVEL_FIXTURES_DIR) + "/models3d/skinned_arm.c3t";
  ActionManager* manager = director->readActionManager();
  sprite->startAction(RepeatForever::make(Animate3D::make(animation)));
  manager->thawTarget(sprite);
  manager->stepFrame(0.0f);
  manager->stepFrame(0.5f);
  Skeleton3D* before = sprite->readSkeleton();
  ASSERT_FALSE(elbow->readBlendStates().empty());

  // The reload builds a new skeleton from the cached model; only the action could still reach the
  // old one's bones once the pool has paid what it was owed.
  pool.drain();
  ASSERT_TRUE(sprite->prepareWithFile(path));
  pool.drain();
  ASSERT_NE(sprite->readSkeleton(), before);
  elbow = sprite->readSkeleton()->findBone("elbow");
  ASSERT_NE(elbow, nullptr);
  ASSERT_TRUE(elbow->readBlendStates().empty());

  // Mid-loop, then across the repeat's restart.
  manager->stepFrame(0.25f);
  EXPECT_FALSE(elbow->readBlendStates().empty());
  elbow->refreshWorldMatrices();
  manager->stepFrame(1.0f);
  EXPECT_FALSE(elbow->readBlendStates().empty());
}

TEST_F(Animate3DTest, ANamedNodeRebuiltWhileTheAnimationRunsIsLetGoForItsSuccessor)
{
  Node* root = Node::make();
  root->addReference();
  Node* arm = Node::make();
  arm->assignName("elbow");
  root->attachChild(arm);
  auto* action = Animate3D::make(animation);
  action->addReference();
  action->startWithTarget(root);
  action->applyProgress(0.25f);
  pool.drain();

  // The arm is rebuilt: the old node leaves the tree (nothing but the action may still know it), and a
  // new one of the name takes its place before the next step.
  root->detachChild(arm, true);
  Node* replacement = Node::make();
  replacement->assignName("elbow");
  root->attachChild(replacement);
  action->applyProgress(1.0f);
  EXPECT_FLOAT_EQ(replacement->readLocalToParentMatrix().m[13], 2.0f);
  action->halt();
  action->dropReference();
  root->dropReference();
}

} // namespace

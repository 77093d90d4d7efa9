/*
 * Checks what a node derives from its parent and what it hands to the engine's services: shown
 * opacity and colour, components, actions and per-frame updates. Own values are multiplied down
 * the tree through each parent that cascades, and the tests compare the own value with the shown
 * one after attaching, detaching or switching the cascade. The component and action tests tick a
 * scheduler or manager by hand and read counters to see whether work ran. Entering and leaving the
 * stage is what starts and pauses that work. Some tests use the Director's shared scheduler,
 * others install a private service on the node first.
 */
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Action.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "tests/engine/scene/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using engine::ByteRGB;
using engine::Node;
using scenetest::Held;

// The shown value is parent × child / 255 with the fraction dropped: 128 × 128 / 255 = 64.25 gives
// 64 and 200 × 100 / 255 = 78.4 gives 78. The row {254, 1, 0} tells truncation from rounding,
// since 0.996 would round to 1.
TEST(NodeOpacity, CascadedOpacityIsTheTruncatedProduct)
{
  struct Case
  {
    std::uint8_t parent;
    std::uint8_t child;
    std::uint8_t shown;
  };
  const Case cases[] = {{128, 128, 64}, {255, 255, 255}, {128, 255, 128},
                        {0, 200, 0},    {254, 1, 0},     {200, 100, 78}};
  for (const Case& c : cases)
  {
    Held<Node> parent;
    Held<Node> child;
    parent->assignOpacityCascading(true);
    parent->assignOpacity(c.parent);
    child->assignOpacity(c.child);
    // Both opacities are set before this attach, so it is the attach that has to bring the child's
    // shown value up to date.
    parent->attachChild(child);
    EXPECT_EQ(child->readShownOpacity(), c.shown) << int(c.parent) << " over " << int(c.child);
    EXPECT_EQ(child->readOpacity(), c.child);
  }
}

TEST(NodeOpacity, EachNodePassesItsShownOpacityOnOnlyWhenItCascades)
{
  Held<Node> root;
  Held<Node> child;
  Held<Node> grandchild;
  root->attachChild(child);
  child->attachChild(grandchild);
  root->assignOpacityCascading(true);
  root->assignOpacity(128);
  EXPECT_EQ(child->readShownOpacity(), 128);
  // The child shows 128 but does not cascade itself, so the grandchild keeps its own 255.
  EXPECT_EQ(grandchild->readShownOpacity(), 255);

  // Switching the cascade on pushes the shown value down at once; no later opacity change or
  // attach is needed.
  child->assignOpacityCascading(true);
  EXPECT_EQ(grandchild->readShownOpacity(), 128);

  // Without a cascading parent the node shows its own opacity.
  Held<Node> loose;
  loose->assignOpacity(90);
  EXPECT_EQ(loose->readShownOpacity(), 90);

  // Stopping resets the children and the node's own shown value.
  root->assignOpacityCascading(false);
  EXPECT_EQ(child->readShownOpacity(), 255);
  EXPECT_EQ(root->readShownOpacity(), 128);
}

// A child attached to a cascading node takes the node's shown values; when the node has left the
// cascading parent those came from, it shows its own values again and hands those on.
TEST(NodeOpacity, AChildAttachedLaterTakesTheCascadeOfWhereItsParentIsNow)
{
  Held<Node> root;
  Held<Node> middle;
  Held<Node> first;
  Held<Node> later;
  Held<Node> afterLeaving;
  root->assignOpacityCascading(true);
  root->assignColourCascading(true);
  root->assignOpacity(128);
  root->assignColour(ByteRGB(128, 255, 0));
  middle->assignOpacityCascading(true);
  middle->assignColourCascading(true);
  middle->assignOpacity(200);
  root->attachChild(middle);
  middle->attachChild(first);
  middle->attachChild(later);
  // The middle node shows 128 × 200 / 255 = 100.4, cut to 100, and its children are opaque, so
  // they show the same. Had the middle passed on its own value, they would show 200.
  EXPECT_EQ(first->readShownOpacity(), 100);
  EXPECT_EQ(later->readShownOpacity(), 100);
  EXPECT_EQ(later->readShownColour(), ByteRGB(128, 255, 0));

  // From here the middle has no parent, so the 100 it showed under the root is stale. Attaching
  // one more child must hand on 200 and white, not the remembered cascade.
  root->detachChild(middle, false);
  middle->attachChild(afterLeaving);
  EXPECT_EQ(afterLeaving->readShownOpacity(), 200);
  EXPECT_EQ(afterLeaving->readShownColour(), ByteRGB(255, 255, 255));
  EXPECT_EQ(first->readShownOpacity(), 200) << "the earlier children follow the node's own values too";
}

TEST(NodeColour, ColourCascadesPerChannelAndStoppingResetsOnlyTheChildren)
{
  Held<Node> root;
  Held<Node> middle;
  Held<Node> leaf;
  root->assignColourCascading(true);
  root->assignColour(ByteRGB(128, 255, 0));
  middle->assignColourCascading(true);
  middle->assignColour(ByteRGB(128, 128, 255));
  root->attachChild(middle);
  middle->attachChild(leaf);
  // Each channel is multiplied by itself: 128 × 128 / 255 = 64, 255 × 128 / 255 = 128 and 0 × 255
  // / 255 = 0. The leaf is white and takes the result unchanged.
  EXPECT_EQ(middle->readShownColour(), ByteRGB(64, 128, 0));
  EXPECT_EQ(leaf->readShownColour(), ByteRGB(64, 128, 0));

  middle->assignColourCascading(false);
  EXPECT_EQ(leaf->readShownColour(), ByteRGB(255, 255, 255));
  EXPECT_EQ(middle->readShownColour(), ByteRGB(64, 128, 0));
  middle->assignColour(ByteRGB(10, 20, 30));
  // The middle no longer passes colour on but still receives it from the root: 128 × 10 / 255 =
  // 5.02 gives 5, 255 × 20 / 255 gives 20, and the zero channel stays zero.
  EXPECT_EQ(middle->readShownColour(), ByteRGB(5, 20, 0));
}

// Counts what the component container tells it.
class CountingComponent : public engine::Component
{
public:
  explicit CountingComponent(const std::string& componentName) { assignName(componentName); }
  void stepFrame(float dt) override { stepped += dt; }
  void ownerEnteredStage() override { ++entered; }
  void ownerLeftStage() override { ++left; }
  // The owner is read inside the callback, which shows that it is already set when this runs. The
  // detach callback does the same to show that it is not yet cleared.
  void attachedToOwner() override { ownerAtAttach = readOwner(); }
  void detachingFromOwner() override { ownerAtDetach = readOwner(); }

  float stepped = 0.0f;
  int entered = 0;
  int left = 0;
  Node* ownerAtAttach = nullptr;
  Node* ownerAtDetach = nullptr;
};

// Components are looked up by name within a node, so a second one with the same name is turned
// down and the first stays in place.
TEST(NodeComponents, AttachRefusesADuplicateNameAndDetachSeesTheOwner)
{
  Held<Node> node;
  Held<CountingComponent> first("");
  Held<CountingComponent> second("");
  EXPECT_TRUE(node->attachComponent(first));
  EXPECT_EQ(first->ownerAtAttach, node.get());
  EXPECT_FALSE(node->attachComponent(second));
  EXPECT_EQ(second->readOwner(), nullptr);
  // A count of one is the test's own hold: the refused attach must not have kept a reference.
  EXPECT_EQ(second->readReferenceCount(), 1u);
  EXPECT_EQ(node->findComponent(""), first.get());

  EXPECT_TRUE(node->detachComponent(first));
  EXPECT_EQ(first->ownerAtDetach, node.get());
  EXPECT_EQ(first->readOwner(), nullptr);
  EXPECT_FALSE(node->detachComponentNamed(""));
}

// The table keeps the name a component had when it was attached. Detaching by pointer looks under
// the current name, "new", and finds nothing, while "old" still removes it.
TEST(NodeComponents, RenamingAfterAttachDoesNotReKey)
{
  Held<Node> node;
  Held<CountingComponent> component("old");
  node->attachComponent(component);
  component->assignName("new");
  EXPECT_FALSE(node->detachComponent(component));
  EXPECT_TRUE(node->detachComponentNamed("old"));
}

TEST(NodeComponents, ComponentsAreSteppedOnlyWhileTheOwnerIsOnStage)
{
  engine::Scheduler* scheduler = engine::Director::singleton()->readScheduler();
  Held<Node> node;
  Held<CountingComponent> component("c");
  node->attachComponent(component);
  // The owner is not on stage yet, so this tick must not reach the component.
  scheduler->tick(0.5f);
  EXPECT_EQ(component->stepped, 0.0f);

  node->enterStage();
  EXPECT_EQ(component->entered, 1);
  scheduler->tick(0.5f);
  EXPECT_EQ(component->stepped, 0.5f);

  node->leaveStage();
  EXPECT_EQ(component->left, 1);
  scheduler->tick(0.5f);
  EXPECT_EQ(component->stepped, 0.5f);

  // Detaching the last component keeps the update; detaching all of a non-empty table stops it.
  node->detachComponent(component);
  EXPECT_TRUE(scheduler->hasFrameCallback(node));
  // The table is already empty here, so this call leaves the per-frame entry alone. Attaching the
  // component again makes the table non-empty, and the next call does cancel the entry.
  node->detachAllComponents();
  EXPECT_TRUE(scheduler->hasFrameCallback(node));
  node->attachComponent(component);
  node->detachAllComponents();
  EXPECT_FALSE(scheduler->hasFrameCallback(node));
  EXPECT_EQ(component->readOwner(), nullptr);
}

// An action that counts its steps and never finishes.
class CountingAction : public engine::Action
{
public:
  // The time step is ignored because the tests care how often the action was advanced, not by how
  // much.
  void advance(float) override { ++steps; }
  bool isFinished() const override { return false; }
  int steps = 0;
};

// Starting an action registers it with the manager at once, so it can be found by tag, but it
// stays paused until the node enters the stage. Leaving pauses it again without removing it.
TEST(NodeServices, AnActionStartedOffStageWaitsForTheStage)
{
  Held<engine::ActionManager> manager;
  Held<Node> node;
  // The manager has to be assigned before startAction, so that the action lands in the one this
  // test steps.
  node->assignActionManager(manager);
  Held<CountingAction> action;
  action->assignTag(4);
  node->startAction(action);
  EXPECT_EQ(node->findActionByTag(4), action.get());
  manager->stepFrame(0.1f);
  EXPECT_EQ(action->steps, 0);

  node->enterStage();
  manager->stepFrame(0.1f);
  EXPECT_EQ(action->steps, 1);

  node->leaveStage();
  manager->stepFrame(0.1f);
  EXPECT_EQ(action->steps, 1);

  // Cleanup removes the actions for good.
  node->releaseRunningWork();
  EXPECT_EQ(manager->countForTarget(node), 0);
}

// Entries are cancelled, not moved: after the swap neither scheduler calls the node, so whoever
// replaces a scheduler has to start the updates again.
TEST(NodeServices, ReplacingTheSchedulerCancelsTheEntriesInTheOldOne)
{
  engine::Scheduler* old = engine::Director::singleton()->readScheduler();
  Held<engine::Scheduler> fresh;
  Held<Node> node;
  node->startPerFrameUpdate();
  ASSERT_TRUE(old->hasFrameCallback(node));
  node->assignScheduler(fresh);
  EXPECT_FALSE(old->hasFrameCallback(node));
  EXPECT_FALSE(fresh->hasFrameCallback(node));
  EXPECT_EQ(node->readScheduler(), fresh.get());
}

} // namespace

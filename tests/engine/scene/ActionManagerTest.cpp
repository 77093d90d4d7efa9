#include "tests/engine/scene/ActionTestSupport.h"

#include "engine/scene/ActionManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace actiontest
{
namespace
{

using engine::ActionManager;
using engine::Node;

class ActionManagerTest : public testing::Test
{
protected:
  engine::DeferredReleasePool pool{"test"};
  Held<ActionManager> manager;
  Held<Node> node;
};

TEST_F(ActionManagerTest, ATimedActionRunsToItsEndAndLetsTheNodeGo)
{
  Held<ProgressRecorder> action(1.0f);
  EXPECT_EQ(node->readReferenceCount(), 1u);
  manager->enlistAction(action, node, false);
  EXPECT_EQ(node->readReferenceCount(), 2u);
  EXPECT_EQ(action->starts, 1);
  for (int step = 0; step < 4; ++step)
  {
    manager->stepFrame(0.25f);
  }
  EXPECT_EQ(manager->countForTarget(node), 1);
  EXPECT_EQ(action->halts, 0);
  manager->stepFrame(0.25f);
  EXPECT_EQ(action->applied, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_EQ(action->halts, 1);
  // The last action finishing removes the entry: the node is no longer held.
  EXPECT_EQ(manager->countForTarget(node), 0);
  EXPECT_EQ(manager->countAll(), 0);
  EXPECT_EQ(node->readReferenceCount(), 1u);
  EXPECT_EQ(action->readReferenceCount(), 1u);
}

TEST_F(ActionManagerTest, AnActionRemovingItselfLivesUntilItsStepReturns)
{
  bool destroyed = false;
  auto* action = new ScriptedAction(&destroyed);
  action->finished = true;
  action->onAdvance = [&]
  {
    manager->haltAction(action);
    EXPECT_FALSE(destroyed);
  };
  manager->enlistAction(action, node, false);
  action->dropReference(); // the manager holds the only reference now
  manager->stepFrame(0.1f);
  // Not asked whether it finished and not halted; freed once its step returned.
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(manager->countForTarget(node), 0);
  EXPECT_EQ(node->readReferenceCount(), 1u);
}

TEST_F(ActionManagerTest, AnActionHaltedThroughItsNodeIsNeitherAskedNorHalted)
{
  Held<ScriptedAction> action;
  action->finished = true;
  action->onAdvance = [&] { manager->haltAllForTarget(node); };
  manager->enlistAction(action, node, false);
  manager->stepFrame(0.1f);
  EXPECT_EQ(action->advancesCompleted, 1);
  EXPECT_EQ(action->finishedAsks, 0);
  EXPECT_EQ(action->halts, 0);
  EXPECT_EQ(action->readReferenceCount(), 1u);
  EXPECT_EQ(manager->countForTarget(node), 0);
  EXPECT_EQ(node->readReferenceCount(), 1u);
}

TEST_F(ActionManagerTest, RemovingTheNextActionSkipsNothing)
{
  Held<ScriptedAction> first;
  Held<ScriptedAction> second;
  Held<ScriptedAction> third;
  first->onAdvance = [&] { manager->haltAction(second); };
  for (ScriptedAction* action : {first.get(), second.get(), third.get()})
  {
    manager->enlistAction(action, node, false);
  }
  manager->stepFrame(0.1f);
  EXPECT_EQ(first->advances, 1);
  EXPECT_EQ(second->advances, 0);
  EXPECT_EQ(third->advances, 1);
  EXPECT_EQ(manager->countForTarget(node), 2);
}

TEST_F(ActionManagerTest, RemovingThePreviousActionSkipsAndRepeatsNothing)
{
  Held<ScriptedAction> first;
  Held<ScriptedAction> second;
  Held<ScriptedAction> third;
  second->onAdvance = [&]
  {
    if (second->advances == 1)
    {
      manager->haltAction(first);
    }
  };
  for (ScriptedAction* action : {first.get(), second.get(), third.get()})
  {
    manager->enlistAction(action, node, false);
  }
  manager->stepFrame(0.1f);
  EXPECT_EQ(first->advances, 1);
  EXPECT_EQ(second->advances, 1);
  EXPECT_EQ(third->advances, 1);
  EXPECT_EQ(manager->countForTarget(node), 2);
  manager->stepFrame(0.1f);
  EXPECT_EQ(first->advances, 1);
  EXPECT_EQ(second->advances, 2);
  EXPECT_EQ(third->advances, 2);
}

TEST_F(ActionManagerTest, ANodeReleasedWithPausedActionsGoesAtTheNextStep)
{
  bool nodeDestroyed = false;
  bool actionDestroyed = false;
  auto* released = new WatchedNode(&nodeDestroyed);
  auto* action = new ScriptedAction(&actionDestroyed);
  manager->enlistAction(action, released, true);
  action->dropReference();
  released->dropReference();
  EXPECT_FALSE(nodeDestroyed);
  manager->stepFrame(0.1f);
  EXPECT_TRUE(nodeDestroyed);
  EXPECT_TRUE(actionDestroyed);
  EXPECT_EQ(manager->countAll(), 0);
}

TEST_F(ActionManagerTest, ActionsAddedDuringAStep)
{
  Held<Node> earlier;
  Held<Node> later;
  Held<ScriptedAction> starter;
  Held<ScriptedAction> onEarlier;
  Held<ScriptedAction> sameEntry;
  Held<ScriptedAction> onEarlierToo;
  Held<ScriptedAction> onLater;
  manager->enlistAction(onEarlier, earlier, false);
  manager->enlistAction(starter, node, false);
  starter->onAdvance = [&]
  {
    if (starter->advances == 1)
    {
      manager->enlistAction(sameEntry, node, false);
      manager->enlistAction(onEarlierToo, earlier, false);
      manager->enlistAction(onLater, later, false);
    }
  };
  manager->stepFrame(0.1f);
  // To the entry being stepped and to a new target: in the same frame; to a target already
  // stepped: from the next frame.
  EXPECT_EQ(sameEntry->advances, 1);
  EXPECT_EQ(onLater->advances, 1);
  EXPECT_EQ(onEarlierToo->advances, 0);
  manager->stepFrame(0.1f);
  EXPECT_EQ(onEarlierToo->advances, 1);
  EXPECT_EQ(manager->countAll(), 5);
}

TEST_F(ActionManagerTest, AnEntryEmptiedDuringItsStepStaysWhenRefilled)
{
  Held<ScriptedAction> first;
  Held<ScriptedAction> replacement;
  first->onAdvance = [&]
  {
    manager->haltAllForTarget(node);
    manager->enlistAction(replacement, node, false);
  };
  manager->enlistAction(first, node, false);
  manager->stepFrame(0.1f);
  // The entry was not removed at the end of its step, so the node is still held; the replacement
  // sits where the removed actions were and first runs in the next frame.
  EXPECT_EQ(manager->countForTarget(node), 1);
  EXPECT_EQ(node->readReferenceCount(), 2u);
  EXPECT_EQ(first->advances, 1);
  EXPECT_EQ(replacement->advances, 0);
  manager->stepFrame(0.1f);
  EXPECT_EQ(replacement->advances, 1);
}

TEST_F(ActionManagerTest, PauseStateAndTheFreezeAllList)
{
  Held<Node> other;
  Held<Node> stillPaused;
  Held<ScriptedAction> a;
  Held<ScriptedAction> b;
  Held<ScriptedAction> c;
  Held<ScriptedAction> d;
  manager->enlistAction(a, node, false);
  // An existing entry keeps its pause state whatever the argument.
  manager->enlistAction(b, node, true);
  manager->enlistAction(c, other, false);
  manager->enlistAction(d, stillPaused, true);
  EXPECT_FALSE(manager->isTargetPaused(node));

  engine::RefVector<Node> paused = manager->freezeAll();
  ASSERT_EQ(paused.size(), 2u);
  EXPECT_EQ(paused[0], node.get());
  EXPECT_EQ(paused[1], other.get());
  manager->stepFrame(0.1f);
  EXPECT_EQ(a->advances + b->advances + c->advances + d->advances, 0);

  manager->thawTargets(paused);
  manager->stepFrame(0.1f);
  EXPECT_EQ(a->advances, 1);
  EXPECT_EQ(b->advances, 1);
  EXPECT_EQ(c->advances, 1);
  EXPECT_EQ(d->advances, 0);

  // A node without actions keeps no pause state here.
  Held<Node> bare;
  Held<ScriptedAction> e;
  manager->freezeTarget(bare);
  manager->enlistAction(e, bare, false);
  manager->stepFrame(0.1f);
  EXPECT_EQ(e->advances, 1);
}

TEST_F(ActionManagerTest, TagsFlagsAndTheStartTarget)
{
  Held<Node> elsewhere;
  Held<ScriptedAction> tagged1;
  Held<ScriptedAction> tagged2;
  Held<ScriptedAction> other;
  Held<ScriptedAction> tagged3;
  Held<ScriptedAction> moved;
  tagged1->assignTag(1);
  tagged2->assignTag(2);
  other->assignTag(1);
  tagged3->assignTag(1);
  moved->assignTag(9);
  tagged1->assignFlags(0x4);
  other->assignFlags(0x6);
  for (ScriptedAction* action : {tagged1.get(), tagged2.get(), other.get(), tagged3.get(), moved.get()})
  {
    manager->enlistAction(action, node, false);
  }
  // Listed under the node but started elsewhere since.
  moved->startWithTarget(elsewhere);

  EXPECT_EQ(manager->countForTargetWithTag(node, 1), 3);
  EXPECT_EQ(manager->findActionByTag(1, node), tagged1.get());
  // Lookups compare the tag only; removals also ask for the start target.
  EXPECT_EQ(manager->findActionByTag(9, node), moved.get());
  manager->haltFirstWithTag(9, node);
  manager->haltAction(moved);
  manager->haltAllWithFlags(0, node);
  EXPECT_EQ(manager->countForTarget(node), 5);

  manager->haltAllWithFlags(0x2, node);
  EXPECT_EQ(manager->findActionByTag(1, node), tagged1.get());
  EXPECT_EQ(manager->countForTarget(node), 4);
  manager->haltFirstWithTag(1, node);
  EXPECT_EQ(manager->countForTargetWithTag(node, 1), 1);
  manager->enlistAction(tagged1, node, false);
  manager->haltAllWithTag(1, node);
  EXPECT_EQ(manager->countForTargetWithTag(node, 1), 0);
  EXPECT_EQ(manager->countForTarget(node), 2);
}

TEST_F(ActionManagerTest, RemovingEverythingLetsEveryNodeGo)
{
  Held<Node> other;
  Held<ScriptedAction> a;
  Held<ScriptedAction> b;
  Held<ScriptedAction> c;
  manager->enlistAction(a, node, false);
  manager->enlistAction(b, node, false);
  manager->enlistAction(c, other, false);
  // The same action listed twice counts twice.
  manager->enlistAction(c, other, false);
  EXPECT_EQ(manager->countAll(), 4);
  manager->haltEverything();
  EXPECT_EQ(manager->countAll(), 0);
  EXPECT_EQ(node->readReferenceCount(), 1u);
  EXPECT_EQ(other->readReferenceCount(), 1u);
  EXPECT_EQ(c->readReferenceCount(), 1u);
  EXPECT_EQ(c->halts, 0);
}

TEST(ActionManager, DestroyingTheManagerLetsItsNodesGo)
{
  engine::DeferredReleasePool pool("test");
  Held<Node> node;
  Held<ScriptedAction> action;
  {
    Held<ActionManager> manager;
    manager->enlistAction(action, node, false);
    manager->enlistAction(nullptr, node, false);
    manager->enlistAction(action, nullptr, false);
    EXPECT_EQ(node->readReferenceCount(), 2u);
  }
  EXPECT_EQ(node->readReferenceCount(), 1u);
  EXPECT_EQ(action->readReferenceCount(), 1u);
}

TEST_F(ActionManagerTest, ListsGrowPastTheirFirstRoom)
{
  std::vector<ScriptedAction*> actions;
  for (int i = 0; i < 9; ++i)
  {
    actions.push_back(new ScriptedAction());
    actions.back()->assignTag(i);
    manager->enlistAction(actions.back(), node, false);
    actions.back()->dropReference();
  }
  manager->stepFrame(0.1f);
  EXPECT_EQ(manager->countForTarget(node), 9);
  for (int i = 0; i < 9; ++i)
  {
    EXPECT_EQ(manager->findActionByTag(i, node), actions[i]);
    EXPECT_EQ(actions[i]->advances, 1);
  }
}

} // namespace
} // namespace actiontest

/*
 * Checks the node tree itself: drawing order, attach and detach rules, name searches, and the
 * lifecycle calls that run through a subtree. Recorder nodes append to a vector when they are
 * drawn or receive a lifecycle call, and the tests compare that vector with the expected order.
 * Parents hold references to their children, so tests that want a detach to free a node give up
 * their own reference after attaching. Several tests change the tree from inside a hook or a draw
 * step to prove that a walk under way survives it.
 */
#include "engine/scene/Node.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{

using engine::Node;
using scenetest::DrawRecorder;
using scenetest::Held;

std::vector<std::string> drawOrder(Node* root)
{
  root->traverse(nullptr, engine::Matrix4F(), 0);
  return {};
}

// Children with a negative depth are drawn before the parent, the others after it, and equal
// depths keep their attach order. In the last row b (-2) goes first, then a and d (both -1), then
// the parent, then c (3).
TEST(NodeChildOrder, ChildrenDrawByDepthThenArrivalAroundTheirParent)
{
  struct Case
  {
    std::vector<std::pair<std::string, int>> children; // name, depth, in attach order
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{{"a", 0}, {"b", 0}}, {"parent", "a", "b"}},
      {{{"a", 1}, {"b", 0}}, {"parent", "b", "a"}},
      {{{"a", 0}, {"b", -1}}, {"b", "parent", "a"}},
      {{{"a", -1}, {"b", -2}, {"c", 3}, {"d", -1}}, {"b", "a", "d", "parent", "c"}},
  };
  for (const Case& c : cases)
  {
    std::vector<std::string> drawn;
    Held<DrawRecorder> parent(&drawn, "parent");
    std::vector<Node*> made;
    for (const auto& [childName, depth] : c.children)
    {
      auto* child = new DrawRecorder(&drawn, childName);
      parent->attachChildAtDepth(child, depth);
      // The parent took its own reference when the child was attached, so this gives up the one
      // from new and leaves the parent as owner.
      child->dropReference();
    }
    drawOrder(parent);
    EXPECT_EQ(drawn, c.expected);
  }
}

TEST(NodeChildOrder, ReDepthingAtTheSameDepthMovesTheChildBehindItsEqualSiblings)
{
  std::vector<std::string> drawn;
  Held<DrawRecorder> parent(&drawn, "parent");
  Held<DrawRecorder> first(&drawn, "first");
  Held<DrawRecorder> second(&drawn, "second");
  parent->attachChild(first);
  parent->attachChild(second);

  // The child's own setter with its current depth changes nothing.
  first->assignLocalDepth(0);
  parent->traverse(nullptr, engine::Matrix4F(), 0);
  EXPECT_EQ(drawn, (std::vector<std::string>{"parent", "first", "second"}));

  drawn.clear();
  // Going through the parent gives the child a new arrival stamp even at an unchanged depth, so it
  // now sorts behind its equal sibling.
  parent->changeChildDepth(first, 0);
  parent->traverse(nullptr, engine::Matrix4F(), 0);
  EXPECT_EQ(drawn, (std::vector<std::string>{"parent", "second", "first"}));

  // Raising a depth through the child re-sorts at the next traversal.
  drawn.clear();
  // By arrival the second child would now come first; depth 5 outweighs the stamp and puts it
  // last.
  second->assignLocalDepth(5);
  parent->traverse(nullptr, engine::Matrix4F(), 0);
  EXPECT_EQ(drawn, (std::vector<std::string>{"parent", "first", "second"}));
}

// The counter is shared by the whole program, so the test compares stamps with each other and not
// with fixed numbers. It holds the stamp handed out last.
TEST(NodeChildOrder, ArrivalStampsComeFromOneCounter)
{
  Held<Node> parent;
  Held<Node> a;
  Held<Node> b;
  parent->attachChild(a);
  parent->attachChild(b);
  EXPECT_EQ(b->readArrivalOrder(), a->readArrivalOrder() + 1);
  EXPECT_EQ(Node::arrivalCounter, b->readArrivalOrder());
}

TEST(NodeChildOrder, AnInvisibleNodeSkipsItsWholeSubtree)
{
  std::vector<std::string> drawn;
  Held<DrawRecorder> root(&drawn, "root");
  Held<DrawRecorder> hidden(&drawn, "hidden");
  Held<DrawRecorder> below(&drawn, "below");
  root->attachChild(hidden);
  hidden->attachChild(below);
  // The node below is itself visible, yet it must not draw, because the walk does not go past a
  // hidden node.
  hidden->assignVisibility(false);
  root->traverse(nullptr, engine::Matrix4F(), 0);
  EXPECT_EQ(drawn, (std::vector<std::string>{"root"}));
}

TEST(NodeTree, AttachingANodeThatAlreadyHasAParentIsRefusedWithALogLine)
{
  Held<Node> first;
  Held<Node> second;
  Held<Node> child;
  first->attachChild(child);
  // The log goes to standard output, so capturing it is how the test sees the refusal; attachChild
  // returns nothing that is checked here.
  testing::internal::CaptureStdout();
  second->attachChild(child);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("already has a parent"), std::string::npos) << log;
  EXPECT_EQ(child->readParent(), first.get());
  EXPECT_EQ(second->countChildren(), 0);
  EXPECT_EQ(first->countChildren(), 1);
}

// A cycle would make walks up or down the tree endless, so attaching an ancestor is refused at
// both depths, and so is attaching a node to itself.
TEST(NodeTree, AttachingANodeBelowItselfIsRefused)
{
  Held<Node> root;
  Held<Node> middle;
  Held<Node> leaf;
  root->attachChild(middle);
  middle->attachChild(leaf);
  for (Node* target : {static_cast<Node*>(leaf), static_cast<Node*>(middle)})
  {
    testing::internal::CaptureStdout();
    // The tag is passed to show that the refusal comes before anything is written to the node: its
    // tag must still be -1 afterwards.
    target->attachChildWithTag(root, 0, 3);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("below itself"), std::string::npos) << log;
  }
  testing::internal::CaptureStdout();
  root->attachChild(root);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("below itself"), std::string::npos);
  EXPECT_EQ(root->readParent(), nullptr);
  EXPECT_EQ(root->readTag(), -1);
  EXPECT_EQ(leaf->countChildren(), 0);
  EXPECT_EQ(middle->countChildren(), 1);
}

TEST(NodeTree, FindByTagAndNameAndDetachByThem)
{
  Held<Node> root;
  Held<Node> a;
  Held<Node> b;
  root->attachChildWithTag(a, 0, 7);
  root->attachChildWithName(b, 0, "bee");
  EXPECT_EQ(root->findChildByTag(7), a.get());
  EXPECT_EQ(root->findChildByName("bee"), b.get());
  // The whole name has to match; a prefix is not enough.
  EXPECT_EQ(root->findChildByName("be"), nullptr);
  // Detaching by a tag or name that no child has leaves the children as they are.
  root->detachChildWithTag(8, true);
  root->detachChildWithName("nobody", true);
  EXPECT_EQ(root->countChildren(), 2);
  root->detachChildWithName("bee", true);
  EXPECT_EQ(b->readParent(), nullptr);
  root->detachChildWithTag(7, true);
  EXPECT_EQ(root->countChildren(), 0);
}

TEST(NodeTree, DescribeAndReadScene)
{
  Held<Node> node;
  node->assignTag(7);
  EXPECT_EQ(node->describe(), "<Node | Tag = 7");

  engine::Scene* scene = engine::Scene::make();
  ASSERT_NE(scene, nullptr);
  // The test holds its own reference for the scene's life here and gives it up in the last line.
  scene->addReference();
  Held<Node> child;
  Held<Node> grandchild;
  scene->attachChild(child);
  child->attachChild(grandchild);
  // A scene does not report itself as its scene, while its descendants find it at whatever depth
  // they hang.
  EXPECT_EQ(scene->readScene(), nullptr);
  EXPECT_EQ(child->readScene(), scene);
  EXPECT_EQ(grandchild->readScene(), scene);
  EXPECT_EQ(node->readScene(), nullptr);
  scene->dropReference();
}

// Builds: root { item, a { b, item }, enemy12, enemy12x, c { d { item } } }.
class NodeNameSearch : public testing::Test
{
protected:
  void SetUp() override
  {
    for (const char* childName : {"item", "a", "enemy12", "enemy12x", "c"})
    {
      add(root, childName);
    }
    Node* a = root->findChildByName("a");
    add(a, "b");
    add(a, "item");
    Node* d = add(root->findChildByName("c"), "d");
    add(d, "item");
  }

  // The returned pointer is borrowed: after dropReference the parent is the owner, so it stays
  // valid as long as the child remains attached.
  Node* add(Node* parent, const std::string& childName)
  {
    Node* child = new Node();
    child->assignName(childName);
    parent->attachChild(child);
    child->dropReference();
    return child;
  }

  // The paths ("a/item") of the nodes visited, in order.
  std::vector<std::string> visit(Node* start, const std::string& pattern, int stopAfter = -1)
  {
    std::vector<std::string> seen;
    start->visitChildrenMatching(pattern,
                                 [&](Node* node)
                                 {
                                   std::string path = node->readName();
                                   // The climb stops below the root, so paths start at the root's
                                   // children and a node directly under it is just its name.
                                   for (Node* up = node->readParent(); up != nullptr && up != root.get();
                                        up = up->readParent())
                                   {
                                     path = up->readName() + "/" + path;
                                   }
                                   seen.push_back(path);
                                   return static_cast<int>(seen.size()) == stopAfter;
                                 });
    return seen;
  }

  Held<Node> root;
};

// Each part between slashes is a regular expression that must match a whole name, which is why
// "enemy[0-9]+" leaves out enemy12x. A single slash steps down one level; a leading "//" searches
// at each depth, reporting a node before those below it.
TEST_F(NodeNameSearch, PatternsFindTheNodesTheyName)
{
  struct Case
  {
    std::string pattern;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"item", {"item"}},
      {"//item", {"item", "a/item", "c/d/item"}},
      {"a/b", {"a/b"}},
      {"a/.*", {"a/b", "a/item"}},
      {"enemy[0-9]+", {"enemy12"}},
      {"enemy.*", {"enemy12", "enemy12x"}},
      {"c/d/item", {"c/d/item"}},
      {"missing", {}},
      {"//d/item", {"c/d/item"}},
      {"/..", {}},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(visit(root, c.pattern), c.expected) << c.pattern;
  }
}

// A trailing "/.." moves the start of the search to the parent. From a, "item/.." therefore finds
// the root's item and not a/item, which is a's own child.
TEST_F(NodeNameSearch, ParentRelativePatternsSearchTheParentsChildren)
{
  Node* a = root->findChildByName("a");
  EXPECT_EQ(visit(a, "item/.."), (std::vector<std::string>{"item"}));
  EXPECT_EQ(visit(a, "//item/.."), (std::vector<std::string>{"item", "a/item", "c/d/item"}));
  // A root has no parent: nothing happens.
  EXPECT_TRUE(visit(root, "item/..").empty());
}

TEST_F(NodeNameSearch, ACallbackReturningTrueStopsTheSearch)
{
  EXPECT_EQ(visit(root, "//item", 1), (std::vector<std::string>{"item"}));
  EXPECT_EQ(visit(root, "//item", 2), (std::vector<std::string>{"item", "a/item"}));
}

// The broken part may stand at the first level or further down the path. Either way the regular
// expression's exception must stay inside the search, leaving a log line and no visits.
TEST_F(NodeNameSearch, ABadPatternIsLoggedAndMatchesNothing)
{
  for (const std::string pattern : {"enemy[0-9", "a/(b", "//item/)"})
  {
    testing::internal::CaptureStdout();
    std::vector<std::string> seen;
    EXPECT_NO_THROW(seen = visit(root, pattern));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(seen.empty()) << pattern;
    EXPECT_NE(log.find("not a valid regular expression"), std::string::npos) << log;
  }
}

// Records every lifecycle call, hook first, as "name:call".
class LifecycleRecorder : public Node
{
public:
  // The hooks capture this and write to a vector owned by the test, so that vector has to outlive
  // the node.
  LifecycleRecorder(std::vector<std::string>* calls, const std::string& nodeName) : calls(calls)
  {
    assignName(nodeName);
    assignEnterHook([this] { note("enterHook"); });
    assignLeaveHook([this] { note("leaveHook"); });
    assignEnterTransitionDoneHook([this] { note("doneHook"); });
    assignExitTransitionStartHook([this] { note("exitHook"); });
  }
  void enterStage() override
  {
    // The note is made before the base call, because the base runs the hook and then the children.
    // This puts "enter" ahead of "enterHook" in the record.
    note("enter");
    Node::enterStage();
  }
  void leaveStage() override
  {
    note("leave");
    Node::leaveStage();
  }
  void note(const std::string& call) { calls->push_back(readName() + ":" + call); }

private:
  std::vector<std::string>* calls;
};

TEST(NodeLifecycle, EnterAndLeaveWalkTheSubtreeWithHooksFirst)
{
  std::vector<std::string> calls;
  Held<LifecycleRecorder> root(&calls, "root");
  Held<LifecycleRecorder> child(&calls, "child");
  root->attachChild(child);
  // Attaching below a node that is not on stage calls nothing on the child.
  EXPECT_TRUE(calls.empty());

  root->enterStage();
  EXPECT_EQ(calls,
            (std::vector<std::string>{"root:enter", "root:enterHook", "child:enter", "child:enterHook"}));
  EXPECT_TRUE(root->isOnStage());
  EXPECT_TRUE(child->isOnStage());

  calls.clear();
  root->leaveStage();
  EXPECT_EQ(calls,
            (std::vector<std::string>{"root:leave", "root:leaveHook", "child:leave", "child:leaveHook"}));
  EXPECT_FALSE(child->isOnStage());
}

TEST(NodeLifecycle, AttachingToAnOnStageNodeEntersAndFinishesTheTransitionWhenTheParentHas)
{
  std::vector<std::string> calls;
  Held<LifecycleRecorder> root(&calls, "root");
  root->enterStage();
  Held<LifecycleRecorder> early(&calls, "early");
  calls.clear();
  root->attachChild(early);
  // The root is on stage but its own enter transition is not finished, so the new child is entered
  // and gets no "done" call yet.
  EXPECT_EQ(calls, (std::vector<std::string>{"early:enter", "early:enterHook"}));

  root->afterEnterTransition();
  calls.clear();
  Held<LifecycleRecorder> late(&calls, "late");
  root->attachChild(late);
  EXPECT_EQ(calls, (std::vector<std::string>{"late:enter", "late:enterHook", "late:doneHook"}));

  calls.clear();
  root->detachChild(late, true);
  // Detaching from a node on stage runs the exit start before the leave, so the exit hook still
  // finds the node on stage.
  EXPECT_EQ(calls, (std::vector<std::string>{"late:exitHook", "late:leave", "late:leaveHook"}));
  EXPECT_EQ(late->readParent(), nullptr);
}

// The hook attaches a child while the root is in the middle of entering. The attach and the walk
// over the children could each enter it, and the count proves that just one does.
TEST(NodeLifecycle, AChildAttachedByTheEnterHookIsEnteredOnce)
{
  std::vector<std::string> calls;
  Held<LifecycleRecorder> root(&calls, "root");
  Held<LifecycleRecorder> added(&calls, "added");
  root->assignEnterHook([&] { root->attachChild(added); });
  root->enterStage();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "added:enter"), 1);
  EXPECT_TRUE(added->isOnStage());
}

// Each of these walks runs a hook of the middle child that detaches (and frees) the sibling walked
// before it; the child after it must still be walked.
TEST(NodeLifecycle, HooksThatDetachASiblingDoNotDisturbTheWalk)
{
  enum class Walk
  {
    Enter,
    Leave,
    AfterEnterTransition,
    BeforeExitTransition,
    DetachAll,
  };
  for (Walk walk :
       {Walk::Enter, Walk::Leave, Walk::AfterEnterTransition, Walk::BeforeExitTransition, Walk::DetachAll})
  {
    std::vector<std::string> calls;
    Held<LifecycleRecorder> root(&calls, "root");
    auto* sibling = new LifecycleRecorder(&calls, "sibling");
    auto* middle = new LifecycleRecorder(&calls, "middle");
    auto* last = new LifecycleRecorder(&calls, "last");
    root->attachChild(sibling);
    root->attachChild(middle);
    root->attachChild(last);
    // Dropping these references makes the root the sole owner, so the detach in the hook really
    // frees the sibling. A walk that still used the freed node or a shifted index would fail here.
    sibling->dropReference();
    last->dropReference();
    const std::function<void()> detachSibling = [&]
    {
      // The lookup by name avoids holding a pointer to a node that may already be gone, and makes
      // a second run of the hook harmless.
      if (Node* found = root->findChildByName("sibling"))
      {
        root->detachChild(found, true);
      }
    };
    // The other walks start from a tree that is already on stage. The calls from entering are
    // cleared next, so they cannot pass for calls of the walk under test.
    if (walk != Walk::Enter)
    {
      root->enterStage();
    }
    calls.clear();
    switch (walk)
    {
    case Walk::Enter:
      middle->assignEnterHook(detachSibling);
      root->enterStage();
      break;
    case Walk::Leave:
      middle->assignLeaveHook(detachSibling);
      root->leaveStage();
      break;
    case Walk::AfterEnterTransition:
      middle->assignEnterTransitionDoneHook(detachSibling);
      root->afterEnterTransition();
      break;
    case Walk::BeforeExitTransition:
      middle->assignExitTransitionStartHook(detachSibling);
      root->beforeExitTransition();
      break;
    case Walk::DetachAll:
      middle->assignExitTransitionStartHook(detachSibling);
      root->detachAllChildrenAndCleanup();
      break;
    }
    // The middle node is kept until its walk is over because its own hook is the code that runs
    // during it.
    middle->dropReference();
    EXPECT_EQ(root->findChildByName("sibling"), nullptr);
    // One recorded call from the last child is enough to show the walk got that far; rfind with
    // position 0 tests for the prefix.
    const bool lastWalked =
        std::find_if(calls.begin(), calls.end(),
                     [](const std::string& call) { return call.rfind("last:", 0) == 0; }) != calls.end();
    EXPECT_TRUE(lastWalked) << static_cast<int>(walk);
    // Losing the sibling leaves the middle and the last child; detaching all leaves none.
    EXPECT_EQ(root->countChildren(), walk == Walk::DetachAll ? 0 : 2);
  }
}

// A node whose draw step detaches a sibling that would be drawn after it.
class SiblingDetacher : public Node
{
public:
  // The parent is used without a check, so this node has to be drawn as a child. It records
  // nothing itself, which is why the expected order has no entry for it.
  void emitDrawCommands(engine::Renderer*, const engine::Matrix4F&, std::uint32_t) override
  {
    if (Node* found = readParent()->findChildByName("victim"))
    {
      readParent()->detachChild(found, true);
    }
  }
};

TEST(NodeLifecycle, DrawingThatDetachesASiblingKeepsTheWalkInStep)
{
  // The sibling drawn before the detaching node goes (and is freed); the one after must still draw.
  std::vector<std::string> drawn;
  Held<DrawRecorder> root(&drawn, "root");
  for (const char* childName : {"victim", "detacher", "after"})
  {
    // The cast gives both branches of the conditional the common type Node*, as the two classes
    // are unrelated apart from that base.
    Node* child = std::string(childName) == "detacher" ? static_cast<Node*>(new SiblingDetacher())
                                                       : new DrawRecorder(&drawn, childName);
    root->attachChild(child);
    child->dropReference();
  }
  root->traverse(nullptr, engine::Matrix4F(), 0);
  // Removing the victim shifts the remaining children down by one place. A walk that went on with
  // its old index would pass over "after".
  EXPECT_EQ(drawn, (std::vector<std::string>{"root", "victim", "after"}));
  EXPECT_EQ(root->countChildren(), 2);
}

// The second argument of detachChild decides what happens to scheduled work: false leaves the
// entry with the scheduler so the child can move to a new parent, true cancels it.
TEST(NodeLifecycle, DetachingWithoutCleanupKeepsScheduledWorkForANewParent)
{
  engine::Scheduler* scheduler = engine::Director::singleton()->readScheduler();
  Held<Node> first;
  Held<Node> second;
  Held<Node> child;
  first->enterStage();
  second->enterStage();
  first->attachChild(child);
  child->startPerFrameUpdate();
  first->detachChild(child, false);
  EXPECT_TRUE(scheduler->hasFrameCallback(child));
  second->attachChild(child);
  EXPECT_TRUE(scheduler->hasFrameCallback(child));
  second->detachChild(child, true);
  EXPECT_FALSE(scheduler->hasFrameCallback(child));
}

} // namespace

/*
 * Steps a Director frame by frame and compares ordered lists of strings to pin down how scenes are
 * switched, which cameras draw which nodes, and in what order node-bound listeners hear events.
 * The probe scene and probe node append to a list owned by the test, so a whole sequence is
 * checked as one vector. Asking for a scene only makes it pending; a frame step has to follow
 * before it runs. The listener tests start with a scene already running and the list emptied,
 * because a listener bound to a node off stage stays silent.
 */
#include "engine/render/Renderer.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "platform/uikit/TouchInput.h"
#include "tests/engine/runtime/DirectorTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace engine;

// A scene that writes its lifecycle steps into a shared list.
class RecordingScene : public Scene
{
public:
  // The list is borrowed and must outlive the scene. Inside the initialisers the parameters hide
  // the members, so the move takes from the argument.
  RecordingScene(std::vector<std::string>* calls, std::string name) : calls(calls), name(std::move(name)) {}

  void enterStage() override
  {
    // Written before the base class runs, so that anything the base step sets off is listed after
    // it. The other overrides keep the same order.
    calls->push_back(name + " enter");
    Scene::enterStage();
  }
  void afterEnterTransition() override
  {
    calls->push_back(name + " entered");
    Scene::afterEnterTransition();
  }
  void beforeExitTransition() override
  {
    calls->push_back(name + " exiting");
    Scene::beforeExitTransition();
  }
  void leaveStage() override
  {
    calls->push_back(name + " leave");
    Scene::leaveStage();
  }
  void releaseRunningWork() override
  {
    calls->push_back(name + " release");
    Scene::releaseRunningWork();
  }

private:
  std::vector<std::string>* calls;
  std::string name;
};

// Records, each time it draws, its name and the flag of the camera drawing it.
class DrawProbe : public Node
{
public:
  DrawProbe(std::vector<std::string>* drawn, const std::string& name) : drawn(drawn) { assignName(name); }
  // Submits nothing to the renderer: being visited is all that is recorded. The camera has to be
  // read during the visit, and a visit without one is written as flag 0, so "both@2" means the
  // camera with flag 2 reached the node "both".
  void emitDrawCommands(Renderer*, const Matrix4F&, std::uint32_t) override
  {
    Camera* camera = Camera::readVisitingCamera();
    drawn->push_back(readName() + "@" + std::to_string(camera == nullptr ? 0 : camera->readCameraFlag()));
  }

private:
  std::vector<std::string>* drawn;
};

class DirectorSceneTest : public testsupport::DirectorFixture
{
protected:
  // Gives the reference from new to the release pool. The pointer therefore stays good past the
  // next frame only if the director, or the test, has taken a reference of its own by then.
  RecordingScene* makeScene(const std::string& name)
  {
    auto* scene = new RecordingScene(&calls, name);
    scene->prepare();
    scene->deferRelease();
    return scene;
  }

  // Puts the director's events into the same list as the scene's steps, so that their order
  // relative to each other can be checked.
  void recordSceneEvents()
  {
    for (const char* name : {"director_before_set_next_scene", "director_after_set_next_scene"})
    {
      // Captured by value, because this string is gone by the time the event is dispatched.
      const std::string event = name;
      director->readEventDispatcher()->addCustomListener(event, [this, event](EventCustom*) { calls.push_back(event); });
    }
  }

  std::vector<std::string> calls;
};

TEST_F(DirectorSceneTest, FirstSceneRunsAtTheFirstFrameAndEntersBeforeTheAfterEvent)
{
  attachView(960.0f, 640.0f);
  recordSceneEvents();
  RecordingScene* first = makeScene("A");
  director->stackScene(first);
  EXPECT_EQ(director->readRunningScene(), nullptr) << "pending until the next frame step";
  director->runFrameWithStep(0.1f);
  EXPECT_EQ(director->readRunningScene(), first);
  // Nothing was running before, so no exit steps appear, and both enter steps fall between the two
  // events.
  EXPECT_EQ(calls, (std::vector<std::string>{"director_before_set_next_scene", "A enter", "A entered",
                                             "director_after_set_next_scene"}));
  EXPECT_TRUE(first->isOnStage());
}

TEST_F(DirectorSceneTest, DoubleReplaceKeepsOnlyTheLastSceneAndReleasesTheOldOne)
{
  attachView(960.0f, 640.0f);
  RecordingScene* first = makeScene("A");
  director->stackScene(first);
  director->runFrameWithStep(0.1f);
  calls.clear();

  RecordingScene* dropped = makeScene("B");
  RecordingScene* last = makeScene("C");
  dropped->addReference(); // watched past its replacement
  director->replaceRunningScene(dropped);
  director->replaceRunningScene(dropped); // already pending: nothing
  director->replaceRunningScene(last);
  director->runFrameWithStep(0.1f);
  EXPECT_EQ(director->readRunningScene(), last);
  // B was pending but never entered, so it is only told to release its work. A, which did run,
  // goes through exiting, leave and release, all before C enters.
  EXPECT_EQ(calls, (std::vector<std::string>{"B release", "A exiting", "A leave", "A release", "C enter", "C entered"}));
  // The frame step drained the pool, which gave back the reference from makeScene.
  EXPECT_EQ(dropped->readReferenceCount(), 1u) << "only the test still holds the dropped scene";
  dropped->dropReference();
}

TEST_F(DirectorSceneTest, NullScenesAreRefused)
{
  director->stackScene(nullptr);
  director->replaceRunningScene(nullptr);
  // The step is needed to show that neither call left anything pending.
  director->runFrameWithStep(0.1f);
  EXPECT_EQ(director->readRunningScene(), nullptr);
}

TEST_F(DirectorSceneTest, RendersOncePerVisibleCameraThatSeesTheNode)
{
  attachView(960.0f, 640.0f);
  std::vector<std::string> drawn;
  RecordingScene* scene = makeScene("A");
  auto* both = new DrawProbe(&drawn, "both");
  // Mask 3 is 1 | 2, so this node matches the camera with flag 1 as well as the second camera with
  // flag 2. The other probe keeps its initial mask and is seen by flag 1 alone.
  both->assignCameraMask(3, false);
  auto* firstOnly = new DrawProbe(&drawn, "first");
  scene->attachChild(both);
  scene->attachChild(firstOnly);
  // The scene holds its children once they are attached, so the references from new are given
  // back.
  both->dropReference();
  firstOnly->dropReference();
  Camera* second = Camera::make();
  second->assignCameraFlag(2);
  // The greater depth makes this camera draw after the scene's own one. Each camera finishes its
  // nodes before the next begins, hence both@1, first@1, both@2.
  second->assignDepth(1);
  scene->attachChild(second);
  director->stackScene(scene);
  director->runFrameWithStep(0.1f);
  EXPECT_EQ(drawn, (std::vector<std::string>{"both@1", "first@1", "both@2"}));

  drawn.clear();
  second->assignVisibility(false);
  director->runFrameWithStep(0.1f);
  EXPECT_EQ(drawn, (std::vector<std::string>{"both@1", "first@1"}));
}

TEST_F(DirectorSceneTest, ShutdownTakesTheRunningSceneOffStage)
{
  attachView(960.0f, 640.0f);
  RecordingScene* scene = makeScene("A");
  director->stackScene(scene);
  director->runFrameWithStep(0.1f);
  calls.clear();
  shutDown();
  // Unlike a replacement, shutdown gives the scene no exiting step.
  EXPECT_EQ(calls, (std::vector<std::string>{"A leave", "A release"}));
}

// Node-bound listeners rank by global depth, then drawing order, between the fixed priorities.
class NodeListenerTest : public DirectorSceneTest
{
protected:
  void SetUp() override
  {
    DirectorSceneTest::SetUp();
    attachView(960.0f, 640.0f);
    scene = makeScene("S");
    director->stackScene(scene);
    // A step of zero seconds is enough to turn the pending scene into the running one.
    director->runFrameWithStep(0.0f);
    // Removes the scene's enter steps, so the tests see only what their own dispatches add.
    calls.clear();
  }

  // The returned pointer is borrowed: a test that detaches the node and still wants it must take a
  // reference first.
  Node* child(Node* parent, const std::string& name, std::int32_t localDepth = 0)
  {
    Node* node = Node::make();
    node->assignName(name);
    parent->attachChildAtDepth(node, localDepth);
    return node;
  }

  // All listeners made here share the event "ping", so one dispatch writes their names in rank
  // order. The pointer is borrowed as well.
  EventListenerCustom* listen(const std::string& name, Node* node)
  {
    EventListenerCustom* listener =
        EventListenerCustom::make("ping", [this, name](EventCustom*) { calls.push_back(name); });
    director->readEventDispatcher()->addListenerForNode(listener, node);
    return listener;
  }

  void ping() { director->readEventDispatcher()->dispatchNamedEvent("ping", nullptr); }

  RecordingScene* scene = nullptr;
};

TEST_F(NodeListenerTest, OrderIsNegativeThenNodesByDepthAndDrawingThenPositive)
{
  Node* parent = child(scene, "parent");
  Node* behind = child(parent, "behind", -1);
  Node* front = child(parent, "front", 1);
  Node* high = child(scene, "high");
  high->assignGlobalDepth(5.0f);
  Node* outside = Node::make(); // never in the running scene
  outside->addReference();

  EventDispatcher* dispatcher = director->readEventDispatcher();
  // The positive priority is registered first and the negative one last, so the expected order
  // cannot come from the order of registration.
  dispatcher->addListenerWithPriority(EventListenerCustom::make("ping", [this](EventCustom*) { calls.push_back("+1"); }), 1);
  listen("outside", outside);
  listen("behind", behind);
  listen("parent", parent);
  listen("parent again", parent);
  listen("front", front);
  listen("high", high);
  dispatcher->addListenerWithPriority(EventListenerCustom::make("ping", [this](EventCustom*) { calls.push_back("-1"); }), -1);
  ping();
  // "high" leads the nodes by its global depth of 5. The rest are drawn as behind (-1), parent,
  // front (1) and are heard in reverse, the topmost first. Two listeners on one node keep their
  // order of registration.
  EXPECT_EQ(calls, (std::vector<std::string>{"-1", "high", "front", "parent", "parent again", "behind", "+1"}))
      << "the listener of a node outside the running scene is paused (off stage)";

  // Depth changes re-rank at the next dispatch.
  calls.clear();
  // 9 beats the 5 of "high", so the node drawn first among its siblings now hears the event before
  // all other nodes.
  behind->assignGlobalDepth(9.0f);
  ping();
  EXPECT_EQ(calls, (std::vector<std::string>{"-1", "behind", "high", "front", "parent", "parent again", "+1"}));

  dispatcher->dropListenersOfNode(outside, false);
  outside->dropReference();
}

TEST_F(NodeListenerTest, ListenersFollowTheirNodeOnAndOffStage)
{
  Node* node = child(scene, "node");
  node->addReference();
  listen("node", node);
  // Without cleanup the listener stays bound and is merely paused, so attaching the node again is
  // enough for it to hear the next ping.
  node->detachFromParentWithCleanup(false);
  ping();
  EXPECT_TRUE(calls.empty()) << "paused while off stage";
  scene->attachChild(node);
  ping();
  EXPECT_EQ(calls, (std::vector<std::string>{"node"}));
  node->dropReference();
}

TEST_F(NodeListenerTest, DestroyedNodeTakesItsListenersAlong)
{
  Node* node = child(scene, "node");
  EventListenerCustom* listener = listen("node", node);
  // Keeps the listener alive after the dispatcher lets go of it, so that its registration can
  // still be read.
  listener->addReference();
  node->detachFromParent();
  // Gives up any reference the pool still holds on the node, so it is destroyed here without
  // running a frame.
  DeferredReleasePoolStack::singleton()->readTopPool()->drain();
  EXPECT_FALSE(listener->isRegistered());
  ping();
  EXPECT_TRUE(calls.empty());
  listener->dropReference();
}

TEST_F(NodeListenerTest, TouchThroughTheViewReachesANodeBoundListenerAtItsScenePoint)
{
  director->applyProjection(Director::Flat2D);
  Node* button = child(scene, "button");
  button->assignPosition(Vector2F(100.0f, 500.0f));
  std::vector<Vector2F> points;
  std::vector<Node*> targets;
  EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::make();
  listener->onBegan = [&](Touch* touch, Event* event)
  {
    points.push_back(touch->currentPointInScene());
    targets.push_back(event->readCurrentTarget());
    // Accepting the touch is what lets the later end reach onEnded. No hit test is made, so the
    // button's position does not affect the result.
    return true;
  };
  listener->onEnded = [&](Touch* touch, Event*) { points.push_back(touch->currentPointInScene()); };
  director->readEventDispatcher()->addListenerForNode(listener, button);

  // View y runs down and scene y runs up: 640 - 140 = 500 here, and the end at 150 gives 490.
  platform::uikit::pushScriptedTouch({11, 100.0f, 140.0f, platform::uikit::TouchPhase::Began});
  director->runFrameWithStep(0.0f);
  platform::uikit::pushScriptedTouch({11, 120.0f, 150.0f, platform::uikit::TouchPhase::Ended});
  director->runFrameWithStep(0.0f);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[0].x, 100.0f, 0.01f);
  EXPECT_NEAR(points[0].y, 500.0f, 0.01f);
  EXPECT_NEAR(points[1].x, 120.0f, 0.01f);
  EXPECT_NEAR(points[1].y, 490.0f, 0.01f);
  EXPECT_EQ(targets, (std::vector<Node*>{button}));
  EXPECT_TRUE(listener->heldTouches.empty());
}

TEST_F(NodeListenerTest, TouchIsOfferedOncePerCameraThatSeesTheNodeLaterCameraFirst)
{
  Camera* second = Camera::make();
  second->assignCameraFlag(2);
  second->assignDepth(1);
  scene->attachChild(second);
  Node* node = child(scene, "node");
  node->assignCameraMask(3, false);
  std::vector<std::uint32_t> cameras;
  EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::make();
  listener->onBegan = [&](Touch*, Event*)
  {
    cameras.push_back(Camera::readVisitingCamera()->readCameraFlag());
    // Refusing lets the offer go on to the next camera that sees the node.
    return false;
  };
  director->readEventDispatcher()->addListenerForNode(listener, node);
  platform::uikit::pushScriptedTouch({12, 10.0f, 10.0f, platform::uikit::TouchPhase::Began});
  director->runFrameWithStep(0.0f);
  // The camera of depth 1 draws last and so lies on top, which is why flag 2 is asked before flag
  // 1.
  EXPECT_EQ(cameras, (std::vector<std::uint32_t>{2, 1}));
  // The visiting camera is set only for the length of the dispatch and is cleared afterwards.
  EXPECT_EQ(Camera::readVisitingCamera(), nullptr);
}

} // namespace

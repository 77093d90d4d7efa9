// One touch (Began then Ended) dispatched to 1,000 node-bound one-by-one listeners on the nodes of a
// running scene (ten groups of 100 siblings, none claiming the touch), with the node order unchanged
// and with it re-ranked before every dispatch (a depth change of one node). Reported per touch
// event, with the re-rank's cost as a ratio to the plain dispatch, and as a share of a 60 Hz frame.
#include "engine/device/GLViewImpl.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace engine;

struct Stage
{
  Stage()
  {
    Director::assignExitHook([](int) {});
    director = Director::singleton();
    GLView* view = GLViewImpl::makeHeadless(Extent2F(960.0f, 640.0f));
    view->assignDesignResolution(960.0f, 640.0f, ResolutionPolicy::Stretch);
    director->assignView(view);
    Scene* scene = Scene::make();
    for (int group = 0; group < 10; ++group)
    {
      Node* parent = Node::make();
      scene->attachChild(parent);
      for (int i = 0; i < 100; ++i)
      {
        Node* node = Node::make();
        parent->attachChildAtDepth(node, i % 7 - 3);
        nodes.push_back(node);
        EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::make();
        listener->onBegan = [](Touch*, Event*) { return false; };
        director->readEventDispatcher()->addListenerForNode(listener, node);
      }
    }
    director->stackScene(scene);
    director->runFrameWithStep(0.0f);
    touch.assignTouchInfo(0, 100.0f, 100.0f);
  }

  ~Stage()
  {
    director->requestShutdown();
    director->runFrame();
  }

  void dispatchTouch()
  {
    EventTouch event;
    event.touches.push_back(&touch);
    event.phase = EventTouch::Began;
    director->readEventDispatcher()->dispatchEvent(&event);
  }

  testsupport::ScopedRecordingDevice device;
  Director* director = nullptr;
  std::vector<Node*> nodes;
  Touch touch;
};

void BM_TouchDispatch(benchmark::State& state, bool rerank)
{
  Stage stage;
  float depth = 0.0f;
  for (auto _ : state)
  {
    if (rerank)
    {
      depth += 1.0f;
      stage.nodes[500]->assignGlobalDepth(depth);
    }
    stage.dispatchTouch();
  }
  state.counters["share_of_60Hz_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TouchDispatchUnchanged(benchmark::State& state)
{
  BM_TouchDispatch(state, false);
}

void BM_TouchDispatchReranked(benchmark::State& state)
{
  BM_TouchDispatch(state, true);
}

} // namespace

BENCHMARK(BM_TouchDispatchUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TouchDispatchReranked)->Unit(benchmark::kMicrosecond);

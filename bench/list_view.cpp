// A list view scrolled every frame for 600 frames (laid out, visited and drawn to the recording
// device of the test support): 1,000 rows against 20 rows in the same run. The list draws only the
// rows inside its view, so the cost should follow the rows on screen, not the rows in the list.
#include "engine/device/GLViewImpl.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "tests/support/RecordingDevice.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace engine;

void BM_ListViewScroll(benchmark::State& state)
{
  const auto rows = static_cast<int>(state.range(0));
  testsupport::ScopedRecordingDevice device;
  Director::assignExitHook([](int) {});
  Director* director = Director::singleton();
  GLView* view = GLViewImpl::makeHeadless(Extent2F(960.0f, 640.0f));
  view->assignDesignResolution(960.0f, 640.0f, ResolutionPolicy::Stretch);
  director->assignView(view);
  {
    DeferredReleasePool pool("list view bench");
    Scene* scene = Scene::make();
    ui::ListView* list = ui::ListView::make();
    list->assignContentExtent(Extent2F(300.0f, 600.0f));
    for (int i = 0; i < rows; ++i)
    {
      ui::Layout* row = ui::Layout::make();
      row->assignContentExtent(Extent2F(300.0f, 40.0f));
      row->setBackdropFillKind(ui::Layout::BackdropFillKind::Solid);
      list->appendItem(row);
    }
    scene->attachChild(list);
    director->stackScene(scene);
    director->runFrameWithStep(0.0f);
    int frame = 0;
    for (auto _ : state)
    {
      for (int i = 0; i < 600; ++i, ++frame)
      {
        list->snapToPercentVertical(static_cast<float>(frame % 101));
        director->runFrameWithStep(1.0f / 60.0f);
      }
    }
    state.counters["rows"] = rows;
  }
  director->requestShutdown();
  director->runFrame();
}

BENCHMARK(BM_ListViewScroll)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

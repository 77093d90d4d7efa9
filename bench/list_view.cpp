// A list view scrolled every frame for 600 frames (laid out, visited and drawn to the recording
// device of the test support): 1,000 rows against 20 rows in the same run, rows of two kinds.
// Rows that show a text are culled outside the view (labels and sprites test whether they are on
// screen), so their drawing follows the rows on screen; rows with a solid backdrop are colour layers,
// which are not culled, so every one of them is drawn each frame. Every row's transform is visited
// either way.
#include "engine/device/FileUtilsApple.h"
#include "engine/device/GLViewImpl.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "tests/support/RecordingDevice.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace engine;

void BM_ListViewScroll(benchmark::State& state)
{
  const auto rows = static_cast<int>(state.range(0));
  const bool textRows = state.range(1) != 0;
  const std::string font = std::string(TARVEL_BUNDLE_DIR) + "/fonts/DejaVuSans.ttf";
  FileUtilsApple::installShared();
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
      if (textRows)
      {
        ui::Text* text = ui::Text::makeWithText("Row " + std::to_string(i), font, 20.0f);
        text->assignPositionXY(150.0f, 20.0f);
        row->attachChild(text);
      }
      else
      {
        row->setBackdropFillKind(ui::Layout::BackdropFillKind::Solid);
      }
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
    state.counters["text_rows"] = textRows ? 1 : 0;
  }
  director->requestShutdown();
  director->runFrame();
}

// Arguments: rows in the list; 1 for rows that show a text, 0 for rows with a solid backdrop.
BENCHMARK(BM_ListViewScroll)
    ->Args({20, 1})
    ->Args({1000, 1})
    ->Args({20, 0})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace

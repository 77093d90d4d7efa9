// A list view scrolled every frame (laid out, visited and drawn to the recording device of the test
// support): 1,000 rows against 20 rows in the same run, rows of two kinds, the two lists' frames
// interleaved so the machine's load falls on both alike. Rows that show a text and rows with a solid
// backdrop (a colour layer) are both culled outside the view, so the drawing follows the rows on
// screen; every row's transform is still visited. Reported: each list's milliseconds per frame and
// their ratio, against the floor the list should hold (the ratio of the rows on screen: both show the
// same 15 or 16 rows, so 1,000 rows may cost at most kRatioFloor times 20 rows).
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

#include <chrono>

namespace
{

using namespace engine;

// A 1,000-row list may cost at most this many times a 20-row list per frame: the rows on screen are
// the same, what remains is visiting the other rows' transforms.
constexpr double kRatioFloor = 3.0;

ui::ListView* makeList(int rows, bool textRows, const std::string& font)
{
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
  return list;
}

void BM_ListViewScroll(benchmark::State& state)
{
  const bool textRows = state.range(0) != 0;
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
    // Both lists in one scene, one shown at a time: each frame draws one list alone.
    Scene* scene = Scene::make();
    ui::ListView* shortList = makeList(20, textRows, font);
    ui::ListView* longList = makeList(1000, textRows, font);
    scene->attachChild(shortList);
    scene->attachChild(longList);
    using Clock = std::chrono::steady_clock;
    Clock::duration shortTime{};
    Clock::duration longTime{};
    const auto scroll = [&](ui::ListView* list, ui::ListView* other, int frames, Clock::duration& total)
    {
      other->assignVisibility(false);
      list->assignVisibility(true);
      director->runFrameWithStep(0.0f);
      const Clock::time_point start = Clock::now();
      for (int i = 0; i < frames; ++i)
      {
        list->snapToPercentVertical(static_cast<float>(i % 101));
        director->runFrameWithStep(1.0f / 60.0f);
      }
      total += Clock::now() - start;
    };
    director->stackScene(scene);
    constexpr int kFrames = 100;
    int64_t frames = 0;
    for (auto _ : state)
    {
      scroll(shortList, longList, kFrames, shortTime);
      scroll(longList, shortList, kFrames, longTime);
      frames += kFrames;
    }
    const auto millis = [](Clock::duration d)
    { return std::chrono::duration<double, std::milli>(d).count(); };
    const double shortMs = millis(shortTime) / static_cast<double>(frames);
    const double longMs = millis(longTime) / static_cast<double>(frames);
    state.counters["text_rows"] = textRows ? 1 : 0;
    state.counters["rows20_ms_per_frame"] = shortMs;
    state.counters["rows1000_ms_per_frame"] = longMs;
    state.counters["time_ratio_1000_to_20"] = longMs / shortMs;
    state.counters["ratio_floor"] = kRatioFloor;
    state.counters["within_floor"] = longMs / shortMs <= kRatioFloor ? 1 : 0;
  }
  director->requestShutdown();
  director->runFrame();
}

// Argument: 1 for rows that show a text, 0 for rows with a solid backdrop.
BENCHMARK(BM_ListViewScroll)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

// One pass of a relative layout over a chain of references: each child is placed below the one it
// names, and the children come in the reverse of the chain's order (each refers to one attached
// after it), the order that costs a pass-by-pass placement the most. Chains of 100 and 400 children
// in the same run, interleaved so the machine's load falls on both alike. Reported: each pass's
// milliseconds, the cost per child of the long chain against the short one, and the floor that ratio
// should hold (a layout that grows about linearly with its children).
#include "engine/device/FileUtilsApple.h"
#include "engine/device/GLViewImpl.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutParameter.h"
#include "engine/widgets/Widget.h"
#include "tests/support/RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace
{

using namespace engine;

// The long chain's cost per child may be at most this many times the short chain's.
constexpr double kPerChildRatioFloor = 1.5;

ui::Layout* makeChain(Scene* scene, int children)
{
  ui::Layout* layout = ui::Layout::make();
  layout->assignContentExtent(Extent2F(300.0f, static_cast<float>(children) * 12.0f + 10.0f));
  layout->chooseLayoutType(ui::Layout::LayoutType::Relative);
  scene->attachChild(layout);
  for (int i = children - 1; i >= 0; --i)
  {
    ui::Widget* child = ui::Widget::make();
    child->assignIgnoreContentSize(false);
    child->assignContentExtent(Extent2F(20.0f, 10.0f));
    ui::RelativeLayoutParameter* parameter = ui::RelativeLayoutParameter::make();
    parameter->assignRelativeName("w" + std::to_string(i));
    if (i == 0)
    {
      parameter->assignAlign(ui::RelativeLayoutParameter::Align::ParentTopLeft);
    }
    else
    {
      parameter->assignAlign(ui::RelativeLayoutParameter::Align::BelowLeftAligned);
      parameter->assignRelativeToName("w" + std::to_string(i - 1));
    }
    child->storeLayoutParameter(parameter);
    layout->attachChild(child);
  }
  return layout;
}

void BM_RelativeLayoutChain(benchmark::State& state)
{
  FileUtilsApple::installShared();
  testsupport::ScopedRecordingDevice device;
  Director::assignExitHook([](int) {});
  Director* director = Director::singleton();
  GLView* view = GLViewImpl::makeHeadless(Extent2F(960.0f, 640.0f));
  view->assignDesignResolution(960.0f, 640.0f, ResolutionPolicy::Stretch);
  director->assignView(view);
  {
    DeferredReleasePool pool("relative layout bench");
    Scene* scene = Scene::make();
    scene->addReference();
    constexpr int kShort = 100;
    constexpr int kLong = 400;
    ui::Layout* shortChain = makeChain(scene, kShort);
    ui::Layout* longChain = makeChain(scene, kLong);
    using Clock = std::chrono::steady_clock;
    Clock::duration shortTime{};
    Clock::duration longTime{};
    for (auto _ : state)
    {
      Clock::time_point start = Clock::now();
      shortChain->forceLayout();
      shortTime += Clock::now() - start;
      start = Clock::now();
      longChain->forceLayout();
      longTime += Clock::now() - start;
    }
    const auto millis = [&](Clock::duration d) {
      return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(state.iterations());
    };
    const double shortMs = millis(shortTime);
    const double longMs = millis(longTime);
    const double perChildRatio = (longMs / kLong) / (shortMs / kShort);
    state.counters["children100_ms"] = shortMs;
    state.counters["children400_ms"] = longMs;
    state.counters["per_child_ratio_400_to_100"] = perChildRatio;
    state.counters["ratio_floor"] = kPerChildRatioFloor;
    state.counters["within_floor"] = perChildRatio <= kPerChildRatioFloor ? 1 : 0;
    scene->dropReference();
  }
  director->requestShutdown();
  director->runFrame();
}

BENCHMARK(BM_RelativeLayoutChain)->Unit(benchmark::kMillisecond);

} // namespace

// Reading an armature XML document whose bones all hang under one parent with many key frames,
// through the engine's reader, against tinyxml2 parsing the same text alone, alternately in the same
// run. Each child frame is placed against a parent frame: the ratio counter stays flat as the
// document grows only while that look-up does not walk the parent's whole list per child.
//
// Then reading and building an armature of one parent bone with tens of thousands of children (1 MB
// and 2 MB of text), bones alone and with key frames whose durations go back in time or last
// nothing, against tinyxml2 parsing the same text: the ratio stays flat from 1 MB to 2 MB only while
// attaching a child and looking up a parent frame cost the same however many came before.
#include "engine/device/FileUtilsApple.h"
#include "engine/device/GLViewImpl.h"
#include "engine/editor/armature/Armature.h"
#include "engine/editor/armature/ArmatureDataManager.h"
#include "engine/editor/armature/DataReaderHelper.h"
#include "engine/foundation/LoadBudget.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/memory/Ref.h"
#include "tests/support/RecordingDevice.h"

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace
{

// "crowd": a root bone with the given number of one-frame key frames and as many children, each with
// a frame at 0 and one at the root's last frame.
std::string crowdDocument(int count)
{
  std::string bones = "<b name=\"root\"/>";
  std::string movements = "<b name=\"root\">";
  for (int i = 0; i < count; ++i)
    movements += "<f x=\"" + std::to_string(i) + "\" dr=\"1\"/>";
  movements += "</b>";
  for (int i = 0; i < count; ++i)
  {
    const std::string name = "c" + std::to_string(i);
    bones += "<b name=\"" + name + "\" parent=\"root\"/>";
    movements += "<b name=\"" + name + "\"><f x=\"1000\" dr=\"" + std::to_string(count - 1) +
                 "\"/><f x=\"1000\" dr=\"1\"/></b>";
  }
  return "<s><armatures><armature name=\"crowd\">" + bones +
         "</armature></armatures><animations><animation name=\"crowd\"><mov name=\"m\">" + movements +
         "</mov></animation></animations></s>";
}

void BM_ArmatureXmlCrowd(benchmark::State& state)
{
  const std::string text = crowdDocument(static_cast<int>(state.range(0)));
  editor::ArmatureDataManager* manager = editor::ArmatureDataManager::singleton();
  double engineSeconds = 0.0;
  double parseSeconds = 0.0;
  for (auto _ : state)
  {
    const auto start = std::chrono::steady_clock::now();
    editor::ReadContext context;
    context.fileName = "bench/crowd.xml";
    editor::DataReaderHelper::readXmlText(text, context);
    const auto read = std::chrono::steady_clock::now();
    tinyxml2::XMLDocument document;
    benchmark::DoNotOptimize(document.Parse(text.data(), text.size()));
    const auto parsed = std::chrono::steady_clock::now();
    engineSeconds += std::chrono::duration<double>(read - start).count();
    parseSeconds += std::chrono::duration<double>(parsed - read).count();
    state.PauseTiming();
    manager->prepare();
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["engine_ms"] = 1000.0 * engineSeconds / static_cast<double>(state.iterations());
  state.counters["ratio_to_parse"] = parseSeconds > 0.0 ? engineSeconds / parseSeconds : 0.0;
}
BENCHMARK(BM_ArmatureXmlCrowd)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// "wide": a root bone with children added until the text holds the given bytes. With frames, the
// root's first frame goes back in time and every tenth lasts nothing, and each child has a frame at
// 0, one at a time the root's spans hold and one past them all.
std::string wideDocument(std::size_t bytes, bool withFrames)
{
  std::string bones = "<b name=\"root\"/>";
  std::string childMovements;
  std::string rootFrames;
  int children = 0;
  int rootCount = 0;
  const auto size = [&] { return bones.size() + childMovements.size() + rootFrames.size() + 200; };
  while (size() < bytes)
  {
    const std::string name = "c" + std::to_string(children);
    bones += "<b name=\"" + name + "\" parent=\"root\"/>";
    if (withFrames)
    {
      childMovements += "<b name=\"" + name + "\"><f x=\"5\" dr=\"" + std::to_string(children % 500 + 1) +
                        "\"/><f x=\"6\" dr=\"100000\"/><f x=\"7\" dr=\"1\"/></b>";
      // One root frame for every two children.
      if (children % 2 == 0)
      {
        const int duration = rootCount == 0 ? -3 : rootCount % 10 == 0 ? 0 : 1;
        rootFrames += "<f x=\"" + std::to_string(rootCount) + "\" dr=\"" + std::to_string(duration) + "\"/>";
        ++rootCount;
      }
    }
    ++children;
  }
  std::string text = "<s><armatures><armature name=\"wide\">" + bones + "</armature></armatures>";
  if (withFrames)
    text += "<animations><animation name=\"wide\"><mov name=\"m\"><b name=\"root\">" + rootFrames + "</b>" +
            childMovements + "</mov></animation></animations>";
  return text + "</s>";
}

// A Director on the recording device, as the armature tests have: bones start their tweens on it.
void ensureDirector()
{
  static testsupport::ScopedRecordingDevice* device = nullptr;
  if (device != nullptr)
    return;
  engine::FileUtilsApple::installShared();
  device = new testsupport::ScopedRecordingDevice();
  engine::Director::assignExitHook([](int) {});
  engine::GLView* view = engine::GLViewImpl::makeHeadless(engine::Extent2F(960.0f, 640.0f));
  engine::Director::singleton()->assignView(view);
}

void BM_ArmatureWideParentBuild(benchmark::State& state)
{
  ensureDirector();
  const bool withFrames = state.range(1) != 0;
  const std::string text = wideDocument(static_cast<std::size_t>(state.range(0)) << 10, withFrames);
  editor::ArmatureDataManager* manager = editor::ArmatureDataManager::singleton();
  // Limits that admit the whole armature: what is measured is the building, not a refusal.
  engine::LoadLimits limits;
  limits.nodes = std::size_t{1} << 24;
  limits.elements = std::size_t{1} << 26;
  double engineSeconds = 0.0;
  double parseSeconds = 0.0;
  std::size_t bones = 0;
  for (auto _ : state)
  {
    engine::DeferredReleasePool pool("wide armature bench");
    const auto start = std::chrono::steady_clock::now();
    {
      engine::LoadScope load(limits);
      editor::ReadContext context;
      context.fileName = "bench/wide.xml";
      editor::DataReaderHelper::readXmlText(text, context);
      editor::Armature* armature = editor::Armature::make();
      armature->prepareWithName("wide");
      bones = armature->readBoneDictionary().size();
    }
    const auto built = std::chrono::steady_clock::now();
    tinyxml2::XMLDocument document;
    benchmark::DoNotOptimize(document.Parse(text.data(), text.size()));
    const auto parsed = std::chrono::steady_clock::now();
    engineSeconds += std::chrono::duration<double>(built - start).count();
    parseSeconds += std::chrono::duration<double>(parsed - built).count();
    state.PauseTiming();
    pool.drain();
    manager->prepare();
    state.ResumeTiming();
  }
  state.counters["kilobytes"] = static_cast<double>(text.size()) / 1024.0;
  state.counters["bones"] = static_cast<double>(bones);
  state.counters["engine_ms"] = 1000.0 * engineSeconds / static_cast<double>(state.iterations());
  state.counters["ratio_to_parse"] = parseSeconds > 0.0 ? engineSeconds / parseSeconds : 0.0;
}
// Kilobytes of text, and bones alone (0) or with odd key frames (1); 961 KB is the size of the
// one-parent file that took seconds to build.
BENCHMARK(BM_ArmatureWideParentBuild)
    ->Args({961, 0})
    ->Args({1024, 0})
    ->Args({2048, 0})
    ->Args({1024, 1})
    ->Args({2048, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

// Reading an armature XML document whose bones all hang under one parent with many key frames,
// through the engine's reader, against tinyxml2 parsing the same text alone, alternately in the same
// run. Each child frame is placed against a parent frame: the ratio counter stays flat as the
// document grows only while that look-up does not walk the parent's whole list per child.
#include "engine/editor/armature/ArmatureDataManager.h"
#include "engine/editor/armature/DataReaderHelper.h"

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <chrono>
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

} // namespace

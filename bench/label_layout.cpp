// 200 TrueType labels of 40 characters laid out and drawn (to the recording device of the test
// support) every frame: frames where every label's text changes against frames where none does, in
// the same run. The difference is the layout: decoding, kerning, line breaking and quad writing.
#include "engine/device/FileUtilsApple.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/text/FontAtlasRegistry.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/Label.h"
#include "tests/support/RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{

using namespace engine;

constexpr int labelCount = 200;
constexpr int letterCount = 40;

// A 40-character line that differs from frame to frame and from label to label.
std::string benchText(int label, int frame)
{
  static const char words[][8] = {"North", "ridge", "held", "by", "the", "third", "company", "at", "dawn"};
  std::string text;
  int i = label * 7 + frame * 3;
  while (text.size() < letterCount)
  {
    text += words[i++ % 9];
    text += ' ';
  }
  text.resize(letterCount);
  return text;
}

void BM_LabelLayout(benchmark::State& state)
{
  testsupport::ScopedRecordingDevice device;
  FileUtilsApple::installShared();
  Director* director = Director::singleton();
  Renderer renderer;
  renderer.prepareDevice();
  Matrix4F projection;
  Matrix4F::buildOrthoProjection(0, 1280, 0, 720, -1, 1, projection);
  director->replaceTopMatrix(Director::Projection, projection);
  {
    DeferredReleasePool pool("label layout");
    TrueTypeConfig config;
    config.fontFilePath = std::string(TARVEL_BUNDLE_DIR) + "/fonts/DejaVuSans.ttf";
    config.fontSize = 16;
    std::vector<Label*> labels;
    for (int i = 0; i < labelCount; ++i)
    {
      Label* label = Label::makeEmpty();
      label->assignTrueTypeConfig(config);
      label->applyDimensions(200, 0);
      label->assignPosition(Vector2F(static_cast<float>(i % 6) * 210, static_cast<float>(i / 6) * 20));
      label->assignText(benchText(i, 0));
      label->addReference();
      labels.push_back(label);
    }
    const auto drawAll = [&]
    {
      for (Label* label : labels)
        label->traverse(&renderer, Matrix4F(), Node::kTransformChanged);
      renderer.drawQueuedCommands();
      device.log().clear();
    };
    // Every glyph the texts use is in the atlas before timing starts.
    for (int frame = 0; frame < 9; ++frame)
    {
      for (int i = 0; i < labelCount; ++i)
        labels[static_cast<std::size_t>(i)]->assignText(benchText(i, frame));
      drawAll();
    }

    double changingSeconds = 0.0;
    double unchangedSeconds = 0.0;
    int frame = 0;
    for (auto _ : state)
    {
      ++frame;
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < labelCount; ++i)
        labels[static_cast<std::size_t>(i)]->assignText(benchText(i, frame));
      drawAll();
      const auto middle = std::chrono::steady_clock::now();
      drawAll();
      const auto end = std::chrono::steady_clock::now();
      changingSeconds += std::chrono::duration<double>(middle - start).count();
      unchangedSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["changing_ms"] = 1000.0 * changingSeconds / frames;
    state.counters["unchanged_ms"] = 1000.0 * unchangedSeconds / frames;
    state.counters["ratio"] = changingSeconds / unchangedSeconds;
    for (Label* label : labels)
      label->dropReference();
  }
  FontAtlasRegistry::purgeAll();
  FontFreeType::shutdownLibrary();
}

} // namespace

BENCHMARK(BM_LabelLayout)->Unit(benchmark::kMillisecond)->Iterations(200);

// 10,000 sprite quads of one material submitted through the renderer to the recording device every
// frame, 10% of them moved each frame: the time of one frame and the draw calls it issues. The
// baseline is the least work any frame must do: transforming the same 40,000 vertices into a
// staging array, run first; the renderer's "vs_transform_only" is its frame time over the baseline's.
// Nothing is rasterised here (the recording device only records the commands): the drawn frame of the
// same quads on the GL device is bench/gl_sprites.cpp. A 60 Hz frame budget is 16.7 ms.
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "tests/support/RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace
{

using namespace engine;
namespace be = engine::backend;

constexpr int spriteCount = 10000;
constexpr int changedPerFrame = spriteCount / 10;
double baselineSecondsPerFrame = 0.0;

ColourTexQuad quadAt(float x, float y)
{
  ColourTexQuad quad;
  quad.topLeft = {x, y + 16, 0, 255, 255, 255, 255, 0, 0};
  quad.bottomLeft = {x, y, 0, 255, 255, 255, 255, 0, 1};
  quad.topRight = {x + 16, y + 16, 0, 255, 255, 255, 255, 1, 0};
  quad.bottomRight = {x + 16, y, 0, 255, 255, 255, 255, 1, 1};
  return quad;
}

struct SpriteField
{
  SpriteField() : quads(spriteCount), transforms(spriteCount), commands(spriteCount), random(7)
  {
    renderer.prepareDevice();
    auto* program = new testsupport::RecordingProgram("v", "f");
    program->assignProgramType(be::ProgramType::PositionTextureColour);
    state = new be::ProgramState(program);
    program->dropReference();
    texture = new Texture2D;
    for (int i = 0; i < spriteCount; ++i)
    {
      quads[i] = quadAt(0, 0);
      Matrix4F::buildTranslation(float(i % 100) * 16, float(i / 100) * 16, 0, transforms[i]);
      commands[i].pipelineSetup.programState = state;
    }
  }
  ~SpriteField()
  {
    texture->dropReference();
    state->dropReference();
  }

  // Moves a tenth of the sprites, then every sprite refills and submits its command, as nodes do.
  void frame()
  {
    std::uniform_int_distribution<int> pick(0, spriteCount - 1);
    for (int n = 0; n < changedPerFrame; ++n)
    {
      const int i = pick(random);
      transforms[i].m[12] += 1.0f;
      quads[i].topLeft.r = static_cast<std::uint8_t>(n);
    }
    renderer.openFrame();
    for (int i = 0; i < spriteCount; ++i)
    {
      commands[i].prepareQuads(0, texture, blend, &quads[i], 1, transforms[i], 0);
      renderer.submitCommand(&commands[i]);
    }
    renderer.drawQueuedCommands();
    renderer.closeFrame();
    device.log().clear();
  }

  // Installed first and uninstalled last: the renderer's objects come from it.
  testsupport::ScopedRecordingDevice device;
  Renderer renderer;
  be::ProgramState* state = nullptr;
  Texture2D* texture = nullptr;
  BlendFactors blend{be::BlendFactor::One, be::BlendFactor::OneMinusSourceAlpha};
  std::vector<ColourTexQuad> quads;
  std::vector<Matrix4F> transforms;
  std::vector<QuadCommand> commands;
  std::mt19937 random;
};

void BM_RendererSpriteFrame(benchmark::State& state)
{
  auto field = std::make_unique<SpriteField>();
  field->frame();
  std::uint64_t frames = 0;
  std::uint64_t draws = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    field->renderer.drawnBatches = 0;
    field->frame();
    draws += field->renderer.drawnBatches;
    ++frames;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (baselineSecondsPerFrame > 0)
    state.counters["vs_transform_only"] = seconds / double(frames) / baselineSecondsPerFrame;
  state.counters["draw_calls_per_frame"] = double(draws) / double(frames);
  state.counters["quads_per_frame"] = spriteCount;
}

// The baseline: the same vertices transformed into a staging array, nothing else.
void BM_BaselineTransformOnly(benchmark::State& state)
{
  std::vector<ColourTexQuad> quads(spriteCount, quadAt(0, 0));
  std::vector<Matrix4F> transforms(spriteCount);
  std::vector<ColourTexVertex> staging(4 * spriteCount);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    for (int i = 0; i < spriteCount; ++i)
    {
      const ColourTexVertex* in = &quads[i].topLeft;
      for (int v = 0; v < 4; ++v)
      {
        ColourTexVertex out = in[v];
        Vector3F world;
        transforms[i].transformXYZW(out.x, out.y, out.z, 1.0f, world);
        out.x = world.x;
        out.y = world.y;
        out.z = world.z;
        staging[4 * i + v] = out;
      }
    }
    benchmark::DoNotOptimize(staging.data());
    benchmark::ClobberMemory();
  }
  baselineSecondsPerFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                            double(state.iterations());
}

// Registered in this order: the baseline runs first.
BENCHMARK(BM_BaselineTransformOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RendererSpriteFrame)->Unit(benchmark::kMillisecond);

} // namespace

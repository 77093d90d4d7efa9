// A full 2D particle system stepped and drawn through the renderer to the recording device, one
// frame per iteration over 600 frames: 5,000 particles against 500 in the same run. The cost of a
// frame should grow linearly with the particles, so the ratio of the two times should be near 10.
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "tests/support/RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{

using namespace engine;
namespace be = engine::backend;

struct Fountain
{
  explicit Fountain(std::int32_t total)
  {
    renderer.prepareDevice();
    std::vector<unsigned char> texels(8 * 8 * 4, 255);
    texture = new Texture2D;
    texture->prepareFromData(texels.data(), static_cast<std::int32_t>(texels.size()),
                             be::PixelFormat::RGBA8888, be::PixelFormat::RGBA8888, 8, 8, {}, false);
    system = new ParticleSystemQuad;
    system->prepareWithTotalParticles(total);
    system->assignSeedSource([seed = 1u]() mutable { return seed++; });
    system->assignTexture(texture);
    system->assignDuration(-1);
    system->assignLife(2.0f);
    system->assignLifeVariance(0.5f);
    system->assignEmissionRate(static_cast<float>(total) / 2.0f);
    system->assignSpeed(40.0f);
    system->assignSpeedVariance(10.0f);
    system->assignAngle(90.0f);
    system->assignAngleVariance(30.0f);
    system->assignGravity(Vector2F(0.0f, -10.0f));
    system->assignStartSize(8.0f);
    system->assignEndSize(2.0f);
    system->assignStartSpinVariance(90.0f);
    system->assignStartColour(Color4F(1, 0.6f, 0.1f, 1));
    system->assignEndColour(Color4F(0.9f, 0.1f, 0, 0));
    // Fill up before measuring.
    for (int i = 0; i < 180; ++i)
      system->stepFrame(1.0f / 60.0f);
  }
  ~Fountain()
  {
    system->dropReference();
    texture->dropReference();
  }

  void frame()
  {
    system->stepFrame(1.0f / 60.0f);
    renderer.openFrame();
    system->emitDrawCommands(&renderer, Matrix4F(), 0);
    renderer.drawQueuedCommands();
    renderer.closeFrame();
    device.log().clear();
  }

  testsupport::ScopedRecordingDevice device;
  Renderer renderer;
  Texture2D* texture = nullptr;
  ParticleSystemQuad* system = nullptr;
};

void BM_ParticleFrame(benchmark::State& state)
{
  auto fountain = std::make_unique<Fountain>(static_cast<std::int32_t>(state.range(0)));
  std::int64_t living = 0;
  for (auto _ : state)
  {
    fountain->frame();
    living += fountain->system->readParticleCount();
  }
  state.counters["living_particles"] = static_cast<double>(living) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ParticleFrame)->Arg(500)->Arg(5000)->Iterations(600)->Unit(benchmark::kMicrosecond);

} // namespace

// A full 2D particle system stepped and drawn through the renderer to the recording device, one
// frame per iteration over 600 frames: 5,000 particles against 500 in the same run. The cost of a
// frame should grow linearly with the particles, so the ratio of the two times should be near 10.
// A script technique of 5,000 and of 500 particles is stepped the same way without a renderer, so
// its frames measure emission, the particle pass and motion alone; bench/particle_drawing.cpp draws
// such a technique's billboards on the GL device against a plain GL loop.
#include "engine/particles/PSEmitter.h"
#include "engine/particles/PSParticleSystem3D.h"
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

// Emits rate particles a second, carrying the fraction, each with a life of two seconds and a
// direction that turns a little with every particle.
class FountainEmitter : public PSEmitter
{
public:
  explicit FountainEmitter(float particlesPerSecond) : rate(particlesPerSecond) {}
  std::uint16_t countParticlesToEmit(float dt) override
  {
    carried += rate * dt;
    const auto count = static_cast<std::uint16_t>(carried);
    carried -= static_cast<float>(count);
    return count;
  }
  void setUpEmittedParticle(PSParticle3D* particle) override
  {
    PSEmitter::setUpEmittedParticle(particle);
    turn = turn * 1664525u + 1013904223u;
    const float side = static_cast<float>(turn >> 8) / 16777216.0f - 0.5f;
    particle->velocity = Vector3F(side * 20.0f, 40.0f, side * 10.0f);
    particle->emissionSpeed = 40.0f;
    particle->emissionVelocityLength = 40.0f;
    particle->lifeSpan = 2.0f;
    particle->lifeLeft = 2.0f;
  }
  PSEmitter* clone() override { return nullptr; }

private:
  float rate;
  float carried = 0.0f;
  std::uint32_t turn = 1;
};

struct ScriptFountain
{
  explicit ScriptFountain(std::uint32_t total)
  {
    technique = new PSParticleSystem3D;
    technique->assignParticleQuota(total);
    auto* emitter = new FountainEmitter(static_cast<float>(total) / 2.0f);
    technique->attachEmitter(emitter);
    emitter->dropReference();
    technique->startSystem();
    for (int i = 0; i < 180; ++i)
      technique->stepFrame(1.0f / 60.0f);
  }
  ~ScriptFountain() { technique->dropReference(); }

  testsupport::ScopedRecordingDevice device;
  PSParticleSystem3D* technique = nullptr;
};

void BM_ScriptParticleStep(benchmark::State& state)
{
  auto fountain = std::make_unique<ScriptFountain>(static_cast<std::uint32_t>(state.range(0)));
  std::int64_t living = 0;
  for (auto _ : state)
  {
    fountain->technique->stepFrame(1.0f / 60.0f);
    living += fountain->technique->countLiveParticles();
  }
  state.counters["living_particles"] = static_cast<double>(living) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScriptParticleStep)->Arg(500)->Arg(5000)->Iterations(600)->Unit(benchmark::kMicrosecond);

} // namespace

// Listeners of a technique hear every emitted and every expired particle, in the order they were
// attached.
#include "engine/particles/PSListener.h"
#include "engine/particles/PSEmitter.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/runtime/memory/Ref.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace
{

using engine::PSParticle3D;
using engine::PSParticleSystem3D;

// Emits a fixed number of particles on its first update, each living for 0.25 s.
class BurstEmitter : public engine::PSEmitter
{
public:
  // Hands out the whole pending count once and clears it, so the first call gives 3 and later
  // calls give 0. Without the reset, new particles would appear on each update and the expected
  // call list would never end.
  std::uint16_t countParticlesToEmit(float) override
  {
    const std::uint16_t count = pending;
    pending = 0;
    return count;
  }
  void setUpEmittedParticle(PSParticle3D* particle) override
  {
    // The base set-up runs first so that the fixed life written after it is what stands.
    PSEmitter::setUpEmittedParticle(particle);
    particle->lifeLeft = 0.25f;
    particle->lifeSpan = 0.25f;
  }
  PSEmitter* clone() override
  {
    auto* copy = new (std::nothrow) BurstEmitter();
    // The copy starts with its own pending count of 3, whatever this emitter has already given
    // out.
    if (copy != nullptr)
      copy->deferRelease();
    return copy;
  }
  std::uint16_t pending = 3;
};

class RecordingListener : public engine::PSListener
{
public:
  // The call list is held by reference, so several listeners write into one log and their relative
  // order can be compared. The list must outlive the listener.
  RecordingListener(std::string name, std::vector<std::string>& calls) : name(std::move(name)), calls(calls)
  {
  }
  void onParticleEmitted(PSParticleSystem3D* technique, PSParticle3D* particle) override
  {
    record("emitted", technique, particle);
  }
  void onParticleExpired(PSParticleSystem3D* technique, PSParticle3D* particle) override
  {
    record("expired", technique, particle);
  }

  PSParticleSystem3D* expectedTechnique = nullptr;
  std::vector<PSParticle3D*> particles;

private:
  void record(const char* what, PSParticleSystem3D* technique, PSParticle3D* particle)
  {
    EXPECT_EQ(technique, expectedTechnique);
    // Particles are numbered by first appearance, as pointers differ from run to run. The third
    // one emitted gets 2, and its expiry finds the same pointer and logs 2 again; a particle not
    // seen before would get 3.
    std::size_t index = 0;
    while (index < particles.size() && particles[index] != particle)
      ++index;
    if (index == particles.size())
      particles.push_back(particle);
    calls.push_back(name + " " + what + " " + std::to_string(index));
  }

  std::string name;
  std::vector<std::string>& calls;
};

class PSListenerCalls : public ::testing::Test
{
protected:
  void SetUp() override
  {
    technique = PSParticleSystem3D::make();
    technique->addReference();
    auto* emitter = new BurstEmitter();
    emitter->deferRelease();
    technique->attachEmitter(emitter);
  }
  void TearDown() override { technique->dropReference(); }

  // Runs the technique until its particles are gone.
  void run()
  {
    technique->startSystem();
    // Ten steps of 0.1 s cover a full second, well past the 0.25 s each particle lives.
    for (int frame = 0; frame < 10; ++frame)
      technique->advance(0.1f);
  }

  engine::DeferredReleasePool pool{"listener test"};
  PSParticleSystem3D* technique = nullptr;
  std::vector<std::string> calls;
};

TEST_F(PSListenerCalls, EachListenerHearsEveryParticleInAttachOrder)
{
  RecordingListener first("A", calls);
  RecordingListener second("B", calls);
  first.expectedTechnique = technique;
  second.expectedTechnique = technique;
  technique->attachListener(&second);
  technique->attachListener(&first);
  // Attaching the same listener again must neither move it nor make it hear twice: B stays ahead
  // of A and logs once per event.
  technique->attachListener(&second);

  run();

  const std::vector<std::string> expected = {
      "B emitted 0", "A emitted 0", "B emitted 1", "A emitted 1", "B emitted 2", "A emitted 2",
      "B expired 0", "A expired 0", "B expired 1", "A expired 1", "B expired 2", "A expired 2",
  };
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(first.particles, second.particles) << "both hear of the same particles";
}

TEST_F(PSListenerCalls, ADetachedListenerHearsNothing)
{
  RecordingListener listener("A", calls);
  listener.expectedTechnique = technique;
  technique->attachListener(&listener);
  // The technique still emits its three particles in the run, so an empty log can only come from
  // the detach.
  technique->detachListener(&listener);
  run();
  EXPECT_TRUE(calls.empty());
}

} // namespace

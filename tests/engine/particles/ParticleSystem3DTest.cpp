// The 3D particle bases: the store's walk while particles retire, the base system's run states,
// and how a system holds its affectors and renderer.
#include "engine/particles/ParticleSystem3D.h"
#include "engine/runtime/Scheduler.h"

#include "tests/engine/particles/ParticleDirectorFixture.h"
#include "tests/support/Held.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace particles3dbase_test
{

using engine::Particle3D;
using engine::ParticleStore;
using engine::ParticleSystem3D;

// A store of n particles told apart by their x position, all made live.
class NumberedStore
{
public:
  // Adds the particles as spares in number order, then makes each live from the front of the spare
  // list. The live list thus reads 0 to n-1 and the spare list is empty, which the tests below
  // rely on.
  explicit NumberedStore(int n)
  {
    for (int i = 0; i < n; ++i)
    {
      auto* particle = new Particle3D();
      particle->position.x = static_cast<float>(i);
      store.addSpare(particle);
    }
    for (int i = 0; i < n; ++i)
    {
      store.activateFirstSpare();
    }
  }
  // The particles were created with plain new and handed to the store, so they are destroyed
  // through it, whichever of its lists they ended in.
  ~NumberedStore() { store.destroyAll(); }

  // Turns a list back into the numbers stored in position.x, keeping the list order, so a test can
  // compare order and content at once. Small whole numbers survive the trip through float exactly.
  static std::vector<int> numbersOf(const ParticleStore::ParticleList& list)
  {
    std::vector<int> numbers;
    for (const Particle3D* particle : list)
    {
      numbers.push_back(static_cast<int>(particle->position.x));
    }
    return numbers;
  }

  ParticleStore store;
};

TEST(ParticleStore, TheWalkReachesEverySuccessorOfARetiredParticle)
{
  // Each case retires the particles with these numbers during one walk over 0..4.
  struct Case
  {
    std::vector<int> retired;
    std::vector<int> live;
  };
  // Covers the first, the last and a middle particle, neighbours, all of them, and alternating
  // ones. Retiring neighbours is the hard case, since the second is retired right after the cursor
  // has moved off a removed entry.
  const Case cases[] = {
      {{0}, {1, 2, 3, 4}}, {{4}, {0, 1, 2, 3}},   {{2}, {0, 1, 3, 4}},
      {{0, 1}, {2, 3, 4}}, {{0, 1, 2, 3, 4}, {}}, {{1, 3}, {0, 2, 4}},
  };
  for (const Case& c : cases)
  {
    NumberedStore numbered(5);
    ParticleStore& store = numbered.store;
    std::vector<int> visited;
    // The walk ends when cursorParticle gives null. advanceCursor also runs after a retire, so
    // retire must leave the cursor where the next advance lands on the direct successor: after
    // retiring 1, the next number visited is 2, neither skipped nor seen twice.
    for (store.startWalk(); Particle3D* particle = store.cursorParticle(); store.advanceCursor())
    {
      const int number = static_cast<int>(particle->position.x);
      visited.push_back(number);
      if (std::find(c.retired.begin(), c.retired.end(), number) != c.retired.end())
      {
        // Takes no argument: it retires the particle under the cursor, so it has to be called
        // before the cursor moves on.
        store.retire();
      }
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(NumberedStore::numbersOf(store.readLive()), c.live);
    // The spare list was empty at the start and retired particles join it at the end, so it lists
    // them in the order they were retired.
    EXPECT_EQ(NumberedStore::numbersOf(store.readSpare()), c.retired);
  }
}

TEST(ParticleStore, RetireAllKeepsTheLiveOrderAfterTheSpareParticles)
{
  NumberedStore numbered(4);
  ParticleStore& store = numbered.store;
  // 0 goes back first, then is emitted again at the end: live 1, 2, 3, 0.
  store.startWalk();
  store.retire();
  store.activateFirstSpare();
  ASSERT_EQ(NumberedStore::numbersOf(store.readLive()), (std::vector<int>{1, 2, 3, 0}));
  store.retireAll();
  EXPECT_EQ(store.liveCount(), 0u);
  EXPECT_EQ(NumberedStore::numbersOf(store.readSpare()), (std::vector<int>{1, 2, 3, 0}));
  // Emission takes the first spare particle.
  EXPECT_EQ(static_cast<int>(store.activateFirstSpare()->position.x), 1);
}

TEST(ParticleStore, AnEmptySpareListEmitsNothing)
{
  // The constructor has already made both particles live, so there is no spare left to take.
  NumberedStore numbered(2);
  EXPECT_EQ(numbered.store.activateFirstSpare(), nullptr);
  EXPECT_EQ(numbered.store.liveCount(), 2u);
}

// Counts the draw calls that reach the renderer and draws nothing, so a null engine renderer is
// enough for these tests.
class CountingRender : public engine::Particle3DRender
{
public:
  void drawParticles(engine::Renderer*, const engine::Matrix4F&, ParticleSystem3D*) override { ++draws; }
  int draws = 0;
};

// Adds dt once for each visited particle, so the sum shows both the number of visits and the step
// length: three particles at 0.5 s give 1.5.
class CountingAffector : public engine::Particle3DAffector
{
public:
  void visitParticle(Particle3D* particle, float dt) override
  {
    (void)particle;
    visitedTime += dt;
  }
  float visitedTime = 0.0f;
};

using ParticleSystem3DBase = particletest::ParticleDirectorFixture;

TEST_F(ParticleSystem3DBase, RunStatesChangeOnlyFromTheirSourceStates)
{
  using State = ParticleSystem3D::State;
  testsupport::Held<ParticleSystem3D> system;
  testsupport::Held<CountingRender> render;
  system->assignRenderer(render);
  // (operation, state before, state after, renderer still rendering)
  struct Step
  {
    const char* operation;
    State after;
    bool rendering;
  };
  // The steps run in sequence on one system, so each starts in the state the row before it left.
  // Stopping an already stopped system leaves the renderer's flag alone (third entry), while
  // stopping a running one clears it (tenth), and only the next start sets it again. Pausing does
  // not touch the flag.
  const Step steps[] = {
      {"pause", State::Stopped, true}, {"resume", State::Stopped, true}, {"stop", State::Stopped, true},
      {"start", State::Running, true}, {"resume", State::Running, true}, {"start", State::Running, true},
      {"pause", State::Paused, true},  {"pause", State::Paused, true},   {"resume", State::Running, true},
      {"stop", State::Stopped, false}, {"pause", State::Stopped, false}, {"start", State::Running, true},
  };
  for (const Step& step : steps)
  {
    const std::string operation = step.operation;
    if (operation == "start")
      system->startSystem();
    else if (operation == "stop")
      system->stopSystem();
    else if (operation == "pause")
      system->pauseSystem();
    else
      system->resumeSystem();
    EXPECT_EQ(system->readRunState(), step.after) << operation;
    EXPECT_EQ(render->isRendering, step.rendering) << operation;
  }
  // Running, the per-frame update is on; stopping turns it off.
  EXPECT_TRUE(director->readScheduler()->hasFrameCallback(system.get()));
  system->stopSystem();
  EXPECT_FALSE(director->readScheduler()->hasFrameCallback(system.get()));
}

TEST_F(ParticleSystem3DBase, PartsAreHeldOnceAndPointBackToTheSystem)
{
  testsupport::Held<ParticleSystem3D> system;
  testsupport::Held<CountingAffector> affector;
  // Attaching the same affector twice must add one entry and one reference, and attaching null
  // must add nothing. A second reference would keep the affector alive after it is detached.
  system->attachAffector(affector);
  system->attachAffector(affector);
  system->attachAffector(nullptr);
  EXPECT_EQ(system->readAffectors().size(), 1u);
  // One reference belongs to the Held in this test and one to the system.
  EXPECT_EQ(affector->readReferenceCount(), 2u);
  EXPECT_EQ(affector->owner, system.get());

  testsupport::Held<CountingRender> first;
  testsupport::Held<CountingRender> second;
  system->assignRenderer(first);
  // Assigning the renderer already in place must leave its count at 2.
  system->assignRenderer(first);
  EXPECT_EQ(first->readReferenceCount(), 2u);
  // Replacing a renderer gives back the reference to the old one, so first is left with the test's
  // own.
  system->assignRenderer(second);
  EXPECT_EQ(first->readReferenceCount(), 1u);
  EXPECT_EQ(second->readReferenceCount(), 2u);
  EXPECT_EQ(second->owner, system.get());
  system->assignRenderer(nullptr);
  EXPECT_EQ(second->readReferenceCount(), 1u);
  EXPECT_EQ(system->readRenderer(), nullptr);

  // The affector is still attached from above, so this adds nothing, and a single
  // detachAllAffectors brings its count back to 1.
  system->attachAffector(affector);
  system->detachAllAffectors();
  EXPECT_EQ(affector->readReferenceCount(), 1u);
}

TEST_F(ParticleSystem3DBase, ARendererReportsDepthTestOnUntilItIsAssigned)
{
  using Overrides = engine::RenderState::PipelineOverrides;
  testsupport::Held<CountingRender> render;
  // A reference, not a copy, so the checks after the assign calls below see the changed values.
  const Overrides& overrides = render->pipelineOverrides;
  EXPECT_TRUE(render->readDepthTest());
  EXPECT_FALSE(render->readDepthWrite());
  // Until assignDepthTest is called, the reported depth test and the pipeline value disagree:
  // readDepthTest says true while the override holds false. Changing either default alone changes
  // what is drawn or what is reported.
  EXPECT_FALSE(overrides.depthTest);
  EXPECT_FALSE(overrides.depthWrite);
  EXPECT_FALSE(overrides.cullingEnabled);
  EXPECT_TRUE(overrides.blending);
  // An override takes effect only for the fields named in these bits, so a value set without its
  // bit would be ignored.
  const std::uint64_t expected = Overrides::cullingBit | Overrides::cullSideBit | Overrides::depthTestBit |
                                 Overrides::depthWriteBit | Overrides::blendingBit;
  EXPECT_EQ(overrides.overrideBits, expected);

  render->assignDepthTest(true);
  render->assignDepthWrite(true);
  render->assignBlendFactors({engine::backend::BlendFactor::One, engine::backend::BlendFactor::One});
  EXPECT_TRUE(overrides.depthTest);
  EXPECT_TRUE(overrides.depthWrite);
  EXPECT_EQ(overrides.destinationFactor, engine::backend::BlendFactor::One);

  testsupport::Held<CountingRender> copy;
  // The scale, the rendering flag and the depth settings are all moved off their starting values
  // first, so a copy that left one out would show.
  render->systemScale = engine::Vector3F(2, 3, 4);
  render->isRendering = false;
  render->copyInto(copy);
  EXPECT_TRUE(copy->readDepthWrite());
  EXPECT_TRUE(copy->pipelineOverrides.depthTest);
  EXPECT_FALSE(copy->isRendering);
  EXPECT_EQ(copy->systemScale.z, 4.0f);
}

// A base system whose store a test fills directly.
class PlantedSystem3D : public ParticleSystem3D
{
public:
  // Fills the inherited store directly, adding each particle as a spare and making it live at
  // once, because the base system offers no emitter here.
  explicit PlantedSystem3D(int live)
  {
    for (int i = 0; i < live; ++i)
    {
      particleStore.addSpare(new Particle3D());
      particleStore.activateFirstSpare();
    }
  }
  // Runs before the base class destructor, while the store still exists.
  ~PlantedSystem3D() override { particleStore.destroyAll(); }
};

TEST_F(ParticleSystem3DBase, TheBaseStepVisitsLiveParticlesOnlyWhileRunningAndDrawsNothing)
{
  testsupport::Held<PlantedSystem3D> system(3);
  testsupport::Held<CountingAffector> affector;
  testsupport::Held<CountingRender> render;
  system->attachAffector(affector);
  system->assignRenderer(render);
  // The system has not been started, so this step must not reach the affector.
  system->stepFrame(0.5f);
  EXPECT_EQ(affector->visitedTime, 0.0f);
  system->startSystem();
  system->stepFrame(0.5f);
  // Three particles visited once with 0.5 s each; the step taken before the start added nothing.
  EXPECT_FLOAT_EQ(affector->visitedTime, 1.5f);
  system->pauseSystem();
  system->stepFrame(0.5f);
  EXPECT_FLOAT_EQ(affector->visitedTime, 1.5f);
  // The base counts no particle, so it never draws.
  system->emitDrawCommands(nullptr, engine::Matrix4F(), 0);
  EXPECT_EQ(render->draws, 0);
  EXPECT_EQ(system->readBlend().source, engine::backend::BlendFactor::SourceAlpha);
  EXPECT_EQ(system->readBlend().destination, engine::backend::BlendFactor::OneMinusSourceAlpha);
}

} // namespace particles3dbase_test

// Script techniques built in code with a test emitter, stepped frame by frame: run states across
// children, the quota, expiry during the walk, stopping, restarting, motion, copies, listeners,
// carried techniques and emitters, and slave particles following their masters.
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/foundation/DataRefusalLog.h"
#include "engine/particles/PSBehaviour.h"
#include "engine/particles/PSListener.h"
#include "engine/runtime/Scheduler.h"

#include "tests/engine/particles/ParticleDirectorFixture.h"
#include "tests/engine/particles/ScriptParticleTestParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace pstechnique_test
{

using engine::PSParticle3D;
using engine::PSParticleSystem3D;
using engine::Vector3F;
using scriptparticletest::CallLog;
using scriptparticletest::liveParticles;
using scriptparticletest::RecordingAffector;
using scriptparticletest::RecordingObserver;
using scriptparticletest::RecordingRender;
using scriptparticletest::stepFrameTree;
using scriptparticletest::TestEmitter;
using State = engine::ParticleSystem3D::State;

class PSTechnique : public particletest::ParticleDirectorFixture
{
protected:
  // The base fixture is set up first, and the test kinds are registered before any test builds a
  // technique from them.
  void SetUp() override
  {
    ParticleDirectorFixture::SetUp();
    scriptparticletest::registerTestKinds();
  }

  // A named technique with the emitter and, when asked, a recording affector, observer and
  // renderer, all writing into the log.
  PSParticleSystem3D* makeTechnique(const std::string& name, TestEmitter* emitter,
                                    bool recordingParts = false)
  {
    PSParticleSystem3D* technique = PSParticleSystem3D::make();
    technique->assignName(name);
    if (emitter != nullptr)
    {
      technique->attachEmitter(emitter);
    }
    if (recordingParts)
    {
      technique->attachAffector(RecordingAffector::make(&log));
      technique->attachObserver(RecordingObserver::make(&log));
      technique->assignRenderer(RecordingRender::make(&log));
    }
    return technique;
  }

  // The root gets no emitter of its own, so it holds no particles and serves to pass run states,
  // scale and speed on to its techniques. They are attached in the order given, which matters
  // where one technique needs another to have been stepped first.
  PSParticleSystem3D* makeRoot(std::initializer_list<PSParticleSystem3D*> techniques)
  {
    PSParticleSystem3D* root = PSParticleSystem3D::make();
    for (PSParticleSystem3D* technique : techniques)
    {
      root->attachChild(technique);
    }
    return root;
  }

  // Asks the scheduler whether the node still has a per-frame callback, which shows if a drained
  // system has really ended its updates.
  bool updatesOn(engine::Node* node) const { return director->readScheduler()->hasFrameCallback(node); }

  // The recording parts keep the address of this log and write to it during later steps, so it
  // belongs to the fixture and not to a helper's local scope.
  CallLog log;
};

TEST_F(PSTechnique, RunStatesReachEveryChildAndThePartsHearThemInOrder)
{
  TestEmitter* emitter = TestEmitter::make(1, Vector3F(0, 1, 0), 1.0f, &log);
  emitter->name = "e";
  PSParticleSystem3D* first = makeTechnique("first", emitter, true);
  PSParticleSystem3D* second = makeTechnique("second", TestEmitter::make(1, Vector3F(), 1.0f));
  PSParticleSystem3D* root = makeRoot({first, second});

  root->startSystem();
  for (PSParticleSystem3D* system : {root, first, second})
  {
    EXPECT_EQ(system->readRunState(), State::Running);
    EXPECT_TRUE(updatesOn(system));
  }
  EXPECT_EQ(first->readParentSystem(), root);
  EXPECT_EQ(second->readParentSystem(), root);
  EXPECT_EQ(root->readParentSystem(), nullptr);
  // A start first runs a full stop round through the parts and then the start round, both in the
  // order renderer, observer, emitter, affector. The second technique was made without the log, so
  // the eight entries all come from the first.
  EXPECT_EQ(log, (CallLog{"renderer stopped", "observer stopped", "emitter e stopped", "affector stopped",
                          "renderer started", "observer started", "emitter e started", "affector started"}));

  log.clear();
  root->pauseSystem();
  EXPECT_EQ(first->readRunState(), State::Paused);
  EXPECT_EQ(second->readRunState(), State::Paused);
  // Only emitters and affectors hear of pauses.
  EXPECT_EQ(log, (CallLog{"emitter e paused", "affector paused"}));
  log.clear();
  // Pausing a system that is already paused must not reach the parts a second time.
  root->pauseSystem();
  EXPECT_TRUE(log.empty());
  root->resumeSystem();
  EXPECT_EQ(first->readRunState(), State::Running);
  EXPECT_EQ(log, (CallLog{"emitter e resumed", "affector resumed"}));

  // A child paused alone is resumed with the root although the root itself runs.
  second->pauseSystem();
  root->resumeSystem();
  EXPECT_EQ(second->readRunState(), State::Running);

  log.clear();
  root->stopSystem();
  for (PSParticleSystem3D* system : {root, first, second})
  {
    EXPECT_EQ(system->readRunState(), State::Stopped);
  }
  // Stopping tells the parts nothing at once: that waits for the last particle.
  EXPECT_TRUE(log.empty());
  // A pause leaves a stopped system stopped; otherwise a later resume could bring it back to life.
  root->pauseSystem();
  EXPECT_EQ(first->readRunState(), State::Stopped);
}

TEST_F(PSTechnique, ATechniqueThatOutlivesItsParentForgetsIt)
{
  PSParticleSystem3D* technique = makeTechnique("t", TestEmitter::make(1, Vector3F(), 1.0f));
  // This extra reference keeps the technique alive when the root releases its children.
  technique->addReference();
  auto* root = new PSParticleSystem3D();
  root->attachChild(technique);
  root->startSystem();
  ASSERT_EQ(technique->readParentSystem(), root);
  // The root was made with new, so this gives up its first reference and destroys it here, in the
  // middle of the test.
  root->dropReference();
  // The parent is a plain pointer, so it has to be cleared when the root dies, or the technique
  // would go on reading a destroyed object.
  EXPECT_EQ(technique->readParentSystem(), nullptr);
  EXPECT_EQ(technique->readRunState(), State::Stopped);
  technique->dropReference();
}

TEST_F(PSTechnique, TheQuotaIsAHardLimitAndExpiredParticlesAreEmittedAgain)
{
  // Quota 3, two asked for per frame, each living two frames of 0.25 s (the frame in which the
  // life left equals dt is still lived).
  PSParticleSystem3D* technique = makeTechnique("t", TestEmitter::make(2, Vector3F(), 0.5f));
  technique->assignParticleQuota(3);
  technique->startSystem();
  std::vector<std::size_t> liveAfterFrame;
  // A particle of frame 1 has 0.25 left after that frame and 0 after frame 2, and expires in frame
  // 3 because 0 is below 0.25. Emission comes before expiry within a frame, so the places freed in
  // frame 3 are first used in frame 4.
  for (int frame = 0; frame < 6; ++frame)
  {
    technique->stepFrame(0.25f);
    liveAfterFrame.push_back(technique->readParticleStore().liveCount());
    // Particles move between the two lists and are neither made nor lost while running, so the sum
    // stays at the quota whatever is live.
    EXPECT_EQ(technique->readParticleStore().liveCount() + technique->readParticleStore().spareCount(), 3u);
  }
  // Frame 2 gets only the last spare particle; frame 3 none (the first two expire after emission);
  // frame 4 the two expired ones.
  EXPECT_EQ(liveAfterFrame, (std::vector<std::size_t>{2, 3, 1, 2, 3, 1}));
  EXPECT_EQ(technique->countLiveParticles(), 1);
}

TEST_F(PSTechnique, AQuotaBeyondWhatAStoreHoldsKeepsTheMostAndIsLogged)
{
  std::vector<std::string> refusals;
  // The sink writes into a local vector by reference, so it has to be taken away again before this
  // test ends.
  engine::engineutil::assignDataRefusalSink([&](const std::string& line) { refusals.push_back(line); });
  PSParticleSystem3D* technique = makeTechnique("huge", TestEmitter::make(2, Vector3F(), 0.5f));
  // This is the largest 32-bit unsigned value, so any sum with it would wrap. The quota has to be
  // cut down before the store is filled.
  technique->assignParticleQuota(4294967295u);
  technique->startSystem();
  technique->stepFrame(0.25f);
  engine::engineutil::assignDataRefusalSink(nullptr);
  EXPECT_EQ(technique->readParticleStore().spareCount() + technique->readParticleStore().liveCount(),
            PSParticleSystem3D::maxStoredParticles);
  // Comparing the whole list also proves that the refusal is logged once and not again on the
  // step.
  EXPECT_EQ(refusals, (std::vector<std::string>{
                          "PSParticleSystem3D: technique 'huge' asks for 4294967295 particles; it keeps 65536"}));
}

TEST_F(PSTechnique, AnExpiringParticleDoesNotStopTheWalk)
{
  PSParticleSystem3D* technique = makeTechnique("t", TestEmitter::make(3, Vector3F(), 1.0f), true);
  technique->startSystem();
  technique->stepFrame(0.1f);
  std::vector<PSParticle3D*> particles = liveParticles(technique);
  ASSERT_EQ(particles.size(), 3u);
  auto* affector = static_cast<RecordingAffector*>(technique->readAffectors()[0]);
  auto* observer = static_cast<RecordingObserver*>(technique->readObservers()[0]);
  // Forget what the first frame recorded, so that the lists below describe the second frame alone.
  affector->seen.clear();
  observer->observed.clear();
  // With the emitter off no new particles join the walk, and the expected lists hold just these
  // three.
  technique->findEmitter("")->assignEnabled(false);

  // The first and the last run out in this frame.
  particles[0]->lifeLeft = 0.05f;
  // Both 0.05 and 0 are below the step of 0.1, so the particles on either side of the middle one
  // expire. A walk that lost its place on removing the first would miss the middle or the last.
  particles[2]->lifeLeft = 0.0f;
  technique->stepFrame(0.1f);
  EXPECT_EQ(affector->seen, (std::vector<const PSParticle3D*>{particles[1]}));
  // Observers see every particle, expired ones included.
  EXPECT_EQ(observer->observed, (std::vector<const PSParticle3D*>(particles.begin(), particles.end())));
  // The survivor stays in the live list, and the affector was shown it alone: expired particles
  // are not passed to affectors.
  EXPECT_EQ(liveParticles(technique), (std::vector<PSParticle3D*>{particles[1]}));
  const auto& spare = technique->readParticleStore().readSpare();
  // Expired particles go to the back of the spare list in the order they expired, so the last two
  // entries are the first and the third particle.
  ASSERT_GE(spare.size(), 2u);
  EXPECT_EQ(*std::prev(spare.end(), 2), particles[0]);
  EXPECT_EQ(spare.back(), particles[2]);
  // Expired stays set; the other bits are cleared at the end of each particle's update.
  EXPECT_EQ(particles[0]->eventBits, PSParticle3D::Expired);
  EXPECT_EQ(particles[1]->eventBits, 0u);
  // The step is taken off the remaining life of an expiring particle too: 0.05 - 0.1 = -0.05.
  EXPECT_FLOAT_EQ(particles[0]->lifeLeft, -0.05f);
}

TEST_F(PSTechnique, StoppingDrainsTheParticlesThenTellsThePartsAndEndsTheUpdates)
{
  TestEmitter* emitter = TestEmitter::make(2, Vector3F(1, 0, 0), 0.5f, &log);
  emitter->name = "e";
  PSParticleSystem3D* technique = makeTechnique("t", emitter, true);
  PSParticleSystem3D* root = makeRoot({technique});
  root->startSystem();
  stepFrameTree(root, 0.25f);
  stepFrameTree(root, 0.25f);
  ASSERT_EQ(technique->countLiveParticles(), 4);

  root->stopSystem();
  // Cleared after the stop, so that an entry written during draining would show up in the checks
  // below.
  log.clear();
  // Indices 0 and 1 come from the first frame and expire next. Index 2 is the oldest from the
  // second frame and lives one frame more.
  PSParticle3D* survivor = liveParticles(technique)[2];
  const float survivorX = survivor->position.x;
  stepFrameTree(root, 0.25f);
  // Nothing new; the oldest two expire, the others move on.
  EXPECT_EQ(technique->countLiveParticles(), 2);
  EXPECT_FLOAT_EQ(survivor->position.x, survivorX + 0.25f);
  EXPECT_TRUE(log.empty());
  stepFrameTree(root, 0.25f);
  EXPECT_EQ(technique->countLiveParticles(), 0);
  EXPECT_TRUE(log.empty());
  // The frame that removes the last particle does not finish the run yet. The callbacks stay until
  // a further frame finds the store empty.
  EXPECT_TRUE(updatesOn(technique));

  stepFrameTree(root, 0.25f);
  // The parts hear the stop round first and then the finish round, in which just the renderer and
  // the emitter are told.
  EXPECT_EQ(log, (CallLog{"renderer stopped", "observer stopped", "emitter e stopped", "affector stopped",
                          "renderer finish", "emitter e finish"}));
  EXPECT_FALSE(updatesOn(technique));
  EXPECT_FALSE(updatesOn(root));
  // The preparation is undone with the end of the run, so the next start has to prepare again.
  EXPECT_FALSE(technique->isPreparedForRun());
}

TEST_F(PSTechnique, StartingARunningSystemEmptiesEveryStoreAndPreparesAgain)
{
  // A carried emitter "B" is emitted by "A"; each copy of B emits drawn particles.
  TestEmitter* carrier = TestEmitter::make(1, Vector3F(), 2.0f);
  carrier->name = "A";
  carrier->emittedKind = PSParticle3D::CarriesEmitter;
  // The name links A to the emitter it multiplies. It must match the name given to the carried
  // emitter below.
  carrier->assignEmittedName("B");
  TestEmitter* carried = TestEmitter::make(2, Vector3F(), 2.0f);
  carried->name = "B";
  PSParticleSystem3D* technique = makeTechnique("t", carrier);
  technique->attachEmitter(carried);
  technique->assignEmitterQuota(2);
  technique->startSystem();
  technique->stepFrame(0.25f);
  technique->stepFrame(0.25f);
  ASSERT_EQ(technique->readEmitterStores().at("B").liveCount(), 2u);
  // Frame 1: one copy emits two; frame 2: both copies emit two each.
  ASSERT_EQ(technique->readParticleStore().liveCount(), 6u);
  EXPECT_FLOAT_EQ(technique->readElapsedTime(), 0.5f);

  // Starting while running acts as a restart: live particles of all stores go back to the spares,
  // and the elapsed time begins again at 0.
  technique->startSystem();
  EXPECT_EQ(technique->countLiveParticles(), 0);
  EXPECT_EQ(technique->readEmitterStores().at("B").spareCount(), 2u);
  // A start does not prepare the stores itself. That happens in the next step, which is why the
  // flag is false here and true after it.
  EXPECT_FALSE(technique->isPreparedForRun());
  technique->stepFrame(0.25f);
  EXPECT_TRUE(technique->isPreparedForRun());
  EXPECT_FLOAT_EQ(technique->readElapsedTime(), 0.25f);
  // The stores were filled once: the same particles come back.
  EXPECT_EQ(technique->readParticleStore().liveCount() + technique->readParticleStore().spareCount(), 500u);
  EXPECT_EQ(technique->readEmitterStores().at("B").liveCount(), 1u);
  // The run repeats its first frame: one copy of B is live and has emitted its two particles.
  // Leftovers of the earlier run would raise the count above 2.
  EXPECT_EQ(technique->readParticleStore().liveCount(), 2u);
}

TEST_F(PSTechnique, ParticlesStartAtTheirSpreadAndMoveFromTheNextFrame)
{
  PSParticleSystem3D* technique = makeTechnique("t", TestEmitter::make(2, Vector3F(1, 1, 1), 5.0f));
  PSParticleSystem3D* root = makeRoot({technique});
  // Three different scales on the root, none on the technique, show that each axis uses its own
  // factor and that the parent's scale reaches the child.
  root->assignScaleX(2.0f);
  root->assignScaleY(3.0f);
  root->assignScaleZ(4.0f);
  root->assignSpeedFactor(0.5f);
  root->startSystem();
  // Two particles share a step of 0.5, so they are spaced 0.25 apart in time: the first at 0 and
  // the second at 0.25. For x that is 1 × 2 × 0.5 × 0.25 = 0.25.
  technique->stepFrame(0.5f);
  std::vector<PSParticle3D*> particles = liveParticles(technique);
  ASSERT_EQ(particles.size(), 2u);
  // The second particle of the call is placed half a frame along: v × scale × speed factor × 0.25.
  const Vector3F expected[] = {{0, 0, 0}, {0.25f, 0.375f, 0.5f}};
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_FLOAT_EQ(particles[i]->position.x, expected[i].x);
    EXPECT_FLOAT_EQ(particles[i]->position.y, expected[i].y);
    EXPECT_FLOAT_EQ(particles[i]->position.z, expected[i].z);
  }
  technique->stepFrame(0.5f);
  // One frame of motion: (1·2, 1·3, 1·4) × 0.5 × 0.5.
  EXPECT_FLOAT_EQ(particles[0]->position.x, 0.5f);
  EXPECT_FLOAT_EQ(particles[0]->position.y, 0.75f);
  EXPECT_FLOAT_EQ(particles[0]->position.z, 1.0f);
  // The previous position is taken before the move, so it still holds the place of emission.
  EXPECT_FLOAT_EQ(particles[0]->previousPosition.x, 0.0f);
  // The second particle keeps its head start: 0.25 from the spread plus 0.5 of motion.
  EXPECT_FLOAT_EQ(particles[1]->position.x, 0.75f);
  // Two steps were made, but the fraction is worked out before the current step is taken off the
  // life: 0.5 / 5 = 0.1.
  EXPECT_FLOAT_EQ(particles[0]->lifeFraction, 0.1f);
}

TEST_F(PSTechnique, TheSpeedLimitShortensOnlyFasterParticles)
{
  struct Case
  {
    Vector3F velocity;
    Vector3F afterwards;
  };
  // The first velocity has length 50 and is multiplied by 10 / 50, which keeps its direction: (30,
  // 40, 0) becomes (6, 8, 0). The other two have length exactly 10 and must pass unchanged, since
  // the limit itself is allowed.
  const Case cases[] = {
      {{30, 40, 0}, {6, 8, 0}},
      {{6, 8, 0}, {6, 8, 0}},
      {{0, 0, 10}, {0, 0, 10}},
  };
  for (const Case& c : cases)
  {
    PSParticleSystem3D* technique = makeTechnique("t", TestEmitter::make(1, c.velocity, 5.0f));
    technique->assignSpeedLimit(10.0f);
    technique->startSystem();
    technique->stepFrame(1.0f);
    PSParticle3D* particle = liveParticles(technique).front();
    // Not limited in the frame of emission, in which it does not move.
    EXPECT_FLOAT_EQ(particle->velocity.x, c.velocity.x);
    technique->findEmitter("")->assignEnabled(false);
    technique->stepFrame(1.0f);
    EXPECT_FLOAT_EQ(particle->velocity.x, c.afterwards.x);
    EXPECT_FLOAT_EQ(particle->velocity.y, c.afterwards.y);
    // With a step of 1 s the position equals the velocity used for the move. Reading 6 and not 30
    // proves that the limit is applied before the particle moves.
    EXPECT_FLOAT_EQ(particle->position.x, c.afterwards.x);
    EXPECT_FLOAT_EQ(particle->position.z, c.afterwards.z);
  }
}

TEST_F(PSTechnique, EmitNowNeedsARunningEnabledSystem)
{
  // The emitter asks for no particles by itself, so whatever is counted below comes from emitNow.
  TestEmitter* emitter = TestEmitter::make(0, Vector3F(1, 0, 0), 1.0f);
  emitter->localPosition = Vector3F(5, 0, 0);
  PSParticleSystem3D* technique = makeTechnique("t", emitter);
  technique->emitNow(emitter, 4);
  EXPECT_EQ(technique->countLiveParticles(), 0);
  technique->startSystem();
  // The step prepares the technique and fills its store. A start alone would leave no spare
  // particles to emit.
  technique->stepFrame(0.1f);
  technique->assignEnabled(false);
  technique->emitNow(emitter, 4);
  EXPECT_EQ(technique->countLiveParticles(), 0);
  technique->assignEnabled(true);
  technique->emitNow(emitter, 4);
  ASSERT_EQ(technique->countLiveParticles(), 4);
  for (PSParticle3D* particle : liveParticles(technique))
  {
    // The four stand together at the emitter's position. The spread along the velocity belongs to
    // emission during a timed step and is not applied here.
    EXPECT_EQ(particle->position.x, 5.0f);
    // The bit is still set because no update has run since the emission; the walk of the next
    // frame would clear it.
    EXPECT_EQ(particle->eventBits, PSParticle3D::JustEmitted);
    EXPECT_EQ(particle->sourceEmitter, emitter);
  }
}

TEST_F(PSTechnique, AParticleWithoutLifeSpanLivesThroughAnUntimedFrameAtFullAge)
{
  // A life of 0 puts both the comparison with the step and the division for the age at their edge.
  PSParticleSystem3D* technique = makeTechnique("t", TestEmitter::make(1, Vector3F(), 0.0f));
  technique->startSystem();
  technique->stepFrame(0.0f);
  technique->stepFrame(0.0f);
  std::vector<PSParticle3D*> particles = liveParticles(technique);
  ASSERT_EQ(particles.size(), 2u);
  // Its life left (0) is not below dt (0), so it lives; its fraction is 1, not 0 / 0.
  EXPECT_EQ(particles[0]->lifeFraction, 1.0f);
  // A timed frame ends them all, the one emitted in it too.
  technique->stepFrame(0.1f);
  EXPECT_EQ(technique->countLiveParticles(), 0);
}

TEST_F(PSTechnique, APausedSystemKeepsItsParticlesAndDrawsThem)
{
  PSParticleSystem3D* technique = makeTechnique("t", TestEmitter::make(2, Vector3F(1, 0, 0), 1.0f), true);
  PSParticleSystem3D* root = makeRoot({technique});
  root->startSystem();
  stepFrameTree(root, 0.1f);
  stepFrameTree(root, 0.1f);
  root->pauseSystem();
  const std::vector<PSParticle3D*> before = liveParticles(technique);
  std::vector<float> positions;
  for (PSParticle3D* particle : before)
  {
    positions.push_back(particle->position.x);
  }
  // A step of a paused system does nothing to its particles: no emission, no expiry and no motion,
  // so both the list and the positions must match.
  stepFrameTree(root, 0.1f);
  EXPECT_EQ(liveParticles(technique), before);
  for (std::size_t i = 0; i < before.size(); ++i)
  {
    EXPECT_EQ(before[i]->position.x, positions[i]);
  }
  technique->emitDrawCommands(nullptr, engine::Matrix4F(), 0);
  auto* render = static_cast<RecordingRender*>(technique->readRenderer());
  // One draw call with the particles of two frames, 2 × 2 = 4, although the system is paused.
  EXPECT_EQ(render->drawnCounts, (std::vector<std::size_t>{4}));
  // The root has no particles of its own: it counts none and draws nothing.
  EXPECT_EQ(root->countLiveParticles(), 0);
  // A disabled technique draws nothing either.
  technique->assignEnabled(false);
  technique->emitDrawCommands(nullptr, engine::Matrix4F(), 0);
  // The count of draw calls stays at 1, so the disabled technique did not reach its renderer at
  // all.
  EXPECT_EQ(render->drawnCounts.size(), 1u);
}

using ListenerEvents = std::vector<std::pair<std::string, const PSParticle3D*>>;

class RecordingListener : public engine::PSListener
{
public:
  // The event list is held by reference, so several listeners can share one list and their order
  // against each other can be checked. The list has to outlive them.
  RecordingListener(std::string name, ListenerEvents& events) : name(std::move(name)), events(events) {}
  void onParticleEmitted(PSParticleSystem3D* technique, PSParticle3D* particle) override
  {
    // The particle's address is stored with the text, which lets the tests check which particle an
    // event was for and not just that it came.
    events.emplace_back(name + " emitted " + technique->readName(), particle);
  }
  void onParticleExpired(PSParticleSystem3D* technique, PSParticle3D* particle) override
  {
    events.emplace_back(name + " expired " + technique->readName(), particle);
  }

private:
  std::string name;
  ListenerEvents& events;
};

TEST_F(PSTechnique, ListenersHearEveryEmissionAndExpiryInOrder)
{
  // Two particles per frame living two frames.
  PSParticleSystem3D* technique = makeTechnique("t", TestEmitter::make(2, Vector3F(1, 0, 0), 1.0f));
  ListenerEvents events;
  RecordingListener first("A", events);
  RecordingListener second("B", events);
  RecordingListener dropped("C", events);
  technique->attachListener(&first);
  technique->attachListener(&second);
  // Attaching a listener a second time must have no effect, or each event of A would appear twice
  // below.
  technique->attachListener(&first);
  technique->attachListener(&dropped);
  technique->detachListener(&dropped);
  technique->startSystem();
  technique->stepFrame(0.5f);
  const std::vector<PSParticle3D*> particles = liveParticles(technique);
  ASSERT_EQ(particles.size(), 2u);
  // Both listeners hear of one particle, in the order they were attached, before the next particle
  // is reported.
  EXPECT_EQ(events, (ListenerEvents{{"A emitted t", particles[0]},
                                    {"B emitted t", particles[0]},
                                    {"A emitted t", particles[1]},
                                    {"B emitted t", particles[1]}}));
  events.clear();
  technique->findEmitter("")->assignEnabled(false);
  technique->stepFrame(0.5f);
  // The life of 1.0 falls to 0.5 in the first frame and to 0 in this one, and 0.5 is not below the
  // step of 0.5. Expiry therefore waits for the third frame.
  EXPECT_TRUE(events.empty());
  technique->stepFrame(0.5f);
  EXPECT_EQ(events, (ListenerEvents{{"A expired t", particles[0]},
                                    {"B expired t", particles[0]},
                                    {"A expired t", particles[1]},
                                    {"B expired t", particles[1]}}));
}

TEST_F(PSTechnique, DuplicatesCopyTheSettingsThePartsAndTheChildren)
{
  TestEmitter* emitter = TestEmitter::make(2, Vector3F(0, 2, 0), 1.0f);
  emitter->name = "e1";
  PSParticleSystem3D* technique = makeTechnique("fire", emitter, true);
  technique->attachBehaviourTemplate(engine::PSSlaveBehaviour::make());
  // The numeric settings differ from one another, so a copy that put one value into another's
  // field would be caught.
  technique->assignParticleQuota(7);
  technique->assignEmitterQuota(3);
  technique->assignSystemQuota(4);
  technique->assignDefaultWidth(11.0f);
  technique->assignDefaultHeight(12.0f);
  technique->assignDefaultDepth(13.0f);
  technique->assignSpeedLimit(20.0f);
  technique->assignMaterialName("flame");
  technique->assignKeepLocal(true);
  technique->assignBlend({engine::backend::BlendFactor::One, engine::backend::BlendFactor::One});
  PSParticleSystem3D* root = makeRoot({technique});
  root->assignName("effect");
  root->assignSpeedFactor(2.0f);

  // Copying starts at the root, so the technique has to be reached through the children and not
  // copied directly.
  PSParticleSystem3D* copy = root->duplicate();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->readName(), "effect");
  EXPECT_EQ(copy->readSpeedFactor(), 2.0f);
  ASSERT_EQ(copy->readChildren().size(), 1u);
  auto* copied = dynamic_cast<PSParticleSystem3D*>(copy->readChildren()[0]);
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(copied, technique);
  EXPECT_EQ(copied->readName(), "fire");
  EXPECT_EQ(copied->readParticleQuota(), 7u);
  EXPECT_EQ(copied->readEmitterQuota(), 3u);
  EXPECT_EQ(copied->readSystemQuota(), 4u);
  EXPECT_EQ(copied->readDefaultWidth(), 11.0f);
  EXPECT_EQ(copied->readDefaultHeight(), 12.0f);
  EXPECT_EQ(copied->readDefaultDepth(), 13.0f);
  EXPECT_EQ(copied->readSpeedLimit(), 20.0f);
  EXPECT_EQ(copied->readMaterialName(), "flame");
  EXPECT_TRUE(copied->readKeepLocal());
  EXPECT_EQ(copied->readBlend().destination, engine::backend::BlendFactor::One);

  ASSERT_EQ(copied->readEmitters().size(), 1u);
  auto* copiedEmitter = dynamic_cast<TestEmitter*>(copied->readEmitters()[0]);
  ASSERT_NE(copiedEmitter, nullptr);
  EXPECT_NE(copiedEmitter, emitter);
  EXPECT_EQ(copiedEmitter->name, "e1");
  EXPECT_EQ(copiedEmitter->perFrame, 2);
  // Each copied part must name the copied technique as its owner. A part still pointing at the
  // source would work on the wrong particles.
  EXPECT_EQ(copiedEmitter->owner, copied);
  ASSERT_EQ(copied->readAffectors().size(), 1u);
  EXPECT_NE(copied->readAffectors()[0], technique->readAffectors()[0]);
  EXPECT_EQ(copied->readAffectors()[0]->owner, copied);
  ASSERT_EQ(copied->readObservers().size(), 1u);
  EXPECT_EQ(copied->readObservers()[0]->owner, copied);
  ASSERT_EQ(copied->readBehaviourTemplates().size(), 1u);
  // Templates are cloned too, so changing one in the copy leaves those of the source alone.
  EXPECT_NE(copied->readBehaviourTemplates()[0], technique->readBehaviourTemplates()[0]);
  ASSERT_NE(copied->readRenderer(), nullptr);
  EXPECT_NE(copied->readRenderer(), technique->readRenderer());
  EXPECT_EQ(copied->readScriptRenderer()->typeName, "Recording");

  // The copy runs on its own.
  copy->startSystem();
  stepFrameTree(copy, 0.1f);
  EXPECT_EQ(copied->countLiveParticles(), 2);
  // The copied quota of 7 is filled into a store of the copy's own: 2 live and 5 spare. The source
  // was not started and still counts none.
  EXPECT_EQ(copied->readParticleStore().spareCount(), 5u);
  EXPECT_EQ(technique->countLiveParticles(), 0);
  EXPECT_EQ(copied->readParentSystem(), copy);
}

TEST_F(PSTechnique, CopyingIntoAUsedTechniqueEmptiesItAndItFillsAgain)
{
  PSParticleSystem3D* source = makeTechnique("source", TestEmitter::make(2, Vector3F(), 1.0f));
  source->assignParticleQuota(5);
  RecordingAffector* oldAffector = RecordingAffector::make(&log);
  PSParticleSystem3D* target = makeTechnique("target", TestEmitter::make(3, Vector3F(), 1.0f));
  target->attachAffector(oldAffector);
  target->startSystem();
  target->stepFrame(0.1f);
  ASSERT_EQ(target->countLiveParticles(), 3);
  // One reference is held by the pool and one by the technique, so the pointer can still be read
  // after the technique lets go.
  ASSERT_EQ(oldAffector->readReferenceCount(), 2u);

  source->copyInto(target);
  EXPECT_EQ(target->countLiveParticles(), 0);
  // The old particles are dropped and not just moved to the spares, because the store must be
  // filled anew to the quota taken from the source.
  EXPECT_EQ(target->readParticleStore().spareCount(), 0u);
  EXPECT_FALSE(target->isPreparedForRun());
  EXPECT_EQ(target->readName(), "source");
  EXPECT_TRUE(target->readAffectors().empty());
  EXPECT_EQ(oldAffector->readReferenceCount(), 1u);
  // The affector outlives its place in the technique, so its link back is cleared along with the
  // reference.
  EXPECT_EQ(oldAffector->owner, nullptr);
  EXPECT_EQ(target->readRunState(), State::Stopped);

  // The copy brought the source's emitter: two per frame, from five new particles.
  target->startSystem();
  target->stepFrame(0.1f);
  EXPECT_EQ(target->countLiveParticles(), 2);
  // The new quota of 5 less the 2 emitted by the source's emitter. The old emitter would have
  // emitted 3.
  EXPECT_EQ(target->readParticleStore().spareCount(), 3u);
}

TEST_F(PSTechnique, CarriedTechniquesAreCopiedAheadMovedAdvancedCountedAndDrawn)
{
  TestEmitter* carrier = TestEmitter::make(1, Vector3F(1, 0, 0), 1.0f);
  carrier->emittedKind = PSParticle3D::CarriesSystem;
  carrier->assignEmittedName("spark");
  PSParticleSystem3D* carrying = makeTechnique("carrying", carrier);
  // This quota limits the copies of the carried technique, and they are all made when the store is
  // filled: one is live and one spare after the first frame.
  carrying->assignSystemQuota(2);
  PSParticleSystem3D* spark = makeTechnique("spark", TestEmitter::make(2, Vector3F(0, 1, 0), 1.0f), true);
  PSParticleSystem3D* root = makeRoot({carrying, spark});
  root->startSystem();
  stepFrameTree(root, 0.25f);

  EXPECT_TRUE(spark->isEmittedTemplate());
  EXPECT_EQ(carrier->readEmissionTarget(), spark);
  // Once chosen as a template the technique emits nothing itself, although the root starts and
  // steps it like any other child. Its copies do the emitting.
  EXPECT_EQ(spark->countLiveParticles(), 0);
  const engine::ParticleStore& store = carrying->readSystemStores().at("spark");
  ASSERT_EQ(store.liveCount(), 1u);
  EXPECT_EQ(store.spareCount(), 1u);
  auto* carryingParticle = static_cast<PSParticle3D*>(store.readLive().front());
  EXPECT_EQ(carryingParticle->kind, PSParticle3D::CarriesSystem);
  auto* copy = static_cast<PSParticleSystem3D*>(carryingParticle->carriedObject);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, spark);
  // The copy was advanced in the same frame: it emitted its own two particles.
  EXPECT_EQ(copy->countLiveParticles(), 2);
  // The count goes down into carried techniques: 1 carrying particle and the 2 particles of its
  // copy.
  EXPECT_EQ(carrying->countLiveParticles(), 1 + 2);

  stepFrameTree(root, 0.25f);
  // The carrying particle moved 0.25 along x and took its copy along.
  EXPECT_FLOAT_EQ(carryingParticle->position.x, 0.25f);
  // The copy is placed before the carrying particle moves, so it trails by one frame: still 0
  // here, and 0.25 after the next step.
  EXPECT_FLOAT_EQ(copy->readPosition3D().x, 0.0f);
  stepFrameTree(root, 0.25f);
  EXPECT_FLOAT_EQ(copy->readPosition3D().x, 0.25f);
  // The quota of 2 stops a third carrying particle. The second copy has run for two frames and
  // holds 2 × 2 = 4, the first for three and holds 2 × 3 = 6, which makes 12 with the two
  // carriers.
  EXPECT_EQ(carrying->countLiveParticles(), 2 + 2 * 2 + 2 * 3);

  carrying->emitDrawCommands(nullptr, engine::Matrix4F(), 0);
  auto* copyRender = static_cast<RecordingRender*>(copy->readRenderer());
  ASSERT_NE(copyRender, nullptr);
  EXPECT_NE(copyRender, spark->readRenderer());
  // The copy draws its own six particles through its own renderer, once, when the carrying
  // technique is drawn.
  EXPECT_EQ(copyRender->drawnCounts, (std::vector<std::size_t>{6}));
}

TEST_F(PSTechnique, CarriedEmittersEmitIntoTheCarryingTechnique)
{
  TestEmitter* carrier = TestEmitter::make(1, Vector3F(0, 0, 4), 1.0f, &log);
  carrier->name = "A";
  carrier->emittedKind = PSParticle3D::CarriesEmitter;
  carrier->assignEmittedName("B");
  // A life of 5 outlasts the whole test, so the drawn particles only add up and each count shows
  // who emitted.
  TestEmitter* carried = TestEmitter::make(3, Vector3F(), 5.0f, &log);
  carried->name = "B";
  PSParticleSystem3D* technique = makeTechnique("t", carrier);
  technique->attachEmitter(carried);
  technique->assignEmitterQuota(2);
  technique->startSystem();
  technique->stepFrame(0.25f);

  // The template carries this mark as well as its copies, which keeps it from emitting with the
  // ordinary emitters.
  EXPECT_TRUE(carried->isEmittedCopy);
  EXPECT_EQ(carrier->readEmissionTarget(), carried);
  const engine::ParticleStore& store = technique->readEmitterStores().at("B");
  ASSERT_EQ(store.liveCount(), 1u);
  auto* carryingParticle = static_cast<PSParticle3D*>(store.readLive().front());
  auto* copy = static_cast<TestEmitter*>(carryingParticle->carriedObject);
  ASSERT_NE(copy, carried);
  // B itself never emits; its copy emitted three drawn particles at the carrying particle.
  std::vector<PSParticle3D*> drawn = liveParticles(technique);
  ASSERT_EQ(drawn.size(), 3u);
  for (PSParticle3D* particle : drawn)
  {
    // The source is the copy and not the template, so a particle can be traced to the place it was
    // emitted from.
    EXPECT_EQ(particle->sourceEmitter, copy);
  }
  // Three drawn particles plus the one that carries the emitter.
  EXPECT_EQ(technique->countLiveParticles(), 4);

  technique->stepFrame(0.25f);
  // Both copies emit; the first carrying particle moves along z after its copy emitted.
  EXPECT_EQ(store.liveCount(), 2u);
  EXPECT_FLOAT_EQ(copy->localPosition.z, 0.0f);
  // The velocity of 4 over 0.25 s moves the particle by 1, while its copy was placed before the
  // move and still reads 0.
  EXPECT_FLOAT_EQ(carryingParticle->position.z, 1.0f);
  EXPECT_EQ(technique->readParticleStore().liveCount(), 3u + 3u + 3u);

  // From here no further carrying particles appear, so changes in the counts come from the two
  // existing copies.
  technique->findEmitter("A")->assignEnabled(false);
  technique->stepFrame(0.25f);
  // The copy is placed at its carrying particle before it emits.
  EXPECT_FLOAT_EQ(copy->localPosition.z, 1.0f);
  EXPECT_EQ(technique->readParticleStore().liveCount(), 9u + 3u + 3u);

  log.clear();
  // Ended by hand: it would otherwise have 0.25 left, which is not below the step, and would live
  // through the next frame.
  carryingParticle->lifeLeft = 0.0f;
  technique->stepFrame(0.25f);
  // The first carrying particle expires: its emitter copy is told to finish and emits no more.
  EXPECT_EQ(std::count(log.begin(), log.end(), "emitter B finish"), 1);
  EXPECT_EQ(store.liveCount(), 1u);
  EXPECT_EQ(carryingParticle->eventBits, PSParticle3D::Expired);
  // Just the second copy is left to emit, adding 3. Had the first emitted before its particle
  // expired, the total would be 15 + 6 = 21.
  EXPECT_EQ(technique->readParticleStore().liveCount(), 15u + 3u);
}

// An emitter that makes each slave behaviour of its particles follow the newest particle of a
// master technique, as the slave emitter does.
class MasterPickingEmitter : public TestEmitter
{
public:
  void setUpEmittedParticle(PSParticle3D* particle) override
  {
    TestEmitter::setUpEmittedParticle(particle);
    // The master technique must have a live particle when a slave is emitted, since back() on an
    // empty list is undefined. The test ensures this by attaching the masters ahead of the slaves.
    PSParticle3D* master = liveParticles(masters).back();
    for (engine::PSBehaviour* behaviour : particle->behaviours)
    {
      // The particle's behaviours were already cloned when this is called. Those of other kinds
      // fail the cast and are left alone.
      if (auto* slave = dynamic_cast<engine::PSSlaveBehaviour*>(behaviour))
      {
        slave->masterParticle = master;
      }
    }
  }
  PSParticleSystem3D* masters = nullptr;
};

TEST_F(PSTechnique, ASlaveParticleFollowsItsMasterWhileTheMasterLives)
{
  PSParticleSystem3D* master = makeTechnique("master", TestEmitter::make(1, Vector3F(1, 0, 0), 10.0f));
  // With one particle on each side, leader and follower stay the same pair through the whole run.
  master->assignParticleQuota(1);
  auto* picker = scriptparticletest::makeDeferred<MasterPickingEmitter>();
  picker->perFrame = 1;
  picker->velocity = Vector3F(0, -1, 0);
  picker->life = 10.0f;
  picker->masters = master;
  PSParticleSystem3D* slaves = makeTechnique("slaves", picker);
  slaves->assignParticleQuota(1);
  slaves->attachBehaviourTemplate(engine::PSSlaveBehaviour::make());
  // The order counts: the master is stepped first, so it has a live particle when the slave is
  // emitted and has already moved when the slave copies it.
  PSParticleSystem3D* root = makeRoot({master, slaves});
  root->startSystem();

  stepFrameTree(root, 0.5f);
  stepFrameTree(root, 0.5f);
  PSParticle3D* leader = liveParticles(master).front();
  PSParticle3D* follower = liveParticles(slaves).front();
  ASSERT_EQ(follower->behaviours.size(), 1u);
  EXPECT_EQ(static_cast<engine::PSSlaveBehaviour*>(follower->behaviours[0])->masterParticle, leader);
  // Its own velocity was (0, -1, 0); it takes the master's place and velocity every update.
  EXPECT_FLOAT_EQ(leader->position.x, 0.5f);
  EXPECT_FLOAT_EQ(follower->velocity.x, 1.0f);
  EXPECT_FLOAT_EQ(follower->velocity.y, 0.0f);
  EXPECT_FLOAT_EQ(follower->position.y, 0.0f);
  // The slave takes the place and velocity of the master, which has just moved, and then makes its
  // own move of 1 × 0.5. It stands half a unit ahead, and this lead does not grow, since the
  // position is overwritten each frame.
  EXPECT_FLOAT_EQ(follower->position.x, leader->position.x + 0.5f);
  stepFrameTree(root, 0.5f);
  EXPECT_FLOAT_EQ(follower->position.x, leader->position.x + 0.5f);

  // Once the master expires the slave keeps its own course.
  leader->lifeLeft = 0.0f;
  // With the emitter off, the only particle of the master is not emitted again, which would make
  // it live and let the slave follow once more.
  master->findEmitter("")->assignEnabled(false);
  stepFrameTree(root, 0.5f);
  EXPECT_NE(leader->eventBits & PSParticle3D::Expired, 0u);
  const float x = follower->position.x;
  // Moving the dead leader far away would show at once if the slave still read its position.
  leader->position.x = 100.0f;
  stepFrameTree(root, 0.5f);
  // The slave keeps the velocity it last took over, (1, 0, 0), and not the one it was emitted
  // with, so it moves on by 0.5 along x.
  EXPECT_FLOAT_EQ(follower->position.x, x + 0.5f);
}

} // namespace pstechnique_test

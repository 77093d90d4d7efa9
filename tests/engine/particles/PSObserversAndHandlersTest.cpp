// Observers, event handlers and the mesh-surface and slave emitters: observation intervals and
// the stop after the first event, each observer kind's condition (counts, times, positions,
// clearing), copies keeping their handlers, each handler's action on particles and on parts found
// by name, the placement handler's inherited values, and one slave particle per master particle.
#include "engine/particles/PSBehaviour.h"
#include "engine/particles/PSEventHandlers.h"
#include "engine/particles/PSForceAffectors.h"
#include "engine/particles/PSObservers.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSSurfaceAndSlaveEmitters.h"

#include "tests/engine/particles/ParticleDirectorFixture.h"
#include "tests/engine/particles/ScriptParticleTestParts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace psobserver_test
{

using engine::PSEventHandler;
using engine::PSObserver;
using engine::PSParticle3D;
using engine::PSParticleSystem3D;
using engine::Vector3F;
using scriptparticletest::liveParticles;
using scriptparticletest::makeDeferred;
using scriptparticletest::stepFrameTree;
using scriptparticletest::TestEmitter;

// Counts its events and keeps the particles it was given.
class CountingHandler : public PSEventHandler
{
public:
  static CountingHandler* make()
  {
    CountingHandler* handler = makeDeferred<CountingHandler>();
    // The key is that of a registered kind, although this handler freezes nothing and only
    // records.
    handler->factoryKey = "DoFreeze";
    return handler;
  }
  void handleEvent(PSParticleSystem3D* system, PSParticle3D* particle, float dt) override
  {
    (void)system;
    (void)dt;
    // Null is stored too: an event raised for the technique as a whole comes without a particle.
    // The pointers serve for counting and comparing, so it does no harm if a particle is reused or
    // gone later.
    seen.push_back(particle);
  }
  std::vector<PSParticle3D*> seen;
};

// True whenever asked; records whether it was asked.
class AskedObserver : public PSObserver
{
public:
  bool meetsCondition(PSParticle3D* particle, float dt) override
  {
    (void)particle;
    (void)dt;
    // Since the condition holds whenever it is asked, the count shows how often the base class let
    // an observation through.
    ++asked;
    return true;
  }
  int asked = 0;
};

// The cast gives null both for an unknown name and for a kind of another class. Callers use the
// result at once, so T and the name must belong together.
template <typename T> T* makeKind(const char* type)
{
  return dynamic_cast<T*>(engine::PSObserverRegistry::singleton().makeObserver(type));
}

template <typename T> T* makeHandler(const char* type)
{
  return dynamic_cast<T*>(engine::PSEventHandlerRegistry::singleton().makeHandler(type));
}

// A particle that was emitted in this update.
struct EmittedParticle : PSParticle3D
{
  // The emission and count observers look for this bit, and a particle made directly does not have
  // it.
  EmittedParticle() { eventBits = PSParticle3D::JustEmitted; }
};

class PSObserversAndHandlers : public particletest::ParticleDirectorFixture
{
protected:
  void SetUp() override
  {
    // GoogleTest calls the most derived SetUp and nothing else, so the base set-up would be
    // skipped without this call.
    ParticleDirectorFixture::SetUp();
    scriptparticletest::registerTestKinds();
  }

  // The emitter may be left out for techniques that only serve as the place a handler is called
  // from or hold other parts.
  PSParticleSystem3D* makeTechnique(const std::string& name, engine::PSEmitter* emitter = nullptr)
  {
    PSParticleSystem3D* technique = PSParticleSystem3D::make();
    technique->assignName(name);
    if (emitter != nullptr)
      technique->attachEmitter(emitter);
    return technique;
  }

  PSParticleSystem3D* makeRoot(std::initializer_list<PSParticleSystem3D*> techniques)
  {
    PSParticleSystem3D* root = PSParticleSystem3D::make();
    // The list order becomes the child order. The slave test depends on it, because there the
    // master has to emit before its slave's technique is prepared.
    for (PSParticleSystem3D* technique : techniques)
      root->attachChild(technique);
    return root;
  }
};

TEST_F(PSObserversAndHandlers, RegistriesMakeKindsByExactName)
{
  for (const char* type : {"OnClear", "OnCollision", "OnCount", "OnEmission", "OnEventFlag", "OnExpire",
                           "OnPosition", "OnQuota", "OnRandom", "OnTime", "OnVelocity"})
  {
    PSObserver* observer = engine::PSObserverRegistry::singleton().makeObserver(type);
    ASSERT_NE(observer, nullptr) << type;
    // Each part carries the name it was made by, which is what identifies its kind later on.
    EXPECT_EQ(observer->factoryKey, type);
  }
  for (const char* type : {"DoAffector", "DoEnableComponent", "DoExpire", "DoFreeze", "DoPlacementParticle",
                           "DoScale", "DoStopSystem"})
  {
    PSEventHandler* handler = engine::PSEventHandlerRegistry::singleton().makeHandler(type);
    ASSERT_NE(handler, nullptr) << type;
    EXPECT_EQ(handler->factoryKey, type);
  }
  // Names are matched letter by letter: neither another case nor a trailing space finds a kind,
  // and an unknown name gives null rather than a default.
  EXPECT_EQ(engine::PSObserverRegistry::singleton().makeObserver("onclear"), nullptr);
  EXPECT_EQ(engine::PSEventHandlerRegistry::singleton().makeHandler("DoExpire "), nullptr);
}

TEST_F(PSObserversAndHandlers, AnIntervalObservesOnlyWhenItsCounterDropsBelowZero)
{
  auto* observer = makeDeferred<AskedObserver>();
  // The counter starts at 0, and each update takes off 0.03. Update 1 reaches -0.03, observes and
  // adds 0.1, leaving 0.07; updates 2 and 3 leave 0.04 and 0.01; update 4 reaches -0.02 and
  // observes again. Setting the counter back to 0.1 instead of adding would give updates 1, 5 and
  // 9.
  observer->assignInterval(0.1f);
  std::vector<int> observed;
  for (int update = 1; update <= 9; ++update)
  {
    observer->beforeParticleUpdate(0.03f);
    const int before = observer->asked;
    // Asking is counted around observe and not inside beforeParticleUpdate, because the latter
    // only moves the counter and the former makes the decision.
    observer->observe(nullptr, 0.03f);
    if (observer->asked != before)
      observed.push_back(update);
  }
  EXPECT_EQ(observed, (std::vector<int>{1, 4, 7}));
}

TEST_F(PSObserversAndHandlers, ObservingUntilAnEventStopsAfterTheFirstHandledParticle)
{
  auto* observer = makeKind<engine::PSOnEmissionObserver>("OnEmission");
  observer->attachHandler(makeHandler<engine::PSDoFreezeEventHandler>("DoFreeze"));
  observer->assignObserveUntilEvent(true);
  EmittedParticle a;
  EmittedParticle b;
  // Both particles satisfy the condition, so b stays unfrozen only because the event for a has
  // already ended the observing.
  observer->processParticle(&a, true, 0.1f);
  observer->processParticle(&b, false, 0.1f);
  EXPECT_TRUE(a.frozen);
  EXPECT_FALSE(b.frozen);
  // A system start clears the record of the first event; without it the observer would stay silent
  // on every later run.
  observer->onSystemStarted();
  observer->processParticle(&b, false, 0.1f);
  EXPECT_TRUE(b.frozen);

  // Without handlers no event counts, so the observer never stops.
  auto* bare = makeDeferred<AskedObserver>();
  bare->assignObserveUntilEvent(true);
  bare->observe(&a, 0.1f);
  bare->observe(&a, 0.1f);
  EXPECT_EQ(bare->asked, 2);
  EXPECT_FALSE(bare->handlersFired);
}

TEST_F(PSObserversAndHandlers, CountComparesTheEmittedParticlesWithItsThreshold)
{
  struct Case
  {
    std::int32_t comparison;
    std::vector<int> fired;
  };
  const Case cases[] = {
      {engine::PSEquals, {3}},
      {engine::PSLessThan, {1, 2}},
      {engine::PSGreaterThan, {4, 5, 6}},
  };
  for (const Case& c : cases)
  {
    // A new observer for each case, since its count of emitted particles carries on from one call
    // to the next.
    auto* count = makeKind<engine::PSOnCountObserver>("OnCount");
    count->countThreshold = 3;
    count->comparison = c.comparison;
    std::vector<int> fired;
    for (int i = 1; i <= 6; ++i)
    {
      PSParticle3D old;
      // The old particle must neither fire nor add to the count. If it were counted, the emitted
      // ones would be numbers 2, 4 and 6, and the comparison with 3 for equality would not fire at
      // all.
      EXPECT_FALSE(count->meetsCondition(&old, 0.1f)) << "only emitted particles count";
      EmittedParticle p;
      // The particle is counted before the comparison, so the third one meets 3 = 3, and with
      // "less than" just the first two fire.
      if (count->meetsCondition(&p, 0.1f))
        fired.push_back(i);
    }
    EXPECT_EQ(fired, c.fired) << c.comparison;
  }
}

TEST_F(PSObserversAndHandlers, TimeComparesAgeWithinOnePerCentForEquality)
{
  struct Case
  {
    std::int32_t comparison;
    float age;
    bool holds;
  };
  // One per cent of the threshold 2 is 0.02. An age of 1.99 is 0.01 off and 2.019 is 0.019 off,
  // both within the band, while 1.97 is 0.03 off. A comparison value outside the three kinds, such
  // as 7, must still be answered and not crash.
  const Case cases[] = {
      {engine::PSEquals, 1.99f, true},      {engine::PSEquals, 1.97f, false},
      {engine::PSEquals, 2.019f, true},     {engine::PSLessThan, 1.5f, true},
      {engine::PSLessThan, 2.5f, false},    {engine::PSGreaterThan, 2.5f, true},
      {engine::PSGreaterThan, 1.5f, false}, {7, 1.99f, true},
  };
  for (const Case& c : cases)
  {
    auto* time = makeKind<engine::PSOnTimeObserver>("OnTime");
    time->timeThreshold = 2.0f;
    time->comparison = c.comparison;
    PSParticle3D p;
    p.lifeSpan = 5.0f;
    // Age is not stored in the particle. It follows from life span minus life left, so 5 - (5 -
    // 1.99) gives 1.99 again.
    p.lifeLeft = 5.0f - c.age;
    EXPECT_EQ(time->meetsCondition(&p, 0.1f), c.holds) << c.comparison << " " << c.age;
    // Without a particle there is no age to compare, so the answer is false whatever the
    // comparison.
    EXPECT_FALSE(time->meetsCondition(nullptr, 0.1f));
  }
}

TEST_F(PSObserversAndHandlers, TimeSinceStartIsObservedOncePerUpdateWhileTheTechniqueIsEmpty)
{
  // A technique runs its parts only when it has an emitter; this one emits nothing.
  PSParticleSystem3D* technique = makeTechnique("t", TestEmitter::make(0, Vector3F(), 1.0f));
  auto* time = makeKind<engine::PSOnTimeObserver>("OnTime");
  time->sinceSystemStart = true;
  // The clock reads 0.1 and 0.2 after the first two updates, below the threshold, and has passed
  // 0.25 by the fourth. From then on the condition holds in every update.
  time->timeThreshold = 0.25f;
  CountingHandler* handler = CountingHandler::make();
  time->attachHandler(handler);
  technique->attachObserver(time);
  PSParticleSystem3D* root = makeRoot({technique});
  root->startSystem();
  stepFrameTree(root, 0.1f);
  stepFrameTree(root, 0.1f);
  EXPECT_TRUE(handler->seen.empty());
  stepFrameTree(root, 0.1f);
  stepFrameTree(root, 0.1f);
  ASSERT_FALSE(handler->seen.empty());
  // The condition concerns the technique's clock and not a particle, so the handler receives null.
  // A handler attached to such an observer has to cope with that.
  EXPECT_EQ(handler->seen.front(), nullptr);
  const std::size_t fired = handler->seen.size();
  stepFrameTree(root, 0.1f);
  EXPECT_EQ(handler->seen.size(), fired + 1) << "once per update";
}

TEST_F(PSObserversAndHandlers, ParticleConditionsOfTheRemainingKinds)
{
  PSParticle3D p;
  p.position = Vector3F(-100, 5, 100);
  p.velocity = Vector3F(3, 4, 0);
  p.eventBits = PSParticle3D::Collided;

  auto* position = makeKind<engine::PSOnPositionObserver>("OnPosition");
  position->compareY = true;
  position->comparisonY = engine::PSGreaterThan;
  // The system scale of 2 on y lifts the threshold from 2 to 4. A height of 5 is above it; 3 is
  // not, though it would pass the unscaled 2. The large x and z thresholds play no part, as the
  // comparison is switched on for y.
  position->positionThreshold = Vector3F(1000, 2, 1000);
  position->applySystemScale(Vector3F(1, 2, 1));
  EXPECT_TRUE(position->meetsCondition(&p, 0.1f));
  p.position.y = 3;
  EXPECT_FALSE(position->meetsCondition(&p, 0.1f));
  EXPECT_FALSE(position->meetsCondition(nullptr, 0.1f));

  auto* velocity = makeKind<engine::PSOnVelocityObserver>("OnVelocity");
  // The speed is the length of (3, 4, 0), which is 5. Equality holds, and so "less than" must not.
  velocity->speedThreshold = 5.0f;
  velocity->comparison = engine::PSEquals;
  EXPECT_TRUE(velocity->meetsCondition(&p, 0.1f));
  velocity->comparison = engine::PSLessThan;
  EXPECT_FALSE(velocity->meetsCondition(&p, 0.1f));

  // The particle carries the collision bit alone, so the collision observer answers yes and the
  // expiry observer no.
  EXPECT_TRUE(makeKind<engine::PSOnCollisionObserver>("OnCollision")->meetsCondition(&p, 0.1f));
  EXPECT_FALSE(makeKind<engine::PSOnExpireObserver>("OnExpire")->meetsCondition(&p, 0.1f));
  EXPECT_FALSE(makeKind<engine::PSOnEmissionObserver>("OnEmission")->meetsCondition(nullptr, 0.1f));
  auto* flags = makeKind<engine::PSOnEventFlagObserver>("OnEventFlag");
  // One shared bit is enough: the particle has Collided but not Expired. With the mask cut down to
  // Expired nothing matches.
  flags->eventFlags = PSParticle3D::Expired | PSParticle3D::Collided;
  EXPECT_TRUE(flags->meetsCondition(&p, 0.1f));
  flags->eventFlags = PSParticle3D::Expired;
  EXPECT_FALSE(flags->meetsCondition(&p, 0.1f));

  // The random observer draws from its technique's source: 0.75 beats 0.5 but not 0.8.
  PSParticleSystem3D* technique = makeTechnique("t");
  technique->assignRandomSource([] { return 0xC0000000u; });
  auto* random = makeKind<engine::PSOnRandomObserver>("OnRandom");
  // The observer has to be attached before it is asked, because the random source belongs to the
  // technique. No particle is needed for this condition.
  technique->attachObserver(random);
  EXPECT_TRUE(random->meetsCondition(nullptr, 0.1f));
  random->threshold = 0.8f;
  EXPECT_FALSE(random->meetsCondition(nullptr, 0.1f));
}

TEST_F(PSObserversAndHandlers, ClearFiresOnceEachTimeTheTechniqueEmpties)
{
  // One particle a frame with a life of 0.25 s means that the technique is never empty between
  // frames while the emitter runs.
  TestEmitter* emitter = TestEmitter::make(1, Vector3F(0, 1, 0), 0.25f);
  PSParticleSystem3D* technique = makeTechnique("t", emitter);
  auto* clear = makeKind<engine::PSOnClearObserver>("OnClear");
  CountingHandler* handler = CountingHandler::make();
  clear->attachHandler(handler);
  technique->attachObserver(clear);
  PSParticleSystem3D* root = makeRoot({technique});
  root->startSystem();
  for (int i = 0; i < 3; ++i)
    stepFrameTree(root, 0.1f);
  // The technique was empty before its first particle, and that must not count as becoming empty.
  EXPECT_TRUE(handler->seen.empty());
  emitter->assignEnabled(false);
  // The last particle dies within three frames, and the remaining ones pass with the technique
  // empty. A single event in all shows that the change is reported and not the state.
  for (int i = 0; i < 8; ++i)
    stepFrameTree(root, 0.1f);
  ASSERT_EQ(handler->seen.size(), 1u);
  EXPECT_EQ(handler->seen[0], nullptr);
  emitter->assignEnabled(true);
  // One frame with a new particle is enough to arm the observer again for the next time the
  // technique empties.
  stepFrameTree(root, 0.1f);
  emitter->assignEnabled(false);
  for (int i = 0; i < 8; ++i)
    stepFrameTree(root, 0.1f);
  EXPECT_EQ(handler->seen.size(), 2u);
}

TEST_F(PSObserversAndHandlers, QuotaIsReachedWhenLiveParticlesFillTheObservedStore)
{
  PSParticleSystem3D* technique = makeTechnique("t", TestEmitter::make(2, Vector3F(0, 1, 0), 10.0f));
  // Two particles a frame with a life of 10 s fill the quota of 4 in the second frame, and none
  // expires in the meantime.
  technique->assignParticleQuota(4);
  auto* quota = makeKind<engine::PSOnQuotaObserver>("OnQuota");
  quota->assignObservedKind(PSParticle3D::Drawn);
  technique->attachObserver(quota);
  PSParticleSystem3D* root = makeRoot({technique});
  root->startSystem();
  stepFrameTree(root, 0.1f);
  EXPECT_FALSE(quota->quotaReached);
  stepFrameTree(root, 0.1f);
  EXPECT_TRUE(quota->quotaReached);
  EXPECT_TRUE(quota->meetsCondition(nullptr, 0.1f));
}

TEST_F(PSObserversAndHandlers, CopiesOfCopiesKeepTheirHandlers)
{
  auto* first = makeKind<engine::PSOnCountObserver>("OnCount");
  first->countThreshold = 7;
  auto* scale = makeHandler<engine::PSDoScaleEventHandler>("DoScale");
  scale->assignScaleFraction(0.5f);
  first->attachHandler(scale);
  first->attachHandler(makeHandler<engine::PSDoExpireEventHandler>("DoExpire"));
  auto* second = makeKind<engine::PSOnCountObserver>("OnCount");
  // The second copy is made from the first copy and not from the source, so a copy that lost its
  // handlers or merely shared them would show up in the third observer.
  first->copySettingsTo(second);
  auto* third = makeKind<engine::PSOnCountObserver>("OnCount");
  second->copySettingsTo(third);
  ASSERT_EQ(third->readHandlers().size(), 2u);
  EXPECT_EQ(third->countThreshold, 7u);
  auto* copied = dynamic_cast<engine::PSDoScaleEventHandler*>(third->readHandlers()[0]);
  ASSERT_NE(copied, nullptr);
  // The handler is a new object with the same settings, and its owner is the observer that holds
  // it. A shared handler would still point back to the observer it was first attached to.
  EXPECT_NE(copied, scale);
  EXPECT_EQ(copied->scaleFraction, 0.5f);
  EXPECT_EQ(copied->owner, third);
  // The handlers keep their order, which is the order they were attached in.
  EXPECT_EQ(third->readHandlers()[1]->factoryKey, "DoExpire");
}

TEST_F(PSObserversAndHandlers, ParticleHandlersExpireFreezeAndScale)
{
  PSParticle3D p;
  p.lifeLeft = 10.0f;
  p.velocity = Vector3F(1, 0, 0);
  auto* scale = makeHandler<engine::PSDoScaleEventHandler>("DoScale");
  // The default kind works on the life that is left and shortens it, here from 10 to 9.8. The
  // velocity kind makes its value larger, from 1 to 1.02.
  scale->handleEvent(nullptr, &p, 0.1f);
  EXPECT_FLOAT_EQ(p.lifeLeft, 9.8f);
  scale->assignScaleKind(engine::PSDoScaleEventHandler::Velocity);
  scale->handleEvent(nullptr, &p, 0.1f);
  EXPECT_FLOAT_EQ(p.velocity.x, 1.02f);
  // Technique-wide events carry no particle, so a handler that works on one must accept null and
  // do nothing.
  scale->handleEvent(nullptr, nullptr, 0.1f);

  makeHandler<engine::PSDoFreezeEventHandler>("DoFreeze")->handleEvent(nullptr, &p, 0.1f);
  EXPECT_TRUE(p.frozen);
  makeHandler<engine::PSDoExpireEventHandler>("DoExpire")->handleEvent(nullptr, &p, 0.1f);
  // Expiring sets the life left to zero and does not remove the particle, which can therefore
  // still be read here. Being frozen does not prevent it.
  EXPECT_EQ(p.lifeLeft, 0.0f);
  makeHandler<engine::PSDoExpireEventHandler>("DoExpire")->handleEvent(nullptr, nullptr, 0.1f);
}

TEST_F(PSObserversAndHandlers, EnableComponentFindsPartsHereOrInASibling)
{
  TestEmitter* emitter = TestEmitter::make(1, Vector3F(0, 1, 0), 1.0f);
  emitter->name = "e";
  auto* activeTime = new engine::PSDynamicAttributeFixed();
  activeTime->assignValue(2.0f);
  emitter->assignActiveTime(activeTime);
  auto* force = engine::PSLinearForceAffector::make();
  force->name = "push";
  auto* watcher = makeKind<engine::PSOnExpireObserver>("OnExpire");
  watcher->name = "watch";
  PSParticleSystem3D* other = makeTechnique("other", emitter);
  other->attachAffector(force);
  other->attachObserver(watcher);
  // This technique has no parts of its own, so each lookup below has to go on to the sibling under
  // the same root. That needs both techniques attached before the handler runs.
  PSParticleSystem3D* here = makeTechnique("here");
  PSParticleSystem3D* root = makeRoot({here, other});
  root->startSystem();

  auto* handler = makeHandler<engine::PSDoEnableComponentEventHandler>("DoEnableComponent");
  handler->componentName = "e";
  // The component kind is left at its default, which looks among emitters.
  handler->enableComponent = false;
  handler->handleEvent(here, nullptr, 0.1f);
  EXPECT_FALSE(emitter->readEnabled());
  // Pretends that part of the active time has run out. Switching the emitter on again must load
  // the full 2 s and not go on with the 0.5 s left.
  emitter->activeTimeLeft = 0.5f;
  handler->enableComponent = true;
  handler->handleEvent(here, nullptr, 0.1f);
  EXPECT_TRUE(emitter->readEnabled());
  EXPECT_EQ(emitter->activeTimeLeft, 2.0f) << "a fresh active time";

  handler->enableComponent = false;
  // The kind decides which list is searched, so it has to be changed along with the name.
  handler->componentKind = engine::PSDoEnableComponentEventHandler::Affector;
  handler->componentName = "push";
  handler->handleEvent(here, nullptr, 0.1f);
  EXPECT_FALSE(force->enabled);
  handler->componentKind = engine::PSDoEnableComponentEventHandler::Observer;
  handler->componentName = "watch";
  handler->handleEvent(here, nullptr, 0.1f);
  EXPECT_FALSE(watcher->readEnabled());
  handler->componentKind = engine::PSDoEnableComponentEventHandler::Technique;
  handler->componentName = "other";
  handler->handleEvent(here, nullptr, 0.1f);
  // For the technique kind the name is that of the sibling itself and not of a part in it.
  EXPECT_FALSE(other->readEnabled());
}

TEST_F(PSObserversAndHandlers, StopSystemStopsTheEffectButNotALoneTechnique)
{
  PSParticleSystem3D* lone = makeTechnique("lone", TestEmitter::make(1, Vector3F(), 1.0f));
  lone->startSystem();
  auto* stop = makeHandler<engine::PSDoStopSystemEventHandler>("DoStopSystem");
  // The handler stops the parent of the technique it is given. A technique without a parent has
  // nothing to stop and runs on.
  stop->handleEvent(lone, nullptr, 0.1f);
  EXPECT_EQ(lone->readRunState(), engine::ParticleSystem3D::State::Running);

  PSParticleSystem3D* technique = makeTechnique("t", TestEmitter::make(1, Vector3F(), 1.0f));
  PSParticleSystem3D* root = makeRoot({technique});
  root->startSystem();
  stop->handleEvent(technique, nullptr, 0.1f);
  // The event is raised in the technique, but the state to look at is the root's: the whole effect
  // ends with it.
  EXPECT_EQ(root->readRunState(), engine::ParticleSystem3D::State::Stopped);
}

TEST_F(PSObserversAndHandlers, DoAffectorRunsTheNamedAffectorOnTheParticle)
{
  auto* force = engine::PSLinearForceAffector::make();
  force->name = "push";
  force->assignForceVector(Vector3F(0, 10, 0));
  PSParticleSystem3D* other = makeTechnique("other");
  other->attachAffector(force);
  PSParticleSystem3D* here = makeTechnique("here");
  PSParticleSystem3D* root = makeRoot({here, other});
  root->startSystem();
  auto* handler = makeHandler<engine::PSDoAffectorEventHandler>("DoAffector");
  handler->affectorName = "push";
  // With the hooks on, the affector prepares its force for this frame before it is applied: 10 x
  // 0.5 = 5.
  handler->prePost = true;
  PSParticle3D p;
  handler->handleEvent(here, &p, 0.5f);
  EXPECT_FLOAT_EQ(p.velocity.y, 5.0f);
  // Without the pre/post hooks the force of the previous update is used.
  handler->prePost = false;
  // The prepared force of 5 is added once more although this frame lasts 0.1 s, so the velocity is
  // 10. Had the force been worked out anew, it would be 5 + 10 x 0.1 = 6.
  handler->handleEvent(here, &p, 0.1f);
  EXPECT_FLOAT_EQ(p.velocity.y, 10.0f);
  handler->handleEvent(here, nullptr, 0.1f);
}

TEST_F(PSObserversAndHandlers, PlacementEmitsAtTheObservedParticleAndInheritsItsValues)
{
  // The emitter makes nothing by itself, so each particle found in the target at first comes from
  // the handler.
  TestEmitter* spawn = TestEmitter::make(0, Vector3F(0, 1, 0), 3.0f);
  spawn->name = "spawn";
  PSParticleSystem3D* target = makeTechnique("target", spawn);
  PSParticleSystem3D* here = makeTechnique("here");
  PSParticleSystem3D* root = makeRoot({here, target});
  root->startSystem();
  stepFrameTree(root, 0.1f);

  auto* placement = makeHandler<engine::PSDoPlacementParticleEventHandler>("DoPlacementParticle");
  placement->assignForceEmitterName("spawn");
  placement->particlesPerEvent = 5;
  // This one flag covers both the life span and the life left, so a new particle is as old as the
  // observed one: 4 - 1.5 = 2.5 s.
  placement->inheritLifeSpan = true;
  placement->inheritColour = true;
  placement->inheritWidth = true;
  PSParticle3D observed;
  observed.position = Vector3F(7, 8, 9);
  observed.lifeSpan = 4.0f;
  observed.lifeLeft = 1.5f;
  observed.colour = engine::Vector4F(1, 0, 0, 1);
  observed.width = 6.0f;
  placement->handleEvent(here, &observed, 0.1f);
  std::vector<PSParticle3D*> made = liveParticles(target);
  ASSERT_EQ(made.size(), 5u);
  for (PSParticle3D* q : made)
  {
    // Exact comparison is right, since the values are copied and no frame has run since the event
    // that could move the particles.
    EXPECT_EQ(q->position.x, 7.0f);
    EXPECT_EQ(q->emissionPosition.z, 9.0f);
    EXPECT_EQ(q->lifeLeft, 1.5f);
    EXPECT_EQ(q->lifeSpan, 4.0f);
    EXPECT_EQ(q->colour.y, 0.0f);
    EXPECT_EQ(q->width, 6.0f);
    // An inherited width has to mark the particle as having its own size, apart from the
    // technique's default.
    EXPECT_TRUE(q->hasOwnSize);
    EXPECT_EQ(q->velocity.y, 1.0f) << "the emitter's own direction stays";
  }
  placement->handleEvent(here, &observed, 0.1f);
  // The count applies to each event: five more are added to the five already there.
  EXPECT_EQ(liveParticles(target).size(), 10u);
  // Particles the emitter makes on its own inherit nothing.
  spawn->perFrame = 1;
  stepFrameTree(root, 0.1f);
  // The newest particle is last. It sits at the emitter's x of 0 and not at 7, so the inherited
  // values apply to forced emission alone and do not linger.
  EXPECT_EQ(liveParticles(target).back()->position.x, 0.0f);

  // An emitter that is not there is looked up again at the next event.
  auto* waiting = makeHandler<engine::PSDoPlacementParticleEventHandler>("DoPlacementParticle");
  waiting->assignForceEmitterName("later");
  waiting->handleEvent(here, &observed, 0.1f);
  EXPECT_FALSE(waiting->targetFound);
  // Renaming the emitter stands in for one that turns up later. The failed lookup must not be
  // remembered as final.
  spawn->name = "later";
  waiting->handleEvent(here, &observed, 0.1f);
  EXPECT_TRUE(waiting->targetFound);
}

TEST_F(PSObserversAndHandlers, ListenersLeaveTheTechniqueTheyListenTo)
{
  // A slave emitter and a placement handler in one technique both listen to another. Either
  // technique is let go while the other runs on; the sanitizers see any notice to a destroyed
  // listener or any use of a destroyed technique.
  for (bool dropListeners : {true, false})
  {
    PSParticleSystem3D* root = nullptr;
    PSParticleSystem3D* here = nullptr;
    PSParticleSystem3D* target = nullptr;
    {
      // The pool ends with this block and gives up the creation references. The counts checked
      // after it then show just who really holds the techniques.
      engine::DeferredReleasePool inner("listeners");
      TestEmitter* spawn = TestEmitter::make(1, Vector3F(0, 1, 0), 3.0f);
      spawn->name = "spawn";
      target = makeTechnique("target", spawn);
      auto* slave = engine::PSSlaveEmitter::make();
      slave->assignMasterTechniqueName("target");
      here = makeTechnique("here", slave);
      // Fires for the first slave particle only, so the two do not feed each other up to the quota.
      auto* observer = makeKind<engine::PSOnCountObserver>("OnCount");
      // The condition is "less than" by default, so with a threshold of 2 the count of 1 fires and
      // no later count does.
      observer->countThreshold = 2;
      auto* placement = makeHandler<engine::PSDoPlacementParticleEventHandler>("DoPlacementParticle");
      placement->assignForceEmitterName("spawn");
      observer->attachHandler(placement);
      here->attachObserver(observer);
      root = makeRoot({here, target});
      // The root has no parent to hold it, so it needs a reference of its own to outlive the pool.
      root->addReference();
      root->startSystem();
      // Both listeners must have found the target before anything is detached, or the test would
      // have no connection to take apart; the checks that follow confirm it.
      for (int i = 0; i < 3; ++i)
        stepFrameTree(root, 0.1f);
      EXPECT_TRUE(placement->targetFound);
      EXPECT_EQ(slave->readMasterTechnique(), target);
      EXPECT_GT(liveParticles(here).size(), 0u);
    }
    PSParticleSystem3D* dropped = dropListeners ? here : target;
    // Only the root (and, for the target, the two listeners) hold the technique let go.
    EXPECT_EQ(dropped->readReferenceCount(), dropListeners ? 1u : 3u);
    root->detachChild(dropped, true);
    // The remaining technique runs on, which brings up any notice or pointer still aimed at the
    // one let go. The dropped pointer must not be used from here on.
    for (int i = 0; i < 3; ++i)
      stepFrameTree(root, 0.1f);
    // Balances the reference taken inside the pool's block.
    root->dropReference();
  }
}

TEST_F(PSObserversAndHandlers, ASlaveEmitsExactlyOneParticlePerMasterParticle)
{
  TestEmitter* mine = TestEmitter::make(1, Vector3F(2, 0, 0), 10.0f);
  mine->name = "mine";
  TestEmitter* others = TestEmitter::make(1, Vector3F(0, 0, 3), 10.0f);
  others->name = "others";
  PSParticleSystem3D* master = makeTechnique("master", mine);
  master->attachEmitter(others);
  auto* slave = engine::PSSlaveEmitter::make();
  slave->assignMasterTechniqueName("master");
  auto* rate = new engine::PSDynamicAttributeFixed();
  // At 100 a second the slave would make ten particles a frame by its rate. The exact counts below
  // show that the rate is ignored and that master particles alone cause an emission.
  rate->assignValue(100.0f);
  slave->assignRate(rate);
  PSParticleSystem3D* slaves = makeTechnique("slaves", slave);
  engine::PSBehaviour* follow = engine::PSSlaveBehaviour::make();
  follow->factoryKey = "Slave";
  // The template gives every slave particle a behaviour of its own, and that is where the link to
  // its master particle is kept.
  slaves->attachBehaviourTemplate(follow);
  PSParticleSystem3D* root = makeRoot({master, slaves});
  root->startSystem();
  // The slave starts listening when its technique prepares, in its first frame: after the master
  // has emitted the particles of that frame.
  stepFrameTree(root, 0.1f);
  // Particles emitted before the slave listens stay without a partner for good. Their number is
  // measured here, and the later counts subtract it.
  const std::size_t unmirrored = liveParticles(master).size() - liveParticles(slaves).size();
  EXPECT_EQ(liveParticles(slaves).size(), 0u);
  for (int i = 0; i < 3; ++i)
    stepFrameTree(root, 0.1f);
  // Two emitters at one particle a frame make 8 in four frames, and 10 after the fifth.
  EXPECT_EQ(liveParticles(master).size(), 8u);
  EXPECT_EQ(liveParticles(slaves).size(), 8u - unmirrored);
  PSParticle3D* last = liveParticles(slaves).back();
  // This check is fatal because the next line indexes the list and casts without testing the type.
  ASSERT_EQ(last->behaviours.size(), 1u);
  // The newest slave particle belongs to the newest master particle, so the link is made for each
  // particle and not to the master technique as a whole.
  EXPECT_EQ(static_cast<engine::PSSlaveBehaviour*>(last->behaviours[0])->masterParticle,
            liveParticles(master).back());

  // Naming the master's emitter ignores the particles of its other emitters.
  slave->assignMasterEmitterName("mine");
  stepFrameTree(root, 0.1f);
  EXPECT_EQ(liveParticles(master).size(), 10u);
  // The frame adds two master particles, but only the one from "mine" is mirrored: 8 + 1 = 9, less
  // those missed at the start.
  EXPECT_EQ(liveParticles(slaves).size(), 9u - unmirrored);
  PSParticle3D* newest = liveParticles(slaves).back();
  // The slave takes over the master particle's direction with its length of 2 and does not make it
  // a unit vector. A particle from the other emitter would have shown z = 3.
  EXPECT_EQ(newest->emissionDirection.x, 2.0f);
  EXPECT_EQ(newest->emissionDirection.z, 0.0f);
  EXPECT_EQ(newest->emissionDirectionLength, 2.0f);
}

TEST_F(PSObserversAndHandlers, AMeshSurfaceEmitterEmitsByRateOnlyWithAMeshName)
{
  for (bool named : {true, false})
  {
    auto* mesh = engine::PSMeshSurfaceEmitter::make();
    auto* rate = new engine::PSDynamicAttributeFixed();
    rate->assignValue(10.0f);
    mesh->assignRate(rate);
    mesh->assignDirection(Vector3F(0, 0, 1));
    auto* straight = new engine::PSDynamicAttributeFixed();
    straight->assignValue(0.0f);
    mesh->assignSpreadAngle(straight);
    if (named)
      mesh->assignMeshName("rock.mesh", false);
    PSParticleSystem3D* technique = makeTechnique("t", mesh);
    PSParticleSystem3D* root = makeRoot({technique});
    root->startSystem();
    // One step of 0.5 s at 10 a second makes the 5 particles checked below.
    stepFrameTree(root, 0.5f);
    const std::vector<PSParticle3D*> made = liveParticles(technique);
    if (!named)
    {
      EXPECT_TRUE(made.empty());
      // Without a name the emitter stays silent in spite of its rate, and the checks on the mesh
      // description do not apply.
      continue;
    }
    ASSERT_NE(mesh->readMeshDescription(), nullptr);
    EXPECT_TRUE(mesh->readMeshDescription()->triangles.empty());
    ASSERT_EQ(made.size(), 5u);
    EXPECT_EQ(made.front()->emissionDirection.z, 1.0f);
    // With no triangle to choose from, the particles start at the emitter's own position and keep
    // its direction.
    EXPECT_EQ(made.front()->emissionPosition.x, 0.0f);
  }
}

} // namespace psobserver_test

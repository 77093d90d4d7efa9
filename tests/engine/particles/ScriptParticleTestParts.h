// Parts of script techniques built in code for the technique tests: an emitter that asks for a
// fixed number of particles per frame and gives them one velocity and life, and an affector, an
// observer and a renderer that write every call they get into a shared log.
#pragma once

#include "engine/particles/PSAffector.h"
#include "engine/particles/PSEmitter.h"
#include "engine/particles/PSObserver.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSRender.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace scriptparticletest
{

using CallLog = std::vector<std::string>;

// The part comes back with its release already scheduled, so callers must not release it
// themselves. Whoever wants it for longer has to attach it or take a reference.
template <typename T> T* makeDeferred()
{
  T* part = new (std::nothrow) T();
  part->deferRelease();
  return part;
}

// Emission is fully predictable here: neither count, velocity nor life depends on time or on a
// random draw.
class TestEmitter : public engine::PSEmitter
{
public:
  // The same key is stored in factoryKey and used in registerTestKinds. The two must agree for a
  // copy to be made through the registry.
  static constexpr const char* kType = "TestEmitter";

  static TestEmitter* make(std::uint16_t perFrame, const engine::Vector3F& velocity, float life,
                           CallLog* log = nullptr)
  {
    TestEmitter* emitter = makeDeferred<TestEmitter>();
    emitter->factoryKey = kType;
    emitter->perFrame = perFrame;
    emitter->velocity = velocity;
    emitter->life = life;
    emitter->log = log;
    return emitter;
  }

  // The call is logged before the base class acts on it. The stop, pause and resume handlers below
  // log without calling the base.
  void onSystemStarted() override
  {
    note("started");
    PSEmitter::onSystemStarted();
  }
  void onSystemStopped() override { note("stopped"); }
  void onSystemPaused() override { note("paused"); }
  void onSystemResumed() override { note("resumed"); }
  void prepareForRun() override
  {
    note("prepare");
    PSEmitter::prepareForRun();
  }
  void finishRun() override { note("finish"); }
  // The count ignores the step length, so n steps ask for n times perFrame particles however long
  // they are; a disabled emitter asks for none.
  std::uint16_t countParticlesToEmit(float dt) override
  {
    (void)dt;
    return readEnabled() ? perFrame : 0;
  }
  void setUpEmittedParticle(engine::PSParticle3D* particle) override
  {
    // The base runs first, since the lines after it overwrite what it may have set with the fixed
    // test values.
    PSEmitter::setUpEmittedParticle(particle);
    particle->velocity = velocity;
    // The direction is the velocity itself and is not normalised; a velocity of (3, 4, 0) gives a
    // direction of that length and a speed of 5.
    particle->emissionDirection = velocity;
    // Speed and velocity length agree, so the particle's current speed is the length of its velocity.
    particle->emissionSpeed = std::sqrt(velocity.dotWith(velocity));
    particle->emissionVelocityLength = particle->emissionSpeed;
    // Both fields get the same value so that the particle starts with its whole life ahead.
    particle->lifeSpan = life;
    particle->lifeLeft = life;
  }
  engine::PSEmitter* clone() override
  {
    TestEmitter* copy = makeDeferred<TestEmitter>();
    copySettingsTo(copy);
    return copy;
  }
  void copySettingsTo(engine::PSEmitter* target) const override
  {
    PSEmitter::copySettingsTo(target);
    // The cast is unchecked, so the target must be a TestEmitter, as it is when clone calls this.
    auto* test = static_cast<TestEmitter*>(target);
    test->perFrame = perFrame;
    test->velocity = velocity;
    test->life = life;
    // Copies write into the same log as their original, so a test can follow both in one sequence.
    test->log = log;
  }

  // An emitter fresh from the registry has this 0 and emits nothing until settings are copied into
  // it.
  std::uint16_t perFrame = 0;
  engine::Vector3F velocity;
  float life = 1.0f;
  // Not owned. The log has to outlive the emitter and its copies; null switches the recording off.
  CallLog* log = nullptr;

private:
  void note(const char* call)
  {
    if (log != nullptr)
    {
      // The emitter's name is part of the entry, as in "emitter a started", so several emitters
      // can share one log.
      log->push_back(std::string("emitter ") + name + " " + call);
    }
  }
};

class RecordingAffector : public engine::PSAffector
{
public:
  static constexpr const char* kType = "RecordingAffector";

  static RecordingAffector* make(CallLog* log)
  {
    RecordingAffector* affector = makeDeferred<RecordingAffector>();
    affector->factoryKey = kType;
    affector->log = log;
    return affector;
  }

  void onSystemStarted() override { note("started"); }
  void onSystemStopped() override { note("stopped"); }
  void onSystemPaused() override { note("paused"); }
  void onSystemResumed() override { note("resumed"); }
  void affectParticle(engine::PSParticle3D& particle, float dt) override
  {
    (void)dt;
    // Just the address is kept and the particle is left unchanged. A particle affected in three
    // steps appears three times.
    seen.push_back(&particle);
  }
  void copySettingsTo(engine::PSAffector& target) const override
  {
    PSAffector::copySettingsTo(target);
    // The log is passed on but the list of seen particles is not, so a copy starts with an empty
    // list.
    static_cast<RecordingAffector&>(target).log = log;
  }

  CallLog* log = nullptr;
  // These serve to identify particles. The store may reuse a particle later, so its contents need
  // not be those of the moment it was recorded.
  std::vector<const engine::PSParticle3D*> seen;

private:
  void note(const char* call)
  {
    if (log != nullptr)
    {
      log->push_back(std::string("affector ") + call);
    }
  }
};

class RecordingObserver : public engine::PSObserver
{
public:
  static constexpr const char* kType = "RecordingObserver";

  static RecordingObserver* make(CallLog* log)
  {
    RecordingObserver* observer = makeDeferred<RecordingObserver>();
    observer->factoryKey = kType;
    observer->log = log;
    return observer;
  }

  void onSystemStarted() override
  {
    note("started");
    PSObserver::onSystemStarted();
  }
  void onSystemStopped() override { note("stopped"); }
  // Answering false means the condition is never met, so the observer records each particle it is
  // asked about without setting off a reaction.
  bool meetsCondition(engine::PSParticle3D* particle, float dt) override
  {
    (void)dt;
    observed.push_back(particle);
    return false;
  }
  void copySettingsTo(engine::PSObserver* target) const override
  {
    PSObserver::copySettingsTo(target);
    static_cast<RecordingObserver*>(target)->log = log;
  }

  CallLog* log = nullptr;
  std::vector<const engine::PSParticle3D*> observed;

private:
  void note(const char* call)
  {
    if (log != nullptr)
    {
      log->push_back(std::string("observer ") + call);
    }
  }
};

// This renderer draws nothing. It is not entered in a registry, so copies of it come from clone.
class RecordingRender : public engine::PSRender
{
public:
  static RecordingRender* make(CallLog* log)
  {
    RecordingRender* render = makeDeferred<RecordingRender>();
    render->typeName = "Recording";
    render->log = log;
    return render;
  }

  void drawParticles(engine::Renderer* renderer, const engine::Matrix4F& transform,
                     engine::ParticleSystem3D* system) override
  {
    (void)renderer;
    (void)transform;
    // One entry per draw call, holding the number of live particles at that moment. The cast
    // requires a system of the script kind.
    drawnCounts.push_back(static_cast<engine::PSParticleSystem3D*>(system)->readParticleStore().liveCount());
  }
  void onSystemStarted() override
  {
    note("started");
    PSRender::onSystemStarted();
  }
  void onSystemStopped() override
  {
    // Logged ahead of the base call, so the entry stands before anything the base class may
    // trigger.
    note("stopped");
    PSRender::onSystemStopped();
  }
  void prepareForRun() override { note("prepare"); }
  void finishRun() override { note("finish"); }
  engine::PSRender* clone() override
  {
    // Going through make gives the copy its type name and the shared log; copyInto then adds the
    // base settings. The drawn counts are not carried over.
    RecordingRender* copy = make(log);
    copyInto(copy);
    return copy;
  }

  CallLog* log = nullptr;
  std::vector<std::size_t> drawnCounts;

private:
  void note(const char* call)
  {
    if (log != nullptr)
    {
      log->push_back(std::string("renderer ") + call);
    }
  }
};

// Enters the test kinds in the registries, so that copies of techniques can make them.
inline void registerTestKinds()
{
  // Call this before a technique holding these parts is copied. The factories yield bare parts
  // without a log, which copySettingsTo fills in afterwards.
  engine::PSEmitterRegistry::singleton().registerKind(TestEmitter::kType,
                                                      [] { return makeDeferred<TestEmitter>(); });
  engine::PSAffectorRegistry::singleton().registerKind(RecordingAffector::kType,
                                                       [] { return makeDeferred<RecordingAffector>(); });
  engine::PSObserverRegistry::singleton().registerKind(RecordingObserver::kType,
                                                       [] { return makeDeferred<RecordingObserver>(); });
}

// Steps a system and, after it, every child technique, as the scheduler would in one frame.
inline void stepFrameTree(engine::PSParticleSystem3D* root, float dt)
{
  // The root goes first, so a technique it attaches during its own step is already among the
  // children stepped below.
  root->stepFrame(dt);
  for (engine::Node* child : root->readChildren())
  {
    // Children that are not techniques are passed over, and the walk goes one level deep: children
    // of a child are not stepped here.
    if (auto* technique = dynamic_cast<engine::PSParticleSystem3D*>(child))
    {
      technique->stepFrame(dt);
    }
  }
}

// Live particles of the drawn store, in list order.
inline std::vector<engine::PSParticle3D*> liveParticles(const engine::PSParticleSystem3D* technique)
{
  std::vector<engine::PSParticle3D*> particles;
  for (engine::Particle3D* particle : technique->readParticleStore().readLive())
  {
    // The downcast relies on the store of a script technique holding PSParticle3D objects. The
    // result lists pointers, so it goes stale once a later step ends or reuses a particle.
    particles.push_back(static_cast<engine::PSParticle3D*>(particle));
  }
  return particles;
}

} // namespace scriptparticletest

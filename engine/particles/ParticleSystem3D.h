// The foundation of the 3D particle family: the particle record, the store that recycles particles
// between a live and a spare list, the three reference-counted parts a system owns (emitter,
// affector, renderer) and the system node with its run states.
#pragma once

#include "engine/foundation/Matrix4F.h"
#include "engine/foundation/Rotation4F.h"
#include "engine/foundation/Vector3F.h"
#include "engine/foundation/Vector4F.h"
#include "engine/render/BlendFactors.h"
#include "engine/render/RenderState.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/Node.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine
{

class ParticleSystem3D;
class Renderer;

// One particle: where it is, how it is turned, tinted and sized, and free values for its users.
class Particle3D
{
public:
  Particle3D() = default;
  Particle3D(const Particle3D&) = delete;
  Particle3D& operator=(const Particle3D&) = delete;
  virtual ~Particle3D() = default;

  Vector3F position;
  Rotation4F orientation;
  Vector4F colour{1.0f, 1.0f, 1.0f, 1.0f};
  float texCoordMin[2] = {0.0f, 0.0f};
  float texCoordMax[2] = {1.0f, 1.0f};
  float width = 1.0f;
  float height = 1.0f;
  float depth = 1.0f;
  // Values of the particle's users; the pointed-to values are not owned.
  std::unordered_map<std::string, void*> userValues;
};

// The particles of one system (or of one kind of emitted object), each either live (simulated) or
// spare (waiting to be emitted). Moving a particle between the lists allocates nothing. The store
// does not own its particles: whoever filled it destroys them (destroyAll).
class ParticleStore
{
public:
  using ParticleList = std::list<Particle3D*>;

  ParticleStore() = default;
  ParticleStore(const ParticleStore&) = delete;
  ParticleStore& operator=(const ParticleStore&) = delete;
  // A moved store's walk starts afresh.
  ParticleStore(ParticleStore&& other) noexcept : live(std::move(other.live)), spare(std::move(other.spare))
  {
  }
  ParticleStore& operator=(ParticleStore&& other) noexcept
  {
    live = std::move(other.live);
    spare = std::move(other.spare);
    cursor = live.end();
    cursorBeforeFirst = false;
    return *this;
  }

  void addSpare(Particle3D* particle) { spare.push_back(particle); }
  // Moves the first spare particle to the end of the live list; null when none is spare.
  Particle3D* activateFirstSpare();
  // Moves the particle at the cursor to the end of the spare list; the next advanceCursor reaches
  // the retired particle's successor.
  void retire();
  // Moves every live particle, in order, to the end of the spare list.
  void retireAll();
  // retireAll, then deletes every particle and empties the store.
  void destroyAll();
  std::size_t liveCount() const { return live.size(); }
  std::size_t spareCount() const { return spare.size(); }

  // The walk over the live list: startWalk, then while cursorParticle() is not null, work on it and
  // advanceCursor (or retire, then advanceCursor).
  void startWalk()
  {
    cursor = live.begin();
    cursorBeforeFirst = false;
  }
  Particle3D* cursorParticle() const
  {
    return (cursorBeforeFirst || cursor == live.end()) ? nullptr : *cursor;
  }
  void advanceCursor();

  const ParticleList& readLive() const { return live; }
  const ParticleList& readSpare() const { return spare; }

private:
  ParticleList live;
  ParticleList spare;
  ParticleList::iterator cursor = live.end();
  // Set when the first live particle was retired: the cursor stands before the new first one.
  bool cursorBeforeFirst = false;
};

// The base of the parts that emit particles into a system.
class Particle3DEmitter : public Ref
{
public:
  ~Particle3DEmitter() override { owner = nullptr; }
  virtual void visitParticle(Particle3D* particle, float dt)
  {
    (void)particle;
    (void)dt;
  }

  ParticleSystem3D* owner = nullptr;
  bool enabled = true;
};

// The base of the parts that change the live particles of a system.
class Particle3DAffector : public Ref
{
public:
  ~Particle3DAffector() override { owner = nullptr; }
  virtual void visitParticle(Particle3D* particle, float dt)
  {
    (void)particle;
    (void)dt;
  }

  ParticleSystem3D* owner = nullptr;
  bool enabled = true;
};

// The base of the parts that draw the particles of a system.
class Particle3DRender : public Ref
{
public:
  Particle3DRender();
  virtual void drawParticles(Renderer* renderer, const Matrix4F& transform, ParticleSystem3D* system) = 0;
  virtual void onSystemStarted() { isRendering = true; }
  virtual void onSystemStopped() { isRendering = false; }
  virtual void applySystemScale(const Vector3F& scale) { systemScale = scale; }
  virtual void reloadResources() {}

  void assignDepthTest(bool on);
  void assignDepthWrite(bool on);
  void assignBlendFactors(const BlendFactors& factors);
  void copyInto(Particle3DRender* target) const;

  bool readDepthTest() const { return depthTest; }
  bool readDepthWrite() const { return depthWrite; }

  ParticleSystem3D* owner = nullptr;
  RenderState::PipelineOverrides pipelineOverrides;
  bool isRendering = true;
  Vector3F systemScale{1.0f, 1.0f, 1.0f};

protected:
  // Reported by readDepthTest; the overrides change only through assignDepthTest.
  bool depthTest = true;
  bool depthWrite = false;
};

// The scene-graph node of a 3D particle system: run state, parts and the store of drawn particles.
class ParticleSystem3D : public Node, public BlendProtocol
{
public:
  enum class State : std::int32_t
  {
    Stopped = 0,
    Running = 1,
    Paused = 2,
  };

  ParticleSystem3D();
  ~ParticleSystem3D() override;

  void assignBlend(const BlendFactors& factors) override { blend = factors; }
  const BlendFactors& readBlend() const override { return blend; }
  virtual void startSystem();
  virtual void stopSystem();
  virtual void pauseSystem();
  virtual void resumeSystem();
  virtual std::int32_t countLiveParticles() const { return 0; }

  void emitDrawCommands(Renderer* renderer, const Matrix4F& transform, std::uint32_t flags) override;
  void stepFrame(float dt) override;

  // Takes a reference on the new renderer and drops the one on the previous; null clears it.
  void assignRenderer(Particle3DRender* value);
  Particle3DRender* readRenderer() const { return renderer; }
  // Nothing for null or an affector already attached.
  void attachAffector(Particle3DAffector* affector);
  void detachAllAffectors();
  const std::vector<Particle3DAffector*>& readAffectors() const { return affectors; }

  State readRunState() const { return runState; }
  void assignParticleQuota(std::uint32_t quota) { particleQuota = quota; }
  std::uint32_t readParticleQuota() const { return particleQuota; }
  void assignKeepLocal(bool on) { keepLocal = on; }
  bool readKeepLocal() const { return keepLocal; }
  void assignEnabled(bool on) { enabled = on; }
  bool readEnabled() const { return enabled; }
  const ParticleStore& readParticleStore() const { return particleStore; }

protected:
  State runState = State::Stopped;
  // Owned (one reference); the base frame step hands every live particle to it.
  Particle3DEmitter* baseEmitter = nullptr;
  std::vector<Particle3DAffector*> affectors;
  Particle3DRender* renderer = nullptr;
  ParticleStore particleStore;
  std::uint32_t particleQuota = 0;
  BlendFactors blend{backend::BlendFactor::SourceAlpha, backend::BlendFactor::OneMinusSourceAlpha};
  bool keepLocal = false;
  bool enabled = true;
};

} // namespace engine

/*
 * Recycles particle pointers between a live and a spare list, and steps a system node that hands
 * each live particle first to its emitter and then to its affectors, in the order they were
 * attached. The step walks the live list through the store's single cursor, so a particle may be
 * retired during its own visit, but a second walk must not start inside one. Drawing is left to a
 * reference-counted renderer, which is also told when the system starts and stops.
 */
#include "engine/particles/ParticleSystem3D.h"

#include <algorithm>
#include <iterator>

namespace engine
{

Particle3D* ParticleStore::activateFirstSpare()
{
  if (spare.empty())
  {
    return nullptr;
  }
  // Appending at the tail lets a walk that has not yet reached the end still visit the new
  // particle in the same pass.
  live.splice(live.end(), spare, spare.begin());
  return live.back();
}

// With A, B, C live and the cursor on B, the cursor falls back to A and the next advance reaches
// C. With the cursor on A there is no predecessor, so the flag is set and the next advance takes
// the new first particle, B.
void ParticleStore::retire()
{
  if (cursorBeforeFirst || cursor == live.end())
  {
    return;
  }
  const bool wasFirst = cursor == live.begin();
  const ParticleList::iterator retired = cursor;
  if (!wasFirst)
  {
    // Must come before the splice, after which the iterator belongs to the spare list and its
    // neighbours are spare particles.
    cursor = std::prev(retired);
  }
  spare.splice(spare.end(), live, retired);
  if (wasFirst)
  {
    cursor = live.end();
    cursorBeforeFirst = true;
  }
}

void ParticleStore::advanceCursor()
{
  if (cursorBeforeFirst)
  {
    cursorBeforeFirst = false;
    cursor = live.begin();
    return;
  }
  if (cursor != live.end())
  {
    ++cursor;
  }
}

void ParticleStore::retireAll()
{
  spare.splice(spare.end(), live);
  // The old cursor may now point into the spare list, so it is reset to the live end.
  cursor = live.end();
  cursorBeforeFirst = false;
}

void ParticleStore::destroyAll()
{
  retireAll();
  for (Particle3D* particle : spare)
  {
    delete particle;
  }
  spare.clear();
}

Particle3DRender::Particle3DRender()
{
  pipelineOverrides.overrideCulling(false);
  pipelineOverrides.overrideCullSide(backend::FaceCulling::Back);
  pipelineOverrides.overrideDepthTest(false);
  pipelineOverrides.overrideDepthWrite(false);
  pipelineOverrides.overrideBlending(true);
}

void Particle3DRender::assignDepthTest(bool on)
{
  depthTest = on;
  pipelineOverrides.overrideDepthTest(on);
}

void Particle3DRender::assignDepthWrite(bool on)
{
  depthWrite = on;
  pipelineOverrides.overrideDepthWrite(on);
}

void Particle3DRender::assignBlendFactors(const BlendFactors& factors)
{
  pipelineOverrides.overrideBlendFactors(factors.source, factors.destination);
}

// The owner is left alone, so the target stays with its own system.
void Particle3DRender::copyInto(Particle3DRender* target) const
{
  if (target == nullptr)
  {
    return;
  }
  target->pipelineOverrides = pipelineOverrides;
  target->isRendering = isRendering;
  target->systemScale = systemScale;
  target->depthTest = depthTest;
  target->depthWrite = depthWrite;
}

ParticleSystem3D::ParticleSystem3D() = default;

ParticleSystem3D::~ParticleSystem3D()
{
  detachAllAffectors();
  if (baseEmitter != nullptr)
  {
    baseEmitter->dropReference();
    baseEmitter = nullptr;
  }
  assignRenderer(nullptr);
}

void ParticleSystem3D::startSystem()
{
  if (runState == State::Running)
  {
    return;
  }
  if (renderer != nullptr)
  {
    renderer->onSystemStarted();
  }
  startPerFrameUpdate();
  runState = State::Running;
}

void ParticleSystem3D::stopSystem()
{
  if (runState == State::Stopped)
  {
    return;
  }
  if (renderer != nullptr)
  {
    renderer->onSystemStopped();
  }
  stopPerFrameUpdate();
  runState = State::Stopped;
}

void ParticleSystem3D::pauseSystem()
{
  // The per-frame update stays registered and the renderer is not told; stepFrame simply returns
  // early until the state is Running again.
  if (runState == State::Running)
  {
    runState = State::Paused;
  }
}

void ParticleSystem3D::resumeSystem()
{
  if (runState == State::Paused)
  {
    runState = State::Running;
  }
}

void ParticleSystem3D::emitDrawCommands(Renderer* drawRenderer, const Matrix4F& transform,
                                        std::uint32_t flags)
{
  (void)flags;
  // The base count is 0, so a subclass has to override countLiveParticles before anything is
  // drawn.
  if (countLiveParticles() != 0 && renderer != nullptr)
  {
    renderer->drawParticles(drawRenderer, transform, this);
  }
}

void ParticleSystem3D::stepFrame(float dt)
{
  if (runState != State::Running)
  {
    return;
  }
  for (particleStore.startWalk(); Particle3D* particle = particleStore.cursorParticle();
       particleStore.advanceCursor())
  {
    if (baseEmitter != nullptr)
    {
      baseEmitter->visitParticle(particle, dt);
    }
    // Affectors still see a particle that the emitter has just retired. A visit must not attach or
    // detach affectors, since that changes the vector under this loop.
    for (Particle3DAffector* affector : affectors)
    {
      affector->visitParticle(particle, dt);
    }
  }
}

void ParticleSystem3D::assignRenderer(Particle3DRender* value)
{
  // Without this test, reassigning the current renderer could drop its last reference before a new
  // one is taken.
  if (value == renderer)
  {
    return;
  }
  if (renderer != nullptr)
  {
    renderer->dropReference();
  }
  renderer = value;
  if (renderer != nullptr)
  {
    renderer->owner = this;
    renderer->addReference();
  }
}

void ParticleSystem3D::attachAffector(Particle3DAffector* affector)
{
  // One entry per affector keeps the references balanced, as detachAllAffectors drops one for each
  // entry.
  if (affector == nullptr || std::find(affectors.begin(), affectors.end(), affector) != affectors.end())
  {
    return;
  }
  affector->owner = this;
  affector->addReference();
  affectors.push_back(affector);
}

void ParticleSystem3D::detachAllAffectors()
{
  for (Particle3DAffector* affector : affectors)
  {
    affector->dropReference();
  }
  affectors.clear();
}

} // namespace engine

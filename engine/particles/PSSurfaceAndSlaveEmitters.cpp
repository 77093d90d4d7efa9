#include "engine/particles/PSSurfaceAndSlaveEmitters.h"

#include "engine/particles/PSBehaviour.h"
#include "engine/particles/PSKindMaking.h"
#include "engine/particles/PSParticle3D.h"
#include "engine/particles/PSParticleSystem3D.h"

#include <cmath>
#include <new>

namespace engine
{

// Mesh surface.

PSMeshSurfaceEmitter* PSMeshSurfaceEmitter::make()
{
  return psMakeDeferred<PSMeshSurfaceEmitter>();
}

PSEmitter* PSMeshSurfaceEmitter::clone()
{
  PSMeshSurfaceEmitter* copy = make();
  if (copy != nullptr)
    copySettingsTo(copy);
  return copy;
}

void PSMeshSurfaceEmitter::copySettingsTo(PSEmitter* target) const
{
  PSEmitter::copySettingsTo(target);
  auto* mesh = static_cast<PSMeshSurfaceEmitter*>(target);
  mesh->meshName = meshName;
  mesh->triangleDistribution = triangleDistribution;
  mesh->meshOrientation = meshOrientation;
  mesh->meshScale = meshScale;
}

void PSMeshSurfaceEmitter::rebuildDescription()
{
  meshDescription.reset(new (std::nothrow) PSMeshDescription());
  if (meshDescription != nullptr)
    meshDescription->distribution = triangleDistribution;
}

void PSMeshSurfaceEmitter::assignMeshName(const std::string& value, bool rebuild)
{
  meshName = value;
  if (rebuild)
    rebuildDescription();
}

void PSMeshSurfaceEmitter::prepareForRun()
{
  PSEmitter::prepareForRun();
  if (!meshName.empty())
    rebuildDescription();
}

void PSMeshSurfaceEmitter::finishRun()
{
  PSEmitter::finishRun();
}

std::uint16_t PSMeshSurfaceEmitter::countParticlesToEmit(float dt)
{
  if (meshDescription == nullptr)
    return 0;
  return PSEmitter::countParticlesToEmit(dt);
}

void PSMeshSurfaceEmitter::placeParticle(PSParticle3D* particle)
{
  (void)particle;
  aimedByMesh = false;
  // No triangles are ever loaded for a mesh name, so there is nowhere to place the particle.
}

void PSMeshSurfaceEmitter::aimParticle(PSParticle3D* particle)
{
  if (!aimedByMesh)
    PSEmitter::aimParticle(particle);
}

// Slave.

PSSlaveEmitter* PSSlaveEmitter::make()
{
  return psMakeDeferred<PSSlaveEmitter>();
}

PSSlaveEmitter::~PSSlaveEmitter()
{
  leaveMaster();
}

PSEmitter* PSSlaveEmitter::clone()
{
  PSSlaveEmitter* copy = make();
  if (copy != nullptr)
    copySettingsTo(copy);
  return copy;
}

void PSSlaveEmitter::copySettingsTo(PSEmitter* target) const
{
  PSEmitter::copySettingsTo(target);
  auto* slave = static_cast<PSSlaveEmitter*>(target);
  slave->masterTechniqueName = masterTechniqueName;
  slave->masterEmitterName = masterEmitterName;
  slave->masterEmitterNameGiven = masterEmitterNameGiven;
}

void PSSlaveEmitter::onSystemStarted()
{
  PSEmitter::onSystemStarted();
  assignEnabled(false);
}

PSParticleSystem3D* PSSlaveEmitter::findMasterTechnique() const
{
  PSParticleSystem3D* system = readSystem();
  PSParticleSystem3D* parent = system != nullptr ? system->readParentSystem() : nullptr;
  if (parent == nullptr)
    return nullptr;
  for (Node* child : parent->readChildren())
  {
    auto* technique = dynamic_cast<PSParticleSystem3D*>(child);
    if (technique != nullptr && technique->readName() == masterTechniqueName)
      return technique;
  }
  return nullptr;
}

void PSSlaveEmitter::prepareForRun()
{
  PSEmitter::prepareForRun();
  PSParticleSystem3D* system = readSystem();
  if (system == nullptr || system->readParentSystem() == nullptr)
    return;
  PSParticleSystem3D* found = findMasterTechnique();
  if (found != masterTechnique)
  {
    leaveMaster();
    if (found != nullptr)
    {
      // A technique notifies listeners it does not hold: the slave keeps another technique alive
      // while it listens to it. Its own technique outlives it.
      masterTechnique = found;
      retainsMaster = found != system;
      if (retainsMaster)
        found->addReference();
      found->attachListener(this);
    }
  }
  enabled = false;
}

void PSSlaveEmitter::finishRun()
{
  PSEmitter::finishRun();
  leaveMaster();
}

void PSSlaveEmitter::leaveMaster()
{
  if (masterTechnique == nullptr)
    return;
  // The own technique is left only while it still holds this emitter: one that let it go may be
  // gone already.
  if (retainsMaster || owner == masterTechnique)
    masterTechnique->detachListener(this);
  if (retainsMaster)
    masterTechnique->dropReference();
  masterTechnique = nullptr;
  retainsMaster = false;
}

void PSSlaveEmitter::onMasterParticleEmitted(PSParticleSystem3D* system, PSParticle3D* particle)
{
  (void)system;
  if (particle == nullptr)
    return;
  if (masterEmitterNameGiven &&
      (particle->sourceEmitter == nullptr || particle->sourceEmitter->name != masterEmitterName))
    return;
  masterPosition = particle->position;
  masterDirection = particle->velocity;
  masterParticle = particle;
  PSParticleSystem3D* own = readSystem();
  if (own == nullptr)
    return;
  enabled = true;
  own->emitNow(this, 1);
  enabled = false;
}

void PSSlaveEmitter::onMasterParticleExpired(PSParticleSystem3D* system, PSParticle3D* particle)
{
  (void)system;
  (void)particle;
}

void PSSlaveEmitter::placeParticle(PSParticle3D* particle)
{
  particle->position = masterPosition;
  particle->emissionPosition = masterPosition;
}

void PSSlaveEmitter::aimParticle(PSParticle3D* particle)
{
  particle->velocity = masterDirection;
  particle->emissionDirection = masterDirection;
  particle->emissionDirectionLength = std::sqrt(masterDirection.dotWith(masterDirection));
  for (PSBehaviour* behaviour : particle->behaviours)
  {
    if (behaviour->factoryKey == "Slave")
    {
      if (auto* slave = dynamic_cast<PSSlaveBehaviour*>(behaviour))
        slave->masterParticle = masterParticle;
    }
  }
}

void registerSurfaceAndSlaveEmitterKinds(PSEmitterRegistry& registry)
{
  psEnterKind<PSMeshSurfaceEmitter>(registry, "MeshSurface");
  psEnterKind<PSSlaveEmitter>(registry, "Slave");
}

} // namespace engine

// Emitters that do not place particles by a fixed shape: one on the triangles of a named mesh (no
// triangle data is loaded anywhere, so its description stays empty and it never places a
// particle), and one that emits a particle for every particle a named master technique emits, at
// that particle's place and along its velocity.
#pragma once

#include "engine/foundation/Rotation4F.h"
#include "engine/particles/PSEmitter.h"
#include "engine/particles/PSListener.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

// The triangles of a mesh and how points are spread over them.
struct PSMeshDescription
{
  struct Triangle
  {
    Vector3F corners[3];
    Vector3F normal;
  };

  std::vector<Triangle> triangles;
  std::int32_t distribution = 0;
};

class PSMeshSurfaceEmitter : public PSEmitter
{
public:
  static PSMeshSurfaceEmitter* make();
  PSEmitter* clone() override;
  void copySettingsTo(PSEmitter* target) const override;

  // Rebuilds the (empty) description when a mesh is named.
  void prepareForRun() override;
  void finishRun() override;
  // Nothing without a description.
  std::uint16_t countParticlesToEmit(float dt) override;
  // Leaves the particle where it was when there is no triangle to place it on.
  void placeParticle(PSParticle3D* particle) override;
  void aimParticle(PSParticle3D* particle) override;

  // With rebuild, the description is made anew (empty) with the present distribution.
  void assignMeshName(const std::string& value, bool rebuild);
  void assignTriangleDistribution(std::int32_t value) { triangleDistribution = value; }
  void assignMeshScale(const Vector3F& value) { meshScale = value; }
  const PSMeshDescription* readMeshDescription() const { return meshDescription.get(); }

  std::string meshName;
  Rotation4F meshOrientation;
  Vector3F meshScale{1.0f, 1.0f, 1.0f};
  std::int32_t triangleDistribution = 0;
  std::uint64_t lastTriangleIndex = 0;
  bool aimedByMesh = false;

private:
  void rebuildDescription();

  std::unique_ptr<PSMeshDescription> meshDescription;
};

class PSSlaveEmitter : public PSEmitter, public PSListener
{
public:
  static PSSlaveEmitter* make();
  // Leaves the master technique it listens to.
  ~PSSlaveEmitter() override;
  PSEmitter* clone() override;
  void copySettingsTo(PSEmitter* target) const override;

  // Never emits by its rate: it switches itself off and on only for each master particle.
  void onSystemStarted() override;
  // Starts listening to the sibling technique named as master.
  void prepareForRun() override;
  void finishRun() override;
  void placeParticle(PSParticle3D* particle) override;
  // The master's velocity; the new particle's slave behaviours follow the master particle.
  void aimParticle(PSParticle3D* particle) override;

  virtual void onMasterParticleEmitted(PSParticleSystem3D* system, PSParticle3D* particle);
  virtual void onMasterParticleExpired(PSParticleSystem3D* system, PSParticle3D* particle);
  void onParticleEmitted(PSParticleSystem3D* technique, PSParticle3D* particle) override
  {
    onMasterParticleEmitted(technique, particle);
  }
  void onParticleExpired(PSParticleSystem3D* technique, PSParticle3D* particle) override
  {
    onMasterParticleExpired(technique, particle);
  }

  void assignMasterTechniqueName(const std::string& value) { masterTechniqueName = value; }
  void assignMasterEmitterName(const std::string& value)
  {
    masterEmitterName = value;
    masterEmitterNameGiven = true;
  }
  PSParticleSystem3D* readMasterTechnique() const { return masterTechnique; }

  PSParticle3D* masterParticle = nullptr;
  std::string masterTechniqueName;
  std::string masterEmitterName;
  Vector3F masterPosition;
  Vector3F masterDirection;
  bool masterEmitterNameGiven = false;

private:
  PSParticleSystem3D* findMasterTechnique() const;
  void leaveMaster();

  // The technique listened to; held when it is not this emitter's own.
  PSParticleSystem3D* masterTechnique = nullptr;
  bool retainsMaster = false;
};

void registerSurfaceAndSlaveEmitterKinds(PSEmitterRegistry& registry);

} // namespace engine

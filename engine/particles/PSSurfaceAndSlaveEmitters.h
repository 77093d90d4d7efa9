// Emitters that do not place particles by a fixed shape: one on the triangles of a named model file
// (.obj, .c3b or .c3t), and one that emits a particle for every particle a named master technique
// emits, at that particle's place and along its velocity.
#pragma once

#include "engine/foundation/Rotation4F.h"
#include "engine/particles/PSEmitter.h"
#include "engine/particles/PSListener.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

// A number in [0, 1) from the emitter's random source.
using PSUnitDraw = std::function<float()>;

// One triangle of an emitter's mesh: corners P, Q, R with their normals, the face normal and the
// normal of each edge (the mean of its two corner normals).
struct PSMeshTriangle
{
  Vector3F p, q, r;
  Vector3F normalP, normalQ, normalR;
  Vector3F surfaceNormal;
  Vector3F edgeNormalPQ, edgeNormalQR, edgeNormalRP;

  // The face normal from the corners and the edge normals from the corner normals.
  void completeNormals();
  // A point on one of the three edges, the edge chosen by the second draw in thirds, with that
  // edge's normal.
  void pickEdgePoint(const PSUnitDraw& draw, Vector3F& position, Vector3F& normal) const;
};

// The triangles of a mesh and how points are spread over them: 0 homogeneous, 1 and 2
// heterogeneous (they differ in how a triangle is chosen), 3 a corner, 4 an edge.
struct PSMeshTriangleSet
{
  // A model file may hold any number of triangles; an emitter keeps at most this many.
  static constexpr std::size_t maxTriangles = std::size_t{1} << 18;

  std::vector<PSMeshTriangle> triangles;
  std::int32_t distribution = 0;

  // The triangle the next particle goes to (the set must not be empty).
  std::size_t pickTriangleIndex(const PSUnitDraw& draw) const;
  // A point on triangle index and the normal there, by the distribution; zero point and normal
  // for a distribution the set does not know or an index beyond the list.
  void pickPoint(std::size_t index, const PSUnitDraw& draw, Vector3F& position, Vector3F& normal) const;
  // The triangles of every mesh part of a model file; false, with a log line, when the file does
  // not read or holds no triangle with positions.
  static bool loadTriangles(const std::string& modelFile, std::vector<PSMeshTriangle>& out);
};

class PSMeshSurfaceEmitter : public PSEmitter
{
public:
  static PSMeshSurfaceEmitter* make();
  PSEmitter* clone() override;
  void copySettingsTo(PSEmitter* target) const override;

  // Rebuilds the description from the named model file (empty when it does not read).
  void prepareForRun() override;
  void finishRun() override;
  // Nothing without a description.
  std::uint16_t countParticlesToEmit(float dt) override;
  // A point on one triangle of the mesh; leaves the particle where it was when there is no
  // triangle or the picked normal is zero.
  void placeParticle(PSParticle3D* particle) override;
  void aimParticle(PSParticle3D* particle) override;

  // With rebuild, the description is made anew with the present distribution (its triangles are
  // loaded at the next preparation).
  void assignMeshName(const std::string& value, bool rebuild);
  void assignTriangleDistribution(std::int32_t value) { triangleDistribution = value; }
  void assignMeshScale(const Vector3F& value) { meshScale = value; }
  const PSMeshTriangleSet* readMeshDescription() const { return meshDescription.get(); }

  std::string meshName;
  Rotation4F meshOrientation;
  Vector3F meshScale{1.0f, 1.0f, 1.0f};
  std::int32_t triangleDistribution = 0;
  std::uint64_t lastTriangleIndex = 0;
  bool aimedByMesh = false;

private:
  void rebuildDescription();

  std::unique_ptr<PSMeshTriangleSet> meshDescription;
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

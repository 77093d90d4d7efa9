/*
 * Gives new particles their place and direction from a mesh or from another technique's particles.
 * The mesh emitter fills its triangle set in prepareForRun; placeParticle then picks a triangle
 * and a point on it, and a flag tells aimParticle whether the velocity is already set. The slave
 * emitter listens to a technique under the same parent from prepareForRun to finishRun, and keeps
 * each accepted particle's values in members that placeParticle and aimParticle copy into the new
 * one.
 */
#include "engine/particles/PSSurfaceAndSlaveEmitters.h"

#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/Matrix4F.h"
#include "engine/models3d/ModelData.h"
#include "engine/models3d/Sprite3D.h"
#include "engine/particles/PSBehaviour.h"
#include "engine/particles/PSKindMaking.h"
#include "engine/particles/PSParticle3D.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSVectorMath.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <new>

namespace engine
{

namespace psmeshdetail
{

Vector3F meshPlus(const Vector3F& a, const Vector3F& b)
{
  return Vector3F(a.x + b.x, a.y + b.y, a.z + b.z);
}

Vector3F meshMinus(const Vector3F& a, const Vector3F& b)
{
  return Vector3F(a.x - b.x, a.y - b.y, a.z - b.z);
}

Vector3F meshTimes(const Vector3F& v, float k)
{
  return Vector3F(v.x * k, v.y * k, v.z * k);
}

Vector3F meshUnit(Vector3F v)
{
  v.makeUnit();
  return v;
}

bool isZero(const Vector3F& v)
{
  return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Where the position and the normal sit in a vertex, in floats; -1 when the vertex has none.
struct VertexLayoutFloats
{
  std::int32_t stride = 0;
  std::int32_t position = -1;
  std::int32_t normal = -1;
};

// Each offset is the sum of the floats before it: a position of 3, a normal of 3 and a texture
// coordinate of 2 give position 0, normal 3 and stride 8. The first attribute of a kind with at
// least three floats wins.
VertexLayoutFloats layoutOf(const MeshSourceData& mesh)
{
  VertexLayoutFloats layout;
  std::int32_t offset = 0;
  for (const VertexAttribSpec& attribute : mesh.vertexAttribs)
  {
    const std::int32_t floats = attribute.byteSize() / 4;
    if (floats >= 3 &&
        attribute.kind == static_cast<std::int32_t>(VertexAttribKind::VERTEX_ATTRIB_POSITION) &&
        layout.position < 0)
      layout.position = offset;
    if (floats >= 3 && attribute.kind == static_cast<std::int32_t>(VertexAttribKind::VERTEX_ATTRIB_NORMAL) &&
        layout.normal < 0)
      layout.normal = offset;
    offset += floats;
  }
  layout.stride = offset;
  return layout;
}

// The three floats at the offset of vertex index, or false when the file's index lies beyond
// its vertices.
bool readVertexVector(const MeshSourceData& mesh, const VertexLayoutFloats& layout, std::size_t index,
                      std::int32_t at, Vector3F& out)
{
  const std::size_t first = index * static_cast<std::size_t>(layout.stride) + static_cast<std::size_t>(at);
  if (first + 3 > mesh.vertexFloats.size())
    return false;
  out = Vector3F(mesh.vertexFloats[first], mesh.vertexFloats[first + 1], mesh.vertexFloats[first + 2]);
  return true;
}

// Triangles already read, by the model file's full path: every copy of a technique prepares its
// emitters, and a model file is read once.
std::map<std::string, std::shared_ptr<const std::vector<PSMeshTriangle>>>& loadedMeshTriangles()
{
  static std::map<std::string, std::shared_ptr<const std::vector<PSMeshTriangle>>> loaded;
  return loaded;
}

} // namespace psmeshdetail

using namespace psmeshdetail;

// Mesh triangles.

void PSMeshTriangle::completeNormals()
{
  // The face normal points to the side from which P, Q, R run counter-clockwise in right-handed
  // axes, so swapping two corners flips it.
  Vector3F::crossProduct(meshMinus(q, p), meshMinus(r, p), surfaceNormal);
  surfaceNormal.makeUnit();
  edgeNormalPQ = meshUnit(meshPlus(normalP, normalQ));
  edgeNormalQR = meshUnit(meshPlus(normalQ, normalR));
  edgeNormalRP = meshUnit(meshPlus(normalR, normalP));
}

// The first draw is the share along the edge. Draws of 0.25 and 0.5 give k = 1.5, so the point
// lies on QR, a quarter of the way from R to Q.
void PSMeshTriangle::pickEdgePoint(const PSUnitDraw& draw, Vector3F& position, Vector3F& normal) const
{
  const float f = draw();
  const float k = draw() * 3.0f;
  if (k < 1.0f)
  {
    position = meshPlus(q, meshTimes(meshMinus(p, q), f));
    normal = edgeNormalPQ;
  }
  else if (k < 2.0f)
  {
    position = meshPlus(r, meshTimes(meshMinus(q, r), f));
    normal = edgeNormalQR;
  }
  else
  {
    position = meshPlus(p, meshTimes(meshMinus(r, p), f));
    normal = edgeNormalRP;
  }
}

std::size_t PSMeshTriangleSet::pickTriangleIndex(const PSUnitDraw& draw) const
{
  if (triangles.empty())
    return 0;
  const auto last = static_cast<double>(triangles.size() - 1);
  double picked = 0.0;
  if (distribution == 0 || distribution == 1)
  {
    // Half a normal curve folded at 0 and cut at 4: the first triangles are picked most. The
    // rejection loop is bounded, as an injected source need not ever land inside the circle.
    double g = 0.0;
    for (int attempt = 0; attempt < 64; ++attempt)
    {
      const double x = 2.0 * draw() - 1.0;
      const double y = 2.0 * draw() - 1.0;
      const double s = x * x + y * y;
      // Polar method for a normal deviate: a pair outside the unit circle, or at its centre where
      // the logarithm has no value, is drawn again. After 64 misses g stays 0 and the first
      // triangle is taken.
      if (s > 0.0 && s < 1.0)
      {
        g = std::min(std::fabs(x * std::sqrt(-2.0 * std::log(s) / s)), 4.0);
        break;
      }
    }
    // Spreads 0..4 over the whole list: of 101 triangles, g = 1 picks index 25 and g = 4 picks the
    // last, 100. About two picks in three fall into the first quarter.
    picked = last * 0.25 * g;
  }
  else
  {
    picked = draw() * last;
  }
  return std::min(static_cast<std::size_t>(picked), triangles.size() - 1);
}

void PSMeshTriangleSet::pickPoint(std::size_t index, const PSUnitDraw& draw, Vector3F& position,
                                  Vector3F& normal) const
{
  position = Vector3F(0.0f, 0.0f, 0.0f);
  normal = Vector3F(0.0f, 0.0f, 0.0f);
  if (index >= triangles.size())
    return;
  const PSMeshTriangle& t = triangles[index];
  switch (distribution)
  {
  case 0:
  case 1:
  case 2:
  {
    float a = draw();
    float b = draw();
    // Two free draws cover a parallelogram, and the fold brings its far half back into the
    // triangle, evenly spread. Draws 0.8 and 0.6 become 0.2 and 0.4 with c = 0.4; unfolded, c
    // would be -0.4 and the point outside.
    if (a + b > 1.0f)
    {
      a = 1.0f - a;
      b = 1.0f - b;
    }
    const float c = 1.0f - a - b;
    position = meshPlus(meshPlus(meshTimes(t.p, a), meshTimes(t.q, b)), meshTimes(t.r, c));
    normal = t.surfaceNormal;
    break;
  }
  case 3:
  {
    const float k = draw() * 3.0f;
    position = k < 1.0f ? t.p : (k < 2.0f ? t.q : t.r);
    normal = k < 1.0f ? t.normalP : (k < 2.0f ? t.normalQ : t.normalR);
    break;
  }
  case 4:
    t.pickEdgePoint(draw, position, normal);
    break;
  default:
    break;
  }
}

// Copies the list from the cache, or reads the file and caches the result. Only a list with at
// least one triangle is stored, so a name that failed is tried again at the next preparation.
bool PSMeshTriangleSet::loadTriangles(const std::string& modelFile, std::vector<PSMeshTriangle>& out)
{
  out.clear();
  FileUtils* files = FileUtils::shared();
  const std::string fullPath = files != nullptr ? files->resolveFullPath(modelFile) : std::string();
  auto& loaded = loadedMeshTriangles();
  if (const auto found = loaded.find(fullPath); !fullPath.empty() && found != loaded.end())
  {
    out = *found->second;
    return true;
  }
  NodeDatas nodes;
  MeshSourceDatas meshes;
  MaterialSourceDatas materials;
  if (fullPath.empty() || !Sprite3D::readModelFile(fullPath, nodes, meshes, materials))
  {
    engineutil::logDataRefusal("PSMeshSurfaceEmitter: mesh '%s' is not a model file that reads; no triangles",
                               modelFile.c_str());
    return false;
  }
  bool full = false;
  for (const auto& mesh : meshes.meshes)
  {
    if (mesh == nullptr)
      continue;
    // Taken for each mesh, since the meshes of one file may differ in their attributes. One
    // without positions is passed over and the others still load.
    const VertexLayoutFloats layout = layoutOf(*mesh);
    if (layout.position < 0 || layout.stride <= 0)
      continue;
    for (const std::vector<std::uint16_t>& part : mesh->partIndices)
    {
      // One or two indices left over at the end of a part are dropped, and a triangle with a
      // corner beyond the vertices is skipped alone.
      for (std::size_t i = 0; i + 2 < part.size() && !full; i += 3)
      {
        PSMeshTriangle t;
        if (!readVertexVector(*mesh, layout, part[i], layout.position, t.p) ||
            !readVertexVector(*mesh, layout, part[i + 1], layout.position, t.q) ||
            !readVertexVector(*mesh, layout, part[i + 2], layout.position, t.r))
          continue;
        // This first pass is for surfaceNormal, which the fallback below needs. The edge normals
        // it makes come from corner normals not yet filled, so the second pass must follow once
        // those are known.
        t.completeNormals();
        // Corners without normals of their own take the face's.
        if (layout.normal < 0 || !readVertexVector(*mesh, layout, part[i], layout.normal, t.normalP) ||
            !readVertexVector(*mesh, layout, part[i + 1], layout.normal, t.normalQ) ||
            !readVertexVector(*mesh, layout, part[i + 2], layout.normal, t.normalR))
          t.normalP = t.normalQ = t.normalR = t.surfaceNormal;
        t.completeNormals();
        out.push_back(t);
        full = out.size() == maxTriangles;
      }
    }
  }
  if (full)
    engineutil::logDataRefusal(
        "PSMeshSurfaceEmitter: mesh '%s' holds more than %zu triangles; the emitter keeps "
        "the first %zu",
        modelFile.c_str(), maxTriangles, maxTriangles);
  if (out.empty())
  {
    engineutil::logDataRefusal("PSMeshSurfaceEmitter: mesh '%s' holds no triangle with positions",
                               modelFile.c_str());
    return false;
  }
  // Stored after the cut at maxTriangles, so later callers get the same shortened list without
  // another log line.
  loaded[fullPath] = std::make_shared<const std::vector<PSMeshTriangle>>(out);
  return true;
}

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

// The distribution is copied into the new set here, so a later assignTriangleDistribution acts
// only after the next rebuild. A failed allocation leaves null, which stops emission in
// countParticlesToEmit.
void PSMeshSurfaceEmitter::rebuildDescription()
{
  meshDescription.reset(new (std::nothrow) PSMeshTriangleSet());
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
  if (meshName.empty())
    return;
  rebuildDescription();
  // A name that does not read leaves the set empty: the emitter emits by its rate but places
  // nothing, as before any mesh was known.
  if (meshDescription != nullptr)
    PSMeshTriangleSet::loadTriangles(meshName, meshDescription->triangles);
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

// Must run before aimParticle for the same particle, since aimedByMesh carries the outcome over.
// It is cleared first, so an early return, for lack of triangles or of a normal, leaves the aiming
// to the base class.
void PSMeshSurfaceEmitter::placeParticle(PSParticle3D* particle)
{
  aimedByMesh = false;
  if (meshDescription == nullptr || meshDescription->triangles.empty())
    return;
  const PSUnitDraw draw = [this] { return unitDraw(); };
  lastTriangleIndex = meshDescription->pickTriangleIndex(draw);
  Vector3F point;
  Vector3F normal;
  meshDescription->pickPoint(static_cast<std::size_t>(lastTriangleIndex), draw, point, normal);
  if (isZero(normal))
    return;
  const PSParticleSystem3D* system = readSystem();
  const Rotation4F turn = system != nullptr ? system->readWorldOrientation() : Rotation4F::identity();
  Matrix4F rotation;
  Matrix4F::buildFromRotation(turn, rotation);
  Vector3F turned;
  // The point is scaled along the mesh's own axes, then turned with the system, then moved to the
  // emitter's place. Scaling after the turn would stretch it along the world axes instead.
  rotation.transformDirection(
      Vector3F(point.x * scaleFactors.x, point.y * scaleFactors.y, point.z * scaleFactors.z), turned);
  particle->position = meshPlus(computeWorldPosition(), turned);
  particle->emissionPosition = particle->position;
  if (!aimFromShape)
    return;
  // The spread angle's value is used as it is, without the degree conversion and the random
  // share that the other emitters apply.
  const float angle = PSDynamicAttribute::sampleOr(spreadAngleSource, systemTime(), 0.0f);
  const Vector3F direction =
      angle != 0.0f ? PSVectorMath::deviateByDraw(normal, angle, sideVector, unitDraw()) : normal;
  particle->velocity = direction;
  particle->emissionDirection = direction;
  aimedByMesh = true;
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

// Only the names go to the target, which must be a PSSlaveEmitter. The master pointer and its
// reference stay behind, and the copy attaches itself in its own prepareForRun.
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

// Looks only at the parent's direct children and takes the first with the name. This emitter's own
// technique can be the match, a case prepareForRun treats apart.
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
  // Preparing again with the same master changes nothing, so the listener is not attached twice.
  // Otherwise the old master is left first, while masterTechnique and retainsMaster still describe
  // it.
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

// May be called repeatedly, as by finishRun and then the destructor: the null pointer ends the
// second call. Detaching comes before dropReference, which may release the last hold on the
// technique.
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
  // Stored before emitNow, because placeParticle and aimParticle are handed only the new particle
  // and read the master's values from these members.
  masterPosition = particle->position;
  masterDirection = particle->velocity;
  masterParticle = particle;
  PSParticleSystem3D* own = readSystem();
  if (own == nullptr)
    return;
  // Enabled just around this call, so one master particle asks for one slave particle and emission
  // by rate stays off between calls.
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

// The base class is not called, so no spread is added to the master's velocity. A velocity of (3,
// 4, 0) gives an emission length of 5.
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

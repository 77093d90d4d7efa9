/*
 * Draws live particles as solid boxes or spheres by writing their vertices anew on each draw.
 * drawParticles leaves early when there is nothing to show, grows the buffers to the live count
 * within a limit, lays out indices for that capacity, fills the vertices and submits just the part
 * that was filled. The vertices and indices members are shared between these steps, so the layout
 * has to follow growth and precede filling. Particle positions go into the vertices directly, and
 * the transform argument is not used.
 */
#include "engine/particles/PSSolidRenders.h"

#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/Matrix4F.h"
#include "engine/particles/PSParticle3D.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/ParticleSystem3D.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace engine
{

namespace pssoliddetail
{

// Texture coordinates turned by the particle's texture spin about the camera's back axis.
void turnedCoords(const Matrix4F& turn, float u, float v, float out[2])
{
  Vector3F turned;
  turn.transformDirection(Vector3F(u, v, 0.0f), turned);
  out[0] = turned.x;
  out[1] = turned.y;
}

} // namespace pssoliddetail

using namespace pssoliddetail;

PSParticle3DBoxRender* PSParticle3DBoxRender::make(const std::string& textureFile)
{
  return makeWithTexture<PSParticle3DBoxRender>(textureFile);
}

PSRender* PSParticle3DBoxRender::clone()
{
  PSParticle3DBoxRender* copy = make(textureFile);
  if (copy != nullptr)
    copyInto(copy);
  return copy;
}

// Lays out 12 triangles per box over 8 shared corners. Box p owns vertices 8p to 8p + 7, so box 2
// starts with the triangle 16, 18, 19. Positions, coordinates and colours are left for buildBoxes.
void PSParticle3DBoxRender::prepareBoxTemplate(std::size_t boxes)
{
  static const std::uint32_t offsets[36] = {0, 2, 3, 0, 1, 2, 1, 7, 2, 1, 4, 7, 4, 6, 7, 4, 5, 6,
                                            5, 3, 6, 5, 0, 3, 3, 7, 6, 3, 2, 7, 5, 1, 0, 5, 4, 1};
  vertices.assign(8 * boxes, Vertex());
  indices.assign(36 * boxes, 0);
  for (std::size_t p = 0; p < boxes; ++p)
  {
    const std::size_t b = 8 * p;
    for (int k = 0; k < 36; ++k)
      indices[36 * p + k] = static_cast<std::uint32_t>(b + offsets[k]);
  }
}

// Fills 8 vertices per live particle and returns how many boxes were written. The boxes stay
// aligned with the axes: only the texture coordinates turn with the particle.
std::size_t PSParticle3DBoxRender::buildBoxes(ParticleSystem3D* system, const Vector3F& back)
{
  // Corner signs and the unturned texture coordinates of the eight corners.
  static const float corner[8][3] = {{-1, -1, 1}, {1, -1, 1},   {1, 1, 1},   {-1, 1, 1},
                                     {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}};
  static const float coords[8][2] = {{0, 0.75f}, {0, 0.25f}, {0.5f, 0.25f}, {0.5f, 0.75f},
                                     {0, 0},     {0, 1},     {0.5f, 1},     {0.5f, 0}};
  std::size_t p = 0;
  for (Particle3D* base : system->readParticleStore().readLive())
  {
    // Particles beyond the laid-out capacity are left out, so nothing is written past the vertex
    // buffer.
    if (8 * (p + 1) > vertices.size())
      break;
    // The cast is unchecked: the system's store must hold PSParticle3D objects.
    auto* particle = static_cast<PSParticle3D*>(base);
    const float half[3] = {particle->width / 2.0f, particle->height / 2.0f, particle->depth / 2.0f};
    Matrix4F turn;
    Matrix4F::buildAxisRotation(back, particle->textureSpin, turn);
    for (int k = 0; k < 8; ++k)
    {
      Vertex& v = vertices[8 * p + k];
      // A width of 4 at x = 10 gives corners at x = 8 and x = 12.
      v.position = Vector3F(particle->position.x + corner[k][0] * half[0],
                            particle->position.y + corner[k][1] * half[1],
                            particle->position.z + corner[k][2] * half[2]);
      turnedCoords(turn, coords[k][0], coords[k][1], v.texCoord);
      v.colour = particle->colour;
    }
    ++p;
  }
  return p;
}

void PSParticle3DBoxRender::drawParticles(Renderer* renderer, const Matrix4F& transform,
                                          ParticleSystem3D* system)
{
  (void)transform;
  if (!isRendering || system == nullptr || system->readParticleStore().liveCount() == 0)
    return;
  // Buffers for the boxes drawn now, grown with them up to what the store can hold.
  const std::size_t most =
      std::min<std::size_t>(PSParticleSystem3D::readStoredQuota(system), maxVerticesPerDraw / 8);
  // Read before growing, so that a changed capacity can be noticed below. The size test there also
  // catches vertices that do not match an unchanged capacity; otherwise the index layout is
  // reused.
  const std::size_t held = readUnitCapacity();
  if (!growBuffers(std::min(system->readParticleStore().liveCount(), most), most, 8, 36))
    return;
  if (readUnitCapacity() != held || vertices.size() != 8 * held)
    prepareBoxTemplate(readUnitCapacity());
  const Matrix4F camera = visitingCameraWorld();
  const std::size_t boxes = buildBoxes(system, Vector3F(camera.m[8], camera.m[9], camera.m[10]));
  submitGeometry(renderer, system, 8 * boxes, 36 * boxes, true);
}

PSSphereRender* PSSphereRender::make(const std::string& textureFile)
{
  return makeWithTexture<PSSphereRender>(textureFile);
}

PSRender* PSSphereRender::clone()
{
  PSSphereRender* copy = make(textureFile);
  if (copy == nullptr)
    return nullptr;
  copyInto(copy);
  // These counts shape the mesh, so the copy needs them before its first draw builds the sphere
  // template.
  copy->ringCount = ringCount;
  copy->segmentCount = segmentCount;
  return copy;
}

// Builds the unit sphere if its vertex count has changed, then makes room for the given number of
// spheres and adds indices only for those that have none. With nothing changed it does almost no
// work, so it can run on every draw.
void PSSphereRender::prepareSphereTemplate(std::size_t spheres)
{
  const std::size_t perSphere = verticesPerSphere();
  const std::size_t perSphereIndices = indicesPerSphere();
  if (sphereTemplate.size() != perSphere)
  {
    // One unit sphere serves every particle: a copy per particle of a large quota would take
    // gigabytes before a single sphere is drawn.
    sphereTemplate.clear();
    // The old indices were laid out for the old vertex count, so they go together with the
    // template.
    indices.clear();
    const std::uint16_t rings = readRings();
    const std::uint16_t segments = readSegments();
    const auto ringStep = static_cast<float>(std::numbers::pi / rings);
    const auto segmentStep = static_cast<float>(2.0 * std::numbers::pi / segments);
    for (std::uint16_t k = 0; k <= rings; ++k)
    {
      const float t = ringStep * static_cast<float>(k);
      const float sinT = std::sin(t);
      const float cosT = std::cos(t);
      // The last column repeats the first one's place with u = 1 instead of 0, so the texture
      // closes without running backwards. With 4 segments, l = 1 on the equator is the point (1,
      // 0, 0) with u = 0.25.
      for (std::uint16_t l = 0; l <= segments; ++l)
      {
        const float f = segmentStep * static_cast<float>(l);
        Vertex v;
        v.position = Vector3F(sinT * std::sin(f), cosT, sinT * std::cos(f));
        v.texCoord[0] = static_cast<float>(l) / static_cast<float>(segments);
        v.texCoord[1] = 1.0f - static_cast<float>(k) / static_cast<float>(rings);
        v.colour = Vector4F(1.0f, 1.0f, 1.0f, 1.0f);
        sphereTemplate.push_back(v);
      }
    }
  }
  vertices.resize(perSphere * spheres);
  // Indices of the spheres not yet laid out; 32-bit, so that sphere 227 and beyond (with the
  // default counts) address their own vertices.
  const std::uint32_t s = readSegments();
  const std::uint32_t rings = readRings();
  for (std::size_t sphere = indices.size() / perSphereIndices; sphere < spheres; ++sphere)
  {
    for (std::uint32_t k = 0; k < rings; ++k)
    {
      // Each step joins a vertex to the row below with two triangles: for s = 4 and n = 1 they are
      // 6, 1, 5 and 6, 2, 1. At l = 0 the first triangle and at l = s the second have two corners
      // at the same place on the seam and cover no area.
      for (std::uint32_t l = 0; l <= s; ++l)
      {
        const auto n = static_cast<std::uint32_t>(sphere * perSphere + k * (s + 1) + l);
        for (const std::uint32_t add : {s + 1, 0u, s, s + 1, 1u, 0u})
          indices.push_back(n + add);
      }
    }
  }
  // Cuts off surplus indices when fewer spheres are wanted than were laid out.
  indices.resize(perSphereIndices * spheres);
}

std::size_t PSSphereRender::buildSpheres(ParticleSystem3D* system, const Vector3F& back)
{
  const std::size_t perSphere = verticesPerSphere();
  std::size_t p = 0;
  for (Particle3D* base : system->readParticleStore().readLive())
  {
    // Stops when the buffer is full, and also when the template does not match the current counts,
    // since the loop below reads perSphere vertices from it.
    if (perSphere * (p + 1) > vertices.size() || sphereTemplate.size() != perSphere)
      break;
    auto* particle = static_cast<PSParticle3D*>(base);
    const float r = particle->width / 2.0f;
    Matrix4F place;
    Matrix4F::buildFromRotation(particle->orientation, place);
    Matrix4F scale;
    Matrix4F::buildScale(r, r, r, scale);
    // A unit vertex is scaled first, then turned, then moved by the position written into the
    // matrix. With width 4, no rotation and position (10, 0, 0) the pole (0, 1, 0) lands at (10,
    // 2, 0).
    place.postMultiply(scale);
    place.m[12] = particle->position.x;
    place.m[13] = particle->position.y;
    place.m[14] = particle->position.z;
    Matrix4F turn;
    Matrix4F::buildAxisRotation(back, particle->textureSpin, turn);
    for (std::size_t j = p * perSphere; j < (p + 1) * perSphere; ++j)
    {
      const Vertex& unit = sphereTemplate[j - p * perSphere];
      Vertex& v = vertices[j];
      place.transformXYZW(unit.position.x, unit.position.y, unit.position.z, 1.0f, v.position);
      turnedCoords(turn, unit.texCoord[0], unit.texCoord[1], v.texCoord);
      v.colour = particle->colour;
    }
    ++p;
  }
  return p;
}

void PSSphereRender::drawParticles(Renderer* renderer, const Matrix4F& transform, ParticleSystem3D* system)
{
  (void)transform;
  if (!isRendering || system == nullptr || system->readParticleStore().liveCount() == 0)
    return;
  const std::size_t most =
      std::min<std::size_t>(PSParticleSystem3D::readStoredQuota(system), mostSpheresPerDraw());
  const std::size_t live = system->readParticleStore().liveCount();
  // The flag keeps this to one message per renderer, although the excess may last for many frames.
  if (live > most && !overBudgetLogged)
  {
    engineutil::logDataRefusal(
        "PSSphereRender: %zu live spheres of %zu vertices exceed %zu vertices a frame; "
        "the first %zu are drawn",
        live, verticesPerSphere(), maxVerticesPerDraw, most);
    overBudgetLogged = true;
  }
  if (!growBuffers(std::min(live, most), most, verticesPerSphere(), indicesPerSphere()))
    return;
  prepareSphereTemplate(readUnitCapacity());
  const Matrix4F camera = visitingCameraWorld();
  const std::size_t spheres = buildSpheres(system, Vector3F(camera.m[8], camera.m[9], camera.m[10]));
  // Spheres replace what lies behind them: the system's blend is not taken.
  submitGeometry(renderer, system, spheres * verticesPerSphere(), spheres * indicesPerSphere(), false);
}

} // namespace engine

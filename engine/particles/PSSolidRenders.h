// Renderers of script techniques that draw every live particle as a small solid: a box of the
// particle's width, height and depth that stays parallel to the world axes, or a sphere of half
// its width turned by its orientation. Index data is laid out ahead (for the whole quota of boxes,
// for as many spheres as have lived at once); each frame only the live particles' vertices are
// rewritten.
#pragma once

#include "engine/particles/PSBillboardRender.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

class PSParticle3DBoxRender : public PSParticle3DEntityRender
{
public:
  // A new deferred-release box renderer drawing with the texture (none for an empty path).
  static PSParticle3DBoxRender* make(const std::string& textureFile);

  void drawParticles(Renderer* renderer, const Matrix4F& transform, ParticleSystem3D* system) override;
  PSRender* clone() override;

  // Writes the eight vertices of every live particle with the camera's back axis; the count of
  // boxes written.
  std::size_t buildBoxes(ParticleSystem3D* system, const Vector3F& back);
  // Sizes the lists for the quota and writes the index template of every box.
  void prepareBoxTemplate(std::size_t quota);
};

class PSSphereRender : public PSParticle3DEntityRender
{
public:
  // A new deferred-release sphere renderer drawing with the texture (none for an empty path).
  static PSSphereRender* make(const std::string& textureFile);

  void drawParticles(Renderer* renderer, const Matrix4F& transform, ParticleSystem3D* system) override;
  PSRender* clone() override;

  std::size_t verticesPerSphere() const
  {
    return (static_cast<std::size_t>(segmentCount) + 1) * (static_cast<std::size_t>(ringCount) + 1);
  }
  std::size_t indicesPerSphere() const
  {
    return 6 * static_cast<std::size_t>(ringCount) * (static_cast<std::size_t>(segmentCount) + 1);
  }
  // Builds the unit-sphere template (once) and sizes the vertices and the index template for the
  // given number of spheres.
  void prepareSphereTemplate(std::size_t spheres);
  // Buffers and lists for at least spheres spheres (at most most); false when a buffer cannot be
  // made.
  bool ensureSphereCapacity(std::size_t spheres, std::size_t most);
  // Writes the vertices of every live particle's sphere; the count of spheres written.
  std::size_t buildSpheres(ParticleSystem3D* system, const Vector3F& back);

  std::uint16_t ringCount = 16;
  std::uint16_t segmentCount = 16;
  // The unit sphere's vertices, shared by every particle.
  std::vector<Vertex> sphereTemplate;

private:
  std::size_t sphereCapacity = 0;
};

} // namespace engine

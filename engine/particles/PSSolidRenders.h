// Renderers of script techniques that draw every live particle as a small solid: a box of the
// particle's width, height and depth that stays parallel to the world axes, or a sphere of half
// its width turned by its orientation. Index data is laid out ahead for as many solids as have been
// drawn at once; each frame only the live particles' vertices are rewritten. A frame draws at most
// maxVerticesPerDraw vertices of spheres: the particles beyond are not drawn.
#pragma once

#include "engine/particles/PSBillboardRender.h"

#include <algorithm>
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
  // Sizes the lists for boxes boxes and writes the index template of every box.
  void prepareBoxTemplate(std::size_t boxes);
};

class PSSphereRender : public PSParticle3DEntityRender
{
public:
  // A new deferred-release sphere renderer drawing with the texture (none for an empty path).
  static PSSphereRender* make(const std::string& textureFile);

  void drawParticles(Renderer* renderer, const Matrix4F& transform, ParticleSystem3D* system) override;
  PSRender* clone() override;

  // The counts the template is made of: ringCount and segmentCount within 1..maxDivisions.
  static constexpr std::uint16_t maxDivisions = 64;
  std::uint16_t readRings() const { return std::clamp<std::uint16_t>(ringCount, 1, maxDivisions); }
  std::uint16_t readSegments() const { return std::clamp<std::uint16_t>(segmentCount, 1, maxDivisions); }
  std::size_t verticesPerSphere() const
  {
    return (static_cast<std::size_t>(readSegments()) + 1) * (static_cast<std::size_t>(readRings()) + 1);
  }
  std::size_t indicesPerSphere() const
  {
    return 6 * static_cast<std::size_t>(readRings()) * (static_cast<std::size_t>(readSegments()) + 1);
  }
  // The most spheres one frame draws.
  std::size_t mostSpheresPerDraw() const { return maxVerticesPerDraw / verticesPerSphere(); }
  // Builds the unit-sphere template (once) and sizes the vertices and the index template for the
  // given number of spheres.
  void prepareSphereTemplate(std::size_t spheres);
  // Writes the vertices of every live particle's sphere; the count of spheres written.
  std::size_t buildSpheres(ParticleSystem3D* system, const Vector3F& back);

  std::uint16_t ringCount = 16;
  std::uint16_t segmentCount = 16;
  // The unit sphere's vertices, shared by every particle.
  std::vector<Vertex> sphereTemplate;

private:
  bool overBudgetLogged = false;
};

} // namespace engine

// Renderers of script techniques that draw particles as textured geometry in world coordinates:
// the shared draw command, texture, program, buffers and render-state handling (which billboard
// chains share too), and the billboard renderer, which draws each live particle as one quad.
#pragma once

#include "engine/particles/PSRender.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/RenderState.h"

#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace engine
{

class Texture2D;
namespace backend
{
class ProgramState;
} // namespace backend

// The textured geometry every script renderer and billboard chain draws with: one draw command,
// the texture and program chosen for it, vertex and index lists in the renderers' vertex layout,
// and the renderer state saved and restored around the draw.
class PSTexturedGeometry
{
public:
  // 36 bytes, tightly packed: the layout of the renderers' vertex buffers.
  struct Vertex
  {
    Vector3F position;
    float texCoord[2] = {0.0f, 0.0f};
    Vector4F colour;
  };

  PSTexturedGeometry();
  virtual ~PSTexturedGeometry();
  PSTexturedGeometry(const PSTexturedGeometry&) = delete;
  PSTexturedGeometry& operator=(const PSTexturedGeometry&) = delete;

  // Loads the texture (the particle-texture program) or, for an empty or unloadable file, keeps
  // the present one and uses the particle-colour program; then lays out the program's vertices.
  void prepareTexture(const std::string& file);
  void assignDepthTestOverride(bool on) { drawOverrides.overrideDepthTest(on); }
  void assignDepthWriteOverride(bool on) { drawOverrides.overrideDepthWrite(on); }

  Texture2D* readTexture() const { return texture; }
  backend::ProgramState* readProgramState() const { return programState; }
  const std::vector<Vertex>& readVertices() const { return vertices; }
  const std::vector<std::uint32_t>& readIndices() const { return indices; }
  MeshCommand& readDrawCommand() { return drawCommand; }

  // The world matrix of the camera visiting now; the identity outside a camera's visit.
  static Matrix4F visitingCameraWorld();

  // The most vertices one renderer writes and draws in a frame: a full store of spheres, each of
  // hundreds of vertices, would otherwise take gigabytes and seconds a frame. Quads, boxes and
  // chains of a full store fit within it.
  static constexpr std::size_t maxVerticesPerDraw = std::size_t{1} << 19;

  MeshCommand drawCommand;
  RenderState::PipelineOverrides drawOverrides;
  std::string textureFile;
  bool savedDepthTest = true;
  std::int32_t savedDepthComparison = 1;
  std::int32_t savedCullMode = 1;
  std::int32_t savedWinding = 1;
  bool savedDepthWrite = false;

protected:
  // Saves the renderer's depth and cull state, applies the overrides, and turns depth testing on.
  void beforeDraw();
  // Puts back what beforeDraw saved.
  void afterDraw();
  // Uploads the geometry and submits the one command of this frame.
  void submitGeometry(Renderer* renderer, ParticleSystem3D* system)
  {
    submitGeometry(renderer, system, vertices.size(), indices.size(), true);
  }
  // Uploads the first vertexCount vertices and indexCount indices and submits them; with
  // systemBlend the system's blend overrides the blend factors, else the factors stay unmarked.
  void submitGeometry(Renderer* renderer, ParticleSystem3D* system, std::size_t vertexCount,
                      std::size_t indexCount, bool systemBlend);
  // Submits what the buffers hold: indexCount indices from the start, with the system's blend.
  void submitDraw(Renderer* renderer, ParticleSystem3D* system, std::size_t indexCount, bool systemBlend);
  // Buffers and lists that hold at least units units (quads, boxes, spheres, chain elements) of
  // verticesPerUnit vertices and indicesPerUnit indices: grown as more are drawn at once, doubling,
  // up to mostUnits; false when the device gave no buffer. readUnitCapacity says how many they hold.
  bool growBuffers(std::size_t units, std::size_t mostUnits, std::size_t verticesPerUnit,
                   std::size_t indicesPerUnit);
  std::size_t readUnitCapacity() const { return unitCapacity; }
  // The next growth sizes the buffers for what is drawn then, however large they were.
  void forgetUnitCapacity() { unitCapacity = 0; }

  Texture2D* texture = nullptr;
  backend::ProgramState* programState = nullptr;
  std::vector<Vertex> vertices;
  // 32-bit, so that a large quota of boxes, spheres or chains never wraps its vertex numbers.
  std::vector<std::uint32_t> indices;
  backend::UniformPlace colourUniform;
  backend::UniformPlace textureUniform;
  backend::UniformPlace projectionUniform;

private:
  std::size_t unitCapacity = 0;
};

// The base of the renderers that draw particles as textured geometry in world coordinates.
class PSParticle3DEntityRender : public PSRender, public PSTexturedGeometry
{
public:
  void reloadResources() override { prepareTexture(textureFile); }

  // A new deferred-release renderer of the kind, drawing with the texture (none for an empty path);
  // null when allocation fails.
  template <typename Render> static Render* makeWithTexture(const std::string& file)
  {
    auto* render = new (std::nothrow) Render();
    if (render == nullptr)
      return nullptr;
    render->ignoresSystemRotation = false;
    render->prepareTexture(file);
    render->textureFile = file;
    render->deferRelease();
    return render;
  }
};

class PSParticle3DQuadRender : public PSParticle3DEntityRender
{
public:
  enum BillboardType : std::int32_t
  {
    Point = 0,
    OrientedCommon = 1,
    OrientedSelf = 2,
    OrientedShape = 3,
    PerpendicularCommon = 4,
    PerpendicularSelf = 5,
  };
  enum BillboardOrigin : std::int32_t
  {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    CenterLeft = 3,
    Center = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
  };
  enum RotationType : std::int32_t
  {
    TexCoord = 0,
    Vertex = 1,
  };

  // A new deferred-release billboard renderer drawing with the texture (none for an empty path).
  static PSParticle3DQuadRender* make(const std::string& textureFile);

  void drawParticles(Renderer* renderer, const Matrix4F& transform, ParticleSystem3D* system) override;
  PSRender* clone() override;

  // Types drawn facing the camera are culled; the perpendicular ones are marked unculled.
  void assignBillboardType(std::int32_t type);
  void assignTextureRows(std::uint16_t n);
  void assignTextureColumns(std::uint16_t n);
  // Writes the quads of the live particles with the camera's axes (right, up, back).
  void buildQuads(ParticleSystem3D* system, Vector3F right, Vector3F up, Vector3F back);

  std::int32_t billboardType = Point;
  std::int32_t billboardOrigin = Center;
  std::int32_t rotationType = TexCoord;
  Vector3F commonDirection{0.0f, 0.0f, 1.0f};
  Vector3F commonUpVector{0.0f, 1.0f, 0.0f};
  std::uint16_t textureRows = 1;
  std::uint16_t textureColumns = 1;
  float rowStep = 1.0f;
  float columnStep = 1.0f;
};

} // namespace engine

/*
 * Turns the live particles into textured quads and draws them with one custom command.
 * prepareTexture must run first: it picks the program and sets up the vertex layout, the uniforms
 * and the callables. For each draw, drawParticles makes room in the buffers, buildQuads fills the
 * vertex and index lists, and submitGeometry checks and uploads them before submitDraw sets the
 * uniforms and queues the command. The command's callables save the renderer's state, apply the
 * overrides and put the state back.
 */
#include "engine/particles/PSBillboardRender.h"

#include "engine/foundation/Matrix4F.h"
#include "engine/particles/PSParticle3D.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/ParticleSystem3D.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/TextureBackend.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Camera.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace engine
{

// prepareTexture describes the vertex by fixed byte offsets: position at 0, texture coordinate at
// 12 and colour at 20, whose four floats end at 36. A change to the struct must be matched there.
static_assert(sizeof(PSTexturedGeometry::Vertex) == 36, "the vertex layout is 36 bytes");

namespace psrenderdetail
{

// The vector is taken by value, so normalising it leaves the caller's vector alone.
Vector3F unit(Vector3F v)
{
  v.makeUnit();
  return v;
}

Vector3F cross(const Vector3F& a, const Vector3F& b)
{
  Vector3F out;
  Vector3F::crossProduct(a, b, out);
  return out;
}

Vector3F times(const Vector3F& v, float k)
{
  return Vector3F(v.x * k, v.y * k, v.z * k);
}

Vector3F plus(const Vector3F& a, const Vector3F& b)
{
  return Vector3F(a.x + b.x, a.y + b.y, a.z + b.z);
}

Vector3F minus(const Vector3F& a, const Vector3F& b)
{
  return Vector3F(a.x - b.x, a.y - b.y, a.z - b.z);
}

Renderer* directorRenderer()
{
  Director* director = Director::singleton();
  return director != nullptr ? director->readRenderer() : nullptr;
}

} // namespace psrenderdetail

using namespace psrenderdetail;

PSTexturedGeometry::PSTexturedGeometry()
{
  // These are starting values; prepareTexture later turns depth testing and culling on.
  drawOverrides.overrideCulling(false);
  drawOverrides.overrideCullSide(backend::FaceCulling::Back);
  drawOverrides.overrideDepthTest(false);
  drawOverrides.overrideDepthWrite(false);
  drawOverrides.overrideBlending(true);
}

PSTexturedGeometry::~PSTexturedGeometry()
{
  // One reference to each object is held here: the program state's from its creation, the
  // texture's from addReference in prepareTexture.
  if (programState != nullptr)
  {
    programState->dropReference();
  }
  if (texture != nullptr)
  {
    texture->dropReference();
  }
}

void PSTexturedGeometry::prepareTexture(const std::string& file)
{
  if (programState != nullptr)
  {
    programState->dropReference();
    // Cleared so that a missing program or a failed allocation below leaves null, which the submit
    // methods test before they draw.
    programState = nullptr;
  }
  // The colour program is the fallback; the textured one is chosen only once a texture has really
  // loaded.
  backend::ProgramType type = backend::ProgramType::ParticleColour3D;
  Director* director = Director::singleton();
  if (!file.empty() && director != nullptr && director->readTextureCache() != nullptr)
  {
    Texture2D* loaded = director->readTextureCache()->textureForFile(file);
    if (loaded != nullptr)
    {
      // The new reference is taken before the old one is dropped. If the cache returns the texture
      // already held, it therefore cannot be freed in between.
      loaded->addReference();
      if (texture != nullptr)
      {
        texture->dropReference();
      }
      texture = loaded;
      type = backend::ProgramType::ParticleTexture3D;
    }
  }
  backend::Program* program = backend::Program::standardProgram(type);
  if (program != nullptr)
  {
    programState = new (std::nothrow) backend::ProgramState(program);
  }
  drawCommand.pipelineSetup.programState = programState;
  if (programState != nullptr)
  {
    // A program state is made only from a non-null program, so program can be used here without
    // another test.
    const auto active = program->readActiveAttributes();
    const std::shared_ptr<backend::VertexLayout>& layout = programState->readVertexLayout();
    struct Attribute
    {
      const char* name;
      backend::VertexFormat format;
      std::uint64_t offset;
    };
    for (const Attribute& a : {Attribute{"a_position", backend::VertexFormat::Float3, 0},
                               Attribute{"a_texCoord", backend::VertexFormat::Float2, 12},
                               Attribute{"a_color", backend::VertexFormat::Float4, 20}})
    {
      // An attribute the program does not use is left out of the layout. The stride is still the
      // whole vertex, so the offsets of the others stay right.
      if (active.count(a.name) != 0)
      {
        layout->defineAttribute(a.name, static_cast<std::uint64_t>(program->locateAttribute(a.name)),
                                a.format, a.offset, false);
      }
    }
    layout->setStrideBytes(sizeof(Vertex));
    colourUniform = programState->locateUniform("u_color");
    projectionUniform = programState->locateUniform("u_PMatrix");
    textureUniform = programState->locateUniform("u_texture");
  }
  drawCommand.transparent = true;
  drawCommand.skipBatching = true;
  drawOverrides.overrideDepthTest(true);
  drawOverrides.overrideDepthWrite(false);
  drawOverrides.overrideCullSide(backend::FaceCulling::Back);
  drawOverrides.overrideCulling(true);
  // The callables capture this object's address, so the command must not run after the object is
  // gone, and a plain copy of the command would still call back into this object.
  drawCommand.beforeCallable = [this] { beforeDraw(); };
  drawCommand.afterCallable = [this] { afterDraw(); };
}

void PSTexturedGeometry::beforeDraw()
{
  Renderer* renderer = directorRenderer();
  if (renderer == nullptr)
  {
    return;
  }
  // The state must be read before applySet, which is given the renderer and may alter it;
  // afterDraw puts back exactly these values.
  savedDepthTest = renderer->depthTestEnabled();
  savedDepthComparison = static_cast<std::int32_t>(renderer->depthComparison());
  savedCullMode = static_cast<std::int32_t>(renderer->cullMode);
  savedDepthWrite = renderer->depthWriteEnabled();
  savedWinding = static_cast<std::int32_t>(renderer->winding);
  drawOverrides.applySet(drawCommand.pipelineSetup, *renderer);
  renderer->enableDepthTest(true);
}

void PSTexturedGeometry::afterDraw()
{
  Renderer* renderer = directorRenderer();
  if (renderer == nullptr)
  {
    return;
  }
  // Relies on beforeDraw having filled the saved fields for this same draw.
  renderer->enableDepthTest(savedDepthTest);
  renderer->chooseDepthComparison(static_cast<backend::CompareRule>(savedDepthComparison));
  renderer->cullMode = static_cast<backend::FaceCulling>(savedCullMode);
  renderer->enableDepthWrite(savedDepthWrite);
  renderer->winding = static_cast<backend::FrontFaceWinding>(savedWinding);
}

bool PSTexturedGeometry::growBuffers(std::size_t units, std::size_t mostUnits, std::size_t verticesPerUnit,
                                     std::size_t indicesPerUnit)
{
  if (units <= unitCapacity && drawCommand.readVertexBuffer() != nullptr &&
      drawCommand.readIndexBuffer() != nullptr)
    return true;
  // Doubling keeps reallocations rare and mostUnits caps them: a capacity of 100, a need of 120
  // and a cap of 150 give min(150, max(120, 200)) = 150. Callers keep units within mostUnits,
  // since the result never exceeds it.
  const std::size_t grown = std::min(mostUnits, std::max(units, 2 * unitCapacity));
  // The capacity stays zero until both buffers exist, so a failed allocation makes the next call
  // try again.
  unitCapacity = 0;
  if (grown == 0)
    return false;
  drawCommand.allocateVertexStorage(sizeof(Vertex), grown * verticesPerUnit, backend::BufferUpdate::Dynamic);
  drawCommand.allocateIndexStorage(backend::IndexWidth::U32, grown * indicesPerUnit,
                                   backend::BufferUpdate::Dynamic);
  if (drawCommand.readVertexBuffer() == nullptr || drawCommand.readIndexBuffer() == nullptr)
    return false;
  unitCapacity = grown;
  return true;
}

void PSTexturedGeometry::submitGeometry(Renderer* renderer, ParticleSystem3D* system, std::size_t vertexCount,
                                        std::size_t indexCount, bool systemBlend)
{
  if (vertexCount == 0 || indexCount == 0 || renderer == nullptr || programState == nullptr)
  {
    return;
  }
  // The buffers were sized for the quota of the first draw: never write beyond them.
  if (vertexCount > vertices.size() || indexCount > indices.size() ||
      vertexCount > drawCommand.vertexCapacity || indexCount > drawCommand.indexCapacity)
  {
    // The draw is dropped whole, not shortened. The emptied lists make the next buildQuads size
    // them again from the live count.
    vertices.resize(0);
    indices.resize(0);
    return;
  }
  drawCommand.uploadVertices(vertices.data(), vertexCount * sizeof(Vertex));
  drawCommand.uploadIndices(indices.data(), indexCount * sizeof(std::uint32_t));
  submitDraw(renderer, system, indexCount, systemBlend);
}

void PSTexturedGeometry::submitDraw(Renderer* renderer, ParticleSystem3D* system, std::size_t indexCount,
                                    bool systemBlend)
{
  if (renderer == nullptr || programState == nullptr)
  {
    return;
  }
  if (systemBlend && system != nullptr)
  {
    // The blend is read for every draw, so a change in the system takes effect at the next one.
    // Without systemBlend the factors already in the overrides stay.
    const BlendFactors& blend = system->readBlend();
    drawOverrides.overrideBlendFactors(blend.source, blend.destination);
  }
  drawCommand.assignGlobalOrder(0.0f);
  drawCommand.transparent = true;
  drawCommand.skipBatching = true;
  drawCommand.drawKind = CustomCommand::DrawKind::Element;
  drawCommand.primitive = backend::PrimitiveKind::Triangle;
  // Drawing starts at index 0, so callers must pack their geometry at the front of the buffers and
  // upload it before this call.
  drawCommand.indexDrawOffset = 0;
  drawCommand.indexDrawCount = indexCount;
  if (texture != nullptr)
  {
    programState->bindTextureAt(textureUniform, 0, texture->gpuTexture());
  }
  const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  programState->storeUniformValue(colourUniform, white, sizeof white);
  Matrix4F projection;
  if (Director* director = Director::singleton())
  {
    // This is the only matrix passed on. The quad and chain renderers ignore their transform
    // argument, so their vertices must already be in the space this matrix expects.
    projection = director->readTopMatrix(Director::Projection);
  }
  programState->storeUniformValue(projectionUniform, projection.m, sizeof projection.m);
  renderer->submitCommand(&drawCommand);
}

Matrix4F PSTexturedGeometry::visitingCameraWorld()
{
  // Without a visiting camera the default-constructed matrix is returned.
  Matrix4F cameraWorld;
  if (Camera* camera = Camera::readVisitingCamera())
  {
    cameraWorld = camera->readLocalToWorldMatrix();
  }
  return cameraWorld;
}

PSParticle3DQuadRender* PSParticle3DQuadRender::make(const std::string& textureFile)
{
  return makeWithTexture<PSParticle3DQuadRender>(textureFile);
}

PSRender* PSParticle3DQuadRender::clone()
{
  // A member-wise copy would carry callables that still point at this object, so the copy is made
  // afresh from the texture file and then given the settings.
  PSParticle3DQuadRender* copy = make(textureFile);
  if (copy == nullptr)
  {
    return nullptr;
  }
  copyInto(copy);
  copy->billboardType = billboardType;
  copy->billboardOrigin = billboardOrigin;
  copy->rotationType = rotationType;
  copy->commonDirection = commonDirection;
  copy->commonUpVector = commonUpVector;
  copy->textureRows = textureRows;
  copy->textureColumns = textureColumns;
  copy->rowStep = rowStep;
  copy->columnStep = columnStep;
  return copy;
}

void PSParticle3DQuadRender::assignBillboardType(std::int32_t type)
{
  billboardType = type;
  // Types numbered from PerpendicularCommon upwards are drawn without culling, so their quads show
  // from both sides.
  drawOverrides.overrideCulling(type < PerpendicularCommon);
}

void PSParticle3DQuadRender::assignTextureRows(std::uint16_t n)
{
  textureRows = n;
  // Four rows give a step of 0.25, the height of one frame in texture coordinates, which
  // buildQuads adds to a frame's lower edge.
  rowStep = 1.0f / static_cast<float>(n);
}

void PSParticle3DQuadRender::assignTextureColumns(std::uint16_t n)
{
  textureColumns = n;
  columnStep = 1.0f / static_cast<float>(n);
}

void PSParticle3DQuadRender::drawParticles(Renderer* renderer, const Matrix4F& transform,
                                           ParticleSystem3D* system)
{
  (void)transform;
  if (!isRendering || system == nullptr || system->readParticleStore().liveCount() == 0)
  {
    return;
  }
  // Buffers for the quads drawn now, grown with them up to what the store can hold.
  const std::size_t most =
      std::min<std::size_t>(PSParticleSystem3D::readStoredQuota(system), maxVerticesPerDraw / 4);
  // Each quad takes four vertices and six indices, so the cap is the smaller of the stored quota
  // and a quarter of maxVerticesPerDraw.
  if (!growBuffers(std::min(system->readParticleStore().liveCount(), most), most, 4, 6))
  {
    return;
  }
  const Matrix4F cameraWorld = visitingCameraWorld();
  const float* m = cameraWorld.m;
  // The first three columns of the camera's world matrix are its right, up and backward axes; the
  // backward one points from the scene towards the viewer.
  buildQuads(system, Vector3F(m[0], m[1], m[2]), Vector3F(m[4], m[5], m[6]), Vector3F(m[8], m[9], m[10]));
  submitGeometry(renderer, system);
}

void PSParticle3DQuadRender::buildQuads(ParticleSystem3D* system, Vector3F right, Vector3F up, Vector3F back)
{
  // The tables shift the quad's centre away from the particle in half widths and half heights.
  // Origin 2 gives (-1, -1), which puts the top right corner on the particle; values outside 1 to
  // 8 use (1, -1), which puts the top left corner there.
  static const float originX[8] = {0, -1, 1, 0, -1, 1, 0, -1};
  static const float originY[8] = {-1, -1, 0, 0, 0, 1, 1, 1};
  float ox = 1.0f;
  float oy = -1.0f;
  if (billboardOrigin >= 1 && billboardOrigin <= 8)
  {
    ox = originX[billboardOrigin - 1];
    oy = originY[billboardOrigin - 1];
  }
  // Axes common to all particles are worked out once here. The types that depend on a particle
  // replace them inside the loop, and the rest keep the camera's axes.
  if (billboardType == OrientedCommon)
  {
    up = unit(commonDirection);
    right = unit(cross(up, back));
  }
  else if (billboardType == PerpendicularCommon)
  {
    up = unit(commonUpVector);
    right = unit(cross(up, commonDirection));
    // back also serves as the axis of the vertex rotation below, so it has to follow the quad's
    // own facing direction.
    back = commonDirection;
  }
  const std::size_t live = system->readParticleStore().liveCount();
  // Testing the vertices covers the indices too, because this method leaves both lists at four and
  // six entries per quad and submitGeometry empties both together.
  if (vertices.size() < 4 * live)
  {
    vertices.resize(4 * live);
    indices.resize(6 * live);
  }
  std::size_t i = 0;
  for (Particle3D* base : system->readParticleStore().readLive())
  {
    // The cast is unchecked: the store must hold only PSParticle3D objects.
    auto* particle = static_cast<PSParticle3D*>(base);
    if (textureRows != 1 || textureColumns != 1)
    {
      // Frames run along u, beginning with the row of highest v. Frame 5 of 4 columns and 2 rows
      // gives r = 1 and c = 1, so u runs from 0.25 to 0.5 and v from 0 to 0.5. A frame below rows
      // * columns keeps the row subtraction from wrapping in sixteen bits.
      const std::uint16_t k = particle->frameIndex;
      const std::uint16_t r = textureColumns != 0 ? static_cast<std::uint16_t>(k / textureColumns) : 0;
      const auto c = static_cast<std::uint16_t>(k - r * textureColumns);
      particle->texCoordMin[0] = columnStep * c;
      particle->texCoordMin[1] =
          rowStep * static_cast<float>(static_cast<std::uint16_t>(textureRows - 1 - r));
      particle->texCoordMax[0] = particle->texCoordMin[0] + columnStep;
      particle->texCoordMax[1] = particle->texCoordMin[1] + rowStep;
    }
    if (billboardType == PerpendicularSelf)
    {
      // The quad faces along the velocity and commonUpVector only settles its roll. up is derived
      // again from d and right so that all three are perpendicular; commonUpVector must not be
      // parallel to the velocity, since their cross product would be zero.
      const Vector3F d = unit(particle->velocity);
      right = unit(cross(commonUpVector, d));
      up = unit(cross(d, right));
      back = d;
    }
    else if (billboardType == OrientedShape)
    {
      // The x, y and z of the orientation are read as a plain direction for up, not as a rotation.
      up = unit(Vector3F(particle->orientation.x, particle->orientation.y, particle->orientation.z));
      right = unit(cross(up, back));
    }
    else if (billboardType == OrientedSelf)
    {
      up = unit(particle->velocity);
      // The velocity need not be normalised here, since the cross product's length is removed by
      // unit.
      right = unit(cross(particle->velocity, back));
    }
    const Vector3F halfRight = times(right, particle->width * 0.5f);
    const Vector3F halfUp = times(up, particle->height * 0.5f);
    const Vector3F offset = plus(times(halfRight, ox), times(halfUp, oy));
    // The corners run bottom left, bottom right, top left, top right, the same order as uv below.
    Vector3F corners[4] = {minus(minus(offset, halfRight), halfUp), minus(plus(offset, halfRight), halfUp),
                           plus(minus(offset, halfRight), halfUp), plus(plus(offset, halfRight), halfUp)};
    const float* lo = particle->texCoordMin;
    const float* hi = particle->texCoordMax;
    float uv[4][2] = {{lo[0], lo[1]}, {hi[0], lo[1]}, {lo[0], hi[1]}, {hi[0], hi[1]}};
    const float spin = particle->textureSpin;
    if (rotationType == Vertex)
    {
      Matrix4F turn;
      // The corners are still relative to the particle, so the quad turns about the particle's
      // position and not about its own centre when the origin is shifted.
      Matrix4F::buildAxisRotation(back, -spin, turn);
      for (Vector3F& corner : corners)
      {
        Vector3F turned;
        turn.transformDirection(corner, turned);
        corner = turned;
      }
    }
    else
    {
      // Here the corners stay put and the texture coordinates turn about the frame's centre. For a
      // whole texture and a quarter turn, (1, 1) becomes (1, 0).
      const float cu = 0.5f * (lo[0] + hi[0]);
      const float cv = 0.5f * (lo[1] + hi[1]);
      const float cosine = std::cos(spin);
      const float sine = std::sin(spin);
      for (auto& t : uv)
      {
        const float du = t[0] - cu;
        const float dv = t[1] - cv;
        t[0] = cu + du * cosine + dv * sine;
        t[1] = cv + dv * cosine - du * sine;
      }
    }
    for (int corner = 0; corner < 4; ++corner)
    {
      PSParticle3DEntityRender::Vertex& v = vertices[i + corner];
      v.position = plus(particle->position, corners[corner]);
      v.texCoord[0] = uv[corner][0];
      v.texCoord[1] = uv[corner][1];
      v.colour = particle->colour;
    }
    // i counts vertices, so the third quad has i = 8 and writes its indices from 12. Its triangles
    // 0, 1, 3 and 0, 3, 2 share a diagonal and both wind counterclockwise with right to the right
    // and up upwards.
    std::uint32_t* out = &indices[6 * (i / 4)];
    const auto at = [i](std::size_t k) { return static_cast<std::uint32_t>(i + k); };
    out[0] = at(0);
    out[1] = at(1);
    out[2] = at(3);
    out[3] = at(0);
    out[4] = at(3);
    out[5] = at(2);
    i += 4;
  }
  // Trims what a larger earlier draw left behind, so the list sizes match the quads just built.
  vertices.resize(i);
  indices.resize(i / 4 * 6);
}

} // namespace engine

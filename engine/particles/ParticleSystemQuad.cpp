/*
 * Turns the particle arrays of a 2D system into textured quads and submits them as one command.
 * Texture coordinates are written only when a texture or rectangle is assigned or the buffer
 * grows, while refreshQuads rewrites corners and colours from the current particles. Allocating
 * the buffer zeroes it, so coordinates assigned earlier are lost. Both refreshing and drawing are
 * capped by quadCapacity, which therefore has to match the memory behind quads.
 */
#include "engine/particles/ParticleSystemQuad.h"

#include "engine/foundation/DataRefusalLog.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/TextureBackend.h"
#include "engine/runtime/Director.h"
#include "engine/scene/NodeProgram.h"
#include "engine/scene/TexturedVertexLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace engine
{

namespace particlequaddetail
{

// A channel in [0, 1] as a byte, truncated toward zero; a channel that has run past either end of
// its range on its last step stays at that end instead of wrapping round.
std::uint8_t channelByte(float channel)
{
  const float scaled = channel * 255.0f;
  // The negated comparison also sends NaN to 0, which would otherwise reach a cast with no defined
  // result. A channel of 0.5 scales to 127.5 and becomes 127.
  if (!(scaled > 0.0f))
    return 0;
  if (scaled >= 255.0f)
    return 255;
  return static_cast<std::uint8_t>(scaled);
}

} // namespace particlequaddetail

ParticleSystemQuad* ParticleSystemQuad::makeFromFile(const std::string& fileName)
{
  auto* system = new (std::nothrow) ParticleSystemQuad();
  if (system == nullptr)
    return nullptr;
  if (!system->prepareFromFile(fileName))
  {
    system->dropReference();
    return nullptr;
  }
  // The caller has to add a reference of its own to keep the system beyond the pool's release.
  system->deferRelease();
  return system;
}

ParticleSystemQuad::ParticleSystemQuad()
{
  backend::ProgramState* state =
      adoptProgramState(this, backend::Program::standardProgram(backend::ProgramType::PositionTextureColour));
  // The uniform places keep their defaults in this case; emitDrawCommands tests the command's
  // program state before using them.
  if (state == nullptr)
    return;
  command.pipelineSetup.programState = state;
  mvpPlace = state->locateUniform("u_MVPMatrix");
  texturePlace = state->locateUniform("u_texture");
  describeTexturedVertexLayout(state);
}

ParticleSystemQuad::~ParticleSystemQuad()
{
  std::free(quads);
}

bool ParticleSystemQuad::allocateQuads(std::int32_t count)
{
  std::free(quads);
  quads = nullptr;
  // Pointer and capacity are cleared before the attempt, so a failed or zero-sized allocation
  // leaves a consistent empty buffer.
  quadCapacity = 0;
  if (count <= 0)
    return true;
  quads = static_cast<ColourTexQuad*>(std::calloc(static_cast<std::size_t>(count), sizeof(ColourTexQuad)));
  if (quads == nullptr)
    return false;
  quadCapacity = count;
  return true;
}

bool ParticleSystemQuad::prepareWithTotalParticles(std::int32_t count)
{
  // The base runs first because the buffer is sized from totalParticles, not from the argument.
  return ParticleSystem::prepareWithTotalParticles(count) && allocateQuads(totalParticles);
}

void ParticleSystemQuad::assignTexture(Texture2D* value)
{
  if (value == nullptr)
  {
    ParticleSystem::assignTexture(value);
    return;
  }
  const Extent2F points = value->sizeInPoints();
  const Box2F rect(0.0f, 0.0f, points.width, points.height);
  // Two texture objects may share one GPU texture; the current object is then kept and only the
  // rectangle is reset to the full size of the new one. The texture has to be in place before the
  // rectangle, which is divided by its pixel size.
  if (texture == nullptr || texture->gpuTexture() != value->gpuTexture())
    ParticleSystem::assignTexture(value);
  assignTextureRect(rect);
}

void ParticleSystemQuad::assignTextureRect(const Box2F& rect)
{
  // Points become pixels before the division by the texture's pixel size. At scale 2, a 32 by 32
  // rectangle at (16, 0) on a 128 by 64 texture gives left 0.25, right 0.75, top 0 and bottom 1.
  const float scale = director != nullptr ? director->readContentScale() : 1.0f;
  const float x = rect.origin.x * scale;
  const float y = rect.origin.y * scale;
  const float w = rect.size.width * scale;
  const float h = rect.size.height * scale;
  // Without a texture the rectangle's own size stands in for the atlas.
  float atlasWidth = rect.size.width;
  float atlasHeight = rect.size.height;
  if (texture != nullptr)
  {
    atlasWidth = static_cast<float>(texture->pixelWidth());
    atlasHeight = static_cast<float>(texture->pixelHeight());
  }
  // An empty atlas has no coordinates to give.
  if (!(atlasWidth > 0.0f) || !(atlasHeight > 0.0f))
    return;
  const float left = x / atlasWidth;
  const float right = left + w / atlasWidth;
  const float top = y / atlasHeight;
  const float bottom = top + h / atlasHeight;
  for (std::int32_t i = 0; i < quadCapacity; ++i)
  {
    ColourTexQuad& quad = quads[i];
    quad.topLeft.u = left;
    quad.topLeft.v = top;
    quad.bottomLeft.u = left;
    quad.bottomLeft.v = bottom;
    quad.topRight.u = right;
    quad.topRight.v = top;
    quad.bottomRight.u = right;
    quad.bottomRight.v = bottom;
  }
}

void ParticleSystemQuad::refreshQuads()
{
  // The particle count may exceed the quads available, and writing past the capacity would overrun
  // the buffer.
  const std::int32_t count = std::min(particleCount, quadCapacity);
  if (count <= 0)
    return;
  const ParticleAttributeArrays& p = particles;
  const Vector2F current = currentStartPosition();
  Matrix4F worldToLocal;
  if (positionType == PositionType::Free)
    worldToLocal = readWorldToLocalMatrix();
  Vector3F currentLocal;
  worldToLocal.transformXYZW(current.x, current.y, 0.0f, 1.0f, currentLocal);
  for (std::int32_t i = 0; i < count; ++i)
  {
    float px = p.x[i];
    float py = p.y[i];
    // Relative particles are shifted back by the distance the system has moved since their birth.
    // With startX 100, a current x of 130 and a particle x of 5, the result is -25, so the
    // particle stays behind while the node moves on. Free particles do the same with both points
    // first taken from world to local space. For other position types the particle simply follows
    // the node.
    if (positionType == PositionType::Relative)
    {
      px -= current.x - p.startX[i];
      py -= current.y - p.startY[i];
    }
    else if (positionType == PositionType::Free)
    {
      Vector3F startLocal;
      worldToLocal.transformXYZW(p.startX[i], p.startY[i], 0.0f, 1.0f, startLocal);
      px -= currentLocal.x - startLocal.x;
      py -= currentLocal.y - startLocal.y;
    }
    const float half = p.size[i] / 2.0f;
    // Degrees become radians, and the minus sign makes a positive rotation turn clockwise with y
    // pointing up: at 90 degrees the top right corner (half, half) lands at (half, -half).
    const float a = -p.rotation[i] * 0.017453292f;
    const float cr = std::cos(a);
    const float sr = std::sin(a);
    ColourTexQuad& quad = quads[i];
    const auto place = [&](ColourTexVertex& vertex, float ox, float oy)
    {
      vertex.x = px + ox * cr - oy * sr;
      vertex.y = py + ox * sr + oy * cr;
    };
    place(quad.bottomLeft, -half, -half);
    place(quad.bottomRight, half, -half);
    place(quad.topLeft, -half, half);
    place(quad.topRight, half, half);

    float red = p.red[i];
    float green = p.green[i];
    float blue = p.blue[i];
    // Colour is multiplied by opacity while still in floating point, so it is truncated to a byte
    // only once. Alpha itself is stored unchanged.
    if (opacityTintsColour)
    {
      red *= p.alpha[i];
      green *= p.alpha[i];
      blue *= p.alpha[i];
    }
    const std::uint8_t bytes[4] = {
        particlequaddetail::channelByte(red), particlequaddetail::channelByte(green),
        particlequaddetail::channelByte(blue), particlequaddetail::channelByte(p.alpha[i])};
    for (ColourTexVertex* vertex : {&quad.topLeft, &quad.bottomLeft, &quad.topRight, &quad.bottomRight})
    {
      vertex->r = bytes[0];
      vertex->g = bytes[1];
      vertex->b = bytes[2];
      vertex->a = bytes[3];
    }
  }
}

void ParticleSystemQuad::emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags)
{
  // Without a texture there is nothing to sample, so such a system draws nothing.
  const std::int32_t count = std::min(particleCount, quadCapacity);
  backend::ProgramState* state = command.pipelineSetup.programState;
  if (renderer == nullptr || count <= 0 || texture == nullptr || state == nullptr)
    return;
  state->bindTextureAt(texturePlace, 0, texture->gpuTexture());
  Matrix4F projection;
  if (director != nullptr)
    projection = director->readTopMatrix(Director::Projection);
  // Only the projection goes into this uniform; the model-view matrix travels with the command.
  state->storeUniformValue(mvpPlace, projection.m, sizeof projection.m);
  command.prepareQuads(globalDepth, texture, blend, quads, static_cast<std::uint32_t>(count), modelView,
                       flags);
  // The command is a member, so the address passed here stays valid after this method returns.
  renderer->submitCommand(&command);
}

void ParticleSystemQuad::assignTotalParticles(std::int32_t count)
{
  if (count < 0 || count > kMaxTotalParticles)
  {
    engineutil::logDataRefusal("ParticleSystemQuad: %d particles is outside 0..%d, refused", count,
                               kMaxTotalParticles);
    return;
  }
  // Only a count above the allocated one touches memory. A smaller count just lowers
  // totalParticles and keeps the larger buffer for later growth.
  if (count > allocatedParticles)
  {
    if (!regrowParticles(count))
      return;
    auto* grown = static_cast<ColourTexQuad*>(
        std::realloc(quads, static_cast<std::size_t>(count) * sizeof(ColourTexQuad)));
    // A failed realloc leaves the old block intact, so quads and quadCapacity still agree.
    if (grown == nullptr)
      return;
    quads = grown;
    quadCapacity = count;
    // This clears the old quads as well as the new ones, including their texture coordinates. They
    // are written again below for the whole texture, so a caller showing only part of it has to
    // assign its rectangle again.
    std::memset(static_cast<void*>(quads), 0, static_cast<std::size_t>(count) * sizeof(ColourTexQuad));
    allocatedParticles = count;
    totalParticles = count;
    if (texture != nullptr)
    {
      const Extent2F points = texture->sizeInPoints();
      assignTextureRect(Box2F(0.0f, 0.0f, points.width, points.height));
    }
  }
  else
  {
    totalParticles = count;
  }
  // This rate refills the system once per lifetime: 200 particles with a life of 4 are emitted at
  // 50 per unit of time.
  emissionRate = static_cast<float>(totalParticles) / life;
  restartEmission();
}

std::string ParticleSystemQuad::describe() const
{
  // Even two 11-character integers bring the text to only 71 characters, so it is not cut.
  char text[96];
  std::snprintf(text, sizeof text, "<ParticleSystemQuad | Tag = %d, Total Particles = %d>", readTag(),
                totalParticles);
  return text;
}

} // namespace engine

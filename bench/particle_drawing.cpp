// 5,000 billboard particles of a script technique stepped and drawn every frame on the GL device
// into a 1280x720 target on the software rasteriser (headless EGL), against a plain GL loop that
// moves the same quads in an array, writes their vertices, uploads them and draws them with the same
// shaders, texture, blending and depth state. Both frames end in glFinish, so each is timed to the end
// of rasterisation, and the two are drawn in turn, so that both see the same machine load:
// "system_ms" and "plain_gl_ms" are their frame times, "vs_plain_gl" the first over the second (goal:
// within 2). 500 particles in the same run show how the cost grows. After timing, each side's last
// frame is read back: "lit_share" and "plain_lit_share" are the shares of the target they covered, so
// the two can be seen to draw the same amount.
// The 2D quad particle system is measured the same way: 5,000 (and 500) 16-point particles spread over
// the target, stepped and drawn through the renderer, against a plain loop that moves as many quads of
// the same size and texture over the same area and draws them with the sprite shaders.
#include "bench/HeadlessSprites.h"
#include "engine/device/FileUtilsApple.h"
#include "engine/device/image/Image.h"
#include "engine/particles/PSBillboardRender.h"
#include "engine/particles/PSDynamicAttribute.h"
#include "engine/particles/PSParticle3D.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSShapeEmitters.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/backend/BuiltinShaders.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/memory/Ref.h"
#include "platform/metal/MetalDevice.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace engine;
using benchsprites::targetHeight;
using benchsprites::targetWidth;

constexpr float kStep = 1.0f / 60.0f;
constexpr float kLife = 2.0f;
constexpr float kSide = 16.0f;

std::string textureFile()
{
  return std::string(TARVEL_BUNDLE_DIR) + "/art/sd/effects/smoke-puff.png";
}

PSDynamicAttribute* fixed(float value)
{
  auto* attribute = new PSDynamicAttributeFixed();
  attribute->assignValue(value);
  return attribute;
}

// The share of pixels of an RGBA picture that are not black.
double litShare(const std::vector<unsigned char>& pixels)
{
  std::size_t lit = 0;
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
    lit += pixels[i] > 8 || pixels[i + 1] > 8 || pixels[i + 2] > 8;
  return pixels.empty() ? 0.0 : double(lit) / double(pixels.size() / 4);
}

// The Director's renderer with a window-pixel projection over the target, as the scene draws.
struct DirectorFrame
{
  DirectorFrame()
  {
    FileUtilsApple::installShared();
    director = Director::singleton();
    renderer = director->readRenderer();
    renderer->prepareDevice();
    renderer->assignViewport(0, 0, targetWidth, targetHeight);
    Matrix4F projection;
    Matrix4F::buildOrthoProjection(0, float(targetWidth), 0, float(targetHeight), -1024, 1024, projection);
    director->replaceTopMatrix(Director::Projection, projection);
  }
  Director* director = nullptr;
  Renderer* renderer = nullptr;
};

// A technique of the given quota: a box emitter over the whole target filling it at quota / life
// particles a second, slow drift, 16-point billboards with the smoke texture, premultiplied blending.
struct Smoke
{
  explicit Smoke(std::uint32_t quota)
  {
    technique = PSParticleSystem3D::make();
    technique->addReference();
    technique->assignRandomSource([draws = std::mt19937(7)]() mutable { return std::uint32_t(draws()); });
    technique->assignParticleQuota(quota);
    technique->assignPosition3D(Vector3F(targetWidth / 2.0f, targetHeight / 2.0f, 0));
    technique->assignDefaultWidth(kSide);
    technique->assignDefaultHeight(kSide);
    technique->assignBlend(
        BlendFactors{backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha});
    PSBoxEmitter* box = PSBoxEmitter::make();
    box->assignBoxWidth(float(targetWidth) - kSide);
    box->assignBoxHeight(float(targetHeight) - kSide);
    box->assignBoxDepth(0.0f);
    box->assignRate(fixed(float(quota) / kLife));
    box->assignSpeed(fixed(10.0f));
    box->assignLifeSpan(fixed(kLife));
    technique->attachEmitter(box);
    render = PSParticle3DQuadRender::make(textureFile());
    technique->assignRenderer(render);
    technique->startSystem();
    // Fill up before measuring.
    for (int i = 0; i < int(3 * kLife / kStep); ++i)
      technique->stepFrame(kStep);
  }
  ~Smoke() { technique->dropReference(); }
  Smoke(const Smoke&) = delete;
  Smoke& operator=(const Smoke&) = delete;

  void frame(Renderer* renderer)
  {
    technique->stepFrame(kStep);
    renderer->openFrame();
    renderer->clear(ClearFlag::All, Color4F(0, 0, 0, 1), 1.0f, 0, -10000);
    technique->traverse(renderer, Matrix4F(), Node::kTransformChanged);
    renderer->drawQueuedCommands();
    renderer->closeFrame();
    glFinish();
  }

  PSParticleSystem3D* technique = nullptr;
  PSParticle3DQuadRender* render = nullptr;
};

GLuint compile(GLenum kind, const std::string& text)
{
  const GLuint shader = glCreateShader(kind);
  const char* source = text.c_str();
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// What the plain loops draw with and into: the smoke texture read from its file, and their own
// 1280x720 colour and depth-stencil target.
struct SmokeTarget
{
  SmokeTarget()
  {
    Image image;
    if (image.loadFromFile(textureFile()))
    {
      glCreateTextures(GL_TEXTURE_2D, 1, &texture);
      glTextureStorage2D(texture, 1, GL_RGBA8, image.readWidth(), image.readHeight());
      glTextureSubImage2D(texture, 0, 0, 0, image.readWidth(), image.readHeight(), GL_RGBA, GL_UNSIGNED_BYTE,
                          image.readData());
      glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glCreateTextures(GL_TEXTURE_2D, 1, &colourTarget);
    glTextureStorage2D(colourTarget, 1, GL_RGBA8, targetWidth, targetHeight);
    glCreateTextures(GL_TEXTURE_2D, 1, &depthTarget);
    glTextureStorage2D(depthTarget, 1, GL_DEPTH24_STENCIL8, targetWidth, targetHeight);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, colourTarget, 0);
    glNamedFramebufferTexture(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, depthTarget, 0);
  }
  ~SmokeTarget()
  {
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &depthTarget);
    glDeleteTextures(1, &colourTarget);
    if (texture != 0)
      glDeleteTextures(1, &texture);
  }
  SmokeTarget(const SmokeTarget&) = delete;
  SmokeTarget& operator=(const SmokeTarget&) = delete;

  bool ready() const { return texture != 0; }

  // Draws into the target from here on, cleared to black and the far depth.
  void bind()
  {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, targetWidth, targetHeight);
    glDepthMask(GL_TRUE);
    const GLfloat black[4] = {0, 0, 0, 1};
    glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, black);
    glClearNamedFramebufferfi(framebuffer, GL_DEPTH_STENCIL, 0, 1.0f, 0);
  }

  std::vector<unsigned char> pixels() const
  {
    std::vector<unsigned char> out(std::size_t(targetWidth) * targetHeight * 4);
    glGetTextureImage(colourTarget, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(out.size()), out.data());
    return out;
  }

  GLuint texture = 0;
  GLuint colourTarget = 0;
  GLuint depthTarget = 0;
  GLuint framebuffer = 0;
};

// The plain loop: the technique's live particles copied once into an array, each frame moved by
// their velocities (and put back where they started when their life runs out), written as 16-point
// quads into a vertex array, uploaded and drawn with one call.
struct PlainQuads
{
  struct Particle
  {
    Vector3F position;
    Vector3F velocity;
    Vector4F colour;
    float halfWidth;
    float halfHeight;
    float lifeLeft;
    Vector3F startPosition;
  };

  explicit PlainQuads(const Smoke& smoke)
  {
    for (Particle3D* base : smoke.technique->readParticleStore().readLive())
    {
      auto* p = static_cast<PSParticle3D*>(base);
      particles.push_back(
          {p->position, p->velocity, p->colour, p->width / 2, p->height / 2, p->lifeLeft, p->position});
    }
    const std::string vertexPreamble = "#version 410 core\n#define attribute in\n#define varying out\n";
    const std::string fragmentPreamble = "#version 410 core\n#define varying in\n#define texture2D "
                                         "texture\n#define gl_FragColor colour\nout vec4 colour;\n";
    program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertexPreamble + backend::shaders::particleVertex));
    glAttachShader(program,
                   compile(GL_FRAGMENT_SHADER, fragmentPreamble + backend::shaders::particleTextureFragment));
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glBindAttribLocation(program, 2, "a_color");
    glLinkProgram(program);
    glProgramUniformMatrix4fv(program, glGetUniformLocation(program, "u_PMatrix"), 1, GL_FALSE,
                              Director::singleton()->readTopMatrix(Director::Projection).m);
    glProgramUniform4f(program, glGetUniformLocation(program, "u_color"), 1, 1, 1, 1);

    const std::size_t quota = std::size_t(PSParticleSystem3D::readStoredQuota(smoke.technique));
    vertices.resize(4 * quota);
    std::vector<std::uint32_t> indices;
    for (std::uint32_t q = 0; q < quota; ++q)
      for (std::uint32_t k : {0u, 1u, 3u, 0u, 3u, 2u})
        indices.push_back(4 * q + k);
    glCreateBuffers(2, buffers);
    glNamedBufferData(buffers[0], GLsizeiptr(vertices.size() * sizeof(Vertex)), nullptr, GL_DYNAMIC_DRAW);
    glNamedBufferData(buffers[1], GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    glCreateVertexArrays(1, &vertexArray);
    glVertexArrayVertexBuffer(vertexArray, 0, buffers[0], 0, sizeof(Vertex));
    glVertexArrayElementBuffer(vertexArray, buffers[1]);
    const GLuint sizes[3] = {3, 2, 4};
    const GLuint offsets[3] = {0, 12, 20};
    for (GLuint a = 0; a < 3; ++a)
    {
      glEnableVertexArrayAttrib(vertexArray, a);
      glVertexArrayAttribFormat(vertexArray, a, GLint(sizes[a]), GL_FLOAT, GL_FALSE, offsets[a]);
      glVertexArrayAttribBinding(vertexArray, a, 0);
    }

    target.emplace();
  }
  ~PlainQuads()
  {
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(2, buffers);
    glDeleteProgram(program);
  }
  PlainQuads(const PlainQuads&) = delete;
  PlainQuads& operator=(const PlainQuads&) = delete;

  void frame()
  {
    std::size_t v = 0;
    for (Particle& p : particles)
    {
      p.lifeLeft -= kStep;
      if (p.lifeLeft <= 0)
      {
        p.lifeLeft += kLife;
        p.position = p.startPosition;
      }
      p.position.x += p.velocity.x * kStep;
      p.position.y += p.velocity.y * kStep;
      p.position.z += p.velocity.z * kStep;
      const float x0 = p.position.x - p.halfWidth;
      const float x1 = p.position.x + p.halfWidth;
      const float y0 = p.position.y - p.halfHeight;
      const float y1 = p.position.y + p.halfHeight;
      const float z = p.position.z;
      vertices[v++] = {{x0, y0, z}, {0, 0}, p.colour};
      vertices[v++] = {{x1, y0, z}, {1, 0}, p.colour};
      vertices[v++] = {{x0, y1, z}, {0, 1}, p.colour};
      vertices[v++] = {{x1, y1, z}, {1, 1}, p.colour};
    }
    glNamedBufferSubData(buffers[0], 0, GLsizeiptr(v * sizeof(Vertex)), vertices.data());
    target->bind();
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    glBindTextureUnit(0, target->texture);
    glBindSampler(0, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDrawElements(GL_TRIANGLES, GLsizei(v / 4 * 6), GL_UNSIGNED_INT, nullptr);
    glFinish();
  }

  using Vertex = PSTexturedGeometry::Vertex;
  std::vector<Particle> particles;
  std::vector<Vertex> vertices;
  GLuint program = 0;
  GLuint buffers[2] = {0, 0};
  GLuint vertexArray = 0;
  std::optional<SmokeTarget> target;
};

// The colour target the GL device drew the last frame into.
std::vector<unsigned char> devicePixels()
{
  std::vector<unsigned char> out(std::size_t(targetWidth) * targetHeight * 4);
  const auto drawable = platform::metal::Layer::shared().nextDrawable();
  glGetTextureImage(drawable->name(), 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(out.size()), out.data());
  return out;
}

// A 2D quad system of the given total: particles born anywhere over the target at total / life a
// second, drifting slowly, 16 points across for their whole life, with the smoke texture.
struct Smoke2D
{
  explicit Smoke2D(std::int32_t total)
  {
    system = new ParticleSystemQuad;
    system->prepareWithTotalParticles(total);
    system->assignSeedSource([seed = 1u]() mutable { return seed++; });
    texture = Director::singleton()->readTextureCache()->textureForFile(textureFile());
    if (texture != nullptr)
      system->assignTexture(texture);
    system->assignBlend(BlendFactors{backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha});
    system->assignDuration(-1);
    system->assignPosition(Vector2F(targetWidth / 2.0f, targetHeight / 2.0f));
    system->assignSourcePosition(Vector2F(0, 0));
    system->assignPositionVariance(Vector2F((targetWidth - kSide) / 2.0f, (targetHeight - kSide) / 2.0f));
    system->assignLife(kLife);
    system->assignLifeVariance(0.0f);
    system->assignEmissionRate(float(total) / kLife);
    system->assignSpeed(10.0f);
    system->assignAngleVariance(180.0f);
    system->assignGravity(Vector2F(0.0f, 0.0f));
    system->assignStartSize(kSide);
    system->assignEndSize(kSide);
    system->assignStartColour(Color4F(1, 1, 1, 1));
    system->assignEndColour(Color4F(1, 1, 1, 1));
    for (int i = 0; i < int(3 * kLife / kStep); ++i)
      system->stepFrame(kStep);
  }
  ~Smoke2D() { system->dropReference(); }
  Smoke2D(const Smoke2D&) = delete;
  Smoke2D& operator=(const Smoke2D&) = delete;

  void frame(Renderer* renderer)
  {
    system->stepFrame(kStep);
    renderer->openFrame();
    renderer->clear(ClearFlag::All, Color4F(0, 0, 0, 1), 1.0f, 0, -10000);
    system->traverse(renderer, Matrix4F(), Node::kTransformChanged);
    renderer->drawQueuedCommands();
    renderer->closeFrame();
    glFinish();
  }

  ParticleSystemQuad* system = nullptr;
  Texture2D* texture = nullptr;
};

// The plain loop of the 2D case: as many 16-point quads as the system has living particles, born at
// random over the same area, moved 10 points a second and born again when their life runs out, written
// into a vertex array, uploaded and drawn with the sprite shaders in one call.
struct PlainQuads2D
{
  struct Particle
  {
    float x;
    float y;
    float dx;
    float dy;
    float lifeLeft;
  };

  explicit PlainQuads2D(std::size_t count)
  {
    for (std::size_t i = 0; i < count; ++i)
    {
      Particle p{};
      bear(p);
      p.lifeLeft = kLife * float(i) / float(count);
      particles.push_back(p);
    }
    const std::string vertexPreamble = "#version 410 core\n#define attribute in\n#define varying out\n";
    const std::string fragmentPreamble = "#version 410 core\n#define varying in\n#define texture2D "
                                         "texture\n#define gl_FragColor colour\nout vec4 colour;\n";
    program = glCreateProgram();
    glAttachShader(program,
                   compile(GL_VERTEX_SHADER, vertexPreamble + backend::shaders::textureColourVertex));
    glAttachShader(program,
                   compile(GL_FRAGMENT_SHADER, fragmentPreamble + backend::shaders::textureColourFragment));
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_color");
    glBindAttribLocation(program, 2, "a_texCoord");
    glLinkProgram(program);
    glProgramUniformMatrix4fv(program, glGetUniformLocation(program, "u_MVPMatrix"), 1, GL_FALSE,
                              Director::singleton()->readTopMatrix(Director::Projection).m);
    vertices.resize(4 * count);
    std::vector<std::uint32_t> indices;
    for (std::uint32_t q = 0; q < count; ++q)
      for (std::uint32_t k : {0u, 1u, 2u, 3u, 2u, 1u})
        indices.push_back(4 * q + k);
    glCreateBuffers(2, buffers);
    glNamedBufferData(buffers[0], GLsizeiptr(vertices.size() * sizeof(ColourTexVertex)), nullptr,
                      GL_DYNAMIC_DRAW);
    glNamedBufferData(buffers[1], GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    glCreateVertexArrays(1, &vertexArray);
    glVertexArrayVertexBuffer(vertexArray, 0, buffers[0], 0, sizeof(ColourTexVertex));
    glVertexArrayElementBuffer(vertexArray, buffers[1]);
    const struct
    {
      GLuint index;
      GLint size;
      GLenum type;
      GLboolean normalised;
      GLuint offset;
    } attributes[] = {
        {0, 3, GL_FLOAT, GL_FALSE, 0}, {1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 12}, {2, 2, GL_FLOAT, GL_FALSE, 16}};
    for (const auto& a : attributes)
    {
      glEnableVertexArrayAttrib(vertexArray, a.index);
      glVertexArrayAttribFormat(vertexArray, a.index, a.size, a.type, a.normalised, a.offset);
      glVertexArrayAttribBinding(vertexArray, a.index, 0);
    }
    target.emplace();
  }
  ~PlainQuads2D()
  {
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(2, buffers);
    glDeleteProgram(program);
  }
  PlainQuads2D(const PlainQuads2D&) = delete;
  PlainQuads2D& operator=(const PlainQuads2D&) = delete;

  void bear(Particle& p)
  {
    const auto unit = [this]
    {
      draw = draw * 1664525u + 1013904223u;
      return float(draw >> 8) / 16777216.0f;
    };
    p.x = kSide / 2 + unit() * (float(targetWidth) - kSide) - kSide / 2;
    p.y = kSide / 2 + unit() * (float(targetHeight) - kSide) - kSide / 2;
    const float turn = unit() * 6.2831853f;
    p.dx = 10.0f * std::cos(turn);
    p.dy = 10.0f * std::sin(turn);
    p.lifeLeft = kLife;
  }

  void frame()
  {
    std::size_t v = 0;
    for (Particle& p : particles)
    {
      p.lifeLeft -= kStep;
      if (p.lifeLeft <= 0)
        bear(p);
      p.x += p.dx * kStep;
      p.y += p.dy * kStep;
      const ColourTexQuad quad = benchsprites::quadAt(p.x, p.y);
      const ColourTexVertex* corner = &quad.topLeft;
      for (int k = 0; k < 4; ++k)
        vertices[v++] = corner[k];
    }
    glNamedBufferSubData(buffers[0], 0, GLsizeiptr(v * sizeof(ColourTexVertex)), vertices.data());
    target->bind();
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    glBindTextureUnit(0, target->texture);
    glBindSampler(0, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDrawElements(GL_TRIANGLES, GLsizei(v / 4 * 6), GL_UNSIGNED_INT, nullptr);
    glFinish();
  }

  std::vector<Particle> particles;
  std::vector<ColourTexVertex> vertices;
  std::uint32_t draw = 7;
  GLuint program = 0;
  GLuint buffers[2] = {0, 0};
  GLuint vertexArray = 0;
  std::optional<SmokeTarget> target;
};

// Draws the system's frames and the plain loop's in turn, each timed on its own, so that both see the
// same machine load; reads each side's last frame back for its lit share.
template <typename System, typename Plain>
void alternate(benchmark::State& state, System& system, Plain& plain, Renderer* renderer,
               const std::function<std::int64_t()>& living)
{
  using Clock = std::chrono::steady_clock;
  Clock::duration systemTime{};
  Clock::duration plainTime{};
  std::int64_t live = 0;
  bool systemFirst = true;
  for (auto _ : state)
  {
    // Each goes first every other time: the frame drawn after a switch of targets may pay for it.
    const auto start = Clock::now();
    systemFirst ? system.frame(renderer) : plain.frame();
    const auto middle = Clock::now();
    systemFirst ? plain.frame() : system.frame(renderer);
    const auto end = Clock::now();
    systemTime += systemFirst ? middle - start : end - middle;
    plainTime += systemFirst ? end - middle : middle - start;
    systemFirst = !systemFirst;
    live += living();
  }
  const auto ms = [&state](Clock::duration d)
  { return std::chrono::duration<double, std::milli>(d).count() / double(state.iterations()); };
  // The last frames, each drawn after the other side's, show that neither disturbed the other's state.
  state.counters["lit_share"] = litShare(devicePixels());
  state.counters["plain_lit_share"] = litShare(plain.target->pixels());
  state.counters["system_ms"] = ms(systemTime);
  state.counters["plain_gl_ms"] = ms(plainTime);
  state.counters["vs_plain_gl"] = ms(systemTime) / ms(plainTime);
  state.counters["quads"] = double(live) / double(state.iterations());
  state.counters["plain_quads"] = double(plain.particles.size());
}

void BM_ScriptBillboards(benchmark::State& state)
{
  if (!benchsprites::ensureDevice())
  {
    state.SkipWithError("no headless GL context");
    return;
  }
  DirectorFrame director;
  DeferredReleasePool pool("particle drawing bench");
  Smoke smoke(std::uint32_t(state.range(0)));
  PlainQuads plain(smoke);
  if (smoke.render->readTexture() == nullptr || !plain.target->ready())
  {
    state.SkipWithError("the smoke texture did not load");
    return;
  }
  alternate(state, smoke, plain, director.renderer,
            [&smoke] { return std::int64_t(smoke.technique->countLiveParticles()); });
}

void BM_QuadSystem2D(benchmark::State& state)
{
  if (!benchsprites::ensureDevice())
  {
    state.SkipWithError("no headless GL context");
    return;
  }
  DirectorFrame director;
  DeferredReleasePool pool("particle drawing bench");
  Smoke2D smoke(std::int32_t(state.range(0)));
  PlainQuads2D plain(std::size_t(smoke.system->readParticleCount()));
  if (smoke.texture == nullptr || !plain.target->ready())
  {
    state.SkipWithError("the smoke texture did not load");
    return;
  }
  alternate(state, smoke, plain, director.renderer,
            [&smoke] { return std::int64_t(smoke.system->readParticleCount()); });
}

BENCHMARK(BM_ScriptBillboards)
    ->Arg(500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4.0)
    ->UseRealTime();
BENCHMARK(BM_QuadSystem2D)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseRealTime();

} // namespace

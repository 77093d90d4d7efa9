// 10,000 sprite quads a frame through the renderer and the GL device into an offscreen 1280x720
// target on the software rasteriser (headless EGL): frames per second and draw calls. The baseline,
// measured first in the same run, is a plain GL loop drawing the same quads with the same shaders
// from one prebuilt vertex buffer; the renderer's counter "vs_plain_gl" is its frame time over the
// baseline's (target: within 1.5).
#include "bench/HeadlessSprites.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/backend/BuiltinShaders.h"
#include "engine/render/backend/DeviceMTL.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/TextureBackend.h"
#include "platform/metal/GLContext.h"
#include "platform/metal/MetalCommands.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace engine;
namespace be = engine::backend;

constexpr int spriteCount = 10000;
using benchsprites::checkerTexels;
using benchsprites::ensureDevice;
using benchsprites::projection;
using benchsprites::quadAt;
using benchsprites::spriteX;
using benchsprites::spriteY;
using benchsprites::targetHeight;
using benchsprites::targetWidth;
double baselineSecondsPerFrame = 0.0;

GLuint compile(GLenum kind, const std::string& text)
{
  const GLuint shader = glCreateShader(kind);
  const char* source = text.c_str();
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// The baseline: the sprite shaders, one vertex buffer of all quads built once, one draw a frame.
void BM_PlainGLSprites(benchmark::State& state)
{
  if (!ensureDevice())
  {
    state.SkipWithError("no headless GL context");
    return;
  }
  const std::string vertexPreamble = "#version 410 core\n#define attribute in\n#define varying out\n";
  const std::string fragmentPreamble = "#version 410 core\n#define varying in\n#define texture2D "
                                       "texture\n#define gl_FragColor colour\nout vec4 colour;\n";
  const GLuint program = glCreateProgram();
  glAttachShader(program, compile(GL_VERTEX_SHADER, vertexPreamble + be::shaders::textureColourVertex));
  glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentPreamble + be::shaders::textureColourFragment));
  glBindAttribLocation(program, 0, "a_position");
  glBindAttribLocation(program, 1, "a_color");
  glBindAttribLocation(program, 2, "a_texCoord");
  glLinkProgram(program);
  glProgramUniformMatrix4fv(program, glGetUniformLocation(program, "u_MVPMatrix"), 1, GL_FALSE, projection);

  std::vector<ColourTexVertex> vertices;
  std::vector<std::uint16_t> indices;
  for (int i = 0; i < spriteCount; ++i)
  {
    const ColourTexQuad quad = quadAt(spriteX(i), spriteY(i));
    const ColourTexVertex* corner = &quad.topLeft;
    vertices.insert(vertices.end(), corner, corner + 4);
  }
  for (std::uint32_t q = 0; q < spriteCount; ++q)
    for (std::uint32_t k : {0u, 1u, 2u, 3u, 2u, 1u})
      indices.push_back(static_cast<std::uint16_t>(4 * q + k));
  GLuint buffers[2];
  glCreateBuffers(2, buffers);
  glNamedBufferData(buffers[0], GLsizeiptr(vertices.size() * sizeof(ColourTexVertex)), vertices.data(),
                    GL_STATIC_DRAW);
  glNamedBufferData(buffers[1], GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
  GLuint vertexArray;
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
  GLuint texture;
  glCreateTextures(GL_TEXTURE_2D, 1, &texture);
  glTextureStorage2D(texture, 1, GL_RGBA8, 16, 16);
  const std::vector<unsigned char> texels = checkerTexels();
  glTextureSubImage2D(texture, 0, 0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  GLuint target;
  glCreateTextures(GL_TEXTURE_2D, 1, &target);
  glTextureStorage2D(target, 1, GL_RGBA8, targetWidth, targetHeight);
  GLuint framebuffer;
  glCreateFramebuffers(1, &framebuffer);
  glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, target, 0);

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, targetWidth, targetHeight);
    const GLfloat clear[4] = {0, 0, 0, 1};
    glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, clear);
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    glBindTextureUnit(0, texture);
    glBindSampler(0, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls_per_frame"] = 1;
  baselineSecondsPerFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                            double(state.iterations());
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &target);
  glDeleteTextures(1, &texture);
  glDeleteVertexArrays(1, &vertexArray);
  glDeleteBuffers(2, buffers);
  glDeleteProgram(program);
}

struct SpriteField
{
  SpriteField() : quads(spriteCount), transforms(spriteCount), commands(spriteCount)
  {
    renderer.prepareDevice();
    renderer.assignViewport(0, 0, targetWidth, targetHeight);
    be::Program* program = be::Program::standardProgram(be::ProgramType::PositionTextureColour);
    state = new be::ProgramState(program);
    const auto layout = state->readVertexLayout();
    layout->defineAttribute("a_position", std::uint64_t(program->locateAttribute("a_position")),
                            be::VertexFormat::Float3, 0, false);
    layout->defineAttribute("a_color", std::uint64_t(program->locateAttribute("a_color")),
                            be::VertexFormat::UByte4, 12, true);
    layout->defineAttribute("a_texCoord", std::uint64_t(program->locateAttribute("a_texCoord")),
                            be::VertexFormat::Float2, 16, false);
    layout->setStrideBytes(24);
    state->storeUniformValue(state->locateStandardUniform(be::StandardUniform::MvpMatrix), projection,
                             sizeof projection);
    texture = new Texture2D;
    const std::vector<unsigned char> texels = checkerTexels();
    texture->prepareFromData(texels.data(), std::int32_t(texels.size()), be::PixelFormat::RGBA8888,
                             be::PixelFormat::RGBA8888, 16, 16, {}, false);
    state->bindTextureAt(state->locateStandardUniform(be::StandardUniform::Texture), 0,
                         texture->gpuTexture());
    for (int i = 0; i < spriteCount; ++i)
    {
      quads[i] = quadAt(0, 0);
      Matrix4F::buildTranslation(spriteX(i), spriteY(i), 0, transforms[i]);
      commands[i].pipelineSetup.programState = state;
    }
  }
  ~SpriteField()
  {
    texture->dropReference();
    state->dropReference();
  }

  void frame()
  {
    renderer.openFrame();
    renderer.clear(ClearFlag::All, Color4F(0, 0, 0, 1), 1.0f, 0, -10000);
    for (int i = 0; i < spriteCount; ++i)
    {
      commands[i].prepareQuads(0, texture, blend, &quads[i], 1, transforms[i], 0);
      renderer.submitCommand(&commands[i]);
    }
    renderer.drawQueuedCommands();
    renderer.closeFrame();
    glFinish();
  }

  Renderer renderer;
  be::ProgramState* state = nullptr;
  Texture2D* texture = nullptr;
  BlendFactors blend{be::BlendFactor::One, be::BlendFactor::OneMinusSourceAlpha};
  std::vector<ColourTexQuad> quads;
  std::vector<Matrix4F> transforms;
  std::vector<QuadCommand> commands;
};

void BM_RendererGLSprites(benchmark::State& state)
{
  if (!ensureDevice())
  {
    state.SkipWithError("no headless GL context");
    return;
  }
  auto field = std::make_unique<SpriteField>();
  field->frame();
  std::uint64_t draws = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    field->renderer.drawnBatches = 0;
    field->frame();
    draws += field->renderer.drawnBatches;
  }
  const double secondsPerFrame =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      double(state.iterations());
  if (baselineSecondsPerFrame > 0)
    state.counters["vs_plain_gl"] = secondsPerFrame / baselineSecondsPerFrame;
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls_per_frame"] = double(draws) / double(state.iterations());
}

// Registered in this order: the baseline runs first.
BENCHMARK(BM_PlainGLSprites)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RendererGLSprites)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

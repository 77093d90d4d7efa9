// The set-up shared by the benchmarks that draw sprites on the GL device: an offscreen 1280x720
// target on the software rasteriser (headless EGL), a 16x16 checker texture, a window-pixel
// projection, a grid of 16-point cells, and the plain GL loop that draws the grid.
#pragma once

#include "engine/render/VertexRecords.h"
#include "engine/render/backend/BuiltinShaders.h"
#include "engine/render/backend/DeviceMTL.h"
#include "platform/metal/GLContext.h"
#include "platform/metal/MetalCommands.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace benchsprites
{

constexpr int targetWidth = 1280;
constexpr int targetHeight = 720;

// A 16-point quad with its bottom-left corner at (x, y), sampling the whole texture.
inline engine::ColourTexQuad quadAt(float x, float y)
{
  engine::ColourTexQuad quad;
  quad.topLeft = {x, y + 16, 0, 255, 255, 255, 255, 0, 0};
  quad.bottomLeft = {x, y, 0, 255, 255, 255, 255, 0, 1};
  quad.topRight = {x + 16, y + 16, 0, 255, 255, 255, 255, 1, 0};
  quad.bottomRight = {x + 16, y, 0, 255, 255, 255, 255, 1, 1};
  return quad;
}

// The grid cell of sprite i: 80 columns by 45 rows cover the target, later sprites overlap.
inline float spriteX(int i)
{
  return float(i % 80) * 16;
}
inline float spriteY(int i)
{
  return float((i / 80) % 45) * 16;
}

// Window pixels, y up (column-major).
inline constexpr float projection[16] = {
    2.0f / targetWidth, 0, 0, 0, 0, 2.0f / targetHeight, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};

// Makes the headless context and installs the GL device once; false when there is no GL.
inline bool ensureDevice()
{
  static const bool ready = []
  {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    platform::metal::Layer::shared().assignDrawableSize(targetWidth, targetHeight);
    if (!platform::metal::makeHeadlessContext())
      return false;
    engine::backend::DeviceMTL* device = engine::backend::DeviceMTL::make();
    engine::backend::Device::installSingleton(device);
    device->dropReference();
    return true;
  }();
  return ready;
}

// 16x16 RGBA texels in 4x4 checks of grey and white.
inline std::vector<unsigned char> checkerTexels()
{
  std::vector<unsigned char> texels;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
    {
      const unsigned char v = ((x / 4 + y / 4) % 2) ? 255 : 64;
      texels.insert(texels.end(), {v, v, v, 255});
    }
  return texels;
}

// The plain GL loop the sprite benchmarks are held against: the sprite shaders, one vertex buffer of
// the grid's quads built once, one draw a frame into its own 1280x720 target, ended by glFinish.
class PlainGLSprites
{
public:
  explicit PlainGLSprites(int spriteCount)
  {
    const std::string vertexPreamble = "#version 410 core\n#define attribute in\n#define varying out\n";
    const std::string fragmentPreamble = "#version 410 core\n#define varying in\n#define texture2D "
                                         "texture\n#define gl_FragColor colour\nout vec4 colour;\n";
    program = glCreateProgram();
    glAttachShader(program,
                   compile(GL_VERTEX_SHADER, vertexPreamble + engine::backend::shaders::textureColourVertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER,
                                    fragmentPreamble + engine::backend::shaders::textureColourFragment));
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_color");
    glBindAttribLocation(program, 2, "a_texCoord");
    glLinkProgram(program);
    glProgramUniformMatrix4fv(program, glGetUniformLocation(program, "u_MVPMatrix"), 1, GL_FALSE, projection);

    std::vector<engine::ColourTexVertex> vertices;
    std::vector<std::uint16_t> indices;
    for (int i = 0; i < spriteCount; ++i)
    {
      const engine::ColourTexQuad quad = quadAt(spriteX(i), spriteY(i));
      const engine::ColourTexVertex* corner = &quad.topLeft;
      vertices.insert(vertices.end(), corner, corner + 4);
    }
    for (std::uint32_t q = 0; q < std::uint32_t(spriteCount); ++q)
      for (std::uint32_t k : {0u, 1u, 2u, 3u, 2u, 1u})
        indices.push_back(static_cast<std::uint16_t>(4 * q + k));
    indexCount = GLsizei(indices.size());
    glCreateBuffers(2, buffers);
    glNamedBufferData(buffers[0], GLsizeiptr(vertices.size() * sizeof(engine::ColourTexVertex)),
                      vertices.data(), GL_STATIC_DRAW);
    glNamedBufferData(buffers[1], GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    glCreateVertexArrays(1, &vertexArray);
    glVertexArrayVertexBuffer(vertexArray, 0, buffers[0], 0, sizeof(engine::ColourTexVertex));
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
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, 16, 16);
    const std::vector<unsigned char> texels = checkerTexels();
    glTextureSubImage2D(texture, 0, 0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glCreateTextures(GL_TEXTURE_2D, 1, &target);
    glTextureStorage2D(target, 1, GL_RGBA8, targetWidth, targetHeight);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, target, 0);
  }
  ~PlainGLSprites()
  {
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
    glDeleteTextures(1, &texture);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(2, buffers);
    glDeleteProgram(program);
  }
  PlainGLSprites(const PlainGLSprites&) = delete;
  PlainGLSprites& operator=(const PlainGLSprites&) = delete;

  void frame()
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
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
    glFinish();
  }

private:
  static GLuint compile(GLenum kind, const std::string& text)
  {
    const GLuint shader = glCreateShader(kind);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
  }

  GLuint program = 0;
  GLuint buffers[2] = {0, 0};
  GLuint vertexArray = 0;
  GLuint texture = 0;
  GLuint target = 0;
  GLuint framebuffer = 0;
  GLsizei indexCount = 0;
};

// Draws the field's frames and the plain loop's in turn until the benchmark stops, each timed on its
// own so that both see the same machine load; the field's frame must end in glFinish too. Sets
// "ms_per_frame", "plain_gl_ms" and "vs_plain_gl" (the first over the second, goal: within 2), and
// returns the field's seconds per frame.
template <typename Frame>
double alternateWithPlain(benchmark::State& state, PlainGLSprites& plain, Frame&& frame)
{
  using Clock = std::chrono::steady_clock;
  Clock::duration fieldTime{};
  Clock::duration plainTime{};
  bool fieldFirst = true;
  for (auto _ : state)
  {
    // Each goes first every other time: the frame drawn after a switch of targets may pay for it.
    const auto start = Clock::now();
    fieldFirst ? frame() : plain.frame();
    const auto middle = Clock::now();
    fieldFirst ? plain.frame() : frame();
    const auto end = Clock::now();
    fieldTime += fieldFirst ? middle - start : end - middle;
    plainTime += fieldFirst ? end - middle : middle - start;
    fieldFirst = !fieldFirst;
  }
  const double iterations = double(state.iterations());
  const double fieldSeconds = std::chrono::duration<double>(fieldTime).count() / iterations;
  const double plainSeconds = std::chrono::duration<double>(plainTime).count() / iterations;
  state.counters["ms_per_frame"] = fieldSeconds * 1000.0;
  state.counters["plain_gl_ms"] = plainSeconds * 1000.0;
  state.counters["vs_plain_gl"] = fieldSeconds / plainSeconds;
  return fieldSeconds;
}

} // namespace benchsprites

// 10,000 sprite quads a frame through the renderer and the GL device into an offscreen 1280x720
// target on the software rasteriser (headless EGL), against a plain GL loop drawing the same quads
// with the same shaders from one prebuilt vertex buffer. The two frames are drawn in turn, each ended
// by glFinish so that it is timed to the end of rasterisation: "ms_per_frame" and "plain_gl_ms" are
// their times, "vs_plain_gl" the first over the second (target: within 1.5), with the renderer's
// draw calls a frame.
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

// Draws the same sprites through the renderer and through a plain GL loop, so the renderer's own
// cost shows as the difference. SpriteField holds what the renderer's side keeps between frames:
// one program state, one texture, and a quad, matrix and command for each sprite. The benchmark
// secures the device first, then builds the plain loop and the field, and hands the field's frame
// to the helper that times the two in turn.
constexpr int spriteCount = 10000;
using benchsprites::checkerTexels;
using benchsprites::ensureDevice;
using benchsprites::projection;
using benchsprites::quadAt;
using benchsprites::spriteX;
using benchsprites::spriteY;
using benchsprites::targetHeight;
using benchsprites::targetWidth;

struct SpriteField
{
  // The three vectors get their full size here and are not resized later, because frame() hands
  // the renderer pointers into them.
  SpriteField() : quads(spriteCount), transforms(spriteCount), commands(spriteCount)
  {
    renderer.prepareDevice();
    renderer.assignViewport(0, 0, targetWidth, targetHeight);
    be::Program* program = be::Program::standardProgram(be::ProgramType::PositionTextureColour);
    state = new be::ProgramState(program);
    const auto layout = state->readVertexLayout();
    // A vertex is 24 bytes: three position floats at 0 to 11, four colour bytes at 12 to 15 and
    // two texture floats at 16 to 23. Offsets and stride must change together with the quad's
    // vertex type.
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
      // Every quad is built at the origin and gets its place from its own matrix, so each sprite
      // brings the renderer a different transform.
      quads[i] = quadAt(0, 0);
      Matrix4F::buildTranslation(spriteX(i), spriteY(i), 0, transforms[i]);
      // All commands point at one program state and, in frame(), use one texture and blend, so
      // none of these differs between neighbouring sprites.
      commands[i].pipelineSetup.programState = state;
    }
  }
  // The body runs before the members are destroyed, so both references are dropped while the
  // renderer still exists.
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
      // Commands are prepared again in each frame, so that work is part of the measured time.
      commands[i].prepareQuads(0, texture, blend, &quads[i], 1, transforms[i], 0);
      renderer.submitCommand(&commands[i]);
    }
    renderer.drawQueuedCommands();
    renderer.closeFrame();
    // GL calls may return before their work is done; without this wait, rasterisation could spill
    // into the time of the frame drawn next.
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
  benchsprites::PlainGLSprites plain(spriteCount);
  auto field = std::make_unique<SpriteField>();
  // One frame outside the timed loop takes the first-use costs.
  field->frame();
  std::uint64_t draws = 0;
  benchsprites::alternateWithPlain(state, plain,
                                   [&]
                                   {
                                     // Zeroed just before the frame, so the value added below
                                     // belongs to this frame alone.
                                     field->renderer.drawnBatches = 0;
                                     field->frame();
                                     draws += field->renderer.drawnBatches;
                                   });
  state.counters["draw_calls_per_frame"] = double(draws) / double(state.iterations());
}

// Wall time is used because this thread's CPU time would leave out work that a driver does on
// other threads.
BENCHMARK(BM_RendererGLSprites)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseRealTime();

} // namespace

// 10,000 sprites of one texture, a tenth of them moved every frame, drawn by the GL device into an
// offscreen 1280x720 target on the software rasteriser: once as separate sprites under a plain node
// (each submits its own triangles command, which the renderer merges where it can), once as children
// of one sprite batch node (one quad command over the batch's atlas). Both run in the same process;
// each reports its frame time and draw calls, and the batch its frame time over the separate
// sprites' ("vs_separate"). Each field's frames are drawn in turn with those of a plain GL loop
// drawing the same quads from one prebuilt buffer, so that both see the same machine load; each field
// reports its frame time over the loop's ("vs_plain_gl", goal: within 2). Every frame is timed to the
// end of rasterisation (glFinish).
#include "bench/HeadlessSprites.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using namespace engine;
namespace be = engine::backend;

constexpr int spriteCount = 10000;
constexpr int movedPerFrame = spriteCount / 10;
double separateSecondsPerFrame = 0.0;

class SpriteField
{
public:
  explicit SpriteField(bool batched)
  {
    Director* director = Director::singleton();
    Matrix4F windowPixels;
    std::memcpy(windowPixels.m, benchsprites::projection, sizeof windowPixels.m);
    director->replaceTopMatrix(Director::Projection, windowPixels);
    renderer.prepareDevice();
    renderer.assignViewport(0, 0, benchsprites::targetWidth, benchsprites::targetHeight);

    DeferredReleasePool pool("sprite field");
    texture = new Texture2D;
    const std::vector<unsigned char> texels = benchsprites::checkerTexels();
    texture->prepareFromData(texels.data(), std::int32_t(texels.size()), be::PixelFormat::RGBA8888,
                             be::PixelFormat::RGBA8888, 16, 16, {}, false);
    root =
        batched ? static_cast<Node*>(SpriteBatchNode::makeWithTexture(texture, spriteCount)) : Node::make();
    root->addReference();
    for (int i = 0; i < spriteCount; ++i)
    {
      Sprite* sprite = Sprite::makeFromTexture(texture);
      sprite->assignAnchor(Vector2F(0, 0));
      sprite->assignPosition(Vector2F(benchsprites::spriteX(i), benchsprites::spriteY(i)));
      root->attachChild(sprite);
      sprites.push_back(sprite);
    }
  }
  ~SpriteField()
  {
    root->dropReference();
    texture->dropReference();
  }
  SpriteField(const SpriteField&) = delete;
  SpriteField& operator=(const SpriteField&) = delete;

  // Moves the next tenth of the sprites by a few points, then draws every sprite.
  void frame()
  {
    const int first = (frameNumber % 10) * movedPerFrame;
    const float shift = (frameNumber / 10) % 2 == 0 ? 4.0f : 0.0f;
    for (int i = first; i < first + movedPerFrame; ++i)
      sprites[std::size_t(i)]->assignPosition(
          Vector2F(benchsprites::spriteX(i) + shift, benchsprites::spriteY(i)));
    ++frameNumber;
    renderer.openFrame();
    renderer.clear(ClearFlag::All, Color4F(0, 0, 0, 1), 1.0f, 0, -10000);
    root->traverse(&renderer, Matrix4F(), 0);
    renderer.drawQueuedCommands();
    renderer.closeFrame();
    glFinish();
  }

  Renderer renderer;

private:
  Texture2D* texture = nullptr;
  Node* root = nullptr;
  std::vector<Sprite*> sprites;
  int frameNumber = 0;
};

// Runs frames until the benchmark stops; returns the seconds per frame.
double runFrames(benchmark::State& state, SpriteField& field)
{
  benchsprites::PlainGLSprites plain(spriteCount);
  field.frame(); // the first frame places every quad
  std::uint64_t draws = 0;
  const double secondsPerFrame = benchsprites::alternateWithPlain(state, plain,
                                                                  [&]
                                                                  {
                                                                    field.renderer.drawnBatches = 0;
                                                                    field.frame();
                                                                    draws += field.renderer.drawnBatches;
                                                                  });
  state.counters["draw_calls_per_frame"] = double(draws) / double(state.iterations());
  return secondsPerFrame;
}

void BM_SeparateSprites(benchmark::State& state)
{
  if (!benchsprites::ensureDevice())
  {
    state.SkipWithError("no headless GL context");
    return;
  }
  auto field = std::make_unique<SpriteField>(false);
  separateSecondsPerFrame = runFrames(state, *field);
}

void BM_BatchedSprites(benchmark::State& state)
{
  if (!benchsprites::ensureDevice())
  {
    state.SkipWithError("no headless GL context");
    return;
  }
  auto field = std::make_unique<SpriteField>(true);
  const double secondsPerFrame = runFrames(state, *field);
  if (separateSecondsPerFrame > 0)
    state.counters["vs_separate"] = secondsPerFrame / separateSecondsPerFrame;
}

// Registered in this order: the separate sprites, the batch's baseline, run first.
BENCHMARK(BM_SeparateSprites)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BatchedSprites)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

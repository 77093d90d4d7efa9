// The battle screen's frame on the large battle (the marchfeld: 60x40 hexes, over 200 units), built as
// the program builds it, drawn on the GL device on the software rasteriser into a 1280x800 target. One
// run measures two ways of the same frame loop: the whole screen with a unit selected (its hex marks,
// the fog, the heads-up display and the screen's per-frame views), and the map alone (no selection, the
// heads-up display and the hex marks hidden). Counters: "frame_ms" is one frame (input, the simulation
// step, the screen's update, drawing and the rasteriser's finish); the goal is that the interface adds
// under a quarter to the map alone.
// Each way also times its floor in the same loop: the triangles the frame handed to GL (recorded from
// the GL calls of one frame), drawn by a plain GL loop with the same textures and blending, one draw
// per run of equal texture and blending ("floor_ms", both finished with glFinish). The goals: the
// whole screen's frame under 16.7 ms and within twice its floor ("ratio"). "draws" are the frame's GL
// draw calls, "runs" its changes of texture or blending, "quads" its triangles over two, "overdraw"
// the pixels its triangles cover over the target's.
#include "bench/HeadlessSprites.h"
#include "bench/RecordedDraws.h"
#include "engine/device/GLViewImpl.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/orders/PossibleOrders.h"
#include "game/shell/Game.h"
#include "platform/metal/MetalDevice.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ScopedEnv.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

namespace
{

constexpr const char* kLargeBattle = "data/scenarios/pack-battles/marchfeld/state.json";
// The program's window as the issue sizes it.
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

// The program's game on the large battle, made once for the run.
struct LargeBattle
{
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", std::string(TARVEL_BUNDLE_DIR) + "/"};
  z2d::utils::testing::SharedFiles files;
  core::testing::WritableFolder folder;
  core::Config config;
  std::unique_ptr<core::Game> battle;
  uint32_t selected = 0xFFFFFFFF;
  bool ready = false;

  // One frame as the program runs it: the battle's own step before the Director's frame.
  void frame()
  {
    battle->advanceFrame(1.0f / 60.0f);
    engine::Director::singleton()->runFrameWithStep(1.0f / 60.0f);
  }

  LargeBattle()
  {
    logger_initConsoleLogger(stderr);
    logger_setLevel(LOG_LEVEL_ERROR);
    if (!benchsprites::ensureDevice())
    {
      return;
    }
    platform::metal::Layer::shared().assignDrawableSize(kWidth, kHeight);
    engine::Director* director = engine::Director::singleton();
    engine::GLView* view = engine::GLViewImpl::makeHeadless(engine::Extent2F(kWidth, kHeight));
    view->assignDesignResolution(kWidth, kHeight, engine::ResolutionPolicy::Contain);
    director->assignView(view);
    battle = std::make_unique<core::Game>(config);
    if (!battle->open(kLargeBattle, engine::Extent2F(kWidth, kHeight)))
    {
      return;
    }
    // The game loads over a few frames; the opening's objectives window (on the menu scene) is closed as
    // the player does, and the game scene comes on stage.
    menuui::WindowManager& windows = battle->root()->game().windows;
    for (int i = 0; i < 600 && director->readRunningScene() != battle->scene(); ++i)
    {
      if (windows.isWindowOpen("objectives"))
      {
        windows.closeWindow("objectives");
      }
      frame();
    }
    if (director->readRunningScene() != battle->scene())
    {
      std::fprintf(
          stderr,
          "the battle's scene did not come on stage (load %d, overlay %d, objectives %d, running %p)\n",
          static_cast<int>(battle->root()->game().session.loadState()), windows.isWindowOpen("map-overlay"),
          windows.isWindowOpen("objectives"), (void*)director->readRunningScene());
      return;
    }
    orders::PossibleOrders* lister = battle->screen()->possibleOrders();
    if (lister == nullptr)
    {
      return;
    }
    std::set<uint32_t> units;
    lister->collectUnitsWithOrders(units, false);
    if (units.empty())
    {
      return;
    }
    selected = *units.begin();
    ready = true;
  }
};

LargeBattle& largeBattle()
{
  static LargeBattle* made = new LargeBattle();
  return *made;
}

void BM_BattleScreenFrame(benchmark::State& state)
{
  const bool interface = state.range(0) != 0;
  LargeBattle& large = largeBattle();
  if (!large.ready)
  {
    state.SkipWithError("the large battle did not open");
    return;
  }
  engine::Director* director = engine::Director::singleton();
  gameui::InGameUI& screen = *large.battle->screen();
  engine::Layer* hud = large.battle->hudLayer();
  if (interface)
  {
    screen.selectEntity(large.selected, false, false);
  }
  else
  {
    screen.clearSelection(0xFFFFFFFF);
  }
  hud->assignVisibility(interface);
  large.battle->layer(core::Game::Highlights).assignVisibility(interface);
  // BATTLE_SCREEN_HIDE=<map layer numbers, comma separated>: those layers hidden in both ways, to see
  // what each costs.
  std::vector<int> hidden;
  if (const char* list = std::getenv("BATTLE_SCREEN_HIDE"))
    for (const char* at = list; *at != '\0';)
    {
      char* end = nullptr;
      const long which = std::strtol(at, &end, 10);
      if (end == at)
        break;
      if (which >= 0 && which < core::Game::MapLayerCount)
        hidden.push_back(static_cast<int>(which));
      at = *end == ',' ? end + 1 : end;
    }
  for (int which : hidden)
    large.battle->layer(static_cast<core::Game::MapLayer>(which)).assignVisibility(false);
  large.frame();
  glFinish();
  // The frame as GL is given it, after one frame has settled the selection's views.
  const recordeddraws::Frame drawn = recordeddraws::recordFrame(
      [&]
      {
        large.frame();
        glFinish();
      });
  // BATTLE_SCREEN_PICTURE=<path prefix>: the program's own frame, as drawn, written as <prefix>-0.png
  // (the map alone) or -1.png (the whole screen), to compare pictures between builds.
  if (const char* prefix = std::getenv("BATTLE_SCREEN_PICTURE"))
  {
    const std::shared_ptr<platform::metal::Texture> drawable =
        platform::metal::Layer::shared().nextDrawable();
    std::vector<unsigned char> rgba(std::size_t(kWidth) * kHeight * 4);
    glGetTextureImage(drawable->name(), 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(rgba.size()),
                      rgba.data());
    for (int row = 0; row < kHeight / 2; ++row)
      std::swap_ranges(rgba.begin() + std::ptrdiff_t(row) * kWidth * 4,
                       rgba.begin() + std::ptrdiff_t(row + 1) * kWidth * 4,
                       rgba.begin() + std::ptrdiff_t(kHeight - 1 - row) * kWidth * 4);
    testsupport::writePngFile(std::string(prefix) + (interface ? "-1.png" : "-0.png"), rgba, kWidth, kHeight);
  }
  const recordeddraws::PlainLoop floor(drawn);
  if (!floor.isReady())
  {
    state.SkipWithError("the plain loop's program did not link");
    return;
  }
  GLuint target = 0, colour = 0;
  glCreateFramebuffers(1, &target);
  glCreateRenderbuffers(1, &colour);
  glNamedRenderbufferStorage(colour, GL_RGBA8, kWidth, kHeight);
  glNamedFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  // BATTLE_SCREEN_DRAWS=<path prefix>: where the frame's pixels go (by program and by texture), and a
  // picture of the plain loop's frame (<prefix>-0.png for the map alone, -1.png for the whole screen).
  if (const char* prefix = std::getenv("BATTLE_SCREEN_DRAWS"))
  {
    std::fprintf(stderr, "draws %u (unsupported %u), runs %zu, vertices %zu, covered %.0f px\n", drawn.draws,
                 drawn.unsupported, drawn.runs.size(), drawn.vertices.size(), drawn.coveredPixels);
    for (const auto& [name, pixels] : drawn.pixelsByProgram)
      std::fprintf(stderr, "  %s: %.0f px\n", name.c_str(), pixels);
    for (const auto& [texture, pixels] : drawn.pixelsByTexture)
    {
      GLint w = 0, h = 0;
      if (texture != 0)
      {
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &w);
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &h);
      }
      std::fprintf(stderr, "  texture %u (%dx%d): %.0f px\n", texture, w, h, pixels);
    }
    floor.draw(target, kWidth, kHeight);
    std::vector<unsigned char> rgba(std::size_t(kWidth) * kHeight * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's rows run bottom up, a picture's top down.
    for (int row = 0; row < kHeight / 2; ++row)
      std::swap_ranges(rgba.begin() + std::ptrdiff_t(row) * kWidth * 4,
                       rgba.begin() + std::ptrdiff_t(row + 1) * kWidth * 4,
                       rgba.begin() + std::ptrdiff_t(kHeight - 1 - row) * kWidth * 4);
    testsupport::writePngFile(std::string(prefix) + (interface ? "-1.png" : "-0.png"), rgba, kWidth, kHeight);
  }

  double total = 0.0;
  double floorTotal = 0.0;
  for (auto _ : state)
  {
    const auto start = std::chrono::steady_clock::now();
    large.frame();
    glFinish();
    const auto middle = std::chrono::steady_clock::now();
    floor.draw(target, kWidth, kHeight);
    glFinish();
    const auto end = std::chrono::steady_clock::now();
    total += std::chrono::duration<double, std::milli>(middle - start).count();
    floorTotal += std::chrono::duration<double, std::milli>(end - middle).count();
  }
  glDeleteFramebuffers(1, &target);
  glDeleteRenderbuffers(1, &colour);
  const double iterations = static_cast<double>(state.iterations());
  state.counters["frame_ms"] = total / iterations;
  state.counters["floor_ms"] = floorTotal / iterations;
  state.counters["ratio"] = floorTotal > 0.0 ? total / floorTotal : 0.0;
  state.counters["draws"] = drawn.draws;
  state.counters["runs"] = static_cast<double>(drawn.runs.size());
  state.counters["quads"] = static_cast<double>(drawn.vertices.size()) / 6.0;
  state.counters["overdraw"] = drawn.coveredPixels / (double(kWidth) * double(kHeight));
  hud->assignVisibility(true);
  large.battle->layer(core::Game::Highlights).assignVisibility(true);
  for (int which : hidden)
    large.battle->layer(static_cast<core::Game::MapLayer>(which)).assignVisibility(true);
}

} // namespace

// 0: the map alone; 1: the whole battle screen with a unit selected.
BENCHMARK(BM_BattleScreenFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The battle screen's frame on the large battle (the marchfeld: 60x40 hexes, over 200 units), built as
// the program builds it, drawn on the GL device on the software rasteriser into a 1280x720 target. One
// run measures two ways of the same frame loop: the whole screen with a unit selected (its hex marks,
// the fog, the heads-up display and the screen's per-frame views), and the map alone (no selection, the
// heads-up display and the hex marks hidden). Counters: "frame_ms" is one frame (input, the simulation
// step, the screen's update, drawing and the rasteriser's finish); the goal is that the interface adds
// under a quarter to the map alone.
#include "app/BattleMapView.h"
#include "bench/HeadlessSprites.h"
#include "engine/device/GLViewImpl.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/orders/PossibleOrders.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/ScopedEnv.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>

namespace
{

constexpr const char* kLargeBattle = "data/scenarios/pack-battles/marchfeld/state.json";

// The program's game on the large battle, made once for the run.
struct LargeBattle
{
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", std::string(TARVEL_BUNDLE_DIR) + "/"};
  z2d::utils::testing::SharedFiles files;
  core::testing::WritableFolder folder;
  core::Config config;
  std::unique_ptr<BattleMapView> battle;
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
    engine::Director* director = engine::Director::singleton();
    engine::GLView* view =
        engine::GLViewImpl::makeHeadless(engine::Extent2F(benchsprites::targetWidth, benchsprites::targetHeight));
    view->assignDesignResolution(benchsprites::targetWidth, benchsprites::targetHeight,
                                 engine::ResolutionPolicy::Contain);
    director->assignView(view);
    battle = std::make_unique<BattleMapView>(config);
    if (!battle->open(kLargeBattle,
                      engine::Extent2F(benchsprites::targetWidth, benchsprites::targetHeight)))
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
      std::fprintf(stderr, "the battle's scene did not come on stage (load %d, overlay %d, objectives %d, running %p)\n",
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
  large.battle->layer(BattleMapView::Highlights).assignVisibility(interface);
  large.frame();
  glFinish();

  double total = 0.0;
  for (auto _ : state)
  {
    const auto start = std::chrono::steady_clock::now();
    large.frame();
    glFinish();
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["frame_ms"] = total / static_cast<double>(state.iterations());
  hud->assignVisibility(true);
  large.battle->layer(BattleMapView::Highlights).assignVisibility(true);
}

} // namespace

// 0: the map alone; 1: the whole battle screen with a unit selected.
BENCHMARK(BM_BattleScreenFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

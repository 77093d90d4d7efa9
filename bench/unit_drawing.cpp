// The unit layer of a 300-unit battle drawn on the GL device on the software rasteriser: the ridge
// skirmish with 300 more fusiliers spread over its hexes. Each frame runs the unit drawing system's
// update (the system's own work) and renders the layer into an offscreen 1280x720 target. The same run
// measures all units walking and all standing. Counters: "system_ms" is the drawing system's update per
// frame, "budget_share" that time over its budget of a quarter of a 16.7 ms frame, "frame_ms" update
// and rendering together, up to the end of rasterisation (glFinish).
#include "bench/HeadlessSprites.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/memory/Ref.h"
#include "game/components/FacingComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/PositionComponent.h"
#include "game/core/log/Logger.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"
#include "tests/game/systems/DrawnBattle.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{

constexpr int kUnits = 300;
constexpr double kBudgetMs = 16.7 / 4.0;

std::string bundleRoot()
{
  return std::string(TARVEL_BUNDLE_DIR) + "/";
}

void BM_UnitLayer(benchmark::State& state)
{
  const bool moving = state.range(0) != 0;
  logger_initConsoleLogger(stderr);
  logger_setLevel(LOG_LEVEL_ERROR);
  if (!benchsprites::ensureDevice())
  {
    state.SkipWithError("no GL");
    return;
  }
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", bundleRoot()};
  z2d::utils::testing::SharedFiles files;
  core::testing::WritableFolder folder;
  core::Config config;
  if (!core::GameRoot::searchBundle(bundleRoot()))
  {
    state.SkipWithError("no file service");
    return;
  }
  engine::Director* director = engine::Director::singleton();
  engine::Renderer* renderer = director->readRenderer();
  renderer->prepareDevice();
  renderer->assignViewport(0, 0, benchsprites::targetWidth, benchsprites::targetHeight);
  engine::Matrix4F projection;
  engine::Matrix4F::buildOrthoProjection(0, benchsprites::targetWidth, 0, benchsprites::targetHeight, -1024,
                                         1024, projection);
  director->replaceTopMatrix(engine::Director::Projection, projection);
  engine::DeferredReleasePool pool("unit drawing bench");
  auto battle = std::make_unique<drawtest::DrawnBattle>(config);
  if (!battle->start())
  {
    state.SkipWithError("the scenario did not start");
    return;
  }
  state::EntityManager& store = battle->game().store;
  const staticmodel::World& world = *battle->game().world();
  std::vector<components::ModelDrawComponent*> draws;
  std::vector<components::MoveComponent*> moves;
  for (int i = 0; i < kUnits; ++i)
  {
    const uint32_t id = store.createEntity();
    const staticmodel::Hex* hex = world.hexAt(i % world.hexCount());
    auto position = std::make_unique<components::PositionComponent>();
    position->position = hex->positionRef();
    position->position.x += 0.2f * static_cast<float>((i / world.hexCount()) % 3);
    store.addComponent(std::move(position), id);
    auto facing = std::make_unique<components::FacingComponent>();
    const float angle = 0.37f * static_cast<float>(i);
    facing->direction = engine::Vector2F(std::cos(angle), std::sin(angle));
    store.addComponent(std::move(facing), id);
    auto draw = std::unique_ptr<components::Component>(
        store.getComponent(core::testing::FRENCH_LINE, components::ModelDraw)->clone());
    draws.push_back(static_cast<components::ModelDrawComponent*>(draw.get()));
    store.addComponent(std::move(draw), id);
    auto move = std::make_unique<components::MoveComponent>();
    moves.push_back(move.get());
    store.addComponent(std::move(move), id);
  }
  for (components::MoveComponent* move : moves)
  {
    move->velocity = moving ? engine::Vector3F(0.05f, 0, 0) : engine::Vector3F();
  }
  battle->layer().assignPositionXY(100, 100);
  battle->drawFrame();

  double systemSeconds = 0.0;
  int64_t frames = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    if (moving)
    {
      // What the move system does for a walking unit each step.
      for (components::ModelDrawComponent* draw : draws)
      {
        draw->travelledDistance += 0.008f;
        draw->redraw = true;
      }
    }
    const auto start = std::chrono::steady_clock::now();
    battle->drawFrame();
    systemSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    renderer->openFrame();
    renderer->clear(engine::ClearFlag::All, engine::Color4F(0, 0, 0, 1), 1.0f, 0, -10000);
    battle->layer().traverse(renderer, engine::Matrix4F(), engine::Node::kTransformChanged);
    renderer->drawQueuedCommands();
    renderer->closeFrame();
    // The frame ends when the rasteriser has drawn it, not when its commands are queued.
    glFinish();
    ++frames;
  }
  const double totalSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  const double systemMs = systemSeconds * 1000.0 / static_cast<double>(frames);
  state.counters["system_ms"] = systemMs;
  state.counters["budget_share"] = systemMs / kBudgetMs;
  state.counters["frame_ms"] = totalSeconds * 1000.0 / static_cast<double>(frames);
  battle.reset();
}

BENCHMARK(BM_UnitLayer)->ArgName("moving")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The terrain art of the 60x40 marchfeld map: building its world representation (tiles, side terrain,
// trees, static items) against reading the same map's world file alone, in the same run; and drawing the
// whole map's terrain and side-terrain layers every frame on the GL device on the software rasteriser
// into an offscreen 1280x720 target. Counters: "build_ms" and "read_ms" per map, "build_over_read" their
// ratio; "frame_ms" per drawn frame and "sprites" drawn.
#include "bench/HeadlessSprites.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/Frames.h"
#include "game/art/WorldRepresentation.h"
#include "game/art/WorldRepresentationBuilder.h"
#include "game/core/log/Logger.h"
#include "game/utils/Paths.h"
#include "tests/game/shell/BundledRootTest.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <set>

namespace
{

const char* const kMarchfeld = "data/scenarios/pack-battles/marchfeld/state.json";
const char* const kMarchfeldWorld = "data/scenarios/pack-battles/marchfeld/world.json";

// Ends in a slash, unlike TARVEL_BUNDLE_DIR as it is used here.
std::string bundleRoot()
{
  return std::string(TARVEL_BUNDLE_DIR) + "/";
}

// The marchfeld loaded on the composition root, its terrain sheets in the frame cache, and two layers.
struct LoadedMap
{
  // Takes its own reference on each layer, so that both outlast the pool's draining between
  // rounds. The destructor gives them back.
  explicit LoadedMap(core::Config& config) : root(config)
  {
    terrain = engine::Node::make();
    sides = engine::Node::make();
    terrain->addReference();
    sides->addReference();
  }
  ~LoadedMap()
  {
    // The builder was made with references to the two layers, so it and the representation go
    // first. Left to the members' own destruction, they would go only after this body had dropped
    // the layers.
    representation.reset();
    builder.reset();
    terrain->dropReference();
    sides->dropReference();
  }
  // Must succeed before the builder is used, which is null until then. Returns false if the root
  // was not built or the scenario does not start; the scenario is not tried on an unbuilt root.
  bool start()
  {
    if (!root.isBuilt() || !root.game().startScenario(kMarchfeld))
    {
      return false;
    }
    core::GameServices& g = root.game();
    g.frameSets.assignFrameCache(engine::SpriteFrameCache::singleton());
    builder = std::make_unique<staticview::WorldRepresentationBuilder>(g.mod, *terrain, *sides, frames,
                                                                       g.artInfo, g.frameSets, false);
    std::set<std::string> sheets;
    builder->collectSpriteSheets(sheets, *g.world());
    // The sheets go into the same cache that the frame sets and the frames member were given, and
    // they are loaded here so that no timed build includes this step. The set holds each name
    // once.
    for (const std::string& sheet : sheets)
    {
      engine::SpriteFrameCache::singleton()->loadSheet(sheet);
    }
    return true;
  }

  // Declared first and so destroyed last: the builder is made from parts of the game this root
  // owns.
  core::GameRoot root;
  engine::Node* terrain = nullptr;
  engine::Node* sides = nullptr;
  art::Frames frames{*engine::SpriteFrameCache::singleton(), 1.0f, 1.0f};
  std::unique_ptr<staticview::WorldRepresentationBuilder> builder;
  std::unique_ptr<staticview::WorldRepresentation> representation;
};

// The members are set up from top to bottom, so the variable, files, folder and config are in
// place when the bundle is searched. It has to be declared before the LoadedMap that is built from
// its config. A failed search is kept as a flag for the benchmark to report.
struct Environment
{
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", bundleRoot()};
  z2d::utils::testing::SharedFiles files;
  core::testing::WritableFolder folder;
  core::Config config;
  bool searched = core::GameRoot::searchBundle(bundleRoot());
};

void BM_BuildAgainstRead(benchmark::State& state)
{
  logger_initConsoleLogger(stderr);
  logger_setLevel(LOG_LEVEL_ERROR);
  if (!benchsprites::ensureDevice())
  {
    state.SkipWithError("no GL");
    return;
  }
  Environment environment;
  engine::Director::singleton();
  engine::DeferredReleasePool pool("map building bench");
  LoadedMap map(environment.config);
  if (!environment.searched || !map.start())
  {
    state.SkipWithError("the marchfeld did not start");
    return;
  }
  // Read once, outside the timing: read_ms covers building a world from text already in memory,
  // not the disk access.
  const std::string worldText =
      z2d::utils::readTextFile(engine::FileUtils::shared()->resolveFullPath(kMarchfeldWorld));
  core::GameServices& g = map.root.game();
  double buildSeconds = 0;
  double readSeconds = 0;
  int64_t rounds = 0;
  for (auto _ : state)
  {
    auto start = std::chrono::steady_clock::now();
    // Destroys the last round's representation before the new one is built; a plain assignment
    // would destroy it afterwards. From the second round on, this teardown is part of build_ms.
    map.representation.reset();
    map.representation = map.builder->buildWorldRepresentation(*g.world());
    buildSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    std::unique_ptr<staticmodel::World> read = g.worldBuilder.build(worldText.c_str(), kMarchfeldWorld);
    benchmark::DoNotOptimize(read.get());
    // The clock stops while the world just read is still alive, so freeing it does not count.
    readSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Frees the round's deferred objects outside both timed stretches, so that they do not pile up
    // over the rounds.
    pool.drain();
    ++rounds;
  }
  state.counters["build_ms"] = buildSeconds * 1000 / static_cast<double>(rounds);
  state.counters["read_ms"] = readSeconds * 1000 / static_cast<double>(rounds);
  state.counters["build_over_read"] = buildSeconds / readSeconds;
  state.counters["sprites"] = static_cast<double>(map.terrain->countChildren() + map.sides->countChildren());
}

void BM_DrawWholeMap(benchmark::State& state)
{
  logger_initConsoleLogger(stderr);
  logger_setLevel(LOG_LEVEL_ERROR);
  if (!benchsprites::ensureDevice())
  {
    state.SkipWithError("no GL");
    return;
  }
  Environment environment;
  engine::Director* director = engine::Director::singleton();
  engine::Renderer* renderer = director->readRenderer();
  renderer->prepareDevice();
  renderer->assignViewport(0, 0, benchsprites::targetWidth, benchsprites::targetHeight);
  engine::DeferredReleasePool pool("map drawing bench");
  LoadedMap map(environment.config);
  if (!environment.searched || !map.start())
  {
    state.SkipWithError("the marchfeld did not start");
    return;
  }
  // Built once before the clock starts, so the loop measures drawing alone.
  map.representation = map.builder->buildWorldRepresentation(*map.root.game().world());
  // The whole 60x40 map scaled into the target.
  engine::Node* root = engine::Node::make();
  root->addReference();
  root->attachChild(map.terrain);
  root->attachChild(map.sides);
  root->assignScale(0.33f);
  root->assignPositionXY(20, 20);
  engine::Matrix4F projection;
  // One unit is one pixel of the target, with the origin in a corner; the root's scale and offset
  // then fit the map into it.
  engine::Matrix4F::buildOrthoProjection(0, benchsprites::targetWidth, 0, benchsprites::targetHeight, -1024,
                                         1024, projection);
  director->replaceTopMatrix(engine::Director::Projection, projection);
  int64_t frames = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    renderer->openFrame();
    renderer->clear(engine::ClearFlag::All, engine::Color4F(0, 0, 0, 1), 1.0f, 0, -10000);
    // Traversing only queues the draw commands. They are issued by the next call, which therefore
    // has to come after it and before the frame is closed.
    root->traverse(renderer, engine::Matrix4F(), engine::Node::kTransformChanged);
    renderer->drawQueuedCommands();
    renderer->closeFrame();
    ++frames;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  state.counters["frame_ms"] = seconds * 1000 / static_cast<double>(frames);
  state.counters["sprites"] = static_cast<double>(map.terrain->countChildren() + map.sides->countChildren());
  // The representation goes while its layers are still attached, then the layers leave the root,
  // then the root goes. The layers live on through the references LoadedMap holds, and its
  // destructor finds the representation already null.
  map.representation.reset();
  root->detachAllChildren(true);
  root->dropReference();
}

// Wall time, not the thread's CPU time, decides how many iterations run, in line with the steady
// clock behind the counters.
BENCHMARK(BM_BuildAgainstRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawWholeMap)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

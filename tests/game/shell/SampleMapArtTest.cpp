// Every sample scenario's map drawn with the bundled terrain art: each sheet the map needs exists,
// every hex that is not blocked has its tile, every hex-side terrain and static item finds its frames,
// and the woods get their trees; nothing is reported missing.
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/Frames.h"
#include "game/art/WorldRepresentation.h"
#include "game/art/WorldRepresentationBuilder.h"
#include "game/staticmodel/TerrainTypes.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/game/shell/BundledRootTest.h"

#include <gtest/gtest.h>

#include <optional>

namespace core::testing
{
namespace
{

// Adds a director and a release pool to the bundled-root fixture, and TearDown takes them down in
// the reverse order, with the sprite frame cache discarded in between.
class SampleMapArt : public BundledRootTest
{
protected:
  void SetUp() override
  {
    director.SetUp();
    pool.emplace("sample map art");
  }
  void TearDown() override
  {
    // The pool ends first, while the frame cache and the director still exist.
    pool.reset();
    engine::SpriteFrameCache::discardSingleton();
    director.TearDown();
  }

  // A gtest fixture is abstract until TestBody is defined, so the empty body lets one be held as a
  // member; the using lines make its SetUp and TearDown callable from the outer fixture.
  struct DirectorOnly : testsupport::DirectorFixture
  {
    void TestBody() override {}
    using DirectorFixture::SetUp;
    using DirectorFixture::TearDown;
  } director;
  // Optional, so that the pool begins after the director is set up, not when the fixture is
  // constructed.
  std::optional<engine::DeferredReleasePool> pool;
};

TEST_F(SampleMapArt, EverySampleMapIsDrawnWithoutMissingArt)
{
  for (const char* scenario : {"data/scenarios/pack-skirmishes/ridge/state.json",
                               "data/scenarios/pack-skirmishes/orchard/state.json",
                               "data/scenarios/campaign-danube/village/state.json",
                               "data/scenarios/campaign-danube/crossing/state.json",
                               "data/scenarios/pack-battles/marchfeld/state.json"})
  {
    SCOPED_TRACE(scenario);
    GameRoot root(config);
    ASSERT_TRUE(root.isBuilt());
    GameServices& g = root.game();
    engine::SpriteFrameCache& cache = *engine::SpriteFrameCache::singleton();
    g.frameSets.assignFrameCache(&cache);
    engine::Node* terrain = engine::Node::make();
    engine::Node* sides = engine::Node::make();
    // The test holds its own reference to both nodes until the drops at the end of the loop body,
    // so they outlast the builder that draws into them.
    terrain->addReference();
    sides->addReference();
    {
      // This inner scope destroys the representation, the builder and the frames before the nodes
      // are dropped.
      art::Frames frames(cache, 1.0f, 1.0f);
      staticview::WorldRepresentationBuilder builder(g.mod, *terrain, *sides, frames, g.artInfo, g.frameSets,
                                                     false);
      ASSERT_TRUE(g.startScenario(scenario));
      const staticmodel::World& world = *g.world();
      std::set<std::string> sheets;
      builder.collectSpriteSheets(sheets, world);
      for (const std::string& sheet : sheets)
      {
        EXPECT_FALSE(engine::FileUtils::shared()->resolveFullPath(sheet).empty()) << sheet;
        cache.loadSheet(sheet);
      }
      // Only what the build itself logs is judged; lines from starting the scenario and loading
      // sheets are discarded.
      log.clear();
      const auto representation = builder.buildWorldRepresentation(world);
      // Crowded woods may force a tree closer than the spacing; that is no missing art.
      std::vector<std::string> warnings = log.warnings();
      // Removes only lines equal to this whole text; a warning with anything added still fails the
      // test.
      std::erase(warnings, std::string("Cannot place tree."));
      EXPECT_EQ(warnings, std::vector<std::string>{});
      int woods = 0;
      for (int32_t i = 0; i < world.hexCount(); ++i)
      {
        const bool blocked =
            world.hexAt(i)->getTerrainId() == static_cast<int32_t>(staticmodel::HexTerrainType::Blocked);
        // Checked both ways: an open hex without a sprite fails, and so does a blocked hex with
        // one.
        EXPECT_EQ(representation->hexSprite(i) == nullptr, blocked) << "hex " << i;
        const int32_t secondary = world.hexAt(i)->getSecondaryTerrainId();
        // Secondary terrain 1 or 2 counts as one wooded hex: ids 0, 1, 2, 3 add 0, 1, 1, 0.
        woods += secondary == 1 || secondary == 2 ? 1 : 0;
      }
      // With woods, one of these three entries is enough; without woods, all three must be null.
      EXPECT_EQ(woods > 0, representation->firstItemEntry(0) != nullptr ||
                               representation->secondItemEntry(0) != nullptr ||
                               representation->firstItemEntry(1) != nullptr);
      g.closeGame();
    }
    terrain->dropReference();
    sides->dropReference();
  }
}

} // namespace
} // namespace core::testing

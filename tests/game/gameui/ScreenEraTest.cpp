// What preparing the battle screen does to the settings by era: the Modern era has no combat analysis,
// so its screen switches the setting off; the other eras leave the player's choice alone.
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/Frames.h"
#include "game/gameui/CameraHandler.h"
#include "game/gameui/InGameUI.h"
#include "game/mapview/ShaderManager.h"
#include "game/systems/NonRuleRandom.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/support/GLStage.h"
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

namespace gameuitest
{
namespace
{

// Runs one scenario per bundle: a game root is built on that bundle, the battle screen is prepared
// over the root's services, and the combat analysis setting is read back. The fixture opens a
// small GL stage before the body and closes it afterwards. Along the way the test checks that a
// second preparation is refused and that releasing the screen empties its layer.
struct EraCase
{
  const char* bundle;
  bool analysisAfter;
};

class ScreenEra : public ::testing::TestWithParam<EraCase>, protected testsupport::GLStage
{
protected:
  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    openStage(64, 64, "screen era test");
  }
  void TearDown() override
  {
    // TearDown also runs when SetUp ends before openStage, so the stage is closed only if there is
    // a director.
    if (director != nullptr)
    {
      closeStage();
    }
  }
};

TEST_P(ScreenEra, PreparingTheScreenSetsCombatAnalysisByEra)
{
  const std::string root = std::string(TARVEL_BUNDLE_DIR) + "/" + GetParam().bundle;
  testsupport::LogLines log;
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", root};
  z2d::utils::testing::SharedFiles files;
  core::testing::WritableFolder folder;
  core::Config config;
  ASSERT_TRUE(core::GameRoot::searchBundle(root));
  // Starts at true so that both outcomes can be told apart: still true means untouched, false
  // means preparation switched it off.
  config.setBool("combat-analysis-enabled", true);
  // Declared before the root, which receives its address through the options, so it is destroyed
  // after the root.
  gameui::InGameUI screen;
  core::GameRootOptions options;
  options.inGameUI = &screen;
  core::GameRoot gameRoot(config, std::move(options));
  ASSERT_TRUE(gameRoot.isBuilt());
  core::GameServices& g = gameRoot.game();
  engine::Node* layer = engine::Node::make();
  // This reference keeps the layer alive for the child count after release; the last line of the
  // test gives it back.
  layer->addReference();
  {
    // The screen is handed these three locals, so releaseScreen has to run before this block ends.
    z2d::utils::ShaderManager shaders;
    art::Frames frames(*engine::SpriteFrameCache::singleton(), 1.0f, 1.0f);
    systems::NonRuleRandom random(1);
    ASSERT_TRUE(screen.prepareScreen(gameui::InGameUI::Screen{
        g.mod,     g.store,   *layer,   *layer,         shaders,      g.commands,  g.events,
        g.players, g.windows, g.camera, g.combatInfo,   g.entityInfo, g.positions, frames,
        frames,    g.config,  g.timer,  g.replaySystem, g.eventLog,   g.frameSets, random}));
    EXPECT_FALSE(screen.prepareScreen(gameui::InGameUI::Screen{
        g.mod,     g.store,   *layer,   *layer,         shaders,      g.commands,  g.events,
        g.players, g.windows, g.camera, g.combatInfo,   g.entityInfo, g.positions, frames,
        frames,    g.config,  g.timer,  g.replaySystem, g.eventLog,   g.frameSets, random}));
    EXPECT_EQ(config.getBool("combat-analysis-enabled"), GetParam().analysisAfter);
    EXPECT_EQ(screen.markerNode()->readParent(), layer);
    screen.releaseScreen();
    EXPECT_EQ(layer->readChildren().size(), 0u);
  }
  layer->dropReference();
}

INSTANTIATE_TEST_SUITE_P(Eras, ScreenEra,
                         ::testing::Values(EraCase{"", true}, EraCase{"../bundle-eras/fireteam/", false}));

} // namespace
} // namespace gameuitest

// The rig of the battle screen tests: the composition root over the bundled sample mod with the
// battle screen, its window manager and the windows' services composed as the program composes them
// (the music recorded, not played), drawn on the GL device on the software rasteriser
// under a Director with a headless view (scripted touches arrive through the platform layer), the game
// scene with the map layers and the HUD layer over them, and the menu scene. A frame runs as the
// program's: the simulation and the battle screen's views, then the Director's frame.
#pragma once

#include "engine/device/GLViewImpl.h"
#include "engine/editor/LayoutLoader.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/Frames.h"
#include "game/art/WorldRepresentationBuilder.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/gameui/CameraHandler.h"
#include "game/gameui/InGameUI.h"
#include "game/gameui/OverlayLookup.h"
#include "game/mapview/ShaderManager.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/KeyHandler.h"
#include "game/menuui/KeyMap.h"
#include "game/menuui/LoadScreen.h"
#include "game/menuui/WindowManager.h"
#include "game/shell/GameWindows.h"
#include "game/systems/NonRuleRandom.h"
#include "game/utils/KeyDescriptions.h"
#include "game/wincontrollers/MapOverlayController.h"
#include "game/wincontrollers/ScreenModes.h"
#include "game/wincontrollers/WindowControllerFactory.h"
#include "platform/uikit/TouchInput.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/RecordedMusic.h"
#include "tests/support/GLStage.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PngPicture.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gameuitest
{

// Loads the sheets a game needs at once, as the program's loader does.
class SheetLoadScreen final : public menuui::LoadScreen
{
public:
  void startLoading(std::vector<std::string> resources, std::function<void()> completion) override
  {
    for (const std::string& resource : resources)
    {
      if (resource.ends_with(".plist"))
      {
        engine::SpriteFrameCache::singleton()->loadSheet(resource);
      }
    }
    completion();
  }
};

class BattleScreenRig : public core::testing::BundledRootTest, protected testsupport::GLStage
{
protected:
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;
  static constexpr float kFrame = 1.0f / 60.0f;

  // The drawing surface and the headless view in window pixels, and the design resolution laid on it: a
  // fixture that plays at another window size sets them before SetUp opens the stage, so the scenes and
  // their cameras are made for that view as the program makes them.
  int stageWidth = kWidth;
  int stageHeight = kHeight;
  engine::Extent2F stageDesign{static_cast<float>(kWidth), static_cast<float>(kHeight)};
  engine::ResolutionPolicy stagePolicy = engine::ResolutionPolicy::Stretch;

  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    ASSERT_TRUE(searched);
    openStage(stageWidth, stageHeight, "battle screen test");
    shaders.emplace();
    std::vector<std::string> folders = files->readSearchDirectories();
    folders.insert(folders.begin(), std::string(TARVEL_WINDOWS_DIR) + "/");
    files->assignSearchDirectories(folders);
    engine::LayoutLoader::registerReaders();
    engine::GLView* view = engine::GLViewImpl::makeHeadless(
        engine::Extent2F(static_cast<float>(stageWidth), static_cast<float>(stageHeight)));
    view->assignDesignResolution(stageDesign.width, stageDesign.height, stagePolicy);
    director->assignView(view);

    gameScene = engine::Scene::make();
    menuScene = engine::Scene::make();
    hudLayer = engine::Layer::make();
    menuLayer = engine::Layer::make();
    mapRoot = engine::Node::make();
    terrainLayer = engine::Node::make();
    unitsLayer = engine::Node::make();
    highlightLayer = engine::Node::make();
    fogLayer = engine::Node::make();
    // The map markers' layers: path arrow outlines and bodies, loss-expectation markers.
    pathArrowLayer = engine::Node::make();
    pathArrowTopLayer = engine::Node::make();
    lossMarkerLayer = engine::Node::make();
    // The radar dots' layer (the twelfth).
    radarLayer = engine::Node::make();
    for (engine::Node* node : nodes())
    {
      node->addReference();
    }
    gameScene->attachChild(mapRoot);
    mapRoot->attachChildAtDepth(terrainLayer, 0);
    mapRoot->attachChildAtDepth(highlightLayer, 2);
    mapRoot->attachChildAtDepth(unitsLayer, 5);
    mapRoot->attachChildAtDepth(pathArrowLayer, 3);
    mapRoot->attachChildAtDepth(pathArrowTopLayer, 4);
    mapRoot->attachChildAtDepth(lossMarkerLayer, 9);
    mapRoot->attachChildAtDepth(fogLayer, 10);
    mapRoot->attachChildAtDepth(radarLayer, 11);
    gameScene->attachChild(hudLayer);
    menuScene->attachChild(menuLayer);

    core::GameRootOptions options;
    options.loadScreen = &loader;
    options.inGameUI = &screen;
    keys.emplace();
    options.makeWindows = core::windowManagerOn(
        {*hudLayer, *menuLayer, *gameScene, *menuScene, *keys, keyNames, config, *shaders});
    root = std::make_unique<core::GameRoot>(config, std::move(options));
    ASSERT_TRUE(root->isBuilt());
    core::GameServices& g = game();
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton();
    g.frameSets.assignFrameCache(cache);
    frames.emplace(*cache, 1.0f, 1.0f);
    cache->loadSheet("core-ingame-alpha.plist");
    // The map's terrain art is placed as each battle loads.
    terrainArt.emplace(g.mod, *terrainLayer, *unitsLayer, *frames, g.artInfo, g.frameSets, false);
    g.session.assignWorldRepresentationBuilder(&*terrainArt);
    // The windows' services as the program composes them over the battle screen (a display with no
    // window modes to offer); the map camera is the developer commands' only.
    mapCamera = engine::Camera::makeOrthographic(kWidth, kHeight, -1024.0f, 1024.0f);
    mapCamera->addReference();
    screenModes.emplace(nullptr);
    core::WindowParts parts{*frames, *shaders, *mapCamera, *keys, keyNames, *screenModes, false};
    parts.battleScreen = &screen;
    parts.openTrack = music.opener();
    gameWindows.emplace(g, std::move(parts));
    factory = &gameWindows->factory();
    ASSERT_TRUE(screen.prepareScreen(gameui::InGameUI::Screen{
        g.mod, g.store, *highlightLayer, *fogLayer, *shaders, g.commands, g.events, g.players, g.windows,
        g.camera, g.combatInfo, g.entityInfo, g.positions, *frames, *frames, g.config, g.timer,
        g.replaySystem, g.eventLog, g.frameSets, random, nullptr, pathArrowLayer, pathArrowTopLayer,
        lossMarkerLayer, &g.moveInfo,
        // The combat analysis as the program's: the era's shooting-modifier view and the space-era
        // outcome texts.
        g.eraFactory.get(), &g.spaceRangedAnalysis, &g.spaceCloseAnalysis, radarLayer}));
    director->applyProjection(engine::Director::Flat2D);
  }

  void TearDown() override
  {
    if (director == nullptr)
    {
      return;
    }
    if (root != nullptr && root->isBuilt())
    {
      game().session.assignWorldRepresentationBuilder(nullptr);
      game().closeGame();
    }
    screen.releaseScreen();
    terrainArt.reset();
    gameWindows.reset();
    factory = nullptr;
    root.reset();
    screenModes.reset();
    if (mapCamera != nullptr)
    {
      mapCamera->dropReference();
      mapCamera = nullptr;
    }
    keys.reset();
    for (engine::Node* node : nodes())
    {
      if (node != nullptr)
      {
        node->dropReference();
      }
    }
    frames.reset();
    shaders.reset();
    closeStage();
  }

  std::vector<engine::Node*> nodes()
  {
    return {gameScene,         menuScene,       hudLayer,       menuLayer, mapRoot,
            terrainLayer,      unitsLayer,      highlightLayer, fogLayer,  pathArrowLayer,
            pathArrowTopLayer, lossMarkerLayer, radarLayer};
  }

  core::GameServices& game() { return root->game(); }

  // Starts the ridge skirmish and runs its first frames.
  void startRidge() { startBattle(core::testing::RIDGE); }

  // Starts a scenario of the rig's mod (its path below the bundle) and runs its first frames.
  void startBattle(const std::string& scenario)
  {
    ASSERT_TRUE(game().startScenario(scenario));
    // The whole map centred between the overlay's bars, as large as fits.
    core::GameServices& g = game();
    const gamerules::HexGrid& grid = g.world()->gridGeometry();
    const engine::Extent2F hex = g.mod.hexSize();
    const float width = (grid.upperCorner().x - grid.lowerCorner().x) * hex.width;
    const float height = (grid.upperCorner().y - grid.lowerCorner().y) * hex.height;
    const float scale = std::min(std::min(kWidth * 0.9f / width, 560.0f / height), 2.0f);
    mapRoot->assignScale(scale);
    mapRoot->assignPositionXY((kWidth - width * scale) / 2 - grid.lowerCorner().x * hex.width * scale,
                              (kHeight - height * scale) / 2 - grid.lowerCorner().y * hex.height * scale);
    frames_(2);
  }

  // Runs frame() until done() holds, for a wait on the computer's turn. The rig's computer runs on the
  // machine's clock, as the program's does, and its turn lasts at least a second of it: a quick machine
  // runs any fixed count of frames in less, so the frames run until the turn is over, within a bound
  // far beyond that second.
  template <typename Done, typename Frame> void runUntilComputerTurnIsOver(Done&& done, Frame&& frame)
  {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < giveUp)
    {
      frame();
    }
  }

  // Frames of the loop: the simulation and the battle screen's views, then the Director's frame (input,
  // the scheduler with the window manager's step, drawing).
  void frames_(int count)
  {
    for (int i = 0; i < count; ++i)
    {
      game().runFrames(1);
      screen.update(kFrame);
      director->runFrameWithStep(kFrame);
    }
  }

  // A click at a scene point, as the host reports it: pressed and released, each on its own frame.
  // A click made as it would be queued while the screen changes (not after seeing it) when the last
  // argument says so.
  void clickAt(float x, float y, bool afterSeeing = true)
  {
    // The player presses what the screen has shown: what was just shown takes no touch before that.
    if (afterSeeing)
      frames_(2);
    platform::uikit::pushScriptedTouch({1, x, kHeight - y, platform::uikit::TouchPhase::Began});
    frames_(1);
    platform::uikit::pushScriptedTouch({1, x, kHeight - y, platform::uikit::TouchPhase::Ended});
    frames_(1);
  }

  void clickControl(const std::string& window, const std::string& control, bool afterSeeing = true)
  {
    wincontrollers::WindowController* controller = game().windows.findController(window);
    ASSERT_NE(controller, nullptr) << window;
    engine::Node* node = menuui::findTextByName(controller->rootNode(), control);
    ASSERT_NE(node, nullptr) << control;
    const engine::Extent2F size = node->readContentExtent();
    const engine::Vector2F middle = node->mapLocalToWorld(engine::Vector2F(size.width / 2, size.height / 2));
    clickAt(middle.x, middle.y, afterSeeing);
  }

  engine::Node* overlayRoot()
  {
    wincontrollers::MapOverlayController* overlay =
        gameui::findMapOverlayController(game().windows, "map-overlay");
    return overlay != nullptr ? overlay->rootNode() : nullptr;
  }

  // What the running scene shows now, written as a picture.
  testsupport::Frame picture(const std::string& name)
  {
    engine::Scene* running = director->readRunningScene();
    testsupport::Frame shot = drawAt(*running, 0.0f, 0.0f, engine::Color4F(0.08f, 0.12f, 0.18f, 1.0f));
    testsupport::writePicture(name, shot.pixels, shot.width, shot.height);
    return shot;
  }

  // The music the windows and battles play, recorded.
  shelltest::RecordedMusic music;
  SheetLoadScreen loader;
  gameui::InGameUI screen;
  std::unique_ptr<core::GameRoot> root;
  std::optional<core::GameWindows> gameWindows;
  wincontrollers::WindowControllerFactory* factory = nullptr;
  // The settings windows' services.
  std::optional<menuui::KeyHandler> keys;
  z2d::utils::KeyDescriptions keyNames;
  std::optional<wincontrollers::ViewScreenModes> screenModes;
  std::optional<art::Frames> frames;
  std::optional<staticview::WorldRepresentationBuilder> terrainArt;
  std::optional<z2d::utils::ShaderManager> shaders;
  systems::NonRuleRandom random{1};
  engine::Scene* gameScene = nullptr;
  engine::Scene* menuScene = nullptr;
  engine::Layer* hudLayer = nullptr;
  engine::Layer* menuLayer = nullptr;
  engine::Node* mapRoot = nullptr;
  engine::Node* terrainLayer = nullptr;
  engine::Node* unitsLayer = nullptr;
  engine::Node* highlightLayer = nullptr;
  engine::Node* fogLayer = nullptr;
  engine::Node* pathArrowLayer = nullptr;
  engine::Node* pathArrowTopLayer = nullptr;
  engine::Node* lossMarkerLayer = nullptr;
  engine::Node* radarLayer = nullptr;
  engine::Camera* mapCamera = nullptr;
};

} // namespace gameuitest

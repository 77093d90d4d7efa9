// The rig of the window tests: the GL device on the software rasteriser under a Director with a
// headless view (scripted touches arrive through the platform layer), the two scenes with their HUD and
// menu layers, the bundled mod and its converted windows, and the game of the composition root with its
// window manager and the windows' services, built by the root's own window composition. The rig
// replaces only what a test must: the display's screen modes and the music's output, which it records.
#pragma once

#include "engine/device/FileUtilsApple.h"
#include "engine/device/GLViewImpl.h"
#include "engine/editor/LayoutLoader.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/Frames.h"
#include "game/core/Config.h"
#include "game/mapview/ShaderManager.h"
#include "game/menuui/ConfigurableKeys.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/KeyHandler.h"
#include "game/menuui/KeyMap.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/QueryManager.h"
#include "game/scripting/Timer.h"
#include "game/shell/GameWindows.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/utils/KeyDescriptions.h"
#include "game/wincontrollers/StandardWindowController.h"
#include "game/wincontrollers/WindowControllerFactory.h"
#include "platform/uikit/TouchInput.h"
#include "tests/game/menuui/FakeScreenModes.h"
#include "tests/game/shell/RecordedMusic.h"
#include "tests/support/GLStage.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/LogLines.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace menuuitest
{

// The window manager's tests open the bundle's windows for their layouts, without the game whose
// services the windows' own controllers need: where the program's factory would refuse such a window,
// it gets the standard controller here.
class LayoutOnlyFactory : public wincontrollers::WindowControllerFactory
{
public:
  using wincontrollers::WindowControllerFactory::WindowControllerFactory;

protected:
  std::unique_ptr<wincontrollers::WindowController>
  refuseWindow(const std::string& windowName, const std::string& controllerClass, engine::Node* root) override
  {
    (void)windowName;
    (void)controllerClass;
    return std::make_unique<wincontrollers::StandardWindowController>(root);
  }
};

class WindowRig : public ::testing::Test, protected testsupport::GLStage
{
protected:
  // The smallest desktop design resolution of the bundle's start.json.
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;

  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    logger_initConsoleLogger(stderr);
    openStage(kWidth, kHeight, "window manager test");
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
    engine::FileUtils::shared()->assignSearchDirectories(searchFolders());
    // The settings of the key bindings live in the test's own writable folder.
    engine::FileUtils::shared()->assignWritablePath(writable.path());
    config.emplace();
    engine::LayoutLoader::registerReaders();
    engine::GLView* view = engine::GLViewImpl::makeHeadless(engine::Extent2F(kWidth, kHeight));
    view->assignDesignResolution(kWidth, kHeight, engine::ResolutionPolicy::Stretch);
    director->assignView(view);

    gameScene = engine::Scene::make();
    menuScene = engine::Scene::make();
    hudLayer = engine::Layer::make();
    menuLayer = engine::Layer::make();
    mapCamera = engine::Camera::makeOrthographic(kWidth, kHeight, -1024.0f, 1024.0f);
    for (engine::Node* node :
         std::initializer_list<engine::Node*>{gameScene, menuScene, hudLayer, menuLayer, mapCamera})
    {
      node->addReference();
    }
    gameScene->attachChild(hudLayer);
    menuScene->attachChild(menuLayer);
    director->stackScene(menuScene);

    keyHandler.emplace();
    shaders.emplace();
    frames.emplace(*engine::SpriteFrameCache::singleton(), 1.0f, 1.0f);
    core::GameRoot* built = buildRoot(core::windowManagerOn(
        {*hudLayer, *menuLayer, *gameScene, *menuScene, *keyHandler, keyNames, *config, *shaders}));
    ASSERT_TRUE(built != nullptr && built->isBuilt());
    bindRoot(*built);
    frame();
    director->applyProjection(engine::Director::Flat2D);
  }

  void TearDown() override
  {
    if (director == nullptr)
    {
      return;
    }
    unbindRoot();
    ownRoot.reset();
    keyHandler.reset();
    config.reset();
    for (engine::Node* node :
         std::initializer_list<engine::Node*>{hudLayer, menuLayer, gameScene, menuScene, mapCamera})
    {
      if (node != nullptr)
      {
        node->dropReference();
      }
    }
    frames.reset();
    shaders.reset();
    closeStage();
    engine::FileUtils::destroyShared();
  }

  // Builds the game whose windows the rig opens, its window manager made by the maker given; null
  // when it cannot be built. A rig whose windows drive battles builds a battle's game.
  virtual core::GameRoot* buildRoot(std::function<std::unique_ptr<menuui::WindowManager>(
                                        const staticmodel::Mod&, scripting::CommandManager&,
                                        const scripting::QueryManager&, scripting::Timer&)>
                                        makeWindows)
  {
    core::GameRootOptions options;
    options.makeWindows = std::move(makeWindows);
    ownRoot = std::make_unique<core::GameRoot>(*config, std::move(options));
    return ownRoot.get();
  }

  // The windows' services over a built game, as the program composes them; the rig's names then
  // stand for the game's services.
  void bindRoot(core::GameRoot& built)
  {
    core::GameServices& game = built.game();
    // The online windows ask the server the test names, by default a closed port of this machine.
    if (!serverRoot.empty())
    {
      game.client.setServerRoot(serverRoot);
    }
    queries = &game.queries;
    commands = &game.commands;
    timer = &game.timer;
    sides = &built.sides;
    mod = &built.mod;
    windows = &game.windows;
    rebindable = &game.rebindableKeys;
    inGameKeys = &game.inGameKeys;
    core::WindowParts parts{*frames, *shaders, *mapCamera, *keyHandler, keyNames, screenModes, true};
    parts.makeFactory = [this](scripting::CommandManager&, menuui::WindowManager&, const staticmodel::Mod&)
    { return makeFactory(); };
    parts.openTrack = music.opener();
    parts.newsServer = newsServer;
    prepareWindowParts(parts);
    gameWindows.emplace(game, std::move(parts));
    factory = &gameWindows->factory();
  }

  // What a test gives the windows in place of the rig's own parts, before they are built.
  virtual void prepareWindowParts(core::WindowParts& parts) { (void)parts; }

  // Lets go of the windows' services; the game's windows close first.
  void unbindRoot()
  {
    if (windows != nullptr)
    {
      windows->closeAllWindows();
    }
    gameWindows.reset();
    factory = nullptr;
    windows = nullptr;
  }

  // Ends the game with its window manager: the windows, their commands and key maps go.
  void dropGame()
  {
    unbindRoot();
    ownRoot.reset();
  }

  // The factory the manager gets; a test may make controllers of its own for some windows.
  virtual std::unique_ptr<wincontrollers::WindowControllerFactory> makeFactory()
  {
    return std::make_unique<LayoutOnlyFactory>(*commands, *windows, *mod);
  }

  // The converted windows first, then the bundle (art, fonts, data).
  virtual std::vector<std::string> searchFolders() const
  {
    return {TARVEL_WINDOWS_DIR, TARVEL_BUNDLE_DIR, std::string(TARVEL_BUNDLE_DIR) + "/art/sd"};
  }

  // One frame of the loop: input, the scheduler (the window manager's step), drawing.
  void frame() { director->runFrameWithStep(1.0f / 60.0f); }

  // A tap at a scene point, as the host reports it: began and ended, each taken on its own frame.
  void tapAt(float x, float y)
  {
    // The player presses what the screen has shown: what just opened takes no touch before that.
    frame();
    frame();
    platform::uikit::pushScriptedTouch({1, x, kHeight - y, platform::uikit::TouchPhase::Began});
    frame();
    platform::uikit::pushScriptedTouch({1, x, kHeight - y, platform::uikit::TouchPhase::Ended});
    frame();
  }

  // A tap on the middle of a control of an open window.
  void tapControl(const std::string& window, const std::string& control)
  {
    wincontrollers::WindowController* controller = windows->findController(window);
    ASSERT_NE(controller, nullptr) << window;
    engine::Node* node = menuui::findTextByName(controller->rootNode(), control);
    ASSERT_NE(node, nullptr) << control;
    const engine::Extent2F size = node->readContentExtent();
    const engine::Vector2F middle = node->mapLocalToWorld(engine::Vector2F(size.width / 2, size.height / 2));
    tapAt(middle.x, middle.y);
  }

  // The open windows' names with their order numbers, sorted by name.
  std::vector<std::pair<std::string, int>> openWindows() const
  {
    std::vector<std::pair<std::string, int>> open;
    for (const char* name : kKnownNames)
    {
      if (wincontrollers::WindowController* controller = windows->findController(name))
      {
        open.emplace_back(name, controller->order);
      }
    }
    return open;
  }

  // What the running scene shows now, written as a picture.
  testsupport::Frame picture(const std::string& name)
  {
    engine::Scene* running = director->readRunningScene();
    testsupport::Frame shot = drawAt(*running, 0.0f, 0.0f, engine::Color4F(0.35f, 0.45f, 0.30f, 1.0f));
    testsupport::writePicture(name, shot.pixels, shot.width, shot.height);
    return shot;
  }

  static constexpr const char* kKnownNames[] = {
      "start-menu",  "settings",  "new-game",         "message",   "about",           "documentation",
      "map-overlay", "event-log", "confirm-end-turn", "load-game", "choose-campaign", "choose-scenario"};

  // The bundle's folder, as the program finds it: the music, the scenarios' details and other files
  // read from the bundle directly.
  testsupport::ScopedEnv bundleFolder{"BUNDLE_DIR", std::string(TARVEL_BUNDLE_DIR) + "/"};
  testsupport::TempFolder writable{"window-settings"};
  std::optional<core::Config> config;
  z2d::utils::KeyDescriptions keyNames;
  std::optional<menuui::KeyHandler> keyHandler;
  // The music the game's windows play, recorded.
  shelltest::RecordedMusic music;
  // Where the start menu asks for news: by default none, as in the program.
  std::string newsServer;
  // The multiplayer server's root the game's client talks to; empty: the client's own.
  std::string serverRoot = "http://127.0.0.1:9/api/";
  engine::Scene* gameScene = nullptr;
  engine::Scene* menuScene = nullptr;
  engine::Layer* hudLayer = nullptr;
  engine::Layer* menuLayer = nullptr;
  engine::Camera* mapCamera = nullptr;
  std::optional<z2d::utils::ShaderManager> shaders;
  std::optional<art::Frames> frames;
  FakeScreenModes screenModes;
  // The game when the rig builds it itself.
  std::unique_ptr<core::GameRoot> ownRoot;
  std::optional<core::GameWindows> gameWindows;
  // The game's services under the names the window tests use.
  const scripting::QueryManager* queries = nullptr;
  scripting::CommandManager* commands = nullptr;
  scripting::Timer* timer = nullptr;
  staticmodel::SideSpecList* sides = nullptr;
  staticmodel::Mod* mod = nullptr;
  menuui::WindowManager* windows = nullptr;
  wincontrollers::WindowControllerFactory* factory = nullptr;
  menuui::ConfigurableKeys* rebindable = nullptr;
  menuui::KeyMap* inGameKeys = nullptr;
};

} // namespace menuuitest

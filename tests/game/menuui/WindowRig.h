// The rig of the window tests: the GL device on the software rasteriser under a Director with a
// headless view (scripted touches arrive through the platform layer), the two scenes with their HUD and
// menu layers, the bundled mod and its converted windows, the command manager and the window manager
// with its factory, as the composition root wires them.
#pragma once

#include "engine/device/FileUtilsApple.h"
#include "engine/device/GLViewImpl.h"
#include "engine/editor/LayoutLoader.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/core/Config.h"
#include "game/menuui/ConfigurableKeys.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/KeyHandler.h"
#include "game/menuui/KeyMap.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/QueryManager.h"
#include "game/scripting/Timer.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/utils/KeyDescriptions.h"
#include "game/wincontrollers/StandardWindowController.h"
#include "game/wincontrollers/WindowControllerFactory.h"
#include "platform/uikit/TouchInput.h"
#include "tests/game/menuui/FakeScreenModes.h"
#include "tests/support/GLStage.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/LogLines.h"
#include "tests/support/PngPicture.h"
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
  std::unique_ptr<wincontrollers::WindowController> refuseWindow(const std::string& windowName,
                                                                 const std::string& controllerClass,
                                                                 engine::Node* root) override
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

    sides = std::make_unique<staticmodel::SideSpecList>();
    mod = std::make_unique<staticmodel::Mod>(*sides, false, 1.0f, 1.0f);
    commands.emplace(queries);
    timer.emplace(*commands);

    gameScene = engine::Scene::make();
    menuScene = engine::Scene::make();
    hudLayer = engine::Layer::make();
    menuLayer = engine::Layer::make();
    for (engine::Node* node : std::initializer_list<engine::Node*>{gameScene, menuScene, hudLayer, menuLayer})
    {
      node->addReference();
    }
    gameScene->attachChild(hudLayer);
    menuScene->attachChild(menuLayer);
    director->stackScene(menuScene);

    keyHandler.emplace();
    menuui::WindowManager::Services services{*hudLayer, *menuLayer, *gameScene, *menuScene,
                                             *commands, queries,    *timer,     *mod};
    services.keyHandler = &*keyHandler;
    services.config = &*config;
    services.keyNames = &keyNames;
    windows = std::make_unique<menuui::WindowManager>(services);
    factory = makeFactory();
    // The settings windows edit the battle screen's key bindings and size the window on a display of
    // the test's own.
    rebindable.emplace(*mod);
    inGameKeys = std::make_unique<menuui::KeyMap>(queries, *commands, "bind-ingame ",
                                                  "bind-ingame-alternate ", *config, &*rebindable, keyNames);
    factory->setSettingsServices(
        {*config, *keyHandler, keyNames, *inGameKeys, *rebindable, screenModes, true});
    windows->setWindowControllerFactory(factory.get());
    frame();
    director->applyProjection(engine::Director::Flat2D);
  }

  void TearDown() override
  {
    if (director == nullptr)
    {
      return;
    }
    windows.reset();
    factory.reset();
    inGameKeys.reset();
    rebindable.reset();
    keyHandler.reset();
    config.reset();
    for (engine::Node* node : std::initializer_list<engine::Node*>{hudLayer, menuLayer, gameScene, menuScene})
    {
      if (node != nullptr)
      {
        node->dropReference();
      }
    }
    timer.reset();
    commands.reset();
    mod.reset();
    sides.reset();
    closeStage();
    engine::FileUtils::destroyShared();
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

  testsupport::TempFolder writable{"window-settings"};
  std::optional<core::Config> config;
  z2d::utils::KeyDescriptions keyNames;
  std::optional<menuui::KeyHandler> keyHandler;
  scripting::QueryManager queries;
  std::optional<scripting::CommandManager> commands;
  std::optional<scripting::Timer> timer;
  std::unique_ptr<staticmodel::SideSpecList> sides;
  std::unique_ptr<staticmodel::Mod> mod;
  engine::Scene* gameScene = nullptr;
  engine::Scene* menuScene = nullptr;
  engine::Layer* hudLayer = nullptr;
  engine::Layer* menuLayer = nullptr;
  std::unique_ptr<menuui::WindowManager> windows;
  std::unique_ptr<wincontrollers::WindowControllerFactory> factory;
  std::optional<menuui::ConfigurableKeys> rebindable;
  std::unique_ptr<menuui::KeyMap> inGameKeys;
  FakeScreenModes screenModes;
};

} // namespace menuuitest

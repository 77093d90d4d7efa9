// The rig of the game's own windows: the window rig's GL stage, scenes, bundled windows and window
// manager, with battles on the composition root whose game flow the windows drive. A battle's
// windows are this rig's window manager; the factory is handed the battle's services.
#pragma once

#include "engine/foundation/network/HttpClient.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "game/menuui/ControlLookup.h"
#include "game/shell/WindowServices.h"
#include "tests/game/menuui/WindowRig.h"
#include "tests/game/shell/ComputerBattle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wincontrollerstest
{

class GameWindowsRig : public menuuitest::WindowRig
{
protected:
  // The bundle as the composition root searches it, with the converted windows first.
  std::vector<std::string> searchFolders() const override
  {
    const std::string bundle = std::string(TARVEL_BUNDLE_DIR) + "/";
    return {TARVEL_WINDOWS_DIR, bundle + "art/sd/", bundle + "art/", bundle};
  }

  void TearDown() override
  {
    // Windows whose controllers hold a battle's services close while it stands.
    if (windows != nullptr)
    {
      windows->closeAllWindows();
      frame();
      frame();
    }
    battle.reset();
    // The start menu's news requests end with the test.
    engine::network::HttpClient::destroyShared();
    WindowRig::TearDown();
  }

  // A new battle (not started) whose game the windows drive from now on; the last one ends first.
  battletest::ComputerBattle& newBattle()
  {
    if (battle != nullptr)
    {
      windows->closeAllWindows();
      frame();
      frame();
      battle.reset();
    }
    battle = std::make_unique<battletest::ComputerBattle>(*config, nullptr, std::nullopt, windows.get());
    EXPECT_TRUE(battle->isBuilt());
    core::GameServices& game = battle->game();
    wincontrollers::ControllerServices services = core::windowServicesOf(game);
    services.config = &*config;
    services.timer = &*timer;
    services.music = nullptr;
    services.newsServer = newsServer;
    services.armySpecs = &game.armySpecs;
    factory->assignServices(services);
    return *battle;
  }

  engine::Node* control(const std::string& window, const std::string& name)
  {
    wincontrollers::WindowController* controller = windows->findController(window);
    return controller != nullptr ? menuui::findTextByName(controller->rootNode(), name) : nullptr;
  }
  std::string textOf(const std::string& window, const std::string& name)
  {
    auto* text = dynamic_cast<engine::ui::Text*>(control(window, name));
    return text != nullptr ? text->currentText() : "<no text " + name + ">";
  }
  bool isShown(const std::string& window, const std::string& name)
  {
    engine::Node* node = control(window, name);
    return node != nullptr && node->readVisibility();
  }
  bool isEnabled(const std::string& window, const std::string& name)
  {
    auto* button = dynamic_cast<engine::ui::Button*>(control(window, name));
    return button != nullptr && button->readEnabled();
  }
  // Opens the window as its button in another window would, and lets a frame run.
  void open(const std::string& window)
  {
    windows->showWindow(window);
    frame();
    ASSERT_TRUE(windows->isWindowOpen(window)) << window;
  }

  std::unique_ptr<battletest::ComputerBattle> battle;
  // Where the start menu asks for news: by default none, as in the program.
  std::string newsServer;
};

} // namespace wincontrollerstest

// The rig of the game's own windows: the window rig's GL stage, scenes and bundled windows over a
// battle's game on the composition root, whose game flow the windows drive: each battle's game makes
// its window manager and the windows' services as the program does.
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
    unbindRoot();
    battle.reset();
    // The start menu's news requests end with the test.
    engine::network::HttpClient::destroyShared();
    WindowRig::TearDown();
  }

  // The windows' game is a battle's (not started), the computer playing every side.
  core::GameRoot* buildRoot(std::function<std::unique_ptr<menuui::WindowManager>(
                                const staticmodel::Mod&, scripting::CommandManager&,
                                const scripting::QueryManager&, scripting::Timer&)>
                                makeWindows) override
  {
    makeWindows_ = makeWindows;
    battle = makeBattle(makeWindows_);
    return battle != nullptr ? &battle->root() : nullptr;
  }

  // Makes a battle whose game's window manager the maker makes; a test whose game talks to a server
  // of its own, or whose computer plays one side only, makes it so.
  virtual std::unique_ptr<battletest::ComputerBattle>
  makeBattle(const std::function<std::unique_ptr<menuui::WindowManager>(
                 const staticmodel::Mod&, scripting::CommandManager&, const scripting::QueryManager&,
                 scripting::Timer&)>& makeWindows)
  {
    return std::make_unique<battletest::ComputerBattle>(*config, nullptr, std::nullopt, makeWindows);
  }

  // A new battle (not started) whose game the windows drive from now on, built over the settings as
  // they stand now; the last one ends first.
  battletest::ComputerBattle& newBattle()
  {
    windows->closeAllWindows();
    frame();
    frame();
    unbindRoot();
    battle.reset();
    // The new game's window manager begins on the start scene, as the program's does.
    if (director->readRunningScene() != menuScene)
    {
      director->replaceRunningScene(menuScene);
      frame();
    }
    battle = makeBattle(makeWindows_);
    EXPECT_TRUE(battle->isBuilt());
    bindRoot(battle->root());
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

private:
  std::function<std::unique_ptr<menuui::WindowManager>(const staticmodel::Mod&, scripting::CommandManager&,
                                                       const scripting::QueryManager&, scripting::Timer&)>
      makeWindows_;
};

} // namespace wincontrollerstest

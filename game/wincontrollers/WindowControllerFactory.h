// Makes the controller of a window that the window manager has just loaded: picks the controller class
// from the window name, builds it over the window's root node, and equips it with what every
// controller shares (continue and cancel actions from the window file, a tool-tip collection).
#pragma once

#include "game/wincontrollers/WindowController.h"

#include <memory>
#include <string>

namespace engine
{
class Node;
}
namespace gameui
{
class InGameUI;
}
namespace menuui
{
class KeyMap;
class WindowManager;
} // namespace menuui
namespace scripting
{
class CommandManager;
}
namespace staticmodel
{
class Mod;
}

namespace wincontrollers
{

// The continue and cancel command texts of a window's extension data: a JSON object with optional
// string members "continueAction" and "cancelAction". Members of another type, and any text that is
// not a JSON object, give empty actions.
struct WindowActions
{
  std::string continueAction;
  std::string cancelAction;
};
WindowActions readWindowActions(const std::string& text);

class WindowControllerFactory
{
public:
  WindowControllerFactory(scripting::CommandManager& commands, menuui::WindowManager& windows,
                          const staticmodel::Mod& mod);
  virtual ~WindowControllerFactory() = default;
  WindowControllerFactory(const WindowControllerFactory&) = delete;
  WindowControllerFactory& operator=(const WindowControllerFactory&) = delete;

  // The controller class the window name calls for, by the first matching row of the controller table
  // ("WindowControllerFactory.cpp"): "StandardWindowController" for a name that matches none.
  static const char* controllerClassFor(const std::string& windowName, bool usesCombinedNewGameWindow);

  // A new controller for the window, never null. The flags tell a "map-overlay" window that a layout
  // variant replaced its file and that the device is a tablet.
  virtual std::unique_ptr<WindowController> makeController(const std::string& windowName, engine::Node* root,
                                                           bool variantLoaded, bool isTablet);

  // The battle screen that the "map-overlay" window drives, with the in-game key bindings the window
  // offers while it is on top. Without a screen the window gets the standard controller.
  void setInGameUI(gameui::InGameUI* inGameUI, menuui::KeyMap* inGameKeys)
  {
    this->inGameUI = inGameUI;
    this->inGameKeys = inGameKeys;
  }

private:
  gameui::InGameUI* inGameUI = nullptr;
  menuui::KeyMap* inGameKeys = nullptr;
  scripting::CommandManager& commands;
  menuui::WindowManager& windows;
  const staticmodel::Mod& mod;
};

} // namespace wincontrollers

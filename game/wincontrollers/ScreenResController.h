// The screen-resolution window ("screen-res"): the display's resolutions that a window fits in, in a
// list, and a full-screen check box, both showing the mode the program is in when it opens. OK gives
// the program's window the chosen size and mode and stores them in "screen-res" and "full-screen";
// cancel closes the window.
#pragma once

#include "game/wincontrollers/ScreenModes.h"
#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core
{
class Config;
}
namespace engine
{
class Ref;
namespace ui
{
class CheckBox;
class Layout;
class ScrollView;
class Slider;
class Text;
} // namespace ui
} // namespace engine
namespace menuui
{
class WindowManager;
}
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

class ScreenResController : public WindowController
{
public:
  // "1024x768" as width and height; false for any other text (a sign, a blank, a zero, trailing
  // characters, a number beyond 100000).
  static bool parseResolution(const std::string& text, Resolution& size);

  // Starts from the window as it is (the stored settings where there is no window to ask) and fills
  // the list from the display; what the display cannot tell is said in the window's "statusText".
  ScreenResController(engine::Node* root, scripting::CommandManager& commands, menuui::WindowManager& windows,
                      const staticmodel::Mod& mod, core::Config& config, ScreenModes& screenModes);

  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override;
  // A few rows of the list a notch.
  bool onWheel(const engine::Vector2F& location, float notches) override;
  engine::Node* rootNode() override { return root; }

  const Resolution& selectedResolution() const { return selected; }

private:
  void fillList(const std::vector<Resolution>& resolutions);
  void select(std::size_t row);
  void confirm();
  void retitle();
  void showStatus(const std::string& text);

  const staticmodel::Mod& mod;
  engine::Node* root;
  scripting::CommandManager& commands;
  menuui::WindowManager& windows;
  engine::ui::ScrollView* resolutionList = nullptr;
  engine::ui::CheckBox* fullScreenBox = nullptr;
  engine::ui::Text* title = nullptr;
  Resolution starting{1280, 800};
  Resolution selected{1280, 800};
  bool startingFullScreen = false;
  // A maximised window is not at any size of the list: OK gives it the size chosen.
  bool startingMaximised = false;
  // The size chosen in the list when the window opened: OK with it and the box as they were changes
  // nothing.
  Resolution openedWith{1280, 800};
  core::Config& config;
  engine::ui::Slider* scrollBar = nullptr;
  ScreenModes& screenModes;
  engine::ui::Text* status = nullptr;
  std::vector<Resolution> listed;
  std::vector<engine::ui::Layout*> rows;
};

} // namespace wincontrollers

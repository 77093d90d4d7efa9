// The settings windows ("settings", "settings-general", "confirm-end-turn"): check boxes for the
// switches, buttons that step the texture resolution and the game speed, and the graphics check
// boxes. Every choice goes to the settings store at once; its listeners apply it.
#pragma once

#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core
{
class Config;
}
namespace engine::ui
{
class Button;
class Layout;
} // namespace engine::ui
namespace scripting
{
class CommandManager;
}

namespace wincontrollers
{

class SettingsController : public WindowController
{
public:
  // The six switches, in the order they are stored; the check box of key k is "check-" + k.
  static const std::vector<std::string>& checkBoxSettings();
  // By index: the "texture-res" values, the graphics size button's captions, and the suffixes of the
  // graphics check boxes ("check-graphics-" + suffix).
  static constexpr const char* textureResolutions[3] = {"high", "auto", "standard"};
  static constexpr const char* textureCaptions[3] = {"HD", "auto", "SD"};
  static constexpr const char* graphicsSuffixes[3] = {"hd-enabled", "auto", "sd"};
  // By the value of "game-speed".
  static constexpr const char* gameSpeedCaptions[3] = {"Slow", "Standard", "Fast"};

  // Shows the stored settings and registers the window's commands. The buttons that lead to the
  // screen-resolution, mouse and keyboard windows are hidden unless the platform has those windows
  // (a desktop with a pointer and a keyboard).
  SettingsController(engine::Node* root, scripting::CommandManager& commands, core::Config& config,
                     bool desktopSettings);
  ~SettingsController() override;

  void windowClosing() override {}
  engine::Node* rootNode() override { return root; }

private:
  void storeCheckBoxes();
  void changeGraphicsSize();
  void changeGameSpeed();
  void selectGraphicsCheckBox(std::uint32_t index);

  engine::Node* root;
  scripting::CommandManager& commands;
  core::Config& config;
  std::vector<std::string> checkBoxKeys;
  engine::ui::Button* graphicsSizeButton = nullptr;
  engine::ui::Layout* graphicsPanel = nullptr;
  engine::ui::Button* gameSpeedButton = nullptr;
};

} // namespace wincontrollers

// The keyboard settings window ("settings-keyboard"): one row per rebindable battle-screen command
// with its primary and alternate key. Touching a row and pressing a key binds that key to the
// command, takes it from any other command and keeps the old primary as the alternate; the settings
// store keeps the bindings and the battle screen's key map reloads them at once. While the window
// exists every key press comes here instead of to the key maps.
#pragma once

#include "game/menuui/ConfigurableKeys.h"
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
class Layout;
class ListView;
class Slider;
} // namespace ui
} // namespace engine
namespace menuui
{
class KeyHandler;
class KeyMap;
} // namespace menuui
namespace scripting
{
class CommandManager;
}
namespace staticmodel
{
class Mod;
}
namespace z2d::utils
{
class KeyDescriptions;
}

namespace wincontrollers
{

class KeyboardSettingsController : public WindowController
{
public:
  KeyboardSettingsController(engine::Node* root, scripting::CommandManager& commands,
                             const staticmodel::Mod& mod, core::Config& config,
                             menuui::KeyHandler& keyHandler, const z2d::utils::KeyDescriptions& keyNames,
                             menuui::KeyMap& keyMap, const menuui::ConfigurableKeys& rebindable);
  ~KeyboardSettingsController() override;

  void windowClosing() override;
  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override;
  // A few rows of the list a notch.
  bool onWheel(const engine::Vector2F& location, float notches) override;
  engine::Node* rootNode() override { return root; }

  // The text a binding stores and a label shows: "ctrl + " and "cmd + " for the modifier bits, then
  // the key's name; empty when the key has no name.
  static std::string keyText(const z2d::utils::KeyDescriptions& keyNames, std::int32_t code);

private:
  void buildRows(const staticmodel::Mod& mod);
  void refreshKeyLabels();
  // The configured code of the entry under the key map's primary or alternate prefix.
  std::int32_t configuredKey(const menuui::ConfigurableKeys::Entry& entry, bool alternate) const;
  void rowTouched(engine::Ref* sender, std::int32_t eventType);
  void keyCaptured(std::int32_t key, bool ctrl, bool cmd);
  void clearConflicts(std::int32_t code);
  void resetShortcuts();
  void sliderChanged(engine::Ref* sender, std::int32_t eventType);

  engine::Node* root;
  scripting::CommandManager& commands;
  core::Config& config;
  menuui::KeyHandler& keyHandler;
  const z2d::utils::KeyDescriptions& keyNames;
  menuui::KeyMap& keyMap;
  const menuui::ConfigurableKeys& rebindable;
  engine::ui::ListView* shortcutList;
  engine::ui::Layout* keyPanel;
  engine::ui::Text* keyPrompt;
  const menuui::ConfigurableKeys::Entry* selectedKey = nullptr;
  std::vector<engine::ui::Text*> primaryLabels;
  std::vector<engine::ui::Text*> alternateLabels;
  engine::ui::Slider* scrollSlider;
};

} // namespace wincontrollers

// The mouse settings window ("settings-mouse"): inverted scrolling on either axis and wheel zoom as
// check boxes, stored at once, and the scroll sensitivity of either axis as sliders, stored when the
// window closes. The camera reads the same settings while it pans.
#pragma once

#include "game/wincontrollers/WindowController.h"

#include <cstdint>

namespace core
{
class Config;
}
namespace engine::ui
{
class CheckBox;
class Slider;
} // namespace engine::ui
namespace scripting
{
class CommandManager;
}

namespace wincontrollers
{

class MouseSettingsController : public WindowController
{
public:
  // A sensitivity (1 to 100, clamped) as a slider percent, and back.
  static std::int32_t percentOfSensitivity(float sensitivity);
  static float sensitivityOfPercent(std::int32_t percent);

  MouseSettingsController(engine::Node* root, scripting::CommandManager& commands, core::Config& config);

  void windowClosing() override;
  engine::Node* rootNode() override { return root; }

private:
  void showStoredSettings();
  void storeCheckBoxes();
  void resetSettings();

  engine::Node* root;
  scripting::CommandManager& commands;
  core::Config& config;
  engine::ui::CheckBox* invertXBox;
  engine::ui::CheckBox* invertYBox;
  engine::ui::CheckBox* wheelZoomBox;
  engine::ui::Slider* xSlider;
  engine::ui::Slider* ySlider;
};

} // namespace wincontrollers

/*
 * Shows five mouse settings from the config in check boxes and sliders and writes them back at two
 * different times: the check boxes when their command runs, the sliders when the window closes. A
 * slider holds a whole percent, so sensitivities are converted on the way in and out. Resetting
 * restores config defaults and then redraws the controls from them.
 */
#include "game/wincontrollers/MouseSettingsController.h"

#include "engine/widgets/CheckBox.h"
#include "engine/widgets/Slider.h"
#include "game/core/Config.h"
#include "game/menuui/ControlLookup.h"
#include "game/scripting/CommandManager.h"

#include <algorithm>
#include <cmath>

namespace wincontrollers
{

namespace
{

const char* const kInvertX = "invert-scroll-x";
const char* const kInvertY = "invert-scroll-y";
const char* const kWheelZoom = "mouse-wheel-zoom";
const char* const kSensitivityX = "scroll-sensitivity-x";
const char* const kSensitivityY = "scroll-sensitivity-y";

} // namespace

std::int32_t MouseSettingsController::percentOfSensitivity(float sensitivity)
{
  // NaN (a hand-written "nan") counts as the lowest sensitivity.
  const float clamped = std::isnan(sensitivity) ? 1.0f : std::min(std::max(sensitivity, 1.0f), 100.0f);
  // Rounded so that a percent survives the round trip: 25 percent is stored as 25.75, and 24.75 /
  // 99 * 100 gives 25 again even if the float falls just short.
  return static_cast<std::int32_t>(std::lround((clamped - 1.0f) / 99.0f * 100.0f));
}

// Maps 0 percent to 1 and 100 percent to 100, so a slider never stores a sensitivity of 0.
float MouseSettingsController::sensitivityOfPercent(std::int32_t percent)
{
  return static_cast<float>(percent) / 100.0f * 99.0f + 1.0f;
}

MouseSettingsController::MouseSettingsController(engine::Node* root, scripting::CommandManager& commands,
                                                 core::Config& config)
    : root(root), commands(commands), config(config)
{
  commands.registerCommand(
      "mouseSettingsCheckBox", [this] { storeCheckBoxes(); }, "", this);
  commands.registerCommand(
      "mouseSettingsReset", [this] { resetSettings(); }, "", this);
  invertXBox = menuui::findNamedCheckBox(root, "check-invert-x-scroll");
  invertYBox = menuui::findNamedCheckBox(root, "check-invert-y-scroll");
  wheelZoomBox = menuui::findNamedCheckBox(root, "check-mouse-wheel-zoom");
  xSlider = menuui::findNamedSlider(root, "slider-x-scroll");
  ySlider = menuui::findNamedSlider(root, "slider-y-scroll");
  showStoredSettings();
}

void MouseSettingsController::showStoredSettings()
{
  if (invertXBox != nullptr && invertYBox != nullptr)
  {
    invertXBox->setTicked(config.getBool(kInvertX));
    invertYBox->setTicked(config.getBool(kInvertY));
  }
  if (wheelZoomBox != nullptr)
  {
    wheelZoomBox->setTicked(config.getBool(kWheelZoom));
  }
  if (xSlider != nullptr && ySlider != nullptr)
  {
    xSlider->moveToPercent(percentOfSensitivity(config.getFloat(kSensitivityX)));
    ySlider->moveToPercent(percentOfSensitivity(config.getFloat(kSensitivityY)));
  }
}

void MouseSettingsController::storeCheckBoxes()
{
  // One command serves the check boxes, so it stores them together. The invert boxes count as a
  // pair: if either is missing, neither is stored.
  if (invertXBox != nullptr && invertYBox != nullptr)
  {
    config.setBool(kInvertX, invertXBox->isTicked());
    config.setBool(kInvertY, invertYBox->isTicked());
  }
  if (wheelZoomBox != nullptr)
  {
    config.setBool(kWheelZoom, wheelZoomBox->isTicked());
  }
}

// Rewrites the sensitivities even if no slider moved, to whole percents: a stored 50 shows as 49
// percent and is saved as 49.51.
void MouseSettingsController::windowClosing()
{
  if (xSlider != nullptr && ySlider != nullptr)
  {
    config.setFloat(kSensitivityX, sensitivityOfPercent(xSlider->currentPercent()));
    config.setFloat(kSensitivityY, sensitivityOfPercent(ySlider->currentPercent()));
  }
}

void MouseSettingsController::resetSettings()
{
  for (const char* key : {kInvertX, kInvertY, kSensitivityX, kSensitivityY})
  {
    config.resetToDefault(key);
  }
  // The sliders must move to the defaults now, or windowClosing would store their old positions
  // over them.
  showStoredSettings();
}

} // namespace wincontrollers

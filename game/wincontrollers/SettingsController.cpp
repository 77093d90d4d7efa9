/*
 * Shows the stored settings once, when the window is built, and from then on answers named
 * commands that write the player's changes to the same store. Widgets are looked up by name under
 * the root and a missing one is skipped, so windows with different subsets of the controls can
 * share this code. The texture resolution is reachable both from a stepping button and from a
 * group of check boxes; both write the same key, and both go through the index shared by the
 * parallel arrays in the header.
 */
#include "game/wincontrollers/SettingsController.h"

#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/Layout.h"
#include "game/core/Config.h"
#include "game/menuui/ControlLookup.h"
#include "game/scripting/CommandManager.h"

namespace wincontrollers
{

namespace
{

// The length of the header's arrays, which the loops and wrap-arounds below rely on: an option
// added there needs this raised too.
constexpr int kOptionCount = 3;

const char* const kTextureSetting = "texture-res";
const char* const kGameSpeedSetting = "game-speed";

std::string graphicsCheckBoxName(int index)
{
  return std::string("check-graphics-") + SettingsController::graphicsSuffixes[index];
}

} // namespace

const std::vector<std::string>& SettingsController::checkBoxSettings()
{
  // Each key also names its widget, so renaming one here parts it from both the stored value and
  // the check box.
  static const std::vector<std::string> keys = {"sound-enabled",           "music-enabled",
                                                "combat-analysis-enabled", "confirm-end-turn-enabled",
                                                "unlock-all-scenarios",    "disable-loss-smoothing"};
  return keys;
}

SettingsController::SettingsController(engine::Node* root, scripting::CommandManager& commands,
                                       core::Config& config, bool desktopSettings)
    : root(root), commands(commands), config(config), checkBoxKeys(checkBoxSettings())
{
  for (const std::string& key : checkBoxKeys)
  {
    if (engine::ui::CheckBox* box = menuui::findNamedCheckBox(root, "check-" + key))
    {
      box->setTicked(config.getBool(key));
    }
  }

  commands.registerCommand(
      "settingsCheckBox", [this] { storeCheckBoxes(); }, "", this);
  commands.registerCommand(
      "changeGraphicsSize", [this] { changeGraphicsSize(); }, "", this);
  commands.registerCommand(
      "changeGameSpeed", [this] { changeGameSpeed(); }, "", this);
  commands.registerCommandU(
      "graphicsCheckBox", [this](std::uint32_t index) { selectGraphicsCheckBox(index); }, "", this);

  const std::string texture = config.getString(kTextureSetting);
  graphicsSizeButton = menuui::findNamedButton(root, "btnGraphicsSize");
  if (graphicsSizeButton != nullptr)
  {
    // A stored value that matches no entry leaves the button with the caption it already has.
    for (int i = 0; i < kOptionCount; ++i)
    {
      if (texture == textureResolutions[i])
      {
        graphicsSizeButton->changeCaption(textureCaptions[i]);
      }
    }
  }

  gameSpeedButton = menuui::findNamedButton(root, "btnGameSpeed");
  if (gameSpeedButton != nullptr)
  {
    const int speed = config.getInt(kGameSpeedSetting);
    // The number comes from the store, so it is checked before it indexes the captions.
    if (speed >= 0 && speed < kOptionCount)
    {
      gameSpeedButton->changeCaption(gameSpeedCaptions[speed]);
    }
  }

  graphicsPanel = menuui::findNamedLayout(root, "panelGraphics");
  if (graphicsPanel != nullptr)
  {
    for (int i = 0; i < kOptionCount; ++i)
    {
      if (engine::ui::CheckBox* box = menuui::findNamedCheckBox(root, graphicsCheckBoxName(i)))
      {
        box->setTicked(texture == textureResolutions[i]);
      }
    }
  }

  if (!desktopSettings)
  {
    for (const char* name : {"screenResolutionButton", "mouseButton", "keyboardButton"})
    {
      if (engine::ui::Button* button = menuui::findNamedButton(root, name))
      {
        button->assignVisibility(false);
      }
    }
  }
}

SettingsController::~SettingsController()
{
  checkBoxKeys.clear();
}

void SettingsController::storeCheckBoxes()
{
  // The command does not say which box was touched, so every box found is stored. A key without a
  // box in this window keeps its stored value.
  for (const std::string& key : checkBoxKeys)
  {
    if (engine::ui::CheckBox* box = menuui::findNamedCheckBox(root, "check-" + key))
    {
      config.setBool(key, box->isTicked());
    }
  }
}

void SettingsController::changeGraphicsSize()
{
  if (graphicsSizeButton == nullptr)
  {
    return;
  }
  const std::string texture = config.getString(kTextureSetting);
  for (int i = 0; i < kOptionCount; ++i)
  {
    // The step starts from the stored value, not the caption: "high" gives "auto", "auto" gives
    // "standard", and (2 + 1) % 3 brings "standard" back to "high".
    if (texture == textureResolutions[i])
    {
      const int next = (i + 1) % kOptionCount;
      config.setString(kTextureSetting, textureResolutions[next]);
      graphicsSizeButton->changeCaption(textureCaptions[next]);
      return;
    }
  }
}

void SettingsController::changeGameSpeed()
{
  if (gameSpeedButton == nullptr)
  {
    return;
  }
  const int speed = config.getInt(kGameSpeedSetting);
  if (speed < 0)
  {
    return;
  }
  // 0 gives 1, 1 gives 2, and 2 gives 0 because 3 is not below the count. A stored number above
  // the range also restarts at 0, so the caption index stays valid.
  const int next = speed + 1 < kOptionCount ? speed + 1 : 0;
  config.setInt(kGameSpeedSetting, next);
  gameSpeedButton->changeCaption(gameSpeedCaptions[next]);
}

void SettingsController::selectGraphicsCheckBox(std::uint32_t index)
{
  if (graphicsPanel == nullptr)
  {
    return;
  }
  for (int i = 0; i < kOptionCount; ++i)
  {
    engine::ui::CheckBox* box = menuui::findNamedCheckBox(root, graphicsCheckBoxName(i));
    if (box == nullptr)
    {
      continue;
    }
    // Makes the boxes exclusive: index 1 ticks "check-graphics-auto", unticks the other two and
    // stores "auto". An index above 2 unticks all three and stores nothing.
    const bool chosen = static_cast<std::uint32_t>(i) == index;
    box->setTicked(chosen);
    if (chosen)
    {
      config.setString(kTextureSetting, textureResolutions[i]);
    }
  }
}

} // namespace wincontrollers

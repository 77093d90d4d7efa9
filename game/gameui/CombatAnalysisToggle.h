#pragma once
// The on-screen switch of the combat analysis: its icon follows the setting "combat-analysis-enabled"
// however the setting is changed (the button's own command, a key, the settings window), and each
// change is announced on the notification line.

#include "game/mapview/MaskSprites.h"

#include <set>
#include <string>

namespace core
{
class Config;
}
namespace engine::ui
{
class Button;
}

namespace gameui
{

class NotificationView;

class CombatAnalysisToggle
{
public:
  // The button's icon is set at once; the toggle follows the setting until it is destroyed, and keeps
  // the button alive (the window may close first).
  CombatAnalysisToggle(core::Config& config, engine::ui::Button& button, NotificationView& notifications);
  ~CombatAnalysisToggle();
  CombatAnalysisToggle(const CombatAnalysisToggle&) = delete;
  CombatAnalysisToggle& operator=(const CombatAnalysisToggle&) = delete;

  // The sheet that holds the toggle's icons, to load before play.
  static void addSpriteSheets(std::set<std::string>& sheets);
  // The icon's frame name for the setting's present value.
  std::string imageName() const;

private:
  void updateImage();
  void settingChanged();

  core::Config& config_;
  RetainedRef<engine::ui::Button> button_;
  NotificationView& notifications_;
};

} // namespace gameui

/*
 * Keeps no copy of the setting: the icon and the announcement each read it from the configuration,
 * at construction and again whenever the listener fires.
 */
#include "game/gameui/CombatAnalysisToggle.h"

#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/gameui/NotificationView.h"
#include "game/staticmodel/MessageCatalogue.h"

namespace gameui
{

namespace
{
constexpr const char* kToggleSetting = "combat-analysis-enabled";
// The image kind of a frame of the sprite-frame cache.
constexpr int32_t kToggleFrameImage = 1;
} // namespace

CombatAnalysisToggle::CombatAnalysisToggle(core::Config& config, engine::ui::Button& button,
                                           NotificationView& notifications)
    : config_(config), button_(&button), notifications_(notifications)
{
  // Called directly because settingChanged would also announce a change that has not happened.
  updateImage();
  config_.addListener(kToggleSetting, this, [this](const std::string&) { settingChanged(); });
}

CombatAnalysisToggle::~CombatAnalysisToggle()
{
  // The listener captures a bare pointer to this object, so it must not outlive it; setting name
  // and owner match the registration.
  config_.removeListener(kToggleSetting, this);
}

void CombatAnalysisToggle::addSpriteSheets(std::set<std::string>& sheets)
{
  sheets.insert("core-ingame/core-ingame.plist");
}

std::string CombatAnalysisToggle::imageName() const
{
  return config_.getBool(kToggleSetting) ? "core-ingame/combatinfo-icon-on.png"
                                         : "core-ingame/combatinfo-icon.png";
}

void CombatAnalysisToggle::updateImage()
{
  const std::string name = imageName();
  // Without the frame in the cache the button keeps its former image.
  if (engine::SpriteFrameCache::singleton()->lookupFrameNamed(name) == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Missing combat analysis toggle image: '%s'", name.c_str());
    return;
  }
  button_->useNormalImage(name, kToggleFrameImage);
}

// Relies on the configuration already holding the new value when it calls listeners, since the
// callback's string is ignored.
void CombatAnalysisToggle::settingChanged()
{
  notifications_.notify("clearLog");
  notifications_.notify(MessageCatalogue::translate(
      config_.getBool(kToggleSetting) ? "Combat Analysis is now on." : "Combat Analysis is now off."));
  updateImage();
}

} // namespace gameui

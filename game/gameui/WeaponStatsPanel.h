// One weapon panel of the space era's unit statistics: the weapon's name and one stat view per entry of
// the mod's weapon stat list, for one ranged weapon, or (as the close panel) for the unit's close-combat
// weapon. Weapon bars are five units long.
#pragma once

#include "engine/foundation/Vector2F.h"
#include "game/gameui/StatView.h"

#include <cstdint>
#include <vector>

namespace art
{
class Frames;
}
namespace engine
{
class Node;
namespace ui
{
class ImageView;
class Text;
} // namespace ui
} // namespace engine
namespace logic
{
struct RangedWeaponRef;
}
namespace staticmodel
{
class CloseWeaponSpec;
class Mod;
} // namespace staticmodel
namespace wincontrollers
{
class TooltipCollection;
}

namespace gameui
{

class WeaponStatsPanel
{
public:
  WeaponStatsPanel(const staticmodel::Mod& mod, engine::Node* node, const art::Frames& frames,
                   int32_t panelIndex, bool upperCase, bool close,
                   wincontrollers::TooltipCollection* tooltips);

  // Shows the entry's ranged weapon; hides the panel for the close panel, an entry without a spec or a
  // spec without a default attack.
  void showRangedWeapon(const logic::RangedWeaponRef& entry);
  // Shows the close weapon (the close panel only; any other, or no spec, hides the panel).
  void showCloseWeapon(const staticmodel::CloseWeaponSpec* spec, int32_t unitStrength, bool outOfReach);
  // Empties the title and hides every stat view; the node stays visible unless the mod shows all
  // weapons of a group at once.
  void hide();
  engine::Vector2F position() const;

  const std::vector<StatView>& statViews() const { return statViews_; }
  engine::ui::Text* title() const { return title_; }

private:
  // A bar value: scaled to the five-unit bar by the named maximum unless precise statistics are on.
  float barValue(float value, const char* maximumName) const;

  const staticmodel::Mod& mod_;
  engine::ui::Text* title_ = nullptr;
  bool upperCase_;
  bool close_;
  engine::ui::ImageView* outOfRangeOverlay_ = nullptr;
  engine::Node* root_;
  wincontrollers::TooltipCollection* tooltips_;
  std::vector<StatView> statViews_;
};

} // namespace gameui

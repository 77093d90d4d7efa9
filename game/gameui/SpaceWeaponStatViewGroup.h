// One weapon group's panel of the space era's unit statistics: a row of tabs, one per weapon of the
// group, whose icons tell primary, secondary or destroyed weapons and whether the group has fired, and
// the chosen weapon's statistics; with the mod's "showAllWeaponsInGroup", the group's weapons side by
// side in up to three weapon panels instead.
#pragma once

#include "engine/foundation/Vector2F.h"
#include "engine/widgets/Widget.h"
#include "game/gameui/WeaponStatsPanel.h"
#include "game/logic/CombatInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace art
{
class Frames;
}
namespace engine
{
class Ref;
class Sprite;
namespace ui
{
class Button;
class ImageView;
} // namespace ui
} // namespace engine
namespace staticmodel
{
class Mod;
class RangedWeaponSpec;
} // namespace staticmodel

namespace gameui
{

class InGameUI;
class SpaceStatViews;

// A tab's icon at the display scale, or smaller where the tab is too low for it, centred in the tab.
void placeTabIcon(engine::Sprite& icon, const engine::ui::Button& tab, const art::Frames& frames);

class SpaceWeaponStatViewGroup
{
public:
  // layoutFlags: the layout variant in the low byte, the tablet flag in the next.
  SpaceWeaponStatViewGroup(const staticmodel::Mod& mod, engine::ui::ImageView* node,
                           const art::Frames& frames, int32_t groupIndex, bool upperCase, InGameUI& inGameUI,
                           SpaceStatViews& owner, wincontrollers::TooltipCollection* tooltips,
                           uint32_t layoutFlags);
  ~SpaceWeaponStatViewGroup();
  SpaceWeaponStatViewGroup(const SpaceWeaponStatViewGroup&) = delete;
  SpaceWeaponStatViewGroup& operator=(const SpaceWeaponStatViewGroup&) = delete;

  void show(const std::vector<logic::RangedWeaponRef>& entries, bool fired, bool selected,
            const staticmodel::RangedWeaponSpec* spec);
  void hide();
  // Chooses tab t (ignored unless it names a weapon of the group) and tells the battle screen.
  void selectTab(int32_t tab);
  void deselect();
  bool hasWeapons() const { return panel_ != nullptr && !entries_.empty(); }
  engine::Vector2F position() const;
  void onPanelTouched(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  int32_t selectedTab() const { return selectedTab_; }
  const std::vector<logic::RangedWeaponRef>& entries() const { return entries_; }
  const WeaponStatsPanel& statsPanel() const { return statsPanel_; }

private:
  std::string kindOf(std::size_t entry) const;
  // Gives tab i its frame for n tabs and the suffix, its size and its icon.
  void imageTab(std::size_t i, std::size_t n, const std::string& suffix, float width);
  void placeIcon(std::size_t i, const std::string& frameName);
  void showSlots();
  void showDestroyedOverlay();

  InGameUI& inGameUI_;
  const art::Frames& frames_;
  SpaceStatViews& owner_;
  int32_t groupIndex_;
  int32_t selectedTab_ = 0;
  WeaponStatsPanel statsPanel_;
  std::vector<std::unique_ptr<WeaponStatsPanel>> slotPanels_;
  engine::ui::ImageView* panel_ = nullptr;
  engine::ui::ImageView* destroyedOverlay_ = nullptr;
  std::vector<logic::RangedWeaponRef> entries_;
  std::vector<std::pair<engine::ui::Button*, engine::Sprite*>> tabs_;
  bool anyFired_ = false;
  bool compactLayout_;
  bool iPadLayout_;
  const staticmodel::Mod& mod_;
};

} // namespace gameui

/*
 * Fills one weapon group's panel and keeps the chosen index, selectedTab_, in step with the tabs
 * and the statistics. show() copies the group's weapons into entries_, lays out the tabs found in
 * the window, settles the index and then draws the statistics and the destroyed overlay from it. A
 * touch on the panel goes to the owning view, while selectTab() redraws and reports the weapon to
 * the in-game UI. When the mod shows all weapons at once, slot panels take over and panel_ is
 * null, so tab layout and touch handling drop out. hide() empties entries_, after which tab
 * choices do nothing until show() fills it again.
 */
#include "game/gameui/SpaceWeaponStatViewGroup.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "game/art/Frames.h"
#include "game/core/log/Logger.h"
#include "game/gameui/InGameUI.h"
#include "game/gameui/SpaceStatViews.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/staticmodel/Mod.h"

#include <fmt/format.h>

#include <algorithm>

namespace gameui
{

namespace
{

// Points kept free between a tab's icon and the tab's top and bottom.
constexpr float kTabIconInset = 2.0f;

} // namespace

// The icon's anchor must be its centre, as the group's constructor sets it, for the half-extent
// position to centre it. With a display scale of 1, a 100 by 64 tab and an 80 by 120 picture, the
// room is 60, the height allows 0.5 and the width 1.25, so the scale is 0.5.
void placeTabIcon(engine::Sprite& icon, const engine::ui::Button& tab, const art::Frames& frames)
{
  const engine::Extent2F size = tab.readContentExtent();
  const engine::Extent2F picture = icon.readContentExtent();
  float scale = frames.scale();
  const float roomHeight = size.height - 2.0f * kTabIconInset;
  if (picture.height > 0.0f && roomHeight > 0.0f)
  {
    scale = std::min(scale, roomHeight / picture.height);
  }
  if (picture.width > 0.0f && size.width > 0.0f)
  {
    scale = std::min(scale, size.width / picture.width);
  }
  icon.assignScaleXY(scale, scale);
  icon.assignPosition(engine::Vector2F(size.width / 2.0f, size.height / 2.0f));
}

SpaceWeaponStatViewGroup::SpaceWeaponStatViewGroup(const staticmodel::Mod& mod, engine::ui::ImageView* node,
                                                   const art::Frames& frames, int32_t groupIndex,
                                                   bool upperCase, InGameUI& inGameUI, SpaceStatViews& owner,
                                                   wincontrollers::TooltipCollection* tooltips,
                                                   uint32_t layoutFlags)
    : inGameUI_(inGameUI), frames_(frames), owner_(owner), groupIndex_(groupIndex),
      statsPanel_(mod, node, frames, groupIndex, upperCase, false, tooltips),
      compactLayout_((layoutFlags & 0xFF) != 0), iPadLayout_(((layoutFlags >> 8) & 0xFF) != 0), mod_(mod)
{
  panel_ = mod.showAllWeaponsInGroup() ? nullptr : node;
  destroyedOverlay_ = menuui::findNamedImageView(node, "weaponDestroyedOverlay" + std::to_string(groupIndex));
  if (panel_ != nullptr)
  {
    // Kept while its callback names this group: the window may close before the group goes.
    panel_->addReference();
    panel_->setTouchCallback([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type)
                             { onPanelTouched(sender, type); });
  }
  if (mod.showAllWeaponsInGroup() && node != nullptr)
  {
    // The slot panels lie anywhere in the window, not under the group's node.
    engine::Node* scene = node;
    while (scene->readParent() != nullptr)
    {
      scene = scene->readParent();
    }
    // A missing slot is left out, not kept as null: with only weapon0 and weapon2 present, weapon2
    // becomes slotPanels_[1] and shows the second entry.
    for (int32_t i = 0; i < 3; ++i)
    {
      if (engine::ui::ImageView* slot = menuui::findNamedImageView(scene, "weapon" + std::to_string(i)))
      {
        slotPanels_.push_back(
            std::make_unique<WeaponStatsPanel>(mod, slot, frames, i, upperCase, false, tooltips));
      }
    }
  }
  // Tab names count up from 0, for group 1 weapon1Tab0, weapon1Tab1 and so on, and the first gap
  // ends the search.
  for (int32_t t = 0;; ++t)
  {
    engine::ui::Button* tab = menuui::findNamedButton(node, fmt::format("weapon{}Tab{}", groupIndex, t));
    if (tab == nullptr)
    {
      break;
    }
    engine::Sprite* icon = engine::Sprite::make();
    icon->assignAnchor(engine::Vector2F(0.5f, 0.5f));
    tab->attachChild(icon);
    tabs_.emplace_back(tab, icon);
  }
}

SpaceWeaponStatViewGroup::~SpaceWeaponStatViewGroup()
{
  if (panel_ != nullptr)
  {
    // The callback captures this, so it is removed before the reference is given up and cannot run
    // on a destroyed group.
    panel_->setTouchCallback(nullptr);
    panel_->dropReference();
  }
}

// Destroyed outranks the group's kind; index 0 is primary and every other index secondary. The
// entry must be below entries_.size(), which is not checked here.
std::string SpaceWeaponStatViewGroup::kindOf(std::size_t entry) const
{
  if (entries_[entry].weaponDestroyed)
  {
    return "destroyed";
  }
  return groupIndex_ == 0 ? "primary" : "secondary";
}

void SpaceWeaponStatViewGroup::placeIcon(std::size_t i, const std::string& frameName)
{
  auto [tab, icon] = tabs_[i];
  engine::SpriteFrame* frame = engine::SpriteFrameCache::singleton()->lookupFrameNamed(frameName);
  if (frame == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Missing frame '%s'", frameName.c_str());
    return;
  }
  icon->assignFrame(frame);
  placeTabIcon(*icon, *tab, frames_);
}

// The frame name carries the number of weapons, so three weapons and "-selected" give
// core-ingame/tab-3-selected.png. If that frame is missing, the tab keeps its image and size but
// its icon is still updated.
void SpaceWeaponStatViewGroup::imageTab(std::size_t i, std::size_t n, const std::string& suffix, float width)
{
  engine::ui::Button* tab = tabs_[i].first;
  const std::string frameName = fmt::format("core-ingame/tab-{}{}.png", n, suffix);
  engine::SpriteFrame* frame = engine::SpriteFrameCache::singleton()->lookupFrameNamed(frameName);
  if (frame == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Missing weapon tab image: '%s')", frameName.c_str());
  }
  else
  {
    menuui::assignButtonImage(tab, frameName);
    const float height = compactLayout_ && !iPadLayout_ ? 64.0f : frame->untrimmedSize.height;
    tab->assignContentExtent(engine::Extent2F(width, height));
  }
  // The icon comes last because its scale and position are computed from the tab's new extent. For
  // a chosen, intact weapon of group 1 after the group has fired, the name is
  // core-ingame/icon-secondary-shot-selected.png.
  placeIcon(i, fmt::format("core-ingame/icon-{}{}{}.png", kindOf(i), anyFired_ ? "-shot" : "", suffix));
}

// A weapon matching spec decides the chosen tab; without a match the index from before stays in
// force, even across hide().
void SpaceWeaponStatViewGroup::show(const std::vector<logic::RangedWeaponRef>& entries, bool fired,
                                    bool selected, const staticmodel::RangedWeaponSpec* spec)
{
  anyFired_ = fired;
  entries_ = entries;
  int32_t specTab = -1;
  for (std::size_t i = 0; i < entries_.size(); ++i)
  {
    if (spec != nullptr && entries_[i].spec() == spec)
    {
      specTab = static_cast<int32_t>(i);
      break;
    }
  }
  if (specTab >= 0)
  {
    selectedTab_ = 0;
  }
  if (entries_.empty())
  {
    hide();
    return;
  }
  menuui::setImageViewImage(panel_, selected ? "core-ingame/panel-weapon-selected.png"
                                             : "core-ingame/panel-weapon.png");

  const std::size_t n = entries_.size();
  if (!tabs_.empty() && panel_ != nullptr)
  {
    const engine::Vector2F first = tabs_[0].first->readPosition();
    // The first tab's left margin is mirrored on the right and the rest shared equally: a panel
    // 300 wide, a first tab at 15 and three weapons give (300 - 30) / 3 = 90, with tabs at 15, 105
    // and 195.
    const float width = (panel_->readContentExtent().width - 2.0f * first.x) / static_cast<float>(n);
    float x = first.x;
    for (std::size_t i = 0; i < tabs_.size(); ++i)
    {
      engine::ui::Button* tab = tabs_[i].first;
      if (i >= n)
      {
        tab->assignVisibility(false);
        continue;
      }
      tab->assignPositionXY(x, first.y);
      tab->assignVisibility(true);
      const bool chosen =
          specTab >= 0 ? static_cast<int32_t>(i) == specTab : static_cast<int32_t>(i) == selectedTab_;
      if (chosen)
      {
        selectedTab_ = static_cast<int32_t>(i);
      }
      imageTab(i, n, chosen ? "-selected" : "", width);
      x += tab->readContentExtent().width;
    }
  }
  else if (specTab >= 0)
  {
    selectedTab_ = specTab;
  }
  // An index kept from a longer list may be too high: 2 becomes 1 for two weapons. showSlots()
  // indexes entries_ with it unchecked, so this must come first.
  selectedTab_ = std::min(selectedTab_, static_cast<int32_t>(n) - 1);
  showSlots();
  showDestroyedOverlay();
}

// Needs a non-empty entries_ and a valid selectedTab_ when a single weapon is shown. With slot
// panels, spare slots are hidden and entries beyond the last slot are not displayed.
void SpaceWeaponStatViewGroup::showSlots()
{
  if (mod_.showAllWeaponsInGroup())
  {
    for (std::size_t i = 0; i < slotPanels_.size(); ++i)
    {
      if (i < entries_.size())
      {
        slotPanels_[i]->showRangedWeapon(entries_[i]);
      }
      else
      {
        slotPanels_[i]->hide();
      }
    }
    return;
  }
  statsPanel_.showRangedWeapon(entries_[static_cast<std::size_t>(selectedTab_)]);
}

void SpaceWeaponStatViewGroup::showDestroyedOverlay()
{
  if (destroyedOverlay_ != nullptr)
  {
    destroyedOverlay_->assignVisibility(selectedTab_ >= 0 &&
                                        static_cast<std::size_t>(selectedTab_) < entries_.size() &&
                                        entries_[static_cast<std::size_t>(selectedTab_)].weaponDestroyed);
  }
}

void SpaceWeaponStatViewGroup::hide()
{
  menuui::setImageViewImage(panel_, "core-ingame/panel-weapon-off.png");
  for (auto& [tab, icon] : tabs_)
  {
    tab->assignVisibility(false);
  }
  entries_.clear();
  statsPanel_.hide();
  for (const std::unique_ptr<WeaponStatsPanel>& slot : slotPanels_)
  {
    slot->hide();
  }
  if (destroyedOverlay_ != nullptr)
  {
    destroyedOverlay_->assignVisibility(false);
  }
}

void SpaceWeaponStatViewGroup::selectTab(int32_t tab)
{
  if (tab < 0 || static_cast<std::size_t>(tab) >= entries_.size())
  {
    return;
  }
  // Stored before the battle screen is told, since a refresh from there may call show(), which
  // falls back on this index.
  selectedTab_ = tab;
  if (mod_.showAllWeaponsInGroup())
  {
    showSlots();
  }
  else
  {
    statsPanel_.showRangedWeapon(entries_[static_cast<std::size_t>(tab)]);
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n && i < tabs_.size(); ++i)
    {
      imageTab(i, n, static_cast<int32_t>(i) == tab ? "-selected" : "",
               tabs_[i].first->readContentExtent().width);
    }
  }
  // A copy, because a refresh during the call below may replace entries_ and would leave a
  // reference into it dangling.
  const logic::RangedWeaponRef chosen = entries_[static_cast<std::size_t>(tab)];
  inGameUI_.selectWeaponOf(chosen.owner, chosen.spec());
  // The battle screen's answer may have refreshed this group; it still holds the chosen entry.
  menuui::setImageViewImage(panel_, "core-ingame/panel-weapon-selected.png");
  showDestroyedOverlay();
}

// Changes only the panel's image and the tab icons; entries_, selectedTab_ and the statistics
// stay, so a later touch on the panel asks for the same tab again.
void SpaceWeaponStatViewGroup::deselect()
{
  menuui::setImageViewImage(panel_, entries_.empty() ? "core-ingame/panel-weapon-off.png"
                                                     : "core-ingame/panel-weapon.png");
  const std::string kind = groupIndex_ == 0 ? "primary" : "secondary";
  for (std::size_t i = 0; i < entries_.size() && i < tabs_.size(); ++i)
  {
    placeIcon(i, fmt::format("core-ingame/icon-{}{}.png", kind, anyFired_ ? "-shot" : ""));
  }
}

// Without a panel the first slot stands for the whole group, and a group with neither reports the
// origin.
engine::Vector2F SpaceWeaponStatViewGroup::position() const
{
  if (panel_ != nullptr)
  {
    return panel_->readPosition();
  }
  if (!slotPanels_.empty())
  {
    return slotPanels_.front()->position();
  }
  return engine::Vector2F(0.0f, 0.0f);
}

void SpaceWeaponStatViewGroup::onPanelTouched(engine::Ref*, engine::ui::Widget::TouchEventType)
{
  if (!entries_.empty())
  {
    owner_.selectWeaponTab(groupIndex_, selectedTab_);
  }
}

} // namespace gameui

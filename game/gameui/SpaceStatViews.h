// The space era's statistics of the selected unit: a column of unit statistics from the mod's unit stat
// list, one or two weapon group panels with their tabs, the close-combat weapon panel, the unit's
// picture and, when a group's weapons are shown at once, the buttons that choose the group. It owns the
// commands "weaponTab" and "weaponGroup".
#pragma once

#include "engine/widgets/Widget.h"
#include "game/gameui/StatView.h"
#include "game/gameui/WeaponStatsPanel.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace art
{
class Frames;
}
namespace engine
{
class Node;
class Ref;
class Sprite;
namespace ui
{
class Button;
class ImageView;
} // namespace ui
} // namespace engine
namespace logic
{
class CombatInfo;
}
namespace scripting
{
class CommandManager;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class InterpenetrationTypeList;
class Mod;
class RangedWeaponSpec;
} // namespace staticmodel

namespace gameui
{

class InGameUI;
class SpaceWeaponStatViewGroup;

class SpaceStatViews
{
public:
  SpaceStatViews(const staticmodel::Mod& mod, engine::Node* root, state::EntityManager& entityManager,
                 const art::Frames& frames, logic::CombatInfo& combatInfo,
                 scripting::CommandManager& commands, InGameUI& inGameUI,
                 wincontrollers::TooltipCollection& tooltips, bool variantLayout, bool iPad);
  ~SpaceStatViews();
  SpaceStatViews(const SpaceStatViews&) = delete;
  SpaceStatViews& operator=(const SpaceStatViews&) = delete;

  // Shows the unit (or, with -1, nothing) with the weapon group and ranged weapon chosen for it; the
  // close weapon's panel is marked out of reach when told so.
  void showEntity(uint32_t entity, int32_t selectedGroup, const staticmodel::RangedWeaponSpec* selectedSpec,
                  bool outOfReach);
  // The command "weaponTab": tab t of group g, or the close weapon for g equal to the number of groups.
  void selectWeaponTab(int32_t group, int32_t tab);
  // The command "weaponGroup".
  void selectWeaponGroup(int32_t group);

  bool closeSelected() const { return closeSelected_; }
  bool groupChosenByCommand() const { return groupChosenByCommand_; }
  uint32_t entity() const { return entity_; }
  const std::vector<StatView>& unitStatViews() const { return unitStatViews_; }
  const std::vector<std::unique_ptr<SpaceWeaponStatViewGroup>>& groups() const { return groups_; }
  const WeaponStatsPanel* closePanel() const { return closePanel_.get(); }

private:
  static constexpr uint32_t kNoEntity = 0xFFFFFFFF;

  bool canCharge(uint32_t entity) const;
  void showUnitStats(uint32_t entity, bool canCharge);
  void hideAll();
  void actionButtons(int32_t pressed, int32_t enabledCount);
  void drawMeleeIcon(bool selected);
  void selectClose();
  void showPicture(uint32_t entity);
  float unitBar(float value, const char* maximumName) const;
  void onCloseTouched(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  const staticmodel::InterpenetrationTypeList& interpenetrationTypes_;
  state::EntityManager& entityManager_;
  logic::CombatInfo& combatInfo_;
  const staticmodel::Mod& mod_;
  std::vector<StatView> unitStatViews_;
  std::vector<std::unique_ptr<SpaceWeaponStatViewGroup>> groups_;
  bool upperCase_;
  const art::Frames& frames_;
  scripting::CommandManager& commands_;
  InGameUI& inGameUI_;
  wincontrollers::TooltipCollection& tooltips_;
  engine::Sprite* unitImage_ = nullptr;
  float unitImageWidth_ = 0.0f;
  float unitImageHeight_ = 0.0f;
  float unitImageScale_ = 1.0f;
  engine::ui::ImageView* unitInfoPanel_ = nullptr;
  bool busy_ = false;
  std::unique_ptr<WeaponStatsPanel> closePanel_;
  engine::ui::ImageView* closeWeaponPanel_ = nullptr;
  engine::ui::Button* closeTab_ = nullptr;
  engine::Sprite* meleeIcon_ = nullptr;
  bool closeAttacked_ = false;
  engine::ui::ImageView* factionPanel_ = nullptr;
  bool closeSelected_ = false;
  engine::ui::ImageView* unitPanel_ = nullptr;
  uint32_t entity_ = kNoEntity;
  std::vector<engine::ui::Button*> actionButtons_;
  bool groupChosenByCommand_ = false;
  bool commandsRegistered_ = false;
};

} // namespace gameui

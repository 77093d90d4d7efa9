// The two panels that list the selected unit's weapons, in every era: the mini panel, one line per
// weapon with its icon and name, and the full panel, a small chart per weapon of its armour piercing, its
// strength against soft targets and its strength against armour at each range. The full panel decides
// which weapons are listed and in what order, and fills the mini panel with the same list.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine
{
class Node;
namespace ui
{
class ImageView;
class Text;
class Widget;
} // namespace ui
} // namespace engine
namespace logic
{
class CombatInfo;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class CloseWeaponSpec;
class RangedWeaponSpec;
} // namespace staticmodel

namespace gameui
{

class MiniWeaponsView
{
public:
  MiniWeaponsView(engine::Node* root, logic::CombatInfo& combatInfo, state::EntityManager& entityManager);

  // One line per ranged weapon in the given order, then one for the close weapon unless it is none or
  // the default melee; the panel shows exactly when it has a line. A long name is shrunk to its line.
  void showWeapons(const std::vector<const staticmodel::RangedWeaponSpec*>& specs,
                   const staticmodel::CloseWeaponSpec* closeSpec);
  void setVisible(bool visible);
  void setPositionY(float y);

  bool isActive() const { return active_; }
  engine::ui::ImageView* panel() const { return panel_; }
  // The lines as shown: icon and name of each.
  const std::vector<std::pair<engine::ui::ImageView*, engine::ui::Text*>>& rows() const { return rows_; }

private:
  logic::CombatInfo& combatInfo_;
  state::EntityManager& entityManager_;
  engine::ui::ImageView* panel_ = nullptr;
  std::vector<std::pair<engine::ui::ImageView*, engine::ui::Text*>> rows_;
  bool active_ = false;
  float rowHeight_ = 0.0f;
  float topMargin_ = 0.0f;
  float iconOffset_ = 0.0f;
  float nameOffset_ = 0.0f;
  // The scale the names are drawn at when they fit.
  float nameScale_ = 1.0f;
  engine::ui::ImageView* triangle_ = nullptr;
};

class FullWeaponsView
{
public:
  // One line of the chart.
  struct WeaponRow
  {
    engine::ui::ImageView* icon = nullptr;
    engine::ui::Text* name = nullptr;
    engine::ui::ImageView* rangeIcon = nullptr;
    engine::ui::ImageView* strengthIcon = nullptr;
    engine::ui::ImageView* strengthVsSoftIcon = nullptr;
    engine::ui::ImageView* armourPiercingIcon = nullptr;
    engine::ui::ImageView* twinRangeIcon = nullptr;
    engine::ui::ImageView* twinStrengthIcon = nullptr;
    engine::ui::ImageView* twinArmourPiercingIcon = nullptr;
    engine::ui::Text* armourPiercingValue = nullptr;
    engine::ui::Text* twinArmourPiercingValue = nullptr;
    engine::ui::Text* strengthVsSoftValue = nullptr;
    std::vector<engine::ui::Text*> rangeValues;
    std::vector<engine::ui::Text*> strengthValues;
    engine::ui::ImageView* frame = nullptr;
    float width = 0.0f;
    uint32_t columnCount = 0;
    // Non-zero while the row sits beside another row.
    float horizontalShift = 0.0f;
    // Position in the weapon list; -1 for the close-combat row and spare rows.
    int32_t weaponIndex = -1;

    // Every widget of the row, the column texts included.
    std::vector<engine::ui::Widget*> widgets() const;
  };

  FullWeaponsView(engine::Node* root, logic::CombatInfo& combatInfo, state::EntityManager& entityManager,
                  MiniWeaponsView& mini);

  // Refreshes both panels for the entity; -1 hides the full panel only. A long name is shrunk to end
  // before the triangle, so that it fits whichever line of the chart it takes.
  void showEntity(uint32_t entity);
  void setVisible(bool visible);
  void setPositionY(float y);

  bool isActive() const { return active_; }
  engine::ui::ImageView* panel() const { return panel_; }
  const std::vector<std::unique_ptr<WeaponRow>>& rows() const { return rows_; }
  // The weapons in the order the mini panel lists them.
  const std::vector<const staticmodel::RangedWeaponSpec*>& shownWeapons() const { return shown_; }

private:
  WeaponRow& rowAt(std::size_t index);
  void ensureColumns(WeaponRow& row, std::size_t count);
  void fillWeaponRow(WeaponRow& row, const staticmodel::RangedWeaponSpec& spec,
                     const staticmodel::RangedWeaponSpec* twin);
  void placeRow(WeaponRow& row, std::size_t index, float height);
  static void moveRow(WeaponRow& row, float dx, float dy);

  MiniWeaponsView& mini_;
  logic::CombatInfo& combatInfo_;
  state::EntityManager& entityManager_;
  engine::ui::ImageView* panel_ = nullptr;
  std::vector<std::unique_ptr<WeaponRow>> rows_;
  bool active_ = false;
  float rowHeight_ = 0.0f;
  float margin_ = 0.0f;
  float iconOffset_ = 0.0f;
  float nameOffset_ = 0.0f;
  float rangeValueOffset_ = 0.0f;
  float strengthValueOffset_ = 0.0f;
  float rangeIconOffset_ = 0.0f;
  float strengthIconOffset_ = 0.0f;
  float armourPiercingIconOffset_ = 0.0f;
  float armourPiercingValueOffset_ = 0.0f;
  float miniWidth_ = 0.0f;
  float doubleMargin_ = 0.0f;
  // The scale the names are drawn at when they fit.
  float nameScale_ = 1.0f;
  engine::ui::ImageView* triangle_ = nullptr;
  std::vector<const staticmodel::RangedWeaponSpec*> shown_;
};

} // namespace gameui

#pragma once
// The selected unit's weapons as the overlay's row of buttons "weaponButton0", "weaponButton1", ...:
// the ranged weapons of the entities linked to it as children, its own ranged weapons, and its
// close-combat weapon. It remembers which one the player has chosen, names it in "weaponInfoLabel",
// and answers the battle screen's questions about the chosen weapon when it builds attack targets.
// With exactly one weapon the buttons hide and only the label shows.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace art
{
class Frames;
}
namespace components
{
class RangedWeaponComponent;
}
namespace engine
{
class Node;
namespace ui
{
class Button;
class ImageView;
class Text;
} // namespace ui
} // namespace engine
namespace logic
{
class CombatInfo;
}
namespace orders
{
class PossibleOrders;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class CloseWeaponSpec;
class Mod;
class RangedWeaponSpec;
} // namespace staticmodel
namespace wincontrollers
{
class TooltipCollection;
}

namespace gameui
{

class WeaponButtons
{
public:
  WeaponButtons(const staticmodel::Mod& mod, state::EntityManager& entities, engine::Node* root,
                logic::CombatInfo& combat, const art::Frames& frames,
                wincontrollers::TooltipCollection* tooltips);

  void setPossibleOrders(orders::PossibleOrders* possibleOrders) { possibleOrders_ = possibleOrders; }
  // The window's tool tips are going with their window: no tool tip is given to them any more.
  void forgetTooltips(const wincontrollers::TooltipCollection* going)
  {
    tooltips_ = tooltips_ == going ? nullptr : tooltips_;
  }
  // Lists the unit's weapons again and redraws the row; -1 lists nothing.
  void update(uint32_t entity);
  // Chooses a slot (clamped to the slots) of the listed unit and redraws.
  void selectSlot(int32_t index);
  // When the chosen ranged weapon is not among the weapons, the first slot that holds one of them is
  // chosen instead.
  void keepSelectionAmong(const std::set<const staticmodel::RangedWeaponSpec*>& weapons);
  int32_t firstCloseSlot() const;
  int32_t firstRangedSlot() const;
  int32_t findSlot(uint32_t entity, const staticmodel::RangedWeaponSpec* spec) const;

  // The chosen weapon; none while no unit is listed or the choice lies outside the slots.
  const staticmodel::RangedWeaponSpec* selectedRangedWeapon() const;
  const staticmodel::CloseWeaponSpec* selectedCloseWeapon() const;
  components::RangedWeaponComponent* selectedRangedComponent() const;
  // The weapon group of the chosen ranged weapon's entry in its firing entity; 0 when not found.
  int32_t selectedWeaponEntryG() const;
  // The entity that fires the chosen ranged weapon; -1 for none or the close weapon.
  int64_t selectedFiringEntity() const;

  // The chosen weapon's name into "weaponInfoLabel", whose strip stays hidden.
  void setInfo(const std::string& text);

  int32_t entity() const { return entity_; }
  int32_t selected() const { return selected_; }
  std::size_t slotCount() const { return rangedSlots_.size(); }
  const std::vector<engine::ui::Button*>& buttons() const { return buttons_; }

private:
  struct SlotLook
  {
    std::string image;
    std::string weaponName;
    std::string displayName;
    bool used = false;
  };
  bool selectionValid() const;
  void hideButtonsFrom(std::size_t first);
  void showSlotButton(std::size_t slot, const SlotLook& look);

  logic::CombatInfo& combat_;
  const art::Frames& frames_;
  int32_t entity_ = -1;
  int32_t selected_ = -1;
  std::vector<std::pair<int64_t, const staticmodel::RangedWeaponSpec*>> rangedSlots_;
  std::vector<const staticmodel::CloseWeaponSpec*> closeSlots_;
  const staticmodel::Mod& mod_;
  std::vector<engine::ui::Button*> buttons_;
  engine::ui::ImageView* infoBackground_ = nullptr;
  engine::ui::Text* infoLabel_ = nullptr;
  state::EntityManager& entities_;
  orders::PossibleOrders* possibleOrders_ = nullptr;
  wincontrollers::TooltipCollection* tooltips_;
};

} // namespace gameui

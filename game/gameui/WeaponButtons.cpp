/*
 * Turns the selected unit's weapons into numbered slots, draws them as the overlay's button row
 * and tells which weapon is chosen. update() rebuilds two parallel lists, rangedSlots_ and
 * closeSlots_, then shows a row of buttons for two or more weapons and hides the row for fewer.
 * selectSlot() changes the chosen index and runs update() again, so choosing and redrawing share
 * one path. The questions about the chosen weapon go through selectionValid() and answer from the
 * lists as the last update() left them. Until setPossibleOrders() has supplied the orders,
 * update() lists no weapon.
 */
#include "game/gameui/WeaponButtons.h"

#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Text.h"
#include "game/art/Frames.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/ComponentType.h"
#include "game/components/MobilityComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/core/log/Logger.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/orders/Order.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/UnitState.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/wincontrollers/TooltipCollection.h"

#include <algorithm>

#include <fmt/format.h>

namespace gameui
{

namespace
{

// The bit pattern of -1 as an unsigned entity number: update() casts it to int32_t, which makes
// entity_ -1, the value that selectSlot() and selectionValid() test for.
constexpr uint32_t kNoWeaponUnit = 0xFFFFFFFF;

// Some attack of the weapon reaches with an effect worth listing.
bool weaponHasRangedEffect(const staticmodel::RangedWeaponSpec& spec)
{
  // Effects at or below this count as none, so a weapon whose values are all 0 or 0.00005 gets no
  // slot. One larger value in any formation, against soft or armoured targets, is enough to list
  // it.
  constexpr float kSmallest = 0.0001f;
  for (const auto& [formation, attack] : spec.attacks())
  {
    (void)formation;
    const auto above = [](float value) { return value > kSmallest; };
    if (std::any_of(attack.byRange().begin(), attack.byRange().end(), above) ||
        std::any_of(attack.byRangeVsArmoured().begin(), attack.byRangeVsArmoured().end(), above))
    {
      return true;
    }
  }
  return false;
}

} // namespace

WeaponButtons::WeaponButtons(const staticmodel::Mod& mod, state::EntityManager& entities, engine::Node* root,
                             logic::CombatInfo& combat, const art::Frames& frames,
                             wincontrollers::TooltipCollection* tooltips)
    : combat_(combat), frames_(frames), mod_(mod), entities_(entities), tooltips_(tooltips)
{
  // The numbering must have no gap, because the first missing name ends the search: with buttons
  // 0, 1 and 3 in the window, only 0 and 1 are collected.
  for (int index = 0;; ++index)
  {
    engine::ui::Button* button = menuui::findNamedButton(root, "weaponButton" + std::to_string(index));
    if (button == nullptr)
    {
      break;
    }
    buttons_.push_back(button);
  }
  infoBackground_ = menuui::findNamedImageView(root, "weaponInfoBackground");
  infoLabel_ = menuui::findNamedText(root, "weaponInfoLabel");
}

void WeaponButtons::setInfo(const std::string& text)
{
  if (infoBackground_ == nullptr || infoLabel_ == nullptr)
  {
    return;
  }
  // The label keeps the chosen weapon's name, but its strip stays hidden: over the map's bottom left it
  // covered the player's units. The names show as the weapon buttons' tool tips, by the pointer.
  infoBackground_->assignVisibility(false);
  infoLabel_->assignVisibility(false);
  infoLabel_->replaceText(text);
}

// Hides the buttons from this index to the end of the row; 0 hides the whole row, and an index
// past the end does nothing.
void WeaponButtons::hideButtonsFrom(std::size_t first)
{
  for (std::size_t i = first; i < buttons_.size(); ++i)
  {
    buttons_[i]->assignVisibility(false);
  }
}

void WeaponButtons::update(uint32_t e)
{
  // The chosen slot survives a refresh of the same unit, which selectSlot() relies on; another
  // unit starts at slot 0.
  if (static_cast<int32_t>(e) != entity_)
  {
    entity_ = static_cast<int32_t>(e);
    selected_ = 0;
  }
  setInfo("");
  // Both lists are cleared and filled together, one entry in each per slot, since the same index
  // is used to read either of them.
  rangedSlots_.clear();
  closeSlots_.clear();
  // Only units of the side that possibleOrders_ belongs to list their weapons. The allegiance
  // component is tested before sideOf(), so the side is not asked of an entity without one. On
  // this way out the lists are already empty, so no weapon counts as chosen.
  if (e == kNoWeaponUnit || possibleOrders_ == nullptr ||
      entities_.getComponent(e, components::Allegiance) == nullptr ||
      logic::sideOf(entities_, e) != possibleOrders_->side())
  {
    hideButtonsFrom(0);
    return;
  }
  std::vector<SlotLook> looks;
  const auto* own =
      logic::componentOf<components::RangedWeaponComponent>(entities_, e, components::RangedWeapon);

  // The weapons of the linked children (guns and crews carried along) come first.
  std::vector<logic::EntityRangedWeapon> usable;
  combat_.collectUsableRangedWeapons(e, usable);
  for (const logic::EntityRangedWeapon& pair : usable)
  {
    // The unit's own component is left out here because its weapons are added below, where the
    // formation is checked too; otherwise they would be listed twice.
    if (pair.component == nullptr || pair.component == own)
    {
      continue;
    }
    for (const components::WeaponLink& link : pair.component->links)
    {
      if (link.spec != nullptr && weaponHasRangedEffect(*link.spec))
      {
        rangedSlots_.emplace_back(pair.entity, link.spec);
        closeSlots_.push_back(nullptr);
        looks.push_back({link.spec->buttonImage(), link.spec->name(), link.spec->displayName(), link.fired});
      }
    }
  }
  const auto* defence =
      logic::componentOf<components::NapoleonicDefenceComponent>(entities_, e, components::NapoleonicDefence);
  if (own != nullptr)
  {
    for (const components::WeaponLink& link : own->links)
    {
      if (link.spec == nullptr || !weaponHasRangedEffect(*link.spec))
      {
        continue;
      }
      // A unit with a defence formation lists only those of its own weapons that have an attack
      // for that formation. The weapons of linked entities above are not filtered this way.
      if (defence != nullptr &&
          link.spec->findAttackForFormation(static_cast<int32_t>(defence->formation)) == nullptr)
      {
        continue;
      }
      rangedSlots_.emplace_back(e, link.spec);
      closeSlots_.push_back(nullptr);
      looks.push_back({link.spec->buttonImage(), link.spec->name(), link.spec->displayName(), link.fired});
    }
  }
  const auto* mobility =
      logic::componentOf<components::MobilityComponent>(entities_, e, components::Mobility);
  // The close weapon is offered while the unit has not moved this turn. A unit without a mobility
  // component, or a mod that shows all weapons of a group, lifts that condition.
  if (mobility == nullptr || mobility->movedThisTurn == components::MovedThisTurn::No ||
      mod_.showAllWeaponsInGroup())
  {
    const auto* close =
        logic::componentOf<components::CloseWeaponComponent>(entities_, e, components::CloseWeapon);
    // The unit must also be able to carry out a charge or melee order. The behaviour tree
    // component is tested first, so the tree is only questioned when there is one.
    const bool fights = entities_.getComponent(e, components::BehaviourTree) != nullptr &&
                        (orders::treeHandlesOrder(entities_, e, orders::Charge) ||
                         orders::treeHandlesOrder(entities_, e, orders::Melee));
    if (fights && close != nullptr && close->spec != nullptr &&
        (defence == nullptr || close->spec->isAvailableInFormation(static_cast<int32_t>(defence->formation))))
    {
      // The empty ranged entry keeps the two lists the same length. Its -1 makes
      // selectedFiringEntity() report no firing entity when the close weapon is chosen.
      rangedSlots_.emplace_back(-1, nullptr);
      closeSlots_.push_back(close->spec);
      looks.push_back({close->spec->buttonImage(), close->spec->name(), close->spec->displayName(), false});
    }
  }

  // Two guns and a close weapon fill slots 0 to 2, and the buttons from 3 on are hidden. With a
  // single weapon the row is hidden but slot 0 stays in the lists, so the selected...() methods
  // still return that weapon.
  if (looks.size() >= 2)
  {
    for (std::size_t i = 0; i < looks.size(); ++i)
    {
      showSlotButton(i, looks[i]);
    }
    hideButtonsFrom(looks.size());
    return;
  }
  if (looks.size() == 1 && infoBackground_ != nullptr && infoLabel_ != nullptr)
  {
    setInfo(looks.front().displayName);
  }
  hideButtonsFrom(0);
}

void WeaponButtons::showSlotButton(std::size_t slot, const SlotLook& look)
{
  // A unit can have more slots than the window has buttons; the surplus slots stay in the lists
  // and can still be chosen through selectSlot().
  if (slot >= buttons_.size())
  {
    return;
  }
  engine::ui::Button* button = buttons_[slot];
  button->assignVisibility(true);
  button->assignEnabled(true);
  const bool chosen = static_cast<int32_t>(slot) == selected_;
  // An image called "rifle" gives "weapon-rifle.png", or "weapon-rifle-selected.png" for the
  // chosen slot, inside the mod's overlay button texture.
  const std::string frame =
      fmt::format("{}/weapon-{}{}.png", mod_.overlayButtonsTexture(), look.image, chosen ? "-selected" : "");
  // Without its image the button skips the used mark and the info label, but it still gets its
  // tool tip below.
  if (!menuui::trySetButtonImages(button, frame, false))
  {
    logger_log(LOG_LEVEL_WARNING, "Missing weapon button image: '%s' (weapon '%s')", frame.c_str(),
               look.weaponName.c_str());
  }
  else
  {
    // The used mark is looked up by name on the button, so later redraws show or hide the one
    // sprite instead of attaching another each time. It is created the first time it is needed.
    engine::Node* overlay = button->findChildByName("weaponOverlay");
    const staticmodel::Era era = mod_.era();
    if (look.used && (era == staticmodel::Era::Space || era == staticmodel::Era::Modern))
    {
      if (overlay != nullptr)
      {
        overlay->assignVisibility(true);
      }
      else if (engine::Sprite* sprite = frames_.createSprite(
                   fmt::format("{}/weapon-used-overlay.png", mod_.overlayButtonsTexture())))
      {
        sprite->assignName("weaponOverlay");
        sprite->assignPositionXY(0.0f, 0.0f);
        sprite->assignAnchor(engine::Vector2F(0.0f, 0.0f));
        sprite->assignScaleXY(button->readScaleX(), button->readScaleY());
        button->attachChild(sprite);
      }
    }
    else if (overlay != nullptr)
    {
      overlay->assignVisibility(false);
    }
    if (chosen)
    {
      setInfo(look.displayName);
    }
  }
  // Null when none were passed in or after forgetTooltips() has dropped them.
  if (tooltips_ == nullptr)
  {
    return;
  }
  if (slot == 1 && mod_.usesActionPoints())
  {
    const auto* links = logic::componentOf<components::ChildLinksComponent>(
        entities_, static_cast<uint32_t>(entity_), components::ChildLinks);
    tooltips_->addTooltip(button,
                          links != nullptr && links->leader != kNoWeaponUnit ? "Melee (3AP)" : "Melee (2AP)");
    return;
  }
  // The pointer resting on a weapon's button names the weapon beside it.
  tooltips_->addTooltip(button, look.displayName);
}

void WeaponButtons::selectSlot(int32_t index)
{
  if (entity_ == -1)
  {
    return;
  }
  const int32_t count = static_cast<int32_t>(rangedSlots_.size());
  // With three slots, index 5 becomes 2 and -1 becomes 0. With no slots the result is 0, which
  // selectionValid() rejects because the list is empty.
  selected_ = std::max(0, std::min(index, count - 1));
  update(static_cast<uint32_t>(entity_));
}

void WeaponButtons::keepSelectionAmong(const std::set<const staticmodel::RangedWeaponSpec*>& weapons)
{
  if (!selectionValid())
  {
    return;
  }
  const staticmodel::RangedWeaponSpec* current = rangedSlots_[static_cast<std::size_t>(selected_)].second;
  // A null spec means the close weapon is chosen, and that choice is kept whatever the set holds.
  if (current == nullptr || weapons.contains(current))
  {
    return;
  }
  for (std::size_t i = 0; i < rangedSlots_.size(); ++i)
  {
    if (static_cast<int32_t>(i) != selected_ && rangedSlots_[i].second != nullptr &&
        weapons.contains(rangedSlots_[i].second))
    {
      // selectSlot() runs update(), which clears and refills the list being walked here, so the
      // loop must end straight after it.
      selectSlot(static_cast<int32_t>(i));
      return;
    }
  }
}

// update() adds the close weapon last and at most once, so this is the last slot, or -1 when the
// unit has none listed.
int32_t WeaponButtons::firstCloseSlot() const
{
  for (std::size_t i = 0; i < closeSlots_.size(); ++i)
  {
    if (closeSlots_[i] != nullptr)
    {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t WeaponButtons::firstRangedSlot() const
{
  for (std::size_t i = 0; i < rangedSlots_.size(); ++i)
  {
    if (rangedSlots_[i].second != nullptr)
    {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

int32_t WeaponButtons::findSlot(uint32_t entity, const staticmodel::RangedWeaponSpec* spec) const
{
  for (std::size_t i = 0; i < rangedSlots_.size(); ++i)
  {
    // Entity and spec must both match, since two linked guns may share one spec. Entities are
    // compared as 64-bit values, so no entity number can equal the -1 of the close slot.
    if (rangedSlots_[i].first == static_cast<int64_t>(entity) && rangedSlots_[i].second == spec)
    {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

bool WeaponButtons::selectionValid() const
{
  // The upper bound matters because update() keeps selected_ for the same unit even when its list
  // has become shorter, for example when the close weapon drops out after a move.
  return entity_ != -1 && selected_ >= 0 && static_cast<std::size_t>(selected_) < rangedSlots_.size();
}

const staticmodel::RangedWeaponSpec* WeaponButtons::selectedRangedWeapon() const
{
  return selectionValid() ? rangedSlots_[static_cast<std::size_t>(selected_)].second : nullptr;
}

const staticmodel::CloseWeaponSpec* WeaponButtons::selectedCloseWeapon() const
{
  return selectionValid() ? closeSlots_[static_cast<std::size_t>(selected_)] : nullptr;
}

int64_t WeaponButtons::selectedFiringEntity() const
{
  return selectionValid() ? rangedSlots_[static_cast<std::size_t>(selected_)].first : -1;
}

components::RangedWeaponComponent* WeaponButtons::selectedRangedComponent() const
{
  const int64_t firing = selectedFiringEntity();
  // Negative covers both no valid choice and the close weapon.
  if (firing < 0)
  {
    return nullptr;
  }
  return logic::componentOf<components::RangedWeaponComponent>(entities_, static_cast<uint32_t>(firing),
                                                               components::RangedWeapon);
}

int32_t WeaponButtons::selectedWeaponEntryG() const
{
  const components::RangedWeaponComponent* component = selectedRangedComponent();
  const staticmodel::RangedWeaponSpec* spec = selectedRangedWeapon();
  if (component == nullptr || spec == nullptr)
  {
    return 0;
  }
  // The entry is found by its spec, so if two entries of the component share one spec, the group
  // of the first is returned.
  for (const components::WeaponLink& link : component->links)
  {
    if (link.spec == spec)
    {
      return link.group;
    }
  }
  return 0;
}

} // namespace gameui

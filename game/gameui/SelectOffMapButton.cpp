/*
 * Keeps one overlay button in step with the support units that wait off the map. Every change of
 * world, orders or button ends in a refresh, which walks the selectable entities, takes the first
 * available one and dresses the button for its kind of support. Two tests share the work: ready()
 * asks whether the listing side is the phasing side, and isAvailable() judges a single entity
 * without looking at whose turn it is. The world and the possible orders must both be set before a
 * unit can be found; until then the button stays hidden.
 */
#include "game/gameui/SelectOffMapButton.h"

#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "game/components/ComponentType.h"
#include "game/components/MobilityComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gamerules/MovementAbility.h"
#include "game/gameui/PulseValue.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/UnitState.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/World.h"
#include "game/wincontrollers/TooltipCollection.h"

#include <cmath>
#include <string>
#include <vector>

namespace gameui
{

namespace
{

// Passed to refresh() to exclude nobody; a real unit's id is passed to leave that unit out of the
// search.
constexpr uint32_t kNoOffMapUnit = 0xFFFFFFFF;

} // namespace

SelectOffMapButton::SelectOffMapButton(state::EntityManager& entities, scripting::CommandManager& commands,
                                       logic::EntityInfo& entityInfo, logic::CombatInfo& combat,
                                       scripting::EventManager& events, const staticmodel::Mod& mod,
                                       const PulseValue& pulse)
    : mod_(mod), entities_(entities), entityInfo_(entityInfo), combat_(combat), pulse_(pulse), events_(events)
{
  (void)commands;
  // The handler captures this, so the destructor has to unsubscribe before the object goes. It can
  // also run before attach() or after detach(), hence the null test on the button.
  events_.subscribeUU(scripting::events::EntitySpawned, this,
                      [this](uint32_t, uint32_t)
                      {
                        // A visible button already stands for a ready unit, so a spawn only
                        // matters while it is hidden.
                        if (button_ != nullptr && !button_->readVisibility())
                        {
                          refresh(kNoOffMapUnit);
                        }
                      });
}

SelectOffMapButton::~SelectOffMapButton()
{
  events_.unsubscribe(scripting::events::EntitySpawned, this);
}

void SelectOffMapButton::attach(engine::ui::Button* button, engine::Sprite* highlight,
                                wincontrollers::TooltipCollection* tooltips)
{
  button_ = button;
  highlight_ = highlight;
  tooltips_ = tooltips;
  if (highlight_ != nullptr)
  {
    // The highlight starts dark because refresh() returns early without a button and would then
    // leave it as it was. With a button, the refresh below lights it again if a unit is ready and
    // the highlight is enabled.
    highlight_->assignVisibility(false);
  }
  refresh(kNoOffMapUnit);
}

void SelectOffMapButton::setWorld(const staticmodel::World* world)
{
  world_ = world;
  refresh(kNoOffMapUnit);
}

void SelectOffMapButton::setPossibleOrders(orders::PossibleOrders* possibleOrders)
{
  possibleOrders_ = possibleOrders;
  refresh(kNoOffMapUnit);
}

// After this the spawn handler and refresh() do nothing, since both stop at a null button. The
// tool tips are not dropped here but through forgetTooltips().
void SelectOffMapButton::detach()
{
  world_ = nullptr;
  possibleOrders_ = nullptr;
  button_ = nullptr;
  highlight_ = nullptr;
}

bool SelectOffMapButton::ready() const
{
  if (world_ == nullptr || possibleOrders_ == nullptr)
  {
    return false;
  }
  // The listing side can differ from the phasing side; nothing is offered then, even if its units
  // could otherwise act.
  const components::TurnCounterComponent* counter = orders::findTurnCounter(entities_);
  return counter != nullptr && counter->phasingSide == possibleOrders_->side();
}

bool SelectOffMapButton::isAvailable(uint32_t entity) const
{
  (void)entityInfo_;
  if (possibleOrders_ == nullptr || world_ == nullptr)
  {
    return false;
  }
  // Both components are demanded first because the position is dereferenced further down without a
  // null test.
  const uint64_t needed =
      components::componentBit(components::Position) | components::componentBit(components::Allegiance);
  if (!entities_.hasAllComponents(entity, needed) ||
      logic::sideOf(entities_, entity) != possibleOrders_->side())
  {
    return false;
  }
  const auto* mobility =
      logic::componentOf<components::MobilityComponent>(entities_, entity, components::Mobility);
  // A unit that can still move is no waiting support, even if it stands off the map. A missing
  // mobility component counts as unable to move.
  if (mobility != nullptr && mobility->speed > 0.0f)
  {
    return false;
  }
  const auto* position =
      logic::componentOf<components::PositionComponent>(entities_, entity, components::Position);
  // Off the map means that no hex of the world lies at the unit's position.
  if (world_->hexAtPosition(position->position) != nullptr)
  {
    return false;
  }
  const components::TurnCounterComponent* counter = orders::findTurnCounter(entities_);
  if (counter != nullptr && counter->actingEntities.contains(entity))
  {
    return false;
  }
  return !combat_.hasRangedAttackedThisPlayerTurn(entity);
}

void SelectOffMapButton::refresh(uint32_t excluded)
{
  if (button_ == nullptr)
  {
    return;
  }
  // The id is held in 64 bits so that -1 stays distinct from every 32-bit entity id.
  int64_t found = -1;
  if (ready())
  {
    for (const auto& [id, component] : entities_.componentMap(components::Selectable))
    {
      (void)component;
      // The first match in the map's order decides the picture and text. With 3 and 8 available,
      // the button is dressed for 3; refresh(3) dresses it for 8.
      if (id != excluded && isAvailable(id))
      {
        found = id;
        break;
      }
    }
  }
  if (found >= 0)
  {
    const uint32_t unit = static_cast<uint32_t>(found);
    // Artillery is the default, kept when the unit has no air bomb weapon and its movement ability
    // is not of the Sea type. The air test comes first, so it wins over Sea.
    const char* suffix = "/button-off-map-artillery.png";
    const char* text = "Artillery strike";
    if (combat_.hasAirBombWeapon(unit))
    {
      std::vector<logic::EntityRangedWeapon> weapons;
      combat_.collectUsableRangedWeapons(unit, weapons);
      bool spawning = false;
      for (const logic::EntityRangedWeapon& pair : weapons)
      {
        // A null component yields an empty list, so the loop is skipped. The conditional makes a
        // temporary vector, which the range-for keeps alive until the loop ends.
        for (const components::WeaponLink& link :
             pair.component != nullptr ? pair.component->links : std::vector<components::WeaponLink>{})
        {
          // One spawning weapon among the usable ones is enough to show paratroopers instead of an
          // airstrike.
          spawning = spawning || (link.spec != nullptr && link.spec->isSpawning());
        }
      }
      suffix = spawning ? "/button-para.png" : "/button-airstrike.png";
      text = spawning ? "Paratroopers" : "Airstrike";
    }
    else if (const auto* mobility =
                 logic::componentOf<components::MobilityComponent>(entities_, unit, components::Mobility);
             mobility != nullptr && mobility->movementAbility != nullptr &&
             mobility->movementAbility->abilityType() == gamerules::MovementAbilityType::Sea)
    {
      suffix = "/button-off-map-ship.png";
      text = "Naval bombardment";
    }
    if (tooltips_ != nullptr)
    {
      tooltips_->addTooltip(button_, text);
    }
    menuui::setButtonImages(button_, mod_.overlayButtonsTexture() + suffix, false);
  }
  button_->assignVisibility(found >= 0);
  if (highlight_ != nullptr)
  {
    // Both conditions are needed: a highlight that is enabled stays dark while there is no unit to
    // select.
    highlight_->assignVisibility(found >= 0 && highlightEnabled_);
  }
}

int64_t SelectOffMapButton::nextOffMapEntity(int64_t current) const
{
  if (!ready())
  {
    return -1;
  }
  // A current unit that has just fired or begun to act is no longer available, so the walk
  // restarts as if nothing were selected. The range test comes first, so the cast to 32 bits loses
  // nothing.
  if (current < 0 || current > 0xFFFFFFFE || !isAvailable(static_cast<uint32_t>(current)))
  {
    current = -1;
  }
  int64_t first = -1;
  // With no current unit the walk returns no id early and falls through to the first available
  // one. For available units 3, 7 and 9: current 7 gives 9, current 9 finds nothing behind it and
  // wraps to 3, and -1 gives 3. If 7 is the only one, it is returned again.
  bool passed = current == -1;
  for (const auto& [id, component] : entities_.componentMap(components::Selectable))
  {
    (void)component;
    if (!isAvailable(id))
    {
      continue;
    }
    if (first < 0)
    {
      first = id;
    }
    if (passed && static_cast<int64_t>(id) != current)
    {
      if (current != -1)
      {
        return id;
      }
    }
    if (static_cast<int64_t>(id) == current)
    {
      passed = true;
    }
  }
  return first;
}

void SelectOffMapButton::setHighlightEnabled(bool on)
{
  // The flag is stored even without a highlight, so that a later refresh() can apply it.
  highlightEnabled_ = on;
  if (highlight_ != nullptr)
  {
    highlight_->assignVisibility(on);
  }
}

void SelectOffMapButton::pulse()
{
  if (highlight_ != nullptr)
  {
    // The value is expected within 0 to 1 so that the result fits a byte; 0.5 gives 127.5, rounded
    // to 128 in the default rounding mode.
    highlight_->assignOpacity(static_cast<std::uint8_t>(std::nearbyint(pulse_.value * 255.0f)));
  }
}

} // namespace gameui

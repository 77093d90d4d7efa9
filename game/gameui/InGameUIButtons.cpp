// The battle screen's buttons: the order, weapon, cargo and information buttons of the overlay, their
// commands, and how they follow the lister, the selection and the frame.

#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "game/art/Frames.h"
#include "game/components/ComponentType.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/Config.h"
#include "game/gameui/CargoButtons.h"
#include "game/gameui/InGameUI.h"
#include "game/gameui/LeaderButtons.h"
#include "game/gameui/SelectOffMapButton.h"
#include "game/gameui/SelectedUnitPanel.h"
#include "game/gameui/TextFit.h"
#include "game/gameui/UnitOrderButtons.h"
#include "game/gameui/WeaponButtons.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/mapview/HexHighlight.h"
#include "game/menuui/ControlLookup.h"
#include "game/orders/ForceMarchRollOrder.h"
#include "game/orders/PlayerManager.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/orders/UnitState.h"
#include "game/scripting/CommandManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/World.h"

#include <set>
#include <vector>

namespace gameui
{

namespace
{

// Tells the buttons that no unit is selected. Cast to int32_t it is -1, the value buttonsCleared
// gives to the leader and transport buttons.
constexpr uint32_t kNoButtonUnit = 0xFFFFFFFF;
// Points kept free between a caption and its button's sides.
constexpr float kCaptionInset = 4.0f;

// A caption wider than its button is shrunk, in proportion, to the button's width less an inset on each
// side, and centred across it; a caption that fits keeps its size and place. Captions are the texts
// laid directly on a button.
void fitCaptionsToButtons(engine::Node* root)
{
  // The tree is walked with a stack of its own instead of recursion. The order of visits does not
  // matter, because a caption is measured against its direct parent alone. The root must not be
  // null, since it is dereferenced at once.
  std::vector<engine::Node*> pending{root};
  while (!pending.empty())
  {
    engine::Node* node = pending.back();
    pending.pop_back();
    const auto* button = dynamic_cast<const engine::ui::Button*>(node);
    for (engine::Node* child : node->readChildren())
    {
      // Every child goes on the stack, whether or not it is a caption, so buttons nested deeper in
      // the window are reached too.
      pending.push_back(child);
      auto* caption = dynamic_cast<engine::ui::Text*>(child);
      if (button == nullptr || caption == nullptr)
      {
        continue;
      }
      // With an inset of 4 on each side, a button 100 wide leaves 92 for its caption. When nothing
      // was shrunk, the caption's position is left as the layout set it.
      if (!shrinkTextToWidth(*caption, button->readContentExtent().width - 2.0f * kCaptionInset))
      {
        continue;
      }
      // The width is read after the shrinking, so the new scale counts. The anchor decides which
      // point of the text the position names: for a caption now 92 wide on a button of 100, an
      // anchor of 0 gives 50 - 46 = 4, an anchor of 0.5 gives 50 and an anchor of 1 gives 96. In
      // each case the text spans 4 to 96.
      const float scaledWidth = caption->readContentExtent().width * caption->readScaleX();
      caption->assignPositionX(button->readContentExtent().width / 2.0f +
                               (caption->readAnchor().x - 0.5f) * scaledWidth);
    }
  }
}

// An entry may carry no order. Callers compare this type first and touch entry.order only after it
// has matched, which spares them a null test of their own.
int32_t entryType(const orders::PossibleOrder& entry)
{
  return entry.order != nullptr ? entry.order->type() : -1;
}

} // namespace

// Takes ownership and destroys any earlier button. Hand it in before the window is laid out:
// attachButtons feeds it the lister, and layOutCombatAnalysis builds the full analysis only when
// it is present.
void InGameUI::assignEndTurnButton(std::unique_ptr<EndTurnButton> button)
{
  endTurnButton_ = std::move(button);
}

// Makes the three controls that outlive a single window; layOutButtons later attaches them to that
// window's buttons, and must not run before this.
void InGameUI::prepareButtons()
{
  Screen& s = *screen_;
  formationButton_ = std::make_unique<FormationButton>(s.entities, s.commands, s.entityInfo, s.mod);
  selectedUnitInfo_ = std::make_unique<SelectedUnitInfo>(s.commands, s.windows, s.entities);
  offMapButton_ = std::make_unique<SelectOffMapButton>(s.entities, s.commands, s.entityInfo, s.combatInfo,
                                                       s.events, s.mod, pulse_);
  scripting::CommandManager& commands = s.commands;
  // The commands capture this and look up their views when they run, not now. They can therefore
  // be registered before any window is laid out, and the handlers test for the screen, the lister
  // and the view they need.
  commands.registerCommand(
      "forceMarch", [this] { forceMarch(); }, "", this);
  commands.registerCommandU(
      "joinUnit", [this](uint32_t index) { joinUnit(index); }, "", this);
  commands.registerCommand(
      "rallyUnit", [this] { rallyUnit(); }, "", this);
  commands.registerCommand(
      "selectOffMapEntity", [this] { selectOffMapEntity(); }, "", this);
  commands.registerCommandU(
      "selectWeapon", [this](uint32_t index) { selectWeapon(index); }, "", this);
  commands.registerCommand(
      "mergeLeader", [this] { mergeLeader(); }, "", this);
  commands.registerCommand(
      "selectLeader", [this] { selectLeader(); }, "", this);
  commands.registerCommand(
      "loadIntoTransport", [this] { loadIntoTransport(); }, "", this);
  // The panel exists only between layOutButtons and detachButtons; outside that span the command
  // does nothing.
  commands.registerCommandU(
      "unitTab",
      [this](uint32_t index)
      {
        if (selectedUnitPanel_)
        {
          selectedUnitPanel_->selectTab(index);
        }
      },
      "", this);
}

// Undoes only the long-lived part of prepareButtons. The views made for each window are dropped in
// detachButtons.
void InGameUI::releaseButtons()
{
  formationButton_.reset();
  selectedUnitInfo_.reset();
  offMapButton_.reset();
}

void InGameUI::layOutButtons(engine::Node* root, wincontrollers::TooltipCollection* tooltips)
{
  Screen& s = *screen_;
  fitCaptionsToButtons(root);
  formationButton_->attach(menuui::findNamedButton(root, "formationButton"));
  // A window may lack the highlight. It is then not scaled, and the null pointer is passed on to
  // attach.
  engine::Sprite* offMapHighlight = menuui::findNamedSprite(root, "selectOffMapButtonHighlight");
  if (offMapHighlight != nullptr)
  {
    s.interfaceFrames.multiplyScale(*offMapHighlight);
  }
  offMapButton_->attach(menuui::findNamedButton(root, "selectOffMapButton"), offMapHighlight, tooltips);
  selectedUnitInfo_->attach(menuui::findNamedButton(root, "selectedUnitInfoButton"));

  engine::ui::Button* objectives = menuui::findNamedButton(root, "objectivesButton");
  engine::Sprite* objectivesHighlight = menuui::findNamedSprite(root, "objectivesHighlight");
  // Dropped before the test, so a window that lacks either control does not leave a button bound
  // to the controls of the window before it.
  objectivesButton_.reset();
  if (objectives != nullptr && objectivesHighlight != nullptr)
  {
    objectivesButton_ =
        std::make_unique<ObjectivesButton>(*objectives, *objectivesHighlight, pulse_, s.commands, s.windows);
  }

  // Each layout binds new views to the open window's controls, which may be another window's than the
  // last layout's.
  weaponButtons_ =
      std::make_unique<WeaponButtons>(s.mod, s.entities, root, s.combatInfo, s.interfaceFrames, tooltips);
  leaderButtons_ = std::make_unique<LeaderButtons>(s.mod, s.entities, root, s.positions, s.entityInfo);
  cargoButtons_ = std::make_unique<CargoButtons>(s.mod, s.entities, root, s.interfaceFrames, s.commands,
                                                 s.positions, *this);
  loadIntoTransportButton_ = std::make_unique<LoadIntoTransportButton>(s.entities, root);
  joinButtons_ = std::make_unique<JoinButtons>(s.mod, s.entities, root, s.positions, tooltips);
  // No unit has been offered to these buttons yet, so they start hidden until a selection updates
  // them.
  joinButtons_->hideAll();
  selectedUnitPanel_ = std::make_unique<SelectedUnitPanel>(s.entities, root, s.positions, *this);
  rallyButton_ =
      std::make_unique<RallyButton>(s.mod, s.entities, root, s.positions, world_, hexHighlight_.get());
  forceMarchButton_ = std::make_unique<ForceMarchButton>(s.mod, s.entities, root);
  // This has to follow the making of the views, because attachButtons feeds only those that exist.
  // The rally and force march buttons are then put in their state for no selection, the rally
  // button already knowing its lister.
  attachButtons();
  rallyButton_->update(kNoButtonUnit);
  forceMarchButton_->update(kNoButtonUnit);
}

// Hands the current lister and world to the views, and may be repeated whenever either changes; a
// null lister is passed on as it is. The views of a window are optional and tested one by one,
// while the first three are used untested, so prepareButtons must have run once screen_ is set.
void InGameUI::attachButtons()
{
  if (!screen_)
  {
    return;
  }
  formationButton_->setPossibleOrders(possibleOrders_);
  selectedUnitInfo_->setPossibleOrders(possibleOrders_);
  offMapButton_->setWorld(world_);
  offMapButton_->setPossibleOrders(possibleOrders_);
  if (endTurnButton_)
  {
    endTurnButton_->setPossibleOrders(possibleOrders_);
    const components::TurnCounterComponent* counter = orders::findTurnCounter(screen_->entities);
    // The button shows only while the lister's side is the phasing one: with side 1 phasing, a
    // lister for side 0 hides it, and so does having no lister. Without a turn counter its
    // visibility is left alone.
    if (counter != nullptr)
    {
      endTurnButton_->setVisible(possibleOrders_ != nullptr &&
                                 counter->phasingSide == possibleOrders_->side());
    }
  }
  if (weaponButtons_)
  {
    weaponButtons_->setPossibleOrders(possibleOrders_);
  }
  if (leaderButtons_)
  {
    leaderButtons_->setPossibleOrders(possibleOrders_);
  }
  if (cargoButtons_)
  {
    cargoButtons_->setPossibleOrders(possibleOrders_);
    cargoButtons_->setWorld(world_);
  }
  if (loadIntoTransportButton_)
  {
    loadIntoTransportButton_->setPossibleOrders(possibleOrders_);
  }
  if (joinButtons_)
  {
    joinButtons_->setPossibleOrders(possibleOrders_);
  }
  if (rallyButton_)
  {
    rallyButton_->setPossibleOrders(possibleOrders_);
  }
  if (selectedUnitPanel_)
  {
    selectedUnitPanel_->setPossibleOrders(possibleOrders_);
  }
}

// These three are the views that layOutButtons gave the tooltip collection to. A further view that
// keeps tooltips has to be added here as well.
void InGameUI::forgetOverlayTooltips(const wincontrollers::TooltipCollection* going)
{
  if (weaponButtons_)
  {
    weaponButtons_->forgetTooltips(going);
  }
  if (joinButtons_)
  {
    joinButtons_->forgetTooltips(going);
  }
  if (offMapButton_)
  {
    offMapButton_->forgetTooltips(going);
  }
}

// The three controls from prepareButtons are only detached, so that the next window can use them
// again. The others were built over this window's controls and are destroyed. Both halves test or
// reset pointers, so a second call does no harm.
void InGameUI::detachButtons()
{
  if (formationButton_)
  {
    formationButton_->setPossibleOrders(nullptr);
    formationButton_->detach();
  }
  if (offMapButton_)
  {
    offMapButton_->detach();
  }
  if (selectedUnitInfo_)
  {
    selectedUnitInfo_->detach();
  }
  endTurnButton_.reset();
  objectivesButton_.reset();
  weaponButtons_.reset();
  leaderButtons_.reset();
  cargoButtons_.reset();
  loadIntoTransportButton_.reset();
  joinButtons_.reset();
  selectedUnitPanel_.reset();
  rallyButton_.reset();
  forceMarchButton_.reset();
}

void InGameUI::pulseButtons()
{
  if (endTurnButton_)
  {
    endTurnButton_->pulse();
  }
  if (offMapButton_)
  {
    offMapButton_->pulse();
  }
  if (objectivesButton_)
  {
    objectivesButton_->pulse();
  }
}

// False without a screen or a turn counter, so play counts as begun when the phase cannot be read.
bool InGameUI::settingUp() const
{
  const components::TurnCounterComponent* counter =
      screen_ ? orders::findTurnCounter(screen_->entities) : nullptr;
  return counter != nullptr && counter->deploymentPhase == 1;
}

void InGameUI::buttonsBeforeSelection(uint32_t id)
{
  // Setting up admits no attacks, joins or leader orders: their buttons and the weapon's caption stay
  // hidden until play begins.
  const uint32_t offered = settingUp() ? kNoButtonUnit : id;
  if (weaponButtons_)
  {
    weaponButtons_->update(offered);
  }
  if (leaderButtons_)
  {
    // During setting up 0xFFFFFFFF turns into -1 here, the same value that buttonsCleared passes.
    leaderButtons_->update(static_cast<int32_t>(offered));
  }
}

// Updates the remaining views for the unit and then picks a fitting weapon from the orders listed
// for it. The lister must be present and already filled for this unit, since its orders are read
// without a null test.
void InGameUI::buttonsAfterSelection(uint32_t id, bool keepWeapon)
{
  Screen& s = *screen_;
  if (cargoButtons_)
  {
    cargoButtons_->update(id);
  }
  if (loadIntoTransportButton_)
  {
    loadIntoTransportButton_->update(static_cast<int32_t>(id));
  }
  const bool settingUpNow = settingUp();
  if (joinButtons_)
  {
    // Only the join buttons are withheld while setting up; the cargo, transport, rally and force
    // march buttons still get the unit's id.
    joinButtons_->update(settingUpNow ? kNoButtonUnit : id);
  }
  if (rallyButton_)
  {
    rallyButton_->update(id);
  }
  if (forceMarchButton_)
  {
    forceMarchButton_->update(id);
  }
  // From here on the weapon may be changed, so the method stops when the caller wants the present
  // one kept or when the weapon buttons were given no unit during setting up.
  if (!weaponButtons_ || keepWeapon || settingUpNow)
  {
    return;
  }
  bool closeCombat = false;
  bool ranged = false;
  std::set<const staticmodel::RangedWeaponSpec*> aimed;
  // One pass gathers what the weapon choice needs: whether close combat is possible, whether
  // shooting is, and which weapons have a target. An attack on a hex counts as shooting but adds
  // no weapon to the set.
  for (const auto& entry : possibleOrders_->orders())
  {
    if (entry == nullptr)
    {
      continue;
    }
    const int32_t type = entryType(*entry);
    closeCombat = closeCombat || type == orders::Charge || type == orders::Melee;
    ranged = ranged || type == orders::RangedAttack || type == orders::AttackHex;
    if (type == orders::RangedAttack)
    {
      // The cast relies on the type just tested. Weapons are told apart by the address of their
      // spec, so two orders with the same gun add it once.
      aimed.insert(&static_cast<const orders::RangedAttackOrder&>(*entry->order).weaponSpec());
    }
  }
  // A slot is picked only when the orders are of one kind. When the unit can both shoot and fight
  // hand to hand, neither branch runs and the player's choice stands.
  if (closeCombat && !ranged)
  {
    const staticmodel::Era era = s.mod.era();
    bool onlyFriendsAround = false;
    if (era == staticmodel::Era::Ancient || era == staticmodel::Era::Medieval ||
        era == staticmodel::Era::Renaissance)
    {
      // In the eras of blocks of foot, a unit with no enemy beside it keeps its chosen weapon.
      onlyFriendsAround = true;
      // A unit with no hex has no neighbours to look at, so the flag stays true and its weapon is
      // kept.
      const staticmodel::Hex* hex = s.positions.hexOfEntity(id);
      for (int32_t direction = 0; hex != nullptr && direction < 6; ++direction)
      {
        // At the edge of the map a direction may have no neighbour. Its list of units then stays
        // empty and does not affect the result.
        const staticmodel::Hex* next = hex->getNeighbour(direction);
        std::vector<uint32_t> units;
        if (next != nullptr)
        {
          s.positions.entitiesInHex(next->getIndex(),
                                    components::componentBit(components::Allegiance) |
                                        components::componentBit(components::MoralePoints),
                                    units);
        }
        for (const uint32_t unit : units)
        {
          // One unit of another side in any of the six hexes makes the flag false, and the &&
          // keeps it false. Empty hexes leave it true, so a unit standing alone counts as having
          // only friends around.
          onlyFriendsAround = onlyFriendsAround && logic::sideOf(s.entities, unit) == s.players.localSide();
        }
      }
    }
    // A close weapon already chosen is not replaced by the first one, and a negative slot means
    // that there is none to choose.
    if (!onlyFriendsAround && weaponButtons_->selectedCloseWeapon() == nullptr &&
        weaponButtons_->firstCloseSlot() >= 0)
    {
      weaponButtons_->selectSlot(weaponButtons_->firstCloseSlot());
    }
  }
  else if (ranged && !closeCombat && weaponButtons_->selectedRangedWeapon() == nullptr &&
           weaponButtons_->firstRangedSlot() >= 0)
  {
    weaponButtons_->selectSlot(weaponButtons_->firstRangedSlot());
  }
  // A chosen gun that has no target gives way to one that has.
  if (!aimed.empty())
  {
    // This comes after the slot was picked, because the first ranged slot may itself hold a gun
    // without a target. The set is tested for being empty first, so a unit with nothing to shoot
    // at keeps its selection.
    weaponButtons_->keepSelectionAmong(aimed);
  }
}

// Unlike buttonsCleared, this gives the off-map button no unit to keep.
void InGameUI::buttonsSelectionShown(uint32_t id)
{
  formationButton_->update(id);
  selectedUnitInfo_->setSelectedEntity(id);
  if (selectedUnitPanel_)
  {
    selectedUnitPanel_->update(id);
  }
  offMapButton_->refresh(kNoButtonUnit);
}

// Puts the views in their state for no unit without destroying them, so the next selection can
// update them again. The kept unit matters to the off-map button alone.
void InGameUI::buttonsCleared(uint32_t keptUnit)
{
  formationButton_->update(kNoButtonUnit);
  selectedUnitInfo_->setSelectedEntity(kNoButtonUnit);
  offMapButton_->refresh(keptUnit);
  if (weaponButtons_)
  {
    weaponButtons_->update(kNoButtonUnit);
  }
  if (leaderButtons_)
  {
    leaderButtons_->update(-1);
  }
  if (cargoButtons_)
  {
    cargoButtons_->update(kNoButtonUnit);
  }
  if (loadIntoTransportButton_)
  {
    loadIntoTransportButton_->update(-1);
  }
  if (joinButtons_)
  {
    joinButtons_->update(kNoButtonUnit);
  }
  if (selectedUnitPanel_)
  {
    selectedUnitPanel_->update(kNoButtonUnit);
  }
  if (rallyButton_)
  {
    rallyButton_->update(kNoButtonUnit);
  }
  if (forceMarchButton_)
  {
    forceMarchButton_->update(kNoButtonUnit);
  }
}

// Without leader buttons the mode reads 0, so callers need no test for the view.
int32_t InGameUI::leaderMode() const
{
  return leaderButtons_ ? leaderButtons_->armedKind() : 0;
}

bool InGameUI::loadingArmed() const
{
  return loadIntoTransportButton_ && loadIntoTransportButton_->isLoadingArmed();
}

bool InGameUI::closeCombatChosen() const
{
  return weaponButtons_ && weaponButtons_->selectedCloseWeapon() != nullptr;
}

// True only for the shot that the weapon buttons stand for. If a unit has two guns that reach the
// same target, the lister may hold an order for each, and both the weapon and the firing entity
// must match to tell them apart.
bool InGameUI::rangedAttackChosen(const orders::PossibleOrder& entry) const
{
  if (!weaponButtons_ || entryType(entry) != orders::RangedAttack)
  {
    return false;
  }
  const auto& attack = static_cast<const orders::RangedAttackOrder&>(*entry.order);
  // The spec is compared by address, so an equal copy would not match. With no ranged weapon
  // selected the pointer is null and the result is false.
  return &attack.weaponSpec() == weaponButtons_->selectedRangedWeapon() &&
         static_cast<int64_t>(attack.firingEntity()) == weaponButtons_->selectedFiringEntity();
}

namespace
{

// The selection's side is not the phasing side (false without a turn counter).
bool selectionOutOfTurn(const state::EntityManager& entities, int64_t selected)
{
  // Callers have already turned away a negative selection, so narrowing the id to 32 bits keeps
  // its value.
  const components::TurnCounterComponent* counter = orders::findTurnCounter(entities);
  return counter != nullptr &&
         logic::sideOf(entities, static_cast<uint32_t>(selected)) != counter->phasingSide;
}

} // namespace

// Works out the roll afresh for the selected unit instead of searching the lister's orders, and
// gives it at once without asking for a target.
void InGameUI::forceMarch()
{
  if (!screen_ || possibleOrders_ == nullptr || possibleOrders_->selectedEntity() < 0)
  {
    return;
  }
  const int64_t selected = possibleOrders_->selectedEntity();
  if (selectionOutOfTurn(screen_->entities, selected))
  {
    return;
  }
  orders::PossibleOrderList rolls;
  orders::ForceMarchRollOrder::appendPossibleForceMarchRoll(static_cast<uint32_t>(selected),
                                                            screen_->entities, rolls);
  // An empty list means that the unit may not roll now. The order is given only when there is
  // exactly one, so no choice is ever made on the player's behalf.
  if (rolls.size() == 1)
  {
    possibleOrders_->issueOrder(rolls.front()->order);
  }
}

// One command serves both directions. In mode 1 the unit is separated and the index is ignored, in
// mode 0 the index picks the partner, and in other modes nothing happens.
void InGameUI::joinUnit(uint32_t index)
{
  if (!screen_ || possibleOrders_ == nullptr || !joinButtons_ || possibleOrders_->selectedEntity() < 0)
  {
    return;
  }
  if (joinButtons_->mode() == 1)
  {
    joinButtons_->unjoin();
  }
  else if (joinButtons_->mode() == 0)
  {
    joinButtons_->join(index);
  }
}

// Gives no order itself. It replaces the targets on the map with the rally orders, keyed by the
// hex of the unit to be rallied, and highlights them.
void InGameUI::rallyUnit()
{
  if (!screen_ || possibleOrders_ == nullptr || possibleOrders_->selectedEntity() < 0)
  {
    return;
  }
  if (selectionOutOfTurn(screen_->entities, possibleOrders_->selectedEntity()))
  {
    return;
  }
  // The targets of the ordinary selection must go first, or they would be highlighted along with
  // the rally hexes.
  targetOrders_.clear();
  for (const auto& entry : possibleOrders_->orders())
  {
    if (entry != nullptr && entryType(*entry) == orders::Rally)
    {
      const int32_t hex = screen_->positions.hexIndexOfEntity(entry->order->entity());
      // A negative index means that the unit is not on a hex, so there is nothing to highlight for
      // it.
      if (hex >= 0)
      {
        targetOrders_.emplace(hex, entry);
      }
    }
  }
  if (hexHighlight_)
  {
    hexHighlight_->showPossibleOrders(targetOrders_, {});
  }
  if (rallyButton_)
  {
    // The button looks pressed only if some unit can be rallied. With none, the empty set passed
    // above has also cleared the highlighted orders.
    rallyButton_->setPressed(!targetOrders_.empty());
  }
}

// Works without a selection, unlike the commands around it: the button is asked for the unit that
// follows the selected one, and a negative answer selects no unit.
void InGameUI::selectOffMapEntity()
{
  if (!screen_ || possibleOrders_ == nullptr || !offMapButton_)
  {
    return;
  }
  const int64_t next = offMapButton_->nextOffMapEntity(possibleOrders_->selectedEntity());
  selectEntity(next >= 0 ? static_cast<uint32_t>(next) : kNoButtonUnit, false, false);
}

void InGameUI::selectWeapon(uint32_t index)
{
  if (!screen_ || possibleOrders_ == nullptr || !weaponButtons_ || possibleOrders_->selectedEntity() < 0)
  {
    return;
  }
  // Combat analysis: the attack it shows before the weapon changes.
  const std::shared_ptr<orders::PossibleOrder> analysed =
      screen_->config.getBool("combat-analysis-enabled") ? shownAttack() : nullptr;
  // Indexes beyond a signed slot number are clamped to the last slot.
  weaponButtons_->selectSlot(index > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(index));
  // The slot changes first, then the same unit is selected again, and only then does the analysis
  // look for the matching attack among the new target orders. The shared pointer taken above keeps
  // the old entry alive meanwhile, even if the lister drops it.
  selectEntity(static_cast<uint32_t>(possibleOrders_->selectedEntity()), true, false);
  analysisFollowsWeapon(analysed);
}

void InGameUI::mergeLeader()
{
  if (!screen_ || possibleOrders_ == nullptr || !leaderButtons_ || possibleOrders_->selectedEntity() < 0)
  {
    return;
  }
  // The mode is switched before the unit is selected again, so leaderMode() already gives the new
  // value while the selection is worked out.
  leaderButtons_->toggleMerge();
  selectEntity(static_cast<uint32_t>(possibleOrders_->selectedEntity()), false, false);
}

void InGameUI::selectLeader()
{
  if (!screen_ || possibleOrders_ == nullptr || !leaderButtons_ || possibleOrders_->selectedEntity() < 0)
  {
    return;
  }
  // The same order as in mergeLeader. The unit is read from the lister again after the call
  // instead of being remembered from before it.
  leaderButtons_->selectRelated();
  selectEntity(static_cast<uint32_t>(possibleOrders_->selectedEntity()), false, false);
}

void InGameUI::loadIntoTransport()
{
  if (!screen_ || possibleOrders_ == nullptr || !loadIntoTransportButton_ ||
      possibleOrders_->selectedEntity() < 0)
  {
    return;
  }
  // Switched before the selection is repeated, so that loadingArmed() already answers for the new
  // state.
  loadIntoTransportButton_->toggleLoading();
  selectEntity(static_cast<uint32_t>(possibleOrders_->selectedEntity()), false, false);
}

} // namespace gameui

/*
 * Chooses which merge, select and transport buttons to show for the selected unit, and with what
 * picture. Each frame of state starts in an update call, which records the selection and what is
 * on offer; the toggle and select methods then act on that record, so update has to run before
 * them. The leader buttons are settled in passes, leader first, then artillery formation, then
 * permanent merge, and a later pass may replace what an earlier one offered. An armed choice is
 * dropped once nothing is offered any more. The transport button follows the same pattern, driven
 * by the listed move orders.
 */
#include "game/gameui/LeaderButtons.h"

#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "game/components/ComponentType.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/core/log/Logger.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/menuui/ControlLookup.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"

#include <vector>

namespace gameui
{

namespace
{

using components::componentBit;

constexpr int32_t kLeaderFrameImage = 1;
// Has the same bits as a selection of -1 cast to uint32_t, so it can stand for "no unit" in the
// search of selectRelated.
constexpr uint32_t kNoLeaderUnit = 0xFFFFFFFF;

const components::NapoleonicDefenceComponent* leaderDefenceOf(const state::EntityManager& entities,
                                                              uint32_t id)
{
  return logic::componentOf<components::NapoleonicDefenceComponent>(entities, id,
                                                                    components::NapoleonicDefence);
}

bool inArtilleryFormation(const state::EntityManager& entities, uint32_t id)
{
  const components::NapoleonicDefenceComponent* defence = leaderDefenceOf(entities, id);
  return defence != nullptr && defence->formation == components::NapoleonicFormation::Artillery;
}

} // namespace

LeaderButtons::LeaderButtons(const staticmodel::Mod& mod, state::EntityManager& entities, engine::Node* root,
                             logic::PositionInfo& positionInfo, logic::EntityInfo& entityInfo)
    : mod_(mod), entities_(entities), positionInfo_(positionInfo), entityInfo_(entityInfo),
      mergeButton_(menuui::findNamedButton(root, "leaderMergeButton")),
      selectButton_(menuui::findNamedButton(root, "leaderSelectButton"))
{
}

// Reads possibleOrders_ without a test, so a caller must have ruled out null first. The Allegiance
// check comes before the side is asked for, and a unit without that component counts as not one's
// own.
bool LeaderButtons::own(uint32_t entity) const
{
  return entities_.getComponent(entity, components::Allegiance) != nullptr &&
         logic::sideOf(entities_, entity) == possibleOrders_->side();
}

// The button is made visible before the frame is looked up: with a missing image it still appears,
// keeping its previous picture, and only a warning is logged. The warning text needs exactly one
// %s, for the frame name.
void LeaderButtons::showImage(engine::ui::Button* button, const char* suffix, const char* warning)
{
  button->assignVisibility(true);
  const std::string frame = mod_.overlayButtonsTexture() + suffix;
  if (engine::SpriteFrameCache::singleton()->lookupFrameNamed(frame) == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, warning, frame.c_str());
    return;
  }
  button->useImages(frame, "", "", kLeaderFrameImage);
}

void LeaderButtons::update(int32_t selected)
{
  // The offer is rebuilt from nothing on every call (1 leader merge, 3 artillery merge, 4
  // permanent merge), while armedKind_ survives from call to call until a step below clears it.
  offeredKind_ = 0;
  selected_ = selected;
  if (mergeButton_ == nullptr || selectButton_ == nullptr || possibleOrders_ == nullptr)
  {
    return;
  }
  // For -1 this gives 0xFFFFFFFF, which is no unit; uses of e below are therefore guarded by a
  // test of the selection.
  const uint32_t e = static_cast<uint32_t>(selected);
  // Every order these buttons give is for one's own units: another side's unit offers none (its
  // permanent merge too, which the other offers already required).
  if (selected != -1 && !own(e))
  {
    mergeButton_->assignVisibility(false);
    selectButton_->assignVisibility(false);
    armedKind_ = 0;
    return;
  }
  const uint64_t placed = componentBit(components::Position) | componentBit(components::Allegiance);
  const bool leader = selected != -1 && logic::isLeader(entities_, e);
  if (selected != -1 && entities_.hasAllComponents(e, placed) && own(e) && leader)
  {
    showImage(mergeButton_, "/button-formation-merge-general.png", "Missing leader button image: '%s'");
    offeredKind_ = 1;
  }
  else
  {
    mergeButton_->assignVisibility(false);
    // Only kind 1 is disarmed here. An armed 3 or 4 has to wait, since the later passes of this
    // same call may offer it again.
    if (armedKind_ == 1)
    {
      armedKind_ = 0;
    }
  }
  selectButton_->assignVisibility(false);
  if (selected != -1 && own(e))
  {
    bool anyLeader = false;
    bool anyOther = false;
    std::vector<uint32_t> hexmates;
    positionInfo_.entitiesInHex(positionInfo_.hexIndexOfEntity(e),
                                componentBit(components::Allegiance) | componentBit(components::Selectable),
                                hexmates);
    for (const uint32_t mate : hexmates)
    {
      if (mate == e || !own(mate))
      {
        continue;
      }
      (logic::isLeader(entities_, mate) ? anyLeader : anyOther) = true;
    }
    // The picture shows the kind of the selected unit, not of the one that would be picked. A
    // leader needs a non-leader beside it and a non-leader needs a leader: two leaders alone in a
    // hex get no select button.
    if (leader && anyOther)
    {
      showImage(selectButton_, "/button-formation-select-general.png", "Missing leader button image: '%s'");
    }
    else if (!leader && anyLeader)
    {
      const bool artillery = entityInfo_.troopCategory(e) == logic::TroopCategory::Artillery;
      showImage(selectButton_,
                artillery ? "/button-formation-select-artillery.png" : "/button-formation-select-unit.png",
                "Missing leader button image: '%s'");
    }
  }
  const bool mergeShown = mergeButton_->readVisibility();
  const bool selectShown = selectButton_->readVisibility();
  // The artillery pass runs only if the leader pass showed neither button, so it can hide or fill
  // both without undoing a leader's offer.
  if (!mergeShown && !selectShown && entityInfo_.anyUnitHasArtilleryVariant())
  {
    showArtilleryButtons(e);
  }
  // Read again, because the artillery pass may have changed the buttons since selectShown was
  // taken.
  const bool selectNow = selectButton_->readVisibility();
  // Worked out, this holds for every selected non-leader, but for a leader only when both buttons
  // are hidden. A non-leader that was just offered kind 3 can thus end up with kind 4.
  if (selected != -1 &&
      ((selectNow && !leader) || (!selectNow && !(mergeButton_->readVisibility() && leader))))
  {
    showPermanentMerge(e);
  }
  if (offeredKind_ == 0)
  {
    armedKind_ = 0;
  }
}

// Mirrors the leader pass with the artillery formation in the leader's place. A unit without the
// defence component returns at once, leaving both buttons hidden as the caller found them.
void LeaderButtons::showArtilleryButtons(uint32_t e)
{
  if (selected_ == -1 || leaderDefenceOf(entities_, e) == nullptr)
  {
    return;
  }
  const bool artillery = inArtilleryFormation(entities_, e);
  const uint64_t placed = componentBit(components::Position) | componentBit(components::Allegiance);
  if (entities_.hasAllComponents(e, placed) && own(e) && artillery)
  {
    showImage(mergeButton_, "/button-formation-merge-artillery.png", "Missing artillery button image: '%s'");
    offeredKind_ = 3;
  }
  else
  {
    mergeButton_->assignVisibility(false);
    if (armedKind_ == 3)
    {
      armedKind_ = 0;
    }
  }
  selectButton_->assignVisibility(false);
  if (!own(e))
  {
    return;
  }
  bool anyArtillery = false;
  bool anyOther = false;
  std::vector<uint32_t> hexmates;
  positionInfo_.entitiesInHex(positionInfo_.hexIndexOfEntity(e),
                              componentBit(components::Allegiance) | componentBit(components::Selectable),
                              hexmates);
  for (const uint32_t mate : hexmates)
  {
    if (mate == e || !own(mate))
    {
      continue;
    }
    (inArtilleryFormation(entities_, mate) ? anyArtillery : anyOther) = true;
  }
  if (artillery && anyOther)
  {
    showImage(selectButton_, "/button-formation-select-artillery.png",
              "Missing artillery button image: '%s'");
  }
  else if (!artillery && anyArtillery)
  {
    showImage(selectButton_, "/button-formation-select-unit.png", "Missing artillery button image: '%s'");
  }
}

// At or above the merge limit nothing is touched, so an earlier offer stands.
void LeaderButtons::showPermanentMerge(uint32_t e)
{
  if (!entityInfo_.isBelowMergeLimit(e))
  {
    return;
  }
  mergeButton_->assignVisibility(true);
  const components::NapoleonicDefenceComponent* defence = leaderDefenceOf(entities_, e);
  const char* suffix = nullptr;
  // Troop category is tested before the defence component, so artillery gets its own picture
  // whatever its troopType; of the rest, anything but Infantry gets the cavalry one. A unit that
  // fits neither branch keeps the button's last picture, yet is still offered the merge.
  if (entityInfo_.troopCategory(e) == logic::TroopCategory::Artillery)
  {
    suffix = "/button-formation-merge-artillery.png";
  }
  else if (defence != nullptr)
  {
    suffix = defence->troopType != staticmodel::NapoleonicTroopType::Infantry
                 ? "/button-formation-merge-cavalry.png"
                 : "/button-formation-merge-infantry.png";
  }
  if (suffix != nullptr)
  {
    showImage(mergeButton_, suffix, "Missing permanent merge button image: '%s'");
  }
  offeredKind_ = 4;
}

void LeaderButtons::toggleMerge()
{
  if (selected_ == -1 || possibleOrders_ == nullptr)
  {
    return;
  }
  // Anything armed is disarmed, whichever kind it is; otherwise the current offer is armed. With
  // kind 4 on offer, presses give 4, 0, 4; with no offer it stays 0.
  armedKind_ = armedKind_ != 0 ? 0 : offeredKind_;
}

// Picks one of one's own units in the same hex by the selected unit's kind. A leader prefers
// artillery, then any non-leader; an ordinary unit prefers a leader, then artillery; artillery
// prefers an ordinary unit, then a leader.
void LeaderButtons::selectRelated()
{
  if (selected_ == -1 || possibleOrders_ == nullptr)
  {
    return;
  }
  const uint32_t e = static_cast<uint32_t>(selected_);
  const bool leader = logic::isLeader(entities_, e);
  const bool artillery = entityInfo_.troopCategory(e) == logic::TroopCategory::Artillery;
  std::vector<uint32_t> hexmates;
  positionInfo_.entitiesInHex(positionInfo_.hexIndexOfEntity(e),
                              componentBit(components::Allegiance) | componentBit(components::Selectable),
                              hexmates);
  uint32_t chosen = kNoLeaderUnit;
  uint32_t fallback = kNoLeaderUnit;
  // The first preferred unit ends the search, whereas the fallback is overwritten as the loop goes
  // on, so the last one wins. For a leader with infantry A, infantry B the choice is B; with A,
  // artillery, B it is the artillery.
  for (const uint32_t mate : hexmates)
  {
    if (mate == e || !own(mate))
    {
      continue;
    }
    const bool mateLeader = logic::isLeader(entities_, mate);
    const bool mateArtillery = entityInfo_.troopCategory(mate) == logic::TroopCategory::Artillery;
    if (leader)
    {
      if (mateArtillery)
      {
        chosen = mate;
        break;
      }
      if (!mateLeader)
      {
        fallback = mate;
      }
    }
    else if (!artillery)
    {
      if (mateLeader)
      {
        chosen = mate;
        break;
      }
      if (mateArtillery)
      {
        fallback = mate;
      }
    }
    else
    {
      if (!mateLeader && !mateArtillery)
      {
        chosen = mate;
        break;
      }
      if (mateLeader)
      {
        fallback = mate;
      }
    }
  }
  if (chosen == kNoLeaderUnit)
  {
    chosen = fallback;
  }
  // With no suitable neighbour the selection stays as it is.
  if (chosen != kNoLeaderUnit)
  {
    possibleOrders_->selectEntity(chosen);
  }
}

LoadIntoTransportButton::LoadIntoTransportButton(state::EntityManager& entities, engine::Node* root)
    : entities_(entities), button_(menuui::findNamedButton(root, "loadIntoTransportButton"))
{
  if (button_ != nullptr)
  {
    button_->assignVisibility(false);
  }
}

// New orders void an armed loading, as it was armed against the old list; current_ is kept.
void LoadIntoTransportButton::setPossibleOrders(orders::PossibleOrders* possibleOrders)
{
  possibleOrders_ = possibleOrders;
  loadingArmed_ = false;
}

bool LoadIntoTransportButton::transportMoveListed() const
{
  if (possibleOrders_ == nullptr)
  {
    return false;
  }
  for (const auto& entry : possibleOrders_->orders())
  {
    if (entry == nullptr || entry->order == nullptr || entry->order->type() != orders::Move)
    {
      continue;
    }
    // The type test alone does not give access to stepValue, and the cast yields null for an entry
    // that is not a PossibleMove, which is then passed over.
    const auto* move = dynamic_cast<const orders::PossibleMove*>(entry.get());
    if (move != nullptr && move->stepValue == 2)
    {
      return true;
    }
  }
  return false;
}

void LoadIntoTransportButton::update(int32_t selected)
{
  (void)entities_;
  if (button_ == nullptr)
  {
    return;
  }
  if (possibleOrders_ != nullptr)
  {
    // Arming belongs to one unit: without this, it would carry over to the next one selected.
    if (selected != current_)
    {
      current_ = selected;
      loadingArmed_ = false;
    }
    if (selected == -1)
    {
      button_->assignVisibility(false);
      return;
    }
    if (transportMoveListed())
    {
      button_->assignVisibility(true);
      return;
    }
  }
  // Reached without orders or without a matching move; a vanished offer takes its arming with it.
  button_->assignVisibility(false);
  loadingArmed_ = false;
}

void LoadIntoTransportButton::toggleLoading()
{
  // The whole && expression is the condition. The order list is searched again here, so a press
  // after the move has gone disarms instead of toggling.
  loadingArmed_ = current_ != -1 && transportMoveListed() ? !loadingArmed_ : false;
}

} // namespace gameui

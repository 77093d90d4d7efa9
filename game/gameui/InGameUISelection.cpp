// The battle screen's selection: the selected unit, the orders a tap on each hex gives, the marks on
// the map, and the taps that issue orders or select units.

#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ComponentType.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/HexPathSearch.h"
#include "game/gameui/InGameUI.h"

#include "game/gameui/AreaOutline.h" // area outline
#include "game/gameui/CameraHandler.h"
#include "game/gameui/CombatAnalysis.h"
#include "game/gameui/DeploymentView.h" // deployment view
#include "game/gameui/FacingView.h"
#include "game/gameui/LossExpectationMarkers.h"
#include "game/gameui/PathArrow.h"
#include "game/gameui/SelectionRing.h"
#include "game/gameui/TerrainView.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/mapview/HexHighlight.h"
#include "game/orders/AttackHexOrder.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/DeploymentOrder.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PlayerManager.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/orders/UnitState.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace gameui
{

namespace
{

// A value above this counts as positive: an attack worth marking.
constexpr float kPositive = 1.1920929e-7f;

using components::componentBit;

// The screen hands its table to the highlight as it is.
static_assert(std::is_same_v<InGameUI::TargetOrders, HexHighlight::TargetOrders>);

float valueOf(const orders::PossibleOrder& entry)
{
  const auto* attack = dynamic_cast<const orders::PossibleRangedAttack*>(&entry);
  return attack != nullptr ? attack->expectedResult : 0.0f;
}

int32_t typeOf(const orders::PossibleOrder& entry)
{
  return entry.order != nullptr ? entry.order->type() : -1;
}

// Which moves a tap may give, by the move's kind (what the last step lands on: 0 nothing, 1 a unit
// the leader joins, 2 a transport, 3 a unit the artillery attaches to, 4 a unit to merge with). The
// leader buttons' mode and the transport button's loading switch choose among them.
bool moveKindPasses(int32_t kind, int32_t leaderMode, bool loading, bool usesActionPoints)
{
  if (leaderMode == 1)
  {
    return kind == 1;
  }
  if (kind == 1 && usesActionPoints)
  {
    return true;
  }
  if (leaderMode == 4)
  {
    return kind == 4;
  }
  if (leaderMode == 3)
  {
    return kind == 3;
  }
  return loading ? kind == 2 : kind == 0;
}

const char* terrainName(int32_t id)
{
  static const char* const names[] = {"Open", "Beach", "Water", "Impassable", "Blocked", "COUNT"};
  return id >= 0 && id <= 5 ? names[id] : "[Unknown HexTerrainType]";
}

const char* secondaryTerrainName(int32_t id)
{
  static const char* const names[] = {"None",  "LightWoods", "DenseWoods", "Marsh", "Scrub",
                                      "Rocks", "Impassable", "Fields",     "COUNT"};
  return id >= 0 && id <= 8 ? names[id] : "[Unknown SecondaryHexTerrainType]";
}

} // namespace

bool InGameUI::hasLargeBody(uint32_t entity) const
{
  const auto* obstruction = logic::componentOf<components::ObstructionComponent>(screen_->entities, entity,
                                                                                 components::Obstruction);
  return obstruction != nullptr && obstruction->neighbourMask != 0;
}

void InGameUI::addTarget(const std::shared_ptr<orders::PossibleOrder>& entry, std::set<int32_t>& rangedHexes,
                         std::set<int32_t>& extraHexes, int32_t& rangedCount, int32_t& lowCount)
{
  Screen& s = *screen_;
  switch (typeOf(*entry))
  {
  case orders::Move:
  {
    const auto* move = dynamic_cast<const orders::PossibleMove*>(entry.get());
    const int32_t kind = move != nullptr ? move->stepValue : 0;
    if (moveKindPasses(kind, leaderMode(), loadingArmed(), s.mod.usesActionPoints()))
    {
      targetOrders_.emplace(static_cast<const orders::MoveOrder&>(*entry->order).destinationHex(), entry);
    }
    break;
  }
  case orders::RangedAttack:
  {
    ++rangedCount;
    const float value = valueOf(*entry);
    if (value <= kPositive)
    {
      ++lowCount;
    }
    const auto& attack = static_cast<const orders::RangedAttackOrder&>(*entry->order);
    const int32_t hex = s.positions.hexIndexOfEntity(attack.targetEntity());
    // Where the mod does not pick the weapon itself, only the attacks of the chosen weapon show.
    if (hex < 0 || (!s.mod.autoSelectRangedWeapon() && !rangedAttackChosen(*entry)))
    {
      break;
    }
    if (!s.mod.autoSelectRangedWeapon())
    {
      targetOrders_.emplace(hex, entry);
      rangedHexes.insert(hex);
      break;
    }
    const auto held =
        std::find_if(targetOrders_.lower_bound(hex), targetOrders_.upper_bound(hex),
                     [](const auto& stored) { return typeOf(*stored.second) == orders::RangedAttack; });
    if (held != targetOrders_.upper_bound(hex))
    {
      if (valueOf(*held->second) >= value)
      {
        break;
      }
      targetOrders_.erase(held);
    }
    targetOrders_.emplace(hex, entry);
    rangedHexes.insert(hex);
    if (value > kPositive && hasLargeBody(attack.targetEntity()))
    {
      if (const staticmodel::Hex* target = world_->hexAt(hex))
      {
        for (int32_t direction = 0; direction < 6; ++direction)
        {
          if (const staticmodel::Hex* next = target->getNeighbour(direction))
          {
            extraHexes.insert(next->getIndex());
          }
        }
      }
    }
    break;
  }
  case orders::AttackHex:
    targetOrders_.emplace(static_cast<const orders::AttackHexOrder&>(*entry->order).targetHex(), entry);
    break;
  case orders::Deployment:
    targetOrders_.emplace(static_cast<const orders::DeploymentOrder&>(*entry->order).targetHex(), entry);
    break;
  // Charges and melee attacks are offered only while a close-combat weapon is chosen in the weapon
  // buttons.
  case orders::Charge:
  {
    if (!closeCombatChosen())
    {
      break;
    }
    const auto& charge = static_cast<const orders::ChargeOrder&>(*entry->order);
    std::set<int32_t> hexes = {charge.destinationHex(), charge.attackHex(),
                               s.positions.hexIndexOfEntity(charge.targetEntity())};
    for (const int32_t hex : hexes)
    {
      if (hex >= 0)
      {
        targetOrders_.emplace(hex, entry);
      }
    }
    break;
  }
  case orders::Melee:
  {
    const int32_t hex =
        s.positions.hexIndexOfEntity(static_cast<const orders::MeleeOrder&>(*entry->order).targetEntity());
    if (closeCombatChosen() && hex >= 0)
    {
      targetOrders_.emplace(hex, entry);
    }
    break;
  }
  // Other orders are given through buttons.
  default:
    break;
  }
}

void InGameUI::selectEntity(uint32_t id, bool keepWeapon, bool suppressLossMarkers)
{
  (void)suppressLossMarkers;
  if (!screen_ || possibleOrders_ == nullptr)
  {
    return;
  }
  Screen& s = *screen_;
  // Combat analysis: another unit's orders end the attack shown.
  if (static_cast<int64_t>(id) != possibleOrders_->selectedEntity() &&
      !(id == kNoUnit && possibleOrders_->selectedEntity() < 0))
  {
    closeCombatAnalysis();
  }
  buttonsBeforeSelection(id);
  if (pathArrow_)
  {
    pathArrow_->clear();
  }
  if (id == kNoUnit)
  {
    possibleOrders_->clearSelection();
  }
  else
  {
    possibleOrders_->selectEntity(id);
  }
  buttonsAfterSelection(id, keepWeapon);

  targetOrders_.clear();
  // An approach choice offered for the former targets is over.
  alternativeOrders_.clear();
  std::set<int32_t> rangedHexes;
  std::set<int32_t> extraHexes;
  int32_t rangedCount = 0;
  int32_t lowCount = 0;
  for (const auto& entry : possibleOrders_->orders())
  {
    if (entry != nullptr && entry->order != nullptr)
    {
      addTarget(entry, rangedHexes, extraHexes, rangedCount, lowCount);
    }
  }
  // A hex that can be shot at is not a move target.
  for (auto it = targetOrders_.begin(); it != targetOrders_.end();)
  {
    it = typeOf(*it->second) == orders::Move && rangedHexes.contains(it->first) ? targetOrders_.erase(it)
                                                                                : std::next(it);
  }

  if (lowCount < rangedCount || lowCount < static_cast<int32_t>(targetOrders_.size()))
  {
    if (hexHighlight_)
    {
      hexHighlight_->showPossibleOrders(targetOrders_, extraHexes);
    }
  }
  else
  {
    markReadyUnits(kNoUnit);
  }
  showRangeOutline(id); // area outline: the reach of the unit's weapons
  if (deploymentView_)
  {
    deploymentView_->onSelectionChanged(id == kNoUnit ? -1 : static_cast<int64_t>(id)); // deployment view
  }
  refreshUnitPanels(id);
  buttonsSelectionShown(id);
  // HUD views: the terrain under the selected unit and its name on the status line.
  showTerrainOf(id == kNoUnit ? -1 : s.positions.hexIndexOfEntity(id));
  refreshStatusLine();
  // Map markers: the expected losses of each attack, the ring under the unit, its turn buttons.
  if (lossMarkers_)
  {
    if (suppressLossMarkers)
    {
      lossMarkers_->hideAll();
    }
    else
    {
      showLossMarkers();
    }
  }
  if (selectionRing_)
  {
    if (id == kNoUnit || !s.entities.entityExists(id))
    {
      selectionRing_->hide();
      pulse_.reset();
    }
    else
    {
      selectionRing_->select(id);
    }
  }
  if (facingView_)
  {
    facingView_->refreshButtons();
  }
  s.events.raise(scripting::EventDataU(scripting::events::EntitySelected, id));
}

void InGameUI::clearSelection(uint32_t keptUnit)
{
  if (!screen_)
  {
    return;
  }
  if (possibleOrders_ != nullptr)
  {
    possibleOrders_->clearSelection();
    targetOrders_.clear();
    alternativeOrders_.clear();
  }
  // Combat analysis: nothing selected, nothing to analyse.
  closeCombatAnalysis();
  refreshUnitPanels(kNoUnit);
  buttonsCleared(keptUnit);
  // Map markers: no ring, loss markers, path or facing arrow; the turn buttons follow.
  if (selectionRing_)
  {
    selectionRing_->hide();
    pulse_.reset();
  }
  if (lossMarkers_)
  {
    lossMarkers_->hideAll();
  }
  if (pathArrow_)
  {
    pathArrow_->clear();
  }
  if (facingView_)
  {
    facingView_->setDragEntity(FacingView::kNoEntity);
    facingView_->refreshButtons();
  }
  markReadyUnits(keptUnit);
  showRangeOutline(kNoUnit); // area outline
  refreshStatusLine();
  showTerrainOf(-1);
}

void InGameUI::markReadyUnits(uint32_t exceptUnit)
{
  if (!screen_)
  {
    return;
  }
  std::set<uint32_t> ids;
  if (possibleOrders_ != nullptr)
  {
    possibleOrders_->collectUnitsWithOrders(ids, false);
  }
  ids.erase(exceptUnit);
  std::set<int32_t> hexes;
  for (const uint32_t id : ids)
  {
    // Units inside another unit are marked through their carrier.
    if (!logic::hasParent(screen_->entities, id))
    {
      screen_->positions.hexesCoveredBy(id, hexes);
    }
  }
  if (hexHighlight_)
  {
    hexHighlight_->showHexes(hexes);
  }
}

bool InGameUI::stillWalkingThere(int32_t hex)
{
  if (hex != lastOrderedHex_ || lastOrderedUnit_ < 0)
  {
    return false;
  }
  const uint32_t unit = static_cast<uint32_t>(lastOrderedUnit_);
  const auto* tree = logic::componentOf<components::BehaviourTreeComponent>(screen_->entities, unit,
                                                                            components::BehaviourTree);
  const components::TurnCounterComponent* counter = orders::findTurnCounter(screen_->entities);
  // The unit is still on its way while its tree carries the move and its action runs.
  const bool walking = tree != nullptr && tree->order != nullptr && tree->order->type() == orders::Move &&
                       counter != nullptr && counter->actingEntities.contains(unit);
  if (!walking)
  {
    return false;
  }
  lastOrderedUnit_ = -1;
  lastOrderedHex_ = -1;
  return true;
}

void InGameUI::tapMap(bool moved, bool fromMouse, float x, float y)
{
  if (!screen_ || possibleOrders_ == nullptr || world_ == nullptr || moved)
  {
    return;
  }
  Screen& s = *screen_;
  const engine::Extent2F& size = s.mod.hexSize();
  if (!(size.width > 0.0f) || !(size.height > 0.0f))
  {
    return;
  }
  // The facing view first: a running facing drag or its turn buttons take the tap.
  if (facingView_ && facingView_->touchEnded(engine::Vector2F(x / size.width, y / size.height)))
  {
    return;
  }
  // Combat analysis second: a tap on a shown panel switches its texts and does nothing else.
  if (combatAnalysis_ && combatAnalysis_->handleTap(engine::Vector2F(x, y)))
  {
    giveCameraAnalysisLimits();
    return;
  }
  const staticmodel::Hex* hex = world_->hexAtPoint(x / size.width, y / size.height);
  if (hex == nullptr)
  {
    return;
  }
  const int32_t hex0 = hex->getIndex();
  // HUD views: the terrain view shows the tapped hex once the tap's selection changes are done.
  struct ShowTappedHex
  {
    InGameUI* screen;
    int32_t hex;
    ~ShowTappedHex() { screen->showTerrainOf(hex); }
  } showTapped{this, hex0};
  // While the player chooses between charge approaches, a tap is matched against those first.
  const TargetOrders table = alternativeOrders_.empty() ? targetOrders_ : alternativeOrders_;
  const auto firstEntry = [&table](int32_t index) -> const orders::PossibleOrder*
  {
    const auto it = table.find(index);
    return it != table.end() ? it->second.get() : nullptr;
  };

  // A tap anywhere on a body that covers several hexes acts on the body, except where a move or a
  // shot at another target is offered in the tapped hex.
  const int32_t centre = s.positions.centreHexOfLargeUnitIn(hex);
  if (centre >= 0 && alternativeOrders_.empty())
  {
    const orders::PossibleOrder* first = firstEntry(hex0);
    const int32_t type = first != nullptr ? typeOf(*first) : -1;
    const bool keep =
        type == orders::Move || type == orders::Charge ||
        (type == orders::RangedAttack &&
         !hasLargeBody(static_cast<const orders::RangedAttackOrder&>(*first->order).targetEntity()));
    if (!keep && world_->hexAt(centre) != nullptr)
    {
      hex = world_->hexAt(centre);
    }
  }
  if (stillWalkingThere(hex->getIndex()))
  {
    return;
  }
  logHex(hex->getIndex());

  const bool analysisOn = s.config.getBool("combat-analysis-enabled");
  // Combat analysis: the attack it shows; while one shows, a shot of no value is no candidate.
  const std::shared_ptr<orders::PossibleOrder> pending = shownAttack();
  bool pendingIsCandidate = false;
  std::vector<const orders::PossibleOrder*> candidates;
  bool allRanged = true;
  const auto [from, to] = targetOrders_.equal_range(hex->getIndex());
  for (auto it = from; it != to; ++it)
  {
    const orders::PossibleOrder* entry = it->second.get();
    if (std::find(candidates.begin(), candidates.end(), entry) != candidates.end())
    {
      continue;
    }
    const bool ranged = typeOf(*entry) == orders::RangedAttack;
    if (!ranged || valueOf(*entry) > kPositive || (analysisOn && pending == nullptr))
    {
      candidates.push_back(entry);
      allRanged = allRanged && ranged;
      pendingIsCandidate =
          pendingIsCandidate || (pending != nullptr && entry->order->equals(*pending->order));
    }
  }
  // Several candidates that are not all shots: the close-combat weapon is chosen, and the tap gives the
  // melee or the shortest charge at the unit in the hex (an empty destination hex that leads to
  // several attacks selects instead).
  const auto firstInTable = table.find(hex->getIndex());
  std::shared_ptr<orders::PossibleOrder> chosen =
      firstInTable != table.end() ? firstInTable->second : nullptr;
  bool choicePending = false;
  if (candidates.size() > 1 && !allRanged && pendingIsCandidate)
  {
    chosen = pending;
  }
  else if (candidates.size() > 1 && !allRanged)
  {
    const orders::PossibleOrder* close = closeCombatChoice(candidates, hex->getIndex(), choicePending);
    chosen = nullptr;
    for (auto it = from; it != to && close != nullptr; ++it)
    {
      chosen = it->second.get() == close ? it->second : chosen;
    }
  }
  if (candidates.empty() || chosen == nullptr)
  {
    selectInHex(hex0, hex->getIndex(), fromMouse, choicePending);
    return;
  }

  // Combat analysis: a first tap on an attack shows its analysis; a tap that gives another order while
  // one shows only dismisses it; the analysed attack's target must still stand where it stood.
  if (offerToAnalysis(chosen))
  {
    showAttackTarget();
    return;
  }
  if (pending != nullptr && (!chosen->order->equals(*pending->order) || shownTargetMoved()))
  {
    resetAfterTap(false, false, kNoUnit);
    return;
  }
  const uint32_t unit = chosen->order->entity();
  const bool valid = chosen->order->isValid(s.entities, s.combatInfo);
  const uint32_t keptUnit = valid ? unit : kNoUnit;
  if (typeOf(*chosen) == orders::Move)
  {
    lastOrderedUnit_ = static_cast<int32_t>(unit);
    lastOrderedHex_ = hex->getIndex();
  }
  else
  {
    lastOrderedUnit_ = -1;
    lastOrderedHex_ = -1;
  }
  possibleOrders_->issueOrder(chosen->order);
  closeCombatAnalysis();
  resetAfterTap(true, valid, keptUnit);
}

const orders::PossibleOrder*
InGameUI::closeCombatChoice(const std::vector<const orders::PossibleOrder*>& candidates, int32_t hex,
                            bool& choicePending)
{
  Screen& s = *screen_;
  const orders::PossibleOrder* chosen = nullptr;
  std::size_t best = SIZE_MAX;
  alternativeOrders_.clear();
  choicePending = false;
  std::set<const staticmodel::Hex*> choiceHexes;
  std::vector<const staticmodel::Hex*> approach;
  for (const orders::PossibleOrder* entry : candidates)
  {
    if (typeOf(*entry) == orders::Melee)
    {
      const uint32_t target = static_cast<const orders::MeleeOrder&>(*entry->order).targetEntity();
      if (!logic::hasParent(s.entities, target))
      {
        choiceHexes.insert(world_->hexAt(hex));
        chosen = entry;
      }
      continue;
    }
    if (typeOf(*entry) != orders::Charge)
    {
      continue;
    }
    const auto& charge = static_cast<const orders::ChargeOrder&>(*entry->order);
    if (charge.destinationHex() == hex)
    {
      // A destination that leads on to several attacks: each attack hex is offered.
      approach.clear();
      orders::ChargeOrder::chargePathHexes(approach, charge.entity(), charge.destinationHex(), s.entities,
                                           *world_, s.mod, s.entityInfo);
      if (const staticmodel::Hex* attack = world_->hexAt(charge.attackHex()))
      {
        choiceHexes.insert(attack);
        for (const auto& [index, listed] : targetOrders_)
        {
          if (listed.get() == entry)
          {
            alternativeOrders_.emplace(charge.attackHex(), listed);
            break;
          }
        }
      }
      continue;
    }
    if (s.positions.hexIndexOfEntity(charge.targetEntity()) != hex)
    {
      continue;
    }
    std::vector<const staticmodel::Hex*> path;
    orders::ChargeOrder::chargePathHexes(path, charge.entity(), charge.destinationHex(), s.entities, *world_,
                                         s.mod, s.entityInfo);
    if (path.size() < best)
    {
      best = path.size();
      chosen = entry;
    }
  }
  choiceHexes.erase(nullptr);
  if (choiceHexes.size() < 2)
  {
    alternativeOrders_.clear();
    return chosen;
  }
  // The player chooses: the approach is drawn to the attack hexes on offer, and the next tap picks one.
  if (pathArrow_)
  {
    pathArrow_->show(approach, choiceHexes);
  }
  if (hexHighlight_)
  {
    hexHighlight_->showPossibleOrders(alternativeOrders_, {});
  }
  choicePending = true;
  return nullptr;
}

void InGameUI::resetAfterTap(bool issued, bool valid, uint32_t keptUnit)
{
  targetOrders_.clear();
  alternativeOrders_.clear();
  if (lossMarkers_)
  {
    lossMarkers_->hideAll();
  }
  if (hexHighlight_)
  {
    hexHighlight_->showPossibleOrders(targetOrders_, {});
  }
  showRangeOutline(kNoUnit); // area outline
  const components::TurnCounterComponent* counter = orders::findTurnCounter(screen_->entities);
  // A valid order given in set-up keeps the unit selected, for its next placement.
  if (!issued || (valid && counter != nullptr && counter->state != 0))
  {
    clearSelection(keptUnit);
  }
  if (!issued)
  {
    markReadyUnits(kNoUnit);
    refreshStatusLine();
  }
}

void InGameUI::selectInHex(int32_t hex0, int32_t hex, bool fromMouse, bool choicePending)
{
  Screen& s = *screen_;
  const auto* side =
      logic::componentOf<components::SideComponent>(s.entities, possibleOrders_->side(), components::Side);
  const bool visible = side != nullptr && hex >= 0 &&
                       static_cast<std::size_t>(hex) < side->visibleHexes.size() &&
                       side->visibleHexes[static_cast<std::size_t>(hex)];
  std::vector<uint32_t> units;
  if (visible)
  {
    s.positions.entitiesInHex(hex0, componentBit(components::Selectable), units);
    std::erase_if(units, [&s](uint32_t id) { return logic::hasParent(s.entities, id); });
  }
  if (units.empty())
  {
    // An approach choice just offered waits for the next tap.
    if (!choicePending)
    {
      resetAfterTap(false, false, kNoUnit);
    }
    return;
  }
  // Repeated taps on a stack cycle through its units.
  uint32_t unit = units.front();
  const int64_t current = possibleOrders_->selectedEntity();
  const auto at = std::find(units.begin(), units.end(), static_cast<uint32_t>(current));
  if (current >= 0 && at != units.end())
  {
    unit = std::next(at) != units.end() ? *std::next(at) : units.front();
  }

  if (fromMouse)
  {
    // A click selects a unit it may turn; otherwise the former selection stays.
    possibleOrders_->selectEntity(unit);
    if (possibleOrders_->canChangeFacing())
    {
      selectEntity(unit, false, false);
      if (facingView_)
      {
        facingView_->setDragEntity(unit);
      }
    }
    else if (current >= 0)
    {
      possibleOrders_->selectEntity(static_cast<uint32_t>(current));
    }
    else
    {
      possibleOrders_->clearSelection();
    }
    return;
  }
  const components::TurnCounterComponent* counter = orders::findTurnCounter(s.entities);
  if (counter == nullptr)
  {
    return;
  }
  const bool deploying = counter->state == 0 && counter->deploymentPhase == 1 &&
                         logic::sideOf(s.entities, unit) == counter->phasingSide;
  if (counter->state == 1 || counter->state == 2 || deploying)
  {
    selectEntity(unit, false, false);
  }
}

void InGameUI::logHex(int32_t index)
{
  if (!screen_ || world_ == nullptr)
  {
    return;
  }
  const staticmodel::Hex* hex = world_->hexAt(index);
  if (hex == nullptr)
  {
    return;
  }
  Screen& s = *screen_;
  std::vector<uint32_t> ids;
  s.positions.entitiesInHex(index, 0, ids);
  std::sort(ids.begin(), ids.end());
  std::string described;
  for (const uint32_t id : ids)
  {
    std::string text;
    if (const auto* selectable =
            logic::componentOf<components::SelectableComponent>(s.entities, id, components::Selectable))
    {
      const components::Blueprint* blueprint = s.entities.blueprintOf(id);
      const components::Blueprint* named = blueprint != nullptr ? blueprint->namedAncestor() : nullptr;
      text = named != nullptr ? std::to_string(id) + " (" + named->name() + ")"
                              : std::to_string(id) + " (\"" + selectable->name + "\")";
    }
    else if (s.entities.getComponent(id, components::ControlPoint) != nullptr)
    {
      text = std::to_string(id) + " (ControlPoint)";
    }
    else if (s.entities.getComponent(id, components::Bridge) != nullptr)
    {
      text = std::to_string(id) + " (Bridge)";
    }
    else if (s.entities.getComponent(id, components::Obstruction) != nullptr)
    {
      text = std::to_string(id) + " (Obstruction)";
    }
    if (!text.empty())
    {
      described += (described.empty() ? "" : ", ") + text;
    }
  }
  const engine::Vector2F centre = hex->getPosition();
  logger_log(LOG_LEVEL_DEBUG, "Hex %d (%f, %f, %f) %s/%s: %s", index, static_cast<double>(centre.x),
             static_cast<double>(centre.y),
             static_cast<double>(world_->elevationModel().heightAt(centre.x, centre.y)),
             terrainName(hex->getTerrainId()), secondaryTerrainName(hex->getSecondaryTerrainId()),
             described.c_str());
}

void InGameUI::selectNextEntity()
{
  if (!screen_ || possibleOrders_ == nullptr || world_ == nullptr)
  {
    return;
  }
  Screen& s = *screen_;
  std::set<uint32_t> ids;
  possibleOrders_->collectUnitsWithOrders(ids, false);
  gamerules::EnemyDistanceMap distances(s.entities, *world_, static_cast<int32_t>(possibleOrders_->side()));
  // Nearest the enemy first, then by hex.
  std::vector<std::tuple<int32_t, int32_t, uint32_t>> records;
  for (const uint32_t id : ids)
  {
    const int32_t hex = s.positions.hexIndexOfEntity(id);
    if (hex >= 0)
    {
      records.emplace_back(distances.distanceAt(hex), hex, id);
    }
  }
  if (records.empty())
  {
    return;
  }
  std::stable_sort(
      records.begin(), records.end(),
      [](const auto& a, const auto& b)
      { return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b)); });
  const int64_t current = possibleOrders_->selectedEntity();
  std::size_t next = 0;
  for (std::size_t i = 0; i < records.size(); ++i)
  {
    if (static_cast<int64_t>(std::get<2>(records[i])) == current)
    {
      next = i + 1 < records.size() ? i + 1 : 0;
      break;
    }
  }
  selectEntity(std::get<2>(records[next]), false, false);
  followSelection();
}

void InGameUI::selectNextEntitySequential(uint32_t forward)
{
  if (!screen_ || possibleOrders_ == nullptr || world_ == nullptr)
  {
    return;
  }
  std::set<uint32_t> collected;
  possibleOrders_->collectUnitsWithOrders(collected, false);
  std::vector<uint32_t> ids;
  for (const uint32_t id : collected)
  {
    // Units still waiting to be placed are left out.
    const auto* deployment =
        logic::componentOf<components::DeploymentComponent>(screen_->entities, id, components::Deployment);
    if (deployment == nullptr || deployment->deployed)
    {
      ids.push_back(id);
    }
  }
  if (ids.empty())
  {
    return;
  }
  const int64_t current = possibleOrders_->selectedEntity();
  const auto at = std::find(ids.begin(), ids.end(), static_cast<uint32_t>(current));
  uint32_t unit = ids.front();
  if (current >= 0 && at != ids.end())
  {
    const std::size_t i = static_cast<std::size_t>(at - ids.begin());
    unit = forward != 0 ? ids[(i + 1) % ids.size()] : ids[(i + ids.size() - 1) % ids.size()];
  }
  selectEntity(unit, false, false);
  followSelection();
}

void InGameUI::followSelection()
{
  if (!screen_ || possibleOrders_ == nullptr || possibleOrders_->selectedEntity() < 0)
  {
    return;
  }
  state::EntityManager& entities = screen_->entities;
  // The side's camera entity is the last one of its allegiance.
  uint32_t camera = state::NO_ENTITY;
  for (const auto& [id, component] : entities.componentMap(components::Camera))
  {
    (void)component;
    const auto* allegiance =
        logic::componentOf<components::AllegianceComponent>(entities, id, components::Allegiance);
    if (allegiance != nullptr && allegiance->side == possibleOrders_->side())
    {
      camera = id;
    }
  }
  const auto unit = static_cast<uint32_t>(possibleOrders_->selectedEntity());
  auto* from = logic::componentOf<components::PositionComponent>(entities, unit, components::Position);
  auto* to = camera == state::NO_ENTITY
                 ? nullptr
                 : logic::componentOf<components::PositionComponent>(entities, camera, components::Position);
  if (from == nullptr || to == nullptr)
  {
    return;
  }
  to->position = from->position;
  screen_->camera.requestClamp();
  screen_->camera.applyCameras();
}

} // namespace gameui

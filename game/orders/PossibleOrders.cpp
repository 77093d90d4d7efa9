#include "game/orders/PossibleOrders.h"

#include "game/behaviours/BehaviourTree.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/BuffComponent.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/AttackHexOrder.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/DeploymentOrder.h"
#include "game/orders/ForceMarchRollOrder.h"
#include "game/orders/LeaderOrders.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/MorphOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/OrderDispatcher.h"
#include "game/orders/OrderWire.h"
#include "game/orders/PlayerManager.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/orders/TransportOrders.h"
#include "game/orders/UnitState.h"
#include "game/replay/ReplaySystem.h"
#include "game/staticmodel/Mod.h"

#include <cmath>

namespace orders
{

namespace
{
constexpr uint32_t kSetUp = 0;
constexpr uint32_t kPlay = 1;
} // namespace

PossibleOrders::PossibleOrders(uint32_t side, state::EntityManager& store, const staticmodel::Mod& mod,
                               const staticmodel::World& world, OrderDispatcher& dispatcher,
                               const gamerules::CombatFactory& combatFactory, logic::CombatInfo& combatInfo,
                               logic::EntityInfo& entityInfo, logic::PositionInfo& positions,
                               logic::MoveInfo& moveInfo, systems::ReplaySystem& replay,
                               const state::SpawnableManager& spawnables,
                               components::BlueprintManager& blueprints, const core::PlayerManager& players)
    : side_(side), store_(store), mod_(mod), world_(world), dispatcher_(dispatcher),
      combatFactory_(combatFactory), combatInfo_(combatInfo), entityInfo_(entityInfo), positions_(positions),
      moveInfo_(moveInfo), replay_(replay), spawnables_(spawnables), blueprints_(blueprints),
      players_(players)
{
}

void PossibleOrders::selectEntity(uint32_t entity)
{
  selected_ = entity;
  rebuild();
}

void PossibleOrders::clearSelection()
{
  selected_ = -1;
  rebuild();
}

bool PossibleOrders::readTurn(uint32_t& stage, uint32_t& phasing, bool& acting, uint32_t& turnEntity) const
{
  const components::TurnCounterComponent* counter = findTurnCounter(store_, &turnEntity);
  if (counter == nullptr)
  {
    return false;
  }
  stage = counter->state;
  phasing = counter->phasingSide;
  acting = !counter->actingEntities.empty();
  return true;
}

bool PossibleOrders::treeHandles(uint32_t entity, int32_t orderType) const
{
  return treeHandlesOrder(store_, entity, orderType);
}

bool PossibleOrders::selectedBelongsHere(uint32_t entity) const
{
  const auto* allegiance =
      componentOf<components::AllegianceComponent>(store_, entity, components::Allegiance);
  return allegiance == nullptr || allegiance->side == side_;
}

void PossibleOrders::rebuild()
{
  orders_.clear();
  canChangeFacing_ = false;
  uint32_t stage = 0;
  uint32_t phasing = 0;
  bool acting = false;
  uint32_t turnEntity = 0;
  if (!readTurn(stage, phasing, acting, turnEntity) || phasing != side_)
  {
    return;
  }
  if (stage == kPlay && !acting)
  {
    orders_.push_back(std::make_shared<PossibleOrder>(std::make_shared<EndTurnOrder>(turnEntity)));
    orders_.push_back(std::make_shared<PossibleOrder>(std::make_shared<ResignOrder>(turnEntity)));
    if (selected_ >= 0 && selectedBelongsHere(static_cast<uint32_t>(selected_)))
    {
      listPlayOrders(static_cast<uint32_t>(selected_));
    }
    return;
  }
  const auto* counter = findTurnCounter(store_);
  if (stage == kSetUp && counter->deploymentPhase == 1)
  {
    if (players_.isNetworkGame())
    {
      orders_.push_back(std::make_shared<PossibleOrder>(std::make_shared<EndTurnOrder>(turnEntity)));
    }
    if (selected_ >= 0 && selectedBelongsHere(static_cast<uint32_t>(selected_)))
    {
      listSetUpOrders(static_cast<uint32_t>(selected_));
    }
  }
}

void PossibleOrders::listPlayOrders(uint32_t entity)
{
  const bool exhausted = mod_.usesActionPoints() && availableActionPoints(store_, side_) <= 0;
  if (exhausted)
  {
    // Only the unit offered an advance after combat may still move.
    if (entity == replay_.advanceOfferEntity())
    {
      MoveOrder::appendPossibleMoves(entity, store_, world_, orders_, entityInfo_, positions_, moveInfo_,
                                     mod_, replay_);
    }
    return;
  }
  // The kinds in their fixed order: moves, charges, ranged attacks, attacks on hexes, morphs, unloads,
  // loads, melees, joins, unjoins, rallies, deployments.
  MoveOrder::appendPossibleMoves(entity, store_, world_, orders_, entityInfo_, positions_, moveInfo_, mod_,
                                 replay_);
  ChargeOrder::appendPossibleCharges(entity, store_, world_, orders_, entityInfo_, combatInfo_, positions_,
                                     moveInfo_, mod_);
  RangedAttackOrder::appendPossibleRangedAttacks(entity, store_, mod_, world_, orders_, combatFactory_,
                                                 combatInfo_, entityInfo_, positions_, replay_);
  AttackHexOrder::appendPossibleHexAttacks(entity, store_, mod_, world_, orders_, combatInfo_, entityInfo_,
                                           positions_, spawnables_);
  MorphOrder::appendPossibleMorphs(entity, store_, orders_, entityInfo_, moveInfo_, positions_, combatInfo_,
                                   replay_, mod_, blueprints_);
  UnloadOrder::appendPossibleUnloads(entity, store_, world_, orders_, entityInfo_, positions_, moveInfo_,
                                     mod_);
  LoadOrder::appendPossibleLoads(entity, store_, world_, orders_, entityInfo_, positions_, mod_);
  MeleeOrder::appendPossibleMelees(entity, store_, mod_, world_, orders_, combatInfo_, entityInfo_,
                                   positions_);
  JoinOrder::appendPossibleJoins(entity, store_, mod_, world_, orders_, entityInfo_, positions_);
  UnjoinOrder::appendPossibleUnjoins(entity, store_, mod_, world_, orders_, entityInfo_, positions_);
  RallyOrder::appendPossibleRallies(entity, store_, mod_, world_, orders_, positions_);
  DeploymentOrder::appendPossibleDeployments(entity, store_, mod_, world_, orders_, positions_, entityInfo_);

  const auto* tree =
      componentOf<components::BehaviourTreeComponent>(store_, entity, components::BehaviourTree);
  const auto* buffs = componentOf<components::BuffComponent>(store_, entity, components::Buff);
  const bool held = buffs != nullptr && (buffs->hasBuff(components::BuffType::Immobilised) ||
                                         buffs->hasBuff(components::BuffType::CrewStunned) ||
                                         buffs->hasBuff(components::BuffType::Suppressed));
  canChangeFacing_ = store_.getComponent(entity, components::Facing) != nullptr &&
                     treeHandles(entity, Face) && !tree->doneForTurn && !hasFiredThisTurn(store_, entity) &&
                     !hasCloseAttackedThisTurn(store_, entity) && !held;
}

void PossibleOrders::listSetUpOrders(uint32_t entity)
{
  DeploymentOrder::appendPossibleDeployments(entity, store_, mod_, world_, orders_, positions_, entityInfo_);
  MorphOrder::appendPossibleMorphs(entity, store_, orders_, entityInfo_, moveInfo_, positions_, combatInfo_,
                                   replay_, mod_, blueprints_);
  canChangeFacing_ = store_.getComponent(entity, components::Facing) != nullptr && treeHandles(entity, Face);
}

bool PossibleOrders::gatePasses(int32_t orderType) const
{
  uint32_t stage = 0;
  uint32_t phasing = 0;
  bool acting = false;
  uint32_t turnEntity = 0;
  if (!readTurn(stage, phasing, acting, turnEntity) || replay_.holdsLocalOrders())
  {
    return false;
  }
  if (stage == kSetUp)
  {
    return orderType == Deployment || orderType == Morph || orderType == Face ||
           (orderType == EndTurn && players_.isNetworkGame());
  }
  return stage == kPlay && phasing == side_ && !acting;
}

void PossibleOrders::issueOrder(std::shared_ptr<Order> order)
{
  if (order != nullptr && gatePasses(order->type()))
  {
    dispatcher_.dispatch(std::move(order), side_, false);
  }
}

std::shared_ptr<Order> PossibleOrders::localFormOf(const Order& order, std::string& refusal)
{
  const int64_t keptSelection = selected_;
  PossibleOrderList keptOrders = std::move(orders_);
  const bool keptFacing = canChangeFacing_;
  // The side's own entries need no selection; a unit's come with it selected.
  selected_ = order.type() == EndTurn || order.type() == Resign ? -1 : static_cast<int64_t>(order.entity());
  rebuild();
  std::shared_ptr<Order> local = findLocalForm(order, refusal);
  selected_ = keptSelection;
  orders_ = std::move(keptOrders);
  canChangeFacing_ = keptFacing;
  return local;
}

std::shared_ptr<Order> PossibleOrders::findLocalForm(const Order& order, std::string& refusal)
{
  if (order.type() == Face)
  {
    // The angle becomes the unit's direction; a NaN or an infinity would poison it for good.
    if (!std::isfinite(static_cast<const FaceOrder&>(order).facing()))
    {
      refusal = "facing is not a finite number";
      return nullptr;
    }
    if (!canChangeFacing_)
    {
      refusal = "the unit may not change facing now";
      return nullptr;
    }
    return order.clone();
  }
  PossibleOrderList rolls;
  if (order.type() == ForceMarchRoll)
  {
    // Offered apart from the list, by the force-march control, under the gate's conditions of play.
    uint32_t stage = 0;
    uint32_t phasing = 0;
    bool acting = false;
    uint32_t turnEntity = 0;
    if (readTurn(stage, phasing, acting, turnEntity) && stage == kPlay && phasing == side_ && !acting &&
        selectedBelongsHere(order.entity()))
    {
      ForceMarchRollOrder::appendPossibleForceMarchRoll(order.entity(), store_, rolls);
    }
  }
  for (const PossibleOrderList* list : {&orders_, &rolls})
  {
    for (const auto& offered : *list)
    {
      if (offered->order != nullptr && sameOrderOnWire(*offered->order, order))
      {
        return offered->order;
      }
    }
  }
  refusal = "not among the possible orders";
  return nullptr;
}

void PossibleOrders::collectUnitsWithOrders(std::set<uint32_t>& units, bool relaxed)
{
  uint32_t stage = 0;
  uint32_t phasing = 0;
  bool acting = false;
  uint32_t turnEntity = 0;
  if (!readTurn(stage, phasing, acting, turnEntity) || stage != kPlay || phasing != side_ || acting)
  {
    return;
  }
  MoveOrder::collectMovableUnits(units, store_, world_, entityInfo_, replay_, mod_);
  RangedAttackOrder::collectUnitsThatCanFire(units, store_, world_, combatFactory_, entityInfo_, combatInfo_,
                                             positions_, mod_, replay_);
  MorphOrder::collectMorphableUnits(units, store_, entityInfo_, relaxed, mod_, combatInfo_);
  UnloadOrder::collectUnloadingTransporters(units, store_, positions_, moveInfo_, entityInfo_, world_,
                                            relaxed, mod_);
}

bool PossibleOrders::nothingLeftToOrder(bool& offMapOnly)
{
  offMapOnly = false;
  std::set<uint32_t> units;
  MoveOrder::collectMovableUnits(units, store_, world_, entityInfo_, replay_, mod_);
  if (units.empty())
  {
    RangedAttackOrder::collectUnitsThatCanFire(units, store_, world_, combatFactory_, entityInfo_,
                                               combatInfo_, positions_, mod_, replay_);
  }
  if (units.empty())
  {
    return true;
  }
  const auto* counter = findTurnCounter(store_);
  if (counter != nullptr && availableActionPoints(store_, counter->phasingSide) == 0)
  {
    return true;
  }
  offMapOnly = true;
  for (const uint32_t unit : units)
  {
    if (positions_.hexOfEntity(unit) != nullptr)
    {
      offMapOnly = false;
      break;
    }
  }
  return false;
}

} // namespace orders

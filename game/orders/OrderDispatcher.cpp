#include "game/orders/OrderDispatcher.h"

#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/core/log/Logger.h"
#include "game/logic/EntityInfo.h"
#include "game/orders/AIAccelerator.h"
#include "game/orders/AttackHexOrder.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/DeploymentOrder.h"
#include "game/orders/LeaderOrders.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/orders/TransportOrders.h"
#include "game/orders/UnitState.h"
#include "game/replay/ReplaySystem.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <vector>

namespace orders
{

OrderDispatcher::OrderDispatcher(state::EntityManager& store, systems::ReplaySystem& replay,
                                 logic::EntityInfo& entityInfo, AIAccelerator& accelerator,
                                 OrderDisplays* displays)
    : store_(store), replay_(replay), entityInfo_(entityInfo), accelerator_(accelerator), displays_(displays)
{
}

void OrderDispatcher::assignWorld(const staticmodel::World* world)
{
  world_ = world;
  accelerator_.setWorld(world);
}

void OrderDispatcher::clearWorld()
{
  world_ = nullptr;
  accelerator_.reset();
}

std::string OrderDispatcher::checkOutsideOrder(const Order& order, uint32_t side) const
{
  const uint32_t unit = order.entity();
  if (!store_.entityExists(unit))
  {
    return "no such unit";
  }
  uint32_t turnHolder = state::NO_ENTITY;
  const components::TurnCounterComponent* counter = findTurnCounter(store_, &turnHolder);
  if (counter == nullptr)
  {
    return "no turn counter";
  }
  if (order.type() == EndTurn || order.type() == Resign)
  {
    if (unit != turnHolder)
    {
      return "not the turn entity";
    }
    return side == counter->phasingSide ? std::string() : "not the phasing side";
  }
  const auto* allegiance = componentOf<components::AllegianceComponent>(store_, unit, components::Allegiance);
  if (allegiance == nullptr)
  {
    return "unit without a side";
  }
  // In the set-up stage every side deploys in turn without being phasing.
  if (allegiance->side != side || (counter->state != 0 && side != counter->phasingSide))
  {
    return "not the phasing side's unit";
  }
  auto onMap = [this](int32_t hex) { return world_ != nullptr && world_->hexAt(hex) != nullptr; };
  auto exists = [this](uint32_t id) { return store_.entityExists(id); };
  if (const auto* move = dynamic_cast<const MoveOrder*>(&order);
      move != nullptr && !onMap(move->destinationHex()))
  {
    return "destination off the map";
  }
  if (const auto* charge = dynamic_cast<const ChargeOrder*>(&order);
      charge != nullptr &&
      (!onMap(charge->destinationHex()) || !onMap(charge->attackHex()) || !exists(charge->targetEntity())))
  {
    return "charge hexes or defender unknown";
  }
  if (const auto* deploy = dynamic_cast<const DeploymentOrder*>(&order);
      deploy != nullptr && !onMap(deploy->targetHex()))
  {
    return "deployment hex off the map";
  }
  if (const auto* attack = dynamic_cast<const AttackHexOrder*>(&order);
      attack != nullptr && !onMap(attack->targetHex()))
  {
    return "target hex off the map";
  }
  if (const auto* melee = dynamic_cast<const MeleeOrder*>(&order);
      melee != nullptr && !exists(melee->targetEntity()))
  {
    return "no such target";
  }
  if (const auto* ranged = dynamic_cast<const RangedAttackOrder*>(&order); ranged != nullptr)
  {
    const auto* weapons = componentOf<components::RangedWeaponComponent>(store_, ranged->firingEntity(),
                                                                         components::RangedWeapon);
    if (!exists(ranged->targetEntity()) || weapons == nullptr || ranged->weaponIndex() < 0 ||
        static_cast<std::size_t>(ranged->weaponIndex()) >= weapons->links.size())
    {
      return "no such target or weapon";
    }
  }
  if (const auto* join = dynamic_cast<const JoinOrder*>(&order);
      join != nullptr && !exists(join->joinedUnit()))
  {
    return "no such unit to join";
  }
  if (const auto* rally = dynamic_cast<const RallyOrder*>(&order);
      rally != nullptr && !exists(rally->leader()))
  {
    return "no such leader";
  }
  if (const auto* load = dynamic_cast<const LoadOrder*>(&order); load != nullptr && !exists(load->cargo()))
  {
    return "no such cargo";
  }
  return {};
}

void OrderDispatcher::dispatch(std::shared_ptr<Order> order, uint32_t side, bool fromReplay)
{
  if (order == nullptr)
  {
    return;
  }
  const uint32_t unit = order->entity();
  if (fromReplay)
  {
    const std::string refusal = checkOutsideOrder(*order, side);
    if (!refusal.empty())
    {
      logger_log(LOG_LEVEL_WARNING, "Refused an order from outside for %u (%s): %s", unit,
                 std::string(orderTypeName(order->type())).c_str(), refusal.c_str());
      return;
    }
  }
  auto* tree = componentOf<components::BehaviourTreeComponent>(store_, unit, components::BehaviourTree);
  if (tree == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Can't dispatch an order for %u: no behaviour tree", unit);
    return;
  }
  if (const auto* allegiance =
          componentOf<components::AllegianceComponent>(store_, unit, components::Allegiance))
  {
    if (allegiance->side != side)
    {
      logger_log(LOG_LEVEL_WARNING, "Can't dispatch an order for %u: wrong side", unit);
      return;
    }
    // Collect first: marking a unit finished changes what hasActedThisTurn says of it.
    std::vector<components::BehaviourTreeComponent*> finished;
    for (const auto& [other, component] : store_.componentMap(components::BehaviourTree))
    {
      const auto* otherSide =
          componentOf<components::AllegianceComponent>(store_, other, components::Allegiance);
      if (other != unit && otherSide != nullptr && otherSide->side == allegiance->side &&
          entityInfo_.hasActedThisTurn(other))
      {
        finished.push_back(static_cast<components::BehaviourTreeComponent*>(component.get()));
      }
    }
    for (auto* component : finished)
    {
      component->doneForTurn = true;
    }
    if (components::ActionPointsComponent* points = store_.findSideActionPoints(allegiance->side))
    {
      const int64_t left = static_cast<int64_t>(points->available) - order->actionPointCost();
      points->available = static_cast<uint32_t>(std::max<int64_t>(0, left));
      logger_log(LOG_LEVEL_INFO, "Side: %u, consuming: %d action points", allegiance->side,
                 order->actionPointCost());
    }
  }
  replay_.recordOrder(order, side, fromReplay);
  accelerator_.onOrderDispatched(*order, side);
  if (displays_ != nullptr)
  {
    if (order->type() != ForceMarchRoll)
    {
      displays_->noteOrderInLog(*order);
    }
    displays_->refreshActionPoints();
    displays_->showOrderCost(*order);
  }
  const int32_t type = order->type();
  tree->order = std::move(order);
  logger_log(LOG_LEVEL_INFO, "Dispatched an order: %s", std::string(orderTypeName(type)).c_str());
}

} // namespace orders

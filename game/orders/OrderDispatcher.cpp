/*
 * Settles what an order means for its side and then leaves it in the unit's behaviour tree. An
 * order from outside is first looked up in the side's list of possible orders and swapped for the
 * listed form. Points, the finished marks of other units, the replay record, the displays and the
 * tree are touched only once the tree and side checks have passed. The order goes into the tree
 * last, since the earlier steps still read it.
 */
#include "game/orders/OrderDispatcher.h"

#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/core/log/Logger.h"
#include "game/logic/EntityInfo.h"
#include "game/orders/AIAccelerator.h"
#include "game/orders/Order.h"
#include "game/orders/PlayerManager.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/UnitState.h"
#include "game/replay/ReplaySystem.h"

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
  accelerator_.setWorld(world);
}

void OrderDispatcher::clearWorld()
{
  accelerator_.reset();
}

std::string OrderDispatcher::checkOutsideOrder(const Order& order, uint32_t side,
                                               std::shared_ptr<Order>* local)
{
  // players_ is null until a player manager assigns itself and again after that manager is
  // destroyed; outside orders are refused in both cases.
  PossibleOrders* list = players_ != nullptr ? players_->possibleOrdersOf(side) : nullptr;
  if (list == nullptr)
  {
    return "no such side in the game";
  }
  std::string refusal;
  std::shared_ptr<Order> form = list->localFormOf(order, refusal);
  if (form == nullptr)
  {
    return refusal;
  }
  if (local != nullptr)
  {
    *local = std::move(form);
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
    std::shared_ptr<Order> local;
    const std::string refusal = checkOutsideOrder(*order, side, &local);
    // A refused order ends here, before it can cost points or reach the replay record.
    if (!refusal.empty())
    {
      logger_log(LOG_LEVEL_WARNING, "Refused an order from outside for %u (%s): %s", unit,
                 std::string(orderTypeName(order->type())).c_str(), refusal.c_str());
      return;
    }
    // Carried out as listed here: a cost, a force march or a weapon's firing entity never comes from
    // the wire.
    order = std::move(local);
  }
  // This test comes before the charge, so a side does not pay for an order that no tree can take.
  auto* tree = componentOf<components::BehaviourTreeComponent>(store_, unit, components::BehaviourTree);
  if (tree == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Can't dispatch an order for %u: no behaviour tree", unit);
    return;
  }
  // A unit without an allegiance skips the side check, the finishing of other units and the
  // charge, but its order is still recorded and handed over.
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
      // Ordering one unit ends the turn of the side's other units that have already acted. The
      // ordered unit is left out, so it may go on with its own turn.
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
      // The difference is taken in signed 64 bits so that it can go below zero: 2 points less a
      // cost of 3 gives -1, which is stored as 0. In unsigned 32 bits it would wrap to 4294967295.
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
  // Read before the move below, which leaves order null.
  const int32_t type = order->type();
  tree->order = std::move(order);
  logger_log(LOG_LEVEL_INFO, "Dispatched an order: %s", std::string(orderTypeName(type)).c_str());
}

} // namespace orders

#pragma once
// The single entry through which an order reaches a unit, from the local player, the computer, a
// replay or the network peer: it checks the unit and its side, settles action points and the turn of
// the side's other units, has the order recorded, tells the displays and hands the order to the
// unit's behaviour tree.

#include <cstdint>
#include <memory>
#include <string>

namespace state
{
class EntityManager;
}
namespace systems
{
class ReplaySystem;
}
namespace logic
{
class EntityInfo;
}
namespace staticmodel
{
class World;
}
namespace core
{
class PlayerManager;
}

namespace orders
{

class AIAccelerator;
class Order;

// What the battle screen shows of dispatched orders: the event log, the action-points display and
// the floating cost labels. Headless games have none.
class OrderDisplays
{
public:
  virtual ~OrderDisplays() = default;
  virtual void noteOrderInLog(const Order& order) = 0;
  virtual void refreshActionPoints() = 0;
  virtual void showOrderCost(const Order& order) = 0;
};

class OrderDispatcher
{
public:
  OrderDispatcher(state::EntityManager& store, systems::ReplaySystem& replay, logic::EntityInfo& entityInfo,
                  AIAccelerator& accelerator, OrderDisplays* displays = nullptr);
  OrderDispatcher(const OrderDispatcher&) = delete;
  OrderDispatcher& operator=(const OrderDispatcher&) = delete;

  // fromReplay: the order comes from a replay or the network rather than from this machine's
  // players; such an order is carried out only in the form this machine's listing gives it, and is
  // refused (logged) when the listing has no such order.
  void dispatch(std::shared_ptr<Order> order, uint32_t side, bool fromReplay);

  void assignWorld(const staticmodel::World* world);
  void clearWorld();
  // The players whose possible-order lists judge orders from outside; none refuses every such order.
  void assignPlayers(const core::PlayerManager* players) { players_ = players; }

  // Why an order from outside may not be carried out for the side (empty when it may): the listing
  // that this machine builds now for the order's unit must hold the same order. On success local, when
  // given, receives the order in that listing's form (costs and flags are this machine's).
  std::string checkOutsideOrder(const Order& order, uint32_t side, std::shared_ptr<Order>* local = nullptr);

private:
  state::EntityManager& store_;
  systems::ReplaySystem& replay_;
  logic::EntityInfo& entityInfo_;
  AIAccelerator& accelerator_;
  OrderDisplays* displays_;
  const core::PlayerManager* players_ = nullptr;
};

} // namespace orders

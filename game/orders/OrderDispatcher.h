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
  // players; such an order is checked against the world first and refused (logged) when it does not
  // fit it.
  void dispatch(std::shared_ptr<Order> order, uint32_t side, bool fromReplay);

  void assignWorld(const staticmodel::World* world);
  void clearWorld();

  // Why an order from outside does not fit the world (empty when it does): the unit must exist and
  // belong to the phasing side, hexes must lie on the map and the entities it names must exist.
  std::string checkOutsideOrder(const Order& order, uint32_t side) const;

private:
  state::EntityManager& store_;
  systems::ReplaySystem& replay_;
  logic::EntityInfo& entityInfo_;
  AIAccelerator& accelerator_;
  OrderDisplays* displays_;
  const staticmodel::World* world_ = nullptr;
};

} // namespace orders

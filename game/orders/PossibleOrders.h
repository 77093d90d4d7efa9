#pragma once
// For one side: the orders that may be given now, for the side as a whole (end the turn, resign)
// and for its selected unit, and the gate through which every locally given order passes.

#include "game/orders/PossibleOrder.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
class World;
} // namespace staticmodel
namespace gamerules
{
class CombatFactory;
}
namespace logic
{
class CombatInfo;
class EntityInfo;
class PositionInfo;
class MoveInfo;
} // namespace logic
namespace systems
{
class ReplaySystem;
}
namespace components
{
class BlueprintManager;
}
namespace state
{
class SpawnableManager;
}
namespace core
{
class PlayerManager;
}

namespace orders
{

class OrderDispatcher;

class PossibleOrders
{
public:
  PossibleOrders(uint32_t side, state::EntityManager& store, const staticmodel::Mod& mod,
                 const staticmodel::World& world, OrderDispatcher& dispatcher,
                 const gamerules::CombatFactory& combatFactory, logic::CombatInfo& combatInfo,
                 logic::EntityInfo& entityInfo, logic::PositionInfo& positions, logic::MoveInfo& moveInfo,
                 systems::ReplaySystem& replay, const state::SpawnableManager& spawnables,
                 components::BlueprintManager& blueprints, const core::PlayerManager& players);
  PossibleOrders(const PossibleOrders&) = delete;
  PossibleOrders& operator=(const PossibleOrders&) = delete;

  int64_t selectedEntity() const { return selected_; }
  uint32_t side() const { return side_; }
  const PossibleOrderList& orders() const { return orders_; }
  bool canChangeFacing() const { return canChangeFacing_; }

  void selectEntity(uint32_t entity);
  void clearSelection();
  // Refills the list for the present stage, turn and selection.
  void rebuild();
  // The issue gate: passes the order to the dispatcher only in the right stage and moment; drops it
  // silently otherwise.
  void issueOrder(std::shared_ptr<Order> order);
  // Whether the gate would pass an order of the type now.
  bool gatePasses(int32_t orderType) const;
  // For an order from outside (a peer or a replay): the order of this side's listing, built here and
  // now for the unit the order names, that names the same act, so that its costs and flags are this
  // machine's; a Face order when the unit may turn and the angle is a finite number; the roll the
  // force-march control would be offered. Null, with the reason, when there is none. The selection
  // and the entries of the list are left as they were.
  std::shared_ptr<Order> localFormOf(const Order& order, std::string& refusal);

  // Adds the side's units that still have something to do (only while it is phasing in play and no
  // action runs); relaxed is passed on to the morph and unload scans.
  void collectUnitsWithOrders(std::set<uint32_t>& units, bool relaxed);
  // The phasing side has nothing left to order; offMapOnly tells that every unit it could still
  // order stands off the map.
  bool nothingLeftToOrder(bool& offMapOnly);

private:
  // Stage, phasing side and whether an action runs, from the TurnCounter; false without one.
  bool readTurn(uint32_t& stage, uint32_t& phasing, bool& acting, uint32_t& turnEntity) const;
  bool selectedBelongsHere(uint32_t entity) const;
  void listPlayOrders(uint32_t entity);
  void listSetUpOrders(uint32_t entity);
  bool treeHandles(uint32_t entity, int32_t orderType) const;
  // localFormOf over the list as rebuilt for the order's unit.
  std::shared_ptr<Order> findLocalForm(const Order& order, std::string& refusal);

  int64_t selected_ = -1;
  uint32_t side_;
  PossibleOrderList orders_;
  state::EntityManager& store_;
  const staticmodel::Mod& mod_;
  const staticmodel::World& world_;
  OrderDispatcher& dispatcher_;
  const gamerules::CombatFactory& combatFactory_;
  logic::CombatInfo& combatInfo_;
  logic::EntityInfo& entityInfo_;
  logic::PositionInfo& positions_;
  logic::MoveInfo& moveInfo_;
  bool canChangeFacing_ = false;
  systems::ReplaySystem& replay_;
  const state::SpawnableManager& spawnables_;
  components::BlueprintManager& blueprints_;
  const core::PlayerManager& players_;
};

} // namespace orders

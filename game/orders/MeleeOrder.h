#pragma once
// A close attack on a unit in a neighbouring hex: the order, the listing of the melees a unit may
// make now with the expected losses of both sides, and the close-combat estimate of an order.

#include "game/orders/Order.h"
#include "game/orders/PossibleOrder.h"

#include <memory>

namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
class World;
} // namespace staticmodel
namespace logic
{
class CombatInfo;
class EntityInfo;
class PositionInfo;
} // namespace logic
namespace gamerules
{
class CloseCombat;
}

namespace orders
{

class MeleeOrder final : public Order
{
public:
  // Cost 2.
  MeleeOrder(uint32_t unit, uint32_t target) : unit_(unit), target_(target) {}
  MeleeOrder(uint32_t unit, uint32_t target, int32_t cost) : unit_(unit), target_(target), cost_(cost) {}

  int32_t type() const override { return Melee; }
  uint32_t entity() const override { return unit_; }
  uint32_t targetEntity() const { return target_; }
  bool finishesUnit(const state::EntityManager&) const override { return true; }
  bool isValid(const state::EntityManager& store, logic::CombatInfo& combatInfo) const override
  {
    return Order::isValid(store, combatInfo) && targetStillStands(store, target_);
  }
  std::string describe() const override;
  bool equals(const Order& other) const override;
  int32_t actionPointCost() const override { return cost_; }
  std::shared_ptr<Order> clone() const override
  {
    return std::make_shared<MeleeOrder>(unit_, target_, cost_);
  }
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

  // Appends a PossibleMelee for every enemy the unit may attack hand to hand now. The list already
  // holds the unit's possible moves: a lone leader the unit could walk onto is not offered.
  static void appendPossibleMelees(uint32_t unit, state::EntityManager& store, const staticmodel::Mod& mod,
                                   const staticmodel::World& world, PossibleOrderList& out,
                                   logic::CombatInfo& combatInfo, logic::EntityInfo& entityInfo,
                                   logic::PositionInfo& positions);
  // The close-combat estimate of the order, chosen by the target's defence; null when the unit has no
  // close weapon, stands off the map, or the target has no defence a close combat knows. The shared
  // pointer destroys the estimate by its own type.
  static std::shared_ptr<const gamerules::CloseCombat>
  makeCloseCombat(const MeleeOrder& order, const staticmodel::World& world, state::EntityManager& store,
                  const staticmodel::Mod& mod, logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                  logic::EntityInfo& entityInfo);

private:
  uint32_t unit_;
  uint32_t target_;
  int32_t cost_ = 2;
};

} // namespace orders

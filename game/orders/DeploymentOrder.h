#pragma once
// Placing a unit that waits off the map on a hex of its side's deployment area or points.

#include "game/orders/Order.h"
#include "game/orders/PossibleOrder.h"

#include <set>

namespace staticmodel
{
class Mod;
class World;
} // namespace staticmodel
namespace logic
{
class EntityInfo;
class PositionInfo;
} // namespace logic

namespace orders
{

class DeploymentOrder final : public Order
{
public:
  DeploymentOrder(uint32_t entity, int32_t cost, int32_t hex) : entity_(entity), cost_(cost), hex_(hex) {}

  int32_t type() const override { return Deployment; }
  uint32_t entity() const override { return entity_; }
  int32_t targetHex() const { return hex_; }
  bool finishesUnit(const state::EntityManager&) const override { return true; }
  std::string describe() const override;
  // The cost is not compared.
  bool equals(const Order& other) const override;
  int32_t actionPointCost() const override { return cost_; }
  std::shared_ptr<Order> clone() const override
  {
    return std::make_shared<DeploymentOrder>(entity_, cost_, hex_);
  }
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

  // Appends one order per hex of the unit's deployment area (or, without one, of its named
  // deployment points) on which it may stand now, in ascending hex order.
  static void appendPossibleDeployments(uint32_t entity, state::EntityManager& store,
                                        const staticmodel::Mod& mod, const staticmodel::World& world,
                                        PossibleOrderList& out, logic::PositionInfo& positions,
                                        logic::EntityInfo& entityInfo);
  // Whether the set-up would let the unit stand on the hex with the units now there, as it asks for
  // each hex it offers (a unit already on the hex is asked as if it came from off the map). The
  // deployment planner asks the same, so that no unit is put where the player could not put it.
  static bool mayStandOnHex(uint32_t entity, int32_t hex, const state::EntityManager& store,
                            const staticmodel::World& world, logic::PositionInfo& positions,
                            const logic::EntityInfo& entityInfo);
  // The hexes of the side's deployment area: the area "deploy<side>" and every part of it a map names
  // after it ("deploy1-centre", "deploy1-left", ...); empty where the map gives the side none.
  static std::set<int32_t> sideAreaHexes(const staticmodel::World& world, uint32_t side);

private:
  uint32_t entity_;
  int32_t cost_;
  int32_t hex_;
};

} // namespace orders

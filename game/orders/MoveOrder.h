#pragma once
// Moving a unit to a hex: the order, its force-march rule, the listing of a unit's possible moves
// and the scan of the phasing side's units that may still move.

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
class MoveInfo;
} // namespace logic
namespace systems
{
class ReplaySystem;
}

namespace gamerules
{
class EnemyDistanceMap;
class HexPathSearch;
} // namespace gamerules

namespace orders
{

class MoveOrder final : public Order
{
public:
  // No force march, cost 1.
  MoveOrder(uint32_t unit, int32_t destination) : unit_(unit), destination_(destination) {}
  MoveOrder(uint32_t unit, int32_t destination, bool forceMarch, int32_t cost)
      : forceMarch_(forceMarch), unit_(unit), destination_(destination), cost_(cost)
  {
  }

  int32_t type() const override { return Move; }
  uint32_t entity() const override { return unit_; }
  int32_t destinationHex() const { return destination_; }
  bool isForceMarch() const { return forceMarch_; }
  bool finishesUnit(const state::EntityManager& store) const override;
  std::string describe() const override;
  bool equals(const Order& other) const override;
  int32_t actionPointCost() const override { return cost_; }
  std::shared_ptr<Order> clone() const override;
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

  // The path search of the unit's moves as the move listing sets it up (its allowance left to the
  // caller), over the given enemy distances, which must outlive it; null when the unit has no side,
  // Mobility or movement ability.
  static std::shared_ptr<gamerules::HexPathSearch>
  makeMoveSearch(uint32_t unit, state::EntityManager& store, const staticmodel::World& world,
                 logic::EntityInfo& entityInfo, logic::MoveInfo& moveInfo, const staticmodel::Mod& mod,
                 gamerules::EnemyDistanceMap& distances);
  // The part of that set-up that moves and charges share: the mover's records, its Obstruction flags
  // and the strategic enemy distance, with the given purpose (0 move, 1 charge); no strategic bonus,
  // zone-of-control mode or child links.
  static std::shared_ptr<gamerules::HexPathSearch>
  makeBaseSearch(uint32_t unit, state::EntityManager& store, const staticmodel::World& world,
                 logic::EntityInfo& entityInfo, const staticmodel::Mod& mod,
                 gamerules::EnemyDistanceMap& distances, int32_t purpose);
  // Appends the unit's possible moves: the hexes of its advance after combat, or every hex its path
  // search reaches where it may stop.
  static void appendPossibleMoves(uint32_t unit, state::EntityManager& store, const staticmodel::World& world,
                                  PossibleOrderList& out, logic::EntityInfo& entityInfo,
                                  logic::PositionInfo& positions, logic::MoveInfo& moveInfo,
                                  const staticmodel::Mod& mod, const systems::ReplaySystem& replay);
  // Sets the order's force march and cost by the unit's troop type and the straight distance.
  static void applyForceMarch(uint32_t unit, int32_t destination, bool forceMarchPossible, MoveOrder& order,
                              logic::PositionInfo& positions, const staticmodel::World& world,
                              const state::EntityManager& store);
  // Inserts the phasing side's units that may still be given a move, and the unit offered an advance
  // after combat.
  static void collectMovableUnits(std::set<uint32_t>& units, const state::EntityManager& store,
                                  const staticmodel::World& world, const logic::EntityInfo& entityInfo,
                                  const systems::ReplaySystem& replay, const staticmodel::Mod& mod);

  // Only the force-march rule writes these, while the order is being listed.
  void setForceMarch(bool forceMarch, int32_t cost)
  {
    forceMarch_ = forceMarch;
    cost_ = cost;
  }

private:
  bool forceMarch_ = false;
  uint32_t unit_;
  int32_t destination_;
  int32_t cost_ = 1;
};

} // namespace orders

#pragma once
// A charge: a move along a path that ends in a close attack on the defender. The order, the listing
// of the charges a unit may make now (one per destination hex and target, with the expected losses
// and whether the target will evade), the path the interface draws for one, the close-combat
// estimate of an order, and the retargeting of a charge whose target got away.

#include "game/orders/Order.h"
#include "game/orders/PossibleOrder.h"

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Hex;
class Mod;
class World;
} // namespace staticmodel
namespace logic
{
class CombatInfo;
class EntityInfo;
class MoveInfo;
class PositionInfo;
} // namespace logic
namespace gamerules
{
class CloseCombat;
}
namespace components
{
class BehaviourTreeComponent;
}
namespace behaviours
{
struct BehaviourContext;
class PathMoveActionData;
} // namespace behaviours

namespace orders
{

class ChargeOrder final : public Order
{
public:
  // For the pruning of charges: the position of a listed entry and the length of its path.
  using NotedCharge = std::pair<size_t, int32_t>;

  ChargeOrder(uint32_t unit, int32_t destinationHex, int32_t attackHex, uint32_t defender)
      : unit_(unit), defender_(defender), destination_(destinationHex), attackHex_(attackHex)
  {
  }

  int32_t type() const override { return Charge; }
  uint32_t entity() const override { return unit_; }
  uint32_t targetEntity() const { return defender_; }
  int32_t destinationHex() const { return destination_; }
  int32_t attackHex() const { return attackHex_; }
  bool finishesUnit(const state::EntityManager&) const override { return true; }
  bool isValid(const state::EntityManager& store, logic::CombatInfo& combatInfo) const override
  {
    return Order::isValid(store, combatInfo) && targetStillStands(store, defender_);
  }
  std::string describe() const override;
  bool equals(const Order& other) const override;
  int32_t actionPointCost() const override { return 1; }
  std::shared_ptr<Order> clone() const override
  {
    return std::make_shared<ChargeOrder>(unit_, destination_, attackHex_, defender_);
  }
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

  // Appends a PossibleCharge for every destination hex the unit's charge search reaches and every
  // enemy it may strike from there. The list already holds the unit's possible moves.
  static void appendPossibleCharges(uint32_t unit, state::EntityManager& store,
                                    const staticmodel::World& world, PossibleOrderList& out,
                                    logic::EntityInfo& entityInfo, logic::CombatInfo& combatInfo,
                                    logic::PositionInfo& positions, logic::MoveInfo& moveInfo,
                                    const staticmodel::Mod& mod);
  // The hexes a charge of the unit could strike now, were an enemy standing there: those next to a hex
  // its charge search enters within its allowance, beyond the unit's own neighbours. More than the charges
  // listed for that enemy may be: a charge ends only where it meets one, so a path may run out first.
  static void hexesWithinChargeReach(uint32_t unit, state::EntityManager& store,
                                     const staticmodel::World& world, logic::EntityInfo& entityInfo,
                                     logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                                     logic::MoveInfo& moveInfo, const staticmodel::Mod& mod,
                                     std::set<int32_t>& hexes);
  // The charges that end in the destination hex, reached along a path of pathLength hexes (start
  // included); each appended entry is noted with that length.
  static void appendChargesFromHex(uint32_t unit, int32_t destination, int32_t pathLength,
                                   state::EntityManager& store, const staticmodel::World& world,
                                   PossibleOrderList& out, logic::EntityInfo& entityInfo,
                                   logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                                   const staticmodel::Mod& mod, std::vector<NotedCharge>& noted);
  // The hexes of the charge path from the unit's hex to the destination, start included; nothing
  // when the unit lacks Position, Allegiance, Mobility or Obstruction or cannot charge there.
  static void chargePathHexes(std::vector<const staticmodel::Hex*>& out, uint32_t unit, int32_t destination,
                              state::EntityManager& store, const staticmodel::World& world,
                              const staticmodel::Mod& mod, logic::EntityInfo& entityInfo);
  // The close-combat estimate of the charge, chosen by the charger's own defence; null when none
  // applies. The shared pointer destroys the estimate by its own type.
  static std::shared_ptr<const gamerules::CloseCombat>
  makeCloseCombat(const ChargeOrder& order, const staticmodel::World& world, state::EntityManager& store,
                  const staticmodel::Mod& mod, logic::CombatInfo& combatInfo, logic::PositionInfo& positions,
                  logic::EntityInfo& entityInfo);
  // Called as the charger nears the end of its path: when its target has moved away, the enemy next
  // to the path's end with the largest expected losses becomes the target, and the path's curve is
  // rebuilt to face it. Nothing changes while the target stays, or when no enemy is there.
  static void retargetEvadedCharge(components::BehaviourTreeComponent& component,
                                   behaviours::BehaviourContext& context, uint32_t unit,
                                   behaviours::PathMoveActionData& record, const staticmodel::Mod& mod);

private:
  // The hexes a charge of the unit may end in now (or, with stoppingOnly false, pass through), with the
  // length of the path there (start included); empty when the unit may not charge now.
  static std::map<int32_t, int32_t>
  chargeDestinations(uint32_t unit, state::EntityManager& store, const staticmodel::World& world,
                     logic::EntityInfo& entityInfo, logic::CombatInfo& combatInfo,
                     logic::PositionInfo& positions, logic::MoveInfo& moveInfo, const staticmodel::Mod& mod,
                     bool stoppingOnly);

  uint32_t unit_;
  uint32_t defender_;
  int32_t destination_;
  int32_t attackHex_;
};

} // namespace orders

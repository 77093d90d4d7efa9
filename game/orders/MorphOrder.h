#pragma once
// Asks a unit to take the next form of its morph chain; the unit's morph action picks the form.

#include "game/orders/Order.h"
#include "game/orders/PossibleOrder.h"

#include <set>

namespace staticmodel
{
class Mod;
}
namespace logic
{
class CombatInfo;
class EntityInfo;
class MoveInfo;
class PositionInfo;
} // namespace logic
namespace systems
{
class ReplaySystem;
}
namespace components
{
class BlueprintManager;
}

namespace orders
{

class MorphOrder final : public Order
{
public:
  explicit MorphOrder(uint32_t entity) : entity_(entity) {}

  int32_t type() const override { return Morph; }
  uint32_t entity() const override { return entity_; }
  bool finishesUnit(const state::EntityManager&) const override { return false; }
  std::string describe() const override { return "Morph " + std::to_string(entity_); }
  bool equals(const Order& other) const override;
  int32_t actionPointCost() const override { return 0; }
  std::shared_ptr<Order> clone() const override { return std::make_shared<MorphOrder>(entity_); }
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

  // Appends the unit's morph when it may morph now: it has neither fought nor fired, is not finished
  // for the turn, and its chain offers a form its hex admits.
  static void appendPossibleMorphs(uint32_t entity, state::EntityManager& store, PossibleOrderList& out,
                                   logic::EntityInfo& entityInfo, logic::MoveInfo& moveInfo,
                                   logic::PositionInfo& positions, logic::CombatInfo& combatInfo,
                                   const systems::ReplaySystem& replay, const staticmodel::Mod& mod,
                                   components::BlueprintManager& blueprints);
  // Inserts the phasing side's units that may still morph; relaxed lets units that moved or morphed
  // already count (the computer player's view).
  static void collectMorphableUnits(std::set<uint32_t>& units, const state::EntityManager& store,
                                    const logic::EntityInfo& entityInfo, bool relaxed,
                                    const staticmodel::Mod& mod, logic::CombatInfo& combatInfo);

private:
  uint32_t entity_;
};

} // namespace orders

#pragma once
// An infantry unit's morale roll for a force march: on success its allowance grows by one this turn.
// Not listed with the unit's other orders: the force-march control asks for it on its own.

#include "game/orders/Order.h"
#include "game/orders/PossibleOrder.h"

namespace orders
{

class ForceMarchRollOrder final : public Order
{
public:
  explicit ForceMarchRollOrder(uint32_t entity) : entity_(entity) {}

  int32_t type() const override { return ForceMarchRoll; }
  uint32_t entity() const override { return entity_; }
  // The roll once made; -1 before.
  int32_t roll() const { return roll_; }
  void setRoll(int32_t roll) { roll_ = roll; }
  bool finishesUnit(const state::EntityManager&) const override { return false; }
  std::string describe() const override;
  // The roll is not compared.
  bool equals(const Order& other) const override;
  int32_t actionPointCost() const override { return 1; }
  // A fresh order: the roll is not copied.
  std::shared_ptr<Order> clone() const override { return std::make_shared<ForceMarchRollOrder>(entity_); }
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

  // Appends the roll when the unit may roll now.
  static void appendPossibleForceMarchRoll(uint32_t entity, state::EntityManager& store,
                                           PossibleOrderList& out);

private:
  uint32_t entity_;
  int32_t roll_ = -1;
};

} // namespace orders

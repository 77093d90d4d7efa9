#pragma once
// Asks a unit to take the next form of its morph chain; the unit's morph action picks the form.

#include "game/orders/Order.h"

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

private:
  uint32_t entity_;
};

} // namespace orders

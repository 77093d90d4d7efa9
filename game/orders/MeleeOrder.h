#pragma once
// A close attack on a unit in a neighbouring hex.

#include "game/orders/Order.h"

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
  std::string describe() const override;
  bool equals(const Order& other) const override;
  int32_t actionPointCost() const override { return cost_; }
  std::shared_ptr<Order> clone() const override
  {
    return std::make_shared<MeleeOrder>(unit_, target_, cost_);
  }
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

private:
  uint32_t unit_;
  uint32_t target_;
  int32_t cost_ = 2;
};

} // namespace orders

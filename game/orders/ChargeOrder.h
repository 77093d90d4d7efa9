#pragma once
// A charge: a move along a path that ends in a close attack on the defender.

#include "game/orders/Order.h"

namespace orders
{

class ChargeOrder final : public Order
{
public:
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
  std::string describe() const override;
  bool equals(const Order& other) const override;
  int32_t actionPointCost() const override { return 1; }
  std::shared_ptr<Order> clone() const override
  {
    return std::make_shared<ChargeOrder>(unit_, destination_, attackHex_, defender_);
  }
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

private:
  uint32_t unit_;
  uint32_t defender_;
  int32_t destination_;
  int32_t attackHex_;
};

} // namespace orders

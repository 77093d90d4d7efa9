/*
 * Holds plain value orders that cost no action points and are cloned by building a new one from
 * the same fields. Two of them finish the unit they are given to, while a change of facing leaves
 * it free to act further. They keep entity ids rather than pointers, so an order can outlive its
 * unit; Order::isValid tells whether the unit still exists.
 */
#pragma once
// The three simplest order kinds: ending the turn and resigning (both given to the entity that holds
// the TurnCounter) and turning a unit to a new facing.

#include "game/orders/Order.h"

namespace orders
{

class EndTurnOrder final : public Order
{
public:
  explicit EndTurnOrder(uint32_t unit) : unit_(unit) {}
  int32_t type() const override { return EndTurn; }
  uint32_t entity() const override { return unit_; }
  bool finishesUnit(const state::EntityManager&) const override { return true; }
  std::string describe() const override { return "End the turn"; }
  // Only the kind is compared, so the orders of two different units to end the turn count as
  // equal.
  bool equals(const Order& other) const override { return other.type() == EndTurn; }
  int32_t actionPointCost() const override { return 0; }
  std::shared_ptr<Order> clone() const override { return std::make_shared<EndTurnOrder>(unit_); }
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

private:
  uint32_t unit_;
};

class ResignOrder final : public Order
{
public:
  explicit ResignOrder(uint32_t unit) : unit_(unit) {}
  int32_t type() const override { return Resign; }
  uint32_t entity() const override { return unit_; }
  bool finishesUnit(const state::EntityManager&) const override { return true; }
  std::string describe() const override { return "Resign"; }
  // As with ending the turn, the unit plays no part in the comparison.
  bool equals(const Order& other) const override { return other.type() == Resign; }
  int32_t actionPointCost() const override { return 0; }
  std::shared_ptr<Order> clone() const override { return std::make_shared<ResignOrder>(unit_); }
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

private:
  uint32_t unit_;
};

// The facing is an angle in radians, atan2 of the Facing component's direction (y, x).
class FaceOrder final : public Order
{
public:
  // The angle is stored as given, without being wrapped into a range. A direction of x = 0, y = 1
  // gives about 1.57.
  FaceOrder(uint32_t unit, float facing) : unit_(unit), facing_(facing) {}
  int32_t type() const override { return Face; }
  uint32_t entity() const override { return unit_; }
  float facing() const { return facing_; }
  // Turning does not use up the unit, so further orders can follow it.
  bool finishesUnit(const state::EntityManager&) const override { return false; }
  std::string describe() const override;
  bool equals(const Order& other) const override;
  int32_t actionPointCost() const override { return 0; }
  std::shared_ptr<Order> clone() const override { return std::make_shared<FaceOrder>(unit_, facing_); }
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

private:
  uint32_t unit_;
  float facing_;
};

} // namespace orders

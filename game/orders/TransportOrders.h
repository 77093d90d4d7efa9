#pragma once
// A transporter picks up a unit of its side (Load) or sets its cargo down (Unload).

#include "game/orders/Order.h"

namespace orders
{

class UnloadOrder final : public Order
{
public:
  explicit UnloadOrder(uint32_t transporter) : transporter_(transporter) {}

  int32_t type() const override { return Unload; }
  uint32_t entity() const override { return transporter_; }
  bool finishesUnit(const state::EntityManager&) const override { return true; }
  std::string describe() const override { return "Unload " + std::to_string(transporter_); }
  bool equals(const Order& other) const override;
  int32_t actionPointCost() const override { return 0; }
  std::shared_ptr<Order> clone() const override { return std::make_shared<UnloadOrder>(transporter_); }
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

private:
  uint32_t transporter_;
};

class LoadOrder final : public Order
{
public:
  LoadOrder(uint32_t transporter, uint32_t cargo) : transporter_(transporter), cargo_(cargo) {}

  int32_t type() const override { return Load; }
  uint32_t entity() const override { return transporter_; }
  uint32_t cargo() const { return cargo_; }
  bool finishesUnit(const state::EntityManager&) const override { return true; }
  std::string describe() const override { return "Load " + std::to_string(transporter_); }
  // Only the transporter is compared.
  bool equals(const Order& other) const override;
  int32_t actionPointCost() const override { return 0; }
  std::shared_ptr<Order> clone() const override { return std::make_shared<LoadOrder>(transporter_, cargo_); }
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

private:
  uint32_t transporter_;
  uint32_t cargo_;
};

} // namespace orders

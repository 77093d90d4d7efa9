#pragma once
// A transporter picks up a unit of its side (Load) or sets its cargo down (Unload).

#include "game/orders/Order.h"
#include "game/orders/PossibleOrder.h"

#include <set>

namespace staticmodel
{
class Hex;
class Mod;
class World;
} // namespace staticmodel
namespace logic
{
class EntityInfo;
class MoveInfo;
class PositionInfo;
} // namespace logic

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

  // Appends the unload of the transporter when its first cargo may get off where it stands.
  static void appendPossibleUnloads(uint32_t transporter, state::EntityManager& store,
                                    const staticmodel::World& world, PossibleOrderList& out,
                                    logic::EntityInfo& entityInfo, logic::PositionInfo& positions,
                                    logic::MoveInfo& moveInfo, const staticmodel::Mod& mod);
  // With relaxed set, inserts the phasing side's transporters that could unload now; nothing
  // otherwise.
  static void collectUnloadingTransporters(std::set<uint32_t>& units, state::EntityManager& store,
                                           logic::PositionInfo& positions, logic::MoveInfo& moveInfo,
                                           logic::EntityInfo& entityInfo, const staticmodel::World& world,
                                           bool relaxed, const staticmodel::Mod& mod);
  // Open ground or beach without secondary terrain other than fields.
  static bool isLandingHex(const staticmodel::Hex& hex);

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

  // Appends one load per transporter of the unit's side that is waiting for this unit and has a free
  // place, when the unit stands on a landing hex the transporter may share.
  static void appendPossibleLoads(uint32_t unit, state::EntityManager& store, const staticmodel::World& world,
                                  PossibleOrderList& out, logic::EntityInfo& entityInfo,
                                  logic::PositionInfo& positions, const staticmodel::Mod& mod);

private:
  uint32_t transporter_;
  uint32_t cargo_;
};

} // namespace orders

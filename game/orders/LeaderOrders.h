#pragma once
// The leader orders: a free leader joins a unit of its side in its hex, a joined pair separates,
// and a leader rallies a shaken unit beside it (one morale point, one action point).

#include "game/orders/Order.h"
#include "game/orders/PossibleOrder.h"

namespace staticmodel
{
class Mod;
class World;
} // namespace staticmodel

namespace logic
{
class EntityInfo;
class PositionInfo;
} // namespace logic

namespace orders
{

class JoinOrder final : public Order
{
public:
  JoinOrder(uint32_t leader, uint32_t unit) : leader_(leader), unit_(unit) {}

  int32_t type() const override { return Join; }
  uint32_t entity() const override { return leader_; }
  uint32_t joinedUnit() const { return unit_; }
  bool finishesUnit(const state::EntityManager&) const override { return false; }
  std::string describe() const override;
  bool equals(const Order& other) const override;
  int32_t actionPointCost() const override { return 0; }
  std::shared_ptr<Order> clone() const override { return std::make_shared<JoinOrder>(leader_, unit_); }
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

  // Appends a PossibleJoin for every partner of the entity in its hex.
  static void appendPossibleJoins(uint32_t entity, state::EntityManager& store, const staticmodel::Mod& mod,
                                  const staticmodel::World& world, PossibleOrderList& out,
                                  logic::EntityInfo& entityInfo, logic::PositionInfo& positions);

private:
  uint32_t leader_;
  uint32_t unit_;
};

// Given to either the joined leader or the unit it is joined to.
class UnjoinOrder final : public Order
{
public:
  explicit UnjoinOrder(uint32_t entity) : entity_(entity) {}

  int32_t type() const override { return Unjoin; }
  uint32_t entity() const override { return entity_; }
  // True when the entity has already moved, fired or fought this turn.
  bool finishesUnit(const state::EntityManager& store) const override;
  std::string describe() const override;
  bool equals(const Order& other) const override;
  int32_t actionPointCost() const override { return 0; }
  std::shared_ptr<Order> clone() const override { return std::make_shared<UnjoinOrder>(entity_); }
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

  static void appendPossibleUnjoins(uint32_t entity, state::EntityManager& store, const staticmodel::Mod& mod,
                                    const staticmodel::World& world, PossibleOrderList& out,
                                    logic::EntityInfo& entityInfo, logic::PositionInfo& positions);

private:
  uint32_t entity_;
};

// Given to the unit being rallied.
class RallyOrder final : public Order
{
public:
  RallyOrder(uint32_t unit, uint32_t leader) : unit_(unit), leader_(leader) {}

  int32_t type() const override { return Rally; }
  uint32_t entity() const override { return unit_; }
  uint32_t leader() const { return leader_; }
  bool finishesUnit(const state::EntityManager&) const override { return true; }
  std::string describe() const override;
  bool equals(const Order& other) const override;
  int32_t actionPointCost() const override { return 1; }
  std::shared_ptr<Order> clone() const override { return std::make_shared<RallyOrder>(unit_, leader_); }
  uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const override;

  // At most one PossibleRally for the selected entity of the phasing side.
  static void appendPossibleRallies(uint32_t entity, state::EntityManager& store, const staticmodel::Mod& mod,
                                    const staticmodel::World& world, PossibleOrderList& out,
                                    logic::PositionInfo& positions);
  static bool canLeaderRally(uint32_t entity, const state::EntityManager& store);
  static bool canBeRallied(uint32_t entity, const state::EntityManager& store);
  // The first entity of the hex, other than the given one and of its side, that may rally (want
  // leader) or be rallied; -1 when there is none.
  static int64_t findRallyPartner(bool wantLeader, int32_t hexIndex, uint32_t entity,
                                  const state::EntityManager& store, logic::PositionInfo& positions);

private:
  uint32_t unit_;
  uint32_t leader_;
};

} // namespace orders

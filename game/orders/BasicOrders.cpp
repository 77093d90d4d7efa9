/*
 * Implements the record writing of the basic orders and two checks on whether an order still makes
 * sense. Ending the turn and resigning share one record layout with nothing but the unit, and are
 * told apart by the union type alone.
 */
#include "game/orders/BasicOrders.h"

#include "game/components/HitPointsComponent.h"
#include "game/orders/OrderRecordTable.h"
#include "game/state/EntityManager.h"

#include <fmt/format.h>

namespace orders
{

namespace
{
uint32_t writeUnitOnly(flatbuffers::FlatBufferBuilder& builder, uint32_t unit)
{
  RecordTable table(builder);
  table.addUnsigned(0, unit);
  return table.finish();
}
} // namespace

bool Order::isValid(const state::EntityManager& store, logic::CombatInfo& /*combatInfo*/) const
{
  // The base check asks only that the ordered entity still exists.
  return store.entityExists(entity());
}

bool targetStillStands(const state::EntityManager& store, uint32_t target)
{
  if (!store.entityExists(target))
  {
    return false;
  }
  const auto* hitPoints =
      static_cast<const components::HitPointsComponent*>(store.getComponent(target, components::HitPoints));
  // A target without hit points cannot be worn down, so it stands as long as it exists; one with
  // the component falls at 0 or below.
  return hitPoints == nullptr || hitPoints->current > 0;
}

uint32_t EndTurnOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  unionType = EndTurn + 1;
  return writeUnitOnly(builder, unit_);
}

uint32_t ResignOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  unionType = Resign + 1;
  return writeUnitOnly(builder, unit_);
}

std::string FaceOrder::describe() const
{
  return fmt::format("Change facing of {} to {}", unit_, facing_);
}

bool FaceOrder::equals(const Order& other) const
{
  const auto* face = dynamic_cast<const FaceOrder*>(&other);
  // The angles are compared exactly, with no tolerance, so facings that differ by a rounding error
  // make different orders.
  return face != nullptr && face->unit_ == unit_ && face->facing_ == facing_;
}

uint32_t FaceOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  // Type 0 of a FlatBuffers union means "none", hence the shift by one.
  unionType = Face + 1;
  RecordTable table(builder);
  table.addFloat(1, facing_);
  table.addUnsigned(0, unit_);
  return table.finish();
}

} // namespace orders

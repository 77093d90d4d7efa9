#include "game/orders/MeleeOrder.h"

#include "game/orders/OrderRecordTable.h"

#include <fmt/format.h>

namespace orders
{

std::string MeleeOrder::describe() const
{
  return fmt::format("Melee attack {} with {}", target_, unit_);
}

bool MeleeOrder::equals(const Order& other) const
{
  const auto* melee = dynamic_cast<const MeleeOrder*>(&other);
  return melee != nullptr && melee->unit_ == unit_ && melee->target_ == target_ && melee->cost_ == cost_;
}

uint32_t MeleeOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  unionType = Melee + 1;
  RecordTable table(builder);
  table.addUnsigned(1, target_);
  table.addUnsigned(0, unit_);
  table.addByte(2, static_cast<uint8_t>(cost_ & 0xFF), 2);
  return table.finish();
}

} // namespace orders

#include "game/orders/AttackHexOrder.h"

#include "game/orders/OrderRecordTable.h"
#include "game/staticmodel/RangedWeaponSpec.h"

#include <fmt/format.h>

namespace orders
{

std::string AttackHexOrder::describe() const
{
  return fmt::format("Attack hex {} with {}, using ranged weapon '{}'", hex_, unit_, weapon_->displayName());
}

bool AttackHexOrder::equals(const Order& other) const
{
  const auto* attack = dynamic_cast<const AttackHexOrder*>(&other);
  return attack != nullptr && attack->unit_ == unit_ && attack->hex_ == hex_ &&
         attack->weapon_->name() == weapon_->name();
}

uint32_t AttackHexOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  unionType = AttackHex + 1;
  const uint32_t name = RecordTable::addString(builder, weapon_->name());
  RecordTable table(builder);
  table.addOffset(2, name);
  table.addSigned(1, hex_);
  table.addUnsigned(0, unit_);
  return table.finish();
}

} // namespace orders

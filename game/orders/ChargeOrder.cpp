#include "game/orders/ChargeOrder.h"

#include "game/orders/OrderRecordTable.h"

#include <fmt/format.h>

namespace orders
{

std::string ChargeOrder::describe() const
{
  return fmt::format("Charge {} to hex {}, attack enemy in hex {}", unit_, destination_, attackHex_);
}

bool ChargeOrder::equals(const Order& other) const
{
  const auto* charge = dynamic_cast<const ChargeOrder*>(&other);
  return charge != nullptr && charge->unit_ == unit_ && charge->defender_ == defender_ &&
         charge->destination_ == destination_ && charge->attackHex_ == attackHex_;
}

uint32_t ChargeOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  unionType = Charge + 1;
  RecordTable table(builder);
  table.addSigned(3, attackHex_);
  table.addSigned(2, destination_);
  table.addUnsigned(1, defender_);
  table.addUnsigned(0, unit_);
  return table.finish();
}

} // namespace orders

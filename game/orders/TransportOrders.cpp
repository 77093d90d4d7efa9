#include "game/orders/TransportOrders.h"

#include "game/orders/OrderRecordTable.h"

namespace orders
{

bool UnloadOrder::equals(const Order& other) const
{
  const auto* unload = dynamic_cast<const UnloadOrder*>(&other);
  return unload != nullptr && unload->transporter_ == transporter_;
}

uint32_t UnloadOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  unionType = Unload + 1;
  RecordTable table(builder);
  table.addUnsigned(0, transporter_);
  return table.finish();
}

bool LoadOrder::equals(const Order& other) const
{
  const auto* load = dynamic_cast<const LoadOrder*>(&other);
  return load != nullptr && load->transporter_ == transporter_;
}

uint32_t LoadOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  unionType = Load + 1;
  RecordTable table(builder);
  table.addUnsigned(1, cargo_);
  table.addUnsigned(0, transporter_);
  return table.finish();
}

} // namespace orders

#include "game/orders/MorphOrder.h"

#include "game/orders/OrderRecordTable.h"

namespace orders
{

bool MorphOrder::equals(const Order& other) const
{
  const auto* morph = dynamic_cast<const MorphOrder*>(&other);
  return morph != nullptr && morph->entity_ == entity_;
}

uint32_t MorphOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  unionType = Morph + 1;
  RecordTable table(builder);
  table.addUnsigned(0, entity_);
  return table.finish();
}

} // namespace orders

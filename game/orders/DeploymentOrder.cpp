#include "game/orders/DeploymentOrder.h"

#include "game/orders/OrderRecordTable.h"

#include <fmt/format.h>

namespace orders
{

std::string DeploymentOrder::describe() const
{
  return fmt::format("Entity {} deployed to hex {}", entity_, hex_);
}

bool DeploymentOrder::equals(const Order& other) const
{
  const auto* deployment = dynamic_cast<const DeploymentOrder*>(&other);
  return deployment != nullptr && deployment->entity_ == entity_ && deployment->hex_ == hex_;
}

uint32_t DeploymentOrder::writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const
{
  unionType = Deployment + 1;
  RecordTable table(builder);
  table.addSigned(1, hex_);
  table.addUnsigned(0, entity_);
  table.addByte(2, static_cast<uint8_t>(cost_ & 0xFF), 0);
  return table.finish();
}

} // namespace orders

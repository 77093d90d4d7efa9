/*
 * Copies, compares, reads and writes a bridge, whose whole JSON value is one unsigned number.
 */
#include "game/components/BridgeComponent.h"

#include <rapidjson/writer.h>

namespace components
{

std::unique_ptr<Component> BridgeComponent::clone() const
{
  return std::make_unique<BridgeComponent>(*this);
}

bool BridgeComponent::equals(const Component& other) const
{
  return direction == static_cast<const BridgeComponent&>(other).direction;
}

bool BridgeComponentFactory::Uint(uint32_t value)
{
  // That single number completes the component, so the handler pops itself straight away;
  // component() then hands the result over.
  built_ = std::make_unique<BridgeComponent>();
  built_->direction = value;
  popHandler();
  return true;
}

void BridgeComponentFactory::write(const Component& component, JsonWriter& writer)
{
  writer.Uint(static_cast<const BridgeComponent&>(component).direction);
}

} // namespace components

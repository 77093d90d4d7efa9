/*
 * Copies, compares, reads and writes a component whose whole state is one lifetime, stored in JSON
 * as a bare number and not as an object.
 */
#include "game/components/RemnantComponent.h"

#include <rapidjson/writer.h>

#include <cmath>

namespace components
{

std::unique_ptr<Component> RemnantComponent::clone() const
{
  return std::make_unique<RemnantComponent>(*this);
}

bool RemnantComponent::equals(const Component& other) const
{
  return std::fabs(lifetime - static_cast<const RemnantComponent&>(other).lifetime) <= 1.1920929e-7f;
}

bool RemnantComponentFactory::Double(double value)
{
  auto remnant = std::make_unique<RemnantComponent>();
  if (!takeFloat(value, remnant->lifetime))
  {
    return false;
  }
  built_ = std::move(remnant);
  // The number is the complete value, with no closing event to wait for, so the handler leaves the
  // stack here.
  popHandler();
  return true;
}

void RemnantComponentFactory::write(const Component& component, JsonWriter& writer)
{
  writer.Double(static_cast<const RemnantComponent&>(component).lifetime);
}

} // namespace components

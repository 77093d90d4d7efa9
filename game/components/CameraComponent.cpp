/*
 * Copies, compares, saves and reads a component that is one JSON number; Double is the whole read,
 * building the component and popping the handler in one event.
 */
#include "game/components/CameraComponent.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

std::unique_ptr<Component> CameraComponent::clone() const
{
  return std::make_unique<CameraComponent>(*this);
}

bool CameraComponent::equals(const Component& other) const
{
  return value == static_cast<const CameraComponent&>(other).value;
}

void CameraComponentFactory::write(const Component& component, JsonWriter& writer)
{
  // Written as a double so that the number always carries a fraction.
  writer.Double(static_cast<const CameraComponent&>(component).value);
}

bool CameraComponentFactory::Double(double value)
{
  float narrowed = 0.0f;
  // On refusal nothing is built and the handler is not popped here.
  if (!takeFloat(value, narrowed))
  {
    return false;
  }
  built_ = std::make_unique<CameraComponent>(narrowed);
  popHandler();
  return true;
}

} // namespace components

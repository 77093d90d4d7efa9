#include "game/components/FacingComponent.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

std::unique_ptr<Component> FacingComponent::clone() const
{
  return std::make_unique<FacingComponent>(*this);
}

bool FacingComponent::equals(const Component& other) const
{
  const engine::Vector2F& that = static_cast<const FacingComponent&>(other).direction;
  return direction.x == that.x && direction.y == that.y;
}

void FacingComponentFactory::resetReading()
{
  built_.reset();
  inArray_ = false;
  numbers_.clear();
}

bool FacingComponentFactory::StartArray()
{
  if (inArray_)
  {
    return StatefulComponentFactory::StartArray();
  }
  built_ = std::make_unique<FacingComponent>();
  inArray_ = true;
  numbers_.clear();
  return true;
}

bool FacingComponentFactory::number(double value)
{
  if (!inArray_)
  {
    return fail("Expected an array of 2 numbers");
  }
  float narrowed = 0.0f;
  if (!takeFloat(value, narrowed))
  {
    return false;
  }
  numbers_.add(narrowed);
  return true;
}

bool FacingComponentFactory::EndArray(uint32_t elementCount)
{
  if (!inArray_)
  {
    return StatefulComponentFactory::EndArray(elementCount);
  }
  if (!numbers_.complete())
  {
    return fail(numbers_.lengthError());
  }
  inArray_ = false;
  built_->direction = engine::Vector2F(numbers_[0], numbers_[1]);
  popHandler();
  return true;
}

void FacingComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const engine::Vector2F& direction = static_cast<const FacingComponent&>(component).direction;
  writer.StartArray();
  writer.Double(direction.x);
  writer.Double(direction.y);
  writer.EndArray();
}

} // namespace components

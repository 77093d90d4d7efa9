/*
 * Turns a JSON array of three numbers into a position and back. StartArray creates the component
 * and clears the number list, number() narrows each value to float and collects it, and EndArray
 * checks the count, fills in the vector and pops the handler. The coordinates therefore reach the
 * component only at the closing bracket.
 */
#include "game/components/PositionComponent.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

std::unique_ptr<Component> PositionComponent::clone() const
{
  return std::make_unique<PositionComponent>(*this);
}

bool PositionComponent::equals(const Component& other) const
{
  const engine::Vector3F& that = static_cast<const PositionComponent&>(other).position;
  // The comparison is exact, with no tolerance, and a NaN coordinate makes a position unequal even
  // to its own copy.
  return position.x == that.x && position.y == that.y && position.z == that.z;
}

void PositionComponentFactory::resetReading()
{
  built_.reset();
  inArray_ = false;
  numbers_.clear();
}

bool PositionComponentFactory::StartArray()
{
  if (inArray_)
  {
    return StatefulComponentFactory::StartArray();
  }
  built_ = std::make_unique<PositionComponent>();
  inArray_ = true;
  numbers_.clear();
  return true;
}

bool PositionComponentFactory::number(double value)
{
  if (!inArray_)
  {
    return fail("Expected an array of 3 numbers");
  }
  float narrowed = 0.0f;
  if (!takeFloat(value, narrowed))
  {
    return false;
  }
  numbers_.add(narrowed);
  return true;
}

bool PositionComponentFactory::EndArray(uint32_t elementCount)
{
  if (!inArray_)
  {
    return StatefulComponentFactory::EndArray(elementCount);
  }
  // The count is checked before the list is indexed below, so a short array such as [4, 7] fails
  // here.
  if (!numbers_.complete())
  {
    return fail(numbers_.lengthError());
  }
  inArray_ = false;
  built_->position = engine::Vector3F(numbers_[0], numbers_[1], numbers_[2]);
  popHandler();
  return true;
}

void PositionComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const engine::Vector3F& position = static_cast<const PositionComponent&>(component).position;
  writer.StartArray();
  writer.Double(position.x);
  writer.Double(position.y);
  writer.Double(position.z);
  writer.EndArray();
}

} // namespace components

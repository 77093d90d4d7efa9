/*
 * Keeps one unsigned number in an object under the key "v", and reads it back without checking the
 * key.
 */
#include "game/components/ScenarioPointsComponent.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

std::unique_ptr<Component> ScenarioPointsComponent::clone() const
{
  return std::make_unique<ScenarioPointsComponent>(*this);
}

bool ScenarioPointsComponent::equals(const Component& other) const
{
  return value == static_cast<const ScenarioPointsComponent&>(other).value;
}

bool ScenarioPointsComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  // Keys are accepted without looking at them.
  return inObject_ ? true : StatefulComponentFactory::String(text, length, copy);
}

bool ScenarioPointsComponentFactory::Uint(uint32_t value)
{
  // Before the object begins there is no component to fill, so the number goes to the base class.
  // Inside it each number overwrites the one before: {"v": 3, "x": 5} gives 5.
  if (!inObject_)
  {
    return StatefulComponentFactory::Uint(value);
  }
  built_->value = value;
  return true;
}

void ScenarioPointsComponentFactory::write(const Component& component, JsonWriter& writer)
{
  writer.StartObject();
  writer.Key("v");
  writer.Uint(static_cast<const ScenarioPointsComponent&>(component).value);
  writer.EndObject();
}

} // namespace components

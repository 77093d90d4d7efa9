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

void ScenarioPointsComponentFactory::resetReading()
{
  built_.reset();
  inObject_ = false;
}

bool ScenarioPointsComponentFactory::StartObject()
{
  if (inObject_)
  {
    return StatefulComponentFactory::StartObject();
  }
  built_ = std::make_unique<ScenarioPointsComponent>();
  inObject_ = true;
  return true;
}

bool ScenarioPointsComponentFactory::EndObject(uint32_t memberCount)
{
  if (!inObject_)
  {
    return StatefulComponentFactory::EndObject(memberCount);
  }
  inObject_ = false;
  popHandler();
  return true;
}

bool ScenarioPointsComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  // Keys are accepted without looking at them.
  return inObject_ ? true : StatefulComponentFactory::String(text, length, copy);
}

bool ScenarioPointsComponentFactory::Uint(uint32_t value)
{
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

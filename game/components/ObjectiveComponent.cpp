/*
 * Reads and writes an objective's state number and text as one object, with key_ carrying the last
 * key name to its value. Numbers under a key other than "s" are dropped without failing the read.
 */
#include "game/components/ObjectiveComponent.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

std::unique_ptr<Component> ObjectiveComponent::clone() const
{
  return std::make_unique<ObjectiveComponent>(*this);
}

bool ObjectiveComponent::equals(const Component&) const
{
  return false;
}

bool ObjectiveComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  if (!inObject_)
  {
    return StatefulComponentFactory::String(text, length, copy);
  }
  if (key_ == Key::Text)
  {
    // The length is given here and in write, so a text holding a null character is kept whole.
    built_->text.assign(text, length);
    key_ = Key::None;
    return true;
  }
  const std::string name(text, length);
  key_ = name == "s" ? Key::State : name == "t" ? Key::Text : Key::None;
  return true;
}

bool ObjectiveComponentFactory::Uint(uint32_t value)
{
  if (!inObject_)
  {
    return StatefulComponentFactory::Uint(value);
  }
  if (key_ == Key::State)
  {
    // There is no range check: a state of 7 is kept and written back as 7.
    built_->state = value;
  }
  key_ = Key::None;
  return true;
}

void ObjectiveComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& objective = static_cast<const ObjectiveComponent&>(component);
  writer.StartObject();
  writer.Key("s");
  writer.Uint(objective.state);
  writer.Key("t");
  writer.String(objective.text.c_str(), static_cast<rapidjson::SizeType>(objective.text.size()));
  writer.EndObject();
}

} // namespace components

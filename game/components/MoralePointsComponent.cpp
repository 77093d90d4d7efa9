/*
 * Reads and writes a unit's morale as a JSON object of two numbers. Here key_ points straight at
 * the field that the next number fills: after "f" it holds the address of built_->full, and Uint()
 * stores the value there. The pointer is valid only as long as that component lives, so code that
 * replaces or drops built_ must clear key_ too.
 */
#include "game/components/MoralePointsComponent.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

std::unique_ptr<Component> MoralePointsComponent::clone() const
{
  return std::make_unique<MoralePointsComponent>(*this);
}

bool MoralePointsComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const MoralePointsComponent&>(other);
  return current == that.current && full == that.full;
}

bool MoralePointsComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  if (!inObject_ || key_ != nullptr)
  {
    return StatefulComponentFactory::String(text, length, copy);
  }
  const std::string name(text, length);
  if (name == "c")
  {
    key_ = &built_->current;
  }
  else if (name == "f")
  {
    key_ = &built_->full;
  }
  else
  {
    return fail("MoralePointsComponent unrecognised key " + name);
  }
  return true;
}

bool MoralePointsComponentFactory::Uint(uint32_t value)
{
  if (!inObject_ || key_ == nullptr)
  {
    return StatefulComponentFactory::Uint(value);
  }
  *key_ = value;
  // Left set, it would make String() refuse the next key name and keep the object from closing.
  key_ = nullptr;
  return true;
}

void MoralePointsComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& points = static_cast<const MoralePointsComponent&>(component);
  writer.StartObject();
  writer.Key("c");
  writer.Uint(points.current);
  writer.Key("f");
  writer.Uint(points.full);
  writer.EndObject();
}

} // namespace components

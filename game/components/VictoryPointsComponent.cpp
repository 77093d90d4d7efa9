/*
 * Reads a unit's point values from a bare number or from an object, and writes the object form.
 * Inside an object, String() sets key_ and number() stores the next value in the matching field of
 * built_. Outside one, Uint() and Double() go to bareValue(), which builds the whole component
 * from the single number.
 */
#include "game/components/VictoryPointsComponent.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

std::unique_ptr<Component> VictoryPointsComponent::clone() const
{
  return std::make_unique<VictoryPointsComponent>(*this);
}

bool VictoryPointsComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const VictoryPointsComponent&>(other);
  return value == that.value && mergedValue == that.mergedValue && mergedCount == that.mergedCount &&
         ap == that.ap;
}

bool VictoryPointsComponentFactory::bareValue(double value)
{
  // No object was opened for the short form, so the component is created here. A bare 3 gives
  // value 3 and leaves the merged fields and ap at 0.
  built_ = std::make_unique<VictoryPointsComponent>();
  if (!takeFloat(value, built_->value))
  {
    return false;
  }
  // Reached only when the number was accepted; a refused one returns earlier, with the handler
  // still in place.
  popHandler();
  return true;
}

bool VictoryPointsComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  if (!inObject_)
  {
    return StatefulComponentFactory::String(text, length, copy);
  }
  if (key_ != Key::None)
  {
    return fail("itemKey was not none on receiving String");
  }
  const std::string name(text, length);
  if (name == "v")
  {
    key_ = Key::Value;
  }
  else if (name == "mv")
  {
    key_ = Key::MergedValue;
  }
  else if (name == "mc")
  {
    key_ = Key::MergedCount;
  }
  else if (name == "ap")
  {
    key_ = Key::Ap;
  }
  // Other keys are passed over; a number after one of them has no field and is refused.
  return true;
}

bool VictoryPointsComponentFactory::number(double value, bool whole)
{
  VictoryPointsComponent& points = *built_;
  switch (key_)
  {
  case Key::Value:
    if (!takeFloat(value, points.value))
    {
      return false;
    }
    break;
  case Key::MergedValue:
    if (!takeFloat(value, points.mergedValue))
    {
      return false;
    }
    break;
  case Key::Ap:
    if (!takeFloat(value, points.ap))
    {
      return false;
    }
    break;
  case Key::MergedCount:
    // A count must be written as a whole number: "mc": 3 is stored, while "mc": 3.0 arrives as a
    // Double and is refused.
    if (!whole)
    {
      return fail("Unrecognised itemKey on receiving Double");
    }
    // The cast back is exact, since a double holds every 32-bit unsigned value.
    points.mergedCount = static_cast<uint32_t>(value);
    break;
  case Key::None:
    return fail(whole ? "Unrecognised itemKey on receiving Uint"
                      : "Unrecognised itemKey on receiving Double");
  }
  key_ = Key::None;
  return true;
}

bool VictoryPointsComponentFactory::Uint(uint32_t value)
{
  return inObject_ ? number(value, true) : bareValue(value);
}

bool VictoryPointsComponentFactory::Double(double value)
{
  return inObject_ ? number(value, false) : bareValue(value);
}

void VictoryPointsComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& points = static_cast<const VictoryPointsComponent&>(component);
  writer.StartObject();
  writer.Key("v");
  writer.Double(points.value);
  writer.Key("mv");
  writer.Double(points.mergedValue);
  writer.Key("mc");
  writer.Uint(points.mergedCount);
  // Left out at its default 0, unlike the other three fields, which are written even when they are
  // 0.
  if (points.ap != 0.0f)
  {
    writer.Key("ap");
    writer.Double(points.ap);
  }
  writer.EndObject();
}

} // namespace components

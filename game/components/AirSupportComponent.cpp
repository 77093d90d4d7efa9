/*
 * Copies, compares, reads and writes an aircraft's air-support state. Reading alternates between a
 * key, which readString notes in key_, and its value, which lands in the component behind
 * reading_. The frequency may come as a name or a number but is written as a number.
 */
#include "game/components/AirSupportComponent.h"

#include "game/components/EnumNames.h"

#include <rapidjson/writer.h>

#include <string>

namespace components
{
namespace
{
const char* const kFrequencies[] = {"Dedicated", "Normal", "Sporadic"};
const auto kFrequencyNames = enumNames(kFrequencies, "[Unknown AirSupportFrequency]");
// Upper bound for numeric input; it must stay the last enumerator if the enum grows.
constexpr uint32_t kLastFrequency = static_cast<uint32_t>(AirSupportFrequency::Sporadic);
} // namespace

bool parseAirSupportFrequency(std::string_view text, AirSupportFrequency& out)
{
  return kFrequencyNames.parse(text, out);
}

std::unique_ptr<Component> AirSupportComponent::clone() const
{
  return std::make_unique<AirSupportComponent>(*this);
}

bool AirSupportComponent::equals(const Component& other) const
{
  // The cast is unchecked, so other must be an AirSupportComponent.
  const auto& that = static_cast<const AirSupportComponent&>(other);
  return frequency == that.frequency && returnCountdown == that.returnCountdown && attacked == that.attacked;
}

bool AirSupportComponentFactory::readString(const char* text, uint32_t length, bool)
{
  const std::string value(text, length);
  const Key key = key_;
  // The key is cleared before the value is examined, so every path below, failures included,
  // leaves None unless a new key is named.
  key_ = Key::None;
  switch (key)
  {
  case Key::None:
    if (value == "f")
    {
      key_ = Key::Frequency;
    }
    else if (value == "rc")
    {
      key_ = Key::Countdown;
    }
    else if (value == "da")
    {
      key_ = Key::Attacked;
    }
    else
    {
      return fail("Invalid key '" + value + "'");
    }
    return true;
  case Key::Frequency:
    return parseAirSupportFrequency(value, reading_->frequency) || fail("Invalid value '" + value + "'");
  default:
    return fail("Did not expect a string here");
  }
}

bool AirSupportComponentFactory::readUint(uint32_t value)
{
  const Key key = key_;
  key_ = Key::None;
  switch (key)
  {
  case Key::Frequency:
    // The turn rules look the stay and arrival rolls up by frequency, so only the three kinds pass.
    if (value > kLastFrequency)
    {
      return fail("Invalid value '" + std::to_string(value) + "'");
    }
    reading_->frequency = static_cast<AirSupportFrequency>(value);
    return true;
  case Key::Countdown:
    return takeInt32(value, reading_->returnCountdown);
  case Key::Attacked:
    // Only 1 means attacked; 0, 2 or any other number reads as false.
    reading_->attacked = value == 1;
    return true;
  default:
    return fail("Did not expect a uint here");
  }
}

// The frequency is always written, the countdown only when not zero and the attack flag only when
// set. A fresh component thus becomes {"f": 0}.
void AirSupportComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& support = static_cast<const AirSupportComponent&>(component);
  writer.StartObject();
  writer.Key("f");
  writer.Uint(static_cast<uint32_t>(support.frequency));
  if (support.returnCountdown != 0)
  {
    writer.Key("rc");
    writer.Int(support.returnCountdown);
  }
  if (support.attacked)
  {
    writer.Key("da");
    writer.Uint(1);
  }
  writer.EndObject();
}

} // namespace components

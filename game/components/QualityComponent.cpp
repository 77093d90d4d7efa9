/*
 * Reads a troop quality from a bare name, a bare number or a keyed object, and writes the object
 * form. Outside an object a valid quality makes the whole component and ends the read; inside one,
 * key_ says which field the next value fills and is cleared once that value is stored. Names and
 * numbers go through separate checks, and the stored result is the same enum.
 */
#include "game/components/QualityComponent.h"

#include "game/components/EnumNames.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

namespace
{

// Listed in the order of TroopQuality: "Veteran" at index 3 matches the enumerator with value 3.
constexpr const char* QUALITY_NAMES[] = {"Levy", "Raw", "Average", "Veteran", "Elite"};
constexpr auto QUALITIES = enumNames(QUALITY_NAMES, "[Unknown TroopQuality]");

} // namespace

std::unique_ptr<Component> QualityComponent::clone() const
{
  return std::make_unique<QualityComponent>(*this);
}

bool QualityComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const QualityComponent&>(other);
  return quality == that.quality && leader == that.leader && cv == that.cv;
}

bool QualityComponentFactory::qualityFromName(const std::string& name, TroopQuality& quality)
{
  return QUALITIES.parse(name, quality) || fail("Invalid value '" + name + "'");
}

bool QualityComponentFactory::qualityFromNumber(uint32_t number, TroopQuality& quality)
{
  // Qualities index the rule tables, so a number beyond them is refused here.
  if (number > static_cast<uint32_t>(TroopQuality::Elite))
  {
    return fail("Invalid value '" + std::to_string(number) + "'");
  }
  quality = static_cast<TroopQuality>(number);
  return true;
}

// Pops the handler itself, because a bare value has no closing event to do so.
bool QualityComponentFactory::bareQuality(TroopQuality quality)
{
  built_ = std::make_unique<QualityComponent>();
  built_->quality = quality;
  popHandler();
  return true;
}

// Replaces the Levy that the class declares, so a component prepared here stays Average until a
// "q" sets another quality.
void QualityComponentFactory::prepare(QualityComponent& quality)
{
  quality.quality = TroopQuality::Average;
}

bool QualityComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  (void)copy;
  const std::string value(text, length);
  TroopQuality quality = TroopQuality::Levy;
  if (!inObject_)
  {
    // The order matters: bareQuality builds the component only after the name has parsed, so the
    // Levy above is never stored for a bad name.
    return qualityFromName(value, quality) && bareQuality(quality);
  }
  switch (key_)
  {
  case Key::None:
    if (value == "q")
    {
      key_ = Key::Quality;
    }
    else if (value == "l")
    {
      key_ = Key::Leader;
    }
    else if (value == "cv")
    {
      key_ = Key::Cv;
    }
    else
    {
      return fail("Invalid value '" + value + "'");
    }
    return true;
  case Key::Quality:
    if (!qualityFromName(value, built_->quality))
    {
      return false;
    }
    key_ = Key::None;
    return true;
  default:
    return fail("Did not expect a string here");
  }
}

bool QualityComponentFactory::Uint(uint32_t value)
{
  TroopQuality quality = TroopQuality::Levy;
  if (!inObject_)
  {
    return qualityFromNumber(value, quality) && bareQuality(quality);
  }
  switch (key_)
  {
  case Key::Quality:
    if (!qualityFromNumber(value, built_->quality))
    {
      return false;
    }
    break;
  // As a number, only 1 means leader; 0 or 2 gives false.
  case Key::Leader:
    built_->leader = value == 1;
    break;
  case Key::Cv:
    // cv is signed, so an unsigned value goes through takeInt32, and a refusal there ends the
    // read.
    if (!takeInt32(value, built_->cv))
    {
      return false;
    }
    break;
  case Key::None:
    return StatefulComponentFactory::Uint(value);
  }
  key_ = Key::None;
  return true;
}

// A negative number is kept as such only for cv. Elsewhere it is cast for Uint, so -1 becomes
// 4294967295, which is refused as a quality and gives false as a leader flag.
bool QualityComponentFactory::Int(int32_t value)
{
  if (inObject_ && key_ == Key::None)
  {
    return StatefulComponentFactory::Int(value);
  }
  if (inObject_ && key_ == Key::Cv)
  {
    built_->cv = value;
    key_ = Key::None;
    return true;
  }
  // Everywhere else a whole number is taken as unsigned, as the format always had it.
  return Uint(static_cast<uint32_t>(value));
}

bool QualityComponentFactory::Bool(bool value)
{
  if (!inObject_ || key_ != Key::Leader)
  {
    return fail("Did not expect a bool here");
  }
  built_->leader = value;
  key_ = Key::None;
  return true;
}

void QualityComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& quality = static_cast<const QualityComponent&>(component);
  writer.StartObject();
  writer.Key("q");
  // Written even for Levy, the field's own default: if it were left out, the quality would stay at
  // the Average that prepare sets.
  writer.Uint(static_cast<uint32_t>(quality.quality));
  if (quality.leader)
  {
    writer.Key("l");
    writer.Uint(1);
  }
  // Every value but the default 0 is kept, negative ones included.
  if (quality.cv != 0)
  {
    writer.Key("cv");
    writer.Int(quality.cv);
  }
  writer.EndObject();
}

} // namespace components

/*
 * Turns JSON parser events into a unit's armour data and writes that data back under short keys. A
 * string event in key position selects a field in key_, and the next value event stores into
 * reading_ and frees key_ for the following key. Whole and fractional numbers both end up in
 * number(), so the two armour fields accept either. A value of the wrong kind for its key makes
 * the read fail.
 */
#include "game/components/TankDefenceComponent.h"

#include <rapidjson/writer.h>

#include <string>

namespace components
{

std::unique_ptr<Component> TankDefenceComponent::clone() const
{
  return std::make_unique<TankDefenceComponent>(*this);
}

bool TankDefenceComponent::equals(const Component& other) const
{
  // The cast is unchecked, so the caller must pass a component of this same type. The armour
  // values are compared exactly, without a tolerance.
  const auto& that = static_cast<const TankDefenceComponent&>(other);
  return armoured == that.armoured && tookRangedFire == that.tookRangedFire &&
         frontArmour == that.frontArmour && flankArmour == that.flankArmour &&
         affectedByFlankAttacks == that.affectedByFlankAttacks;
}

bool TankDefenceComponentFactory::EndObject(uint32_t memberCount)
{
  // The object may not close while a key still waits for its value.
  if (key_ != Key::None)
  {
    return StatefulComponentFactory::EndObject(memberCount);
  }
  return ObjectComponentFactory::EndObject(memberCount);
}

bool TankDefenceComponentFactory::readString(const char* text, uint32_t length, bool)
{
  const std::string value(text, length);
  const Key key = key_;
  // Cleared before the switch, which works on the copy, so a key stays set only when this string
  // names one. For {"fr": 3}, "fr" sets Front, then 3 arrives through readUint() and number()
  // stores 3.0 in frontArmour.
  key_ = Key::None;
  switch (key)
  {
  case Key::None:
    if (value == "a")
    {
      key_ = Key::Armoured;
    }
    else if (value == "fr")
    {
      key_ = Key::Front;
    }
    else if (value == "fl")
    {
      key_ = Key::Flank;
    }
    else if (value == "tr")
    {
      key_ = Key::TookRangedFire;
    }
    else if (value == "afa")
    {
      key_ = Key::Flanks;
    }
    else
    {
      return fail("Unrecognised String '" + value + "'");
    }
    return true;
  // "afa" is the one key whose value is text. The string after it is taken as a value even if it
  // spells a key such as "a".
  case Key::Flanks:
    if (!parseAffectedByFlankAttacks(value, reading_->affectedByFlankAttacks))
    {
      return fail("Invalid affected by flank attacks value: '" + value + "'");
    }
    return true;
  default:
    return fail("Did not expect String here");
  }
}

bool TankDefenceComponentFactory::readBool(bool value)
{
  const Key key = key_;
  key_ = Key::None;
  if (key == Key::Armoured)
  {
    reading_->armoured = value;
    return true;
  }
  if (key == Key::TookRangedFire)
  {
    reading_->tookRangedFire = value;
    return true;
  }
  // A boolean fits only "a" and "tr"; in turn, 0 or 1 after those keys is refused by number().
  return fail("Did not expect Bool here");
}

bool TankDefenceComponentFactory::number(double value, const char* kind)
{
  const Key key = key_;
  key_ = Key::None;
  if (key == Key::Front)
  {
    return takeFloat(value, reading_->frontArmour);
  }
  if (key == Key::Flank)
  {
    return takeFloat(value, reading_->flankArmour);
  }
  // The kind serves only the wording of this message.
  return fail(std::string("Did not expect ") + kind + " here");
}

bool TankDefenceComponentFactory::readUint(uint32_t value)
{
  return number(value, "Uint");
}

bool TankDefenceComponentFactory::readDouble(double value)
{
  return number(value, "Double");
}

void TankDefenceComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& defence = static_cast<const TankDefenceComponent&>(component);
  writer.StartObject();
  writer.Key("a");
  writer.Bool(defence.armoured);
  writer.Key("fr");
  writer.Double(defence.frontArmour);
  writer.Key("fl");
  writer.Double(defence.flankArmour);
  if (defence.tookRangedFire)
  {
    writer.Key("tr");
    writer.Bool(true);
  }
  if (defence.affectedByFlankAttacks != AffectedByFlankAttacks::All)
  {
    writer.Key("afa");
    writer.String(affectedByFlankAttacksName(defence.affectedByFlankAttacks));
  }
  writer.EndObject();
}

} // namespace components

/*
 * Holds the ancient-era defence component, the text names of its enums, and the factory that
 * carries it to and from JSON. Reading is a small state machine: a string read as a key sets key_,
 * and the following string or number is taken as that key's value and stored in the component
 * being read. Writing goes the other way through the same name tables, so a name that is written
 * can be parsed back. The two runtime flags take part in comparison but not in the JSON.
 */
#include "game/components/AncientDefenceComponent.h"

#include "game/components/EnumNames.h"

#include <rapidjson/writer.h>

#include <string>

namespace components
{
namespace
{
// The position in each table is the enum's numeric value, so the order must match the enum
// declarations: "Heavy" sits at index 2, as ArmourType::Heavy is 2. The texts are also the stored
// form, so renaming one changes which files can be read.
const char* const kArmourTypes[] = {"None", "Normal", "Heavy", "Leather"};
const char* const kPhalanxTypes[] = {"None", "Spear", "Pike"};
const char* const kFragileTypes[] = {"None", "Normal", "Very"};
const auto kArmourTypeNames = enumNames(kArmourTypes, "[Unknown ArmourType]");
const auto kPhalanxTypeNames = enumNames(kPhalanxTypes, "[Unknown PhalanxType]");
const auto kFragileTypeNames = enumNames(kFragileTypes, "[Unknown FragileType]");
} // namespace

const char* ancientTroopTypeName(AncientTroopType value)
{
  return staticmodel::ancientTroopTypeName(static_cast<std::int32_t>(value));
}

const char* armourTypeName(ArmourType value)
{
  return kArmourTypeNames.nameOf(static_cast<uint32_t>(value));
}

bool parseArmourType(std::string_view text, ArmourType& out)
{
  return kArmourTypeNames.parse(text, out);
}

const char* phalanxTypeName(PhalanxType value)
{
  return kPhalanxTypeNames.nameOf(static_cast<uint32_t>(value));
}

bool parsePhalanxType(std::string_view text, PhalanxType& out)
{
  return kPhalanxTypeNames.parse(text, out);
}

const char* fragileTypeName(FragileType value)
{
  return kFragileTypeNames.nameOf(static_cast<uint32_t>(value));
}

bool parseFragileType(std::string_view text, FragileType& out)
{
  return kFragileTypeNames.parse(text, out);
}

std::unique_ptr<Component> AncientDefenceComponent::clone() const
{
  return std::make_unique<AncientDefenceComponent>(*this);
}

bool AncientDefenceComponent::equals(const Component& other) const
{
  // The cast is unchecked: the caller must pass a component of this same type.
  const auto& that = static_cast<const AncientDefenceComponent&>(other);
  return troopType == that.troopType && armour == that.armour && phalanx == that.phalanx &&
         fragile == that.fragile && fanatic == that.fanatic && tookRangedFire == that.tookRangedFire &&
         tookCloseCombat == that.tookCloseCombat;
}

// Serves for keys and values alike; key_ as it stood before the call decides which one the text
// is. With "a" then "Heavy", the first call sets key_ to Armour and the second stores
// ArmourType::Heavy.
bool AncientDefenceComponentFactory::readString(const char* text, uint32_t length, bool)
{
  const std::string value(text, length);
  const Key key = key_;
  // Cleared before the switch so that every value case leaves the factory ready for the next key;
  // only the key case sets it again.
  key_ = Key::None;
  switch (key)
  {
  case Key::None:
    if (value == "tt")
    {
      key_ = Key::TroopType;
    }
    else if (value == "a")
    {
      key_ = Key::Armour;
    }
    else if (value == "p")
    {
      key_ = Key::Phalanx;
    }
    else if (value == "f")
    {
      key_ = Key::Fragile;
    }
    else if (value == "fan")
    {
      key_ = Key::Fanatic;
    }
    else
    {
      // Lets the string value that follows pass unread. A number after an unknown key is still
      // refused, because readUint accepts only Fanatic.
      key_ = Key::Skipped;
    }
    return true;
  case Key::TroopType:
    return parseAncientTroopType(value, reading_->troopType) || fail("Invalid troop type: '" + value + "'");
  case Key::Armour:
    return parseArmourType(value, reading_->armour) || fail("Invalid armour type: '" + value + "'");
  case Key::Phalanx:
    return parsePhalanxType(value, reading_->phalanx) || fail("Invalid phalanx type: '" + value + "'");
  case Key::Fragile:
    return parseFragileType(value, reading_->fragile) || fail("Invalid fragile type: '" + value + "'");
  case Key::Skipped:
    return true;
  default:
    // "fan" takes a number.
    return fail();
  }
}

bool AncientDefenceComponentFactory::readUint(uint32_t value)
{
  if (key_ != Key::Fanatic)
  {
    return fail();
  }
  key_ = Key::None;
  // The limit is tested while the value is still unsigned, so 7 and 4000000000 both become 2 and a
  // huge number cannot turn negative in the cast.
  reading_->fanatic = value > 2 ? 2 : static_cast<int32_t>(value);
  return true;
}

void AncientDefenceComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& defence = static_cast<const AncientDefenceComponent&>(component);
  writer.StartObject();
  writer.Key("tt");
  writer.String(ancientTroopTypeName(defence.troopType));
  // Optional members are written only when they differ from their defaults, while "tt" is written
  // even for None.
  if (defence.armour != ArmourType::None)
  {
    writer.Key("a");
    writer.String(armourTypeName(defence.armour));
  }
  if (defence.phalanx != PhalanxType::None)
  {
    writer.Key("p");
    writer.String(phalanxTypeName(defence.phalanx));
  }
  if (defence.fragile != FragileType::None)
  {
    writer.Key("f");
    writer.String(fragileTypeName(defence.fragile));
  }
  if (defence.fanatic > 0)
  {
    writer.Key("fan");
    writer.Int(defence.fanatic);
  }
  writer.EndObject();
}

} // namespace components

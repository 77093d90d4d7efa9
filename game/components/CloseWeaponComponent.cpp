/*
 * Compares, saves and reads a close-combat weapon record. While reading, readString stores each
 * key in key_, and the value event that follows uses it up. The weapon is given by name and looked
 * up in weapons_, and EndObject lets the object close only once that lookup has filled spec.
 */
#include "game/components/CloseWeaponComponent.h"

#include "game/staticmodel/WeaponSpecManager.h"

#include <rapidjson/writer.h>

#include <string>

namespace components
{

std::unique_ptr<Component> CloseWeaponComponent::clone() const
{
  return std::make_unique<CloseWeaponComponent>(*this);
}

bool CloseWeaponComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const CloseWeaponComponent&>(other);
  // Specs are compared by address, which works because components share the static spec object
  // instead of copying it.
  return spec == that.spec && attackedThisTurn == that.attackedThisTurn && weaponSkill == that.weaponSkill &&
         strength == that.strength && attacks == that.attacks;
}

bool CloseWeaponComponentFactory::EndObject(uint32_t memberCount)
{
  // The close combat and the writer reach through the weapon, so an object without "w" is refused.
  if (reading_ != nullptr && reading_->spec == nullptr)
  {
    return fail("CloseWeaponComponent missing weapon");
  }
  return ObjectComponentFactory::EndObject(memberCount);
}

bool CloseWeaponComponentFactory::readString(const char* text, uint32_t length, bool)
{
  const std::string value(text, length);
  switch (key_)
  {
  case Key::None:
    if (value == "w")
    {
      key_ = Key::Weapon;
    }
    else if (value == "a")
    {
      key_ = Key::Attacked;
    }
    else if (value == "ws")
    {
      key_ = Key::WeaponSkill;
    }
    else if (value == "st")
    {
      key_ = Key::Strength;
    }
    else if (value == "at")
    {
      key_ = Key::Attacks;
    }
    else
    {
      return fail("CloseWeaponComponent unrecognised key " + value);
    }
    return true;
  case Key::Weapon:
    // The key is cleared before the lookup, so the next string is taken as a key.
    key_ = Key::None;
    reading_->spec = weapons_.closeWeaponSpec(value);
    return reading_->spec != nullptr || fail("CloseWeaponComponent missing weapon " + value);
  default:
    // A string where a number or a bool belongs is passed over; the key still waits for its value.
    return true;
  }
}

bool CloseWeaponComponentFactory::readBool(bool value)
{
  // The key is taken and cleared before it is checked, so a value uses up its key even when it is
  // refused.
  const Key key = key_;
  key_ = Key::None;
  if (key != Key::Attacked)
  {
    return fail("Did not expect bool here");
  }
  reading_->attackedThisTurn = value;
  return true;
}

bool CloseWeaponComponentFactory::readUint(uint32_t value)
{
  const Key key = key_;
  key_ = Key::None;
  switch (key)
  {
  case Key::WeaponSkill:
    // The number arrives unsigned and the field is signed, so takeInt32 decides whether it is
    // accepted.
    return takeInt32(value, reading_->weaponSkill);
  case Key::Strength:
    return takeInt32(value, reading_->strength);
  case Key::Attacks:
    return takeInt32(value, reading_->attacks);
  default:
    return fail("Did not expect Uint here");
  }
}

void CloseWeaponComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& weapon = static_cast<const CloseWeaponComponent&>(component);
  // Leaves out a number that equals its default. With ws 4, st 1 and at 2, the output has "ws":4
  // and "at":2 but no "st".
  const auto integerUnless = [&writer](const char* key, int32_t value, int32_t usual)
  {
    if (value != usual)
    {
      writer.Key(key);
      writer.Int(value);
    }
  };
  writer.StartObject();
  // Only a component made in code can lack a weapon (the reader refuses one); it is written without.
  if (weapon.spec != nullptr)
  {
    writer.Key("w");
    writer.String(weapon.spec->name().c_str());
  }
  if (weapon.attackedThisTurn)
  {
    writer.Key("a");
    writer.Bool(true);
  }
  // The last arguments must match the field defaults in the header, because a key left out here is
  // read back as that default.
  integerUnless("ws", weapon.weaponSkill, 0);
  integerUnless("st", weapon.strength, 1);
  integerUnless("at", weapon.attacks, 1);
  writer.EndObject();
}

} // namespace components

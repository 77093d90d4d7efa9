/*
 * Maps a unit's defence values to short JSON keys and back. When reading, readString looks up a
 * key and keeps it in key_; the next value event collects it with takeKey and stores the value in
 * the field that flagOf, armourOf or integerOf selects. A value of a kind that the key does not
 * accept fails the read through unexpected. The writer emits "a" every time and the other keys
 * only when they differ from the defaults of a new component.
 */
#include "game/components/SpaceDefenceComponent.h"

#include <rapidjson/writer.h>

#include <string>
#include <string_view>

namespace components
{
namespace
{

using Key = SpaceDefenceFactoryKey;

struct KeyName
{
  const char* name;
  Key key;
};

// write spells these names out itself, so a renamed key has to change in both places, or written
// objects fail to load as unrecognised.
const KeyName kKeys[] = {
    {"a", Key::Armoured},        {"tr", Key::TookRangedFire}, {"r", Key::KeepsGoneToGround},
    {"ot", Key::OpenTopped},     {"fr", Key::Front},          {"fl", Key::Side},
    {"re", Key::Rear},           {"t", Key::Toughness},       {"is", Key::InvulnerableSave},
    {"uhp", Key::UsesHitPoints}, {"sh", Key::SuperHeavy}};

} // namespace

std::unique_ptr<Component> SpaceDefenceComponent::clone() const
{
  return std::make_unique<SpaceDefenceComponent>(*this);
}

bool SpaceDefenceComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const SpaceDefenceComponent&>(other);
  // Armour values are compared exactly, without a tolerance.
  return armoured == that.armoured && tookRangedFire == that.tookRangedFire &&
         frontArmour == that.frontArmour && sideArmour == that.sideArmour && rearArmour == that.rearArmour &&
         toughness == that.toughness && usesHitPoints == that.usesHitPoints &&
         invulnerableSave == that.invulnerableSave && superHeavy == that.superHeavy &&
         keepsGoneToGround == that.keepsGoneToGround && openTopped == that.openTopped;
}

SpaceDefenceComponentFactory::Key SpaceDefenceComponentFactory::takeKey()
{
  // The key is cleared before the value is checked, so it serves one value only: a second value
  // without a new key finds None and is refused.
  const Key key = key_;
  key_ = Key::None;
  return key;
}

bool SpaceDefenceComponentFactory::unexpected(const char* kind)
{
  return fail(std::string("Did not expect ") + kind + " here");
}

// The pointer leads into reading_, so it is valid only while that component is under construction.
// The same holds for armourOf and integerOf.
bool* SpaceDefenceComponentFactory::flagOf(Key key)
{
  switch (key)
  {
  case Key::Armoured:
    return &reading_->armoured;
  case Key::TookRangedFire:
    return &reading_->tookRangedFire;
  case Key::KeepsGoneToGround:
    return &reading_->keepsGoneToGround;
  case Key::OpenTopped:
    return &reading_->openTopped;
  case Key::UsesHitPoints:
    return &reading_->usesHitPoints;
  case Key::SuperHeavy:
    return &reading_->superHeavy;
  default:
    return nullptr;
  }
}

float* SpaceDefenceComponentFactory::armourOf(Key key)
{
  switch (key)
  {
  case Key::Front:
    return &reading_->frontArmour;
  case Key::Side:
    return &reading_->sideArmour;
  case Key::Rear:
    return &reading_->rearArmour;
  default:
    return nullptr;
  }
}

int32_t* SpaceDefenceComponentFactory::integerOf(Key key)
{
  switch (key)
  {
  case Key::Toughness:
    return &reading_->toughness;
  case Key::InvulnerableSave:
    return &reading_->invulnerableSave;
  default:
    return nullptr;
  }
}

bool SpaceDefenceComponentFactory::readString(const char* text, uint32_t length, bool)
{
  // With a key pending, this string is its value, and no field here takes text. Only with no key
  // pending is it looked up as a name.
  if (key_ != Key::None)
  {
    key_ = Key::None;
    return unexpected("String");
  }
  const std::string_view name(text, length);
  for (const KeyName& entry : kKeys)
  {
    if (name == entry.name)
    {
      key_ = entry.key;
      return true;
    }
  }
  return fail("Unrecognised String '" + std::string(name) + "'");
}

bool SpaceDefenceComponentFactory::readBool(bool value)
{
  const Key key = takeKey();
  bool* flag = key == Key::None ? nullptr : flagOf(key);
  if (flag == nullptr)
  {
    return unexpected("Bool");
  }
  *flag = value;
  return true;
}

// Only "t" and "is" accept a signed number; an armour key fails here, although readUint and
// readDouble take it.
bool SpaceDefenceComponentFactory::readInt(int32_t value)
{
  const Key key = takeKey();
  int32_t* integer = key == Key::None ? nullptr : integerOf(key);
  if (integer == nullptr)
  {
    return unexpected("Int");
  }
  *integer = value;
  return true;
}

bool SpaceDefenceComponentFactory::readUint(uint32_t value)
{
  const Key key = takeKey();
  if (key == Key::None)
  {
    return unexpected("Uint");
  }
  // Armour may be given without a fraction: {"fr": 12} stores 12.0f in frontArmour.
  if (float* armour = armourOf(key))
  {
    *armour = static_cast<float>(value);
    return true;
  }
  if (int32_t* integer = integerOf(key))
  {
    *integer = static_cast<int32_t>(value);
    return true;
  }
  // These two flags may be numbers as well as booleans: 1 sets them, and any other number, such as
  // 2, clears them. The remaining flags accept a Bool only.
  if (key == Key::UsesHitPoints || key == Key::SuperHeavy)
  {
    *flagOf(key) = value == 1;
    return true;
  }
  return unexpected("Uint");
}

bool SpaceDefenceComponentFactory::readDouble(double value)
{
  const Key key = takeKey();
  float* armour = key == Key::None ? nullptr : armourOf(key);
  if (armour == nullptr)
  {
    return unexpected("Double");
  }
  // A number beyond the float range, such as 1e39, fails the read inside takeFloat with its own
  // message and leaves the field unchanged.
  return takeFloat(value, *armour);
}

void SpaceDefenceComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& defence = static_cast<const SpaceDefenceComponent&>(component);
  const auto flagWhenSet = [&writer](const char* key, bool value)
  {
    if (value)
    {
      writer.Key(key);
      writer.Bool(true);
    }
  };
  const auto armourWhenSet = [&writer](const char* key, float value)
  {
    // Zero is the default, so leaving it out loses nothing. Other values go out through Double, so
    // 12 is written as 12.0 and fits readDouble.
    if (value != 0.0f)
    {
      writer.Key(key);
      writer.Double(value);
    }
  };
  const auto integerWhenSet = [&writer](const char* key, int32_t value)
  {
    if (value != 0)
    {
      writer.Key(key);
      writer.Int(value);
    }
  };
  writer.StartObject();
  writer.Key("a");
  writer.Bool(defence.armoured);
  armourWhenSet("fr", defence.frontArmour);
  armourWhenSet("fl", defence.sideArmour);
  armourWhenSet("re", defence.rearArmour);
  flagWhenSet("tr", defence.tookRangedFire);
  integerWhenSet("t", defence.toughness);
  if (defence.usesHitPoints)
  {
    // Written as the number 1, not as true; readUint turns it back into the flag.
    writer.Key("uhp");
    writer.Uint(1);
  }
  integerWhenSet("is", defence.invulnerableSave);
  flagWhenSet("sh", defence.superHeavy);
  flagWhenSet("r", defence.keepsGoneToGround);
  flagWhenSet("ot", defence.openTopped);
  writer.EndObject();
}

} // namespace components

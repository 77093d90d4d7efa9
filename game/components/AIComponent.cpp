/*
 * Copies, compares, reads and writes the computer player's settings for a unit as a JSON object
 * with short keys. The reader is driven by parser events: a text arriving while key_ is None
 * selects a key, and the next value fills the matching field of built_ and resets key_ to None.
 * Events outside the object go to the base factory. Writing leaves out whatever is still at its
 * default.
 */
#include "game/components/AIComponent.h"

#include "game/components/EnumNames.h"
#include "game/utils/InternedString.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

namespace
{

// The position in this table is the enum value, so the order must match AIStance.
constexpr const char* STANCE_NAMES[] = {"Default", "Passive", "Defensive", "Fanatical"};
constexpr auto STANCES = enumNames(STANCE_NAMES, "[Unknown AIStance]");

void writeName(const char* key, const z2d::utils::InternedString* name, JsonWriter& writer)
{
  // The empty name is written too: it differs from none, and reads back as itself.
  if (name != nullptr)
  {
    writer.Key(key);
    writer.String(name->cStr(), static_cast<rapidjson::SizeType>(name->str().size()));
  }
}

} // namespace

const char* aiStanceName(AIStance stance)
{
  return STANCES.nameOf(static_cast<uint32_t>(stance));
}

std::unique_ptr<Component> AIComponent::clone() const
{
  return std::make_unique<AIComponent>(*this);
}

bool AIComponent::equals(const Component& other) const
{
  // The type is checked first because the cast below is valid only for an AIComponent.
  if (other.type() != AI)
  {
    return false;
  }
  const auto& that = static_cast<const AIComponent&>(other);
  return stance == that.stance && destinationArea == that.destinationArea && avoidArea == that.avoidArea &&
         destinationPriority == that.destinationPriority;
}

bool AIComponentFactory::keyNamed(const std::string& name)
{
  if (name == "s")
  {
    key_ = Key::Stance;
  }
  else if (name == "da")
  {
    key_ = Key::DestinationArea;
  }
  else if (name == "aa")
  {
    key_ = Key::AvoidArea;
  }
  else if (name == "dp")
  {
    key_ = Key::DestinationPriority;
  }
  else
  {
    return fail("Unrecognised key '" + name + "'");
  }
  return true;
}

// Keys and text values both arrive here, and key_ tells them apart: "s" sets Key::Stance, then
// "Passive" is parsed as the stance and key_ returns to None.
bool AIComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  if (!inObject_)
  {
    return StatefulComponentFactory::String(text, length, copy);
  }
  const std::string value(text, length);
  AIComponent& ai = *built_;
  switch (key_)
  {
  case Key::None:
    return keyNamed(value);
  case Key::Stance:
    if (!STANCES.parse(value, ai.stance))
    {
      return fail("Invalid string value for stance: '" + value + "'");
    }
    break;
  case Key::DestinationArea:
    ai.destinationArea = z2d::utils::InternedString::internString(value);
    break;
  case Key::AvoidArea:
    ai.avoidArea = z2d::utils::InternedString::internString(value);
    break;
  case Key::DestinationPriority:
    return fail("Did not expect a string here");
  }
  key_ = Key::None;
  return true;
}

// Stance is the one field that also accepts a number: 3 gives Fanatical, while 4 is refused before
// the cast could produce a value outside the enum.
bool AIComponentFactory::Uint(uint32_t value)
{
  if (!inObject_)
  {
    return StatefulComponentFactory::Uint(value);
  }
  if (key_ != Key::Stance)
  {
    return fail("Did not expect a Uint here");
  }
  if (value > static_cast<uint32_t>(AIStance::Fanatical))
  {
    return fail("Invalid Uint value for stance");
  }
  built_->stance = static_cast<AIStance>(value);
  key_ = Key::None;
  return true;
}

bool AIComponentFactory::Bool(bool value)
{
  if (!inObject_)
  {
    return StatefulComponentFactory::Bool(value);
  }
  if (key_ != Key::DestinationPriority)
  {
    return fail("Did not expect a bool here");
  }
  built_->destinationPriority = value;
  key_ = Key::None;
  return true;
}

// A component with nothing set is written as {}. Reading that back gives an equal component, since
// the omitted fields keep their initial values. The priority flag is therefore only ever written
// as true.
void AIComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& ai = static_cast<const AIComponent&>(component);
  writer.StartObject();
  if (ai.stance != AIStance::Default)
  {
    writer.Key("s");
    writer.String(aiStanceName(ai.stance));
  }
  writeName("da", ai.destinationArea, writer);
  writeName("aa", ai.avoidArea, writer);
  if (ai.destinationPriority)
  {
    writer.Key("dp");
    writer.Bool(true);
  }
  writer.EndObject();
}

} // namespace components

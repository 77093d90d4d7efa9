/*
 * Converts an entity's movement state to and from one JSON object with short keys, and gives its
 * enumerations their text names. On reading, prepare() sets the default ability, String() uses
 * key_ to tell a key name from a text value, and number() and Bool() fill the field that key_
 * stands for. An accepted value sets key_ back to None so that the next key can follow. On
 * writing, most fields are left out at their defaults, which works because a fresh component
 * starts with the same values.
 */
#include "game/components/MobilityComponent.h"

#include "game/components/EnumNames.h"

#include <cmath>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string_view>

namespace components
{

namespace
{

// Listed in the order of the MovedThisTurn values, from No = 0 to Charge = 5. A new value needs
// its name at the matching position.
constexpr const char* MOVED_NAMES[] = {"No", "Normal", "Strategic", "Leader", "Force", "Charge"};
constexpr auto MOVED = enumNames(MOVED_NAMES, "[Unknown MovedThisTurn]");
constexpr const char* ROUTED_NAMES[] = {"No", "InProgress", "Completed"};
constexpr auto ROUTED = enumNames(ROUTED_NAMES, "[Unknown RoutedOrEvaded]");
constexpr const char* ABILITY_NAMES[] = {"Land", "Air", "Sea"};
constexpr auto ABILITY = enumNames(ABILITY_NAMES, "[Unknown MovementAbilityType]");

// How close to 1 a number must be to set a flag.
constexpr float FLAG_TOLERANCE = 1.1920929e-7f;

// A flag given as a number is set by 1, within float precision.
bool flagFromNumber(double value)
{
  // Thus 1 sets the flag while 0, 0.5 and 2 clear it. NaN clears it too, because the comparison is
  // then false.
  return std::fabs(value - 1.0) <= FLAG_TOLERANCE;
}

} // namespace

const char* movedThisTurnName(MovedThisTurn value)
{
  // The cast turns a negative value into a huge one, -1 into 4294967295, so it counts as out of
  // range just like one that is too high.
  return MOVED.nameOf(static_cast<uint32_t>(value));
}

const char* routedOrEvadedName(RoutedOrEvaded value)
{
  return ROUTED.nameOf(static_cast<uint32_t>(value));
}

const char* movementAbilityTypeName(gamerules::MovementAbilityType value)
{
  return ABILITY.nameOf(static_cast<uint32_t>(value));
}

std::unique_ptr<Component> MobilityComponent::clone() const
{
  // The copy points to the same ability object, which no component owns.
  return std::make_unique<MobilityComponent>(*this);
}

bool MobilityComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const MobilityComponent&>(other);
  // Floats are compared exactly, and the ability by its address, which is enough while the
  // pointers refer to the shared objects.
  return movedThisTurn == that.movedThisTurn && routedOrEvaded == that.routedOrEvaded &&
         speed == that.speed && additionalSpeed == that.additionalSpeed && rc == that.rc && prc == that.prc &&
         lands == that.lands && flightIdle == that.flightIdle && movementAbility == that.movementAbility &&
         forceMarched == that.forceMarched && forceMarchRolled == that.forceMarchRolled && mr == that.mr &&
         rpu == that.rpu && aac == that.aac;
}

// StartObject() calls this on each fresh component before a key is read, so a later "ma" replaces
// the value set here.
void MobilityComponentFactory::prepare(MobilityComponent& mobility)
{
  // Land unless the object names another ability.
  mobility.movementAbility = &land_;
}

bool MobilityComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  if (!inObject_)
  {
    return StatefulComponentFactory::String(text, length, copy);
  }
  if (key_ == Key::None)
  {
    return keyNamed(std::string(text, length));
  }
  if (key_ != Key::Moved && key_ != Key::Ability && key_ != Key::RoutedOrEvaded)
  {
    // The other fields are numbers or flags.
    return StatefulComponentFactory::String(text, length, copy);
  }
  return stringValue(std::string(text, length));
}

bool MobilityComponentFactory::keyNamed(const std::string& name)
{
  // Names are compared whole, so "m" does not catch "ma" or "mr".
  static constexpr std::pair<std::string_view, Key> keys[] = {
      {"m", Key::Moved},
      {"a", Key::Speed},
      {"sa", Key::AdditionalSpeed},
      {"ma", Key::Ability},
      {"re", Key::RoutedOrEvaded},
      {"rc", Key::Rc},
      {"prc", Key::Prc},
      {"al", Key::Lands},
      {"fie", Key::FlightIdle},
      {"fm", Key::ForceMarched},
      {"fmr", Key::ForceMarchRolled},
      {"mr", Key::Mr},
      {"rpu", Key::Rpu},
      {"aac", Key::Aac},
  };
  for (const auto& [keyName, key] : keys)
  {
    if (keyName == name)
    {
      key_ = key;
      return true;
    }
  }
  return fail("Unrecognised key " + name);
}

bool MobilityComponentFactory::stringValue(const std::string& value)
{
  MobilityComponent& mobility = *built_;
  switch (key_)
  {
  case Key::Moved:
    if (!MOVED.parse(value, mobility.movedThisTurn))
    {
      return fail("Unrecognised movedThisTurn value " + value);
    }
    break;
  case Key::RoutedOrEvaded:
    if (!ROUTED.parse(value, mobility.routedOrEvaded))
    {
      return fail("Unrecognised routedOrEvaded value " + value);
    }
    break;
  // Only Ability gets here, since String() lets just three keys through.
  default:
  {
    gamerules::MovementAbilityType ability = gamerules::MovementAbilityType::Land;
    if (!ABILITY.parse(value, ability))
    {
      return fail("Unrecognised movementAbility value " + value);
    }
    const gamerules::MovementAbility* abilities[] = {&land_, &air_, &sea_};
    // The parsed value serves as the index, so the array must keep the order of ABILITY_NAMES:
    // "Sea", at index 2, selects sea_.
    mobility.movementAbility = abilities[static_cast<std::size_t>(ability)];
    break;
  }
  }
  key_ = Key::None;
  return true;
}

// Int(), Uint() and Double() all come through here, as a double holds every 32-bit integer
// exactly. A number fails after a key without a case below, such as Rpu or Aac, and also where a
// key name is due.
bool MobilityComponentFactory::number(double value)
{
  if (!inObject_)
  {
    return fail("Did not expect number");
  }
  MobilityComponent& mobility = *built_;
  switch (key_)
  {
  case Key::Speed:
    // A failed conversion returns at once, so key_ is reset only after a value has been stored.
    if (!takeFloat(value, mobility.speed))
    {
      return false;
    }
    break;
  case Key::AdditionalSpeed:
    if (!takeFloat(value, mobility.additionalSpeed))
    {
      return false;
    }
    break;
  case Key::Rc:
    if (!takeFloat(value, mobility.rc))
    {
      return false;
    }
    break;
  case Key::Prc:
    if (!takeFloat(value, mobility.prc))
    {
      return false;
    }
    break;
  case Key::Lands:
    mobility.lands = flagFromNumber(value);
    break;
  case Key::FlightIdle:
    mobility.flightIdle = flagFromNumber(value);
    break;
  case Key::ForceMarched:
    mobility.forceMarched = flagFromNumber(value);
    break;
  case Key::ForceMarchRolled:
    mobility.forceMarchRolled = flagFromNumber(value);
    break;
  case Key::Mr:
  {
    // Drops the fraction toward zero before the range test, so 2147483647.9 still fits and -0.5
    // becomes 0. The test is written as a negation so that NaN, which fails both comparisons, is
    // refused as well.
    const double truncated = std::trunc(value);
    // Outside the 32-bit range the conversion would be undefined.
    if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0))
    {
      return fail("mr value out of range");
    }
    mobility.mr = static_cast<int32_t>(truncated);
    break;
  }
  default:
    return fail("Did not expect number");
  }
  key_ = Key::None;
  return true;
}

bool MobilityComponentFactory::Bool(bool value)
{
  if (!inObject_)
  {
    return StatefulComponentFactory::Bool(value);
  }
  MobilityComponent& mobility = *built_;
  // Lands and FlightIdle take a bool as well as a number. Rpu and Aac take only a bool,
  // ForceMarched and ForceMarchRolled only a number.
  switch (key_)
  {
  case Key::Lands:
    mobility.lands = value;
    break;
  case Key::FlightIdle:
    mobility.flightIdle = value;
    break;
  case Key::Rpu:
    mobility.rpu = value;
    break;
  case Key::Aac:
    mobility.aac = value;
    break;
  default:
    return fail("Did not expect Boolean");
  }
  key_ = Key::None;
  return true;
}

void MobilityComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& mobility = static_cast<const MobilityComponent&>(component);
  writer.StartObject();
  writer.Key("m");
  writer.String(movedThisTurnName(mobility.movedThisTurn));
  writer.Key("a");
  // Written even at its default. The float widens to double exactly, so 0.1f is passed on as about
  // 0.10000000149.
  writer.Double(mobility.speed);
  // Every value but the default 0 is kept, negative and tiny ones included.
  if (mobility.additionalSpeed != 0.0f)
  {
    writer.Key("sa");
    writer.Double(mobility.additionalSpeed);
  }
  // A component without an ability reads back as Land whether or not "ma" is written.
  if (mobility.movementAbility != nullptr)
  {
    writer.Key("ma");
    writer.String(movementAbilityTypeName(mobility.movementAbility->abilityType()));
  }
  if (mobility.routedOrEvaded != RoutedOrEvaded::No)
  {
    writer.Key("re");
    writer.String(routedOrEvadedName(mobility.routedOrEvaded));
  }
  // The constant is a float like the field, so an untouched field compares equal. The double 0.99
  // would differ from it.
  if (mobility.rc != MobilityComponent::DEFAULT_COST)
  {
    writer.Key("rc");
    writer.Double(mobility.rc);
  }
  if (mobility.prc != MobilityComponent::DEFAULT_COST)
  {
    writer.Key("prc");
    writer.Double(mobility.prc);
  }
  // These go out as the number 1 because number() takes it for all four keys, while Bool() refuses
  // "fm" and "fmr".
  const std::pair<const char*, bool> numberFlags[] = {
      {"al", mobility.lands},
      {"fie", mobility.flightIdle},
      {"fm", mobility.forceMarched},
      {"fmr", mobility.forceMarchRolled},
  };
  for (const auto& [key, set] : numberFlags)
  {
    if (set)
    {
      writer.Key(key);
      writer.Int(1);
    }
  }
  // A fresh component already holds -1, so nothing is lost by leaving it out; 0 is written.
  if (mobility.mr != -1)
  {
    writer.Key("mr");
    writer.Int(mobility.mr);
  }
  // This flag and the next must be written as bools, since number() refuses their keys.
  if (mobility.rpu)
  {
    writer.Key("rpu");
    writer.Bool(true);
  }
  if (mobility.aac)
  {
    writer.Key("aac");
    writer.Bool(true);
  }
  writer.EndObject();
}

} // namespace components

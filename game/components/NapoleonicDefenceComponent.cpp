/*
 * Names the formations and turns a unit's defence state into JSON and back. The base class opens
 * the object and passes texts and Booleans to the read hooks, which share key_: a key name sets
 * it, and the next value clears it and is stored in the matching field. Writing leaves out flags
 * and flank settings that a fresh component already has, so the shorter object still reads back
 * the same.
 */
#include "game/components/NapoleonicDefenceComponent.h"

#include "game/components/EnumNames.h"

#include <rapidjson/writer.h>

#include <string>

namespace components
{
namespace
{
// A name's position is its enum number, so Square, the third entry, is value 2. The list and the
// enum must change together, or saved names would load as other formations.
const char* const kFormations[] = {"Line",     "Column",   "Square",    "OpenOrder", "Unformed", "Cavalry",
                                   "Deployed", "Limbered", "Artillery", "Ship",      "Vehicle"};
const auto kFormationNames = enumNames(kFormations, "[Unknown NapoleonicFormation]");
} // namespace

const char* napoleonicTroopTypeName(NapoleonicTroopType value)
{
  return staticmodel::napoleonicTroopTypeName(static_cast<std::int32_t>(value));
}

const char* napoleonicFormationName(NapoleonicFormation value)
{
  return kFormationNames.nameOf(static_cast<uint32_t>(value));
}

bool parseNapoleonicFormation(std::string_view text, NapoleonicFormation& out)
{
  return kFormationNames.parse(text, out);
}

std::unique_ptr<Component> NapoleonicDefenceComponent::clone() const
{
  return std::make_unique<NapoleonicDefenceComponent>(*this);
}

// Needs a component of the same type, since the cast is not checked.
bool NapoleonicDefenceComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const NapoleonicDefenceComponent&>(other);
  return troopType == that.troopType && formation == that.formation &&
         tookRangedFire == that.tookRangedFire && tookCloseCombat == that.tookCloseCombat &&
         affectedByFlankAttacks == that.affectedByFlankAttacks;
}

bool NapoleonicDefenceComponentFactory::readString(const char* text, uint32_t length, bool)
{
  const std::string value(text, length);
  // Cleared before the switch so that each value uses up its key. For "f" then "Square", the first
  // text finds None and sets Formation; the second finds Formation, stores the value and leaves
  // None for the next key name.
  const Key key = key_;
  key_ = Key::None;
  switch (key)
  {
  case Key::None:
    if (value == "tt")
    {
      key_ = Key::TroopType;
    }
    else if (value == "f")
    {
      key_ = Key::Formation;
    }
    else if (value == "tr")
    {
      key_ = Key::TookRangedFire;
    }
    else if (value == "tc")
    {
      key_ = Key::TookCloseCombat;
    }
    else if (value == "afa")
    {
      key_ = Key::Flanks;
    }
    else
    {
      return fail("Unrecognised key '" + value + "'");
    }
    return true;
  case Key::TroopType:
    return parseNapoleonicTroopType(value, reading_->troopType) ||
           fail("Invalid troop type: '" + value + "'");
  case Key::Formation:
    return parseNapoleonicFormation(value, reading_->formation) ||
           fail("Invalid formation type: '" + value + "'");
  case Key::Flanks:
    return parseAffectedByFlankAttacks(value, reading_->affectedByFlankAttacks) ||
           fail("Invalid affected by flank attacks value: '" + value + "'");
  // Reached by the two Boolean flags, so "tr" followed by a text is refused.
  default:
    return fail("Did not expect a string: '" + value + "'");
  }
}

bool NapoleonicDefenceComponentFactory::readBool(bool value)
{
  // A Boolean that arrives where a key name or a text is due matches neither flag below and fails.
  const Key key = key_;
  key_ = Key::None;
  if (key == Key::TookRangedFire)
  {
    reading_->tookRangedFire = value;
    return true;
  }
  if (key == Key::TookCloseCombat)
  {
    reading_->tookCloseCombat = value;
    return true;
  }
  return fail("Did not expect a Boolean");
}

bool NapoleonicDefenceComponentFactory::readUint(uint32_t)
{
  // No key takes a number; the read stops without a message of its own.
  return fail();
}

void NapoleonicDefenceComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& defence = static_cast<const NapoleonicDefenceComponent&>(component);
  writer.StartObject();
  // The troop type and formation are written even at their defaults of Infantry and Line.
  writer.Key("tt");
  writer.String(napoleonicTroopTypeName(defence.troopType));
  writer.Key("f");
  writer.String(napoleonicFormationName(defence.formation));
  if (defence.tookRangedFire)
  {
    writer.Key("tr");
    writer.Bool(true);
  }
  if (defence.tookCloseCombat)
  {
    writer.Key("tc");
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

/*
 * Reads, writes and checks the ranged weapons of an entity. The reader is a state machine: place_
 * tells which JSON object or array is open, key_ which value is due, and pending_ gathers one link
 * until its object closes. A component with a single link carries that link's keys in its own
 * object, while several links stand in a list. Links without a weapon are refused at the end of a
 * read, and the validation methods look for them again in finished components.
 */
#include "game/components/RangedWeaponComponent.h"

#include "game/components/Blueprint.h"
#include "game/core/log/Logger.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/WeaponSpecManager.h"

#include <rapidjson/writer.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace components
{
namespace
{

using Key = RangedWeaponComponentFactory::Key;

struct KeyName
{
  const char* name;
  Key key;
};

// One table serves both the component object and the link objects, so a key is recognised by name
// in either; for example "bs" inside a link still sets the component's ballistic skill.
const KeyName kKeys[] = {{"w", Key::Weapon},
                         {"f", Key::Fired},
                         {"masm", Key::MoveAndShoot},
                         {"rd", Key::Rd},
                         {"sfo", Key::Sfo},
                         {"as", Key::Arc},
                         {"m", Key::Muzzles},
                         {"swf", Key::ShootsWithoutFacing},
                         {"g", Key::Group},
                         {"rf", Key::Rangefinder},
                         {"s", Key::Stabiliser},
                         {"o", Key::Overworked},
                         {"l", Key::Links},
                         {"bs", Key::BallisticSkill},
                         {"has", Key::HullArc},
                         {"tg", Key::OtherGroups},
                         {"ogpt", Key::OneGroupPerTurn},
                         {"at", Key::At},
                         {"fawog", Key::SameGroup},
                         {"ta", Key::Assault}};

// Within the signed 32-bit range; whole numbers outside it have no field to go to.
bool fitsInt32(double value)
{
  // Both limits are exact as doubles, so no margin is needed, and a NaN fails the comparisons and
  // is refused.
  return value >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
         value <= static_cast<double>(std::numeric_limits<int32_t>::max());
}

std::string numberText(double value)
{
  // With %g six significant digits are kept, so 3000000000 appears in a message as 3e+09, which
  // fits the buffer easily.
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The nearest whole number, ties to the even neighbour (the default rounding mode).
double nearest(double value)
{
  // For example 2.5 gives 2 and 3.5 gives 4.
  return std::nearbyint(value);
}

// The label of an entity in messages: the name of its named blueprint, else its id.
std::string entityLabel(const state::EntityManager& entities, uint32_t id)
{
  const Blueprint* blueprint = entities.blueprintOf(id);
  if (blueprint != nullptr)
  {
    // The search for a named ancestor may itself end in null, hence the second test below before
    // the name is used.
    blueprint = blueprint->namedAncestor();
  }
  return blueprint != nullptr ? blueprint->name() : std::to_string(id);
}

} // namespace

std::unique_ptr<Component> RangedWeaponComponent::clone() const
{
  return std::make_unique<RangedWeaponComponent>(*this);
}

bool RangedWeaponComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const RangedWeaponComponent&>(other);
  return links == that.links && ballisticSkill == that.ballisticSkill && hullArc == that.hullArc &&
         otherGroupsMayFire == that.otherGroupsMayFire && oneGroupPerTurn == that.oneGroupPerTurn &&
         sameGroupMayFire == that.sameGroupMayFire && at == that.at && assaultValue == that.assaultValue;
}

void RangedWeaponComponentFactory::resetReading()
{
  // Clears the reading state but not built_, so EndObject can call this and still leave the
  // finished component in place.
  reading_ = nullptr;
  pending_ = WeaponLink();
  place_ = Place::Outside;
  beforeArray_ = Place::Outside;
  key_ = Key::None;
}

bool RangedWeaponComponentFactory::StartObject()
{
  if (place_ == Place::Outside)
  {
    built_ = std::make_unique<RangedWeaponComponent>();
    reading_ = built_.get();
    // Keys of the one-link form write into pending_ before any list is seen, so it has to start
    // fresh with each component.
    pending_ = WeaponLink();
    place_ = Place::Component;
    key_ = Key::None;
    return true;
  }
  if (place_ == Place::LinkList)
  {
    place_ = Place::Link;
    key_ = Key::None;
    return true;
  }
  return StatefulComponentFactory::StartObject();
}

bool RangedWeaponComponentFactory::EndObject(uint32_t memberCount)
{
  if (place_ == Place::Link)
  {
    reading_->links.push_back(std::move(pending_));
    // The old link has been moved from, so a new one takes its place and no leftover value reaches
    // the next link.
    pending_ = WeaponLink();
    place_ = Place::LinkList;
    key_ = Key::None;
    return true;
  }
  if (place_ != Place::Component)
  {
    return StatefulComponentFactory::EndObject(memberCount);
  }
  // An object holding only an empty "l" list also comes through here: the blank pending link is
  // added and then refused below for its missing weapon.
  if (reading_->links.empty())
  {
    // The one-link form: the link's keys stood in the component object itself.
    reading_->links.push_back(std::move(pending_));
  }
  for (WeaponLink& link : reading_->links)
  {
    // Every user of a link (the rules, the writer) reaches through its weapon.
    if (link.spec == nullptr)
    {
      return fail("ranged weapon component with missing weapon");
    }
    // A link without muzzles gets muzzle 0, so every link that is read has at least one. The
    // writer relies on this when it leaves out a list of just 0.
    if (link.muzzles.empty())
    {
      link.muzzles.push_back(0);
    }
  }
  // place_ must be Outside again before the next read, or StartObject would not build a new
  // component.
  resetReading();
  popHandler();
  return true;
}

bool RangedWeaponComponentFactory::StartArray()
{
  // The key is taken here, so none is pending while the array is open and the first string after
  // it closes is read as a key.
  const Key key = key_;
  key_ = Key::None;
  const bool inObject = place_ == Place::Component || place_ == Place::Link;
  if (place_ == Place::Component && key == Key::Links)
  {
    place_ = Place::LinkList;
    return true;
  }
  if (inObject && (key == Key::Muzzles || key == Key::At))
  {
    // These arrays can open in the component or in a link, so the place is kept for EndArray to
    // return to. One slot is enough, because an array inside them is refused.
    beforeArray_ = place_;
    place_ = key == Key::Muzzles ? Place::Muzzles : Place::AtSet;
    return true;
  }
  return fail();
}

bool RangedWeaponComponentFactory::EndArray(uint32_t)
{
  switch (place_)
  {
  case Place::LinkList:
    place_ = Place::Component;
    return true;
  case Place::Muzzles:
  case Place::AtSet:
    place_ = beforeArray_;
    return true;
  default:
    return fail();
  }
}

bool RangedWeaponComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  if (place_ == Place::Outside)
  {
    return StatefulComponentFactory::String(text, length, copy);
  }
  const std::string value(text, length);
  const bool inObject = place_ == Place::Component || place_ == Place::Link;
  // Key names and string values arrive through this same method. A string is a key name when none
  // is pending and a value otherwise, and only "w" takes a string value.
  if (inObject && key_ == Key::None)
  {
    for (const KeyName& entry : kKeys)
    {
      if (value == entry.name)
      {
        key_ = entry.key;
        return true;
      }
    }
    return fail("Unrecognised key " + value);
  }
  if (inObject && key_ == Key::Weapon)
  {
    key_ = Key::None;
    // An unknown weapon name ends the read at once with the name in the message, before EndObject
    // makes its own check.
    pending_.spec = weapons_.rangedWeaponSpec(value);
    return pending_.spec != nullptr || fail("Could not load ranged weapon spec: " + value);
  }
  // Recorded, but the read goes on with the key still waiting for its value.
  reportError("Did not expect string at this point " + value);
  return true;
}

bool RangedWeaponComponentFactory::Bool(bool value)
{
  if (place_ == Place::Outside)
  {
    return StatefulComponentFactory::Bool(value);
  }
  // A bool inside a muzzle or "at" array finds no key, since StartArray cleared it, and fails
  // through the default case.
  const Key key = key_;
  key_ = Key::None;
  switch (key)
  {
  case Key::Fired:
    pending_.fired = value;
    return true;
  case Key::ShootsWithoutFacing:
    pending_.shootsWithoutFacing = value;
    return true;
  // The field is an integer that number() can set to other values; a bool stores 1 or 0.
  case Key::Stabiliser:
    pending_.stabiliser = value ? 1 : 0;
    return true;
  case Key::Overworked:
    pending_.overworked = value;
    return true;
  case Key::OtherGroups:
    reading_->otherGroupsMayFire = value;
    return true;
  case Key::OneGroupPerTurn:
    reading_->oneGroupPerTurn = value;
    return true;
  case Key::SameGroup:
    reading_->sameGroupMayFire = value;
    return true;
  default:
    return fail();
  }
}

// Receives every number as a double, which holds any 32-bit integer exactly. In an array the place
// decides where the number goes, in an object the pending key does. The float keys and the
// overworked flag return from inside the switch, while the integer keys leave a target pointer and
// a rounded value for the shared range check at the end.
bool RangedWeaponComponentFactory::number(double value)
{
  if (place_ == Place::Muzzles)
  {
    // Rounding comes before the range check, so 2147483647.4 is accepted as 2147483647.
    const double whole = nearest(value);
    if (!fitsInt32(whole))
    {
      return fail("Number out of range: " + numberText(value));
    }
    pending_.muzzles.push_back(static_cast<int32_t>(whole));
    return true;
  }
  if (place_ == Place::AtSet)
  {
    // Taken as unsigned: a negative whole number wraps as its 32-bit pattern.
    const double whole = nearest(value);
    if (whole < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        whole > static_cast<double>(std::numeric_limits<uint32_t>::max()))
    {
      return fail("Number out of range: " + numberText(value));
    }
    // A negative value goes through int32_t first, because converting a negative double straight
    // to an unsigned type is undefined. So -1 is stored as 4294967295, and 3000000000 is stored
    // unchanged.
    reading_->at.insert(whole < 0 ? static_cast<uint32_t>(static_cast<int32_t>(whole))
                                  : static_cast<uint32_t>(whole));
    return true;
  }
  const Key key = key_;
  key_ = Key::None;
  // A number standing directly in the link list, as in "l": [5], is refused here.
  if (place_ != Place::Component && place_ != Place::Link)
  {
    return fail();
  }
  // The integer keys, with the rounding each uses.
  int32_t* integer = nullptr;
  double whole = 0.0;
  switch (key)
  {
  case Key::MoveAndShoot:
    return takeFloat(value, pending_.moveAndShootMultiplier);
  case Key::Rd:
    return takeFloat(value, pending_.rd);
  case Key::Sfo:
    return takeFloat(value, pending_.sfo);
  case Key::Arc:
    return takeFloat(value, pending_.arc);
  case Key::HullArc:
    return takeFloat(value, reading_->hullArc);
  // The flag may also come as a number: whatever rounds to 1, such as 1.4, sets it, and other
  // numbers clear it.
  case Key::Overworked:
    pending_.overworked = nearest(value) == 1.0;
    return true;
  // The group is cut toward zero while the other integer keys round: 2.7 gives group 2 but
  // rangefinder 3.
  case Key::Group:
    integer = &pending_.group;
    whole = std::trunc(value);
    break;
  case Key::Rangefinder:
    integer = &pending_.rangefinder;
    whole = nearest(value);
    break;
  case Key::Assault:
    integer = &reading_->assaultValue;
    whole = nearest(value);
    break;
  case Key::Stabiliser:
  case Key::BallisticSkill:
  {
    // These go through a float first.
    float narrowed = 0.0f;
    // Narrowing to float keeps 24 significant bits, so 16777217 comes out as 16777216.
    if (!takeFloat(value, narrowed))
    {
      return false;
    }
    integer = key == Key::Stabiliser ? &pending_.stabiliser : &reading_->ballisticSkill;
    whole = std::nearbyint(static_cast<double>(narrowed));
    break;
  }
  default:
    return fail();
  }
  // Only the integer keys get this far. The check must precede the cast, since converting a double
  // outside the range to int32_t is undefined.
  if (!fitsInt32(whole))
  {
    return fail("Number out of range: " + numberText(value));
  }
  *integer = static_cast<int32_t>(whole);
  return true;
}

bool RangedWeaponComponentFactory::Int(int32_t value)
{
  return place_ == Place::Outside ? StatefulComponentFactory::Int(value) : number(value);
}

bool RangedWeaponComponentFactory::Uint(uint32_t value)
{
  return place_ == Place::Outside ? StatefulComponentFactory::Uint(value) : number(value);
}

bool RangedWeaponComponentFactory::Double(double value)
{
  return place_ == Place::Outside ? StatefulComponentFactory::Double(value) : number(value);
}

void RangedWeaponComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& weapon = static_cast<const RangedWeaponComponent&>(component);
  const auto flagWhenSet = [&writer](const char* key, bool value)
  {
    if (value)
    {
      writer.Key(key);
      writer.Bool(true);
    }
  };
  // Every value that differs from what the reader assumes is written, so that a save and a reload
  // give back the same component.
  const auto floatUnless = [&writer](const char* key, float value, float usual)
  {
    // Compared exactly, so a value only slightly off the usual one is still written.
    if (value != usual)
    {
      writer.Key(key);
      writer.Double(value);
    }
  };
  const auto integerUnless = [&writer](const char* key, int32_t value, int32_t usual)
  {
    if (value != usual)
    {
      writer.Key(key);
      writer.Int(value);
    }
  };
  const auto writeLink = [&](const WeaponLink& link)
  {
    // Only a link made in code can lack a weapon (the reader refuses one); it is written without.
    if (link.spec != nullptr)
    {
      writer.Key("w");
      writer.String(link.spec->name().c_str());
    }
    writer.Key("f");
    writer.Bool(link.fired);
    writer.Key("masm");
    writer.Double(link.moveAndShootMultiplier);
    floatUnless("rd", link.rd, 0.0f);
    floatUnless("sfo", link.sfo, 0.0f);
    floatUnless("as", link.arc, FULL_ARC);
    // A list of just muzzle 0 is what the reader supplies when "m" is absent, so it is left out,
    // while [2] or [0, 1] is written. An empty list is written too and comes back as [0].
    if (!(link.muzzles.size() == 1 && link.muzzles[0] == 0))
    {
      writer.Key("m");
      writer.StartArray();
      for (int32_t muzzle : link.muzzles)
      {
        writer.Int(muzzle);
      }
      writer.EndArray();
    }
    flagWhenSet("swf", link.shootsWithoutFacing);
    // Written whatever its value: saved states have always carried the group.
    writer.Key("g");
    writer.Int(link.group);
    integerUnless("rf", link.rangefinder, 0);
    integerUnless("s", link.stabiliser, 0);
    flagWhenSet("o", link.overworked);
  };

  writer.StartObject();
  // Two or more links go into a list; a single one puts its keys straight into the component
  // object, which the reader recognises by finding no links at the closing brace. With no links
  // neither form is written, and the reader refuses such an object for its missing weapon.
  if (weapon.links.size() > 1)
  {
    writer.Key("l");
    writer.StartArray();
    for (const WeaponLink& link : weapon.links)
    {
      writer.StartObject();
      writeLink(link);
      writer.EndObject();
    }
    writer.EndArray();
  }
  else if (weapon.links.size() == 1)
  {
    writeLink(weapon.links.front());
  }
  integerUnless("bs", weapon.ballisticSkill, 0);
  floatUnless("has", weapon.hullArc, FULL_ARC);
  flagWhenSet("tg", weapon.otherGroupsMayFire);
  flagWhenSet("ogpt", weapon.oneGroupPerTurn);
  if (!weapon.at.empty())
  {
    writer.Key("at");
    writer.StartArray();
    for (uint32_t value : weapon.at)
    {
      writer.Uint(value);
    }
    writer.EndArray();
  }
  flagWhenSet("fawog", weapon.sameGroupMayFire);
  // The value left out here is -1, so an assault value of 0 is written.
  integerUnless("ta", weapon.assaultValue, -1);
  writer.EndObject();
}

// Goes through all ranged weapon components and logs what it finds without stopping at the first
// problem. Missing links or weapons make the result false. The rate-of-fire check runs for the
// modern era alone and only warns, leaving the result as it was.
bool RangedWeaponComponentFactory::postLoadValidate(state::EntityManager& entities)
{
  const bool modern = mod_.era() == staticmodel::Era::Modern;
  bool valid = true;
  for (const auto& [id, stored] : entities.componentMap(RangedWeapon))
  {
    const auto& weapon = static_cast<const RangedWeaponComponent&>(*stored);
    if (weapon.links.empty())
    {
      logger_log(LOG_LEVEL_WARNING, "ranged weapon component with no links for entity %u", id);
      valid = false;
      continue;
    }
    for (const WeaponLink& link : weapon.links)
    {
      if (link.spec == nullptr)
      {
        logger_log(LOG_LEVEL_WARNING, "ranged weapon component with missing weapon for entity %u", id);
        valid = false;
        // Skips the rate check below, which reaches through the weapon.
        continue;
      }
      if (!modern)
      {
        continue;
      }
      const int32_t rateOfFire = link.spec->rateOfFire();
      const float product = static_cast<float>(rateOfFire) * link.moveAndShootMultiplier;
      // A rate of 3 with multiplier 0.5 gives 1.5, which is 0.5 away from 2 and is reported; a
      // rate of 4 gives 2 and passes. The small tolerance absorbs float error near a whole number.
      if (std::fabs(product - std::nearbyint(product)) > 1.1920929e-7f)
      {
        logger_log(
            LOG_LEVEL_WARNING,
            "Post-move rate of fire (%d * %f = %f) is not a round number for entity '%s', weapon '%s'. "
            "(Will be rounded up.)",
            rateOfFire, static_cast<double>(link.moveAndShootMultiplier), static_cast<double>(product),
            entityLabel(entities, id).c_str(), link.spec->name().c_str());
      }
    }
  }
  return valid;
}

// Checks one component and puts the caller's context in the message in place of an entity id. Each
// link without a weapon is logged, not just the first, and the rate of fire is not looked at.
bool RangedWeaponComponentFactory::validateComponent(const Component& component, const std::string& context)
{
  const auto& weapon = static_cast<const RangedWeaponComponent&>(component);
  if (weapon.links.empty())
  {
    logger_log(LOG_LEVEL_WARNING, "ranged weapon component with no links %s", context.c_str());
    return false;
  }
  bool valid = true;
  for (const WeaponLink& link : weapon.links)
  {
    if (link.spec == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "ranged weapon component with missing weapon %s", context.c_str());
      valid = false;
    }
  }
  return valid;
}

} // namespace components

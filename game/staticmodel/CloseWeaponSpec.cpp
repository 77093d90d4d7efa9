/*
 * Turns a weapon's parsed JSON document into the fields that the getters hand out. All reading
 * happens once, in the constructor, key by key, with a default standing in for a missing strength,
 * shock or formation list. After that nothing here changes the object, and the formation check
 * just searches the list gathered then.
 */
#include "game/staticmodel/CloseWeaponSpec.h"

#include "game/core/log/Logger.h"
#include "game/utils/InternedString.h"
#include "game/utils/JsonValueReaders.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace staticmodel
{

namespace
{

// The index in this table is the numeric value of ShockType, so both must keep the same order:
// "Heavy" at index 2 becomes ShockType::Heavy.
constexpr const char* kShockNames[] = {"None", "Normal", "Heavy"};

// An absent key leaves the list as it was, which is empty during construction.
void readSounds(const rapidjson::Value& object, const char* key, CloseWeaponSpec::SoundList& sounds)
{
  const auto member = object.FindMember(key);
  if (member != object.MemberEnd())
  {
    z2d::utils::readInternedStringArray(member->value, sounds);
  }
}

// A fractional strength goes to the nearest integer, halves to the even one.
int32_t roundedStrength(double value)
{
  const double rounded = std::nearbyint(value);
  // Clamping comes before the cast because converting a double outside the int32_t range is
  // undefined: 3e9 becomes INT_MAX, while 2.5 simply becomes 2.
  return static_cast<int32_t>(
      std::clamp(rounded, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

} // namespace

CloseWeaponSpec::CloseWeaponSpec(const rapidjson::Value& document, const std::string& name,
                                 const std::string& buttonImage, const std::string& displayName)
    : name_(name), buttonImage_(buttonImage), displayName_(displayName)
{
  // FindMember needs an object. Returning here keeps the three names and the header's defaults,
  // such as strength 1 and shock None.
  if (!document.IsObject())
  {
    logger_log(LOG_LEVEL_WARNING, "Weapon '%s': the file does not hold a JSON object", name_.c_str());
    return;
  }
  using namespace z2d::utils;
  readSounds(document, "soundshoot", shootSounds_);
  readSounds(document, "soundhitarmoured", hitArmouredSounds_);
  readSounds(document, "soundhitsoft", hitSoftSounds_);
  minefield_ = getJsonInt(document, "minefield", 0) == 1;

  const auto strength = document.FindMember("strength");
  if (strength != document.MemberEnd())
  {
    const rapidjson::Value& value = strength->value;
    // Integers are taken exactly; the number branch below gets fractions and values too large for
    // an int. The word "user" sets only the flag, so strength_ stays 1.
    if (value.IsInt())
    {
      strength_ = value.GetInt();
    }
    else if (value.IsNumber())
    {
      strength_ = roundedStrength(value.GetDouble());
    }
    else if (value.IsString() && std::strcmp(value.GetString(), "user") == 0)
    {
      userStrength_ = true;
    }
  }

  animHitSoft_ = getJsonString(document, "animhitsoft");
  animHitArmoured_ = getJsonString(document, "animhitarmoured");
  helpIcon_ = getJsonString(document, "helpicon");

  const auto shock = document.FindMember("shock");
  if (shock != document.MemberEnd())
  {
    bool matched = false;
    // The string test sits in the loop condition, so a value of another type skips the loop and
    // ends in the warning below, with shock_ still None.
    for (std::size_t i = 0; shock->value.IsString() && i < std::size(kShockNames); ++i)
    {
      if (std::strcmp(shock->value.GetString(), kShockNames[i]) == 0)
      {
        shock_ = static_cast<ShockType>(i);
        matched = true;
        break;
      }
    }
    if (!matched)
    {
      logger_log(LOG_LEVEL_WARNING, "Weapon '%s': Invalid shock type '%s'", name_.c_str(),
                 shock->value.IsString() ? shock->value.GetString() : "(not a string)");
    }
  }

  const auto unavailable = document.FindMember("unavailableformations");
  if (unavailable != document.MemberEnd() && unavailable->value.IsArray())
  {
    for (const auto& formation : unavailable->value.GetArray())
    {
      if (formation.IsInt())
      {
        unavailableFormations_.push_back(formation.GetInt());
      }
    }
  }
  // The present member value is passed as the fallback, which keeps the header the one place for
  // these defaults.
  rateOfFire_ = getJsonInt(document, "rateoffire", rateOfFire_);
  armourPiercing_ = getJsonInt(document, "armourpiercing", armourPiercing_);
  closeCombat_ = getJsonBool(document, "closecombat", false);
}

bool CloseWeaponSpec::isAvailableInFormation(int32_t formation) const
{
  return std::find(unavailableFormations_.begin(), unavailableFormations_.end(), formation) ==
         unavailableFormations_.end();
}

} // namespace staticmodel

/*
 * Turns one parsed weapon document into a RangedWeaponSpec while the object is constructed. The
 * constructor first takes the attack list, where each object becomes a RangeEffectTable filed by
 * formation number and contributes to the weapon's overall range, and then reads the remaining
 * keys over the defaults set in the header. A missing requirement clears the valid flag, and some
 * of those cases return early with later fields still at their defaults, so isValid() has to be
 * checked before the rest is relied on. After construction the attack entries are reached through
 * const lookups.
 */
#include "game/staticmodel/RangedWeaponSpec.h"

#include "game/core/log/Logger.h"
#include "game/utils/InternedString.h"
#include "game/utils/JsonValueReaders.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

namespace staticmodel
{

namespace
{

// A value at or below this counts as no effect.
constexpr float kEffectThreshold = 0.0001f;

// A name's position is the number cast to the enumerator, so both lists must keep the order of the
// enums in the header: "Massive" at index 3 becomes Blast::Massive, which is 3.
constexpr const char* kIndirectFireNames[] = {"None", "OverUnits", "OverEverything"};
constexpr const char* kBlastNames[] = {"None", "Small", "Large", "Massive", "Apocalyptic"};

// The enumerator of an exact name; the first one (None) for anything else.
template <typename Enum, std::size_t N>
Enum readNamedValue(const rapidjson::Value& object, const char* key, const char* const (&names)[N],
                    Enum current)
{
  const auto member = object.FindMember(key);
  // Only an absent key keeps the caller's current value; a present value that is unknown or not a
  // string overrides it with enumerator 0.
  if (member == object.MemberEnd())
  {
    return current;
  }
  if (member->value.IsString())
  {
    for (std::size_t i = 0; i < N; ++i)
    {
      if (std::strcmp(member->value.GetString(), names[i]) == 0)
      {
        return static_cast<Enum>(i);
      }
    }
  }
  return static_cast<Enum>(0);
}

void readSounds(const rapidjson::Value& object, const char* key, RangedWeaponSpec::SoundList& sounds)
{
  const auto member = object.FindMember(key);
  if (member != object.MemberEnd())
  {
    z2d::utils::readInternedStringArray(member->value, sounds);
  }
}

// Appends the numbers of the array (anything else counts as 0, so positions keep their range).
std::vector<float> readEffects(const rapidjson::Value& array)
{
  std::vector<float> effects;
  effects.reserve(array.Size());
  for (const auto& element : array.GetArray())
  {
    effects.push_back(element.IsNumber() ? static_cast<float>(element.GetDouble()) : 0.0f);
  }
  return effects;
}

} // namespace

// Starts from a reset table, so nothing of an earlier read survives. Element i of a list is the
// effect at range i + 1. With byrange [0, 0.5, 0.3] and byrangevsarmoured [0.2], the first list
// gives minimum 2 and maximum 3; the second then lowers the minimum to 1 and leaves the maximum at
// 3.
void RangeEffectTable::read(const rapidjson::Value& object)
{
  *this = RangeEffectTable();
  if (!object.IsObject())
  {
    return;
  }
  const auto byRange = object.FindMember("byrange");
  if (byRange != object.MemberEnd() && byRange->value.IsArray())
  {
    byRange_ = readEffects(byRange->value);
    for (std::size_t i = 0; i < byRange_.size(); ++i)
    {
      // Ranges start at 1, so a minimum of 0 means that no effective range has been found yet, and
      // only the first value above the threshold sets it.
      if (byRange_[i] > kEffectThreshold && minRange_ == 0)
      {
        minRange_ = static_cast<int32_t>(i + 1);
        hasEffect_ = true;
      }
    }
    // The maximum is the length of the list, not the last range with an effect, so trailing zeros
    // count.
    maxRange_ = static_cast<int32_t>(byRange_.size());
  }
  const auto vsArmoured = object.FindMember("byrangevsarmoured");
  if (vsArmoured != object.MemberEnd() && vsArmoured->value.IsArray())
  {
    byRangeVsArmoured_ = readEffects(vsArmoured->value);
    for (std::size_t i = 0; i < byRangeVsArmoured_.size(); ++i)
    {
      const auto range = static_cast<int32_t>(i + 1);
      if (byRangeVsArmoured_[i] > kEffectThreshold)
      {
        hasEffect_ = true;
        if (minRange_ == 0 || minRange_ > range)
        {
          minRange_ = range;
        }
      }
    }
    maxRange_ = std::max(maxRange_, static_cast<int32_t>(byRangeVsArmoured_.size()));
  }
  vsCharging_ = z2d::utils::getJsonFloat(object, "vscharging", 0.0f);
  // The fallbacks form a chain, so these reads must come after both lists have settled the
  // maximum. With a maximum of 3 and neither key present both values are 3; with only
  // guaranteedhitrange 2 given, both are 2.
  guaranteedHitRange_ = z2d::utils::getJsonInt(object, "guaranteedhitrange", maxRange_);
  guaranteedHitRangeVsArmoured_ =
      z2d::utils::getJsonInt(object, "guaranteedhitrangevsarmoured", guaranteedHitRange_);
}

float RangeEffectTable::effectAtRange(int32_t range, bool vsArmoured) const
{
  const std::vector<float>& effects = vsArmoured ? byRangeVsArmoured_ : byRange_;
  // The lower bound needs its own test: range 0 would pass the size comparison and then index in
  // front of the list.
  if (range < 1 || static_cast<std::size_t>(range) > effects.size())
  {
    return 0.0f;
  }
  return effects[static_cast<std::size_t>(range - 1)];
}

RangedWeaponSpec::RangedWeaponSpec(const rapidjson::Value& document, const std::string& name, bool quiet)
    : name_(name)
{
  // A document that is no object, or an attack list that is missing or mistyped, ends construction
  // at once, so even the display name stays empty. An empty attack list or a missing projectile
  // only clears the flag, and the other keys are still read.
  if (!document.IsObject())
  {
    logger_log(LOG_LEVEL_WARNING, "RangedWeapon '%s': the file does not hold a JSON object", name_.c_str());
    valid_ = false;
    return;
  }
  spawning_ = z2d::utils::getJsonBool(document, "spawning", false);
  // A spawning weapon needs no attack list and one that is present is ignored, so its ranges stay
  // 0 and defaultAttack() gives null.
  if (!spawning_)
  {
    const auto attacks = document.FindMember("attacks");
    if (attacks == document.MemberEnd())
    {
      // Melee weapons are looked up as ranged ones too; their missing attacks are no news.
      if (!quiet && name_.find("melee") == std::string::npos)
      {
        logger_log(LOG_LEVEL_DEBUG, "RangedWeapon '%s': missing key 'attacks'", name_.c_str());
      }
      valid_ = false;
      return;
    }
    if (!attacks->value.IsArray())
    {
      if (!quiet)
      {
        logger_log(LOG_LEVEL_DEBUG, "RangedWeapon '%s': key 'attacks' is not an array", name_.c_str());
      }
      valid_ = false;
      return;
    }
    readAttacks(attacks->value, quiet);
  }
  readRemainingKeys(document);
  // Spawning weapons need a projectile too, and quiet does not silence this message.
  if (projectile_.empty())
  {
    logger_log(LOG_LEVEL_DEBUG, "RangedWeaponSpec '%s': missing key 'projectile'", name_.c_str());
    valid_ = false;
  }
}

void RangedWeaponSpec::readAttacks(const rapidjson::Value& attacks, bool quiet)
{
  // Starting at the opposite extremes lets the first entry set both bounds. Entries covering 2 to
  // 3 and 1 to 5 give the weapon 1 to 5.
  int32_t minimum = INT_MAX;
  int32_t maximum = INT_MIN;
  rapidjson::SizeType position = 0;
  for (const auto& element : attacks.GetArray())
  {
    if (!element.IsObject())
    {
      // Skipped elements advance the position as well, so the number logged is the zero-based
      // index in the array.
      logger_log(LOG_LEVEL_WARNING, "RangedWeapon '%s': attack %u is not an object", name_.c_str(),
                 position++);
      continue;
    }
    ++position;
    RangeEffectTable entry;
    entry.read(element);
    minimum = std::min(minimum, entry.minRange());
    maximum = std::max(maximum, entry.maxRange());
    if (entry.hasEffect())
    {
      hasEffectiveRange_ = true;
    }
    // A later entry for the same formation replaces the earlier one.
    attacks_[z2d::utils::getJsonInt(element, "formation", 0)] = std::move(entry);
  }
  // An array holding no objects at all ends up here too, not just a literally empty one.
  if (attacks_.empty())
  {
    if (!quiet)
    {
      logger_log(LOG_LEVEL_DEBUG, "RangedWeapon '%s': key 'attacks' is empty", name_.c_str());
    }
    valid_ = false;
    return; // the ranges stay 0 rather than the extremes they started from
  }
  minimumRange_ = minimum;
  maximumRange_ = maximum;
}

// Where a field is passed as its own fallback, the default from the header holds when the key is
// absent.
void RangedWeaponSpec::readRemainingKeys(const rapidjson::Value& document)
{
  using namespace z2d::utils;
  airBomb_ = getJsonBool(document, "airbomb", airBomb_);
  projectile_ = getJsonString(document, "projectile");
  displayName_ = getJsonString(document, "displayname");
  helpIcon_ = getJsonString(document, "helpicon");
  buttonImage_ = getJsonString(document, "buttonimage");
  readSounds(document, "soundshoot", shootSounds_);
  readSounds(document, "soundhitsoft", hitSoftSounds_);
  readSounds(document, "soundhitarmoured", hitArmouredSounds_);
  const auto flash = document.FindMember("muzzle-flash-name");
  if (flash != document.MemberEnd() && flash->value.IsString())
  {
    muzzleFlashName_ = InternedString::intern(flash->value.GetString());
  }
  muzzleFlashEmitterScale_ = getJsonFloat(document, "muzzle-flash-emitter-scale", muzzleFlashEmitterScale_);
  muzzleFlashReleaseFrame_ = getJsonInt(document, "muzzle-flash-release-frame", muzzleFlashReleaseFrame_);
  indirectFire_ = readNamedValue(document, "indirectfire", kIndirectFireNames, indirectFire_);
  rateOfFire_ = getJsonInt(document, "rateoffire", rateOfFire_);
  movingRateOfFire_ = getJsonInt(document, "movingrateoffire", movingRateOfFire_);
  armourPiercing_ = getJsonInt(document, "armourpiercing", armourPiercing_);
  rending_ = getJsonBool(document, "rending", rending_);
  ordnance_ = getJsonBool(document, "ordnance", ordnance_);
  primary_ = getJsonBool(document, "primary", primary_);
  blast_ = readNamedValue(document, "blast", kBlastNames, blast_);
  heavyBeam_ = getJsonBool(document, "heavybeam", heavyBeam_);
  if (displayName_.empty())
  {
    displayName_ = name_;
  }
  animHitSoft_ = getJsonString(document, "animhitsoft");
  animHitArmoured_ = getJsonString(document, "animhitarmoured");
  projectileSpeed_ = getJsonFloat(document, "projectilespeed", projectileSpeed_);
  guided_ = getJsonBool(document, "guided", guided_);
  highAngle_ = getJsonBool(document, "highangle", highAngle_);
  postAttackBlueprint_ = getJsonString(document, "post-attack-blueprint");
  hitsInstantly_ = getJsonBool(document, "hitinstantly", hitsInstantly_);
  maxAmmoLevel_ = getJsonInt(document, "maxammolevel", maxAmmoLevel_);
  // The default level of -1 means no ammunition is needed; the recovery key is then not looked at
  // and the flag stays false.
  if (maxAmmoLevel_ > 0)
  {
    noAmmoRecovery_ = getJsonBool(document, "no-ammo-recovery", noAmmoRecovery_);
  }
  antiAircraftEffectiveness_ = getJsonInt(document, "antiaircrafteffectiveness", antiAircraftEffectiveness_);
  // Likewise the range stays 0 unless the effectiveness is positive.
  if (antiAircraftEffectiveness_ > 0)
  {
    antiAircraftRange_ = getJsonInt(document, "antiaircraftrange", antiAircraftRange_);
  }
}

const RangeEffectTable* RangedWeaponSpec::defaultAttack() const
{
  // The result points into attacks_, so it must not outlive this object. The map is sorted by
  // formation, which makes begin() the lowest number.
  const auto zero = attacks_.find(0);
  if (zero != attacks_.end())
  {
    return &zero->second;
  }
  return attacks_.empty() ? nullptr : &attacks_.begin()->second;
}

const RangeEffectTable* RangedWeaponSpec::findAttackForFormation(int32_t formation) const
{
  const auto found = attacks_.find(formation);
  return found != attacks_.end() ? &found->second : nullptr;
}

int blastRadiusInHexes(RangedWeaponSpec::Blast blast)
{
  switch (blast)
  {
  case RangedWeaponSpec::Blast::Large:
    return 1;
  case RangedWeaponSpec::Blast::Massive:
    return 2;
  case RangedWeaponSpec::Blast::Apocalyptic:
    return 3;
  default:
    return 0;
  }
}

} // namespace staticmodel

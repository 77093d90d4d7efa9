/*
 * Converts stat and display names to enumerators by finding the name in a table and casting its
 * index.
 */
#include "game/staticmodel/StatType.h"

#include "game/core/log/Logger.h"

#include <array>

namespace staticmodel
{

namespace
{

// The order must follow StatType, because the index becomes the value: "Ammo" stands at index 2
// and StatType::Ammo is 2. A new enumerator needs its name at the matching place and a larger
// array size.
constexpr std::array<const char*, 24> statTypeNames = {
    "None",
    "Allegiance",
    "Ammo",
    "AntiAircraftEffectiveness",
    "APFirepower",
    "ArmourFront",
    "ArmourRear",
    "ArmourSide",
    "DirectIndirect",
    "Faction",
    "Nightvision",
    "Quality",
    "Range",
    "RateOfFire",
    "Special",
    "Speed",
    "StrengthArmoured",
    "StrengthSoft",
    "StrengthArmouredAndSoft",
    "Transport",
    "UnitStrength",
    "UnitToughness",
    "UnitType",
    "VictoryPoints",
};

// Same rule as above, for StatDisplayType.
constexpr std::array<const char*, 3> displayTypeNames = {"Bar", "Icon", "Text"};

} // namespace

StatType parseStatType(const std::string& name)
{
  for (size_t i = 0; i < statTypeNames.size(); ++i)
  {
    // Compares the text exactly, with case. "None" is itself in the table and so gives None
    // without the warning.
    if (name == statTypeNames[i])
    {
      return static_cast<StatType>(i);
    }
  }
  logger_log(LOG_LEVEL_WARNING, "Unrecognised stat type: %s", name.c_str());
  return StatType::None;
}

StatDisplayType parseStatDisplayType(const std::string& name)
{
  for (size_t i = 0; i < displayTypeNames.size(); ++i)
  {
    if (name == displayTypeNames[i])
    {
      return static_cast<StatDisplayType>(i);
    }
  }
  logger_log(LOG_LEVEL_WARNING, "Unrecognised display type: %s", name.c_str());
  return StatDisplayType::Text;
}

} // namespace staticmodel

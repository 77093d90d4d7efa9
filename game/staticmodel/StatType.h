// The statistics a unit or weapon panel can show and how each is displayed, with the name
// conversions the mod's stat lists are read with.
#pragma once

#include <cstdint>
#include <string>

namespace staticmodel
{

enum class StatType : uint32_t
{
  None = 0,
  Allegiance = 1,
  Ammo = 2,
  AntiAircraftEffectiveness = 3,
  APFirepower = 4,
  ArmourFront = 5,
  ArmourRear = 6,
  ArmourSide = 7,
  DirectIndirect = 8,
  Faction = 9,
  Nightvision = 10,
  Quality = 11,
  Range = 12,
  RateOfFire = 13,
  Special = 14,
  Speed = 15,
  StrengthArmoured = 16,
  StrengthSoft = 17,
  StrengthArmouredAndSoft = 18,
  Transport = 19,
  UnitStrength = 20,
  UnitToughness = 21,
  UnitType = 22,
  VictoryPoints = 23,
};

enum class StatDisplayType : int32_t
{
  Bar = 0,
  Icon = 1,
  Text = 2,
};

// One line of a unit or weapon stat list.
struct StatTypeEntry
{
  StatType type = StatType::None;
  StatDisplayType displayType = StatDisplayType::Bar;
  // The weapon line belongs to a close-combat weapon.
  bool close = false;
  // Second position: the stat hidden and the stat shown in its place (None and None when absent).
  StatType statHidden = StatType::None;
  StatType statPosition = StatType::None;
};

// The stat type of that exact name; otherwise the warning "Unrecognised stat type: %s" and None.
StatType parseStatType(const std::string& name);
// "Bar", "Icon" or "Text" by exact match; otherwise the warning "Unrecognised display type: %s"
// and Text.
StatDisplayType parseStatDisplayType(const std::string& name);

} // namespace staticmodel

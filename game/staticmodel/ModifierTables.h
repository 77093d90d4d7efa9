// The mod's rule modifier tables: for each modifier the combat rules know (cover, quality, terrain,
// formation, generals ...) the amount, the text shown in the combat analysis and the icon that
// data/mod.json gives it. One table per rule set; entry i has type i.
#pragma once

#include "game/gamerules/base/CloseModifier.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace staticmodel
{

enum class TankModifierType : std::int32_t
{
  PartialCover = 0,
  FullCover = 1,
  Levy = 2,
  Raw = 3,
  Veteran = 4,
  Elite = 5,
  CoverFromHills = 6,
};
inline constexpr std::int32_t TANK_MODIFIER_TYPE_COUNT = 7;

enum class NapoleonicRangedModifierType : std::int32_t
{
  PartialCover = 0,
  FullCover = 1,
  Levy = 2,
  Raw = 3,
  Veteran = 4,
  Elite = 5,
  AttackingFlank = 6,
  DefenderColumn = 7,
  DefenderOpenOrder = 8,
  DefensiveHexEdgeTerrain = 9,
  FarmWallOrFence = 10,
  LowAmmo = 11,
  LowVisibility = 12,
  InFordOrWaterway = 13,
  InWoods = 14,
  Uphill = 15,
  InBuilding = 16,
  BehindFence = 17,
  BehindEntrenchment = 18,
};
inline constexpr std::int32_t NAPOLEONIC_RANGED_MODIFIER_TYPE_COUNT = 19;

enum class NapoleonicMoraleModifierType : std::int32_t
{
  InWaterway = 0,
  InWoods = 1,
  Uphill = 2,
  InBuilding = 3,
  BehindFence = 4,
  BehindEntrenchment = 5,
  Elite = 6,
  WithGeneral = 7,
};
inline constexpr std::int32_t NAPOLEONIC_MORALE_MODIFIER_TYPE_COUNT = 8;

// The type's name as the mod writes it; "[Unknown ...Type]" out of range.
const char* tankModifierTypeName(std::int32_t type);
const char* napoleonicRangedModifierTypeName(std::int32_t type);
const char* napoleonicMoraleModifierTypeName(std::int32_t type);

// A modifier with a fractional amount and no icon (tank rules and Napoleonic morale tests).
class TankModifier
{
public:
  TankModifier(std::int32_t type, float amount, std::string description)
      : type_(type), amount_(amount), description_(std::move(description))
  {
  }

  std::int32_t type() const { return type_; }
  float amount() const { return amount_; }
  const std::string& description() const { return description_; }

private:
  std::int32_t type_;
  float amount_;
  std::string description_;
};

// A Napoleonic ranged modifier: fractional amount with an icon.
class NapoleonicModifier
{
public:
  NapoleonicModifier(std::int32_t type, float amount, std::string description, std::string icon)
      : type_(type), amount_(amount), description_(std::move(description)), icon_(std::move(icon))
  {
  }

  std::int32_t type() const { return type_; }
  float amount() const { return amount_; }
  const std::string& description() const { return description_; }
  const std::string& icon() const { return icon_; }

private:
  std::int32_t type_;
  float amount_;
  std::string description_;
  std::string icon_;
};

// Each table is built from its mod.json value, or from null when the key is absent; every
// lookup with an index at or past the table's end gives entry 0.
class TankModifierTable
{
public:
  explicit TankModifierTable(const rapidjson::Value* value);
  const TankModifier& entry(std::int32_t index) const;

private:
  std::vector<TankModifier> entries_;
};

class NapoleonicRangedModifierTable
{
public:
  explicit NapoleonicRangedModifierTable(const rapidjson::Value* value);
  const NapoleonicModifier& entry(std::int32_t index) const;
  // The number of attacks a unit of that many hit points makes, from "attacksbyhp"; without that
  // list the hit points themselves.
  float attacksByHitPoints(std::int32_t hitPoints) const;

private:
  std::vector<NapoleonicModifier> entries_;
  std::vector<float> attacksByHitPoints_;
};

class NapoleonicCloseModifierTable
{
public:
  explicit NapoleonicCloseModifierTable(const rapidjson::Value* value);
  const gamerules::NapoleonicCloseModifier& entry(std::int32_t index) const;
  // The modifier a general of that leadership quality gives a unit that many hexes away (0: with
  // the unit); null when none applies.
  const gamerules::NapoleonicCloseModifier* generalModifier(std::int32_t quality,
                                                            std::int32_t distance) const;

private:
  std::vector<std::unique_ptr<gamerules::NapoleonicCloseModifier>> entries_;
};

class NapoleonicMoraleModifierTable
{
public:
  explicit NapoleonicMoraleModifierTable(const rapidjson::Value* value);
  const TankModifier& entry(std::int32_t index) const;

private:
  std::vector<TankModifier> entries_;
};

class AncientCloseModifierTable
{
public:
  explicit AncientCloseModifierTable(const rapidjson::Value* value);
  const gamerules::AncientCloseModifier& entry(std::int32_t index) const;

private:
  std::vector<std::unique_ptr<gamerules::AncientCloseModifier>> entries_;
};

} // namespace staticmodel

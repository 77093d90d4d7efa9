// One named close-combat modifier of the Napoleonic or the ancient rules, with the amount, text and
// icon that the mod gives it; the mod's tables own one record per type, combat objects point at them.
#pragma once

#include <cstdint>
#include <string>

namespace gamerules
{

enum class NapoleonicCloseModifierType : std::int32_t
{
  Uphill = 0,
  InBuilding = 1,
  BehindDefensiveHexEdgeTerrain = 2,
  BehindFarmWall = 3,
  BehindFence = 4,
  BehindHedge = 5,
  AttackingFlank = 6,
  InDitchOrStream = 7,
  Levy = 8,
  Raw = 9,
  Veteran = 10,
  Elite = 11,
  AdjacentGeneral = 12,
  WithGeneral = 13,
  InfantryUnformed = 14,
  CavalryNotInOpen = 15,
  CavalryVsSquare = 16,
  CavalryVsLine = 17,
  ColumnVsSquare = 18,
  ColumnVsLine = 19,
  LineVsSquare = 20,
  CavalryVsInfantryInBuilding = 21,
  WithGeneralPoor = 22,
  WithGeneralVeteran = 23,
  WithGeneralElite = 24,
  AdjacentGeneralVeteran = 25,
  AdjacentGeneralElite = 26,
  General2AwayVeteran = 27,
  General2AwayElite = 28,
  General3AwayElite = 29,
  InWoods = 30,
};
inline constexpr std::int32_t NAPOLEONIC_CLOSE_MODIFIER_TYPE_COUNT = 31;

enum class AncientCloseModifierType : std::int32_t
{
  Armour2 = 0,
  Armour4 = 1,
  Shock1 = 2,
  Shock2 = 3,
  Fragile1 = 4,
  Fragile2 = 5,
  TerrainCapable = 6,
  Uphill = 7,
  BehindHexEdgeTerrain = 8,
  AttackingFlank = 9,
  InDitchOrStream = 10,
  PhalanxSpearImpact = 11,
  PhalanxSpearMelee = 12,
  PhalanxPikeImpact = 13,
  PhalanxPikeMelee = 14,
  Levy = 15,
  Raw = 16,
  Veteran = 17,
  Elite = 18,
  AdjacentGeneral = 19,
  WithGeneral = 20,
  Armour1 = 21,
  CavalryVsInfantryInBuilding = 22,
};
inline constexpr std::int32_t ANCIENT_CLOSE_MODIFIER_TYPE_COUNT = 23;

// The type's name as the mod writes it; "[Unknown NapoleonicCloseModifierType]" (or the ancient
// form) for an index outside the enumeration.
const char* napoleonicCloseModifierTypeName(std::int32_t type);
const char* ancientCloseModifierTypeName(std::int32_t type);

class CloseModifier
{
public:
  CloseModifier(std::int32_t type, std::int32_t amount, std::string description, std::string icon);
  virtual ~CloseModifier();

  // In advantage points.
  virtual std::int32_t amount() const;
  // The text shown for it in the combat analysis.
  virtual const std::string& description() const;
  virtual std::string typeName() const = 0;
  // The sprite-frame name of its icon.
  virtual std::string icon() const;

  std::int32_t type() const { return type_; }

private:
  std::int32_t type_;
  std::int32_t amount_;
  std::string description_;
  std::string icon_;
};

class NapoleonicCloseModifier : public CloseModifier
{
public:
  using CloseModifier::CloseModifier;
  std::string typeName() const override;
};

class AncientCloseModifier : public CloseModifier
{
public:
  using CloseModifier::CloseModifier;
  std::string typeName() const override;
};

} // namespace gamerules

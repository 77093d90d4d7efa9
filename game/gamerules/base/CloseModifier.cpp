/*
 * Holds the values of one close-combat modifier and turns its type number into a name. The two
 * name functions check the number against their table's length before indexing it. The derived
 * classes differ only in which of these functions typeName hands the stored type number to.
 */
#include "game/gamerules/base/CloseModifier.h"

#include <utility>

namespace gamerules
{

namespace
{

// The position is the enumeration's value, so entries must keep the order of
// NapoleonicCloseModifierType: 14 gives "InfantryUnformed". A list shorter than the count still
// compiles and leaves null pointers at the end.
constexpr const char* NAPOLEONIC_NAMES[NAPOLEONIC_CLOSE_MODIFIER_TYPE_COUNT] = {
    "Uphill",
    "InBuilding",
    "BehindDefensiveHexEdgeTerrain",
    "BehindFarmWall",
    "BehindFence",
    "BehindHedge",
    "AttackingFlank",
    "InDitchOrStream",
    "Levy",
    "Raw",
    "Veteran",
    "Elite",
    "AdjacentGeneral",
    "WithGeneral",
    "InfantryUnformed",
    "CavalryNotInOpen",
    "CavalryVsSquare",
    "CavalryVsLine",
    "ColumnVsSquare",
    "ColumnVsLine",
    "LineVsSquare",
    "CavalryVsInfantryInBuilding",
    "WithGeneralPoor",
    "WithGeneralVeteran",
    "WithGeneralElite",
    "AdjacentGeneralVeteran",
    "AdjacentGeneralElite",
    "General2AwayVeteran",
    "General2AwayElite",
    "General3AwayElite",
    "InWoods",
};

// Numbers are not shared with the table above: "Uphill" is 7 here and 0 there, so a type number
// has meaning only together with its class.
constexpr const char* ANCIENT_NAMES[ANCIENT_CLOSE_MODIFIER_TYPE_COUNT] = {
    "Armour2",
    "Armour4",
    "Shock1",
    "Shock2",
    "Fragile1",
    "Fragile2",
    "TerrainCapable",
    "Uphill",
    "BehindHexEdgeTerrain",
    "AttackingFlank",
    "InDitchOrStream",
    "PhalanxSpearImpact",
    "PhalanxSpearMelee",
    "PhalanxPikeImpact",
    "PhalanxPikeMelee",
    "Levy",
    "Raw",
    "Veteran",
    "Elite",
    "AdjacentGeneral",
    "WithGeneral",
    "Armour1",
    "CavalryVsInfantryInBuilding",
};

} // namespace

const char* napoleonicCloseModifierTypeName(std::int32_t type)
{
  if (type < 0 || type >= NAPOLEONIC_CLOSE_MODIFIER_TYPE_COUNT)
  {
    return "[Unknown NapoleonicCloseModifierType]";
  }
  return NAPOLEONIC_NAMES[type];
}

const char* ancientCloseModifierTypeName(std::int32_t type)
{
  if (type < 0 || type >= ANCIENT_CLOSE_MODIFIER_TYPE_COUNT)
  {
    return "[Unknown AncientCloseModifierType]";
  }
  return ANCIENT_NAMES[type];
}

// The type is stored unchecked; a number outside the enumeration shows up only as the bracketed
// text from typeName.
CloseModifier::CloseModifier(std::int32_t type, std::int32_t amount, std::string description,
                             std::string icon)
    : type_(type), amount_(amount), description_(std::move(description)), icon_(std::move(icon))
{
}

CloseModifier::~CloseModifier() = default;

std::int32_t CloseModifier::amount() const
{
  return amount_;
}

// Refers to the member itself, so the reference lives no longer than this record.
const std::string& CloseModifier::description() const
{
  return description_;
}

std::string CloseModifier::icon() const
{
  return icon_;
}

std::string NapoleonicCloseModifier::typeName() const
{
  return napoleonicCloseModifierTypeName(type());
}

std::string AncientCloseModifier::typeName() const
{
  return ancientCloseModifierTypeName(type());
}

} // namespace gamerules

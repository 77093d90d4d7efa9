/*
 * Converts between the flank-attack enum and its names through one table, whose order must match
 * the enum values because nameOf is given the value as a number.
 */
#include "game/components/AffectedByFlankAttacks.h"

#include "game/components/EnumNames.h"

namespace components
{
namespace
{
const char* const kNames[] = {"None", "Ranged", "Close", "All"};
const auto kFlankNames = enumNames(kNames, "[Unknown AffectedByFlankAttacks]");
} // namespace

const char* affectedByFlankAttacksName(AffectedByFlankAttacks value)
{
  return kFlankNames.nameOf(static_cast<uint32_t>(value));
}

bool parseAffectedByFlankAttacks(std::string_view text, AffectedByFlankAttacks& out)
{
  return kFlankNames.parse(text, out);
}

} // namespace components

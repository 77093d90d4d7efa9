#pragma once
// Which kinds of attack can strike a unit's flank; shared by the defence components that carry it.

#include <cstdint>
#include <string_view>

namespace components
{

enum class AffectedByFlankAttacks : uint32_t
{
  None = 0,
  Ranged = 1,
  Close = 2,
  All = 3
};

// "None", "Ranged", "Close", "All"; "[Unknown AffectedByFlankAttacks]" out of range.
const char* affectedByFlankAttacksName(AffectedByFlankAttacks value);
// False when the text is none of the four names.
bool parseAffectedByFlankAttacks(std::string_view text, AffectedByFlankAttacks& out);

} // namespace components

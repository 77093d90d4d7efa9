// The texts of the modifier views: translated patterns filled in order, never used as printf formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gameui
{

// Replaces the placeholders "%s", "%i", "%d" and "%.0f" of the pattern, in their order, by the values,
// and "%%" by "%"; a placeholder without a value stays as written.
std::string fillPattern(const std::string& pattern, const std::vector<std::string>& values);

// The two lines of an attacker's summary: "1 attack, with" or "%i attacks, each with", then
// "%.0f%% chance of success" with the chance times 100 rounded as printf rounds (halves to even).
std::string attackSummaryText(int32_t attacks, float chance);

} // namespace gameui

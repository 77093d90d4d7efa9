#pragma once
// Filling a translated pattern with values: each value replaces the first remaining placeholder of
// its kind ("%s", "%i", "%.0f"). A translation comes from the mod's data and is never used as a
// printf format.

#include "game/staticmodel/MessageCatalogue.h"

#include <cmath>
#include <string>
#include <string_view>

namespace wincontrollers
{

inline std::string fillPlaceholder(std::string text, std::string_view placeholder, const std::string& value)
{
  const std::size_t at = text.find(placeholder);
  if (at != std::string::npos)
  {
    text.replace(at, placeholder.size(), value);
  }
  return text;
}

// The translated pattern with its "%s" filled.
inline std::string translatedWithText(const char* pattern, const std::string& value)
{
  return fillPlaceholder(::MessageCatalogue::translate(pattern), "%s", value);
}

// The translated pattern with its "%i" filled.
inline std::string translatedWithNumber(const char* pattern, long value)
{
  return fillPlaceholder(::MessageCatalogue::translate(pattern), "%i", std::to_string(value));
}

// A whole number of points as "%.0f" prints it.
inline std::string roundedPoints(float points)
{
  const double rounded = std::nearbyint(static_cast<double>(points));
  return std::to_string(static_cast<long long>(rounded == 0.0 ? 0.0 : rounded));
}

} // namespace wincontrollers

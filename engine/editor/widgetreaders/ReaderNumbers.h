// Numbers from layout files as the widgets take them: a float truncated toward zero to an integer,
// saturating (and NaN giving 0) because the value comes from outside and the plain conversion would be
// undefined outside the integer's range.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace editor
{

inline std::int32_t truncatedToInt32(float value)
{
  if (std::isnan(value))
    return 0;
  if (value >= 2147483647.0f)
    return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0f)
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

} // namespace editor

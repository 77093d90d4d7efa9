/*
 * Translates blend factors with a switch in one direction and an index table in the other. Neither
 * function keeps state or reports failure: a number without a match becomes one.
 */
#include "engine/foundation/graphics/BlendFactorMapping.h"

#include <cstdint>
#include <iterator>

namespace engine::engineutil
{

backend::BlendFactor glBlendFactorToBackend(int glFactor)
{
  using backend::BlendFactor;
  switch (glFactor)
  {
  case 0:
    return BlendFactor::Zero;
  case 1:
    return BlendFactor::One;
  case 0x300:
    return BlendFactor::SourceColour;
  case 0x301:
    return BlendFactor::OneMinusSourceColour;
  case 0x302:
    return BlendFactor::SourceAlpha;
  case 0x303:
    return BlendFactor::OneMinusSourceAlpha;
  case 0x304:
    return BlendFactor::DestinationAlpha;
  case 0x305:
    return BlendFactor::OneMinusDestinationAlpha;
  case 0x306:
    return BlendFactor::DestinationColour;
  case 0x307:
    return BlendFactor::OneMinusDestinationColour;
  case 0x308:
    return BlendFactor::SourceAlphaSaturate;
  case 0x8003:
    return BlendFactor::ConstantAlpha;
  case 0x8004:
    return BlendFactor::OneMinusConstantAlpha;
  case 0x8005:
    return BlendFactor::BlendColour;
  default:
    return BlendFactor::One;
  }
}

int backendBlendFactorToGL(backend::BlendFactor factor)
{
  // Indexed by the backend value; the constant-alpha factors have no GL number here and become one.
  static const int table[] = {0,     1,     0x300, 0x301, 0x302, 0x303, 0x306,
                              0x307, 0x304, 0x305, 1,     0x308, 1,     0x8005};
  // The table position is the enumerator's numeric value, so index 2 gives 0x300; reordering or
  // adding enumerators in the backend means changing the table with them.
  const auto index = static_cast<std::int32_t>(factor);
  // Tested at both ends because a cast can give the enumeration a number it does not name.
  if (index < 0 || index >= static_cast<std::int32_t>(std::size(table)))
  {
    return 1;
  }
  return table[index];
}

} // namespace engine::engineutil

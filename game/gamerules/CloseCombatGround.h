// What the close-combat models of several eras read alike from the ground and the facings.
#pragma once

#include "game/staticmodel/Hex.h"

#include <cstdint>

namespace gamerules::closecombat
{

// A quarter turn: an attack from further round than this off the defender's facing is not frontal.
inline constexpr double RIGHT_ANGLE = 1.5707963267948966;

// A ditch or a stream on any side of the hex.
inline bool inDitchOrStream(const staticmodel::Hex& hex)
{
  using SideTerrain = staticmodel::HexSideTerrainType;
  return hex.hasSideTerrainOnAnySide(static_cast<int32_t>(SideTerrain::Ditch)) ||
         hex.hasSideTerrainOnAnySide(static_cast<int32_t>(SideTerrain::Stream));
}

} // namespace gamerules::closecombat

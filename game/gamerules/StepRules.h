// Small terrain and interpenetration tests shared by the three movement abilities.
#pragma once

#include "game/gamerules/StepResult.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/staticmodel/TerrainTypes.h"

#include <vector>

namespace gamerules::steprules
{

inline bool terrainIs(const staticmodel::Hex& hex, staticmodel::HexTerrainType type)
{
  return hex.getTerrainId() == static_cast<int32_t>(type);
}

inline bool isImpassableOrBlocked(const staticmodel::Hex& hex)
{
  return terrainIs(hex, staticmodel::HexTerrainType::Impassable) ||
         terrainIs(hex, staticmodel::HexTerrainType::Blocked);
}

inline bool secondaryIsImpassable(const staticmodel::Hex* hex)
{
  const staticmodel::SecondaryHexTerrainSpec* secondary =
      hex != nullptr ? hex->getSecondaryTerrain() : nullptr;
  return secondary != nullptr && secondary->type() == staticmodel::SecondaryHexTerrainType::Impassable;
}

inline staticmodel::TerrainEndsMovement secondaryEndsMovement(const staticmodel::Hex* hex)
{
  const staticmodel::SecondaryHexTerrainSpec* secondary =
      hex != nullptr ? hex->getSecondaryTerrain() : nullptr;
  return secondary != nullptr ? secondary->endsMovement() : staticmodel::TerrainEndsMovement::None;
}

// The code of something of type `of` for a mover of type `mover`: what the mover may do with a hex
// that holds it. Enter when either has no type, so that a missing type skips the lookup.
inline StepResult codeFor(const staticmodel::InterpenetrationType* of,
                          const staticmodel::InterpenetrationType* mover)
{
  if (of == nullptr || mover == nullptr)
  {
    return StepResult::Enter;
  }
  return of->stepResultFor(mover->index());
}

// Every neighbour of the hex exists and is neither Impassable nor Blocked.
inline bool neighboursPassable(const staticmodel::Hex& hex)
{
  for (int32_t d = 0; d < staticmodel::Hex::kDirectionCount; ++d)
  {
    const staticmodel::Hex* neighbour = hex.getNeighbour(d);
    if (neighbour == nullptr || isImpassableOrBlocked(*neighbour))
    {
      return false;
    }
  }
  return true;
}

// A bridge laid in direction f (0-2) runs along steps in directions f and f + 3.
inline bool bridgeRunsAlong(uint32_t bridgeDirection, int32_t stepDirection)
{
  return stepDirection >= 0 && (stepDirection == static_cast<int32_t>(bridgeDirection) ||
                                stepDirection == (static_cast<int32_t>(bridgeDirection) + 3) % 6);
}

} // namespace gamerules::steprules

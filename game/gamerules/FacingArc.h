// Which arc of a unit's facing another hex lies in: ahead, to a flank, or behind.
#pragma once

#include "engine/foundation/Vector2F.h"

#include <cstdint>

namespace staticmodel
{
class Hex;
}

namespace gamerules
{

// 0 when the other hex's centre lies within 60 degrees of the facing (the front), 2 when it lies more
// than 120 degrees from it (the rear), 1 otherwise (a flank); 0 for the unit's own hex.
int32_t facingArcOf(const staticmodel::Hex& unitHex, const engine::Vector2F& facing,
                    const staticmodel::Hex& other);

} // namespace gamerules

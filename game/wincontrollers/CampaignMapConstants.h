// The fixed values of the campaign selection map: where the campaign pop-up stands above a region's
// icon, and the tints that show how far a region's campaigns have been completed.
#pragma once

#include "engine/foundation/Colour.h"
#include "engine/foundation/Vector2F.h"

namespace wincontrollers
{

// Added to the icon's position, in the icon's parent's space.
inline const engine::Vector2F kCampaignPopupOffset{0.0f, 260.0f};

// The tint of a region by whether its own (first, not a tutorial) campaign and the other campaign of
// the region are complete; a region without another campaign counts that one as not complete.
constexpr engine::ByteRGB regionTint(bool ownComplete, bool otherComplete)
{
  if (ownComplete)
  {
    return otherComplete ? engine::ByteRGB(227, 199, 25) : engine::ByteRGB(0, 63, 204);
  }
  return otherComplete ? engine::ByteRGB(102, 127, 127) : engine::ByteRGB(217, 217, 217);
}

} // namespace wincontrollers

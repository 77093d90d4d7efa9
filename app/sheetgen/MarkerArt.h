// The battle map's markers: the path arrow pieces and the off-screen arrow (alpha masks for the
// map's mask program, on the core-ingame-alpha page), the facing arrow and the selection rings (white
// shapes the views tint, on the core-ingame-la8 page), and the facing turn buttons, loss-expectation
// meters and the markers' icons (full colour, on the core-ingame-4444 page).
#pragma once

#include "app/sheetgen/SheetDrawing.h"

#include <vector>

namespace sheetgen
{

// "core-ingame-alpha/arrow<piece>.png" with the outline pieces "<piece>t" and
// "core-ingame-alpha/off-screen-unit-arrow.png"; opaque grey, the red channel is the shape.
std::vector<Frame> markerMaskFrames();
// "core-ingame-la8/facing-arrow.png", "unit-selection-ring.png", "unit-selection-ring-large.png".
std::vector<Frame> tintedMarkerFrames();
// "core-ingame-4444/button-facing-{left,right}[-pressed].png", "loss-expectation[-attacker].png",
// "icon-cannot-damage.png", "will-evade.png", "radar-dot.png".
std::vector<Frame> markerOverlayFrames();

} // namespace sheetgen

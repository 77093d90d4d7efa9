// How the map's static objects that share the units' layer are ordered against the units.
#pragma once

namespace staticmodel
{

// A static object's images in the units' layer are ordered as if its foot lay this many rows further
// up the map than it does: units stand at their hex's centre, so the object is drawn behind the units
// of its own hex, and still in front of those of the hexes further up.
constexpr float kStaticObjectsBehindUnitsOfTheirHex = 0.45f;

} // namespace staticmodel

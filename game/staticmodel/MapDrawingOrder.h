// How the map's static objects and the trees of its woods, which share the units' layer, are ordered
// against the units.
#pragma once

namespace staticmodel
{

// A static object's images in the units' layer are ordered as if its foot lay this many rows further
// up the map than it does: units stand at their hex's centre, so the object is drawn behind the units
// of its own hex, and still in front of those of the hexes further up. A tree of a wooded hex is
// ordered by its own foot or by this row behind its hex's centre, whichever lies further up.
constexpr float kStaticObjectsBehindUnitsOfTheirHex = 0.45f;

} // namespace staticmodel

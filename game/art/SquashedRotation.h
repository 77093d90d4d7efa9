#pragma once
// Turns a map sprite about its anchor and flattens it vertically to the map's projection, so that
// effects lying on the ground look like the hexes beneath them.

namespace engine
{
class Node;
}

namespace art
{

// The node's extra transform := T(a) x S(1, verticalScale, 1) x Rz(angle) x T(-a), a being the node's
// anchor in points and the angle in radians.
void assignSquashedRotation(engine::Node& node, float verticalScale, float angle);

} // namespace art

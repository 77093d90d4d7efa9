// Whether a point in world space falls on a node's content rectangle, edges included.
#pragma once

#include "engine/foundation/Vector2F.h"

namespace engine
{
class Node;
}

namespace editor
{

// Writes the point in the node's own space into localPoint (when given) before testing it.
bool nodeHoldsWorldPoint(const engine::Node* node, engine::Vector2F* localPoint, float worldX, float worldY);

} // namespace editor

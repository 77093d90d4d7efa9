/*
 * Maps a world point into the node's own space and tests it against a box from (0, 0) to the
 * content extent; a null node holds no point.
 */
#include "engine/editor/NodeHitTest.h"

#include "engine/foundation/Box2F.h"
#include "engine/scene/Node.h"

namespace editor
{

bool nodeHoldsWorldPoint(const engine::Node* node, engine::Vector2F* localPoint, float worldX, float worldY)
{
  if (node == nullptr)
  {
    return false;
  }
  const engine::Vector2F local = node->mapWorldToLocal(engine::Vector2F(worldX, worldY));
  if (localPoint != nullptr)
  {
    *localPoint = local;
  }
  const engine::Box2F box(engine::Vector2F(0.0f, 0.0f), node->readContentExtent());
  return box.holdsPoint(local);
}

} // namespace editor

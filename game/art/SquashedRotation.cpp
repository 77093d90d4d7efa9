/*
 * Combines a turn and a vertical squash about a node's anchor into one extra transform.
 */
#include "game/art/SquashedRotation.h"

#include "engine/foundation/Matrix4F.h"
#include "engine/scene/Node.h"

namespace art
{

void assignSquashedRotation(engine::Node& node, float verticalScale, float angle)
{
  const engine::Vector2F anchor = node.readAnchorInPoints();
  engine::Matrix4F transform;
  transform.applyTranslation(anchor.x, anchor.y, 0.0f);
  transform.applyScale(1.0f, verticalScale, 1.0f);
  // Multiplied in after the scale, so the turn acts on the art first and the squash stays vertical
  // at any angle.
  transform.applyRotationZ(angle);
  transform.applyTranslation(-anchor.x, -anchor.y, 0.0f);
  node.assignExtraTransformMatrix(transform);
}

} // namespace art

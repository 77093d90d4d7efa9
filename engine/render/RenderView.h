// What render commands and the renderer's visibility test read of the camera being drawn and of
// the window it draws into. Whoever draws a camera assigns its view for the duration of the
// camera's traversal and command execution; without one, no camera is visiting.
#pragma once

#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Matrix4F.h"
#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"

namespace engine
{

struct RenderView
{
  Matrix4F viewMatrix;     // the inverse of the camera's world transform
  Matrix4F viewProjection; // projection × view
  Matrix4F projection;     // the projection in force while the camera draws
  Vector2F cameraScale{1.0f, 1.0f};
  Extent2F sceneExtent;   // the window size in points
  Vector2F visibleOrigin; // the visible part of the design area
  Extent2F visibleExtent;

  // The distance in front of the eye of the model-view's origin.
  float depthInView(const Matrix4F& modelView) const;
  // The world point in window points, y upwards.
  Vector2F projectToView(const Vector3F& point) const;

  // The view of the visiting camera, or null.
  static const RenderView* visiting();
  static void assignVisiting(const RenderView* view);
};

} // namespace engine

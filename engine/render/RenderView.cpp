/*
 * Measures depth and projects points for a camera's view, and keeps the one process-wide pointer
 * to the visiting view.
 */
#include "engine/render/RenderView.h"

#include "engine/foundation/Vector4F.h"

namespace engine
{
namespace
{

const RenderView*& visitingView()
{
  static const RenderView* view = nullptr;
  return view;
}

} // namespace

float RenderView::depthInView(const Matrix4F& modelView) const
{
  const float* v = viewMatrix.m;
  const float* t = modelView.m;
  // This is the view-space z of the matrix's translation, negated because the eye looks along
  // negative z: an identity view and z = -5 give 5.
  return -(v[2] * t[12] + v[6] * t[13] + v[10] * t[14] + v[14]);
}

Vector2F RenderView::projectToView(const Vector3F& point) const
{
  Vector4F clip;
  viewProjection.transformVector4(Vector4F(point.x, point.y, point.z, 1.0f), clip);
  return Vector2F((clip.x / clip.w + 1.0f) * 0.5f * sceneExtent.width,
                  (clip.y / clip.w + 1.0f) * 0.5f * sceneExtent.height);
}

const RenderView* RenderView::visiting()
{
  return visitingView();
}

void RenderView::assignVisiting(const RenderView* view)
{
  visitingView() = view;
}

} // namespace engine

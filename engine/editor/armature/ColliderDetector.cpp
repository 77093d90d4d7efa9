/*
 * Keeps collision polygons in step with a bone's display. Each body pairs a shared contour with
 * its own list of mapped vertices, and refreshTransform rewrites that list from the contour on
 * every call while the detector is active. The contour itself is never changed, so errors do not
 * build up from frame to frame.
 */
#include "engine/editor/armature/ColliderDetector.h"

#include "engine/editor/armature/ArmatureDataRecords.h"

#include <new>

namespace editor
{

ColliderBody::ColliderBody(ContourData* contour) : contourData(contour)
{
  if (contourData != nullptr)
  {
    contourData->addReference();
    // Until the first refresh, the vertices all lie at the origin.
    calculatedVertices.assign(contourData->vertices.size(), engine::Vector2F(0.0f, 0.0f));
  }
}

ColliderBody::~ColliderBody()
{
  if (contourData != nullptr)
    contourData->dropReference();
}

ColliderDetector* ColliderDetector::make(Bone* owner)
{
  auto* detector = new (std::nothrow) ColliderDetector();
  if (detector == nullptr)
    return nullptr;
  if (!detector->prepareWithBone(owner))
  {
    detector->dropReference();
    return nullptr;
  }
  detector->deferRelease();
  return detector;
}

bool ColliderDetector::prepare()
{
  bodies.clear();
  return true;
}

bool ColliderDetector::prepareWithBone(Bone* owner)
{
  prepare();
  // The bone is stored without a reference, so it must outlive its use here.
  assignBone(owner);
  return true;
}

void ColliderDetector::addContour(ContourData* contour)
{
  // Refusing null here lets refreshTransform use each body's contour without a check.
  if (contour == nullptr)
    return;
  auto* body = new ColliderBody(contour);
  bodies.append(body);
  // The list has taken its own reference, so dropping the first one leaves the list as sole owner.
  body->dropReference();
}

void ColliderDetector::addContours(const engine::RefVector<ContourData>& contours)
{
  for (ContourData* contour : contours)
    addContour(contour);
}

void ColliderDetector::assignActive(bool on)
{
  if (active != on)
    active = on;
}

void ColliderDetector::refreshTransform(const engine::Matrix4F& matrix)
{
  // While inactive, the bodies keep the positions of their last refresh, and switching on maps
  // nothing until the next one.
  if (!active)
    return;
  for (ColliderBody* body : bodies)
  {
    const std::vector<engine::Vector2F>& vertices = body->contourData->vertices;
    // The contour may have grown since the body was made; the list follows it.
    body->calculatedVertices.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i)
      body->calculatedVertices[i] = engine::Matrix4F::mapPoint2D(vertices[i], matrix);
  }
}

} // namespace editor

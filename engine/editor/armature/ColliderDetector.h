// Collision polygons of a sprite display: one body per contour of the display's texture data, whose
// vertices follow the bone into the armature's parent space while the display is the current one.
#pragma once

#include "engine/foundation/Matrix4F.h"
#include "engine/foundation/Vector2F.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/RefVector.h"

#include <vector>

namespace editor
{

class Bone;
class ContourData;

class ColliderBody : public engine::Ref
{
public:
  explicit ColliderBody(ContourData* contour);
  ~ColliderBody() override;

  virtual const std::vector<engine::Vector2F>& readCalculatedVertices() const { return calculatedVertices; }
  ContourData* readContourData() const { return contourData; }

private:
  friend class ColliderDetector;

  std::vector<engine::Vector2F> calculatedVertices;
  ContourData* contourData = nullptr;
};

class ColliderDetector : public engine::Ref
{
public:
  ColliderDetector() = default;
  ~ColliderDetector() override = default;

  // Null when preparation fails; otherwise owed to the release pool.
  static ColliderDetector* make(Bone* bone);

  virtual bool prepare();
  virtual bool prepareWithBone(Bone* owner);
  virtual void assignBone(Bone* owner) { bone = owner; }
  virtual Bone* readBone() const { return bone; }

  void addContour(ContourData* contour);
  void addContours(const engine::RefVector<ContourData>& contours);
  void assignActive(bool on);
  bool isActive() const { return active; }
  const engine::RefVector<ColliderBody>& readBodies() const { return bodies; }
  // Maps every contour vertex through the matrix; nothing while inactive.
  void refreshTransform(const engine::Matrix4F& matrix);

private:
  engine::RefVector<ColliderBody> bodies;
  Bone* bone = nullptr;
  bool active = false;
};

} // namespace editor

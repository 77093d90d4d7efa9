// The spatial side of Node: setters and their dirty flags, the cached local-to-parent matrix and its
// inverse, the extra transform, the model-view refresh during traversal and the space conversions.
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

} // namespace

// Like the setters below, returns before touching any flag when the value is already in place, so
// assigning the same number every frame leaves the cached matrices valid.
void Node::assignScaleX(float value)
{
  if (scaleX == value)
  {
    return;
  }
  scaleX = value;
  markTransformDirty();
}

void Node::assignScaleY(float value)
{
  if (scaleY == value)
  {
    return;
  }
  scaleY = value;
  markTransformDirty();
}

void Node::assignScaleZ(float value)
{
  if (scaleZ == value)
  {
    return;
  }
  scaleZ = value;
  markTransformDirty();
}

void Node::assignScale(float value)
{
  if (scaleX == value && scaleY == value && scaleZ == value)
  {
    return;
  }
  scaleX = scaleY = scaleZ = value;
  markTransformDirty();
}

void Node::assignScaleXY(float x, float y)
{
  if (scaleX == x && scaleY == y)
  {
    return;
  }
  scaleX = x;
  scaleY = y;
  markTransformDirty();
}

// Positions go through assignPositionXY so that the early return and the switch away from a
// normalised position live in one place.
void Node::assignPosition(const Vector2F& value)
{
  assignPositionXY(value.x, value.y);
}

// An explicit position that differs from the current one ends normalised positioning; otherwise
// the next combineParentTransform could overwrite it with a fraction of the parent's extent.
void Node::assignPositionXY(float x, float y)
{
  if (position.x == x && position.y == y)
  {
    return;
  }
  position = Vector2F(x, y);
  markTransformDirty();
  usesNormalisedPosition = false;
}

void Node::readPositionXY(float* x, float* y) const
{
  *x = position.x;
  *y = position.y;
}

void Node::assignPositionZ(float z)
{
  if (positionZ == z)
  {
    return;
  }
  positionZ = z;
  markTransformDirty();
}

void Node::assignPosition3D(const Vector3F& value)
{
  assignPositionZ(value.z);
  assignPositionXY(value.x, value.y);
}

// Stores a fraction of the parent's content extent. Nothing is computed here, since the node may
// have no parent yet: combineParentTransform turns the fraction into position during traversal.
void Node::assignNormalisedPosition(const Vector2F& value)
{
  if (value.nearlyEqual(normalisedPosition))
  {
    return;
  }
  normalisedPosition = value;
  usesNormalisedPosition = true;
  normalisedPositionDirty = true;
  markTransformDirty();
}

void Node::assignSkewX(float degrees)
{
  if (skewX == degrees)
  {
    return;
  }
  skewX = degrees;
  markTransformDirty();
}

void Node::assignSkewY(float degrees)
{
  if (skewY == degrees)
  {
    return;
  }
  skewY = degrees;
  markTransformDirty();
}

// The anchor is a fraction of the content extent, and anchorInPoints is the same spot in local
// units: an anchor of (0.5, 0.5) on a 100 by 40 extent gives (50, 20). The derived value has to
// change together with anchor, as rebuildLocalToParent reads only the points.
void Node::assignAnchor(const Vector2F& value)
{
  if (value.nearlyEqual(anchor))
  {
    return;
  }
  anchor = value;
  anchorInPoints = Vector2F(contentExtent.width * value.x, contentExtent.height * value.y);
  markTransformDirty();
}

void Node::assignContentExtent(const Extent2F& value)
{
  if (value.nearlyEqual(contentExtent))
  {
    return;
  }
  contentExtent = value;
  // The fraction stays fixed while the extent changes, so the anchor in points has to be derived
  // again from the new size.
  anchorInPoints = Vector2F(value.width * anchor.x, value.height * anchor.y);
  // Stays set until combineParentTransform reports it as kContentChanged, the flag that makes
  // children with normalised positions recompute theirs.
  contentExtentDirty = true;
  markTransformDirty();
}

void Node::assignAnchorIgnored(bool on)
{
  if (anchorIgnored == on)
  {
    return;
  }
  anchorIgnored = on;
  markTransformDirty();
}

void Node::assignRotation(float degrees)
{
  if (rotationSkewX == degrees)
  {
    return;
  }
  rotationSkewX = rotationSkewY = degrees;
  markTransformDirty();
  refreshQuaternionFromAngles();
}

// The z angle lands in both rotationSkewX and rotationSkewY; keeping the two equal is what lets it
// enter the quaternion.
void Node::assignRotation3D(const Vector3F& degrees)
{
  if (rotationX == degrees.x && rotationY == degrees.y && rotationSkewX == degrees.z)
  {
    return;
  }
  markTransformDirty();
  rotationX = degrees.x;
  rotationY = degrees.y;
  rotationSkewX = rotationSkewY = degrees.z;
  refreshQuaternionFromAngles();
}

void Node::assignRotationSkewX(float degrees)
{
  if (rotationSkewX == degrees)
  {
    return;
  }
  rotationSkewX = degrees;
  markTransformDirty();
  refreshQuaternionFromAngles();
}

void Node::assignRotationSkewY(float degrees)
{
  if (rotationSkewY == degrees)
  {
    return;
  }
  rotationSkewY = degrees;
  markTransformDirty();
  refreshQuaternionFromAngles();
}

// The quaternion is the master here and the angles follow it, the reverse of the angle setters.
// The derived skews always come out equal, so unequal skews set earlier are lost.
void Node::assignRotationQuaternion(const Rotation4F& rotation)
{
  rotationQuaternion = rotation;
  refreshAnglesFromQuaternion();
  markTransformDirty();
}

// Builds the quaternion from half angles, with the z angle negated because positive node rotation
// is clockwise. For example, both skews at 90 with no x or y turn give halfZ of -45 degrees, hence
// z of about -0.707 and w of about 0.707.
void Node::refreshQuaternionFromAngles()
{
  const float halfX = rotationX * kDegreesToRadians * 0.5f;
  const float halfY = rotationY * kDegreesToRadians * 0.5f;
  // Only a rotation that turns both axes alike is a rotation about z; unequal skews are applied to
  // the matrix directly.
  const float halfZ = rotationSkewX == rotationSkewY ? -rotationSkewX * kDegreesToRadians * 0.5f : 0.0f;
  const float sx = std::sin(halfX);
  const float cx = std::cos(halfX);
  const float sy = std::sin(halfY);
  const float cy = std::cos(halfY);
  const float sz = std::sin(halfZ);
  const float cz = std::cos(halfZ);
  rotationQuaternion.x = sx * cy * cz - cx * sy * sz;
  rotationQuaternion.y = cx * sy * cz + sx * cy * sz;
  rotationQuaternion.z = cx * cy * sz - sx * sy * cz;
  rotationQuaternion.w = cx * cy * cz + sx * sy * sz;
}

// The inverse of refreshQuaternionFromAngles, including the negated z angle: z of -0.707 and w of
// 0.707 give atan2(-1, 0), which is -90, and so a rotation of 90. The angles come back in their
// principal ranges, so a rotation of 270 reads back as -90.
void Node::refreshAnglesFromQuaternion()
{
  const float x = rotationQuaternion.x;
  const float y = rotationQuaternion.y;
  const float z = rotationQuaternion.z;
  const float w = rotationQuaternion.w;
  rotationX = std::atan2(2.0f * (w * x + y * z), 1.0f - 2.0f * (x * x + y * y)) * kRadiansToDegrees;
  // Rounding can push the sine slightly beyond 1, where asin would return NaN; the clamp prevents
  // that.
  rotationY = std::asin(std::clamp(2.0f * (w * y - z * x), -1.0f, 1.0f)) * kRadiansToDegrees;
  rotationSkewX = -std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z)) * kRadiansToDegrees;
  rotationSkewY = rotationSkewX;
}

// Composes translation, rotation, scale, skew and the shift by the negative anchor, in that order;
// swapping steps changes the result for any node that uses more than one of them. It writes only
// localToParentMatrix. The flags and the extra transform are left to readLocalToParentMatrix.
void Node::rebuildLocalToParent() const
{
  float x = position.x;
  float y = position.y;
  // Adding the anchor here cancels the shift at the end for an unrotated, unscaled node. With
  // anchorInPoints of (50, 50) and a position of (200, 100), local (0, 0) lands on (150, 50)
  // normally and on (200, 100) when the anchor is ignored.
  if (anchorIgnored)
  {
    x += anchorInPoints.x;
    y += anchorInPoints.y;
  }
  Matrix4F rotation;
  Matrix4F::buildFromRotation(rotationQuaternion, rotation);
  // With unequal skews refreshQuaternionFromAngles left the z turn out of the quaternion, so it is
  // applied here, with a separate angle for each axis.
  if (rotationSkewX != rotationSkewY)
  {
    const float ax = -rotationSkewX * kDegreesToRadians;
    const float ay = -rotationSkewY * kDegreesToRadians;
    const float cosX = std::cos(ax);
    const float sinX = std::sin(ax);
    const float cosY = std::cos(ay);
    const float sinY = std::sin(ay);
    for (int column = 0; column < 3; ++column)
    {
      float* m = rotation.m + 4 * column;
      // Both new values need the old pair, so it is copied before m[0] is overwritten. The matrix
      // is stored by columns, which makes m[0] and m[1] the x and y rows of this column.
      const float u = m[0];
      const float v = m[1];
      m[0] = cosY * u - sinX * v;
      m[1] = sinY * u + cosX * v;
    }
  }
  Matrix4F result;
  Matrix4F::buildTranslation(x, y, positionZ, result);
  result.postMultiply(rotation);
  const float scales[3] = {scaleX, scaleY, scaleZ};
  // Multiplying the first three columns equals a multiplication by a scale matrix on the right;
  // the fourth column, the translation, must stay unscaled.
  for (int column = 0; column < 3; ++column)
  {
    if (scales[column] != 1.0f)
    {
      for (int row = 0; row < 4; ++row)
      {
        result.m[4 * column + row] *= scales[column];
      }
    }
  }
  if (skewX != 0.0f || skewY != 0.0f)
  {
    Matrix4F skew;
    // Index 1 is the y row of the x column and index 4 the x row of the y column, so a skewX of 45
    // degrees, whose tangent is 1, adds a point's y to its x.
    skew.m[1] = std::tan(skewY * kDegreesToRadians);
    skew.m[4] = std::tan(skewX * kDegreesToRadians);
    result.postMultiply(skew);
  }
  if (anchorInPoints.x != 0.0f || anchorInPoints.y != 0.0f)
  {
    result.applyTranslation(-anchorInPoints.x, -anchorInPoints.y, 0.0f);
  }
  localToParentMatrix = result;
}

// Brings the cached matrix up to date on demand and returns a reference to the cache, whose
// content changes with later rebuilds. With an extra transform, element 0 holds the extra matrix
// and element 1 the node's own matrix without it.
const Matrix4F& Node::readLocalToParentMatrix() const
{
  if (localToParentDirty)
  {
    rebuildLocalToParent();
  }
  if (extraTransform != nullptr)
  {
    // localToParentDirty is still set from the test above and means the matrix was just rebuilt;
    // clearing it any earlier would leave a stale matrix in element 1.
    if (localToParentDirty)
    {
      extraTransform[1] = localToParentMatrix;
    }
    if (transformUpdated)
    {
      // The product starts from the saved own matrix, not from localToParentMatrix, so repeated
      // reads do not apply the extra transform twice.
      Matrix4F::product(extraTransform[1], extraTransform[0], localToParentMatrix);
    }
  }
  localToParentDirty = false;
  extraTransformDirty = false;
  return localToParentMatrix;
}

Affine2F Node::readLocalToParentAffine() const
{
  return Affine2F::fromMatrix(readLocalToParentMatrix());
}

const Matrix4F& Node::readParentToLocalMatrix() const
{
  if (parentToLocalDirty)
  {
    parentToLocalMatrix = readLocalToParentMatrix().inverted();
    parentToLocalDirty = false;
  }
  return parentToLocalMatrix;
}

Affine2F Node::readParentToLocalAffine() const
{
  return Affine2F::fromMatrix(readParentToLocalMatrix());
}

// Multiplies parent matrices onto the left while climbing and stops before the ancestor, whose own
// transform is not included. Null, or a node that is not above this one, takes the walk to the
// root and yields the world matrix.
Matrix4F Node::readLocalToAncestorMatrix(const Node* ancestor) const
{
  Matrix4F result = readLocalToParentMatrix();
  for (const Node* at = parent; at != nullptr && at != ancestor; at = at->parent)
  {
    Matrix4F::product(at->readLocalToParentMatrix(), result, result);
  }
  return result;
}

Affine2F Node::readLocalToAncestorAffine(const Node* ancestor) const
{
  Affine2F result = readLocalToParentAffine();
  for (const Node* at = parent; at != nullptr && at != ancestor; at = at->parent)
  {
    result = Affine2F::concatenate(result, at->readLocalToParentAffine());
  }
  return result;
}

Matrix4F Node::readLocalToWorldMatrix() const
{
  return readLocalToAncestorMatrix(nullptr);
}

Affine2F Node::readLocalToWorldAffine() const
{
  return readLocalToAncestorAffine(nullptr);
}

// Not cached: each call climbs to the root and inverts the product, so callers mapping many points
// should hold on to the result.
Matrix4F Node::readWorldToLocalMatrix() const
{
  return readLocalToWorldMatrix().inverted();
}

Affine2F Node::readWorldToLocalAffine() const
{
  return Affine2F::inverted(readLocalToWorldAffine());
}

// Installs a ready-made matrix without touching position, scale or angles. The next setter that
// marks the transform dirty causes a rebuild from those fields, which replaces this matrix.
void Node::assignLocalToParentMatrix(const Matrix4F& matrix)
{
  localToParentMatrix = matrix;
  localToParentDirty = false;
  transformUpdated = true;
  if (extraTransform != nullptr)
  {
    extraTransform[1] = matrix;
  }
}

void Node::assignExtraTransform(const Matrix4F* matrix)
{
  if (matrix != nullptr)
  {
    if (extraTransform == nullptr)
    {
      extraTransform = std::make_unique<Matrix4F[]>(2);
      // Saves the current matrix as the node's own, since a node that is not dirty will not be
      // rebuilt before the product is formed.
      extraTransform[1] = localToParentMatrix;
    }
    extraTransform[0] = *matrix;
  }
  else if (extraTransform != nullptr)
  {
    // Removing the extra transform restores the node's own matrix, because localToParentMatrix may
    // hold the combined product.
    localToParentMatrix = extraTransform[1];
    extraTransform.reset();
  }
  parentToLocalDirty = true;
  extraTransformDirty = true;
  transformUpdated = true;
}

Vector2F Node::mapLocalToWorld(const Vector2F& point) const
{
  return Matrix4F::mapPoint2D(point, readLocalToWorldMatrix());
}

Vector2F Node::mapWorldToLocal(const Vector2F& point) const
{
  return Matrix4F::mapPoint2D(point, readWorldToLocalMatrix());
}

Matrix4F Node::composeWithParentMatrix(const Matrix4F& parentMatrix) const
{
  return Matrix4F::concatenate(parentMatrix, readLocalToParentMatrix());
}

void Node::refreshTransformRecursive()
{
  for (Node* child : children)
  {
    child->refreshTransformRecursive();
  }
}

// The per-node step of the traversal. It settles a normalised position, refreshes modelViewMatrix
// when something changed and returns the flags, which carry the change on when passed down as the
// children's parentFlags.
std::uint32_t Node::combineParentTransform(const Matrix4F& parentModelView, std::uint32_t parentFlags)
{
  if (usesNormalisedPosition && parent != nullptr &&
      ((parentFlags & kContentChanged) != 0 || normalisedPositionDirty))
  {
    const Extent2F& extent = parent->contentExtent;
    // Writes position directly, because assignPositionXY would switch normalised positioning off.
    // A fraction of (0.5, 0.5) in an 800 by 600 parent gives (400, 300).
    position = Vector2F(normalisedPosition.x * extent.width, normalisedPosition.y * extent.height);
    markTransformDirty();
    normalisedPositionDirty = false;
  }
  // Returning here leaves transformUpdated and contentExtentDirty set, so the changes are still
  // pending when a camera next sees the node.
  if (!isSeenByVisitingCamera())
  {
    return parentFlags;
  }
  const std::uint32_t flags =
      parentFlags | (transformUpdated ? kTransformChanged : 0u) | (contentExtentDirty ? kContentChanged : 0u);
  if ((flags & (kTransformChanged | kContentChanged)) != 0)
  {
    Matrix4F::product(parentModelView, readLocalToParentMatrix(), modelViewMatrix);
  }
  transformUpdated = false;
  contentExtentDirty = false;
  return flags;
}

// Casts a ray through the screen point, moves it into the box's local space and intersects it with
// the plane z = 0 on which the box lies.
bool screenPointHitsBox(const Vector2F& point, const Camera* camera, const Matrix4F& worldToLocal,
                        const Box2F& box, Vector3F* hitOut)
{
  if (camera == nullptr || box.size.width <= 0.0f || box.size.height <= 0.0f)
  {
    return false;
  }
  Vector3F nearPoint;
  Vector3F farPoint;
  const Vector3F nearWorld = camera->unprojectInView(Vector3F(point.x, point.y, -1.0f));
  const Vector3F farWorld = camera->unprojectInView(Vector3F(point.x, point.y, 1.0f));
  worldToLocal.transformXYZW(nearWorld.x, nearWorld.y, nearWorld.z, 1.0f, nearPoint);
  worldToLocal.transformXYZW(farWorld.x, farWorld.y, farWorld.z, 1.0f, farPoint);
  Vector3F direction;
  Vector3F::difference(farPoint, nearPoint, direction);
  const Vector3F origin(box.origin.x, box.origin.y, 0.0f);
  const Vector3F right(box.origin.x + box.size.width, box.origin.y, 0.0f);
  const Vector3F up(box.origin.x, box.origin.y + box.size.height, 0.0f);
  Vector3F alongX;
  Vector3F alongY;
  Vector3F::difference(right, origin, alongX);
  Vector3F::difference(up, origin, alongY);
  Vector3F normal;
  Vector3F::crossProduct(alongX, alongY, normal);
  // The normal points along z, so a zero here means the ray runs parallel to the box's plane and
  // the division below has no answer.
  const float facing = normal.dotWith(direction);
  if (facing == 0.0f)
  {
    return false;
  }
  // With near z of 10 and far z of -30 the direction's z is -40, and t is (0 - 10) / -40 = 0.25 of
  // the way along the ray.
  const float t = (normal.dotWith(origin) - normal.dotWith(nearPoint)) / facing;
  const Vector3F hit(nearPoint.x + t * direction.x, nearPoint.y + t * direction.y,
                     nearPoint.z + t * direction.z);
  // Written before the box test, so the caller also gets the plane point on a miss; the earlier
  // returns leave hitOut untouched.
  if (hitOut != nullptr)
  {
    *hitOut = hit;
  }
  return box.holdsPoint(Vector2F(hit.x, hit.y));
}

} // namespace engine

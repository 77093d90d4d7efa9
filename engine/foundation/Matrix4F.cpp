/*
 * Builds, combines, inverts and takes apart the column-major 4x4 matrices. The builders write a
 * destination matrix, and the apply methods build an elementary matrix that way and hand it to
 * postMultiply, which goes through product. Inversion and decomposition share one set of 2x2
 * minors: inversion needs the adjugate as well as the determinant, decomposition only the
 * determinant's sign. splitTransform reads back the layout that buildFromRotation writes, so the
 * signs of the two must change together. Results that would overwrite their own inputs are formed
 * in locals first.
 */
#include "engine/foundation/Matrix4F.h"

#include <cmath>
#include <utility>

namespace engine
{

namespace
{

// The twelve 2x2 minors from which both the determinant and the adjugate are formed: the a's
// from the first two columns, the b's from the last two.
struct Minors
{
  // Each list runs over the row pairs (0,1), (0,2), (0,3), (1,2), (1,3), (2,3), so a1 and b1 come
  // from the same two rows of different columns.
  float a0, a1, a2, a3, a4, a5;
  float b0, b1, b2, b3, b4, b5;

  // The minors are values, not references into m, so they stay valid while the matrix is being
  // overwritten.
  explicit Minors(const float* m)
      : a0(m[0] * m[5] - m[1] * m[4]), a1(m[0] * m[6] - m[2] * m[4]), a2(m[0] * m[7] - m[3] * m[4]),
        a3(m[1] * m[6] - m[2] * m[5]), a4(m[1] * m[7] - m[3] * m[5]), a5(m[2] * m[7] - m[3] * m[6]),
        b0(m[8] * m[13] - m[9] * m[12]), b1(m[8] * m[14] - m[10] * m[12]), b2(m[8] * m[15] - m[11] * m[12]),
        b3(m[9] * m[14] - m[10] * m[13]), b4(m[9] * m[15] - m[11] * m[13]), b5(m[10] * m[15] - m[11] * m[14])
  {
  }

  // Laplace expansion along the first two columns: each a is multiplied by the b from the two rows
  // it does not use, such as a0 (rows 0, 1) with b5 (rows 2, 3). For the identity only a0 * b5 is
  // non-zero, giving 1.
  float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }
};

} // namespace

void Matrix4F::buildLookAt(const Vector3F& eye, const Vector3F& target, const Vector3F& up,
                           Matrix4F& destination)
{
  // A working copy, because up is const and is normalised here. It must not be parallel to the
  // line of sight, or the cross product below has no direction.
  Vector3F upAxis(up);
  upAxis.makeUnit();

  Vector3F zAxis;
  Vector3F::difference(eye, target, zAxis);
  zAxis.makeUnit();

  Vector3F xAxis;
  Vector3F::crossProduct(upAxis, zAxis, xAxis);
  xAxis.makeUnit();

  // The caller's up need not be perpendicular to the view, so the y axis is rebuilt from the other
  // two and the three end up mutually perpendicular.
  Vector3F yAxis;
  Vector3F::crossProduct(zAxis, xAxis, yAxis);
  yAxis.makeUnit();

  float* m = destination.m;
  // The axes fill the rows, not the columns: for perpendicular unit axes the transpose is the
  // inverse, and a view matrix is the inverse of the camera's placement.
  m[0] = xAxis.x;
  m[1] = yAxis.x;
  m[2] = zAxis.x;
  m[3] = 0.0f;
  m[4] = xAxis.y;
  m[5] = yAxis.y;
  m[6] = zAxis.y;
  m[7] = 0.0f;
  m[8] = xAxis.z;
  m[9] = yAxis.z;
  m[10] = zAxis.z;
  m[11] = 0.0f;
  // Minus the eye's coordinate along each axis, so that the eye itself maps to the origin.
  m[12] = -xAxis.dotWith(eye);
  m[13] = -yAxis.dotWith(eye);
  m[14] = -zAxis.dotWith(eye);
  m[15] = 1.0f;
}

void Matrix4F::buildLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                           float upX, float upY, float upZ, Matrix4F& destination)
{
  buildLookAt(Vector3F(eyeX, eyeY, eyeZ), Vector3F(targetX, targetY, targetZ), Vector3F(upX, upY, upZ),
              destination);
}

void Matrix4F::buildPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane,
                                Matrix4F& destination)
{
  const float theta = fieldOfView * 0.017453292f * 0.5f;
  // tan(θ) is zero or infinite here: keep whatever projection the caller had.
  if (std::fabs(std::fmod(theta, 1.5707964f)) < MATH_EPSILON)
  {
    return;
  }
  // The planes must differ, and aspectRatio must not be zero, as both are divided by.
  const float inverseDepth = 1.0f / (farPlane - nearPlane);
  const float factor = 1.0f / std::tan(theta);

  // Zeroing rather than starting from the identity matters for m[15]: it must be 0 so that the
  // resulting w is -z alone.
  for (float& element : destination.m)
  {
    element = 0.0f;
  }
  destination.m[0] = (1.0f / aspectRatio) * factor;
  destination.m[5] = factor;
  // With m[14] this maps z = -nearPlane to depth 0 and z = -farPlane to 1 after the division by w.
  // For planes 1 and 2 both elements are -2: z = -1 gives 2 - 2 = 0, and z = -2 gives (4 - 2) / 2
  // = 1.
  destination.m[10] = -farPlane * inverseDepth;
  destination.m[11] = -1.0f;
  destination.m[14] = -farPlane * nearPlane * inverseDepth;
}

void Matrix4F::buildOrthoProjection(float left, float right, float bottom, float top, float nearPlane,
                                    float farPlane, Matrix4F& destination)
{
  destination = Matrix4F();
  // Left and right map to -1 and 1, bottom and top likewise. For 0 to 800, m[0] is 0.0025 and
  // m[12] is -1, so x = 800 gives 2 - 1 = 1. Opposite edges must differ.
  destination.m[0] = 2.0f / (right - left);
  destination.m[5] = 2.0f / (top - bottom);
  destination.m[10] = 1.0f / (nearPlane - farPlane);
  destination.m[12] = (left + right) / (left - right);
  destination.m[13] = (bottom + top) / (bottom - top);
  destination.m[14] = nearPlane / (nearPlane - farPlane);
  destination.m[15] = 1.0f;
}

void Matrix4F::buildFromRotation(const Rotation4F& rotation, Matrix4F& destination)
{
  const float x = rotation.x;
  const float y = rotation.y;
  const float z = rotation.z;
  const float w = rotation.w;
  const float x2 = x + x;
  const float y2 = y + y;
  const float z2 = z + z;

  float* m = destination.m;
  // Only a unit quaternion gives a pure rotation. For z = w = 0.7071, m[0] is 1 - 1 = 0 and m[1]
  // is 1, so the x axis turns onto y: 90 degrees about z.
  m[0] = 1.0f - y * y2 - z * z2;
  m[1] = x * y2 + w * z2;
  m[2] = x * z2 - w * y2;
  m[3] = 0.0f;
  m[4] = x * y2 - w * z2;
  m[5] = 1.0f - x * x2 - z * z2;
  m[6] = y * z2 + w * x2;
  m[7] = 0.0f;
  m[8] = x * z2 + w * y2;
  m[9] = y * z2 - w * x2;
  m[10] = 1.0f - x * x2 - y * y2;
  m[11] = 0.0f;
  m[12] = 0.0f;
  m[13] = 0.0f;
  m[14] = 0.0f;
  m[15] = 1.0f;
}

void Matrix4F::buildAxisRotation(const Vector3F& axis, float angle, Matrix4F& destination)
{
  float x = axis.x;
  float y = axis.y;
  float z = axis.z;
  const float n = x * x + y * y + z * z;
  // An axis of exactly unit length skips the division and keeps its bits; one no longer than
  // MATH_EPSILON is used as it is.
  if (n != 1.0f)
  {
    const float length = std::sqrt(n);
    if (length > MATH_EPSILON)
    {
      x /= length;
      y /= length;
      z /= length;
    }
  }

  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float t = 1.0f - c;

  float* m = destination.m;
  // Rodrigues' formula: c on the diagonal, t times the products of the axis components, and s
  // times the cross-product terms, whose signs are opposite across the diagonal.
  m[0] = c + t * x * x;
  m[1] = t * x * y + s * z;
  m[2] = t * x * z - s * y;
  m[3] = 0.0f;
  m[4] = t * x * y - s * z;
  m[5] = c + t * y * y;
  m[6] = t * y * z + s * x;
  m[7] = 0.0f;
  m[8] = t * x * z + s * y;
  m[9] = t * y * z - s * x;
  m[10] = c + t * z * z;
  m[11] = 0.0f;
  m[12] = 0.0f;
  m[13] = 0.0f;
  m[14] = 0.0f;
  m[15] = 1.0f;
}

void Matrix4F::product(const Matrix4F& a, const Matrix4F& b, Matrix4F& destination)
{
  // Into a local first, so that the destination may be either operand.
  float result[16];
  for (int c = 0; c < 4; ++c)
  {
    for (int r = 0; r < 4; ++r)
    {
      // Column c of the result is a applied to column c of b. If a scales by 2 and b translates x
      // by 5, m[12] becomes 10.
      result[4 * c + r] = a.m[r] * b.m[4 * c] + a.m[4 + r] * b.m[4 * c + 1] + a.m[8 + r] * b.m[4 * c + 2] +
                          a.m[12 + r] * b.m[4 * c + 3];
    }
  }
  for (int i = 0; i < 16; ++i)
  {
    destination.m[i] = result[i];
  }
}

// Since the new matrix goes on the right, the offset is measured in this matrix's own space,
// before its existing scale and rotation.
void Matrix4F::applyTranslation(float x, float y, float z)
{
  Matrix4F elementary;
  buildTranslation(x, y, z, elementary);
  postMultiply(elementary);
}

void Matrix4F::applyScale(float sx, float sy, float sz)
{
  Matrix4F elementary;
  buildScale(sx, sy, sz, elementary);
  postMultiply(elementary);
}

void Matrix4F::applyRotationX(float angle)
{
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  Matrix4F elementary;
  // A positive angle turns y towards z.
  elementary.m[5] = c;
  elementary.m[6] = s;
  elementary.m[9] = -s;
  elementary.m[10] = c;
  postMultiply(elementary);
}

void Matrix4F::applyRotationZ(float angle)
{
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  Matrix4F elementary;
  // A positive angle turns x towards y.
  elementary.m[0] = c;
  elementary.m[1] = s;
  elementary.m[4] = -s;
  elementary.m[5] = c;
  postMultiply(elementary);
}

void Matrix4F::applyRotation(const Rotation4F& rotation)
{
  Matrix4F elementary;
  buildFromRotation(rotation, elementary);
  postMultiply(elementary);
}

bool Matrix4F::invertInPlace()
{
  const Minors n(m);
  const float det = n.determinant();
  // The limit is tiny, so small scales still invert: 0.001 on every axis has a determinant near
  // 1e-9. It also keeps 1 / det within float range.
  if (std::fabs(det) <= MATH_TOLERANCE)
  {
    return false;
  }

  // Every element below still reads m, so the adjugate is completed here before m is overwritten.
  float adjugate[16];
  adjugate[0] = m[5] * n.b5 - m[6] * n.b4 + m[7] * n.b3;
  adjugate[1] = -m[1] * n.b5 + m[2] * n.b4 - m[3] * n.b3;
  adjugate[2] = m[13] * n.a5 - m[14] * n.a4 + m[15] * n.a3;
  adjugate[3] = -m[9] * n.a5 + m[10] * n.a4 - m[11] * n.a3;

  adjugate[4] = -m[4] * n.b5 + m[6] * n.b2 - m[7] * n.b1;
  adjugate[5] = m[0] * n.b5 - m[2] * n.b2 + m[3] * n.b1;
  adjugate[6] = -m[12] * n.a5 + m[14] * n.a2 - m[15] * n.a1;
  adjugate[7] = m[8] * n.a5 - m[10] * n.a2 + m[11] * n.a1;

  adjugate[8] = m[4] * n.b4 - m[5] * n.b2 + m[7] * n.b0;
  adjugate[9] = -m[0] * n.b4 + m[1] * n.b2 - m[3] * n.b0;
  adjugate[10] = m[12] * n.a4 - m[13] * n.a2 + m[15] * n.a0;
  adjugate[11] = -m[8] * n.a4 + m[9] * n.a2 - m[11] * n.a0;

  adjugate[12] = -m[4] * n.b3 + m[5] * n.b1 - m[6] * n.b0;
  adjugate[13] = m[0] * n.b3 - m[1] * n.b1 + m[2] * n.b0;
  adjugate[14] = -m[12] * n.a3 + m[13] * n.a1 - m[14] * n.a0;
  adjugate[15] = m[8] * n.a3 - m[9] * n.a1 + m[10] * n.a0;

  const float k = 1.0f / det;
  for (int i = 0; i < 16; ++i)
  {
    m[i] = adjugate[i] * k;
  }
  return true;
}

void Matrix4F::transposeInPlace()
{
  for (int c = 0; c < 4; ++c)
  {
    // Starting above the diagonal swaps each pair once; starting at 0 would swap it twice and undo
    // the transpose.
    for (int r = c + 1; r < 4; ++r)
    {
      std::swap(m[4 * c + r], m[4 * r + c]);
    }
  }
}

void Matrix4F::transposeInto(Matrix4F& destination) const
{
  // Working on a copy lets the destination be this matrix.
  Matrix4F copy(*this);
  copy.transposeInPlace();
  destination = copy;
}

bool Matrix4F::splitTransform(Vector3F* scale, Rotation4F* rotation, Vector3F* translation) const
{
  if (translation != nullptr)
  {
    *translation = Vector3F(m[12], m[13], m[14]);
  }
  if (scale == nullptr && rotation == nullptr)
  {
    return true;
  }

  Vector3F xAxis(m[0], m[1], m[2]);
  Vector3F yAxis(m[4], m[5], m[6]);
  Vector3F zAxis(m[8], m[9], m[10]);
  // Each scale is the length of a column, so it comes out non-negative; a mirror shows only in the
  // determinant.
  const float scaleX = std::sqrt(xAxis.dotWith(xAxis));
  const float scaleY = std::sqrt(yAxis.dotWith(yAxis));
  float scaleZ = std::sqrt(zAxis.dotWith(zAxis));
  // A mirrored matrix is read as a negative z scale.
  if (Minors(m).determinant() < 0.0f)
  {
    // The mirrored axis is not recovered: a scale of (-1, 1, 1) reads back as (1, 1, -1) with a
    // half turn about y, which multiplies out to the same matrix.
    scaleZ = -scaleZ;
  }

  if (scale != nullptr)
  {
    *scale = Vector3F(scaleX, scaleY, scaleZ);
  }
  if (rotation == nullptr)
  {
    return true;
  }

  if (scaleX < MATH_TOLERANCE || scaleY < MATH_TOLERANCE || std::fabs(scaleZ) < MATH_TOLERANCE)
  {
    // Scale and translation, if asked for, are already written by now; only the rotation is left
    // untouched.
    return false;
  }

  const float invX = 1.0f / scaleX;
  const float invY = 1.0f / scaleY;
  const float invZ = 1.0f / scaleZ;
  xAxis = Vector3F(xAxis.x * invX, xAxis.y * invX, xAxis.z * invX);
  yAxis = Vector3F(yAxis.x * invY, yAxis.y * invY, yAxis.z * invY);
  zAxis = Vector3F(zAxis.x * invZ, zAxis.y * invZ, zAxis.z * invZ);

  // For a pure rotation this sum is 4w², so w can be the divisor unless it is close to zero, as in
  // a half turn.
  const float trace = xAxis.x + yAxis.y + zAxis.z + 1.0f;
  if (trace > MATH_EPSILON)
  {
    const float s = 0.5f / std::sqrt(trace);
    rotation->w = 0.25f / s;
    rotation->x = (yAxis.z - zAxis.y) * s;
    rotation->y = (zAxis.x - xAxis.z) * s;
    rotation->z = (xAxis.y - yAxis.x) * s;
  }
  else if (xAxis.x > yAxis.y && xAxis.x > zAxis.z)
  {
    // Here w is near zero, so the component with the largest diagonal entry becomes the divisor.
    // The root's argument is 4x², which makes s equal to 1 / (4x).
    const float s = 0.5f / std::sqrt(1.0f + xAxis.x - yAxis.y - zAxis.z);
    rotation->w = (yAxis.z - zAxis.y) * s;
    rotation->x = 0.25f / s;
    rotation->y = (yAxis.x + xAxis.y) * s;
    rotation->z = (zAxis.x + xAxis.z) * s;
  }
  else if (yAxis.y > zAxis.z)
  {
    const float s = 0.5f / std::sqrt(1.0f + yAxis.y - xAxis.x - zAxis.z);
    rotation->w = (zAxis.x - xAxis.z) * s;
    rotation->x = (yAxis.x + xAxis.y) * s;
    rotation->y = 0.25f / s;
    rotation->z = (zAxis.y + yAxis.z) * s;
  }
  else
  {
    const float s = 0.5f / std::sqrt(1.0f + zAxis.z - xAxis.x - yAxis.y);
    rotation->w = (xAxis.y - yAxis.x) * s;
    rotation->x = (zAxis.x + xAxis.z) * s;
    rotation->y = (zAxis.y + yAxis.z) * s;
    rotation->z = 0.25f / s;
  }
  return true;
}

Box2F Matrix4F::boundsOfTransformedBox(const Box2F& box, const Matrix4F& matrix)
{
  // All four corners are needed, since under rotation any of them can become an extreme: a unit
  // square turned by 45 degrees has bounds about 1.414 wide.
  const Vector2F corners[4] = {
      mapPoint2D(Vector2F(box.leftEdge(), box.bottomEdge()), matrix),
      mapPoint2D(Vector2F(box.rightEdge(), box.bottomEdge()), matrix),
      mapPoint2D(Vector2F(box.leftEdge(), box.topEdge()), matrix),
      mapPoint2D(Vector2F(box.rightEdge(), box.topEdge()), matrix),
  };
  return detail::boundsOfCorners(corners);
}

Affine2F Affine2F::fromMatrix(const Matrix4F& m)
{
  // The six elements mapPoint2D depends on: with z = 0 and w = 1, x' uses m[0], m[4], m[12] and y'
  // uses m[1], m[5], m[13].
  return Affine2F{m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]};
}

} // namespace engine

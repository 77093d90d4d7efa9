/*
 * Quaternion rotations stored as x, y, z, w: construction from a matrix or an axis, product,
 * inverse and two interpolations. The matrix constructor relies on Matrix4F's decomposition. lerp
 * blends the components directly, while slerp passes them to fastSlerp, which approximates the arc
 * with polynomials instead of trigonometric calls.
 */
#include "engine/foundation/Rotation4F.h"

#include "engine/foundation/Matrix4F.h"

#include <cmath>

namespace engine
{

Rotation4F::Rotation4F(const Matrix4F& matrix)
{
  matrix.readRotation(this);
}

const Rotation4F& Rotation4F::identity()
{
  static const Rotation4F shared;
  return shared;
}

void Rotation4F::rotationAboutAxis(const Vector3F& axis, float angle, Rotation4F& destination)
{
  Vector3F unitAxis(axis);
  unitAxis.makeUnit();
  // A quaternion carries half the angle: 90 degrees about z gives (0, 0, 0.7071, 0.7071).
  const float half = angle * 0.5f;
  const float s = std::sin(half);
  destination = Rotation4F(unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(half));
}

void Rotation4F::postMultiply(const Rotation4F& q)
{
  // The product this × q, so q applies first. The locals keep the old components readable until
  // all four are done, even when q is this object.
  const float nx = w * q.x + x * q.w + y * q.z - z * q.y;
  const float ny = w * q.y - x * q.z + y * q.w + z * q.x;
  const float nz = w * q.z + x * q.y - y * q.x + z * q.w;
  const float nw = w * q.w - x * q.x - y * q.y - z * q.z;
  assign(nx, ny, nz, nw);
}

bool Rotation4F::invertInPlace()
{
  const float n = x * x + y * y + z * z + w * w;
  if (n == 1.0f)
  {
    x = -x;
    y = -y;
    z = -z;
    return true;
  }
  // The squared norm itself is tested, without a square root.
  if (n < MATH_EPSILON)
  {
    return false;
  }
  // The conjugate over the squared norm: (0, 0, 0, 2) has n = 4 and becomes (0, 0, 0, 0.5).
  const float k = 1.0f / n;
  x = -x * k;
  y = -y * k;
  z = -z * k;
  w = w * k;
  return true;
}

void Rotation4F::lerp(const Rotation4F& q1, const Rotation4F& q2, float t, Rotation4F& destination)
{
  if (t == 0.0f)
  {
    destination = q1;
    return;
  }
  if (t == 1.0f)
  {
    destination = q2;
    return;
  }
  // The blend is neither renormalised nor sent along the shorter arc: halfway between unit
  // quaternions with dot product 0 the length is 0.7071.
  const float s = 1.0f - t;
  destination =
      Rotation4F(q1.x * s + q2.x * t, q1.y * s + q2.y * t, q1.z * s + q2.z * t, q1.w * s + q2.w * t);
}

void Rotation4F::slerp(const Rotation4F& q1, const Rotation4F& q2, float t, Rotation4F& destination)
{
  float rx;
  float ry;
  float rz;
  float rw;
  fastSlerp(q1.x, q1.y, q1.z, q1.w, q2.x, q2.y, q2.z, q2.w, t, rx, ry, rz, rw);
  destination = Rotation4F(rx, ry, rz, rw);
}

namespace
{

// The series factor of the interpolation weights: a polynomial in the versine that stands in
// for sin(tθ) / sin(θ) around the Newton-estimated half-angle.
float seriesRatio(float v, float vers)
{
  // Evaluated from the innermost term outwards; the result is exactly 1 when vers is 0 or v is 1.
  float r = 4.409171e-5f * vers;
  r = -0.00158730159f + (v - 16.0f) * r;
  r = 0.0333333333f + r * (v - 9.0f) * vers;
  r = -0.333333333f + r * (v - 4.0f) * vers;
  r = 1.0f + r * (v - 1.0f) * vers;
  return r;
}

} // namespace

void Rotation4F::fastSlerp(float x1, float y1, float z1, float w1, float x2, float y2, float z2, float w2,
                           float t, float& dstX, float& dstY, float& dstZ, float& dstW)
{
  if (t == 1.0f)
  {
    dstX = x2;
    dstY = y2;
    dstZ = z2;
    dstW = w2;
    return;
  }
  if (t == 0.0f || (x1 == x2 && y1 == y2 && z1 == z2 && w1 == w2))
  {
    dstX = x1;
    dstY = y1;
    dstZ = z1;
    dstW = w1;
    return;
  }

  const float cosTheta = w1 * w2 + x1 * x2 + y1 * y2 + z1 * z2;
  // Interpolate along the shorter arc: q and -q are the same rotation.
  float alpha = cosTheta >= 0.0f ? 1.0f : -1.0f;
  const float halfY = 1.0f + alpha * cosTheta;

  // Splits t around the midpoint of the arc: f1 weighs the midpoint, f2a the first input and f2b
  // the second, one of the last two being 0. For t = 0.25 they are 0.5, 0.5 and 0.
  float f2b = t - 0.5f;
  float u = std::fabs(f2b);
  float f2a = u - f2b;
  f2b += u;
  u += u;
  float f1 = 1.0f - u;

  // One Newton step towards 1 / sqrt of the half-angle term.
  float hs = 1.09f - (0.476537f - 0.0903321f * halfY) * halfY;
  hs = hs * (1.5f - halfY * hs * hs);
  // For unit inputs halfY * hs approximates the cosine of half the angle between them.
  const float vers = 1.0f - halfY * hs;

  const float ratio1 = seriesRatio(f1 * f1, vers);
  const float ratio2 = seriesRatio(u * u, vers);

  f1 = f1 * ratio1 * hs;
  f2a *= ratio2;
  f2b *= ratio2;
  // Only the first input takes the sign, so with a negative dot product a small t gives nearly
  // -q1, the same rotation as q1.
  alpha *= f1 + f2a;
  const float beta = f1 + f2b;

  const float rx = alpha * x1 + beta * x2;
  const float ry = alpha * y1 + beta * y2;
  const float rz = alpha * z1 + beta * z2;
  const float rw = alpha * w1 + beta * w2;

  // First-order renormalisation.
  const float correction = 1.5f - 0.5f * (rw * rw + rx * rx + ry * ry + rz * rz);
  // Near unit length the factor approximates 1 / sqrt: a squared norm of 1.02 gives 0.99.
  dstX = rx * correction;
  dstY = ry * correction;
  dstZ = rz * correction;
  dstW = rw * correction;
}

} // namespace engine

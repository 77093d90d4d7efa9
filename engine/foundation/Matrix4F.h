// The engine's 4x4 float matrix: node, camera and projection transforms. Column-major:
// element (row r, column c) is m[4c + r], the translation sits in m[12], m[13], m[14].
// Projections map depth to 0..1.
#pragma once

#include "engine/foundation/Affine2F.h"
#include "engine/foundation/Box2F.h"
#include "engine/foundation/Rotation4F.h"
#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"
#include "engine/foundation/Vector4F.h"

namespace engine
{

struct Matrix4F
{
  float m[16];

  // The identity.
  constexpr Matrix4F()
      : m{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}
  {
  }

  void assignIdentity() { *this = Matrix4F(); }

  // Builders: each writes the whole destination matrix.

  // The view matrix looking from eye towards target.
  static void buildLookAt(const Vector3F& eye, const Vector3F& target, const Vector3F& up,
                          Matrix4F& destination);
  static void buildLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                          float upX, float upY, float upZ, Matrix4F& destination);
  // Field of view in degrees. A field of view whose half-angle is a multiple of a right angle
  // (0, 180, ...) leaves the destination untouched.
  static void buildPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane,
                               Matrix4F& destination);
  static void buildOrthoProjection(float left, float right, float bottom, float top, float nearPlane,
                                   float farPlane, Matrix4F& destination);
  static void buildScale(float sx, float sy, float sz, Matrix4F& destination)
  {
    destination = Matrix4F();
    destination.m[0] = sx;
    destination.m[5] = sy;
    destination.m[10] = sz;
  }
  static void buildTranslation(float x, float y, float z, Matrix4F& destination)
  {
    destination = Matrix4F();
    destination.m[12] = x;
    destination.m[13] = y;
    destination.m[14] = z;
  }
  static void buildTranslation(const Vector3F& translation, Matrix4F& destination)
  {
    buildTranslation(translation.x, translation.y, translation.z, destination);
  }
  // The quaternion is used as it is, not normalised first.
  static void buildFromRotation(const Rotation4F& rotation, Matrix4F& destination);
  // Angle in radians.
  static void buildAxisRotation(const Vector3F& axis, float angle, Matrix4F& destination);

  // destination = a × b (b applies first to points); the destination may be an operand.
  static void product(const Matrix4F& a, const Matrix4F& b, Matrix4F& destination);
  // this = this × other.
  void postMultiply(const Matrix4F& other) { product(*this, other, *this); }

  // Each sets this = this × R for the elementary matrix R; angles in radians.
  void applyTranslation(float x, float y, float z);
  void applyScale(float sx, float sy, float sz);
  void applyScale(const Vector3F& scale) { applyScale(scale.x, scale.y, scale.z); }
  void applyRotationX(float angle);
  void applyRotationZ(float angle);
  void applyRotation(const Rotation4F& rotation);

  // False, leaving the matrix unchanged, when the determinant's magnitude is at most
  // MATH_TOLERANCE.
  bool invertInPlace();
  // An inverted copy; a copy of this matrix itself when it is not invertible.
  Matrix4F inverted() const
  {
    Matrix4F copy(*this);
    copy.invertInPlace();
    return copy;
  }

  void transposeInPlace();
  void transposeInto(Matrix4F& destination) const;

  // The x, y and z of M·(x, y, z, w); no division by w. Points are mapped with w = 1.
  void transformXYZW(float x, float y, float z, float w, Vector3F& destination) const
  {
    destination =
        Vector3F(x * m[0] + y * m[4] + z * m[8] + w * m[12], x * m[1] + y * m[5] + z * m[9] + w * m[13],
                 x * m[2] + y * m[6] + z * m[10] + w * m[14]);
  }
  // A direction ignores the translation (w = 0).
  void transformDirection(const Vector3F& vector, Vector3F& destination) const
  {
    transformXYZW(vector.x, vector.y, vector.z, 0.0f, destination);
  }
  void transformVector4(const Vector4F& vector, Vector4F& destination) const
  {
    const Vector4F v(vector);
    destination = Vector4F(v.x * m[0] + v.y * m[4] + v.z * m[8] + v.w * m[12],
                           v.x * m[1] + v.y * m[5] + v.z * m[9] + v.w * m[13],
                           v.x * m[2] + v.y * m[6] + v.z * m[10] + v.w * m[14],
                           v.x * m[3] + v.y * m[7] + v.z * m[11] + v.w * m[15]);
  }
  void transformInPlace(Vector4F& vector) const { transformVector4(vector, vector); }

  // Splits the matrix into scale, rotation and translation; any output may be null. False
  // when a rotation is asked for and an axis scale is below MATH_TOLERANCE.
  bool splitTransform(Vector3F* scale, Rotation4F* rotation, Vector3F* translation) const;
  bool readRotation(Rotation4F* rotation) const { return splitTransform(nullptr, rotation, nullptr); }

  // The point (x, y, 0, 1) mapped by the matrix, as (x', y').
  static Vector2F mapPoint2D(const Vector2F& point, const Matrix4F& matrix)
  {
    Vector3F mapped;
    matrix.transformXYZW(point.x, point.y, 0.0f, 1.0f, mapped);
    return Vector2F(mapped.x, mapped.y);
  }
  // The axis-aligned bounds of the box's four corners mapped as points.
  static Box2F boundsOfTransformedBox(const Box2F& box, const Matrix4F& matrix);
  // t1 × t2.
  static Matrix4F concatenate(const Matrix4F& t1, const Matrix4F& t2)
  {
    Matrix4F result;
    product(t1, t2, result);
    return result;
  }
};

} // namespace engine

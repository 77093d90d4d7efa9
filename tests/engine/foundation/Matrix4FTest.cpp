#include "engine/foundation/Matrix4F.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

namespace
{

using engine::Affine2F;
using engine::Box2F;
using engine::Matrix4F;
using engine::Rotation4F;
using engine::Vector2F;
using engine::Vector3F;
using engine::Vector4F;

constexpr float kPi = std::numbers::pi_v<float>;

static_assert(std::is_trivially_copyable_v<Matrix4F> && std::is_trivially_destructible_v<Matrix4F>);
static_assert(sizeof(Matrix4F) == 16 * sizeof(float));

Matrix4F fromElements(std::initializer_list<float> elements)
{
  Matrix4F result;
  int i = 0;
  for (float e : elements)
  {
    result.m[i++] = e;
  }
  return result;
}

bool sameBits(const Matrix4F& a, const Matrix4F& b)
{
  return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

void expectNear(const Matrix4F& actual, const Matrix4F& expected, float tolerance = 1e-5f)
{
  for (int i = 0; i < 16; ++i)
  {
    EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
  }
}

void expectNear(const Vector3F& actual, const Vector3F& expected, float tolerance = 1e-5f)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

Vector3F mapPoint(const Matrix4F& m, const Vector3F& p)
{
  Vector3F out;
  m.transformXYZW(p.x, p.y, p.z, 1.0f, out);
  return out;
}

// A point through a projection, divided by w: (x, y, depth) in clip space.
Vector3F project(const Matrix4F& m, const Vector3F& p)
{
  Vector4F v(p.x, p.y, p.z, 1.0f);
  m.transformInPlace(v);
  return Vector3F(v.x / v.w, v.y / v.w, v.z / v.w);
}

// A general matrix with no special structure (not affine, not orthogonal).
const Matrix4F kGeneral = fromElements(
    {2.0f, 0.5f, -1.0f, 0.1f, 1.0f, 3.0f, 0.25f, -0.2f, 0.0f, -1.5f, 4.0f, 0.3f, 7.0f, -2.0f, 1.0f, 1.5f});

TEST(Matrix4FTest, DefaultIsIdentity)
{
  const Matrix4F m;
  for (int i = 0; i < 16; ++i)
  {
    EXPECT_EQ(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
  }
  Matrix4F changed = kGeneral;
  changed.assignIdentity();
  EXPECT_TRUE(sameBits(changed, m));
}

TEST(Matrix4FTest, ProductIsColumnMajorAndRightOperandAppliesFirst)
{
  Matrix4F translate;
  Matrix4F::buildTranslation(1.0f, 2.0f, 3.0f, translate);
  Matrix4F scale;
  Matrix4F::buildScale(2.0f, 3.0f, 4.0f, scale);

  Matrix4F ts;
  Matrix4F::product(translate, scale, ts);
  // Scale first, then translate.
  expectNear(mapPoint(ts, Vector3F(1.0f, 1.0f, 1.0f)), Vector3F(3.0f, 5.0f, 7.0f), 0.0f);
  Matrix4F st = Matrix4F::concatenate(scale, translate);
  expectNear(mapPoint(st, Vector3F(1.0f, 1.0f, 1.0f)), Vector3F(4.0f, 9.0f, 16.0f), 0.0f);

  // The destination may be either operand.
  Matrix4F left = translate;
  Matrix4F::product(left, scale, left);
  EXPECT_TRUE(sameBits(left, ts));
  Matrix4F right = scale;
  Matrix4F::product(translate, right, right);
  EXPECT_TRUE(sameBits(right, ts));

  Matrix4F post = translate;
  post.postMultiply(scale);
  EXPECT_TRUE(sameBits(post, ts));

  // Element check against the definition on a general pair.
  Matrix4F p;
  Matrix4F::product(kGeneral, ts, p);
  for (int c = 0; c < 4; ++c)
  {
    for (int r = 0; r < 4; ++r)
    {
      float expected = 0.0f;
      for (int k = 0; k < 4; ++k)
      {
        expected += kGeneral.m[4 * k + r] * ts.m[4 * c + k];
      }
      EXPECT_NEAR(p.m[4 * c + r], expected, 1e-5f) << r << "," << c;
    }
  }
}

TEST(Matrix4FTest, ApplyOperationsPostMultiply)
{
  struct Case
  {
    const char* name;
    void (*apply)(Matrix4F&);
    void (*build)(Matrix4F&);
  };
  const Case cases[] = {
      {"translation", [](Matrix4F& m) { m.applyTranslation(1.0f, -2.0f, 3.0f); },
       [](Matrix4F& m) { Matrix4F::buildTranslation(Vector3F(1.0f, -2.0f, 3.0f), m); }},
      {"scale", [](Matrix4F& m) { m.applyScale(2.0f, 3.0f, -1.0f); },
       [](Matrix4F& m) { Matrix4F::buildScale(2.0f, 3.0f, -1.0f, m); }},
      {"scale vector", [](Matrix4F& m) { m.applyScale(Vector3F(0.5f, 4.0f, 2.0f)); },
       [](Matrix4F& m) { Matrix4F::buildScale(0.5f, 4.0f, 2.0f, m); }},
      {"rotation x", [](Matrix4F& m) { m.applyRotationX(0.3f); },
       [](Matrix4F& m) { Matrix4F::buildAxisRotation(Vector3F(1.0f, 0.0f, 0.0f), 0.3f, m); }},
      {"rotation z", [](Matrix4F& m) { m.applyRotationZ(-1.1f); },
       [](Matrix4F& m) { Matrix4F::buildAxisRotation(Vector3F(0.0f, 0.0f, 1.0f), -1.1f, m); }},
      {"quaternion", [](Matrix4F& m) { m.applyRotation(Rotation4F(Vector3F(0.0f, 1.0f, 0.0f), kPi / 2)); },
       [](Matrix4F& m) { Matrix4F::buildAxisRotation(Vector3F(0.0f, 1.0f, 0.0f), kPi / 2, m); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Matrix4F applied = kGeneral;
    c.apply(applied);
    Matrix4F elementary;
    c.build(elementary);
    expectNear(applied, Matrix4F::concatenate(kGeneral, elementary));
  }
}

TEST(Matrix4FTest, ElementaryRotationsTurnCounterClockwise)
{
  Matrix4F rz;
  rz.applyRotationZ(kPi / 2);
  expectNear(mapPoint(rz, Vector3F(1.0f, 0.0f, 0.0f)), Vector3F(0.0f, 1.0f, 0.0f));
  EXPECT_NEAR(rz.m[1], 1.0f, 1e-6f);
  EXPECT_NEAR(rz.m[4], -1.0f, 1e-6f);

  Matrix4F rx;
  rx.applyRotationX(kPi / 2);
  expectNear(mapPoint(rx, Vector3F(0.0f, 1.0f, 0.0f)), Vector3F(0.0f, 0.0f, 1.0f));
  EXPECT_NEAR(rx.m[6], 1.0f, 1e-6f);
  EXPECT_NEAR(rx.m[9], -1.0f, 1e-6f);
}

TEST(Matrix4FTest, InverseOfInvertibleMatrices)
{
  Matrix4F trs;
  trs.applyTranslation(5.0f, -3.0f, 2.0f);
  trs.applyRotation(Rotation4F(Vector3F(1.0f, 2.0f, 3.0f), 0.7f));
  trs.applyScale(2.0f, 0.5f, 3.0f);
  Matrix4F perspective;
  Matrix4F::buildPerspective(60.0f, 1.5f, 0.5f, 100.0f, perspective);
  Matrix4F tiny;
  Matrix4F::buildScale(4e-37f, 1.0f, 1.0f, tiny);

  for (const Matrix4F& m : {kGeneral, trs, perspective, tiny})
  {
    Matrix4F inverse = m;
    ASSERT_TRUE(inverse.invertInPlace());
    Matrix4F shouldBeIdentity;
    Matrix4F::product(m, inverse, shouldBeIdentity);
    expectNear(shouldBeIdentity, Matrix4F(), 1e-4f);
    expectNear(m.inverted(), inverse, 0.0f);
  }
}

TEST(Matrix4FTest, SingularMatricesStayUnchanged)
{
  Matrix4F atTolerance;
  // det = 2e-37 exactly: "at most the tolerance" counts as singular.
  Matrix4F::buildScale(2e-37f, 1.0f, 1.0f, atTolerance);
  Matrix4F negativeAtTolerance;
  Matrix4F::buildScale(-2e-37f, 1.0f, 1.0f, negativeAtTolerance);
  Matrix4F zero = fromElements({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // Third column = first + second.
  Matrix4F rankThree = fromElements(
      {1.0f, 2.0f, 3.0f, 0.0f, 4.0f, 5.0f, 6.0f, 0.0f, 5.0f, 7.0f, 9.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f});

  for (const Matrix4F& m : {atTolerance, negativeAtTolerance, zero, rankThree})
  {
    Matrix4F copy = m;
    EXPECT_FALSE(copy.invertInPlace());
    EXPECT_TRUE(sameBits(copy, m));
    EXPECT_TRUE(sameBits(m.inverted(), m));
  }
}

TEST(Matrix4FTest, Transpose)
{
  Matrix4F t = kGeneral;
  t.transposeInPlace();
  for (int r = 0; r < 4; ++r)
  {
    for (int c = 0; c < 4; ++c)
    {
      EXPECT_EQ(t.m[4 * c + r], kGeneral.m[4 * r + c]);
    }
  }
  Matrix4F into;
  kGeneral.transposeInto(into);
  EXPECT_TRUE(sameBits(into, t));
  Matrix4F self = kGeneral;
  self.transposeInto(self);
  EXPECT_TRUE(sameBits(self, t));
}

TEST(Matrix4FTest, TransformsOfPointsDirectionsAndVectors)
{
  Matrix4F m;
  m.applyTranslation(10.0f, 20.0f, 30.0f);
  m.applyScale(2.0f, 2.0f, 2.0f);

  expectNear(mapPoint(m, Vector3F(1.0f, 2.0f, 3.0f)), Vector3F(12.0f, 24.0f, 36.0f), 0.0f);
  Vector3F direction;
  m.transformDirection(Vector3F(1.0f, 2.0f, 3.0f), direction);
  expectNear(direction, Vector3F(2.0f, 4.0f, 6.0f), 0.0f);

  // The fourth row takes part in the full product.
  Vector4F v(1.0f, 2.0f, 3.0f, 1.0f);
  Vector4F out;
  kGeneral.transformVector4(v, out);
  const float expectedW = kGeneral.m[3] + 2.0f * kGeneral.m[7] + 3.0f * kGeneral.m[11] + kGeneral.m[15];
  EXPECT_NEAR(out.w, expectedW, 1e-5f);
  kGeneral.transformInPlace(v);
  EXPECT_EQ(v.x, out.x);
  EXPECT_EQ(v.w, out.w);
}

TEST(Matrix4FTest, PerspectiveMapsDepthToZeroOne)
{
  const float nearPlane = 1.0f;
  const float farPlane = 11.0f;
  Matrix4F p;
  Matrix4F::buildPerspective(90.0f, 2.0f, nearPlane, farPlane, p);
  EXPECT_NEAR(p.m[0], 0.5f, 1e-6f);
  EXPECT_NEAR(p.m[5], 1.0f, 1e-6f);
  EXPECT_NEAR(p.m[10], -1.1f, 1e-6f);
  EXPECT_EQ(p.m[11], -1.0f);
  EXPECT_NEAR(p.m[14], -1.1f, 1e-6f);
  EXPECT_EQ(p.m[15], 0.0f);
  EXPECT_EQ(p.m[12], 0.0f);

  EXPECT_NEAR(project(p, Vector3F(0.0f, 0.0f, -nearPlane)).z, 0.0f, 1e-6f);
  EXPECT_NEAR(project(p, Vector3F(0.0f, 0.0f, -farPlane)).z, 1.0f, 1e-6f);
  // The frustum's corner at the near plane lands on the clip square's corner.
  const Vector3F corner = project(p, Vector3F(2.0f, 1.0f, -1.0f));
  EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
  EXPECT_NEAR(corner.y, 1.0f, 1e-6f);
}

TEST(Matrix4FTest, PerspectiveGuardLeavesTheDestinationUntouched)
{
  for (float fieldOfView : {0.0f, 180.0f, -180.0f, 360.0f, 1e-5f})
  {
    SCOPED_TRACE(fieldOfView);
    Matrix4F destination = kGeneral;
    Matrix4F::buildPerspective(fieldOfView, 1.0f, 1.0f, 10.0f, destination);
    EXPECT_TRUE(sameBits(destination, kGeneral));
  }
  // Just outside the guard a projection is built.
  Matrix4F destination = kGeneral;
  Matrix4F::buildPerspective(1e-3f, 1.0f, 1.0f, 10.0f, destination);
  EXPECT_FALSE(sameBits(destination, kGeneral));
}

TEST(Matrix4FTest, OrthoProjectionMapsTheBoxToClipSpace)
{
  Matrix4F o;
  Matrix4F::buildOrthoProjection(-4.0f, 4.0f, -2.0f, 6.0f, -1024.0f, 1024.0f, o);
  struct Case
  {
    Vector3F point;
    Vector3F expected;
  };
  const Case cases[] = {
      {{-4.0f, -2.0f, 1024.0f}, {-1.0f, -1.0f, 0.0f}},
      {{4.0f, 6.0f, -1024.0f}, {1.0f, 1.0f, 1.0f}},
      {{0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 0.5f}},
  };
  for (const Case& c : cases)
  {
    expectNear(project(o, c.point), c.expected, 1e-6f);
  }
  EXPECT_EQ(o.m[15], 1.0f);
  EXPECT_EQ(o.m[3], 0.0f);
}

TEST(Matrix4FTest, LookAtBuildsAnOrthonormalView)
{
  Matrix4F view;
  // The up vector need not be unit length.
  Matrix4F::buildLookAt(Vector3F(0.0f, 0.0f, 5.0f), Vector3F(0.0f, 0.0f, 0.0f), Vector3F(0.0f, 3.0f, 0.0f),
                        view);
  expectNear(mapPoint(view, Vector3F(0.0f, 0.0f, 5.0f)), Vector3F(0.0f, 0.0f, 0.0f));
  expectNear(mapPoint(view, Vector3F(0.0f, 0.0f, 0.0f)), Vector3F(0.0f, 0.0f, -5.0f));
  expectNear(mapPoint(view, Vector3F(1.0f, 1.0f, 5.0f)), Vector3F(1.0f, 1.0f, 0.0f));

  Matrix4F sideways;
  Matrix4F::buildLookAt(3.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, sideways);
  // Looking along -x from (3, 1, 0): the target is straight ahead, +z is to the left.
  expectNear(mapPoint(sideways, Vector3F(0.0f, 1.0f, 0.0f)), Vector3F(0.0f, 0.0f, -3.0f));
  expectNear(mapPoint(sideways, Vector3F(3.0f, 1.0f, 1.0f)), Vector3F(-1.0f, 0.0f, 0.0f));
  expectNear(mapPoint(sideways, Vector3F(3.0f, 2.0f, 0.0f)), Vector3F(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(sideways.m[3], 0.0f);
  EXPECT_EQ(sideways.m[15], 1.0f);
}

TEST(Matrix4FTest, RotationFromAQuaternionMatchesTheAxisRotation)
{
  struct Case
  {
    Vector3F axis;
    float angle;
  };
  const Case cases[] = {
      {{0.0f, 0.0f, 1.0f}, kPi / 2},
      {{1.0f, 2.0f, 3.0f}, 0.7f},
      {{0.0f, -4.0f, 0.0f}, -2.0f},
      {{1.0f, 1.0f, 0.0f}, kPi},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.angle);
    Rotation4F q;
    Rotation4F::rotationAboutAxis(c.axis, c.angle, q);
    Matrix4F fromQuaternion;
    Matrix4F::buildFromRotation(q, fromQuaternion);
    Matrix4F fromAxis;
    Matrix4F::buildAxisRotation(c.axis, c.angle, fromAxis);
    expectNear(fromQuaternion, fromAxis);
  }
}

TEST(Matrix4FTest, AxisRotationNormalisesOnlyAxesLongerThanEpsilon)
{
  Matrix4F unit;
  Matrix4F::buildAxisRotation(Vector3F(1.0f, 0.0f, 0.0f), kPi / 2, unit);
  Matrix4F longAxis;
  Matrix4F::buildAxisRotation(Vector3F(5.0f, 0.0f, 0.0f), kPi / 2, longAxis);
  expectNear(longAxis, unit, 1e-6f);

  // Length 1e-7 is below the epsilon: used as it is, which is nearly a zero axis.
  Matrix4F shortAxis;
  Matrix4F::buildAxisRotation(Vector3F(1e-7f, 0.0f, 0.0f), kPi / 2, shortAxis);
  EXPECT_NEAR(shortAxis.m[0], 0.0f, 1e-6f);
  EXPECT_NEAR(unit.m[0], 1.0f, 1e-6f);
  // Length 1e-5 is above it: normalised to the unit x axis.
  Matrix4F smallAxis;
  Matrix4F::buildAxisRotation(Vector3F(1e-5f, 0.0f, 0.0f), kPi / 2, smallAxis);
  expectNear(smallAxis, unit, 1e-6f);
}

TEST(Matrix4FTest, QuaternionIsNotNormalisedForTheMatrix)
{
  // (2, 0, 0, 0) normalised would be a half turn about x with -1 on the diagonal.
  Matrix4F m = kGeneral;
  Matrix4F::buildFromRotation(Rotation4F(2.0f, 0.0f, 0.0f, 0.0f), m);
  EXPECT_EQ(m.m[0], 1.0f);
  EXPECT_EQ(m.m[5], -7.0f);
  EXPECT_EQ(m.m[10], -7.0f);
  EXPECT_EQ(m.m[12], 0.0f);
  EXPECT_EQ(m.m[15], 1.0f);
}

TEST(Matrix4FTest, SplitTransformRecoversTheParts)
{
  struct Case
  {
    const char* name;
    Vector3F axis;
    float angle;
    Vector3F scale;
  };
  // Angles of π exercise each branch of the trace test.
  const Case cases[] = {
      {"small", {0.0f, 0.0f, 1.0f}, 0.4f, {2.0f, 3.0f, 4.0f}},
      {"general", {1.0f, -2.0f, 0.5f}, 2.2f, {1.0f, 1.0f, 1.0f}},
      {"half turn x", {1.0f, 0.0f, 0.0f}, kPi, {1.5f, 2.0f, 0.5f}},
      {"half turn y", {0.0f, 1.0f, 0.0f}, kPi, {1.0f, 2.0f, 3.0f}},
      {"half turn z", {0.0f, 0.0f, 1.0f}, kPi, {3.0f, 2.0f, 1.0f}},
      {"mirrored", {0.0f, 1.0f, 0.0f}, 0.5f, {1.0f, 2.0f, -2.0f}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Rotation4F rotation(c.axis, c.angle);
    Matrix4F m;
    m.applyTranslation(7.0f, -8.0f, 9.0f);
    m.applyRotation(rotation);
    m.applyScale(c.scale);

    Vector3F scale;
    Rotation4F readBack;
    Vector3F translation;
    ASSERT_TRUE(m.splitTransform(&scale, &readBack, &translation));
    expectNear(translation, Vector3F(7.0f, -8.0f, 9.0f), 0.0f);
    expectNear(scale, c.scale, 1e-5f);
    // q and -q are the same rotation.
    const float dot =
        readBack.x * rotation.x + readBack.y * rotation.y + readBack.z * rotation.z + readBack.w * rotation.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);

    Rotation4F onlyRotation;
    ASSERT_TRUE(m.readRotation(&onlyRotation));
    EXPECT_EQ(onlyRotation.w, readBack.w);
    const Rotation4F constructed(m);
    EXPECT_EQ(constructed.x, readBack.x);
  }
}

TEST(Matrix4FTest, SplitTransformWithZeroScale)
{
  Matrix4F flat;
  flat.applyTranslation(1.0f, 2.0f, 3.0f);
  flat.applyScale(1.0f, 0.0f, 1.0f);

  Vector3F scale;
  EXPECT_TRUE(flat.splitTransform(&scale, nullptr, nullptr));
  expectNear(scale, Vector3F(1.0f, 0.0f, 1.0f), 0.0f);

  Rotation4F rotation(0.1f, 0.2f, 0.3f, 0.4f);
  Vector3F translation;
  EXPECT_FALSE(flat.splitTransform(nullptr, &rotation, &translation));
  EXPECT_EQ(rotation.x, 0.1f);
  EXPECT_EQ(rotation.w, 0.4f);
  // The translation is written before the scale test.
  expectNear(translation, Vector3F(1.0f, 2.0f, 3.0f), 0.0f);

  EXPECT_TRUE(flat.splitTransform(nullptr, nullptr, nullptr));
  // No rotation can be read: the quaternion built from it stays the identity.
  const Rotation4F fromFlat(flat);
  EXPECT_EQ(fromFlat.w, 1.0f);
  EXPECT_EQ(fromFlat.x, 0.0f);
}

TEST(Matrix4FTest, PlaneHelpers)
{
  Matrix4F m;
  m.applyTranslation(10.0f, 5.0f, 100.0f);
  m.applyRotationZ(kPi / 2);
  m.applyScale(2.0f, 1.0f, 1.0f);

  const Vector2F mapped = Matrix4F::mapPoint2D(Vector2F(1.0f, 1.0f), m);
  EXPECT_NEAR(mapped.x, 9.0f, 1e-5f);
  EXPECT_NEAR(mapped.y, 7.0f, 1e-5f);

  const Box2F bounds = Matrix4F::boundsOfTransformedBox(Box2F(0.0f, 0.0f, 1.0f, 1.0f), m);
  EXPECT_NEAR(bounds.origin.x, 9.0f, 1e-5f);
  EXPECT_NEAR(bounds.origin.y, 5.0f, 1e-5f);
  EXPECT_NEAR(bounds.size.width, 1.0f, 1e-5f);
  EXPECT_NEAR(bounds.size.height, 2.0f, 1e-5f);

  const Affine2F affine = Affine2F::fromMatrix(kGeneral);
  EXPECT_EQ(affine.a, kGeneral.m[0]);
  EXPECT_EQ(affine.b, kGeneral.m[1]);
  EXPECT_EQ(affine.c, kGeneral.m[4]);
  EXPECT_EQ(affine.d, kGeneral.m[5]);
  EXPECT_EQ(affine.tx, kGeneral.m[12]);
  EXPECT_EQ(affine.ty, kGeneral.m[13]);
  const Vector2F viaAffine = Affine2F::fromMatrix(m).applyToPoint(Vector2F(1.0f, 1.0f));
  EXPECT_NEAR(viaAffine.x, mapped.x, 1e-5f);
  EXPECT_NEAR(viaAffine.y, mapped.y, 1e-5f);
}

} // namespace

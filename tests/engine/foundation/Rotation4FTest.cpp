#include "engine/foundation/Rotation4F.h"
#include "engine/foundation/Matrix4F.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

namespace
{

using engine::Matrix4F;
using engine::Rotation4F;
using engine::Vector3F;

constexpr float kRotationPi = std::numbers::pi_v<float>;

static_assert(std::is_trivially_copyable_v<Rotation4F> && sizeof(Rotation4F) == 4 * sizeof(float));

bool sameBits(const Rotation4F& a, const Rotation4F& b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void expectNear(const Rotation4F& actual, const Rotation4F& expected, float tolerance = 1e-6f)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
  EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// The same rotation, whichever of q and -q each one is.
void expectSameRotation(const Rotation4F& actual, const Rotation4F& expected, float tolerance)
{
  const float dot =
      actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
  EXPECT_NEAR(std::fabs(dot), 1.0f, tolerance);
}

float squaredNorm(const Rotation4F& q)
{
  return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
}

Rotation4F aboutZ(float angle)
{
  return Rotation4F(0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2));
}

TEST(Rotation4FTest, IdentityAndZero)
{
  const Rotation4F q;
  EXPECT_TRUE(sameBits(q, Rotation4F(0.0f, 0.0f, 0.0f, 1.0f)));
  EXPECT_TRUE(sameBits(Rotation4F::identity(), q));
  EXPECT_EQ(&Rotation4F::identity(), &Rotation4F::identity());

  EXPECT_FALSE(q.isZero());
  EXPECT_TRUE(Rotation4F(0.0f, 0.0f, 0.0f, 0.0f).isZero());
  EXPECT_TRUE(Rotation4F(-0.0f, 0.0f, 0.0f, -0.0f).isZero());
  EXPECT_FALSE(Rotation4F(1e-30f, 0.0f, 0.0f, 0.0f).isZero());

  Rotation4F assigned;
  assigned.assign(1.0f, 2.0f, 3.0f, 4.0f);
  EXPECT_TRUE(sameBits(assigned, Rotation4F(1.0f, 2.0f, 3.0f, 4.0f)));
  assigned.assign(Rotation4F::identity());
  EXPECT_TRUE(sameBits(assigned, q));
}

TEST(Rotation4FTest, RotationAboutAxisNormalisesACopyOfTheAxis)
{
  const Vector3F axis(0.0f, 0.0f, 3.0f);
  Rotation4F q;
  Rotation4F::rotationAboutAxis(axis, kRotationPi / 2, q);
  expectNear(q, Rotation4F(0.0f, 0.0f, std::sin(kRotationPi / 4), std::cos(kRotationPi / 4)));
  EXPECT_EQ(axis.z, 3.0f);

  const Rotation4F constructed(Vector3F(2.0f, 0.0f, 0.0f), kRotationPi);
  expectNear(constructed, Rotation4F(1.0f, 0.0f, 0.0f, 0.0f));
}

TEST(Rotation4FTest, PostMultiplyIsTheHamiltonProduct)
{
  const Rotation4F i(1.0f, 0.0f, 0.0f, 0.0f);
  const Rotation4F j(0.0f, 1.0f, 0.0f, 0.0f);
  const Rotation4F k(0.0f, 0.0f, 1.0f, 0.0f);
  struct Case
  {
    Rotation4F a;
    Rotation4F b;
    Rotation4F expected;
  };
  const Case cases[] = {
      {i, j, k},
      {j, i, {0.0f, 0.0f, -1.0f, 0.0f}},
      {j, k, i},
      {k, i, j},
      {i, i, {0.0f, 0.0f, 0.0f, -1.0f}},
      {{1.0f, 2.0f, 3.0f, 4.0f}, {5.0f, 6.0f, 7.0f, 8.0f}, {24.0f, 48.0f, 48.0f, -6.0f}},
  };
  for (const Case& c : cases)
  {
    Rotation4F product = c.a;
    product.postMultiply(c.b);
    expectNear(product, c.expected, 0.0f);
  }
}

TEST(Rotation4FTest, PostMultiplyComposesLikeTheMatrices)
{
  Rotation4F a(Vector3F(1.0f, 2.0f, 0.5f), 0.8f);
  const Rotation4F b(Vector3F(-1.0f, 0.0f, 3.0f), 1.9f);
  Matrix4F ma;
  Matrix4F::buildFromRotation(a, ma);
  Matrix4F mb;
  Matrix4F::buildFromRotation(b, mb);
  a.postMultiply(b);
  Matrix4F composed;
  Matrix4F::buildFromRotation(a, composed);
  const Matrix4F expected = Matrix4F::concatenate(ma, mb);
  for (int e = 0; e < 16; ++e)
  {
    EXPECT_NEAR(composed.m[e], expected.m[e], 1e-5f) << e;
  }
}

TEST(Rotation4FTest, InvertInPlace)
{
  struct Case
  {
    Rotation4F input;
    bool inverted;
    Rotation4F expected;
  };
  const Case cases[] = {
      // Unit length: the conjugate, so zeros turn into negative zeros.
      {{0.0f, 0.0f, 0.0f, 1.0f}, true, {-0.0f, -0.0f, -0.0f, 1.0f}},
      {{0.0f, 0.6f, 0.0f, 0.8f}, true, {-0.0f, -0.6f, -0.0f, 0.8f}},
      {{1.0f, 1.0f, 1.0f, 1.0f}, true, {-0.25f, -0.25f, -0.25f, 0.25f}},
      {{0.0f, 0.0f, 0.0f, 2.0f}, true, {-0.0f, -0.0f, -0.0f, 0.5f}},
      // The squared norm 5e-7 is below 1e-6, although the norm (7e-4) is not.
      {{0.0f, 0.0f, 0.0f, std::sqrt(5e-7f)}, false, {0.0f, 0.0f, 0.0f, std::sqrt(5e-7f)}},
      {{0.0f, 0.0f, 0.0f, 0.0f}, false, {0.0f, 0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message()
                 << c.input.x << ", " << c.input.y << ", " << c.input.z << ", " << c.input.w);
    Rotation4F q = c.input;
    EXPECT_EQ(q.invertInPlace(), c.inverted);
    if (c.expected.x == 0.0f)
    {
      EXPECT_TRUE(sameBits(q, c.expected));
    }
    else
    {
      expectNear(q, c.expected);
    }
  }

  Rotation4F q(Vector3F(1.0f, -1.0f, 2.0f), 1.3f);
  Rotation4F inverse = q;
  ASSERT_TRUE(inverse.invertInPlace());
  q.postMultiply(inverse);
  expectNear(q, Rotation4F(), 1e-6f);
}

TEST(Rotation4FTest, MakeUnitUsesTheQuaternionEpsilon)
{
  struct Case
  {
    Rotation4F input;
    Rotation4F expected;
  };
  const Case cases[] = {
      {{0.0f, 0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
      {{1.0f, 1.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.5f}},
      {{0.0f, 3e-5f, 0.0f, 4e-5f}, {0.0f, 0.6f, 0.0f, 0.8f}},
      // Norm 1e-7: below the epsilon, left alone (a 3D vector this long would be normalised).
      {{1e-7f, 0.0f, 0.0f, 0.0f}, {1e-7f, 0.0f, 0.0f, 0.0f}},
      {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases)
  {
    Rotation4F q = c.input;
    q.makeUnit();
    expectNear(q, c.expected, 1e-6f);
  }
  Rotation4F tiny(1e-7f, 0.0f, 0.0f, 0.0f);
  tiny.makeUnit();
  EXPECT_EQ(tiny.x, 1e-7f);
}

TEST(Rotation4FTest, LerpIsComponentWiseWithExactEnds)
{
  const Rotation4F q1(0.1f, 0.2f, 0.3f, 0.9f);
  const Rotation4F q2(-0.7f, 0.0f, 0.7f, 0.1f);
  Rotation4F out;
  Rotation4F::lerp(q1, q2, 0.0f, out);
  EXPECT_TRUE(sameBits(out, q1));
  Rotation4F::lerp(q1, q2, 1.0f, out);
  EXPECT_TRUE(sameBits(out, q2));
  Rotation4F::lerp(Rotation4F(1.0f, 0.0f, 0.0f, 0.0f), Rotation4F(0.0f, 1.0f, 0.0f, 0.0f), 0.5f, out);
  // Not renormalised.
  expectNear(out, Rotation4F(0.5f, 0.5f, 0.0f, 0.0f), 0.0f);
  Rotation4F::lerp(q1, q2, 0.25f, out);
  expectNear(out, Rotation4F(0.1f * 0.75f - 0.7f * 0.25f, 0.15f, 0.3f * 0.75f + 0.7f * 0.25f, 0.7f), 1e-6f);
}

TEST(Rotation4FTest, FastSlerpEndPointsAreExact)
{
  // Slightly off unit length, so that any arithmetic on the way would show.
  const Rotation4F q1(0.1f, 0.2f, 0.3f, 0.93f);
  const Rotation4F q2(-0.31f, 0.52f, 0.1f, 0.79f);
  Rotation4F out;
  Rotation4F::fastSlerp(q1.x, q1.y, q1.z, q1.w, q2.x, q2.y, q2.z, q2.w, 0.0f, out.x, out.y, out.z, out.w);
  EXPECT_TRUE(sameBits(out, q1));
  Rotation4F::fastSlerp(q1.x, q1.y, q1.z, q1.w, q2.x, q2.y, q2.z, q2.w, 1.0f, out.x, out.y, out.z, out.w);
  EXPECT_TRUE(sameBits(out, q2));
  for (float t : {0.3f, 0.5f, 0.99f})
  {
    Rotation4F::fastSlerp(q1.x, q1.y, q1.z, q1.w, q1.x, q1.y, q1.z, q1.w, t, out.x, out.y, out.z, out.w);
    EXPECT_TRUE(sameBits(out, q1)) << t;
  }
}

TEST(Rotation4FTest, FastSlerpFollowsTheArc)
{
  struct Case
  {
    float angle;
    float t;
  };
  const Case cases[] = {
      {kRotationPi / 2, 0.5f}, {kRotationPi / 2, 0.25f}, {kRotationPi / 3, 0.8f}, {0.1f, 0.4f}, {2.5f, 0.5f}, {3.0f, 0.1f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "angle " << c.angle << " t " << c.t);
    const Rotation4F from(Vector3F(0.0f, 0.0f, 1.0f), 0.0f);
    const Rotation4F to = aboutZ(c.angle);
    Rotation4F out;
    Rotation4F::slerp(from, to, c.t, out);
    expectNear(out, aboutZ(c.angle * c.t), 2e-5f);
    EXPECT_NEAR(squaredNorm(out), 1.0f, 1e-4f);

    Rotation4F direct;
    Rotation4F::fastSlerp(from.x, from.y, from.z, from.w, to.x, to.y, to.z, to.w, c.t, direct.x, direct.y,
                          direct.z, direct.w);
    EXPECT_TRUE(sameBits(out, direct));
  }
}

TEST(Rotation4FTest, FastSlerpTakesTheShorterWay)
{
  // -q is the same rotation as q; the interpolation must not swing the long way round.
  const Rotation4F from;
  const Rotation4F to = aboutZ(kRotationPi / 2);
  const Rotation4F negated(-to.x, -to.y, -to.z, -to.w);
  Rotation4F out;
  Rotation4F::slerp(from, negated, 0.5f, out);
  expectSameRotation(out, aboutZ(kRotationPi / 4), 1e-4f);
}

TEST(Rotation4FTest, FastSlerpCorrectsSmallLengthErrors)
{
  const Rotation4F from(0.0f, 0.0f, 0.0f, 1.01f);
  const Rotation4F to = aboutZ(1.0f);
  const Rotation4F longTo(to.x * 1.01f, to.y * 1.01f, to.z * 1.01f, to.w * 1.01f);
  Rotation4F out;
  Rotation4F::slerp(from, longTo, 0.5f, out);
  EXPECT_LT(std::fabs(squaredNorm(out) - 1.0f), std::fabs(1.01f * 1.01f - 1.0f) / 4);
}

} // namespace

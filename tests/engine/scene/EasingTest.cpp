/*
 * Pins the easing curves to numbers, calling them both by name and through evaluateEasing, which
 * picks a curve by its number. Curve 0 returns the progress unchanged, 1 to 30 are the fixed
 * shapes, -1 is a Bezier read from the parameters, and the other numbers tried fall back to sine
 * in-out. The parameter array may be null: the elastic curves then use a default period and the
 * Bezier becomes the identity.
 */
#include "engine/scene/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

using engine::evaluateEasing;

struct CurveSamples
{
  engine::EasingCurve type;
  const char* name;
  float at[3]; // at t = 0.25, 0.5 and 0.75
};

// Reference values computed in double precision from the curves' formulas (elastic period 0.3, the
// dispatcher's default without parameters); single-precision evaluation stays within a few units in
// the last place of them.
const CurveSamples kSamples[] = {
    {1, "SineIn", {0.076120467f, 0.29289322f, 0.61731657f}},
    {2, "SineOut", {0.38268343f, 0.70710678f, 0.92387953f}},
    {3, "SineInOut", {0.14644661f, 0.5f, 0.85355339f}},
    {4, "QuadraticIn", {0.0625f, 0.25f, 0.5625f}},
    {5, "QuadraticOut", {0.4375f, 0.75f, 0.9375f}},
    {6, "QuadraticInOut", {0.125f, 0.5f, 0.875f}},
    {7, "CubicIn", {0.015625f, 0.125f, 0.421875f}},
    {8, "CubicOut", {0.578125f, 0.875f, 0.984375f}},
    {9, "CubicInOut", {0.0625f, 0.5f, 0.9375f}},
    {10, "QuarticIn", {0.00390625f, 0.0625f, 0.31640625f}},
    {11, "QuarticOut", {0.68359375f, 0.9375f, 0.99609375f}},
    {12, "QuarticInOut", {0.03125f, 0.5f, 0.96875f}},
    {13, "QuinticIn", {0.0009765625f, 0.03125f, 0.23730469f}},
    {14, "QuinticOut", {0.76269531f, 0.96875f, 0.99902344f}},
    {15, "QuinticInOut", {0.015625f, 0.5f, 0.984375f}},
    {16, "ExponentialIn", {0.0045242717f, 0.03025f, 0.1757767f}},
    {17, "ExponentialOut", {0.8232233f, 0.96875f, 0.99447573f}},
    {18, "ExponentialInOut", {0.015625f, 0.5f, 0.984375f}},
    {19, "CircleIn", {0.031754163f, 0.1339746f, 0.33856217f}},
    {20, "CircleOut", {0.66143783f, 0.8660254f, 0.96824584f}},
    {21, "CircleInOut", {0.066987298f, 0.5f, 0.9330127f}},
    {22, "ElasticIn", {-0.0055242717f, -0.015625f, 0.088388348f}},
    {23, "ElasticOut", {0.91161165f, 1.015625f, 1.0055243f}},
    {24, "ElasticInOut", {-0.0078125f, 0.5f, 1.0078125f}},
    {25, "BackIn", {-0.064136563f, -0.08769751f, 0.18259031f}},
    {26, "BackOut", {0.81740969f, 1.0876975f, 1.0641366f}},
    {27, "BackInOut", {-0.099681838f, 0.5f, 1.0996818f}},
    {28, "BounceIn", {0.02734375f, 0.234375f, 0.52734375f}},
    {29, "BounceOut", {0.47265625f, 0.765625f, 0.97265625f}},
    {30, "BounceInOut", {0.1171875f, 0.5f, 0.8828125f}},
};

// Absolute, not relative: near 1 it spans about 17 float steps of 1.2e-7.
constexpr float kTolerance = 2e-6f;

TEST(Easing, EveryCurveAtItsSamplePointsAndEnds)
{
  const float points[3] = {0.25f, 0.5f, 0.75f};
  for (const CurveSamples& curve : kSamples)
  {
    SCOPED_TRACE(curve.name);
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_NEAR(evaluateEasing(curve.type, nullptr, points[i]), curve.at[i], kTolerance)
          << "t " << points[i];
    }
    // The exponential in formula alone gives 2^-10 - 0.001 at 0, about -0.00002, so an exact 0
    // needs the start handled apart from the formula.
    EXPECT_EQ(evaluateEasing(curve.type, nullptr, 0.0f), 0.0f);
    // The exponential in curve is shifted down by 0.001 everywhere but at 0.
    const float end = curve.type == 16 ? 0.999f : 1.0f;
    EXPECT_NEAR(evaluateEasing(curve.type, nullptr, 1.0f), end, 1e-6f);
  }
  EXPECT_EQ(evaluateEasing(0, nullptr, 0.37f), 0.37f);
}

TEST(Easing, FurtherPointsOfTheBounceAndElasticCurves)
{
  // 0.1 and 0.5 lie on different arcs of the bounce: 7.5625 * 0.01 = 0.075625 on the first, and
  // 0.75 + 7.5625 * (0.5 - 1.5 / 2.75)^2 = 0.765625 on the second.
  EXPECT_NEAR(engine::evaluateBounceOut(0.1f), 0.075625f, 1e-7f);
  EXPECT_NEAR(engine::evaluateBounceOut(0.5f), 0.765625f, 1e-7f);
  EXPECT_NEAR(engine::evaluateElasticOut(0.1f, 0.3f), 1.25f, 1e-6f);
  EXPECT_NEAR(engine::evaluateElasticIn(0.9f, 0.3f), -0.25f, 1e-6f);
  // The ends are exact comparisons and skip the wave.
  EXPECT_EQ(engine::evaluateElasticIn(1.0f, 0.3f), 1.0f);
  // The formula alone would stop at 1 - 2^-10, about 0.99902, and the in-out one at about 0.99951.
  EXPECT_EQ(engine::evaluateExponentialOut(1.0f), 1.0f);
  EXPECT_EQ(engine::evaluateExponentialInOut(1.0f), 1.0f);
}

// Each ease action calls its curve's own function; the editor data goes through the dispatcher. The
// two must never drift apart.
TEST(Easing, NamedFunctionsAgreeWithTheDispatcher)
{
  using Curve = std::function<float(float)>;
  const struct
  {
    engine::EasingCurve type;
    Curve curve;
  } named[] = {
      {1, engine::evaluateSineIn},
      {2, engine::evaluateSineOut},
      {3, engine::evaluateSineInOut},
      {4, engine::evaluateQuadraticIn},
      {5, engine::evaluateQuadraticOut},
      {6, engine::evaluateQuadraticInOut},
      {7, engine::evaluateCubicIn},
      {8, engine::evaluateCubicOut},
      {9, engine::evaluateCubicInOut},
      {10, engine::evaluateQuarticIn},
      {12, engine::evaluateQuarticInOut},
      {13, engine::evaluateQuinticIn},
      {14, engine::evaluateQuinticOut},
      {15, engine::evaluateQuinticInOut},
      {16, engine::evaluateExponentialIn},
      {17, engine::evaluateExponentialOut},
      {18, engine::evaluateExponentialInOut},
      {19, engine::evaluateCircleIn},
      {20, engine::evaluateCircleOut},
      {21, engine::evaluateCircleInOut},
      {22, [](float t) { return engine::evaluateElasticIn(t, 0.3f); }},
      {23, [](float t) { return engine::evaluateElasticOut(t, 0.3f); }},
      {24, [](float t) { return engine::evaluateElasticInOut(t, 0.3f); }},
      {25, engine::evaluateBackIn},
      {26, engine::evaluateBackOut},
      {27, engine::evaluateBackInOut},
      {28, engine::evaluateBounceIn},
      {29, engine::evaluateBounceOut},
      {30, engine::evaluateBounceInOut},
  };
  // Element 0 is the elastic period; the other seven are zero. It equals the 0.3 written into the
  // three elastic lambdas, whose functions take it as a second argument.
  const float periodParams[8] = {0.3f};
  for (const auto& entry : named)
  {
    SCOPED_TRACE(entry.type);
    for (float t : {0.1f, 0.3f, 0.5f, 0.65f, 0.9f})
    {
      // Equality is exact, so both paths must do the same float arithmetic; a rewrite of one that
      // rounds differently can already fail here.
      EXPECT_EQ(evaluateEasing(entry.type, periodParams, t), entry.curve(t)) << "t " << t;
    }
  }
}

TEST(Easing, UnknownNumbersAreSineInOut)
{
  // 3 is sine in-out itself; 31 lies just past the last curve, 1000 far past it, and -2 just below
  // the custom curve's -1. The value is (1 - cos(pi/4)) / 2.
  for (engine::EasingCurve type : {3, 31, -2, 1000})
  {
    EXPECT_NEAR(evaluateEasing(type, nullptr, 0.25f), 0.14644662f, 1e-7f) << "type " << type;
  }
}

TEST(Easing, CustomCurveReadsTheOddParametersOrIsTheIdentity)
{
  EXPECT_EQ(evaluateEasing(-1, nullptr, 0.3f), 0.3f);
  // Only elements 1, 3, 5 and 7 are control values; the others are filled with noise.
  const float params[8] = {99.0f, 0.0f, 99.0f, 0.1f, 99.0f, 0.9f, 99.0f, 1.0f};
  // The controls read are 0, 0.1, 0.9 and 1. At 0.5 they weigh 1, 3, 3 and 1 eighths: (0 + 0.3 +
  // 2.7 + 1) / 8 = 0.5.
  EXPECT_NEAR(evaluateEasing(-1, params, 0.5f), 0.5f, 1e-6f);
  EXPECT_NEAR(evaluateEasing(-1, params, 0.25f), 0.184375f, 1e-6f);
  const float ends[8] = {0.0f, 0.2f, 0.0f, 0.5f, 0.0f, 0.5f, 0.0f, 0.7f};
  // The curve is not forced through 0 and 1: at its ends it returns the first and last control,
  // here 0.2 and 0.7.
  EXPECT_NEAR(evaluateEasing(-1, ends, 0.0f), 0.2f, 1e-7f);
  EXPECT_NEAR(evaluateEasing(-1, ends, 1.0f), 0.7f, 1e-7f);
  EXPECT_NEAR(engine::evaluateBezier(0.0f, 0.1f, 0.9f, 1.0f, 0.25f), 0.184375f, 1e-6f);
}

TEST(Easing, ElasticPeriodComesFromTheParametersAndZeroFallsBackToTheDefault)
{
  // With period 0.6 at t = 0.1 the sine's angle is -pi/6.
  const float wide[1] = {0.6f};
  // 1 + 0.5 * sin(-pi/6) = 0.75, where the default period would give 1.25, so the parameter must
  // have been read.
  EXPECT_NEAR(evaluateEasing(23, wide, 0.1f), 0.75f, 1e-6f);

  // A period of 0 would divide by zero and yield no number; the in and out curves use 0.3 instead,
  // the in-out curve its own default 0.3 x 1.5.
  const float zero[1] = {0.0f};
  for (float t : {0.1f, 0.45f, 0.9f})
  {
    SCOPED_TRACE(t);
    EXPECT_EQ(evaluateEasing(22, zero, t), engine::evaluateElasticIn(t, 0.3f));
    EXPECT_EQ(evaluateEasing(23, zero, t), engine::evaluateElasticOut(t, 0.3f));
    // 0.3f * 1.5f is 0.45000002, one float step above 0.45f; the exact comparison needs that very
    // period.
    EXPECT_EQ(evaluateEasing(24, zero, t), engine::evaluateElasticInOut(t, 0.45000002f));
    // Called directly, so the fallback must sit in the curve function itself and not just in the
    // dispatcher.
    EXPECT_TRUE(std::isfinite(engine::evaluateElasticIn(t, 0.0f)));
  }
  EXPECT_NEAR(engine::evaluateElasticOut(0.1f, 0.0f), 1.25f, 1e-6f);
}

} // namespace

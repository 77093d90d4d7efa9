/*
 * Turns a linear progress into an eased one with closed-form formulas, keeping no state between
 * calls. evaluateEasing picks a formula by curve number and hands on the elastic period or the
 * custom control values from params; the formulas can equally be called directly. Progress is not
 * clamped, so a value outside 0..1 goes into the formula as it is. Apart from sine, the in-out
 * curves work on doubled progress and join two half-height pieces at progress 0.5.
 */
#include "engine/scene/Easing.h"

#include <cmath>

namespace engine
{

namespace
{

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kDefaultElasticPeriod = 0.3f;
constexpr float kBackOvershoot = 1.70158f;
// Must stay one more than kBackOvershoot: at t = 1 the back-in polynomial reduces to the
// difference of the two, which has to be 1 for the curve to end on target.
constexpr float kBackOvershootPlusOne = 2.70158f;
constexpr float kBackInOutOvershoot = 2.5949094f;
constexpr float kBackInOutOvershootPlusOne = 3.5949094f;

// A period of 0 puts an infinite or undefined angle into the sine; fall back to the default instead.
float usablePeriod(float period, float fallback)
{
  return period == 0.0f ? fallback : period;
}

// Four parabolas of equal steepness, cut at 4/11, 8/11 and 10/11, where neighbours meet at 1. The
// later three have their low points at 0.75, 0.9375 and 0.984375. x = 0.5 takes the second arc: w
// is about -0.04545 and the result 0.765625. Limits, offsets and coefficient belong together;
// changing one alone makes the curve jump.
float bounce(float x)
{
  if (x < 0.36363637f)
  {
    return 7.5625f * x * x;
  }
  if (x < 0.72727275f)
  {
    const float w = x - 0.54545456f;
    return 7.5625f * w * w + 0.75f;
  }
  if (x < 0.90909094f)
  {
    const float w = x - 0.8181818f;
    return 7.5625f * w * w + 0.9375f;
  }
  const float w = x - 0.95454544f;
  return 7.5625f * w * w + 0.984375f;
}

} // namespace

float evaluateSineIn(float t)
{
  return 1.0f - std::cos(t * kHalfPi);
}

float evaluateSineOut(float t)
{
  return std::sin(t * kHalfPi);
}

float evaluateSineInOut(float t)
{
  return -0.5f * (std::cos(kPi * t) - 1.0f);
}

float evaluateQuadraticIn(float t)
{
  return t * t;
}

float evaluateQuadraticOut(float t)
{
  return -t * (t - 2.0f);
}

float evaluateQuadraticInOut(float t)
{
  const float v = t * 2.0f;
  if (v < 1.0f)
  {
    return 0.5f * v * v;
  }
  // The second piece starts at w = 0 with the 0.5 the first one ended on; t = 0.75 gives w = 0.5
  // and a result of 0.875.
  const float w = v - 1.0f;
  return -0.5f * (w * (w - 2.0f) - 1.0f);
}

float evaluateCubicIn(float t)
{
  return t * t * t;
}

float evaluateCubicOut(float t)
{
  const float w = t - 1.0f;
  return w * w * w + 1.0f;
}

float evaluateCubicInOut(float t)
{
  const float v = t * 2.0f;
  if (v < 1.0f)
  {
    return 0.5f * v * v * v;
  }
  const float w = v - 2.0f;
  return 0.5f * (w * w * w + 2.0f);
}

float evaluateQuarticIn(float t)
{
  return t * t * t * t;
}

float evaluateQuarticInOut(float t)
{
  const float v = t * 2.0f;
  if (v < 1.0f)
  {
    return 0.5f * v * v * v * v;
  }
  const float w = v - 2.0f;
  // An even power is not negative for w in -1..0, hence the negative factor and the -2 where the
  // cubic and quintic curves add 2: w = -1 gives 0.5 and w = 0 gives 1.
  return -0.5f * (w * w * w * w - 2.0f);
}

float evaluateQuinticIn(float t)
{
  return t * t * t * t * t;
}

float evaluateQuinticOut(float t)
{
  const float w = t - 1.0f;
  return w * w * w * w * w + 1.0f;
}

float evaluateQuinticInOut(float t)
{
  const float v = t * 2.0f;
  if (v < 1.0f)
  {
    return 0.5f * v * v * v * v * v;
  }
  const float w = v - 2.0f;
  return 0.5f * (w * w * w * w * w + 2.0f);
}

float evaluateExponentialIn(float t)
{
  // The exponential does not reach zero by itself, 2 to the power -10 being about 0.00098, so the
  // start is answered separately.
  return t == 0.0f ? 0.0f : std::exp2(10.0f * (t - 1.0f)) - 0.001f;
}

float evaluateExponentialOut(float t)
{
  return t == 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
}

float evaluateExponentialInOut(float t)
{
  if (t == 0.0f || t == 1.0f)
  {
    return t;
  }
  const float w = 2.0f * t - 1.0f;
  if (t < 0.5f)
  {
    return 0.5f * std::exp2(10.0f * w);
  }
  return 0.5f * (2.0f - std::exp2(-10.0f * w));
}

float evaluateCircleIn(float t)
{
  // A quarter circle: t = 0.6 gives 1 - 0.8 = 0.2. For t beyond 1 in magnitude the radicand is
  // negative and the result is NaN.
  return -(std::sqrt(1.0f - t * t) - 1.0f);
}

float evaluateCircleOut(float t)
{
  const float w = t - 1.0f;
  return std::sqrt(1.0f - w * w);
}

float evaluateCircleInOut(float t)
{
  const float v = t * 2.0f;
  if (v < 1.0f)
  {
    return -0.5f * (std::sqrt(1.0f - v * v) - 1.0f);
  }
  const float w = v - 2.0f;
  return 0.5f * (std::sqrt(1.0f - w * w) + 1.0f);
}

float evaluateElasticIn(float t, float period)
{
  if (t == 0.0f || t == 1.0f)
  {
    return t;
  }
  const float p = usablePeriod(period, kDefaultElasticPeriod);
  // Shifting by a quarter period puts the sine at -1 when w = 0, so the curve arrives at 1 without
  // a jump. Going back from the end, the exponential halves the swing for each 0.1 of progress.
  const float s = p / 4.0f;
  const float w = t - 1.0f;
  return -(std::exp2(10.0f * w) * std::sin((w - s) * kTwoPi / p));
}

float evaluateElasticOut(float t, float period)
{
  if (t == 0.0f || t == 1.0f)
  {
    return t;
  }
  const float p = usablePeriod(period, kDefaultElasticPeriod);
  const float s = p / 4.0f;
  return std::exp2(-10.0f * t) * std::sin((t - s) * kTwoPi / p) + 1.0f;
}

float evaluateElasticInOut(float t, float period)
{
  if (t == 0.0f || t == 1.0f)
  {
    return t;
  }
  // The in-out curve stretches the default period by half, as a single-precision product.
  const float p = usablePeriod(period, kDefaultElasticPeriod * 1.5f);
  const float s = p / 4.0f;
  const float w = 2.0f * t - 1.0f;
  // At w = 0 the wave is -1, and both branches then give 0.5, so the halves meet there.
  const float wave = std::sin((w - s) * kTwoPi / p);
  if (w < 0.0f)
  {
    return -0.5f * std::exp2(10.0f * w) * wave;
  }
  return 0.5f * std::exp2(-10.0f * w) * wave + 1.0f;
}

float evaluateBackIn(float t)
{
  // Negative until t passes 1.70158 / 2.70158, about 0.63, which is the pull-back at the start: t
  // = 0.5 gives about -0.088.
  return t * t * (kBackOvershootPlusOne * t - kBackOvershoot);
}

float evaluateBackOut(float t)
{
  const float w = t - 1.0f;
  return w * w * (kBackOvershootPlusOne * w + kBackOvershoot) + 1.0f;
}

float evaluateBackInOut(float t)
{
  const float v = t * 2.0f;
  if (v < 1.0f)
  {
    return 0.5f * v * v * (kBackInOutOvershootPlusOne * v - kBackInOutOvershoot);
  }
  const float w = v - 2.0f;
  return 0.5f * w * w * (kBackInOutOvershootPlusOne * w + kBackInOutOvershoot) + 1.0f;
}

float evaluateBounceIn(float t)
{
  return 1.0f - bounce(1.0f - t);
}

float evaluateBounceOut(float t)
{
  return bounce(t);
}

float evaluateBounceInOut(float t)
{
  if (t < 0.5f)
  {
    // The first half plays the bounce backwards, upside down and at half height: t = 0.25 takes
    // bounce(0.5) = 0.765625 to 0.1171875.
    return 0.5f * (1.0f - bounce(1.0f - 2.0f * t));
  }
  return 0.5f * bounce(2.0f * t - 1.0f) + 0.5f;
}

float evaluateBezier(float a, float b, float c, float d, float t)
{
  const float u = 1.0f - t;
  return a * std::pow(u, 3.0f) + 3.0f * b * t * u * u + 3.0f * c * t * t * u + d * std::pow(t, 3.0f);
}

float evaluateEasing(EasingCurve type, const float* params, float t)
{
  // Read before the switch, so a params that is not null must hold at least one value whatever the
  // curve. Without params the elastic in-out curve also gets 0.3; its own 0.45 applies when
  // params[0] is 0.
  const float period = params != nullptr ? params[0] : kDefaultElasticPeriod;
  switch (type)
  {
  case -1:
    return params != nullptr ? evaluateBezier(params[1], params[3], params[5], params[7], t) : t;
  case 0:
    return t;
  case 1:
    return evaluateSineIn(t);
  case 2:
    return evaluateSineOut(t);
  case 4:
    return evaluateQuadraticIn(t);
  case 5:
    return evaluateQuadraticOut(t);
  case 6:
    return evaluateQuadraticInOut(t);
  case 7:
    return evaluateCubicIn(t);
  case 8:
    return evaluateCubicOut(t);
  case 9:
    return evaluateCubicInOut(t);
  case 10:
    return evaluateQuarticIn(t);
  case 11:
  {
    // The only quartic-out use is through this number; no ease class or function of its own.
    const float w = t - 1.0f;
    return -(w * w * w * w - 1.0f);
  }
  case 12:
    return evaluateQuarticInOut(t);
  case 13:
    return evaluateQuinticIn(t);
  case 14:
    return evaluateQuinticOut(t);
  case 15:
    return evaluateQuinticInOut(t);
  case 16:
    return evaluateExponentialIn(t);
  case 17:
    return evaluateExponentialOut(t);
  case 18:
    return evaluateExponentialInOut(t);
  case 19:
    return evaluateCircleIn(t);
  case 20:
    return evaluateCircleOut(t);
  case 21:
    return evaluateCircleInOut(t);
  case 22:
    return evaluateElasticIn(t, period);
  case 23:
    return evaluateElasticOut(t, period);
  case 24:
    return evaluateElasticInOut(t, period);
  case 25:
    return evaluateBackIn(t);
  case 26:
    return evaluateBackOut(t);
  case 27:
    return evaluateBackInOut(t);
  case 28:
    return evaluateBounceIn(t);
  case 29:
    return evaluateBounceOut(t);
  case 30:
    return evaluateBounceInOut(t);
  default:
    return evaluateSineInOut(t);
  }
}

} // namespace engine

// Easing curves: stateless maps of a linear progress (normally 0..1) to an eased progress, in single
// precision. The curve numbers are stored in editor animation data, so they are part of those formats.
#pragma once

#include <cstdint>

namespace engine
{

// -1 custom, 0 linear, 1-30 sine, quadratic, cubic, quartic, quintic, exponential, circle, elastic,
// back and bounce, each in, out and in-out; any other number is evaluated as sine in-out (3).
using EasingCurve = std::int32_t;

// The curve of the given number. The custom curve reads params[1], [3], [5] and [7] (an array of at
// least 8; the identity without params); the elastic curves read params[0] as the period (0.3
// without params). Other curves ignore params, which may be null.
float evaluateEasing(EasingCurve type, const float* params, float t);

float evaluateSineIn(float t);
float evaluateSineOut(float t);
float evaluateSineInOut(float t);
float evaluateQuadraticIn(float t);
float evaluateQuadraticOut(float t);
float evaluateQuadraticInOut(float t);
float evaluateCubicIn(float t);
float evaluateCubicOut(float t);
float evaluateCubicInOut(float t);
float evaluateQuarticIn(float t);
float evaluateQuarticInOut(float t);
float evaluateQuinticIn(float t);
float evaluateQuinticOut(float t);
float evaluateQuinticInOut(float t);
float evaluateExponentialIn(float t);
float evaluateExponentialOut(float t);
float evaluateExponentialInOut(float t);
float evaluateCircleIn(float t);
float evaluateCircleOut(float t);
float evaluateCircleInOut(float t);
// The elastic curves oscillate with the given period (in units of progress). A period of 0 would
// divide by zero: in and out then use the default 0.3, in-out its own default 0.45.
float evaluateElasticIn(float t, float period);
float evaluateElasticOut(float t, float period);
float evaluateElasticInOut(float t, float period);
float evaluateBackIn(float t);
float evaluateBackOut(float t);
float evaluateBackInOut(float t);
float evaluateBounceIn(float t);
float evaluateBounceOut(float t);
float evaluateBounceInOut(float t);

// The cubic Bernstein form through the control values a, b, c, d.
float evaluateBezier(float a, float b, float c, float d, float t);

} // namespace engine

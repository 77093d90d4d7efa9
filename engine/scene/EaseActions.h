// Ease actions: each wraps a timed inner action and runs over its duration on a clock of its own,
// handing the inner action curve(progress) instead of progress. The inner action is never advanced
// itself; curves that overshoot carry the inner action past its end values and back.
#pragma once

#include "engine/scene/Action.h"

namespace engine
{

class ActionEase : public ActionInterval
{
public:
  ~ActionEase() override;

  // Logs and changes nothing when the target or the inner action is missing.
  void startWithTarget(Node* target) override;
  void halt() override;
  // The identity curve.
  void applyProgress(float progress) override;
  virtual ActionInterval* readInnerAction() const { return inner; }

protected:
  ActionEase() = default;

  // Takes the inner action's duration as it is now, and a reference on it; false for a null inner.
  bool initWithAction(ActionInterval* innerAction);

  ActionInterval* inner = nullptr;
};

// The ease classes that differ only in their curve and their reverse partner.
enum class EaseCurveKind
{
  ExponentialIn,
  ExponentialOut,
  ExponentialInOut,
  SineIn,
  SineOut,
  SineInOut,
  BounceIn,
  BounceOut,
  BounceInOut,
  BackIn,
  BackOut,
  BackInOut,
  QuadraticIn,
  QuadraticOut,
  QuadraticInOut,
  CubicIn,
  CubicOut,
  CubicInOut,
  QuarticIn,
  QuarticInOut,
  QuinticIn,
  QuinticOut,
  QuinticInOut,
  CircleIn,
  CircleOut,
  CircleInOut,
};

template <EaseCurveKind K> class CurveEase final : public ActionEase
{
public:
  // Null, without a message, for a null inner action.
  static CurveEase* make(ActionInterval* inner);

  Action* makeCopy() const override;
  // The exponential, sine, bounce and back eases swap in and out; the others keep their class
  // around the reversed inner action.
  Action* makeReversed() const override;
  void applyProgress(float progress) override;

private:
  CurveEase() = default;
};

using EaseExponentialIn = CurveEase<EaseCurveKind::ExponentialIn>;
using EaseExponentialOut = CurveEase<EaseCurveKind::ExponentialOut>;
using EaseExponentialInOut = CurveEase<EaseCurveKind::ExponentialInOut>;
using EaseSineIn = CurveEase<EaseCurveKind::SineIn>;
using EaseSineOut = CurveEase<EaseCurveKind::SineOut>;
using EaseSineInOut = CurveEase<EaseCurveKind::SineInOut>;
using EaseBounceIn = CurveEase<EaseCurveKind::BounceIn>;
using EaseBounceOut = CurveEase<EaseCurveKind::BounceOut>;
using EaseBounceInOut = CurveEase<EaseCurveKind::BounceInOut>;
using EaseBackIn = CurveEase<EaseCurveKind::BackIn>;
using EaseBackOut = CurveEase<EaseCurveKind::BackOut>;
using EaseBackInOut = CurveEase<EaseCurveKind::BackInOut>;
using EaseQuadraticActionIn = CurveEase<EaseCurveKind::QuadraticIn>;
using EaseQuadraticActionOut = CurveEase<EaseCurveKind::QuadraticOut>;
using EaseQuadraticActionInOut = CurveEase<EaseCurveKind::QuadraticInOut>;
using EaseCubicActionIn = CurveEase<EaseCurveKind::CubicIn>;
using EaseCubicActionOut = CurveEase<EaseCurveKind::CubicOut>;
using EaseCubicActionInOut = CurveEase<EaseCurveKind::CubicInOut>;
using EaseQuarticActionIn = CurveEase<EaseCurveKind::QuarticIn>;
using EaseQuarticActionInOut = CurveEase<EaseCurveKind::QuarticInOut>;
using EaseQuinticActionIn = CurveEase<EaseCurveKind::QuinticIn>;
using EaseQuinticActionOut = CurveEase<EaseCurveKind::QuinticOut>;
using EaseQuinticActionInOut = CurveEase<EaseCurveKind::QuinticInOut>;
using EaseCircleActionIn = CurveEase<EaseCurveKind::CircleIn>;
using EaseCircleActionOut = CurveEase<EaseCurveKind::CircleOut>;
using EaseCircleActionInOut = CurveEase<EaseCurveKind::CircleInOut>;

// The elastic eases oscillate with a period in units of progress.
class EaseElastic : public ActionEase
{
public:
  float readPeriod() const { return period; }

protected:
  EaseElastic() = default;

  float period = 0.3f;
};

enum class ElasticKind
{
  In,
  Out,
  InOut,
};

template <ElasticKind K> class ElasticEase final : public EaseElastic
{
public:
  // Null, without a message, for a null inner action.
  static ElasticEase* make(ActionInterval* inner, float period);

  Action* makeCopy() const override;
  // In and out swap, with the same period.
  Action* makeReversed() const override;
  void applyProgress(float progress) override;

private:
  ElasticEase() = default;
};

using EaseElasticIn = ElasticEase<ElasticKind::In>;
using EaseElasticOut = ElasticEase<ElasticKind::Out>;
using EaseElasticInOut = ElasticEase<ElasticKind::InOut>;

// Eases along the cubic Bernstein curve through four control values. Until they are assigned the
// controls are 0, 1/3, 2/3 and 1, which make the curve the identity.
class EaseBezierAction final : public ActionEase
{
public:
  static EaseBezierAction* make(ActionInterval* inner);

  Action* makeCopy() const override;
  // The same class with the controls in reverse order.
  Action* makeReversed() const override;
  void applyProgress(float progress) override;
  virtual void assignBezierControls(float c0, float c1, float c2, float c3);

  float readControl(int index) const { return controls[index]; }

private:
  EaseBezierAction() = default;

  float controls[4] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
};

extern template class CurveEase<EaseCurveKind::ExponentialIn>;
extern template class CurveEase<EaseCurveKind::ExponentialOut>;
extern template class CurveEase<EaseCurveKind::ExponentialInOut>;
extern template class CurveEase<EaseCurveKind::SineIn>;
extern template class CurveEase<EaseCurveKind::SineOut>;
extern template class CurveEase<EaseCurveKind::SineInOut>;
extern template class CurveEase<EaseCurveKind::BounceIn>;
extern template class CurveEase<EaseCurveKind::BounceOut>;
extern template class CurveEase<EaseCurveKind::BounceInOut>;
extern template class CurveEase<EaseCurveKind::BackIn>;
extern template class CurveEase<EaseCurveKind::BackOut>;
extern template class CurveEase<EaseCurveKind::BackInOut>;
extern template class CurveEase<EaseCurveKind::QuadraticIn>;
extern template class CurveEase<EaseCurveKind::QuadraticOut>;
extern template class CurveEase<EaseCurveKind::QuadraticInOut>;
extern template class CurveEase<EaseCurveKind::CubicIn>;
extern template class CurveEase<EaseCurveKind::CubicOut>;
extern template class CurveEase<EaseCurveKind::CubicInOut>;
extern template class CurveEase<EaseCurveKind::QuarticIn>;
extern template class CurveEase<EaseCurveKind::QuarticInOut>;
extern template class CurveEase<EaseCurveKind::QuinticIn>;
extern template class CurveEase<EaseCurveKind::QuinticOut>;
extern template class CurveEase<EaseCurveKind::QuinticInOut>;
extern template class CurveEase<EaseCurveKind::CircleIn>;
extern template class CurveEase<EaseCurveKind::CircleOut>;
extern template class CurveEase<EaseCurveKind::CircleInOut>;
extern template class ElasticEase<ElasticKind::In>;
extern template class ElasticEase<ElasticKind::Out>;
extern template class ElasticEase<ElasticKind::InOut>;

} // namespace engine

/*
 * Implements actions that reshape the progress of an inner action: the ease keeps the timing, and
 * its applyProgress passes the curve's value on to the inner action. ActionEase holds the shared
 * part, a counted reference to the inner action that is taken in initWithAction and dropped in the
 * destructor. The curve and elastic templates take their curve and reverse partner from constexpr
 * functions on the kind, while the Bezier ease carries its own four controls. Copying and
 * reversing first copy or reverse the inner action, then wrap the result through make, so a null
 * at any step comes out as null.
 */
#include "engine/scene/EaseActions.h"

#include "engine/runtime/PrintLog.h"
#include "engine/scene/Easing.h"

#include <new>

namespace engine
{

namespace
{

// What sets one curve ease apart from another: the function applied to the progress, and the kind
// makeReversed builds.
struct CurveEntry
{
  float (*curve)(float);
  EaseCurveKind reverse;
};

// Must stay constexpr, because makeReversed uses the reverse member as a template argument. The
// kinds that swap name each other, so reversing twice leads back to the first class.
constexpr CurveEntry curveEntry(EaseCurveKind kind)
{
  using K = EaseCurveKind;
  switch (kind)
  {
  case K::ExponentialIn:
    return {evaluateExponentialIn, K::ExponentialOut};
  case K::ExponentialOut:
    return {evaluateExponentialOut, K::ExponentialIn};
  case K::ExponentialInOut:
    return {evaluateExponentialInOut, K::ExponentialInOut};
  case K::SineIn:
    return {evaluateSineIn, K::SineOut};
  case K::SineOut:
    return {evaluateSineOut, K::SineIn};
  case K::SineInOut:
    return {evaluateSineInOut, K::SineInOut};
  case K::BounceIn:
    return {evaluateBounceIn, K::BounceOut};
  case K::BounceOut:
    return {evaluateBounceOut, K::BounceIn};
  case K::BounceInOut:
    return {evaluateBounceInOut, K::BounceInOut};
  case K::BackIn:
    return {evaluateBackIn, K::BackOut};
  case K::BackOut:
    return {evaluateBackOut, K::BackIn};
  case K::BackInOut:
    return {evaluateBackInOut, K::BackInOut};
  // From here on each kind is its own reverse: the reversed inner action plays under the same
  // curve, not under a mirrored one.
  case K::QuadraticIn:
    return {evaluateQuadraticIn, K::QuadraticIn};
  case K::QuadraticOut:
    return {evaluateQuadraticOut, K::QuadraticOut};
  case K::QuadraticInOut:
    return {evaluateQuadraticInOut, K::QuadraticInOut};
  case K::CubicIn:
    return {evaluateCubicIn, K::CubicIn};
  case K::CubicOut:
    return {evaluateCubicOut, K::CubicOut};
  case K::CubicInOut:
    return {evaluateCubicInOut, K::CubicInOut};
  case K::QuarticIn:
    return {evaluateQuarticIn, K::QuarticIn};
  case K::QuarticInOut:
    return {evaluateQuarticInOut, K::QuarticInOut};
  case K::QuinticIn:
    return {evaluateQuinticIn, K::QuinticIn};
  case K::QuinticOut:
    return {evaluateQuinticOut, K::QuinticOut};
  case K::QuinticInOut:
    return {evaluateQuinticInOut, K::QuinticInOut};
  case K::CircleIn:
    return {evaluateCircleIn, K::CircleIn};
  case K::CircleOut:
    return {evaluateCircleOut, K::CircleOut};
  case K::CircleInOut:
    return {evaluateCircleInOut, K::CircleInOut};
  }
  // Reached only by a kind without a case above. A new enumerator that is not given a case would
  // compile and quietly ease as sine in-out.
  return {evaluateSineInOut, kind};
}

constexpr ElasticKind reverseOf(ElasticKind kind)
{
  switch (kind)
  {
  case ElasticKind::In:
    return ElasticKind::Out;
  case ElasticKind::Out:
    return ElasticKind::In;
  case ElasticKind::InOut:
    return ElasticKind::InOut;
  }
  return kind;
}

// The period is passed through in the same unit as progress. A value outside the enumeration
// leaves the progress unchanged.
float elasticCurve(ElasticKind kind, float progress, float period)
{
  switch (kind)
  {
  case ElasticKind::In:
    return evaluateElasticIn(progress, period);
  case ElasticKind::Out:
    return evaluateElasticOut(progress, period);
  case ElasticKind::InOut:
    return evaluateElasticInOut(progress, period);
  }
  return progress;
}

// makeCopy returns a plain Action, so the cast recovers the timed type. It gives null both for a
// failed copy and for one that is not an ActionInterval, and make turns that null into a null
// ease.
ActionInterval* copyOfInner(const ActionInterval* inner)
{
  return inner == nullptr ? nullptr : dynamic_cast<ActionInterval*>(inner->makeCopy());
}

ActionInterval* reverseOfInner(const ActionInterval* inner)
{
  return inner == nullptr ? nullptr : dynamic_cast<ActionInterval*>(inner->makeReversed());
}

} // namespace

// ActionEase.

ActionEase::~ActionEase()
{
  // Pairs with the reference from initWithAction; inner is still null if that never succeeded.
  if (inner != nullptr)
  {
    inner->dropReference();
  }
}

// The factories below call this once on each new object. They ignore the result because they have
// already turned a null inner action away.
bool ActionEase::initWithAction(ActionInterval* innerAction)
{
  if (innerAction == nullptr)
  {
    return false;
  }
  prepareWithDuration(innerAction->readDuration());
  innerAction->addReference();
  inner = innerAction;
  return true;
}

void ActionEase::startWithTarget(Node* node)
{
  if (node == nullptr || inner == nullptr)
  {
    printLog("ActionEase::startWithTarget error: target or _inner is nullptr!");
    return;
  }
  // Both need the target: the base call starts the ease's own clock, and the inner action must be
  // started before applyProgress reaches it.
  ActionInterval::startWithTarget(node);
  inner->startWithTarget(node);
}

// Undoes startWithTarget in the opposite order, the inner action first and then the ease.
void ActionEase::halt()
{
  if (inner != nullptr)
  {
    inner->halt();
  }
  Action::halt();
}

void ActionEase::applyProgress(float progress)
{
  if (inner != nullptr)
  {
    inner->applyProgress(progress);
  }
}

// The curve eases.

template <EaseCurveKind K> CurveEase<K>* CurveEase<K>::make(ActionInterval* innerAction)
{
  if (innerAction == nullptr)
  {
    return nullptr;
  }
  auto* ease = new (std::nothrow) CurveEase<K>();
  // A failed allocation gives null, just as a null inner action does. On success the creation
  // reference is left to the release pool, so a caller that keeps the ease needs a reference of
  // its own.
  if (ease != nullptr)
  {
    ease->initWithAction(innerAction);
    ease->deferRelease();
  }
  return ease;
}

template <EaseCurveKind K> Action* CurveEase<K>::makeCopy() const
{
  return inner == nullptr ? nullptr : make(copyOfInner(inner));
}

template <EaseCurveKind K> Action* CurveEase<K>::makeReversed() const
{
  // No null check is needed here: reverseOfInner passes null on and make answers it with null. The
  // partner is usually a different class, which is why the result is a plain Action.
  return CurveEase<curveEntry(K).reverse>::make(reverseOfInner(inner));
}

template <EaseCurveKind K> void CurveEase<K>::applyProgress(float progress)
{
  if (inner != nullptr)
  {
    // K is fixed at compile time, so the object stores no curve. The result is passed on without
    // clamping, which lets overshooting curves work.
    inner->applyProgress(curveEntry(K).curve(progress));
  }
}

// The elastic eases.

template <ElasticKind K> ElasticEase<K>* ElasticEase<K>::make(ActionInterval* innerAction, float period)
{
  if (innerAction == nullptr)
  {
    return nullptr;
  }
  auto* ease = new (std::nothrow) ElasticEase<K>();
  if (ease != nullptr)
  {
    ease->initWithAction(innerAction);
    // Replaces the default period; inside this static function the bare name is the parameter.
    ease->period = period;
    ease->deferRelease();
  }
  return ease;
}

template <ElasticKind K> Action* ElasticEase<K>::makeCopy() const
{
  return inner == nullptr ? nullptr : make(copyOfInner(inner), period);
}

template <ElasticKind K> Action* ElasticEase<K>::makeReversed() const
{
  // The period goes along, since the new ease would otherwise need a value of its own.
  return ElasticEase<reverseOf(K)>::make(reverseOfInner(inner), period);
}

template <ElasticKind K> void ElasticEase<K>::applyProgress(float progress)
{
  if (inner != nullptr)
  {
    inner->applyProgress(elasticCurve(K, progress, period));
  }
}

// The Bezier ease.

EaseBezierAction* EaseBezierAction::make(ActionInterval* innerAction)
{
  if (innerAction == nullptr)
  {
    return nullptr;
  }
  auto* ease = new (std::nothrow) EaseBezierAction();
  if (ease != nullptr)
  {
    ease->initWithAction(innerAction);
    ease->deferRelease();
  }
  return ease;
}

Action* EaseBezierAction::makeCopy() const
{
  EaseBezierAction* copy = inner == nullptr ? nullptr : make(copyOfInner(inner));
  if (copy != nullptr)
  {
    // make leaves the default identity controls, so the copy gets this ease's values afterwards.
    copy->assignBezierControls(controls[0], controls[1], controls[2], controls[3]);
  }
  return copy;
}

Action* EaseBezierAction::makeReversed() const
{
  EaseBezierAction* reversed = make(reverseOfInner(inner));
  if (reversed != nullptr)
  {
    reversed->assignBezierControls(controls[3], controls[2], controls[1], controls[0]);
  }
  return reversed;
}

void EaseBezierAction::applyProgress(float progress)
{
  if (inner != nullptr)
  {
    // The progress is the curve parameter, so the value starts at controls[0] and ends at
    // controls[3]; 0 and 1 there make the inner action run from start to end. Controls 0, 0, 1, 1
    // at progress 0.25 give 3 x 0.75 x 0.0625 + 0.015625 = 0.15625, a slow start.
    inner->applyProgress(evaluateBezier(controls[0], controls[1], controls[2], controls[3], progress));
  }
}

// The controls are read on each applyProgress, so new values take effect at the next one, even
// while the action runs.
void EaseBezierAction::assignBezierControls(float c0, float c1, float c2, float c3)
{
  controls[0] = c0;
  controls[1] = c1;
  controls[2] = c2;
  controls[3] = c3;
}

// The member templates are defined only in this source file, and the header declares these
// instantiations extern. A new kind therefore needs a line here and one there besides its
// enumerator and its case in curveEntry; without the line here, users of the class fail to link.
template class CurveEase<EaseCurveKind::ExponentialIn>;
template class CurveEase<EaseCurveKind::ExponentialOut>;
template class CurveEase<EaseCurveKind::ExponentialInOut>;
template class CurveEase<EaseCurveKind::SineIn>;
template class CurveEase<EaseCurveKind::SineOut>;
template class CurveEase<EaseCurveKind::SineInOut>;
template class CurveEase<EaseCurveKind::BounceIn>;
template class CurveEase<EaseCurveKind::BounceOut>;
template class CurveEase<EaseCurveKind::BounceInOut>;
template class CurveEase<EaseCurveKind::BackIn>;
template class CurveEase<EaseCurveKind::BackOut>;
template class CurveEase<EaseCurveKind::BackInOut>;
template class CurveEase<EaseCurveKind::QuadraticIn>;
template class CurveEase<EaseCurveKind::QuadraticOut>;
template class CurveEase<EaseCurveKind::QuadraticInOut>;
template class CurveEase<EaseCurveKind::CubicIn>;
template class CurveEase<EaseCurveKind::CubicOut>;
template class CurveEase<EaseCurveKind::CubicInOut>;
template class CurveEase<EaseCurveKind::QuarticIn>;
template class CurveEase<EaseCurveKind::QuarticInOut>;
template class CurveEase<EaseCurveKind::QuinticIn>;
template class CurveEase<EaseCurveKind::QuinticOut>;
template class CurveEase<EaseCurveKind::QuinticInOut>;
template class CurveEase<EaseCurveKind::CircleIn>;
template class CurveEase<EaseCurveKind::CircleOut>;
template class CurveEase<EaseCurveKind::CircleInOut>;
// The same holds for the elastic kinds, whose cases are in reverseOf and elasticCurve.
template class ElasticEase<ElasticKind::In>;
template class ElasticEase<ElasticKind::Out>;
template class ElasticEase<ElasticKind::InOut>;

} // namespace engine

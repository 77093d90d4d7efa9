#include "engine/editor/ActionFrame.h"

#include "engine/runtime/PrintLog.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/PropertyActions.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace editor
{

namespace
{
template <typename F> F* makeFrameOf()
{
  F* frame = new (std::nothrow) F();
  if (frame != nullptr)
  {
    frame->deferRelease();
  }
  return frame;
}

template <typename E> engine::ActionInterval* easeWith(engine::ActionInterval* action)
{
  return E::make(action);
}
} // namespace

engine::ActionInterval* ActionFrame::makeAction(float duration)
{
  (void)duration;
  engine::printLog("Need a definition of <getAction> for ActionFrame");
  return nullptr;
}

engine::ActionInterval* ActionFrame::makeActionFrom(float duration, ActionFrame* previous)
{
  (void)previous;
  return makeAction(duration);
}

void ActionFrame::assignEasingParameters(const std::vector<float>& parameters)
{
  easingParameters = parameters;
}

engine::ActionInterval* ActionFrame::applyEasing(engine::ActionInterval* action)
{
  if (action == nullptr)
  {
    return nullptr;
  }
  using namespace engine;
  switch (easingType)
  {
  case easingBezier:
  {
    // A curve needs its four control values; with fewer the action runs uneased.
    if (easingParameters.size() < 4)
    {
      return action;
    }
    EaseBezierAction* eased = EaseBezierAction::make(action);
    if (eased != nullptr)
    {
      eased->assignBezierControls(easingParameters[0], easingParameters[1], easingParameters[2],
                                  easingParameters[3]);
    }
    return eased;
  }
  case 1:
    return easeWith<EaseSineIn>(action);
  case 2:
    return easeWith<EaseSineOut>(action);
  case 3:
    return easeWith<EaseSineInOut>(action);
  case 4:
    return easeWith<EaseQuadraticActionIn>(action);
  case 5:
    return easeWith<EaseQuadraticActionOut>(action);
  case 6:
    return easeWith<EaseQuadraticActionInOut>(action);
  case 7:
    return easeWith<EaseCubicActionIn>(action);
  case 8:
    return easeWith<EaseCubicActionOut>(action);
  case 9:
    return easeWith<EaseCubicActionInOut>(action);
  case 10:
    return easeWith<EaseQuarticActionIn>(action);
  case 11:
    return easeWith<EaseQuadraticActionOut>(action); // the editor's files mean this curve
  case 12:
    return easeWith<EaseQuarticActionInOut>(action);
  case 13:
    return easeWith<EaseQuinticActionIn>(action);
  case 14:
    return easeWith<EaseQuinticActionOut>(action);
  case 15:
    return easeWith<EaseQuinticActionInOut>(action);
  case 16:
    return easeWith<EaseExponentialIn>(action);
  case 17:
    return easeWith<EaseExponentialOut>(action);
  case 18:
    return easeWith<EaseExponentialInOut>(action);
  case 19:
    return easeWith<EaseCircleActionIn>(action);
  case 20:
    return easeWith<EaseCircleActionOut>(action);
  case 21:
    return easeWith<EaseCircleActionInOut>(action);
  case 22:
    return EaseElasticIn::make(action, 0.3f);
  case 23:
    return EaseElasticOut::make(action, 0.3f);
  case 24:
    return EaseElasticInOut::make(action, 0.3f);
  case 25:
    return easeWith<EaseBackIn>(action);
  case 26:
    return easeWith<EaseBackOut>(action);
  case 27:
    return easeWith<EaseBackInOut>(action);
  case 28:
    return easeWith<EaseBounceIn>(action);
  case 29:
    return easeWith<EaseBounceOut>(action);
  case 30:
    return easeWith<EaseBounceInOut>(action);
  default:
    return action;
  }
}

ActionMoveFrame* ActionMoveFrame::make()
{
  return makeFrameOf<ActionMoveFrame>();
}

engine::ActionInterval* ActionMoveFrame::makeAction(float duration)
{
  return applyEasing(engine::MoveTo::make(duration, position));
}

ActionScaleFrame* ActionScaleFrame::make()
{
  return makeFrameOf<ActionScaleFrame>();
}

engine::ActionInterval* ActionScaleFrame::makeAction(float duration)
{
  return applyEasing(engine::ScaleTo::make(duration, scaleX, scaleY));
}

ActionRotationFrame* ActionRotationFrame::make()
{
  return makeFrameOf<ActionRotationFrame>();
}

engine::ActionInterval* ActionRotationFrame::makeAction(float duration)
{
  return applyEasing(engine::RotateTo::make(duration, angle));
}

engine::ActionInterval* ActionRotationFrame::makeActionFrom(float duration, ActionFrame* previous)
{
  auto* before = dynamic_cast<ActionRotationFrame*>(previous);
  if (before == nullptr)
  {
    return makeAction(duration);
  }
  return applyEasing(engine::RotateBy::make(duration, angle - before->angle));
}

ActionFadeFrame* ActionFadeFrame::make()
{
  return makeFrameOf<ActionFadeFrame>();
}

engine::ActionInterval* ActionFadeFrame::makeAction(float duration)
{
  const float bounded = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 255.0f) : 255.0f;
  return applyEasing(engine::FadeTo::make(duration, static_cast<std::uint8_t>(bounded)));
}

ActionTintFrame* ActionTintFrame::make()
{
  return makeFrameOf<ActionTintFrame>();
}

engine::ActionInterval* ActionTintFrame::makeAction(float duration)
{
  return applyEasing(engine::TintTo::make(duration, colour.r, colour.g, colour.b));
}

} // namespace editor

// One key frame of an older widget document's animation: the value a widget reaches at a frame index,
// and the eased engine action that takes it there.
#pragma once

#include "engine/foundation/Colour.h"
#include "engine/foundation/Vector2F.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <vector>

namespace engine
{
class ActionInterval;
}

namespace editor
{

class ActionFrame : public engine::Ref
{
public:
  enum Kind : std::int32_t
  {
    kindMove = 0,
    kindScale = 1,
    kindRotation = 2,
    kindTint = 3,
    kindFade = 4,
  };
  // The easing type that eases through a Bezier curve of the first four easing parameters.
  static constexpr std::int32_t easingBezier = -1;

  ActionFrame() = default;
  ~ActionFrame() override = default;

  // The action that reaches the frame's value in the duration, eased; null for the base frame,
  // which has no value (with a log line).
  virtual engine::ActionInterval* makeAction(float duration);
  // The same, but free to start from the previous frame's value.
  virtual engine::ActionInterval* makeActionFrom(float duration, ActionFrame* previous);
  virtual void assignEasingParameters(const std::vector<float>& parameters);
  // The action wrapped in the frame's easing; null for null.
  virtual engine::ActionInterval* applyEasing(engine::ActionInterval* action);

  std::int32_t readKind() const { return kind; }
  std::int32_t readFrameIndex() const { return frameIndex; }
  void assignFrameIndex(std::int32_t value) { frameIndex = value; }
  std::int32_t readEasingType() const { return easingType; }
  void assignEasingType(std::int32_t value) { easingType = value; }
  const std::vector<float>& readEasingParameters() const { return easingParameters; }

protected:
  std::int32_t kind = -1;
  std::int32_t frameIndex = 0;
  std::int32_t easingType = 0;
  std::vector<float> easingParameters;
};

class ActionMoveFrame : public ActionFrame
{
public:
  static ActionMoveFrame* make();
  ActionMoveFrame() { kind = kindMove; }
  engine::ActionInterval* makeAction(float duration) override;
  engine::Vector2F position;
};

class ActionScaleFrame : public ActionFrame
{
public:
  static ActionScaleFrame* make();
  ActionScaleFrame() { kind = kindScale; }
  engine::ActionInterval* makeAction(float duration) override;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
};

class ActionRotationFrame : public ActionFrame
{
public:
  static ActionRotationFrame* make();
  ActionRotationFrame() { kind = kindRotation; }
  engine::ActionInterval* makeAction(float duration) override;
  // With a previous frame: a turn by the difference of the two angles, so that a step across 360
  // degrees turns the way the file means.
  engine::ActionInterval* makeActionFrom(float duration, ActionFrame* previous) override;
  float angle = 0.0f;
};

class ActionFadeFrame : public ActionFrame
{
public:
  static ActionFadeFrame* make();
  ActionFadeFrame() { kind = kindFade; }
  engine::ActionInterval* makeAction(float duration) override;
  void assignOpacity(std::int32_t value) { opacity = static_cast<float>(value); }
  float opacity = 255.0f;
};

class ActionTintFrame : public ActionFrame
{
public:
  static ActionTintFrame* make();
  ActionTintFrame() { kind = kindTint; }
  engine::ActionInterval* makeAction(float duration) override;
  engine::ByteRGB colour = engine::ByteRGB(255, 255, 255);
};

} // namespace editor

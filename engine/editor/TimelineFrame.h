// Keyframes of an editor layout's animation: each kind sets one property of one node when it becomes
// current and, when tweened, interpolates toward the next keyframe through an easing curve.
#pragma once

#include "engine/foundation/Colour.h"
#include "engine/foundation/Vector2F.h"
#include "engine/render/BlendFactors.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{
class Node;
class Sprite;
} // namespace engine

namespace editor::timeline
{

class Timeline;
class ActionTimeline;

// As an inner-action frame's animation name: the whole inner timeline.
extern const char* const kAllAnimationName;
// The component name under which the loader attaches an audio node's audio component.
extern const char* const kPlayableExtensionName;

// The easing-kind field: -1 custom curve, 0 linear, 1-30 the curves of engine::evaluateEasing, 10000
// none; any other number gives sine in-out.
using EasingKind = std::int32_t;
constexpr EasingKind kEasingCustom = -1;
constexpr EasingKind kEasingLinear = 0;
constexpr EasingKind kEasingNone = 10000;

enum InnerActionKind : std::int32_t
{
  LoopRange = 0,
  OnceRange = 1,
  HoldFrame = 2,
};

class Frame : public engine::Ref
{
public:
  ~Frame() override = default;

  virtual void assignIndex(std::uint32_t value) { index = value; }
  virtual std::uint32_t readIndex() const { return index; }
  virtual void assignTimeline(Timeline* value) { timeline = value; }
  virtual Timeline* readTimeline() const { return timeline; }
  virtual void assignNode(engine::Node* value) { node = value; }
  virtual engine::Node* readNode() const { return node; }
  virtual void assignTweened(bool on) { tweened = on; }
  virtual bool isTweened() const { return tweened; }
  virtual void assignEasingKind(std::int32_t kind) { easingKind = kind; }
  virtual std::int32_t readEasingKind() const { return easingKind; }
  virtual void assignEasingParameters(const std::vector<float>& values) { easingParameters = values; }
  virtual const std::vector<float>& readEasingParameters() const { return easingParameters; }
  virtual bool firesWhenPassed() const { return firesPassed; }
  // The keyframe becomes current: sets its value on the node and, when tweened, its difference to next.
  virtual void enterFrame(Frame* next, std::int32_t currentFrame) = 0;
  // The tween step with linear progress p.
  virtual void applyProgress(float p);
  virtual Frame* makeCopy() const = 0;
  virtual void applyEased(float p) { (void)p; }
  virtual float easeProgress(float p) const;
  // Hands this frame to the frame-event operation of the timeline's action timeline.
  virtual void fireEvent();
  virtual void copyCommonFrom(const Frame* other);

protected:
  Frame() = default;

  std::uint32_t index = 0;
  bool tweened = true;
  bool firesPassed = false;
  std::int32_t easingKind = 0;
  std::vector<float> easingParameters;
  Timeline* timeline = nullptr;
  engine::Node* node = nullptr;
};

class VisibleFrame : public Frame
{
public:
  static VisibleFrame* make();
  void enterFrame(Frame* next, std::int32_t currentFrame) override;
  Frame* makeCopy() const override;
  void assignVisible(bool on) { visible = on; }
  bool isVisible() const { return visible; }

private:
  bool visible = true;
};

class TextureFrame : public Frame
{
public:
  static TextureFrame* make();
  // Also keeps the node as a sprite (null when it is not one).
  void assignNode(engine::Node* value) override;
  void enterFrame(Frame* next, std::int32_t currentFrame) override;
  Frame* makeCopy() const override;
  void assignTextureName(const std::string& name) { textureName = name; }
  const std::string& readTextureName() const { return textureName; }

private:
  engine::Sprite* sprite = nullptr;
  std::string textureName;
};

// The four fields of the rotation-skew frame; never made on its own.
class SkewFrame : public Frame
{
public:
  void assignAngles(float x, float y)
  {
    angleX = x;
    angleY = y;
  }
  float readAngleX() const { return angleX; }
  float readAngleY() const { return angleY; }

protected:
  SkewFrame() = default;
  float angleX = 0.0f;
  float angleY = 0.0f;
  float differenceX = 0.0f;
  float differenceY = 0.0f;
};

class RotationSkewFrame : public SkewFrame
{
public:
  static RotationSkewFrame* make();
  void enterFrame(Frame* next, std::int32_t currentFrame) override;
  void applyEased(float p) override;
  Frame* makeCopy() const override;
};

class PositionFrame : public Frame
{
public:
  static PositionFrame* make();
  void enterFrame(Frame* next, std::int32_t currentFrame) override;
  void applyEased(float p) override;
  Frame* makeCopy() const override;
  void assignPosition(const engine::Vector2F& value) { position = value; }
  const engine::Vector2F& readPosition() const { return position; }

private:
  engine::Vector2F position{0.0f, 0.0f};
  engine::Vector2F difference{0.0f, 0.0f};
};

class ScaleFrame : public Frame
{
public:
  static ScaleFrame* make();
  void enterFrame(Frame* next, std::int32_t currentFrame) override;
  void applyEased(float p) override;
  Frame* makeCopy() const override;
  void assignScales(float x, float y)
  {
    scaleX = x;
    scaleY = y;
  }
  float readScaleX() const { return scaleX; }
  float readScaleY() const { return scaleY; }

private:
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float differenceX = 0.0f;
  float differenceY = 0.0f;
};

class AnchorPointFrame : public Frame
{
public:
  static AnchorPointFrame* make();
  void enterFrame(Frame* next, std::int32_t currentFrame) override;
  void applyEased(float p) override;
  Frame* makeCopy() const override;
  void assignAnchor(const engine::Vector2F& value) { anchor = value; }
  const engine::Vector2F& readAnchor() const { return anchor; }

private:
  engine::Vector2F difference{0.0f, 0.0f};
  engine::Vector2F anchor{0.5f, 0.5f};
};

// Plays a range of, or freezes, the action timeline that runs on the frame's node under its tag.
class InnerActionFrame : public Frame
{
public:
  static InnerActionFrame* make();
  void enterFrame(Frame* next, std::int32_t currentFrame) override;
  Frame* makeCopy() const override;
  void assignKind(std::int32_t value) { kind = value; }
  std::int32_t readKind() const { return kind; }
  void assignHoldFrame(std::int32_t value) { holdFrame = value; }
  std::int32_t readHoldFrame() const { return holdFrame; }
  // The range is given by name from now on.
  void assignAnimationName(const std::string& name)
  {
    animationName = name;
    entersByName = true;
  }
  const std::string& readAnimationName() const { return animationName; }
  void assignRange(std::int32_t start, std::int32_t end)
  {
    rangeStart = start;
    rangeEnd = end;
    entersByName = false;
  }
  std::int32_t readRangeStart() const { return rangeStart; }
  std::int32_t readRangeEnd() const { return rangeEnd; }
  bool isEnteringByName() const { return entersByName; }

private:
  std::int32_t kind = HoldFrame;
  std::int32_t rangeStart = 0;
  std::int32_t rangeEnd = 0;
  std::int32_t holdFrame = 0;
  std::string animationName;
  bool entersByName = false;
};

class ColorFrame : public Frame
{
public:
  static ColorFrame* make();
  void enterFrame(Frame* next, std::int32_t currentFrame) override;
  void applyEased(float p) override;
  Frame* makeCopy() const override;
  void assignColour(const engine::ByteRGB& value) { colour = value; }
  const engine::ByteRGB& readColour() const { return colour; }

private:
  engine::ByteRGB colour{255, 255, 255};
  std::int32_t differenceR = 0;
  std::int32_t differenceG = 0;
  std::int32_t differenceB = 0;
};

class AlphaFrame : public Frame
{
public:
  static AlphaFrame* make();
  void enterFrame(Frame* next, std::int32_t currentFrame) override;
  void applyEased(float p) override;
  Frame* makeCopy() const override;
  void assignAlpha(std::uint8_t value) { alpha = value; }
  std::uint8_t readAlpha() const { return alpha; }

private:
  std::uint8_t alpha = 255;
  std::int32_t difference = 0;
};

class EventFrame : public Frame
{
public:
  static EventFrame* make();
  // Also keeps the action timeline of the frame's timeline.
  void assignNode(engine::Node* value) override;
  void enterFrame(Frame* next, std::int32_t currentFrame) override;
  Frame* makeCopy() const override;
  void assignEventName(const std::string& name) { eventName = name; }
  const std::string& readEventName() const { return eventName; }

private:
  EventFrame() { firesPassed = true; }
  std::string eventName;
  ActionTimeline* actionTimeline = nullptr;
};

class ZOrderFrame : public Frame
{
public:
  static ZOrderFrame* make();
  void enterFrame(Frame* next, std::int32_t currentFrame) override;
  Frame* makeCopy() const override;
  void assignDepth(std::int32_t value) { depth = value; }
  std::int32_t readDepth() const { return depth; }

private:
  std::int32_t depth = 0;
};

class BlendFuncFrame : public Frame
{
public:
  static BlendFuncFrame* make();
  void enterFrame(Frame* next, std::int32_t currentFrame) override;
  Frame* makeCopy() const override;
  void assignBlend(const engine::BlendFactors& value) { blend = value; }
  const engine::BlendFactors& readBlend() const { return blend; }

private:
  engine::BlendFactors blend{engine::backend::BlendFactor::One,
                             engine::backend::BlendFactor::OneMinusSourceAlpha};
};

} // namespace editor::timeline

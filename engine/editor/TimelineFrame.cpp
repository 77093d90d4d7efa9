/*
 * Implements the keyframe kinds that a timeline enters and tweens. Entering a frame writes its own
 * value to the node and, for kinds that tween, stores the difference to the next frame. Progress
 * then passes through the easing curve and scales that difference on top of the frame's value.
 * Frames that tween therefore have to be entered before progress is applied. Copies carry the key
 * data but not the links to node and timeline.
 */
#include "engine/editor/TimelineFrame.h"

#include "engine/editor/ActionTimeline.h"
#include "engine/editor/Timeline.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/Easing.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

#include <cmath>
#include <limits>
#include <new>

namespace editor::timeline
{

// A reserved name: an inner action frame carrying it plays the whole inner timeline instead of a
// named range.
const char* const kAllAnimationName = "-- ALL --";
const char* const kPlayableExtensionName = "playable_extension";

namespace frame_detail
{

// Hands a new frame to the release pool and lets null through, so each make function returns null
// when allocation fails.
template <typename T> T* deferred(T* frame)
{
  if (frame != nullptr)
  {
    frame->deferRelease();
  }
  return frame;
}

// c' = d * p + c, truncated toward zero, keeping the low 8 bits. A curve from a file can take p
// anywhere: the value saturates at the 64-bit limits (NaN gives the channel as it is) so that the
// conversion stays defined.
std::uint8_t tweenChannel(std::int32_t difference, float p, std::uint8_t channel)
{
  // From 200 with difference -100, p = 0.5 gives 150. An overshooting curve wraps: 150 with
  // difference 100 at p = 1.5 gives 300, which is stored as 44.
  const float value = static_cast<float>(difference) * p + static_cast<float>(channel);
  std::int64_t whole = channel;
  // This constant is 2 to the power 63, which a float holds exactly and which is the first value
  // too large for the 64-bit type; hence the test includes equality. The lower limit itself still
  // fits, so that test is strict.
  if (value >= 9223372036854775808.0f)
  {
    whole = std::numeric_limits<std::int64_t>::max();
  }
  else if (value < -9223372036854775808.0f)
  {
    whole = std::numeric_limits<std::int64_t>::min();
  }
  else if (!std::isnan(value))
  {
    whole = static_cast<std::int64_t>(value);
  }
  return static_cast<std::uint8_t>(whole & 0xff);
}

} // namespace frame_detail

// A frame that does not tween keeps the value set on entry. Linear and absent easing use the
// progress unchanged, so no curve is evaluated for them.
void Frame::applyProgress(float p)
{
  if (!tweened)
  {
    return;
  }
  if (easingKind != kEasingLinear && easingKind != kEasingNone)
  {
    p = easeProgress(p);
  }
  applyEased(p);
}

float Frame::easeProgress(float p) const
{
  // The custom curve reads eight numbers: a shorter list is padded with zeros rather than read past.
  if (easingKind == kEasingCustom && !easingParameters.empty() && easingParameters.size() < 8)
  {
    std::vector<float> padded = easingParameters;
    padded.resize(8, 0.0f);
    return engine::evaluateEasing(easingKind, padded.data(), p);
  }
  // Without parameters the curve receives null rather than the data pointer of an empty vector.
  return engine::evaluateEasing(easingKind, easingParameters.empty() ? nullptr : easingParameters.data(), p);
}

// The event travels through the owning timeline to its action timeline; with either link missing
// it is dropped silently.
void Frame::fireEvent()
{
  if (timeline != nullptr && timeline->readActionTimeline() != nullptr)
  {
    timeline->readActionTimeline()->fireFrameEvent(this);
  }
}

// Copies what all kinds share. The node and timeline are left alone, because the copy gets them
// when it is attached and assigned.
void Frame::copyCommonFrom(const Frame* other)
{
  index = other->index;
  tweened = other->tweened;
  easingKind = other->easingKind;
  easingParameters = other->easingParameters;
}

VisibleFrame* VisibleFrame::make()
{
  return frame_detail::deferred(new (std::nothrow) VisibleFrame());
}

// The next frame is ignored: visibility switches at the key and holds until another key is
// entered.
void VisibleFrame::enterFrame(Frame*, std::int32_t)
{
  if (node != nullptr)
  {
    node->assignVisibility(visible);
  }
}

Frame* VisibleFrame::makeCopy() const
{
  VisibleFrame* copy = make();
  if (copy != nullptr)
  {
    copy->visible = visible;
    copy->copyCommonFrom(this);
  }
  return copy;
}

TextureFrame* TextureFrame::make()
{
  return frame_detail::deferred(new (std::nothrow) TextureFrame());
}

void TextureFrame::assignNode(engine::Node* value)
{
  Frame::assignNode(value);
  // The cast is done once per assignment. For a node that is no sprite the pointer is null, and
  // entering the frame then does nothing.
  sprite = dynamic_cast<engine::Sprite*>(value);
}

void TextureFrame::enterFrame(Frame*, std::int32_t)
{
  if (sprite == nullptr)
  {
    return;
  }
  // A texture change never changes the sprite's blend function.
  const engine::BlendFactors kept = sprite->readBlend();
  // The name is tried as a cached sprite frame first and taken as a texture file only when the
  // cache has none.
  if (engine::SpriteFrame* frame = engine::SpriteFrameCache::singleton()->lookupFrameNamed(textureName))
  {
    sprite->assignFrame(frame);
  }
  else
  {
    sprite->assignTextureFile(textureName);
  }
  if (!(sprite->readBlend() == kept))
  {
    sprite->assignBlend(kept);
  }
}

Frame* TextureFrame::makeCopy() const
{
  TextureFrame* copy = make();
  if (copy != nullptr)
  {
    copy->textureName = textureName;
    copy->copyCommonFrom(this);
  }
  return copy;
}

RotationSkewFrame* RotationSkewFrame::make()
{
  return frame_detail::deferred(new (std::nothrow) RotationSkewFrame());
}

// Writes the angles at once, so the node is right even if no tween follows. The target may be any
// skew frame, since only its two angles are read.
void RotationSkewFrame::enterFrame(Frame* next, std::int32_t)
{
  if (node == nullptr)
  {
    return;
  }
  node->assignRotationSkewX(angleX);
  node->assignRotationSkewY(angleY);
  if (auto* other = dynamic_cast<SkewFrame*>(next); tweened && other != nullptr)
  {
    differenceX = other->readAngleX() - angleX;
    differenceY = other->readAngleY() - angleY;
  }
}

void RotationSkewFrame::applyEased(float p)
{
  // With no difference the angles set on entry already hold. Otherwise 10 degrees toward 40 at p =
  // 0.5 gives 30 * 0.5 + 10 = 25.
  if (node != nullptr && (differenceX != 0.0f || differenceY != 0.0f))
  {
    node->assignRotationSkewX(differenceX * p + angleX);
    node->assignRotationSkewY(differenceY * p + angleY);
  }
}

Frame* RotationSkewFrame::makeCopy() const
{
  RotationSkewFrame* copy = make();
  if (copy != nullptr)
  {
    copy->assignAngles(angleX, angleY);
    copy->copyCommonFrom(this);
  }
  return copy;
}

PositionFrame* PositionFrame::make()
{
  return frame_detail::deferred(new (std::nothrow) PositionFrame());
}

void PositionFrame::enterFrame(Frame* next, std::int32_t)
{
  if (node == nullptr)
  {
    return;
  }
  // The exact key position is written first; the difference is needed just for tweening toward
  // another position frame.
  node->assignPosition(position);
  if (auto* other = dynamic_cast<PositionFrame*>(next); tweened && other != nullptr)
  {
    const engine::Vector2F& target = other->position;
    difference = engine::Vector2F(target.x - position.x, target.y - position.y);
  }
}

void PositionFrame::applyEased(float p)
{
  if (node != nullptr && (difference.x != 0.0f || difference.y != 0.0f))
  {
    // Computed from the stored key position rather than the node's current one, so rounding errors
    // do not build up from frame to frame.
    node->assignPosition(engine::Vector2F(difference.x * p + position.x, difference.y * p + position.y));
  }
}

Frame* PositionFrame::makeCopy() const
{
  PositionFrame* copy = make();
  if (copy != nullptr)
  {
    copy->position = position;
    copy->copyCommonFrom(this);
  }
  return copy;
}

ScaleFrame* ScaleFrame::make()
{
  return frame_detail::deferred(new (std::nothrow) ScaleFrame());
}

void ScaleFrame::enterFrame(Frame* next, std::int32_t)
{
  if (node == nullptr)
  {
    return;
  }
  node->assignScaleX(scaleX);
  node->assignScaleY(scaleY);
  if (auto* other = dynamic_cast<ScaleFrame*>(next); tweened && other != nullptr)
  {
    differenceX = other->scaleX - scaleX;
    differenceY = other->scaleY - scaleY;
  }
}

// Both axes are written when either one changes: scale 1 toward 3 at p = 0.25 gives 1.5, while an
// axis without difference keeps its key value.
void ScaleFrame::applyEased(float p)
{
  if (node != nullptr && (differenceX != 0.0f || differenceY != 0.0f))
  {
    node->assignScaleX(differenceX * p + scaleX);
    node->assignScaleY(differenceY * p + scaleY);
  }
}

Frame* ScaleFrame::makeCopy() const
{
  ScaleFrame* copy = make();
  if (copy != nullptr)
  {
    copy->assignScales(scaleX, scaleY);
    copy->copyCommonFrom(this);
  }
  return copy;
}

AnchorPointFrame* AnchorPointFrame::make()
{
  return frame_detail::deferred(new (std::nothrow) AnchorPointFrame());
}

void AnchorPointFrame::enterFrame(Frame* next, std::int32_t)
{
  if (node == nullptr)
  {
    return;
  }
  if (auto* other = dynamic_cast<AnchorPointFrame*>(next); tweened && other != nullptr)
  {
    const engine::Vector2F& target = other->anchor;
    // The anchor is tweened as a straight line, each coordinate with the same progress.
    difference = engine::Vector2F(target.x - anchor.x, target.y - anchor.y);
  }
  node->assignAnchor(anchor);
}

void AnchorPointFrame::applyEased(float p)
{
  if (node != nullptr && (difference.x != 0.0f || difference.y != 0.0f))
  {
    node->assignAnchor(engine::Vector2F(difference.x * p + anchor.x, difference.y * p + anchor.y));
  }
}

Frame* AnchorPointFrame::makeCopy() const
{
  AnchorPointFrame* copy = make();
  if (copy != nullptr)
  {
    copy->anchor = anchor;
    copy->copyCommonFrom(this);
  }
  return copy;
}

InnerActionFrame* InnerActionFrame::make()
{
  return frame_detail::deferred(new (std::nothrow) InnerActionFrame());
}

// Starts or freezes another action timeline running on the same node. It picks the range by name
// or by stored limits, then shortens it to fit the outer animation.
void InnerActionFrame::enterFrame(Frame*, std::int32_t)
{
  if (node == nullptr)
  {
    return;
  }
  // The inner timeline is found by the convention that its action tag equals the node's own tag.
  // Without such an action the frame has no effect.
  auto* inner = dynamic_cast<ActionTimeline*>(node->findActionByTag(node->readTag()));
  if (inner == nullptr)
  {
    return;
  }
  if (kind == HoldFrame)
  {
    inner->freezeAtFrame(holdFrame);
    return;
  }
  if (kind != LoopRange && kind != OnceRange)
  {
    return;
  }
  std::int32_t start = rangeStart;
  std::int32_t end = rangeEnd;
  // A name that the inner timeline does not know leaves the stored limits in force.
  if (entersByName)
  {
    if (animationName == kAllAnimationName)
    {
      start = 0;
      end = inner->readDuration();
    }
    else if (inner->hasAnimationRange(animationName))
    {
      const AnimationRange range = inner->readAnimationRange(animationName);
      start = range.firstFrame;
      end = range.lastFrame;
    }
  }
  // The inner range never outlasts what is left of the outer animation. Wrapping arithmetic keeps
  // the signed 32-bit result without overflowing on extreme file values.
  if (timeline != nullptr && timeline->readActionTimeline() != nullptr)
  {
    const std::uint32_t outerDuration =
        static_cast<std::uint32_t>(timeline->readActionTimeline()->readDuration());
    // The frames left after this key, counted from the inner start. With start 30, outer duration
    // 100 and this key at 70, the limit is 30 + 30 = 60, so an inner end of 90 is cut to 60.
    const auto limit = static_cast<std::int32_t>(static_cast<std::uint32_t>(start) + (outerDuration - index));
    if (limit < end)
    {
      end = limit;
    }
  }
  inner->playRange(start, end, kind == LoopRange);
}

Frame* InnerActionFrame::makeCopy() const
{
  InnerActionFrame* copy = make();
  if (copy != nullptr)
  {
    copy->kind = kind;
    copy->holdFrame = holdFrame;
    // The setter matching the way of entry is used, so the copy selects its range in the same
    // manner.
    if (entersByName)
    {
      copy->assignAnimationName(animationName);
    }
    else
    {
      copy->assignRange(rangeStart, rangeEnd);
    }
    copy->copyCommonFrom(this);
  }
  return copy;
}

ColorFrame* ColorFrame::make()
{
  return frame_detail::deferred(new (std::nothrow) ColorFrame());
}

void ColorFrame::enterFrame(Frame* next, std::int32_t)
{
  if (node == nullptr)
  {
    return;
  }
  node->assignColour(colour);
  if (auto* other = dynamic_cast<ColorFrame*>(next); tweened && other != nullptr)
  {
    const engine::ByteRGB& target = other->colour;
    // The differences are signed and wider than a byte, since a channel may fall: from 200 to 50
    // it is -150.
    differenceR = static_cast<std::int32_t>(target.r) - colour.r;
    differenceG = static_cast<std::int32_t>(target.g) - colour.g;
    differenceB = static_cast<std::int32_t>(target.b) - colour.b;
  }
}

void ColorFrame::applyEased(float p)
{
  if (node == nullptr || (differenceR == 0 && differenceG == 0 && differenceB == 0))
  {
    return;
  }
  // Each channel is tweened on its own from the key colour, so red 200 with difference -150 at p =
  // 0.5 becomes 125.
  node->assignColour(engine::ByteRGB(frame_detail::tweenChannel(differenceR, p, colour.r),
                                     frame_detail::tweenChannel(differenceG, p, colour.g),
                                     frame_detail::tweenChannel(differenceB, p, colour.b)));
}

Frame* ColorFrame::makeCopy() const
{
  ColorFrame* copy = make();
  if (copy != nullptr)
  {
    copy->colour = colour;
    copy->copyCommonFrom(this);
  }
  return copy;
}

AlphaFrame* AlphaFrame::make()
{
  return frame_detail::deferred(new (std::nothrow) AlphaFrame());
}

void AlphaFrame::enterFrame(Frame* next, std::int32_t)
{
  if (node == nullptr)
  {
    return;
  }
  node->assignOpacity(alpha);
  if (auto* other = dynamic_cast<AlphaFrame*>(next); tweened && other != nullptr)
  {
    difference = static_cast<std::int32_t>(other->alpha) - alpha;
  }
}

// Unlike the colour tween this writes even when the difference is zero, which sets the key opacity
// again.
void AlphaFrame::applyEased(float p)
{
  if (node != nullptr)
  {
    node->assignOpacity(frame_detail::tweenChannel(difference, p, alpha));
  }
}

Frame* AlphaFrame::makeCopy() const
{
  AlphaFrame* copy = make();
  if (copy != nullptr)
  {
    copy->alpha = alpha;
    copy->copyCommonFrom(this);
  }
  return copy;
}

EventFrame* EventFrame::make()
{
  return frame_detail::deferred(new (std::nothrow) EventFrame());
}

// The action timeline is looked up at this moment and cached, so the frame must be attached and
// its timeline linked before the node is assigned. Otherwise the pointer is null and the event
// stays silent.
void EventFrame::assignNode(engine::Node* value)
{
  Frame::assignNode(value);
  actionTimeline = timeline != nullptr ? timeline->readActionTimeline() : nullptr;
}

void EventFrame::enterFrame(Frame*, std::int32_t currentFrame)
{
  if (node == nullptr || actionTimeline == nullptr)
  {
    return;
  }
  const auto signedIndex = static_cast<std::int32_t>(index);
  // Events outside the range being played are suppressed; both ends of the range count as inside.
  if (signedIndex < actionTimeline->readStartFrame() || signedIndex > actionTimeline->readEndFrame())
  {
    return;
  }
  // A seek to a point before the first key still enters that key. An event at 30 entered with
  // current frame 12 must not fire yet, while one passed during playback receives its own index
  // and does.
  if (signedIndex <= currentFrame)
  {
    fireEvent();
  }
}

Frame* EventFrame::makeCopy() const
{
  EventFrame* copy = make();
  if (copy != nullptr)
  {
    copy->eventName = eventName;
    copy->copyCommonFrom(this);
  }
  return copy;
}

ZOrderFrame* ZOrderFrame::make()
{
  return frame_detail::deferred(new (std::nothrow) ZOrderFrame());
}

// Depth is a whole step rather than a tween: it changes when the key is entered.
void ZOrderFrame::enterFrame(Frame*, std::int32_t)
{
  if (node != nullptr)
  {
    node->assignLocalDepth(depth);
  }
}

Frame* ZOrderFrame::makeCopy() const
{
  ZOrderFrame* copy = make();
  if (copy != nullptr)
  {
    copy->depth = depth;
    copy->copyCommonFrom(this);
  }
  return copy;
}

BlendFuncFrame* BlendFuncFrame::make()
{
  return frame_detail::deferred(new (std::nothrow) BlendFuncFrame());
}

void BlendFuncFrame::enterFrame(Frame*, std::int32_t)
{
  // A sideways cast: nodes that do not offer blending give null and are skipped, and so does a
  // missing node.
  if (auto* target = dynamic_cast<engine::BlendProtocol*>(node))
  {
    target->assignBlend(blend);
  }
}

Frame* BlendFuncFrame::makeCopy() const
{
  BlendFuncFrame* copy = make();
  if (copy != nullptr)
  {
    copy->blend = blend;
    copy->copyCommonFrom(this);
  }
  return copy;
}

} // namespace editor::timeline

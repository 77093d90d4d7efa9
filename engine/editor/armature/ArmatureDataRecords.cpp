/*
 * Copies poses, displays and key frames, and computes the difference between two poses that a
 * tween runs over. Copies go through virtual copyFrom methods that take the base type: each copies
 * the shared part first, then uses dynamic_cast to find out whether the source also has the
 * derived fields. Colour channels stay 32-bit while poses are combined and are narrowed to bytes
 * only in readColor.
 */
#include "engine/editor/armature/ArmatureDataRecords.h"

#include <algorithm>
#include <limits>
#include <numbers>

namespace editor
{

namespace
{

constexpr float recordTwoPi = 6.2831855f;

// Differences of skews larger than half a turn go the short way round.
float wrapSkewDifference(float value)
{
  // At most one turn is added or removed: 4.0 becomes about -2.283. The result lies within half a
  // turn only if the difference was within three half turns.
  if (static_cast<double>(value) > std::numbers::pi)
    value -= recordTwoPi;
  if (static_cast<double>(value) < -std::numbers::pi)
    value += recordTwoPi;
  return value;
}

// Channels read from files may hold any 32-bit value: the difference is taken wide and held in range.
std::int32_t channelDifference(std::int32_t to, std::int32_t from)
{
  // With to at 2147483647 and from at -1, the wide difference is 2147483648, which is held at
  // 2147483647.
  const std::int64_t wide = static_cast<std::int64_t>(to) - static_cast<std::int64_t>(from);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(wide, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

std::uint8_t narrowChannel(std::int32_t channel)
{
  // Keeps the low eight bits: 256 becomes 0 and -1 becomes 255.
  return static_cast<std::uint8_t>(channel);
}

} // namespace

void BaseData::copyFrom(const BaseData& other)
{
  x = other.x;
  y = other.y;
  zOrder = other.zOrder;
  scaleX = other.scaleX;
  scaleY = other.scaleY;
  skewX = other.skewX;
  skewY = other.skewY;
  tweenTurns = other.tweenTurns;
  hasColor = other.hasColor;
  a = other.a;
  r = other.r;
  g = other.g;
  b = other.b;
}

void BaseData::storeDifference(const BaseData& from, const BaseData& to, bool limitSkew)
{
  // zOrder and tweenTurns are left as they were in this record.
  x = to.x - from.x;
  y = to.y - from.y;
  skewX = to.skewX - from.skewX;
  skewY = to.skewY - from.skewY;
  scaleX = to.scaleX - from.scaleX;
  scaleY = to.scaleY - from.scaleY;
  // The record's own flag counts too, so one reused for many differences goes on reporting colour
  // once it had it.
  if (hasColor || from.hasColor || to.hasColor)
  {
    a = channelDifference(to.a, from.a);
    r = channelDifference(to.r, from.r);
    g = channelDifference(to.g, from.g);
    b = channelDifference(to.b, from.b);
    hasColor = true;
  }
  else
  {
    a = r = g = b = 0;
    hasColor = false;
  }
  if (limitSkew)
  {
    skewX = wrapSkewDifference(skewX);
    skewY = wrapSkewDifference(skewY);
  }
  // Whole turns are added after the wrap, which would otherwise take them out again. One turn adds
  // about 6.283 to skewX and subtracts it from skewY.
  if (to.tweenTurns != 0.0f)
  {
    const double turn = static_cast<double>(to.tweenTurns) * 2.0 * std::numbers::pi;
    skewX = static_cast<float>(skewX + turn);
    skewY = static_cast<float>(skewY - turn);
  }
}

void BaseData::assignColor(const engine::ByteRGBA& colour)
{
  r = colour.r;
  g = colour.g;
  b = colour.b;
  a = colour.a;
}

engine::ByteRGBA BaseData::readColor() const
{
  return engine::ByteRGBA(narrowChannel(r), narrowChannel(g), narrowChannel(b), narrowChannel(a));
}

void DisplayData::copyFrom(const DisplayData& other)
{
  displayName = other.displayName;
  displayType = other.displayType;
}

void SpriteDisplayData::copyFrom(const DisplayData& other)
{
  DisplayData::copyFrom(other);
  // A source of another display kind leaves the skin transform unchanged.
  if (const auto* sprite = dynamic_cast<const SpriteDisplayData*>(&other))
    skinTransform.copyFrom(sprite->skinTransform);
}

void FrameData::copyFrom(const BaseData& other)
{
  BaseData::copyFrom(other);
  const auto* frame = dynamic_cast<const FrameData*>(&other);
  // Copying from itself must stop here: assignEasingParams frees the old array before it reads the
  // values.
  if (frame == nullptr || frame == this)
    return;
  displayIndex = frame->displayIndex;
  duration = frame->duration;
  easing = frame->easing;
  assignEasingParams(frame->easingParams.get(), frame->easingParamCount);
  blend = frame->blend;
  isTween = frame->isTween;
}

void FrameData::assignEasingParams(const float* values, std::int32_t count)
{
  // The old array goes first, so values must not point into it.
  easingParams.reset();
  easingParamCount = 0;
  if (values == nullptr || count <= 0)
    return;
  easingParams = std::make_unique<float[]>(static_cast<std::size_t>(count));
  std::copy(values, values + count, easingParams.get());
  easingParamCount = count;
}

} // namespace editor

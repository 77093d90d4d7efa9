/*
 * Holds the number conversions, path trimming and key-frame passes that file readers apply to
 * values as stored. The two frame passes change a bone movement in place and expect its frames in
 * time order, already complete.
 */
#include "engine/editor/armature/ArmatureFormSupport.h"

#include "engine/editor/armature/ArmatureDataRecords.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace editor::armatureforms
{

std::int32_t saturatingInt(double value)
{
  // NaN fails both range tests below and would reach the cast, which is undefined for it.
  if (std::isnan(value))
    return 0;
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::int32_t intOfText(const char* text)
{
  if (text == nullptr)
    return 0;
  // strtoll itself stops at the 64-bit limits, and rounding to double only touches values far
  // outside 32 bits, so "3000000000" gives 2147483647.
  const long long value = std::strtoll(text, nullptr, 10);
  return saturatingInt(static_cast<double>(value));
}

namespace
{

constexpr double kPi = 3.14159265358979323846;

float unwrappedToward(float earlier, float later)
{
  const double difference = static_cast<double>(later) - static_cast<double>(earlier);
  if (difference < -kPi || difference > kPi)
  {
    // Earlier 3.0 and later -3.0 differ by -6, so the earlier skew moves to about -3.283, leaving
    // 0.283 to tween.
    const double turn = difference < 0 ? -2.0 * kPi : 2.0 * kPi;
    return static_cast<float>(static_cast<double>(earlier) + turn);
  }
  return earlier;
}

} // namespace

void unwrapSkews(MovementBoneData& boneMovement)
{
  const std::size_t count = boneMovement.frames.size();
  // Going backwards compares each frame with a neighbour that is already adjusted, so a shift
  // carries on to the frames before it. With no frames or one, the loop body is not entered.
  for (std::size_t j = count; j-- > 1;)
  {
    FrameData* later = boneMovement.frames[j];
    FrameData* earlier = boneMovement.frames[j - 1];
    earlier->skewX = unwrappedToward(earlier->skewX, later->skewX);
    earlier->skewY = unwrappedToward(earlier->skewY, later->skewY);
  }
}

void appendClosingFrame(MovementBoneData& boneMovement)
{
  if (boneMovement.frames.empty())
    return;
  FrameData* last = boneMovement.frames[boneMovement.frames.size() - 1];
  auto* closing = new FrameData();
  // copyFrom leaves out the event, movement and sound names, so the closing frame does not repeat
  // the last frame's event.
  closing->copyFrom(*last);
  closing->frameIndex = saturatingInt(boneMovement.duration);
  boneMovement.addFrame(closing);
  // Gives up the creating reference; the frame list keeps the frame alive.
  closing->dropReference();
}

std::string withoutExtension(const std::string& path)
{
  const std::size_t dot = path.find_last_of('.');
  return dot == std::string::npos ? path : path.substr(0, dot);
}

} // namespace editor::armatureforms

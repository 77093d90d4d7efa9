/*
 * Keeps the clock of a playing phase: advance turns seconds into frames, derives currentPercent
 * from the phase length in nextFrameIndex and hands over to onProgress, where a subclass reacts.
 * startPlayback must come first, as a new process is both paused and complete and advance ignores
 * it.
 */
#include "engine/editor/armature/ProcessBase.h"

#include <cmath>
#include <limits>

namespace editor
{

std::int32_t ProcessBase::truncateToFrames(float value)
{
  if (std::isnan(value))
    return 0;
  const double wide = static_cast<double>(value);
  if (wide <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  // Compared as double, which holds 2147483647 exactly; a float would round it up to 2147483648.
  if (wide >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

void ProcessBase::startPlayback(std::int32_t transitionFrames, std::int32_t tweenFrames, std::int32_t loop,
                                std::int32_t easing)
{
  (void)tweenFrames;
  (void)loop;
  paused = false;
  complete = false;
  playing = true;
  currentFrame = 0.0f;
  nextFrameIndex = transitionFrames;
  tweenEasing = easing;
}

void ProcessBase::pausePlayback()
{
  paused = true;
  playing = false;
}

void ProcessBase::resumePlayback()
{
  paused = false;
  playing = true;
}

void ProcessBase::stopPlayback()
{
  complete = true;
  playing = false;
}

void ProcessBase::advance(float dt)
{
  if (complete || paused)
    return;
  if (dt > 1.0f || rawDuration < 1)
    return;
  // A phase without length is over at once, which also avoids dividing by zero.
  if (nextFrameIndex <= 0)
  {
    currentPercent = 1.0f;
    currentFrame = 0.0f;
  }
  else
  {
    currentFrame += processScale * (dt / frameInterval);
    // Taken before the wrap, so it can pass 1: frame 9 of 10 plus 2 gives 1.1, and currentFrame
    // becomes 1.
    currentPercent = currentFrame / static_cast<float>(nextFrameIndex);
    currentFrame = std::fmod(currentFrame, static_cast<float>(nextFrameIndex));
  }
  onProgress();
}

std::int32_t ProcessBase::readCurrentFrameIndex()
{
  // With a rawDuration of 11, half way is frame 5.
  currentFrameIndex = truncateToFrames(currentPercent * (static_cast<float>(rawDuration) - 1.0f));
  return currentFrameIndex;
}

void ProcessBase::jumpToFrame(std::int32_t frameIndex)
{
  if (loopKind == playOnce)
    loopKind = finishing;
  else if (loopKind == enterLoop)
    loopKind = loopFront;
  currentFrameIndex = frameIndex;
  nextFrameIndex = tweenDuration;
}

} // namespace editor

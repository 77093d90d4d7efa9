/*
 * Plays one bone's key frames by writing the pose between two of them into tweenData, the record
 * it gets from the bone. playBoneMovement sets up the phases and the first pair of frames; advance
 * in the base class then drives onProgress, which moves from phase to phase. advanceFrameData
 * finds the frames around the current position and returns the eased fraction, and tweenRecordTo
 * applies it as fromRecord plus fraction times betweenRecord. prepareWithBone has to run before
 * anything is played, because it makes those two records and fetches tweenData.
 */
#include "engine/editor/armature/Tween.h"

#include "engine/editor/armature/Armature.h"
#include "engine/editor/armature/ArmatureAnimation.h"
#include "engine/editor/armature/ArmatureDataRecords.h"
#include "engine/editor/armature/Bone.h"
#include "engine/editor/armature/BoneTransformMath.h"
#include "engine/editor/armature/DisplayManager.h"
#include "engine/scene/Easing.h"

#include <cmath>
#include <numbers>

namespace editor
{

namespace
{

// The parameters a curve may read: the custom curve reads eight, the elastic ones the first.
// Fewer than the curve reads are not handed over, so the curve uses its defaults instead of
// reading past the array.
const float* easingParamsFor(std::int32_t curve, const FrameData& frame)
{
  const std::int32_t needed = curve == -1 ? 8 : 1;
  return frame.easingParamCount >= needed ? frame.easingParams.get() : nullptr;
}

} // namespace

Tween::~Tween()
{
  if (fromRecord != nullptr)
    fromRecord->dropReference();
  if (betweenRecord != nullptr)
    betweenRecord->dropReference();
}

bool Tween::prepareWithBone(Bone* owner)
{
  // Preparing again replaces the records, so earlier ones are dropped first. tweenData comes from
  // the bone and is not dropped here.
  if (fromRecord != nullptr)
    fromRecord->dropReference();
  if (betweenRecord != nullptr)
    betweenRecord->dropReference();
  fromRecord = new FrameData();
  betweenRecord = new FrameData();
  bone = owner;
  tweenData = bone->readTweenData();
  tweenData->displayIndex = -1;
  animation = bone->readArmature() != nullptr ? bone->readArmature()->readAnimation() : nullptr;
  return true;
}

void Tween::resetSpan()
{
  // An empty span at 0 holds no position, so the next advanceFrameData call searches again from
  // the first key frame.
  totalDuration = 0;
  betweenDuration = 0;
  fromIndex = 0;
  toIndex = 0;
}

void Tween::playBoneMovement(MovementBoneData* boneMovement, std::int32_t transitionFrames,
                             std::int32_t tweenFrames, std::int32_t loop, std::int32_t easing)
{
  startPlayback(transitionFrames, tweenFrames, loop, easing);
  loopKind = loop != 0 ? enterLoop : playOnce;
  resetSpan();

  // Compared before the assignment below, which would make the two equal.
  const bool changed = boneMovement != movementBoneData;
  assignMovementBoneData(boneMovement);

  rawDuration = truncateToFrames(boneMovement->duration);
  // The movement must have at least one frame, as the first is read without a check.
  FrameData* first = boneMovement->frameAt(0);
  // With the same display index on both sides, assignBetween blends from the current pose to the
  // first frame instead of treating the bone as appearing or vanishing.
  tweenData->displayIndex = first->displayIndex;

  Armature* armature = bone->readArmature();
  if (armature != nullptr && armature->readArmatureData() != nullptr &&
      armature->readArmatureData()->dataVersion >= BoneTransformMath::kRestPoseVersion)
  {
    // Makes the current pose relative to the rest pose. The subtraction centres scales on 0, so 1
    // is added back: a scale equal to its rest scale gives 0, then 1.
    BoneTransformMath::subtractRecord(*tweenData, *bone->readBoneData());
    tweenData->scaleX += 1.0f;
    tweenData->scaleY += 1.0f;
  }

  if (rawDuration == 0)
  {
    loopKind = singleFrame;
    if (transitionFrames == 0)
      assignBetween(first, first);
    else
      assignBetween(tweenData, first);
    // Clears a kNoTweenEasing left by an earlier movement, which would keep onProgress from
    // writing the pose.
    frameTweenEasing = 0;
  }
  else if (boneMovement->frames.size() > 1)
  {
    tweenDuration = truncateToFrames(static_cast<float>(tweenFrames) * boneMovement->scale);
    if (loop != 0 && boneMovement->delay != 0.0f)
    {
      // A delayed loop starts part way in: a delay of 0.25 blends towards the pose at 0.75, where
      // enterLoop later picks up. betweenRecord serves as scratch space for that pose.
      FrameData* start = tweenRecordTo(advanceFrameData(1.0f - boneMovement->delay), betweenRecord);
      assignBetween(tweenData, start);
    }
    else if (!changed || transitionFrames == 0)
    {
      assignBetween(first, first);
    }
    else
    {
      assignBetween(tweenData, first);
    }
  }
  // Writes the starting pose at once, without waiting for the first advance.
  tweenRecordTo(0.0f);
}

void Tween::jumpAndPlay(std::int32_t frameIndex)
{
  jumpToFrame(frameIndex);
  resetSpan();
  playing = true;
  paused = false;
  complete = false;
  // A movement of one frame has nowhere to go: it stays at its start.
  const std::int64_t span = static_cast<std::int64_t>(rawDuration) - 1;
  // The reverse of readCurrentFrameIndex: frame 5 with a rawDuration of 11 gives 0.5, and with a
  // tweenDuration of 40 currentFrame becomes 20.
  currentPercent = span > 0 ? static_cast<float>(currentFrameIndex) / static_cast<float>(span) : 0.0f;
  currentFrame = static_cast<float>(nextFrameIndex) * currentPercent;
}

void Tween::jumpAndPause(std::int32_t frameIndex)
{
  jumpAndPlay(frameIndex);
  // Has to follow jumpAndPlay, which clears the paused flag.
  pausePlayback();
}

void Tween::onProgress()
{
  float eased = 0.0f;
  bool finished = false;
  // The current phase has run out; each case either ends playback or sets up the next phase.
  if (currentPercent >= 1.0f)
  {
    switch (loopKind)
    {
    case singleFrame:
      currentPercent = 1.0f;
      complete = true;
      playing = false;
      eased = 1.0f;
      finished = true;
      break;
    case playOnce:
      loopKind = finishing;
      // Carries the overshoot into the main phase: 1.2 of a 10-frame transition is 2 frames over,
      // which is 0.05 of a 40-frame phase.
      if (tweenDuration >= 1)
        currentPercent =
            (currentPercent - 1.0f) * static_cast<float>(nextFrameIndex) / static_cast<float>(tweenDuration);
      // With no main phase, or an overshoot beyond its end, playback finishes now on the last
      // position.
      if (tweenDuration < 1 || currentPercent >= 1.0f)
      {
        currentPercent = 1.0f;
        complete = true;
        playing = false;
        eased = advanceFrameData(1.0f);
        finished = true;
      }
      else
      {
        nextFrameIndex = tweenDuration;
        currentFrame = currentPercent * static_cast<float>(tweenDuration);
        resetSpan();
      }
      break;
    case finishing:
      currentPercent = 1.0f;
      complete = true;
      playing = false;
      eased = advanceFrameData(1.0f);
      finished = true;
      break;
    case enterLoop:
      loopKind = loopFront;
      // At least 1, so the division below stays defined.
      nextFrameIndex = tweenDuration > 1 ? tweenDuration : 1;
      if (movementBoneData != nullptr && movementBoneData->delay != 0.0f)
      {
        // With a delay of 0.25 and 40 frames the loop enters at frame 30, matching the pose the
        // transition led to.
        currentFrame = (1.0f - movementBoneData->delay) * static_cast<float>(nextFrameIndex);
        currentPercent = currentFrame / static_cast<float>(nextFrameIndex);
      }
      else
      {
        currentPercent = 0.0f;
        currentFrame = 0.0f;
      }
      resetSpan();
      break;
    default:
      if (nextFrameIndex > 0)
        currentFrame = std::fmod(currentFrame, static_cast<float>(nextFrameIndex));
      break;
    }
  }
  if (!finished)
  {
    // Negative kinds are transition phases. The switch above may have just moved on to a main
    // phase, which then takes the other branch.
    if (currentPercent < 1.0f && loopKind < 0)
    {
      // The transition always eases in by a quarter sine.
      currentPercent =
          static_cast<float>(std::sin(static_cast<double>(currentPercent) * std::numbers::pi / 2.0));
      eased = currentPercent;
    }
    else
    {
      eased = loopKind < 0 ? currentPercent : advanceFrameData(currentPercent);
    }
  }
  // Under kNoTweenEasing the pose stays as last written instead of moving between frames.
  if (frameTweenEasing != kNoTweenEasing)
    tweenRecordTo(eased);
}

float Tween::advanceFrameData(float percent)
{
  if (movementBoneData == nullptr || movementBoneData->frames.empty())
    return currentPercent;
  if (percent > 1.0f && movementBoneData->delay != 0.0f)
    percent = std::fmod(percent, 1.0f);

  const float played = (static_cast<float>(rawDuration) - 1.0f) * percent;
  // The pair is kept while the position lies from the span's start up to, but not including, its
  // end; the search below runs once it leaves.
  if (played < static_cast<float>(totalDuration) ||
      played >= static_cast<float>(static_cast<std::int64_t>(totalDuration) + betweenDuration))
  {
    const engine::RefVector<FrameData>& frames = movementBoneData->frames;
    const std::int32_t count = static_cast<std::int32_t>(frames.size());
    FrameData* firstFrame = frames[0];
    FrameData* lastFrame = frames[static_cast<std::size_t>(count - 1)];
    if (played < static_cast<float>(firstFrame->frameIndex))
    {
      assignBetween(firstFrame, firstFrame);
      return currentPercent;
    }
    if (played >= static_cast<float>(lastFrame->frameIndex))
    {
      // The first arrival at the last frame goes through the walk, so that its event is still
      // queued. Later calls just hold that frame.
      if (passedLastFrame)
      {
        assignBetween(lastFrame, lastFrame);
        return currentPercent;
      }
      passedLastFrame = true;
    }
    else
    {
      passedLastFrame = false;
    }

    FrameData* from = nullptr;
    FrameData* to = nullptr;
    // Sorted frames end the walk within one round; the bound keeps unsorted ones from spinning.
    for (std::int32_t step = 0; step <= count; ++step)
    {
      // The walk resumes from the previous span's end. From a reset span with key frames at 0, 4
      // and 10 and a position of 5, it passes 0 to 4 and stops at 4 to 10: totalDuration 4,
      // betweenDuration 6, fraction 1/6.
      fromIndex = toIndex < count ? toIndex : 0;
      from = frames[static_cast<std::size_t>(fromIndex)];
      totalDuration = from->frameIndex;
      toIndex = fromIndex + 1;
      if (toIndex >= count)
        toIndex = 0;
      to = frames[static_cast<std::size_t>(toIndex)];
      // Runs for every frame walked over, so a long step does not lose the events of frames it
      // skips.
      if (!from->eventName.empty() && animation != nullptr && !animation->isIgnoringFrameEvents())
        animation->queueFrameEvent(bone, from->eventName, from->frameIndex, truncateToFrames(played));
      // The last frame's successor wraps to the first, so the range test below cannot recognise it
      // and it is matched by index.
      if (played == static_cast<float>(from->frameIndex) || (passedLastFrame && fromIndex == count - 1))
        break;
      if (!(played < static_cast<float>(from->frameIndex) || played >= static_cast<float>(to->frameIndex)))
        break;
    }
    // Wide arithmetic: frame indexes from data may lie anywhere in the 32-bit range.
    betweenDuration = truncateToFrames(static_cast<float>(static_cast<std::int64_t>(to->frameIndex) -
                                                          static_cast<std::int64_t>(from->frameIndex)));
    frameTweenEasing = from->easing;
    assignBetween(from, to, false);
  }

  const float fraction = betweenDuration == 0 ? 0.0f
                                              : (played - static_cast<float>(totalDuration)) /
                                                    static_cast<float>(betweenDuration);
  // The frame's own easing wins; 0 falls back to the one given when playback started.
  const std::int32_t curve = frameTweenEasing != 0 ? frameTweenEasing : tweenEasing;
  if (curve == 0 || curve == kNoTweenEasing || passedLastFrame)
    return fraction;
  return engine::evaluateEasing(curve, easingParamsFor(curve, *fromRecord), fraction);
}

void Tween::assignBetween(FrameData* from, FrameData* to, bool limit)
{
  // A bone that is about to appear takes the target's pose with no difference, so it does not
  // slide in from its hidden pose.
  if (from->displayIndex < 0 && to->displayIndex >= 0)
  {
    fromRecord->copyFrom(*to);
    betweenRecord->storeDifference(*to, *to, limit);
  }
  else if (to->displayIndex < 0 && from->displayIndex >= 0)
  {
    // A bone about to vanish holds its last shown pose.
    fromRecord->copyFrom(*from);
    betweenRecord->storeDifference(*to, *to, limit);
  }
  else
  {
    fromRecord->copyFrom(*from);
    betweenRecord->storeDifference(*from, *to, limit);
  }
  if (!from->isTween)
  {
    tweenData->copyFrom(*from);
    // The copy brought in false. Left so, a later transition starting from tweenData would be held
    // at its start by tweenRecordTo.
    tweenData->isTween = true;
  }
  arriveAtKeyFrame(from);
}

FrameData* Tween::tweenRecordTo(float percent, FrameData* target)
{
  if (target == nullptr)
    target = tweenData;
  // A frame that does not tween holds its pose until the next key frame.
  if (!fromRecord->isTween)
    percent = 0.0f;
  // From 10 with a difference of 20, a percent of 0.25 gives 15. Each field is read before it is
  // written, so target may be betweenRecord itself.
  target->x = fromRecord->x + percent * betweenRecord->x;
  target->y = fromRecord->y + percent * betweenRecord->y;
  target->scaleX = fromRecord->scaleX + percent * betweenRecord->scaleX;
  target->scaleY = fromRecord->scaleY + percent * betweenRecord->scaleY;
  target->skewX = fromRecord->skewX + percent * betweenRecord->skewX;
  target->skewY = fromRecord->skewY + percent * betweenRecord->skewY;
  bone->assignTransformDirty(true);
  if (betweenRecord->hasColor)
    tweenColourTo(percent, target);
  return target;
}

void Tween::tweenColourTo(float percent, FrameData* target)
{
  // Channels are cut to whole numbers: 255 with a difference of -55 at 0.5 is 227.5, stored as
  // 227.
  target->a =
      truncateToFrames(static_cast<float>(fromRecord->a) + percent * static_cast<float>(betweenRecord->a));
  target->r =
      truncateToFrames(static_cast<float>(fromRecord->r) + percent * static_cast<float>(betweenRecord->r));
  target->g =
      truncateToFrames(static_cast<float>(fromRecord->g) + percent * static_cast<float>(betweenRecord->g));
  target->b =
      truncateToFrames(static_cast<float>(fromRecord->b) + percent * static_cast<float>(betweenRecord->b));
  bone->refreshColourState();
}

void Tween::arriveAtKeyFrame(FrameData* frame)
{
  if (frame == nullptr)
    return;
  DisplayManager* displays = bone->readDisplayManager();
  // A display chosen by force outranks the key frame's.
  if (!displays->isForceChangeDisplay())
    displays->showDisplayAt(frame->displayIndex, false);
  tweenData->zOrder = frame->zOrder;
  bone->refreshDepth();
  bone->assignBlend(frame->blend);
  // Read after the display change, so the movement starts on the nested armature this frame has
  // just shown.
  Armature* child = bone->readChildArmature();
  if (child != nullptr && !frame->movementName.empty())
    child->readAnimation()->playMovement(frame->movementName, -1, -1);
}

} // namespace editor

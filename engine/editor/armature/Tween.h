// The interpolator of one bone: finds the pair of key frames around the played frame, eases the
// fraction between them and writes position, skews, scales and colour into the bone's tween data;
// on reaching a key frame it switches the bone's display, depth and blend and queues the frame's
// event.
#pragma once

#include "engine/editor/armature/ProcessBase.h"

#include <cstdint>

namespace editor
{

class ArmatureAnimation;
class Bone;
class FrameData;
class MovementBoneData;

class Tween : public ProcessBase
{
public:
  // A span whose start frame has this curve is not interpolated.
  static constexpr std::int32_t kNoTweenEasing = 10000;

  Tween() = default;
  ~Tween() override;

  void onProgress() override;

  virtual bool prepareWithBone(Bone* owner);
  virtual void playBoneMovement(MovementBoneData* boneMovement, std::int32_t transitionFrames,
                                std::int32_t tweenFrames, std::int32_t loop, std::int32_t easing);
  virtual void jumpAndPlay(std::int32_t frameIndex);
  virtual void jumpAndPause(std::int32_t frameIndex);
  virtual void assignMovementBoneData(MovementBoneData* data) { movementBoneData = data; }
  virtual MovementBoneData* readMovementBoneData() const { return movementBoneData; }
  // The eased fraction of the played frame within its span, finding a new span when the frame left
  // the current one.
  virtual float advanceFrameData(float percent);
  virtual void assignBetween(FrameData* from, FrameData* to, bool limit = true);
  virtual FrameData* tweenRecordTo(float percent, FrameData* target = nullptr);
  virtual void tweenColourTo(float percent, FrameData* target);
  virtual void arriveAtKeyFrame(FrameData* frame);

  void assignAnimation(ArmatureAnimation* player) { animation = player; }

private:
  void resetSpan();

  MovementBoneData* movementBoneData = nullptr;
  FrameData* tweenData = nullptr;
  FrameData* fromRecord = nullptr;
  FrameData* betweenRecord = nullptr;
  Bone* bone = nullptr;
  std::int32_t frameTweenEasing = 0;
  std::int32_t betweenDuration = 0;
  std::int32_t totalDuration = 0;
  std::int32_t fromIndex = 0;
  std::int32_t toIndex = 0;
  ArmatureAnimation* animation = nullptr;
  bool passedLastFrame = false;
};

} // namespace editor

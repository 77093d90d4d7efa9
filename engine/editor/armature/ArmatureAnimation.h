// The player of one armature: plays a movement of the armature's animation data by name, by index
// or as a list, drives the tween of every bone that takes part, and hands the frame and movement
// events raised during a step to the listeners after the step.
#pragma once

#include "engine/editor/armature/ProcessBase.h"
#include "engine/scene/RefVector.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace editor
{

class AnimationData;
class Armature;
class Bone;
class MovementData;
class Tween;

enum MovementEventKind : std::int32_t
{
  movementStart = 0,
  movementComplete = 1,
  movementLoopComplete = 2,
};

class ArmatureAnimation : public ProcessBase
{
public:
  using MovementListener = std::function<void(Armature*, MovementEventKind, const std::string& movementId)>;
  using FrameListener = std::function<void(Bone*, const std::string& eventName, std::int32_t originFrameIndex,
                                           std::int32_t currentFrameIndex)>;

  ArmatureAnimation() = default;
  ~ArmatureAnimation() override;

  void pausePlayback() override;
  void resumePlayback() override;
  void stopPlayback() override;
  void advance(float dt) override;
  void onProgress() override;

  // Drives the armature's bones from now on; null lets go of the armature and of every tween.
  virtual bool prepareWithArmature(Armature* owner);
  Armature* readArmature() const { return armature; }
  // Stops driving the tween of a bone that leaves the armature.
  void releaseTween(Tween* tween);
  virtual void assignSpeedScale(float value);
  virtual float readSpeedScale() const { return speedScale; }
  // The clock is fixed at 60 frames a second; kept for callers that set it.
  virtual void assignFrameInterval(float value) { (void)value; }
  // A transition of -1 and a negative loop take the movement's own values.
  virtual void playMovement(const std::string& name, std::int32_t transitionFrames = -1,
                            std::int32_t loop = -1);
  virtual void playMovementAt(std::int32_t index, std::int32_t transitionFrames = -1, std::int32_t loop = -1);
  // Plays the entries one after each completion, each once; the list repeats when loopList is set.
  virtual void playMovementNames(const std::vector<std::string>& names, std::int32_t transitionFrames = -1,
                                 bool loopList = true);
  virtual void playMovementIndexes(const std::vector<std::int32_t>& indexes,
                                   std::int32_t transitionFrames = -1, bool loopList = true);
  // Moves to the frame of the current movement without raising the frame events passed.
  virtual void jumpAndPlay(std::int32_t frameIndex);
  virtual void jumpAndPause(std::int32_t frameIndex);
  virtual void assignAnimationData(AnimationData* data);
  virtual AnimationData* readAnimationData() const { return animationData; }
  virtual engine::Ref* readUserObject() const { return userObject; }
  virtual void assignUserObject(engine::Ref* object);

  void assignMovementListener(MovementListener listener) { movementListener = std::move(listener); }
  void assignFrameListener(FrameListener listener) { frameListener = std::move(listener); }

  void queueFrameEvent(Bone* bone, const std::string& name, std::int32_t originFrameIndex,
                       std::int32_t currentFrameIndex);
  void queueMovementEvent(Armature* owner, MovementEventKind kind, const std::string& movementId);
  bool isIgnoringFrameEvents() const { return ignoreFrameEvent; }

  MovementData* readMovementData() const { return movementData; }
  const std::string& readMovementId() const { return movementId; }

private:
  struct BoneRelease
  {
    void operator()(Bone* bone) const;
  };
  struct FrameEvent
  {
    // Held, so that a listener that lets a bone go cannot free the bone of a later event.
    std::unique_ptr<Bone, BoneRelease> bone;
    std::string eventName;
    std::int32_t originFrameIndex = 0;
    std::int32_t currentFrameIndex = 0;
  };
  struct MovementEvent
  {
    Armature* armature = nullptr;
    std::int32_t kind = movementStart;
    std::string movementId;
  };

  void advanceMovementList();
  void dispatchQueuedEvents();
  void stepArmatureOnce();

  AnimationData* animationData = nullptr;
  float speedScale = 1.0f;
  MovementData* movementData = nullptr;
  Armature* armature = nullptr;
  std::string movementId;
  std::int32_t toIndex = 0;
  // One reference on each tween driven, so that no step reaches a tween that was freed.
  engine::RefVector<Tween> tweenList;
  bool ignoreFrameEvent = false;
  std::deque<FrameEvent> frameEventQueue;
  std::deque<MovementEvent> movementEventQueue;
  std::vector<std::string> movementList;
  bool onMovementList = false;
  bool movementListLoop = false;
  std::uint32_t movementIndex = 0;
  std::int32_t movementListTransition = -1;
  engine::Ref* userObject = nullptr;
  MovementListener movementListener;
  FrameListener frameListener;
};

} // namespace editor

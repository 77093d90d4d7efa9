/*
 * Plays the movements of an armature by driving one tween for each bone that has frames in the
 * current movement. Starting a movement fills the tween list, and each advance moves the player's
 * own progress, then the tweens, and only then hands queued events to the listeners. onProgress
 * carries a movement from its transition into its main phase and on to its end or next loop, and
 * also starts the next entry of a movement list. The armature is a plain back pointer and may be
 * null, while animation data and user object are held by reference.
 */
#include "engine/editor/armature/ArmatureAnimation.h"

#include "engine/editor/armature/Armature.h"
#include "engine/editor/armature/ArmatureDataRecords.h"
#include "engine/editor/armature/Bone.h"
#include "engine/editor/armature/DisplayManager.h"
#include "engine/editor/armature/Tween.h"

#include <cmath>

namespace editor
{

ArmatureAnimation::~ArmatureAnimation()
{
  if (animationData != nullptr)
    animationData->dropReference();
  if (userObject != nullptr)
    userObject->dropReference();
}

// Gives back the reference taken in queueFrameEvent, whether the event was delivered or thrown
// away with its queue.
void ArmatureAnimation::BoneRelease::operator()(Bone* bone) const
{
  bone->dropReference();
}

// Takes no reference on the owner. A null owner detaches the player, which is how a replaced
// player ends up driving nothing.
bool ArmatureAnimation::prepareWithArmature(Armature* owner)
{
  armature = owner;
  tweenList.clear();
  return true;
}

// A tween that is not being driven is simply ignored, so any bone may be passed through on its way
// out.
void ArmatureAnimation::releaseTween(Tween* tween)
{
  const std::int64_t index = tweenList.indexOf(tween);
  if (index >= 0)
    tweenList.eraseAt(static_cast<std::size_t>(index));
}

void ArmatureAnimation::assignAnimationData(AnimationData* data)
{
  if (data == animationData)
    return;
  // The new data is held before the old is dropped, and the same pointer returns early.
  if (data != nullptr)
    data->addReference();
  if (animationData != nullptr)
    animationData->dropReference();
  animationData = data;
}

void ArmatureAnimation::assignUserObject(engine::Ref* object)
{
  if (object == userObject)
    return;
  if (object != nullptr)
    object->addReference();
  if (userObject != nullptr)
    userObject->dropReference();
  userObject = object;
}

void ArmatureAnimation::pausePlayback()
{
  for (Tween* tween : tweenList)
    tween->pausePlayback();
  ProcessBase::pausePlayback();
}

void ArmatureAnimation::resumePlayback()
{
  for (Tween* tween : tweenList)
    tween->resumePlayback();
  ProcessBase::resumePlayback();
}

void ArmatureAnimation::stopPlayback()
{
  for (Tween* tween : tweenList)
    tween->stopPlayback();
  // After a stop there is nothing left for resumePlayback to resume in the tweens; playMovement
  // has to fill the list again.
  tweenList.clear();
  ProcessBase::stopPlayback();
}

void ArmatureAnimation::assignSpeedScale(float value)
{
  if (value == speedScale)
    return;
  speedScale = value;
  // A speed of 2 with a movement scale of 0.5 gives a process scale of 1. A nested armature
  // receives that product as its own speed scale and multiplies it by the scale of its own
  // movement, so speeds build up through the nesting.
  processScale = movementData != nullptr ? speedScale * movementData->scale : speedScale;
  if (armature == nullptr)
    return;
  for (const auto& entry : armature->readBoneDictionary())
  {
    Bone* bone = entry.second;
    bone->readTween()->assignProcessScale(processScale);
    if (Armature* child = bone->readChildArmature())
      child->readAnimation()->assignSpeedScale(processScale);
  }
}

void ArmatureAnimation::stepArmatureOnce()
{
  // The armature's step calls back into advance with zero time, so the new pose is applied at once
  // and queued events can reach listeners before the caller returns.
  if (armature != nullptr)
    armature->stepFrame(0.0f);
}

void ArmatureAnimation::playMovement(const std::string& name, std::int32_t transitionFrames,
                                     std::int32_t loop)
{
  if (name.empty())
    return;
  // An unknown name leaves the movement null, after which jumpAndPlay does nothing and the speed
  // scale counts alone. An empty name changes nothing at all.
  movementData = animationData != nullptr ? animationData->findMovement(name) : nullptr;
  if (movementData == nullptr)
    return;

  rawDuration = movementData->duration;
  movementId = name;
  processScale = speedScale * movementData->scale;

  // A transition of -1 and a negative loop value take the movement's own settings, and a tween
  // length of 0 in the data means the movement's raw duration.
  const std::int32_t transition = transitionFrames == -1 ? movementData->transitionFrames : transitionFrames;
  const std::int32_t tweenFrames = movementData->tweenFrames == 0 ? rawDuration : movementData->tweenFrames;
  const std::int32_t easing = movementData->easing;
  const std::int32_t looping = loop < 0 ? (movementData->loop ? 1 : 0) : loop;

  // Playing a movement directly ends a running list; advanceMovementList sets the flag again after
  // its own call.
  onMovementList = false;
  startPlayback(transition, tweenFrames, looping, easing);

  if (rawDuration == 0)
  {
    loopKind = singleFrame;
  }
  else
  {
    loopKind = looping != 0 ? enterLoop : playOnce;
    tweenDuration = tweenFrames;
  }

  tweenList.clear();
  if (armature != nullptr)
  {
    for (const auto& entry : armature->readBoneDictionary())
    {
      Bone* bone = entry.second;
      MovementBoneData* boneMovement = movementData->findBoneMovement(bone->readName());
      if (boneMovement != nullptr && !boneMovement->frames.empty())
      {
        Tween* tween = bone->readTween();
        tweenList.append(tween);
        boneMovement->duration = static_cast<float>(movementData->duration);
        tween->playBoneMovement(boneMovement, transition, tweenFrames, looping, easing);
        tween->assignProcessScale(processScale);
        if (Armature* child = bone->readChildArmature())
          child->readAnimation()->assignSpeedScale(processScale);
      }
      else if (!bone->isIgnoringMovementBoneData())
      {
        // A bone without frames in this movement gets display index -1 and a stopped tween, unless
        // it is set to ignore missing movement data.
        bone->readDisplayManager()->showDisplayAt(-1, false);
        bone->readTween()->stopPlayback();
      }
    }
  }
  stepArmatureOnce();
}

void ArmatureAnimation::playMovementAt(std::int32_t index, std::int32_t transitionFrames, std::int32_t loop)
{
  if (animationData == nullptr || index < 0 ||
      static_cast<std::size_t>(index) >= animationData->movementNames.size())
    return;
  // A copy: playing may replace the animation data that holds the name.
  const std::string name = animationData->movementNames[static_cast<std::size_t>(index)];
  playMovement(name, transitionFrames, loop);
}

void ArmatureAnimation::playMovementNames(const std::vector<std::string>& names,
                                          std::int32_t transitionFrames, bool loopList)
{
  movementList = names;
  movementListLoop = loopList;
  movementListTransition = transitionFrames;
  onMovementList = true;
  movementIndex = 0;
  advanceMovementList();
}

void ArmatureAnimation::playMovementIndexes(const std::vector<std::int32_t>& indexes,
                                            std::int32_t transitionFrames, bool loopList)
{
  // Order and repeats are kept: with three movements, the indexes 2, 9, 0 play the third and then
  // the first.
  std::vector<std::string> names;
  for (std::int32_t index : indexes)
  {
    // Indexes outside the animation's movements have no name to play: they are left out.
    if (animationData != nullptr && index >= 0 &&
        static_cast<std::size_t>(index) < animationData->movementNames.size())
      names.push_back(animationData->movementNames[static_cast<std::size_t>(index)]);
  }
  playMovementNames(names, transitionFrames, loopList);
}

void ArmatureAnimation::advanceMovementList()
{
  if (!onMovementList || movementList.empty())
    return;
  if (movementListLoop)
  {
    // A copy, because playMovement steps the armature and can run listeners that replace the list.
    // The loop argument is 0 so that each movement comes to an end and lets the next one start.
    const std::string name = movementList[movementIndex];
    playMovement(name, movementListTransition, 0);
    movementIndex = movementIndex + 1 >= movementList.size() ? 0 : movementIndex + 1;
  }
  else if (movementIndex < movementList.size())
  {
    const std::string name = movementList[movementIndex];
    playMovement(name, movementListTransition, 0);
    // Once the index has passed the last name, later calls play nothing.
    movementIndex += 1;
  }
  onMovementList = true;
}

void ArmatureAnimation::jumpAndPlay(std::int32_t frameIndex)
{
  // A movement of duration 20 accepts frames 0 to 19. After a refused jump jumpAndPause still
  // pauses the player.
  if (frameIndex < 0 || movementData == nullptr || frameIndex >= movementData->duration)
    return;
  const bool savedIgnore = ignoreFrameEvent;
  ignoreFrameEvent = true;
  playing = true;
  paused = false;
  complete = false;

  jumpToFrame(frameIndex);
  // A movement of one frame has nowhere to go: it stays at its start.
  const std::int32_t span = movementData->duration - 1;
  // With duration 11 and current frame index 5 the share is 5 / 10 = 0.5; if the next frame index
  // is 20, the current frame becomes 10.
  currentPercent = span > 0 ? static_cast<float>(currentFrameIndex) / static_cast<float>(span) : 0.0f;
  currentFrame = static_cast<float>(nextFrameIndex) * currentPercent;

  for (Tween* tween : tweenList)
    tween->jumpAndPlay(frameIndex);
  stepArmatureOnce();
  ignoreFrameEvent = savedIgnore;
}

void ArmatureAnimation::jumpAndPause(std::int32_t frameIndex)
{
  jumpAndPlay(frameIndex);
  pausePlayback();
}

void ArmatureAnimation::advance(float dt)
{
  // A listener may replace this player or let its armature go: both live to the end of the step.
  addReference();
  ProcessBase::advance(dt);
  // A snapshot: a tween's key frame may start movements that change the list.
  const engine::RefVector<Tween> driven = tweenList;
  for (Tween* tween : driven)
    tween->advance(dt);
  // Comes after all tweens have moved, so listeners see a finished step.
  dispatchQueuedEvents();
  dropReference();
}

void ArmatureAnimation::dispatchQueuedEvents()
{
  if ((frameEventQueue.empty() && movementEventQueue.empty()) || armature == nullptr)
  {
    frameEventQueue.clear();
    movementEventQueue.clear();
    return;
  }
  // Handlers may let the armature go; it lives to the end of the frame.
  armature->addReference();
  // Pairs with the reference above: the release pool drops it later, not the end of this method.
  armature->deferRelease();

  // The events stop when a handler takes the armature from this player; a bone that a handler took
  // out of the armature gets no more events.
  while (!frameEventQueue.empty() && armature != nullptr)
  {
    // Taken out of the queue before the listener runs, since the listener may queue events or
    // start movements itself.
    const FrameEvent event = std::move(frameEventQueue.front());
    frameEventQueue.pop_front();
    if (event.bone->readArmature() != armature)
      continue;
    ignoreFrameEvent = true;
    // A copy runs: the listener may replace or clear itself, which would free the one it runs in.
    if (const FrameListener listener = frameListener)
      listener(event.bone.get(), event.eventName, event.originFrameIndex, event.currentFrameIndex);
    ignoreFrameEvent = false;
  }
  while (!movementEventQueue.empty() && armature != nullptr)
  {
    const MovementEvent event = std::move(movementEventQueue.front());
    movementEventQueue.pop_front();
    if (const MovementListener listener = movementListener)
      listener(event.armature, static_cast<MovementEventKind>(event.kind), event.movementId);
  }
  // Events still waiting when a handler has detached the armature are dropped here.
  frameEventQueue.clear();
  movementEventQueue.clear();
}

void ArmatureAnimation::onProgress()
{
  if (currentPercent < 1.0f)
    return;
  switch (loopKind)
  {
  case singleFrame:
  case finishing:
    currentPercent = 1.0f;
    complete = true;
    playing = false;
    // Queued before the list moves on, because playMovement overwrites the movement id.
    queueMovementEvent(armature, movementComplete, movementId);
    advanceMovementList();
    break;
  case playOnce:
    loopKind = finishing;
    // The overshoot of the transition is carried into the main phase. At 1.2 with 10 transition
    // frames the current frame is 2, and a main phase of 20 frames starts at 0.1. If the result is
    // still 1 or more, no start event is queued and the finishing case completes the movement.
    currentFrame = (currentPercent - 1.0f) * static_cast<float>(nextFrameIndex);
    // A main phase without length ends with its transition.
    currentPercent = tweenDuration > 0 ? currentFrame / static_cast<float>(tweenDuration) : 1.0f;
    if (currentPercent < 1.0f)
    {
      nextFrameIndex = tweenDuration;
      queueMovementEvent(armature, movementStart, movementId);
    }
    break;
  case enterLoop:
    loopKind = loopFront;
    // Only the part beyond the transition is kept, so 1.25 becomes 0.25. The next frame index is
    // at least 1, which keeps the remainder in the looping case below from dividing by zero.
    currentPercent = std::fmod(currentPercent, 1.0f);
    currentFrame = nextFrameIndex == 0 ? 0.0f : std::fmod(currentFrame, static_cast<float>(nextFrameIndex));
    nextFrameIndex = tweenDuration > 1 ? tweenDuration : 1;
    queueMovementEvent(armature, movementStart, movementId);
    break;
  default:
    // Every further pass of a loop ends here: frame 10.5 of 10 continues at 0.5.
    currentFrame = std::fmod(currentFrame, static_cast<float>(nextFrameIndex));
    toIndex = 0;
    queueMovementEvent(armature, movementLoopComplete, movementId);
    break;
  }
}

void ArmatureAnimation::queueFrameEvent(Bone* bone, const std::string& name, std::int32_t originFrameIndex,
                                        std::int32_t currentFrameIndex)
{
  // Without a listener nothing is queued, so a listener set later gets no earlier events.
  if (!frameListener || bone == nullptr)
    return;
  bone->addReference();
  frameEventQueue.push_back(
      FrameEvent{std::unique_ptr<Bone, BoneRelease>(bone), name, originFrameIndex, currentFrameIndex});
}

void ArmatureAnimation::queueMovementEvent(Armature* owner, MovementEventKind kind, const std::string& id)
{
  if (!movementListener)
    return;
  movementEventQueue.push_back(MovementEvent{owner, kind, id});
}

} // namespace editor

// The frame-based time model shared by an armature's player and its per-bone tweens: time advances
// in editor frames (60 a second, scaled), through a transition phase and then the movement's main
// phase, played once or looped.
#pragma once

#include "engine/runtime/memory/Ref.h"

#include <cstdint>

namespace editor
{

enum LoopKind : std::int32_t
{
  singleFrame = -4,
  playOnce = -3,
  enterLoop = -2,
  enterLoopBack = -1,
  loopFront = 0,
  loopBack = 1,
  finishing = 2,
};

class ProcessBase : public engine::Ref
{
public:
  // Seconds per editor frame.
  static constexpr float kFrameInterval = 1.0f / 60.0f;

  ~ProcessBase() override = default;

  virtual void startPlayback(std::int32_t transitionFrames, std::int32_t tweenFrames, std::int32_t loop,
                             std::int32_t easing);
  virtual void pausePlayback();
  virtual void resumePlayback();
  virtual void stopPlayback();
  // Steps longer than a second are ignored, so a stalled device does not jump the animation.
  virtual void advance(float dt);
  virtual std::int32_t readCurrentFrameIndex();
  virtual void assignProcessScale(float value) { processScale = value; }
  virtual float readProcessScale() const { return processScale; }
  virtual void assignPaused(bool value) { paused = value; }
  virtual bool isPaused() const { return paused; }
  virtual void assignComplete(bool value) { complete = value; }
  virtual bool isComplete() const { return complete; }
  virtual void assignPlaying(bool value) { playing = value; }
  virtual bool isPlaying() const { return playing; }
  virtual float readCurrentPercent() const { return currentPercent; }
  virtual std::int32_t readRawDuration() const { return rawDuration; }
  // Skips the transition: the main phase continues from the frame.
  virtual void jumpToFrame(std::int32_t frameIndex);
  virtual void onProgress() {}

  std::int32_t readLoopKind() const { return loopKind; }

protected:
  // A frame count or index from a float, truncated toward zero; NaN gives 0 and values beyond the
  // 32-bit range its ends, so data out of range cannot make the conversion undefined.
  static std::int32_t truncateToFrames(float value);

  float processScale = 1.0f;
  bool paused = true;
  bool complete = true;
  bool playing = false;
  float currentPercent = 0.0f;
  std::int32_t rawDuration = 0;
  std::int32_t loopKind = loopBack;
  std::int32_t tweenEasing = 0;
  float frameInterval = kFrameInterval;
  std::int32_t tweenDuration = 0;
  float currentFrame = 0.0f;
  std::int32_t currentFrameIndex = 0;
  // The length in frames of the current phase.
  std::int32_t nextFrameIndex = 0;
};

} // namespace editor

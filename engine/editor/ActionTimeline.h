// Plays the animation of one editor layout: its timelines grouped by action tag, driven by the node's
// action manager on a clock of 60 frames a second, with named ranges, frame handlers and event frames.
#pragma once

#include "engine/editor/Timeline.h"
#include "engine/scene/Action.h"
#include "engine/scene/PlayableProtocol.h"
#include "engine/scene/RefVector.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace editor::timeline
{

struct AnimationRange
{
  std::string name;
  std::int32_t firstFrame = 0;
  std::int32_t lastFrame = 0;
  std::function<void()> endHandler;
};

class ActionTimeline : public engine::Action, public engine::PlayableProtocol
{
public:
  // A new action timeline owed to the release pool; null when allocation fails.
  static ActionTimeline* make();
  ~ActionTimeline() override;

  // A copy with the timelines (copied), duration, speed and ranges; no play state, no target.
  ActionTimeline* makeCopy() const override;
  // Never: the action manager keeps an action timeline until its node stops it.
  bool isFinished() const override { return false; }
  void startWithTarget(engine::Node* target) override;
  // Freezes playback; the target stays.
  void halt() override { freezePlayback(); }
  void advance(float dt) override;

  virtual void playAnimationNamed(const std::string& name, bool loop);
  virtual bool prepare() { return true; }
  virtual void playFromFrame(std::int32_t start) { playFromFrameLoop(start, true); }
  virtual void playFromFrameLoop(std::int32_t start, bool loop) { playRange(start, duration, loop); }
  virtual void playRange(std::int32_t start, std::int32_t end, bool loop)
  {
    playRangeAt(start, end, start, loop);
  }
  virtual void playRangeAt(std::int32_t start, std::int32_t end, std::int32_t current, bool loop);
  virtual void freezeAtFrame(std::int32_t frame);
  virtual void freezePlayback() { playing = false; }
  virtual void thawPlayback() { playing = true; }
  virtual bool isPlaybackOn() const { return playing; }
  virtual void assignSpeed(float value) { speed = value; }
  virtual float readSpeed() const { return speed; }
  virtual void assignDuration(std::int32_t frames) { duration = frames; }
  virtual std::int32_t readDuration() const { return duration; }
  virtual std::int32_t readStartFrame() const { return startFrame; }
  virtual std::int32_t readEndFrame() const { return endFrame; }
  // Only inside the playing range; moves no timeline.
  virtual void assignCurrentFrame(std::int32_t frame);
  virtual std::int32_t readCurrentFrame() const { return currentFrame; }
  virtual void attachTimeline(Timeline* timeline);
  virtual void detachTimeline(Timeline* timeline);
  virtual const engine::RefVector<Timeline>& readTimelineList() const { return timelineList; }
  virtual void registerAnimationRange(const AnimationRange& range);
  virtual void unregisterAnimationRange(const std::string& name);
  virtual bool hasAnimationRange(const std::string& name) const;
  // The stored range; an empty range (frames 0 ... 0) for a name that is absent.
  virtual AnimationRange readAnimationRange(const std::string& name) const;
  virtual void assignRangeEndHandler(const std::string& name, std::function<void()> handler);
  virtual void attachFrameHandler(std::int32_t frame, const std::string& key, std::function<void()> handler);
  virtual void detachFrameHandler(std::int32_t frame, const std::string& key);
  virtual void detachFrameHandlersAt(std::int32_t frame) { frameHandlers.erase(frame); }
  virtual void detachAllFrameHandlers() { frameHandlers.clear(); }
  void startPlaying() override { playFromFrame(0); }
  void stopPlaying() override { halt(); }
  virtual void seekFrame(std::int32_t frame);
  virtual void advanceToFrame(std::int32_t frame);
  virtual void fireFrameHandlers(std::int32_t frame);
  virtual void fireFrameEvent(Frame* frame);

  // The owner's hooks; nothing in the loader sets them.
  void assignFrameEventHandler(std::function<void(Frame*)> handler)
  {
    frameEventHandler = std::move(handler);
  }
  void clearFrameEventHandler() { frameEventHandler = nullptr; }
  void assignLastFrameHandler(std::function<void()> handler) { lastFrameHandler = std::move(handler); }
  void clearLastFrameHandler() { lastFrameHandler = nullptr; }

  float readFrameInterval() const { return frameInterval; }
  double readTime() const { return time; }
  bool isLooping() const { return loop; }

protected:
  ActionTimeline() = default;

private:
  void showFrame(std::int32_t frame);

  std::map<std::int32_t, engine::RefVector<Timeline>> timelinesByTag;
  engine::RefVector<Timeline> timelineList;
  std::int32_t duration = 0;
  double time = 0.0;
  float speed = 1.0f;
  float frameInterval = 1.0f / 60.0f;
  bool playing = false;
  std::int32_t currentFrame = 0;
  std::int32_t startFrame = 0;
  std::int32_t endFrame = 0;
  bool loop = false;
  std::function<void(Frame*)> frameEventHandler;
  std::function<void()> lastFrameHandler;
  std::map<std::int32_t, std::map<std::string, std::function<void()>>> frameHandlers;
  std::map<std::string, AnimationRange> animationRanges;
};

} // namespace editor::timeline

// The keyframe list of one animated property of one node: finds the keyframe that governs a frame
// number, enters it, and tweens it toward the next keyframe.
#pragma once

#include "engine/editor/TimelineFrame.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/RefVector.h"

#include <cstdint>

namespace editor::timeline
{

class Timeline : public engine::Ref
{
public:
  // A new, empty timeline owed to the release pool; null when allocation fails.
  static Timeline* make();
  ~Timeline() override;

  // A jump: the governing keyframe is entered only when it changed (or fires when passed).
  virtual void seekFrame(std::uint32_t frame);
  // Playback: walks on from the last interval, entering the event frames passed on the way.
  virtual void advanceToFrame(std::uint32_t frame);
  virtual const engine::RefVector<Frame>& readFrames() const { return frames; }
  // Appends without sorting: frames are expected in ascending order of index.
  virtual void attachFrame(Frame* frame);
  // Inserts before the list position, which is clamped to 0 ... count.
  virtual void insertFrameAt(Frame* frame, std::int32_t position);
  virtual void detachFrame(Frame* frame);
  virtual void assignActionTag(std::int32_t tag) { actionTag = tag; }
  virtual std::int32_t readActionTag() const { return actionTag; }
  virtual void assignNode(engine::Node* value);
  virtual engine::Node* readNode() const { return node; }
  virtual void assignActionTimeline(ActionTimeline* value) { actionTimeline = value; }
  virtual ActionTimeline* readActionTimeline() const { return actionTimeline; }
  virtual Timeline* makeCopy() const;
  virtual void applyCurrentFrame(std::uint32_t frame);
  virtual void searchFrameBinary(std::uint32_t frame);
  virtual void searchFrameForward(std::uint32_t frame);

  Frame* readCurrentKeyFrame() const { return currentKeyFrame; }

protected:
  Timeline() = default;

private:
  std::uint32_t indexAt(std::uint32_t position) const { return frames[position]->readIndex(); }
  // Drops the search state when the list changes, so that no stale position is read.
  void resetSearch();

  engine::RefVector<Frame> frames;
  Frame* currentKeyFrame = nullptr;
  std::uint32_t currentKeyIndex = 0;
  std::uint32_t fromPosition = 0;
  std::uint32_t toPosition = 0;
  std::uint32_t intervalLength = 0;
  std::int32_t actionTag = 0;
  ActionTimeline* actionTimeline = nullptr;
  engine::Node* node = nullptr;
};

} // namespace editor::timeline

/*
 * Drives one list of keyframes for a node. A seek locates the governing keyframe by binary search,
 * while playback walks forward from the last interval; both then turn the frame number into a
 * progress value and hand it to the current keyframe. The search state, made up of current
 * keyframe, its index, two list positions and the interval length, is shared by both paths and
 * must be reset when an insertion or removal shifts positions.
 */
#include "engine/editor/Timeline.h"

#include <algorithm>
#include <new>

namespace editor::timeline
{

Timeline* Timeline::make()
{
  auto* timeline = new (std::nothrow) Timeline();
  if (timeline != nullptr)
  {
    timeline->deferRelease();
  }
  return timeline;
}

// Frames may outlive the timeline if others hold them, so their back pointers are cleared.
Timeline::~Timeline()
{
  for (Frame* frame : frames)
  {
    frame->assignTimeline(nullptr);
  }
}

void Timeline::resetSearch()
{
  currentKeyFrame = nullptr;
  currentKeyIndex = 0;
  fromPosition = 0;
  toPosition = 0;
  intervalLength = 0;
}

void Timeline::seekFrame(std::uint32_t frame)
{
  if (frames.empty())
  {
    return;
  }
  searchFrameBinary(frame);
  applyCurrentFrame(frame);
}

void Timeline::advanceToFrame(std::uint32_t frame)
{
  if (frames.empty())
  {
    return;
  }
  searchFrameForward(frame);
  applyCurrentFrame(frame);
}

void Timeline::attachFrame(Frame* frame)
{
  if (frame == nullptr)
  {
    return;
  }
  // Appending shifts no existing position, so the search state can stay. The frame is not given
  // the timeline's node here; assignNode does that for the frames present when it is called.
  frames.append(frame);
  frame->assignTimeline(this);
}

void Timeline::insertFrameAt(Frame* frame, std::int32_t position)
{
  if (frame == nullptr)
  {
    return;
  }
  const auto count = static_cast<std::int64_t>(frames.size());
  const std::int64_t at = std::clamp<std::int64_t>(position, 0, count);
  // The insertion works on the underlying list directly, so the reference that the list owns is
  // taken by hand.
  frame->addReference();
  frames.order().insert(frames.order().begin() + at, frame);
  frame->assignTimeline(this);
  resetSearch();
}

void Timeline::detachFrame(Frame* frame)
{
  if (frame == nullptr)
  {
    return;
  }
  frame->assignTimeline(nullptr);
  const std::int64_t at = frames.indexOf(frame);
  if (at >= 0)
  {
    // The search state may point at the frame or past the shortened list.
    resetSearch();
    frames.eraseAt(static_cast<std::size_t>(at));
  }
}

// The node is passed on to the frames because they write to it themselves.
void Timeline::assignNode(engine::Node* value)
{
  node = value;
  for (Frame* frame : frames)
  {
    frame->assignNode(value);
  }
}

// Copies the tag and the frames; the node and action timeline stay null until assigned. A frame
// whose copy fails is left out, since attachFrame ignores null.
Timeline* Timeline::makeCopy() const
{
  Timeline* copy = make();
  if (copy == nullptr)
  {
    return nullptr;
  }
  copy->actionTag = actionTag;
  for (Frame* frame : frames)
  {
    copy->attachFrame(frame->makeCopy());
  }
  return copy;
}

void Timeline::applyCurrentFrame(std::uint32_t frame)
{
  if (currentKeyFrame == nullptr)
  {
    return;
  }
  // The share of the interval already covered: between keys at 10 and 20, frame 15 gives 5 / 10 =
  // 0.5. A zero interval, as at the last key, gives 0 and avoids the division.
  const float progress =
      intervalLength == 0 ? 0.0f
                          : static_cast<float>(frame - currentKeyIndex) / static_cast<float>(intervalLength);
  currentKeyFrame->applyProgress(progress);
}

void Timeline::searchFrameBinary(std::uint32_t frame)
{
  const auto count = static_cast<std::uint32_t>(frames.size());
  if (count == 0)
  {
    return;
  }
  const std::uint32_t first = indexAt(0);
  const std::uint32_t last = indexAt(count - 1);
  bool reenter = false;
  Frame* from = nullptr;
  Frame* to = nullptr;
  if (frame < first)
  {
    reenter = currentKeyIndex >= first;
    // Before the first key, that key governs and is its own target, so there is no difference to
    // tween.
    from = to = frames[0];
    fromPosition = toPosition = 0;
    currentKeyIndex = 0;
    intervalLength = first;
  }
  else if (frame >= last)
  {
    // An event key at the end is entered again on each seek; a key of another kind only if it was
    // not current already.
    reenter = frames[count - 1]->firesWhenPassed();
    from = to = frames[count - 1];
    fromPosition = count - 1;
    toPosition = 0;
    currentKeyIndex = last;
    intervalLength = 0;
  }
  else
  {
    // first <= frame < last, so count >= 2. Frames out of order can leave the search without a
    // target; it then settles on the last position it narrowed to, never outside the list.
    std::int64_t low = 0;
    std::int64_t high = count - 1;
    std::int64_t target = 0;
    while (low <= high)
    {
      // With keys at 0, 10, 20 and 30 and frame 15, the first middle is position 1, and 10 <= 15 <
      // 20 ends the search there.
      const std::int64_t mid = (low + high) / 2;
      target = mid;
      const std::uint32_t here = indexAt(static_cast<std::uint32_t>(mid));
      if (mid + 1 < count && here <= frame && frame < indexAt(static_cast<std::uint32_t>(mid + 1)))
      {
        break;
      }
      if (here > frame)
      {
        high = mid - 1;
      }
      else
      {
        low = mid + 1;
      }
    }
    // Keeps a following key available, so toPosition stays inside the list.
    target = std::min<std::int64_t>(target, count - 2);
    fromPosition = static_cast<std::uint32_t>(target);
    toPosition = fromPosition + 1;
    from = frames[fromPosition];
    to = frames[toPosition];
    reenter = target == 0 && currentKeyIndex < from->readIndex();
    currentKeyIndex = from->readIndex();
    intervalLength = to->readIndex() - from->readIndex();
  }
  // Entering sets the node and prepares the differences, so it is skipped while the same key
  // governs. Progress is still applied afterwards by the caller.
  if (reenter || currentKeyFrame != from)
  {
    currentKeyFrame = from;
    from->enterFrame(to, static_cast<std::int32_t>(frame));
  }
}

void Timeline::searchFrameForward(std::uint32_t frame)
{
  const auto count = static_cast<std::uint32_t>(frames.size());
  if (count == 0)
  {
    return;
  }
  // Still inside the current interval, so no key has to be entered. The first comparison also
  // keeps the unsigned subtraction from wrapping.
  if (currentKeyIndex <= frame && frame - currentKeyIndex < intervalLength)
  {
    return;
  }
  const std::uint32_t first = indexAt(0);
  const std::uint32_t last = indexAt(count - 1);
  Frame* from = nullptr;
  Frame* to = nullptr;
  if (frame < first)
  {
    from = to = frames[0];
    currentKeyIndex = 0;
    intervalLength = first;
  }
  else
  {
    if (frame >= last)
    {
      if (currentKeyIndex >= last)
      {
        return;
      }
      // The walk stops on an exact key, so later frames are pulled back to the last one. With keys
      // 0, 10 and 20, frame 25 becomes 20 and ends the walk on the third key.
      frame = last;
    }
    // Each turn moves one position on (wrapping at the end); one lap is enough for sorted frames,
    // and the bound keeps frames out of order from looping for ever.
    toPosition = std::min(toPosition, count - 1);
    for (std::uint32_t turn = 0; turn <= count; ++turn)
    {
      fromPosition = toPosition;
      from = frames[fromPosition];
      currentKeyIndex = from->readIndex();
      toPosition = fromPosition + 1 >= count ? 0 : fromPosition + 1;
      to = frames[toPosition];
      const std::uint32_t next = to->readIndex();
      if (frame == currentKeyIndex || (currentKeyIndex < frame && frame < next))
      {
        break;
      }
      // A key walked over is normally skipped, but an event would be lost, so it is entered with
      // its own index as the current frame.
      if (from->firesWhenPassed())
      {
        from->enterFrame(to, static_cast<std::int32_t>(currentKeyIndex));
      }
    }
    // The last key has no successor; the wrapped target would give a wrong interval, so the key
    // becomes its own target with length 0.
    if (fromPosition == count - 1)
    {
      to = from;
    }
    intervalLength = to->readIndex() - from->readIndex();
  }
  currentKeyFrame = from;
  from->enterFrame(to, static_cast<std::int32_t>(frame));
}

} // namespace editor::timeline

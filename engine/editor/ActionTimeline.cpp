/*
 * Plays a set of timelines from a single clock: advance adds scaled time and turns it into a frame
 * number, which showFrame hands to the timelines and then to that frame's handlers. The timelines
 * sit in a flat list used for playback and in a map by action tag, which startWithTarget uses to
 * bind them to nodes; attachTimeline and detachTimeline update both. Starting a range or freezing
 * at a frame goes through seekFrame instead, which does nothing without a target and runs no frame
 * handlers.
 */
#include "engine/editor/ActionTimeline.h"

#include "engine/editor/ComExtensionData.h"
#include "engine/scene/Node.h"

#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace editor::timeline
{

ActionTimeline* ActionTimeline::make()
{
  auto* action = new (std::nothrow) ActionTimeline();
  if (action == nullptr)
  {
    return nullptr;
  }
  action->prepare();
  action->deferRelease();
  return action;
}

ActionTimeline::~ActionTimeline()
{
  // A timeline can outlive this object through other references, so its back pointer is cleared,
  // unless it has since been given to another action timeline.
  for (Timeline* timeline : timelineList)
  {
    if (timeline->readActionTimeline() == this)
    {
      timeline->assignActionTimeline(nullptr);
    }
  }
}

// Copies go through attachTimeline and registerAnimationRange, so the new object builds its own
// tag groups and puts the ranges' end handlers among its own frame handlers. Handlers added with
// attachFrameHandler directly, the frame event handler and the last frame handler are not carried
// over.
ActionTimeline* ActionTimeline::makeCopy() const
{
  ActionTimeline* copy = make();
  if (copy == nullptr)
  {
    return nullptr;
  }
  copy->assignDuration(duration);
  copy->assignSpeed(speed);
  for (const auto& [tag, timelines] : timelinesByTag)
  {
    for (Timeline* timeline : timelines)
    {
      copy->attachTimeline(timeline->makeCopy());
    }
  }
  for (const auto& [name, range] : animationRanges)
  {
    copy->registerAnimationRange(range);
  }
  return copy;
}

void ActionTimeline::startWithTarget(engine::Node* node)
{
  Action::startWithTarget(node);
  if (node == nullptr)
  {
    return;
  }
  assignTag(node->readTag());
  // Depth first, each node before its children, on an explicit stack so that a deep tree cannot
  // exhaust the call stack.
  std::vector<engine::Node*> pending{node};
  while (!pending.empty())
  {
    engine::Node* visited = pending.back();
    pending.pop_back();
    if (auto* data = dynamic_cast<ComExtensionData*>(visited->findComponent("ComExtensionData")))
    {
      auto found = timelinesByTag.find(data->readActionTag());
      if (found != timelinesByTag.end())
      {
        // The loop runs over a copy, so a change to the group during assignNode does not disturb
        // it.
        const engine::RefVector<Timeline> timelines = found->second;
        for (Timeline* timeline : timelines)
        {
          timeline->assignNode(visited);
        }
      }
    }
    const engine::RefVector<engine::Node>& children = visited->readChildren();
    // Pushed last to first, so that the first child is popped first.
    for (std::size_t i = children.size(); i > 0; --i)
    {
      pending.push_back(children[i - 1]);
    }
  }
}

void ActionTimeline::showFrame(std::int32_t frame)
{
  currentFrame = frame;
  advanceToFrame(currentFrame);
  fireFrameHandlers(currentFrame);
}

namespace
{

// The frame of a clock position; extreme speeds from a file can take the clock past every frame
// number, so the position saturates at the 32-bit limits (NaN keeps the frame shown).
std::int32_t frameAtPosition(double position, std::int32_t shown)
{
  if (std::isnan(position))
  {
    return shown;
  }
  if (position >= 2147483647.0)
  {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (position <= -2147483648.0)
  {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(position);
}

} // namespace

void ActionTimeline::advance(float dt)
{
  if (!playing || timelinesByTag.empty() || duration == 0)
  {
    return;
  }
  const float interval = frameInterval;
  time += static_cast<double>(speed * dt);
  // Nothing changes until the clock is a whole frame away from the frame shown. At speed 1 and
  // frame 10 (0.1667 s), a step of 0.010 s returns here; a second one reaches 0.1867 s, position
  // 11.2, and frame 11 is shown.
  if (std::fabs(time - static_cast<double>(interval * static_cast<float>(currentFrame))) < interval)
  {
    return;
  }
  const float endOffset = static_cast<float>(time) - interval * static_cast<float>(endFrame);
  // The end frame keeps its full interval: with endFrame 30 this branch holds until position 31.
  if (endOffset < interval)
  {
    showFrame(frameAtPosition(time / interval, currentFrame));
    if (endOffset >= 0.0f && lastFrameHandler)
    {
      lastFrameHandler();
    }
    return;
  }
  playing = loop;
  if (loop)
  {
    // Restarting sets the clock back to the start frame, so the time run past the end is dropped.
    playRange(startFrame, endFrame, true);
    return;
  }
  time = static_cast<double>(interval * static_cast<float>(endFrame));
  // An end frame already on show is not shown again; a step that jumped over it gets the frame and
  // the handler below.
  if (currentFrame == endFrame)
  {
    return;
  }
  showFrame(endFrame);
  if (lastFrameHandler)
  {
    lastFrameHandler();
  }
}

void ActionTimeline::playAnimationNamed(const std::string& name, bool loopRange)
{
  auto found = animationRanges.find(name);
  if (found != animationRanges.end())
  {
    playRange(found->second.firstFrame, found->second.lastFrame, loopRange);
  }
}

void ActionTimeline::playRangeAt(std::int32_t start, std::int32_t end, std::int32_t current, bool loopRange)
{
  currentFrame = current;
  startFrame = start;
  endFrame = end;
  loop = loopRange;
  time = static_cast<double>(frameInterval * static_cast<float>(current));
  playing = true;
  seekFrame(currentFrame);
}

// startFrame moves to the frozen frame while endFrame stays: after freezing at 12 in a range of 0
// to 30, assignCurrentFrame accepts 12 to 30.
void ActionTimeline::freezeAtFrame(std::int32_t frame)
{
  currentFrame = frame;
  startFrame = frame;
  time = static_cast<double>(frameInterval * static_cast<float>(frame));
  playing = false;
  seekFrame(frame);
}

void ActionTimeline::assignCurrentFrame(std::int32_t frame)
{
  if (frame >= startFrame && frame <= endFrame)
  {
    currentFrame = frame;
    time = static_cast<double>(frameInterval * static_cast<float>(frame));
  }
}

void ActionTimeline::attachTimeline(Timeline* timeline)
{
  if (timeline == nullptr)
  {
    return;
  }
  // The group is chosen by the tag held now, and detachTimeline looks it up by tag again, so the
  // tag must stay the same while the timeline is attached.
  engine::RefVector<Timeline>& tagList = timelinesByTag[timeline->readActionTag()];
  if (tagList.contains(timeline))
  {
    return;
  }
  timelineList.append(timeline);
  tagList.append(timeline);
  timeline->assignActionTimeline(this);
}

void ActionTimeline::detachTimeline(Timeline* timeline)
{
  if (timeline == nullptr)
  {
    return;
  }
  auto found = timelinesByTag.find(timeline->readActionTag());
  if (found == timelinesByTag.end() || !found->second.contains(timeline))
  {
    return;
  }
  // Keeps the timeline alive until both lists have let go of it.
  timeline->addReference();
  timeline->assignActionTimeline(nullptr);
  found->second.eraseAt(static_cast<std::size_t>(found->second.indexOf(timeline)));
  const std::int64_t at = timelineList.indexOf(timeline);
  if (at >= 0)
  {
    timelineList.eraseAt(static_cast<std::size_t>(at));
  }
  timeline->dropReference();
}

// A name already registered keeps its first range. The end handler is filed under the last frame
// with the name as key, so a range of 0 to 30 runs it when playback shows frame 30.
void ActionTimeline::registerAnimationRange(const AnimationRange& range)
{
  if (animationRanges.count(range.name) != 0)
  {
    return;
  }
  animationRanges.emplace(range.name, range);
  attachFrameHandler(range.lastFrame, range.name, range.endHandler);
}

void ActionTimeline::unregisterAnimationRange(const std::string& name)
{
  auto found = animationRanges.find(name);
  if (found == animationRanges.end())
  {
    return;
  }
  // Must come before the erase, which destroys the range that lastFrame is read from.
  detachFrameHandler(found->second.lastFrame, name);
  animationRanges.erase(found);
}

bool ActionTimeline::hasAnimationRange(const std::string& name) const
{
  return animationRanges.count(name) != 0;
}

AnimationRange ActionTimeline::readAnimationRange(const std::string& name) const
{
  auto found = animationRanges.find(name);
  return found != animationRanges.end() ? found->second : AnimationRange{};
}

void ActionTimeline::assignRangeEndHandler(const std::string& name, std::function<void()> handler)
{
  auto found = animationRanges.find(name);
  if (found == animationRanges.end())
  {
    return;
  }
  // The range's handler is what makeCopy passes on, the frame handler is what playback calls; the
  // copy has to precede the move.
  found->second.endHandler = handler;
  attachFrameHandler(found->second.lastFrame, name, std::move(handler));
}

void ActionTimeline::attachFrameHandler(std::int32_t frame, const std::string& key,
                                        std::function<void()> handler)
{
  if (!handler)
  {
    return;
  }
  frameHandlers[frame][key] = std::move(handler);
}

void ActionTimeline::detachFrameHandler(std::int32_t frame, const std::string& key)
{
  auto found = frameHandlers.find(frame);
  if (found == frameHandlers.end())
  {
    return;
  }
  found->second.erase(key);
  if (found->second.empty())
  {
    frameHandlers.erase(found);
  }
}

void ActionTimeline::seekFrame(std::int32_t frame)
{
  if (readTarget() == nullptr)
  {
    return;
  }
  const engine::RefVector<Timeline> timelines = timelineList;
  for (Timeline* timeline : timelines)
  {
    timeline->seekFrame(static_cast<std::uint32_t>(frame));
  }
}

void ActionTimeline::advanceToFrame(std::int32_t frame)
{
  const engine::RefVector<Timeline> timelines = timelineList;
  for (Timeline* timeline : timelines)
  {
    timeline->advanceToFrame(static_cast<std::uint32_t>(frame));
  }
}

void ActionTimeline::fireFrameHandlers(std::int32_t frame)
{
  auto found = frameHandlers.find(frame);
  if (found == frameHandlers.end())
  {
    return;
  }
  // A handler may attach or detach handlers: the set being run is a copy.
  const std::map<std::string, std::function<void()>> handlers = found->second;
  // Handlers run in key order, and one detached by an earlier handler still runs this time.
  for (const auto& [key, handler] : handlers)
  {
    handler();
  }
}

void ActionTimeline::fireFrameEvent(Frame* frame)
{
  if (frameEventHandler)
  {
    frameEventHandler(frame);
  }
}

} // namespace editor::timeline

// Shared pieces of the animation tests: nodes carrying an action tag, and frames built in one line.
#pragma once

#include "engine/editor/ActionTimeline.h"
#include "engine/editor/ComExtensionData.h"
#include "engine/editor/Timeline.h"
#include "engine/editor/TimelineFrame.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <initializer_list>

namespace timelinetest
{

// A plain node whose extension record carries the action tag, as the loader leaves it.
inline engine::Node* taggedNode(std::int32_t actionTag)
{
  engine::Node* node = engine::Node::make();
  editor::ComExtensionData* data = editor::ComExtensionData::make();
  data->assignActionTag(actionTag);
  node->attachComponent(data);
  return node;
}

inline editor::timeline::PositionFrame* positionAt(std::uint32_t index, float x, float y)
{
  auto* frame = editor::timeline::PositionFrame::make();
  frame->assignIndex(index);
  frame->assignPosition(engine::Vector2F(x, y));
  return frame;
}

inline editor::timeline::EventFrame* eventAt(std::uint32_t index, const std::string& name)
{
  auto* frame = editor::timeline::EventFrame::make();
  frame->assignIndex(index);
  frame->assignEventName(name);
  return frame;
}

inline editor::timeline::Timeline* timelineOf(std::int32_t actionTag,
                                              std::initializer_list<editor::timeline::Frame*> frames)
{
  auto* timeline = editor::timeline::Timeline::make();
  timeline->assignActionTag(actionTag);
  for (editor::timeline::Frame* frame : frames)
  {
    timeline->attachFrame(frame);
  }
  return timeline;
}

} // namespace timelinetest

#include "engine/editor/ActionNode.h"

#include "engine/editor/ActionManagerEx.h"
#include "engine/editor/BinaryJson.h"
#include "engine/editor/JsonFieldReader.h"
#include "engine/foundation/TextParsing.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/WidgetUtils.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace editor
{

namespace
{
// A colour channel of the file, taken modulo 256 (so -1 gives 255).
std::uint8_t channelOf(std::int64_t value)
{
  return static_cast<std::uint8_t>(value & 0xFF);
}

// A decimal integer of a binary document; no number gives 0, and values beyond 32 bits saturate.
std::int32_t nodeInteger(const char* text)
{
  if (text == nullptr)
  {
    return 0;
  }
  errno = 0;
  const long long value = std::strtoll(text, nullptr, 10);
  return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

float nodeFloat(const char* text)
{
  return static_cast<float>(engine::engineutil::parseFloatBounded(text));
}

bool nodeKeyIs(const BinaryJsonDocument& document, const BinaryJsonNode& node, const char* key)
{
  const char* text = node.keyText(document);
  return text != nullptr && std::strcmp(text, key) == 0;
}

engine::ui::Widget* rootWidget(engine::Ref* root)
{
  return dynamic_cast<engine::ui::Widget*>(root);
}

// The frame's time on the track's clock.
float frameTime(float unitTime, const ActionFrame* frame)
{
  return unitTime * static_cast<float>(frame->readFrameIndex());
}
} // namespace

ActionNode* ActionNode::make()
{
  auto* node = new (std::nothrow) ActionNode();
  if (node != nullptr)
  {
    node->deferRelease();
  }
  return node;
}

ActionNode::~ActionNode()
{
  if (spawnAction != nullptr)
    spawnAction->dropReference();
  if (playAction != nullptr)
    playAction->dropReference();
  if (target != nullptr)
    target->dropReference();
}

void ActionNode::assignTarget(engine::Ref* widget)
{
  if (widget != nullptr)
    widget->addReference();
  if (target != nullptr)
    target->dropReference();
  target = widget;
}

void ActionNode::appendFrame(ActionFrame* frame)
{
  if (frame == nullptr)
  {
    return;
  }
  switch (frame->readKind())
  {
  case ActionFrame::kindMove:
    tracks[trackMove].append(frame);
    break;
  case ActionFrame::kindScale:
    tracks[trackScale].append(frame);
    break;
  case ActionFrame::kindRotation:
    tracks[trackRotation].append(frame);
    break;
  case ActionFrame::kindFade:
    tracks[trackFade].append(frame);
    break;
  case ActionFrame::kindTint:
    tracks[trackTint].append(frame);
    break;
  default:
    break;
  }
}

void ActionNode::readJson(const rapidjson::Value& track, engine::Ref* root)
{
  engine::ui::Widget* widget = rootWidget(root);
  if (widget == nullptr)
  {
    return;
  }
  const JsonFieldReader* fields = JsonFieldReader::singleton();
  actionTag = fields->intField(track, "ActionTag", 0);
  engine::ui::Widget* found = engine::ui::WidgetUtils::findByActionTag(widget, actionTag);
  assignTarget(found);
  // Files of versions before 1600 store positions relative to the parent's anchor.
  engine::Vector2F correction;
  ActionManagerEx* manager = ActionManagerEx::singleton();
  if (found != nullptr && dynamic_cast<engine::ui::Layout*>(found) == nullptr &&
      found->readParent() != nullptr && manager != nullptr && manager->readVersion() <= 1599)
  {
    correction = found->readParent()->readAnchorInPoints();
  }
  const int frames = fields->arrayCount(track, "actionframelist", 0);
  for (int i = 0; i < frames; ++i)
  {
    const rapidjson::Value& object = fields->arrayItem(track, "actionframelist", i);
    const std::int32_t index = fields->intField(object, "frameid", 0);
    const std::int32_t easing = fields->intField(object, "tweenType", 0);
    std::vector<float> parameters;
    const int parameterCount = fields->arrayCount(object, "tweenParameter", 0);
    for (int p = 0; p < parameterCount; ++p)
    {
      parameters.push_back(fields->floatArrayItem(object, "tweenParameter", p, 0.0f));
    }
    const auto prepare = [&](ActionFrame* frame)
    {
      if (frame == nullptr)
        return;
      frame->assignFrameIndex(index);
      frame->assignEasingType(easing);
      frame->assignEasingParameters(parameters);
      appendFrame(frame);
    };
    if (fields->hasField(object, "positionx"))
    {
      if (ActionMoveFrame* frame = ActionMoveFrame::make())
      {
        frame->position = engine::Vector2F(fields->floatField(object, "positionx", 0.0f) + correction.x,
                                           fields->floatField(object, "positiony", 0.0f) + correction.y);
        prepare(frame);
      }
    }
    if (fields->hasField(object, "scalex"))
    {
      if (ActionScaleFrame* frame = ActionScaleFrame::make())
      {
        frame->scaleX = fields->floatField(object, "scalex", 0.0f);
        frame->scaleY = fields->floatField(object, "scaley", 0.0f);
        prepare(frame);
      }
    }
    if (fields->hasField(object, "rotation"))
    {
      if (ActionRotationFrame* frame = ActionRotationFrame::make())
      {
        frame->angle = fields->floatField(object, "rotation", 0.0f);
        prepare(frame);
      }
    }
    if (fields->hasField(object, "opacity"))
    {
      if (ActionFadeFrame* frame = ActionFadeFrame::make())
      {
        frame->assignOpacity(fields->intField(object, "opacity", 0));
        prepare(frame);
      }
    }
    if (fields->hasField(object, "colorr"))
    {
      if (ActionTintFrame* frame = ActionTintFrame::make())
      {
        frame->colour = engine::ByteRGB(channelOf(fields->intField(object, "colorr", 0)),
                                        channelOf(fields->intField(object, "colorg", 0)),
                                        channelOf(fields->intField(object, "colorb", 0)));
        prepare(frame);
      }
    }
  }
  findTarget(root);
}

void ActionNode::readBinary(const BinaryJsonDocument& document, const BinaryJsonNode* track,
                            engine::Ref* root)
{
  if (track == nullptr)
  {
    return;
  }
  const BinaryJsonNode* frameList = nullptr;
  const int count = track->childCount(document);
  const BinaryJsonNode* members = track->childNodes(document);
  for (int i = 0; i < count; ++i)
  {
    if (nodeKeyIs(document, members[i], "ActionTag"))
      actionTag = nodeInteger(members[i].valueText(document));
    else if (nodeKeyIs(document, members[i], "actionframelist"))
      frameList = &members[i];
  }
  if (frameList != nullptr)
  {
    // Values carried from frame element to frame element, as the editor writes only what changed.
    std::int32_t index = 0;
    std::int32_t easing = 0;
    float positionX = 0.0f;
    float scaleX = 0.0f;
    const int frames = frameList->childCount(document);
    const BinaryJsonNode* elements = frameList->childNodes(document);
    for (int f = 0; f < frames; ++f)
    {
      std::vector<float> parameters;
      std::int64_t green = -1;
      std::int64_t blue = -1;
      const auto prepare = [&](ActionFrame* frame)
      {
        if (frame == nullptr)
          return;
        frame->assignFrameIndex(index);
        frame->assignEasingType(easing);
        frame->assignEasingParameters(parameters);
        appendFrame(frame);
      };
      const int keys = elements[f].childCount(document);
      const BinaryJsonNode* values = elements[f].childNodes(document);
      for (int k = 0; k < keys; ++k)
      {
        const BinaryJsonNode& member = values[k];
        const char* text = member.valueText(document);
        if (nodeKeyIs(document, member, "frameid"))
          index = nodeInteger(text);
        else if (nodeKeyIs(document, member, "tweenType"))
          easing = nodeInteger(text);
        else if (nodeKeyIs(document, member, "tweenParameter"))
        {
          parameters.clear();
          const int n = member.childCount(document);
          const BinaryJsonNode* items = member.childNodes(document);
          for (int p = 0; p < n; ++p)
            parameters.push_back(nodeFloat(items[p].valueText(document)));
        }
        else if (nodeKeyIs(document, member, "positionx"))
          positionX = nodeFloat(text);
        else if (nodeKeyIs(document, member, "scalex"))
          scaleX = nodeFloat(text);
        else if (nodeKeyIs(document, member, "colorg"))
          green = nodeInteger(text);
        else if (nodeKeyIs(document, member, "colorb"))
          blue = nodeInteger(text);
        else if (nodeKeyIs(document, member, "positiony"))
        {
          if (ActionMoveFrame* frame = ActionMoveFrame::make())
          {
            frame->position = engine::Vector2F(positionX, nodeFloat(text));
            prepare(frame);
          }
        }
        else if (nodeKeyIs(document, member, "scaley"))
        {
          if (ActionScaleFrame* frame = ActionScaleFrame::make())
          {
            frame->scaleX = scaleX;
            frame->scaleY = nodeFloat(text);
            prepare(frame);
          }
        }
        else if (nodeKeyIs(document, member, "rotation"))
        {
          if (ActionRotationFrame* frame = ActionRotationFrame::make())
          {
            frame->angle = nodeFloat(text);
            prepare(frame);
          }
        }
        else if (nodeKeyIs(document, member, "opacity"))
        {
          if (ActionFadeFrame* frame = ActionFadeFrame::make())
          {
            frame->assignOpacity(nodeInteger(text));
            prepare(frame);
          }
        }
        else if (nodeKeyIs(document, member, "colorr"))
        {
          if (ActionTintFrame* frame = ActionTintFrame::make())
          {
            frame->colour = engine::ByteRGB(channelOf(nodeInteger(text)), channelOf(green), channelOf(blue));
            prepare(frame);
          }
        }
      }
    }
  }
  findTarget(root);
}

void ActionNode::findTarget(engine::Ref* root)
{
  engine::ui::Widget* widget = rootWidget(root);
  if (widget == nullptr)
  {
    return;
  }
  if (engine::ui::Widget* found = engine::ui::WidgetUtils::findByActionTag(widget, actionTag))
  {
    assignTarget(found);
  }
}

engine::Node* ActionNode::targetNode() const
{
  return dynamic_cast<engine::Node*>(target);
}

void ActionNode::changeUnitTime(float seconds)
{
  unitTime = seconds;
  rebuildActions();
}

std::int32_t ActionNode::earliestFrameIndex() const
{
  bool any = false;
  std::int32_t earliest = 0;
  for (const auto& track : tracks)
  {
    if (track.empty())
      continue;
    const std::int32_t first = track.front()->readFrameIndex();
    earliest = any ? std::min(earliest, first) : first;
    any = true;
  }
  return earliest;
}

std::int32_t ActionNode::latestFrameIndex() const
{
  bool any = false;
  std::int32_t latest = 0;
  for (const auto& track : tracks)
  {
    if (track.empty())
      continue;
    const std::int32_t last = track[track.size() - 1]->readFrameIndex();
    latest = any ? std::max(latest, last) : last;
    any = true;
  }
  return latest;
}

engine::Spawn* ActionNode::rebuildActions()
{
  if (targetNode() == nullptr)
  {
    return nullptr;
  }
  engine::RefVector<engine::FiniteTimeAction> sequences;
  for (const auto& track : tracks)
  {
    if (track.empty())
      continue;
    engine::RefVector<engine::FiniteTimeAction> steps;
    if (track.size() == 1)
    {
      if (engine::ActionInterval* action = track.front()->makeAction(0.0f))
        steps.append(action);
    }
    else
    {
      for (std::size_t i = 1; i < track.size(); ++i)
      {
        // Frames out of order in a damaged file give a step of no time, never a negative one.
        const float indexSteps = static_cast<float>(static_cast<std::int64_t>(track[i]->readFrameIndex()) -
                                                    track[i - 1]->readFrameIndex());
        if (engine::ActionInterval* action = track[i]->makeAction(unitTime * std::max(0.0f, indexSteps)))
          steps.append(action);
      }
    }
    if (engine::Sequence* sequence = engine::Sequence::makeFromArray(steps))
      sequences.append(sequence);
  }
  engine::Spawn* spawn = engine::Spawn::makeFromArray(sequences);
  if (spawn != nullptr)
    spawn->addReference();
  if (playAction != nullptr)
    playAction->dropReference();
  playAction = nullptr;
  if (spawnAction != nullptr)
    spawnAction->dropReference();
  spawnAction = spawn;
  return spawnAction;
}

void ActionNode::startPlaying()
{
  if (targetNode() == nullptr || spawnAction == nullptr)
  {
    return;
  }
  engine::RefVector<engine::FiniteTimeAction> only;
  only.append(spawnAction);
  engine::Sequence* play = engine::Sequence::makeFromArray(only);
  if (play != nullptr)
    play->addReference();
  if (playAction != nullptr)
    playAction->dropReference();
  playAction = play;
  runPlay();
}

void ActionNode::runPlay()
{
  engine::Node* node = targetNode();
  if (node != nullptr && playAction != nullptr)
  {
    node->startAction(playAction);
  }
}

void ActionNode::stopPlaying()
{
  engine::Node* node = targetNode();
  if (node != nullptr && playAction != nullptr)
  {
    node->haltAction(playAction);
  }
}

bool ActionNode::hasFinished() const
{
  return playAction == nullptr || playAction->isFinished();
}

void ActionNode::applyFrameAt(float duration, float progress, ActionFrame* previous, ActionFrame* frame)
{
  engine::Node* node = targetNode();
  if (frame == nullptr || node == nullptr)
  {
    return;
  }
  if (engine::ActionInterval* action = frame->makeActionFrom(duration, previous))
  {
    action->startWithTarget(node);
    action->applyProgress(progress);
  }
}

bool ActionNode::updateToTime(float t)
{
  bool flag = false;
  for (const auto& track : tracks)
  {
    if (track.empty())
      continue;
    ActionFrame* first = track.front();
    if (frameTime(unitTime, first) == t)
    {
      applyFrameAt(1.0f, 1.0f, nullptr, first);
      flag = true;
      continue;
    }
    for (std::size_t k = 0; k < track.size(); ++k)
    {
      ActionFrame* frame = track[k];
      const float at = frameTime(unitTime, frame);
      if (at > t)
      {
        if (k == 0)
        {
          applyFrameAt(1.0f, 1.0f, nullptr, first);
          flag = false;
        }
        else
        {
          ActionFrame* before = track[k - 1];
          const float from = frameTime(unitTime, before);
          const float d = at - from;
          applyFrameAt(d, 1.0f, nullptr, before);
          applyFrameAt(d, (t - from) / d, before, frame);
          flag = true;
        }
        break;
      }
      if (k > 0 && at == t)
      {
        applyFrameAt(1.0f, 1.0f, nullptr, frame);
        flag = true;
        break;
      }
    }
  }
  return flag;
}

} // namespace editor

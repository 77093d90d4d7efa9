#include "engine/editor/TimelineStore.h"

#include "engine/editor/JsonFieldReader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/JsonNesting.h"
#include "engine/foundation/graphics/BlendFactorMapping.h"
#include "engine/runtime/PrintLog.h"

#include "engine/editor/LayoutFile_generated.h"

#include <algorithm>
#include <new>
#include <vector>

namespace editor::timeline
{

namespace store_detail
{

// The index and tween flag every key table shares, then the easing where the table has one.
template <typename Key> void readCommon(Frame* frame, const Key* key)
{
  frame->assignIndex(static_cast<std::uint32_t>(key->frame_index()));
  frame->assignTweened(key->tween());
}

bool fileExists(const std::string& name)
{
  return !name.empty() && engine::FileUtils::shared()->isFileExist(name);
}

} // namespace store_detail

TimelineStore* TimelineStore::singleton()
{
  static TimelineStore* shared = new (std::nothrow) TimelineStore();
  return shared;
}

TimelineStore::TimelineStore()
{
  frameReaders.max_load_factor(1.0f);
  cache.max_load_factor(1.0f);
}

ActionTimeline* TimelineStore::makeActionFromCsbData(const engine::Data& bytes, const std::string& fileName)
{
  ActionTimeline* cached = loadActionFromCsbData(bytes, fileName);
  return cached != nullptr ? cached->makeCopy() : nullptr;
}

ActionTimeline* TimelineStore::loadActionFromCsbData(const engine::Data& bytes, const std::string& fileName)
{
  auto found = cache.find(fileName);
  if (found != cache.end())
  {
    return found->second;
  }
  ActionTimeline* action = buildActionFromCsb(bytes);
  if (action != nullptr)
  {
    cacheAction(fileName, action);
  }
  return action;
}

ActionTimeline* TimelineStore::buildActionFromCsb(const engine::Data& bytes)
{
  const std::uint8_t* start = bytes.readBytes();
  const auto length = static_cast<std::size_t>(std::max<std::int64_t>(bytes.readLength(), 0));
  flatbuffers::Verifier::Options options;
  options.max_depth = 8 * LayoutSourceConverter::maxNodeDepth;
  flatbuffers::Verifier verifier(start, length, options);
  if (start == nullptr || length == 0 || length >= FLATBUFFERS_MAX_BUFFER_SIZE ||
      !VerifyCsbDocumentBuffer(verifier))
  {
    engine::printLog("TimelineStore: the data is not a valid layout file; no action made");
    return nullptr;
  }
  const CsbDocument* document = GetCsbDocument(start);
  ActionTimeline* action = ActionTimeline::make();
  if (action == nullptr)
  {
    return nullptr;
  }
  const CsbAction* record = document->action();
  if (record != nullptr)
  {
    action->assignDuration(record->duration());
    action->assignSpeed(record->speed());
  }
  else
  {
    action->assignSpeed(0.0f); // as an action table without a speed
  }
  if (const auto* ranges = document->animation_list())
  {
    for (const CsbAnimationInfo* info : *ranges)
    {
      if (info->name() != nullptr)
      {
        action->registerAnimationRange({info->name()->str(), info->start_index(), info->end_index(), {}});
      }
    }
  }
  if (record != nullptr && record->timelines() != nullptr)
  {
    std::vector<Timeline*> made;
    std::vector<std::string> properties;
    for (const CsbTimeline* timelineRecord : *record->timelines())
    {
      if (Timeline* timeline = makeTimelineFromCsb(timelineRecord))
      {
        made.push_back(timeline);
        properties.push_back(timelineRecord->property()->str());
      }
    }
    std::vector<std::size_t> order(made.size());
    for (std::size_t i = 0; i < order.size(); ++i)
    {
      order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&properties](std::size_t a, std::size_t b) { return properties[a] < properties[b]; });
    for (std::size_t i : order)
    {
      action->attachTimeline(made[i]);
    }
  }
  return action;
}

Timeline* TimelineStore::makeTimelineFromCsb(const CsbTimeline* record)
{
  if (record == nullptr || record->property() == nullptr || record->property()->size() == 0)
  {
    return nullptr;
  }
  Timeline* timeline = Timeline::make();
  if (timeline == nullptr)
  {
    return nullptr;
  }
  timeline->assignActionTag(record->action_tag());
  const std::string property = record->property()->str();
  if (record->frames() == nullptr)
  {
    return timeline;
  }
  for (const CsbFrame* entry : *record->frames())
  {
    Frame* frame = nullptr;
    if (property == "VisibleForFrame")
    {
      frame = makeVisibleFrameFromCsb(entry->bool_frame());
    }
    else if (property == "Position")
    {
      frame = makePositionFrameFromCsb(entry->point_frame());
    }
    else if (property == "Scale")
    {
      frame = makeScaleFrameFromCsb(entry->scale_frame());
    }
    else if (property == "RotationSkew")
    {
      frame = makeRotationSkewFrameFromCsb(entry->scale_frame());
    }
    else if (property == "CColor")
    {
      frame = makeColorFrameFromCsb(entry->color_frame());
    }
    else if (property == "FrameEvent")
    {
      frame = makeEventFrameFromCsb(entry->event_frame());
    }
    else if (property == "FileData")
    {
      frame = makeTextureFrameFromCsb(entry->texture_frame());
    }
    else if (property == "Alpha")
    {
      const CsbIntKey* key = entry->int_frame();
      if (key != nullptr)
      {
        AlphaFrame* alpha = AlphaFrame::make();
        if (alpha != nullptr)
        {
          alpha->assignAlpha(static_cast<std::uint8_t>(key->value() & 0xff));
          store_detail::readCommon(alpha, key);
        }
        frame = alpha;
      }
    }
    else if (property == "AnchorPoint")
    {
      frame = makeAnchorPointFrameFromCsb(entry->scale_frame());
    }
    else if (property == "ZOrder")
    {
      frame = makeZOrderFrameFromCsb(entry->int_frame());
    }
    else if (property == "ActionValue")
    {
      frame = makeInnerActionFrameFromCsb(entry->inner_action_frame());
    }
    else if (property == "BlendFunc")
    {
      frame = makeBlendFuncFrameFromCsb(entry->blend_frame());
    }
    // A keyframe whose slot is absent is skipped.
    timeline->attachFrame(frame);
  }
  return timeline;
}

Frame* TimelineStore::makeVisibleFrameFromCsb(const CsbBoolKey* key)
{
  VisibleFrame* frame = key != nullptr ? VisibleFrame::make() : nullptr;
  if (frame != nullptr)
  {
    frame->assignVisible(key->value());
    store_detail::readCommon(frame, key);
    readCsbEasing(frame, key->easing());
  }
  return frame;
}

Frame* TimelineStore::makePositionFrameFromCsb(const CsbPositionKey* key)
{
  PositionFrame* frame = key != nullptr && key->position() != nullptr ? PositionFrame::make() : nullptr;
  if (frame != nullptr)
  {
    frame->assignPosition(engine::Vector2F(key->position()->x(), key->position()->y()));
    store_detail::readCommon(frame, key);
    readCsbEasing(frame, key->easing());
  }
  return frame;
}

Frame* TimelineStore::makeScaleFrameFromCsb(const CsbScaleKey* key)
{
  ScaleFrame* frame = key != nullptr && key->scale() != nullptr ? ScaleFrame::make() : nullptr;
  if (frame != nullptr)
  {
    frame->assignScales(key->scale()->x(), key->scale()->y());
    store_detail::readCommon(frame, key);
    readCsbEasing(frame, key->easing());
  }
  return frame;
}

Frame* TimelineStore::makeRotationSkewFrameFromCsb(const CsbScaleKey* key)
{
  RotationSkewFrame* frame = key != nullptr && key->scale() != nullptr ? RotationSkewFrame::make() : nullptr;
  if (frame != nullptr)
  {
    frame->assignAngles(key->scale()->x(), key->scale()->y());
    store_detail::readCommon(frame, key);
    readCsbEasing(frame, key->easing());
  }
  return frame;
}

Frame* TimelineStore::makeColorFrameFromCsb(const CsbColorKey* key)
{
  ColorFrame* frame = key != nullptr && key->color() != nullptr ? ColorFrame::make() : nullptr;
  if (frame != nullptr)
  {
    frame->assignColour(engine::ByteRGB(key->color()->r(), key->color()->g(), key->color()->b()));
    store_detail::readCommon(frame, key);
    readCsbEasing(frame, key->easing());
  }
  return frame;
}

Frame* TimelineStore::makeEventFrameFromCsb(const CsbEventKey* key)
{
  EventFrame* frame = key != nullptr && key->value() != nullptr ? EventFrame::make() : nullptr;
  if (frame != nullptr)
  {
    frame->assignEventName(key->value()->str());
    store_detail::readCommon(frame, key);
    readCsbEasing(frame, key->easing());
  }
  return frame;
}

Frame* TimelineStore::makeTextureFrameFromCsb(const CsbTextureKey* key)
{
  const CsbResource* resource = key != nullptr ? key->texture() : nullptr;
  TextureFrame* frame = resource != nullptr ? TextureFrame::make() : nullptr;
  if (frame == nullptr)
  {
    return nullptr;
  }
  const std::string path = resource->path() != nullptr ? resource->path()->str() : std::string();
  std::string name;
  if (resource->resource_type() == 0)
  {
    if (store_detail::fileExists(path))
    {
      name = engine::FileUtils::shared()->resolveFullPath(path);
    }
  }
  else if (resource->resource_type() == 1)
  {
    const std::string sheet =
        resource->plist_file() != nullptr ? resource->plist_file()->str() : std::string();
    if (store_detail::fileExists(sheet))
    {
      name = path;
    }
  }
  frame->assignTextureName(name);
  store_detail::readCommon(frame, key);
  readCsbEasing(frame, key->easing());
  return frame;
}

Frame* TimelineStore::makeAnchorPointFrameFromCsb(const CsbScaleKey* key)
{
  AnchorPointFrame* frame = key != nullptr && key->scale() != nullptr ? AnchorPointFrame::make() : nullptr;
  if (frame != nullptr)
  {
    frame->assignAnchor(engine::Vector2F(key->scale()->x(), key->scale()->y()));
    store_detail::readCommon(frame, key);
    readCsbEasing(frame, key->easing());
  }
  return frame;
}

Frame* TimelineStore::makeZOrderFrameFromCsb(const CsbIntKey* key)
{
  ZOrderFrame* frame = key != nullptr ? ZOrderFrame::make() : nullptr;
  if (frame != nullptr)
  {
    frame->assignDepth(key->value());
    store_detail::readCommon(frame, key);
    readCsbEasing(frame, key->easing());
  }
  return frame;
}

Frame* TimelineStore::makeInnerActionFrameFromCsb(const CsbInnerActionKey* key)
{
  InnerActionFrame* frame =
      key != nullptr && key->current_animation_name() != nullptr ? InnerActionFrame::make() : nullptr;
  if (frame != nullptr)
  {
    frame->assignKind(key->inner_action_type());
    frame->assignHoldFrame(key->single_frame_index());
    frame->assignAnimationName(key->current_animation_name()->str());
    store_detail::readCommon(frame, key);
    readCsbEasing(frame, key->easing());
  }
  return frame;
}

Frame* TimelineStore::makeBlendFuncFrameFromCsb(const CsbBlendKey* key)
{
  BlendFuncFrame* frame = key != nullptr ? BlendFuncFrame::make() : nullptr;
  if (frame != nullptr)
  {
    if (const CsbBlendFunc* blend = key->blend_func())
    {
      frame->assignBlend({engine::engineutil::glBlendFactorToBackend(blend->src()),
                          engine::engineutil::glBlendFactorToBackend(blend->dst())});
    }
    store_detail::readCommon(frame, key);
  }
  return frame;
}

void TimelineStore::readCsbEasing(Frame* frame, const CsbEasing* easing)
{
  if (frame == nullptr || easing == nullptr)
  {
    return;
  }
  frame->assignEasingKind(easing->type());
  if (const auto* points = easing->points())
  {
    std::vector<float> parameters;
    parameters.reserve(points->size() * 2);
    for (const CsbVec2* point : *points)
    {
      parameters.push_back(point->x());
      parameters.push_back(point->y());
    }
    frame->assignEasingParameters(parameters);
  }
}

ActionTimeline* TimelineStore::makeActionFromJsonText(const std::string& fileName,
                                                      const std::string& jsonText)
{
  ActionTimeline* cached = loadActionFromJsonText(fileName, jsonText);
  return cached != nullptr ? cached->makeCopy() : nullptr;
}

ActionTimeline* TimelineStore::loadActionFromJsonText(const std::string& fileName,
                                                      const std::string& jsonText)
{
  auto found = cache.find(fileName);
  if (found != cache.end())
  {
    return found->second;
  }
  rapidjson::Document document;
  // A text that does not parse reads as no members: the action is made empty. One nested past the
  // limit is said first.
  if (engine::parseJsonDocument(document, jsonText).tooDeep)
  {
    engine::printLog("TimelineStore: %s; its action is made empty",
                     engine::jsonNestingRefusal(fileName).c_str());
  }
  ActionTimeline* action = ActionTimeline::make();
  if (action == nullptr)
  {
    return nullptr;
  }
  const JsonFieldReader* fields = JsonFieldReader::singleton();
  const rapidjson::Value& actionObject = fields->memberValue(document, "action");
  action->assignDuration(fields->intField(actionObject, "duration", 0));
  action->assignSpeed(fields->floatField(actionObject, "speed", 1.0f));
  const int count = fields->arrayCount(actionObject, "timelines", 0);
  for (int i = 0; i < count; ++i)
  {
    if (Timeline* timeline = makeTimelineFromJson(fields->arrayItem(actionObject, "timelines", i)))
    {
      action->attachTimeline(timeline);
    }
  }
  cacheAction(fileName, action);
  return action;
}

Timeline* TimelineStore::makeTimelineFromJson(const rapidjson::Value& object)
{
  const JsonFieldReader* fields = JsonFieldReader::singleton();
  const char* frameType = fields->textField(object, "frameType", nullptr);
  if (frameType == nullptr)
  {
    return nullptr;
  }
  auto reader = frameReaders.find(frameType);
  if (reader == frameReaders.end())
  {
    return nullptr;
  }
  Timeline* timeline = Timeline::make();
  if (timeline == nullptr)
  {
    return nullptr;
  }
  timeline->assignActionTag(fields->intField(object, "actionTag", 0));
  const int count = fields->arrayCount(object, "frames", 0);
  for (int i = 0; i < count; ++i)
  {
    const rapidjson::Value& element = fields->arrayItem(object, "frames", i);
    if (Frame* frame = reader->second(element))
    {
      frame->assignIndex(static_cast<std::uint32_t>(fields->intField(element, "frameIndex", 0)));
      frame->assignTweened(fields->boolField(element, "tween", false));
      timeline->attachFrame(frame);
    }
  }
  return timeline;
}

void TimelineStore::cacheAction(const std::string& fileName, ActionTimeline* action)
{
  if (action == nullptr)
  {
    return;
  }
  action->addReference();
  auto found = cache.find(fileName);
  if (found != cache.end())
  {
    found->second->dropReference();
    found->second = action;
    return;
  }
  cache.emplace(fileName, action);
}

} // namespace editor::timeline

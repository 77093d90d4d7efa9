// Builds the action timelines of layout files (binary and JSON forms), keeps each one by file name for
// the life of the program, and hands every caller its own copy.
#pragma once

#include "engine/editor/ActionTimeline.h"
#include "engine/runtime/memory/Data.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace editor
{
struct CsbTimeline;
struct CsbPositionKey;
struct CsbScaleKey;
struct CsbColorKey;
struct CsbTextureKey;
struct CsbEventKey;
struct CsbIntKey;
struct CsbBoolKey;
struct CsbInnerActionKey;
struct CsbBlendKey;
struct CsbEasing;
} // namespace editor

namespace editor::timeline
{

class TimelineStore
{
public:
  using JsonFrameReader = std::function<Frame*(const rapidjson::Value&)>;

  static TimelineStore* singleton();

  // A fresh copy of the cached action of the file, owed to the release pool; the bytes are read only
  // when the cache has none. Null when the bytes are not a layout document.
  ActionTimeline* makeActionFromCsbData(const engine::Data& bytes, const std::string& fileName);
  ActionTimeline* loadActionFromCsbData(const engine::Data& bytes, const std::string& fileName);
  // Not cached. The bytes are verified first: a buffer that is not a layout document gives null.
  ActionTimeline* buildActionFromCsb(const engine::Data& bytes);
  // Null for an empty property.
  Timeline* makeTimelineFromCsb(const CsbTimeline* record);
  ActionTimeline* makeActionFromJsonText(const std::string& fileName, const std::string& jsonText);
  ActionTimeline* loadActionFromJsonText(const std::string& fileName, const std::string& jsonText);
  Timeline* makeTimelineFromJson(const rapidjson::Value& object);
  void cacheAction(const std::string& fileName, ActionTimeline* action);

  Frame* makeVisibleFrameFromCsb(const CsbBoolKey* key);
  Frame* makePositionFrameFromCsb(const CsbPositionKey* key);
  Frame* makeScaleFrameFromCsb(const CsbScaleKey* key);
  Frame* makeRotationSkewFrameFromCsb(const CsbScaleKey* key);
  Frame* makeColorFrameFromCsb(const CsbColorKey* key);
  Frame* makeEventFrameFromCsb(const CsbEventKey* key);
  Frame* makeTextureFrameFromCsb(const CsbTextureKey* key);
  Frame* makeAnchorPointFrameFromCsb(const CsbScaleKey* key);
  Frame* makeZOrderFrameFromCsb(const CsbIntKey* key);
  Frame* makeInnerActionFrameFromCsb(const CsbInnerActionKey* key);
  Frame* makeBlendFuncFrameFromCsb(const CsbBlendKey* key);
  void readCsbEasing(Frame* frame, const CsbEasing* easing);

private:
  TimelineStore();

  std::unordered_map<std::string, JsonFrameReader> frameReaders;
  std::unordered_map<std::string, ActionTimeline*> cache;
};

} // namespace editor::timeline

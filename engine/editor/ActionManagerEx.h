// The animations of the older widget documents: per file, a list of named animations, each a set
// of key-frame tracks for the file's widgets.
#pragma once

#include "engine/editor/ActionNode.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/RefVector.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine
{
class Scheduler;
}

namespace editor
{

class BinaryJsonDocument;
struct BinaryJsonNode;

// One named animation: its tracks, loop flag, unit time (seconds per frame index) and total time.
class ActionObject : public engine::Ref
{
public:
  // Owed to the release pool; null when allocation fails.
  static ActionObject* make();

  ActionObject();
  ~ActionObject() override;

  // False, with a log line, for an animation without a name: it is not kept.
  bool readJson(const rapidjson::Value& animation, engine::Ref* root);
  void readBinary(const BinaryJsonDocument& document, const BinaryJsonNode* animation, engine::Ref* root);

  const std::string& readName() const { return name; }
  bool readLoop() const { return loop; }
  float readUnitTime() const { return unitTime; }
  float readTotalTime() const { return totalTime; }
  const engine::RefVector<ActionNode>& readTracks() const { return tracks; }

private:
  void appendTrack(ActionNode* track);
  void computeTotalTime();

  engine::RefVector<ActionNode> tracks;
  std::string name;
  bool loop = false;
  float unitTime = 0.1f;
  engine::Scheduler* scheduler = nullptr;
  float totalTime = 0.0f;
};

class ActionManagerEx : public engine::Ref
{
public:
  // The shared manager, made on first use and never destroyed; null when allocation fails.
  static ActionManagerEx* singleton();

  // Replaces the animations kept for the file (by its name after the last "/").
  void readActions(const std::string& fileName, const rapidjson::Value& animation, engine::Ref* root,
                   std::int32_t version);
  void readBinaryActions(const std::string& fileName, engine::Ref* root, const BinaryJsonDocument& document,
                         const BinaryJsonNode* animation);

  // The file's animations (by the file's name after the last "/"); null for a file never read.
  const engine::RefVector<ActionObject>* readActionsOf(const std::string& fileName) const;
  ActionObject* findAction(const std::string& fileName, const std::string& name) const;
  std::int32_t readVersion() const { return version; }

private:
  ActionManagerEx() = default;

  std::unordered_map<std::string, engine::RefVector<ActionObject>> animations;
  std::int32_t version = 0;
};

} // namespace editor
